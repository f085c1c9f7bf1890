// Every fetch path of the three programs against every way a site or the network can
// misbehave, as one table: each row drives the real window command over a loopback
// server that commits the fault, checks what the command left in the boxes and told
// the user, checks that the window kept turning its event loop while it waited, and
// then runs the same command against the good page to show the program still works.
//
// Time-outs are shortened through webreq's limits so the rows that wait stay short;
// flvpicker has no read time-out, so its silent servers hang up after a while instead.

#include "faultserver.h"
#include "loopbackserver.h"
#include "timing.h"

// The three programs' headers share names, so each is named by its folder.
#include "clipharvest/form1.h"
#include "clipharvest/youku.h"
#include "flvpicker/tform1.h"
#include "reelgather/form1.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"
#include "webreq/engine.h"

#include <QDir>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using testsupport::Fault;
using testsupport::FaultServer;
using testsupport::Misbehaviour;

namespace {

// Request limits while the test runs: short, but each well above the longest time the
// window may go without turning its event loop (1 s), so a frozen wait cannot pass.
constexpr int kIdle = 2000;
constexpr int kTotal = 4000;

// How a fault shows to the caller.
enum class Kind {
    Unreachable,  // nothing answers at that address: every fetch there fails
    Failed,       // the fetch of the faulty page fails
    ErrorPage,    // a 404 or 500 page with a body
    Empty,        // a 200 answer without a body
    Garbage,      // a 200 answer whose body is not what the caller looks for
};

struct FaultRow {
    const char *name;
    Kind kind;
    Misbehaviour how;  // unused for Unreachable
    const char *unreachableBase = nullptr;
    // Only for the tabbed programs' paths. flvpicker reads no XML, and its analyzers
    // walk a page by markers, one episode line per step: on a page this large whose
    // markers are missing that makes tens of thousands of lines of 60 KB each, which
    // the row is not about.
    bool tabbedOnly = false;
};

QByteArray deepXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    xml.reserve(100000 * 7 + 64);
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    for (int i = 0; i < 100000; ++i)
        xml += "</a>";
    return xml;
}

QByteArray entityBomb()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    xml += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    for (int i = 2; i <= 9; ++i) {
        xml += "<!ENTITY lol" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            xml += "&lol" + QByteArray::number(i - 1) + ';';
        xml += "\">\n";
    }
    xml += "]>\n<rss><channel><description>&lol9;</description></channel></rss>";
    return xml;
}

// A 560 KB feed with one entity of 500,000 characters referenced 20,000 times in one
// title: small on the wire, ten thousand million characters once expanded.
QByteArray largeEntity()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE rss [\n<!ENTITY b \"";
    xml += QByteArray(500000, 'x') + "\">\n]>\n<rss><channel><title>";
    xml += QByteArray("&b;").repeated(20000);
    return xml + "</title></channel></rss>";
}

QByteArray withNuls()
{
    static const char bytes[] = "<p>a\0b\0\0c</p>\0";
    return QByteArray(bytes, sizeof bytes - 1);  // every NUL but the literal's own
}

Misbehaviour status(int code, const QByteArray &body, const QByteArray &type = "text/html")
{
    Misbehaviour m;
    m.fault = Fault::Status;
    m.status = code;
    m.body = body;
    m.contentType = type;
    return m;
}

Misbehaviour fault(Fault f)
{
    Misbehaviour m;
    m.fault = f;
    return m;
}

const QList<FaultRow> &faultRows()
{
    static const QList<FaultRow> rows = {
        {"connection refused", Kind::Unreachable, {}, "refused"},
        {"host does not resolve", Kind::Unreachable, {}, "http://nowhere.invalid/"},
        {"reset before the headers", Kind::Failed, fault(Fault::ResetBeforeHeaders)},
        {"reset in the body", Kind::Failed, fault(Fault::ResetMidBody)},
        {"headers then silence", Kind::Failed, fault(Fault::HeadersThenSilence)},
        {"no answer at all", Kind::Failed, fault(Fault::NoAnswer)},
        {"body that never ends", Kind::Failed, fault(Fault::EndlessBody)},
        {"body that trickles", Kind::Failed, fault(Fault::TrickleBody)},
        {"redirect loop", Kind::Failed, fault(Fault::RedirectLoop)},
        {"404 with a body", Kind::ErrorPage, status(404, "<html><body><h1>404 Not Found</h1></body></html>")},
        {"500 with a body", Kind::ErrorPage, status(500, "<html><body><h1>500 Server Error</h1></body></html>")},
        {"empty 200", Kind::Empty, status(200, QByteArray())},
        {"invalid UTF-8", Kind::Garbage, status(200, "<p>\xE4\xB8 \xC3\x28 \xF0\x28\x8C\x28 \xED\xA0\x80</p>")},
        {"invalid GBK", Kind::Garbage, status(200, "<p>\x81\x20\xFF\xFF\x80\x7F\xA1</p>")},
        {"NUL bytes", Kind::Garbage, status(200, withNuls())},
        {"feed that is not XML", Kind::Garbage, status(200, "<rss><channel><title>cut off", "text/xml")},
        {"XML nested 100,000 deep", Kind::Garbage, status(200, deepXml(), "text/xml")},
        {"XML entity bomb", Kind::Garbage, status(200, entityBomb(), "text/xml")},
        {"XML entity referenced 20,000 times", Kind::Garbage, status(200, largeEntity(), "text/xml"), nullptr, true},
    };
    return rows;
}

// True for the faults that keep the caller waiting until a time-out or a hang-up.
bool waits(Fault f)
{
    return f == Fault::HeadersThenSilence || f == Fault::NoAnswer || f == Fault::TrickleBody;
}

QString visible(QString text)
{
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return text;
}

void writeIni(const QString &file, const QMap<QString, QString> &values)
{
    const QString path = qEnvironmentVariable("XDG_CONFIG_HOME") + u'/' + file;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QSettings ini(path, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        ini.setValue(it.key(), it.value());
    ini.sync();
}

QByteArray fixture(const QString &relative, const QByteArray &from = {}, const QByteArray &to = {})
{
    QByteArray bytes = testsupport::fixtureBytes(relative);
    if (!from.isEmpty())
        bytes.replace(from, to);
    return bytes;
}

// One fetch path: the command that takes it, the page it fetches and what the user
// sees for each kind of fault. Expected texts name the base of the faulty fetch as
// {B} and the good server's base as {S}.
struct Path {
    const char *name;
    bool tabbed;        // a synchronous fetch on the window's thread
    QByteArray target;  // where the fault is committed
    std::function<QByteArray(const QString &s)> goodPage;
    // Serves the other pages of the run and writes the settings; B is the base of the faulty fetch.
    std::function<void(FaultServer &server, const QString &b)> prepare;
    // Runs the command in a new window and gives what it left behind.
    std::function<QString(const QString &s, const QString &b)> run;
    QMap<Kind, QString> expected;
    QString good;
    // Rows whose body the caller reads into a result of its own, by fault name.
    QMap<QString, QString> byFault = {};
};

QStringList g_messages;

// The test watches the window from the moment a command is clicked until it is done.
std::function<void()> g_commandStarts = [] {};
std::function<void()> g_commandEnds = [] {};

void clickCommand(QAbstractButton *command)
{
    g_commandStarts();
    command->click();
    g_commandEnds();
}

QString flvRun(int site, const QString &edit1, const QString &edit3)
{
    TForm1 w;
    w.show();
    QSignalSpy ready(&w, &TForm1::analyzeReady);
    uikit::control<QRadioButton>(&w, QByteArray("RadioButton").append(QByteArray::number(site)).constData())->click();
    uikit::control<QLineEdit>(&w, "Edit1")->setText(edit1);
    uikit::control<QLineEdit>(&w, "Edit3")->setText(edit3);
    g_messages.clear();
    g_commandStarts();
    QPushButton *button1 = uikit::control<QPushButton>(&w, "Button1");
    button1->click();
    const bool ended = ready.wait(60000);
    g_commandEnds();
    if (!ended)
        return QStringLiteral("still running");
    return QStringLiteral("messages=[%1] Memo1=%2 Memo2=%3 ready=%4")
        .arg(g_messages.join(u';'), visible(uikit::control<uikit::TextBox>(&w, "Memo1")->text()),
             visible(uikit::control<uikit::TextBox>(&w, "Memo2")->text()))
        .arg(button1->isEnabled() && button1->text() == QString::fromUtf16(TForm1::kReadyCaption));
}

// The read-failure box of a feed names the reason on its second line; the reason is
// curl's or the parser's own words, so only the first line is compared there.
QString clipOutcome(std::initializer_list<uikit::TextBox *> boxes, std::initializer_list<const char *> names,
                    bool firstLinesOnly = false)
{
    QStringList shown;
    for (const QString &m : std::as_const(g_messages))
        shown.append(firstLinesOnly ? m.section(u'\n', 0, 0) : m);
    QString out = QStringLiteral("messages=[%1]").arg(shown.join(u';'));
    auto name = names.begin();
    for (uikit::TextBox *box : boxes)
        out += QStringLiteral(" %1=%2").arg(QLatin1String(*name++), visible(box->text()));
    return out;
}

QString listPage1()
{
    return clipharvest::youku::listPageAddress(QStringLiteral("/"), QStringLiteral("903339"), 1);
}
QString listPage2()
{
    return clipharvest::youku::listPageAddress(QStringLiteral("/"), QStringLiteral("903339"), 2);
}

QByteArray reelPage(const QString &relative, const QString &base)
{
    return fixture(QStringLiteral("reelgather/fixtures/") + relative, "@BASE@", base.toUtf8());
}

// The feed reader's codes, as the read-failure box shows them: QXmlStreamReader's
// NotWellFormedError and PrematureEndOfDocumentError, and entities past their bound.
constexpr int kNotWellFormed = 3;
constexpr int kPrematureEnd = 4;
constexpr int kTooMuchExpansion = 100;

QList<Path> allPaths();

// The paths whose names FAULTMATRIX_PATHS (a regular expression) matches, every path
// without it: CTest runs the matrix as a few tests side by side.
QList<Path> paths()
{
    const QRegularExpression chooser(qEnvironmentVariable("FAULTMATRIX_PATHS"));
    QList<Path> chosen;
    for (const Path &path : allPaths())
        if (chooser.match(QLatin1String(path.name)).hasMatch())
            chosen.append(path);
    return chosen;
}

QList<Path> allPaths()
{
    QList<Path> p;

    // flvpicker, IdHTTP1: the Tudou feed is the run's only fetch.
    p.append(
        {"flvpicker IdHTTP1",
         false,
         "/flv/tudou/playlist/rss.do",
         [](const QString &) { return fixture("flvpicker/fixtures/tudou/rss4455.xml"); },
         [](FaultServer &, const QString &b) {
             writeIni("flvpicker.ini", {{"sites/tudou", b + "flv/tudou/"}});
         },
         [](const QString &, const QString &) {
             return flvRun(4, QStringLiteral("http://www.tudou.com/playlist/id/4455/"), QString());
         },
         {{Kind::Unreachable,
           "messages=[提示|无法获取页面: {B}flv/tudou/playlist/rss.do?lid=4455] Memo1= Memo2= ready=1"},
          {Kind::Failed, "messages=[提示|无法获取页面: {B}flv/tudou/playlist/rss.do?lid=4455] Memo1= Memo2= ready=1"},
          {Kind::ErrorPage,
           "messages=[提示|无法获取页面: {B}flv/tudou/playlist/rss.do?lid=4455] Memo1= Memo2= ready=1"},
          {Kind::Empty, "messages=[] Memo1= Memo2=$\\r\\n ready=1"},
          {Kind::Garbage, "messages=[] Memo1= Memo2=$\\r\\n ready=1"}},
         "messages=[] Memo1= Memo2=家有儿女 01$1001\\r\\n家有儿女 02$1002\\r\\n家有儿女 03$1003\\r\\n ready=1"});

    // flvpicker, IdHTTP2: the first of three episode pages of a 六间房 list.
    p.append({"flvpicker IdHTTP2",
              false,
              "/flv/sixroom/watch/k1.html",
              [](const QString &) { return fixture("flvpicker/fixtures/sixroom/k1.html"); },
              [](FaultServer &server, const QString &b) {
                  writeIni("flvpicker.ini", {{"sites/sixroom", b + "flv/sixroom/"}});
                  server.serve("/flv/sixroom/list.php?cid=9&page=1", fixture("flvpicker/fixtures/sixroom/list.html"));
                  server.serve("/flv/sixroom/watch/k2.html", fixture("flvpicker/fixtures/sixroom/k2.html"));
              },
              [](const QString &s, const QString &) {
                  return flvRun(2, s + QStringLiteral("flv/sixroom/list.php?cid=9"), QStringLiteral("1"));
              },
              {{Kind::Unreachable,
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=此片已经删除!\\r\\n此片已经删除!\\r\\n此片已经删除!\\r\\n ready=1"},
               {Kind::Failed,
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=此片已经删除!\\r\\n超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1"},
               {Kind::ErrorPage,
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=此片已经删除!\\r\\n超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1"},
               {Kind::Empty,
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=超级女声 海选$\\r\\n超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1"},
               {Kind::Garbage,
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=超级女声 海选$\\r\\n超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1"}},
              "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
              "Memo2=超级女声 海选$Hk2Vq9xZ\\r\\n超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1",
              // The bomb is valid UTF-8 with a ";": the id is cut from unit 20 to 3 units before it.
              {{"XML entity bomb",
                "messages=[] Memo1=超级女声 海选\\r\\n超级女声 复赛\\r\\n超级女声 决赛\\r\\n "
                "Memo2=超级女声 海选$?>\\n<!DOCTYPE lolz [\\n<!ENTITY lol \"lol\">\\n<!ENTITY lol1 \"&l\\r\\n"
                "超级女声 复赛$\\r\\n此片已经删除!\\r\\n ready=1"}}});

    // clipharvest, fetchBody (fetchCodePage936): the Sina album page the user typed.
    {
        const QString failed = "messages=[无法打开专辑页面：{B}a/1215459.html] Text9= Text10=";
        const QString noCount = "messages=[专辑页面中找不到视频数（“[共”……“个视频]”）。] Text9= Text10=";
        p.append({"clipharvest Getbody",
                  true,
                  "/a/1215459.html",
                  [](const QString &) { return fixture("clipharvest/fixtures/sina/album.html"); },
                  [](FaultServer &server, const QString &) {
                      writeIni("clipharvest.ini", {{"sites/sina", server.base()}});
                      server.serve("/a/1215459/1/1.html", fixture("clipharvest/fixtures/sina/list1.html"));
                      server.serve("/a/1215459/2/1.html", fixture("clipharvest/fixtures/sina/list2.html"));
                  },
                  [](const QString &, const QString &b) {
                      clipharvest::Form1 w;
                      w.show();
                      uikit::control<uikit::TextBox>(&w, "Text8")->setText(b + QStringLiteral("a/1215459.html"));
                      uikit::control<uikit::TextBox>(&w, "Text9")->setText(QString());
                      uikit::control<uikit::TextBox>(&w, "Text10")->setText(QString());
                      g_messages.clear();
                      clickCommand(uikit::control<QPushButton>(&w, "Command6"));
                      return clipOutcome(
                          {uikit::control<uikit::TextBox>(&w, "Text9"), uikit::control<uikit::TextBox>(&w, "Text10")},
                          {"Text9", "Text10"});
                  },
                  {{Kind::Unreachable, failed},
                   {Kind::Failed, failed},
                   {Kind::Empty, failed},
                   {Kind::ErrorPage, noCount},
                   {Kind::Garbage, noCount}},
                  "messages=[] Text9=第一集 开始$1001&uid=77\\r\\n第二集$1002&uid=77\\r\\n第三集（完）$1003\\r\\n "
                  "Text10=1001&uid=77\\r\\n1002&uid=77\\r\\n1003\\r\\n"});
    }

    // clipharvest, fetchUtf8: page 1 of a Youku play list.
    {
        const QString noCount
            = "messages=[第1页中找不到视频数，无法得到页数：{B}" + listPage1().mid(1) + "] Text22= Text23=";
        p.append(
            {"clipharvest Geturl1",
             true,
             listPage1().toLatin1(),
             [](const QString &) { return fixture("clipharvest/fixtures/youku/list1.html"); },
             [](FaultServer &server, const QString &b) {
                 writeIni("clipharvest.ini", {{"sites/youku", b}});
                 server.serve(listPage2().toLatin1(), fixture("clipharvest/fixtures/youku/list2.html"));
             },
             [](const QString &, const QString &b) {
                 clipharvest::Form1 w;
                 w.show();
                 uikit::control<uikit::TextBox>(&w, "Text21")
                     ->setText(b + QStringLiteral("playlist_show/id_903339.html"));
                 uikit::control<uikit::TextBox>(&w, "Text22")->setText(QString());
                 uikit::control<uikit::TextBox>(&w, "Text23")->setText(QString());
                 g_messages.clear();
                 clickCommand(uikit::control<QPushButton>(&w, "Command20"));
                 return clipOutcome(
                     {uikit::control<uikit::TextBox>(&w, "Text22"), uikit::control<uikit::TextBox>(&w, "Text23")},
                     {"Text22", "Text23"});
             },
             {{Kind::Unreachable, noCount},
              {Kind::Failed, noCount},
              {Kind::Empty, noCount},
              {Kind::ErrorPage, noCount},
              {Kind::Garbage, noCount}},
             "messages=[] Text22=第1集$http://v.youku.com/v_show/id_a.html\\r\\n"
             "第2集 $ 特别$http://v.youku.com/v_show/id_b.html\\r\\n第3集$http://v.youku.com/v_show/id_c.html\\r\\n"
             "第4集$http://v.youku.com/v_show/id_d.html\\r\\n Text23=共抓取到41个视频"});
    }

    // clipharvest, the transfer control: a Youku episode page for "生成".
    {
        const QString failed = "messages=[] Text24=分析失败，打开地址手动查看－{B}v_show/id_a.html\\r\\n Label18=1个!";
        p.append({"clipharvest transfer control",
                  true,
                  "/v_show/id_a.html",
                  [](const QString &) { return fixture("clipharvest/fixtures/youku/episode_a.html"); },
                  [](FaultServer &, const QString &) {},
                  [](const QString &, const QString &b) {
                      clipharvest::Form1 w;
                      w.show();
                      uikit::control<uikit::TextBox>(&w, "Text22")
                          ->setText(QStringLiteral("第1集$%1v_show/id_a.html\r\n").arg(b));
                      uikit::control<uikit::TextBox>(&w, "Text24")->setText(QString());
                      g_messages.clear();
                      uikit::control<QPushButton>(&w, "Command24")->setEnabled(true);
                      clickCommand(uikit::control<QPushButton>(&w, "Command24"));
                      return clipOutcome({uikit::control<uikit::TextBox>(&w, "Text24")}, {"Text24"})
                          + QStringLiteral(" Label18=") + uikit::control<QLabel>(&w, "Label18")->text();
                  },
                  {{Kind::Unreachable, failed},
                   {Kind::Failed, failed},
                   {Kind::Empty, failed},
                   {Kind::ErrorPage, failed},
                   {Kind::Garbage, failed}},
                  "messages=[] Text24=\"XMTIzNDU2\"\\r\\n Label18=1个!"});
    }

    // clipharvest, the Tudou feed request. A body that parses leaves the boxes as
    // they were; one that does not is a read failure (code -1 for a failed request).
    {
        const QString failed = "messages=[错误：读取数据失败-1] Text6=前\\r\\n Text7=前\\r\\n";
        const QString parsed = "messages=[] Text6=前\\r\\n Text7=前\\r\\n";
        const QString unparsed = "messages=[错误：读取数据失败%1] Text6=前\\r\\n Text7=前\\r\\n";
        p.append({"clipharvest Tudou feed",
                  true,
                  "/playlist/rss.do",
                  [](const QString &) { return fixture("clipharvest/fixtures/tudou/playlist.xml"); },
                  [](FaultServer &, const QString &b) {
                      writeIni("clipharvest.ini", {{"sites/tudou", b}});
                  },
                  [](const QString &, const QString &) {
                      clipharvest::Form1 w;
                      w.show();
                      uikit::control<uikit::TextBox>(&w, "Text5")
                          ->setText(QStringLiteral("http://www.tudou.com/playlist/id/1608305/"));
                      uikit::control<uikit::TextBox>(&w, "Text6")->setText(QStringLiteral("前\r\n"));
                      uikit::control<uikit::TextBox>(&w, "Text7")->setText(QStringLiteral("前\r\n"));
                      uikit::control<QRadioButton>(&w, "Option1")->click();
                      g_messages.clear();
                      clickCommand(uikit::control<QPushButton>(&w, "Command5"));
                      return clipOutcome(
                          {uikit::control<uikit::TextBox>(&w, "Text6"), uikit::control<uikit::TextBox>(&w, "Text7")},
                          {"Text6", "Text7"}, true);
                  },
                  {{Kind::Unreachable, failed},
                   {Kind::Failed, failed},
                   {Kind::Empty, unparsed.arg(kPrematureEnd)},
                   {Kind::ErrorPage, parsed},
                   {Kind::Garbage, parsed}},
                  "messages=[] Text6=前\\r\\n第1集 开始$aBc1\\r\\n第2集 & 续$dEf2\\r\\n第3集 <完>$gHi3\\r\\n "
                  "Text7=前\\r\\naBc1\\r\\ndEf2\\r\\ngHi3\\r\\n",
                  {{"feed that is not XML", unparsed.arg(kPrematureEnd)},
                   {"NUL bytes", unparsed.arg(kNotWellFormed)},
                   {"invalid UTF-8", unparsed.arg(kNotWellFormed)},
                   {"invalid GBK", unparsed.arg(kNotWellFormed)},
                   {"XML entity bomb", unparsed.arg(kTooMuchExpansion)},
                   {"XML entity referenced 20,000 times", unparsed.arg(kTooMuchExpansion)}}});
    }

    // clipharvest, the Youku feed request ("快速").
    {
        const QString failed = "messages=[错误：读取数据失败-1] Text22=旧\\r\\n Text23=";
        const QString parsed = "messages=[] Text22=旧\\r\\n Text23=共抓取到0个视频";
        const QString unparsed = "messages=[错误：读取数据失败%1] Text22=旧\\r\\n Text23=";
        p.append({"clipharvest Youku feed",
                  true,
                  "/playlist/rss/id/903339",
                  [](const QString &) { return fixture("clipharvest/fixtures/youku/feed.xml"); },
                  [](FaultServer &, const QString &b) {
                      writeIni("clipharvest.ini", {{"sites/youku", b}});
                  },
                  [](const QString &, const QString &b) {
                      clipharvest::Form1 w;
                      w.show();
                      uikit::control<uikit::TextBox>(&w, "Text21")
                          ->setText(b + QStringLiteral("playlist_show/id_903339.html"));
                      uikit::control<uikit::TextBox>(&w, "Text22")->setText(QStringLiteral("旧\r\n"));
                      uikit::control<uikit::TextBox>(&w, "Text23")->setText(QString());
                      uikit::control<QRadioButton>(&w, "Option3")->click();
                      g_messages.clear();
                      clickCommand(uikit::control<QPushButton>(&w, "Command27"));
                      return clipOutcome(
                          {uikit::control<uikit::TextBox>(&w, "Text22"), uikit::control<uikit::TextBox>(&w, "Text23")},
                          {"Text22", "Text23"}, true);
                  },
                  {{Kind::Unreachable, failed},
                   {Kind::Failed, failed},
                   {Kind::Empty, unparsed.arg(kPrematureEnd)},
                   {Kind::ErrorPage, parsed},
                   {Kind::Garbage, parsed}},
                  "messages=[] Text22=旧\\r\\n第1集 x$http://player.youku.com/player.php/sid/XMTEx/v.swf\\r\\n"
                  "第2集 y$http://player.youku.com/player.php/sid/XMjIy/v.swf\\r\\n"
                  "第3集 z$http://player.youku.com/player.php/sid/XMzMz/v.swf\\r\\n Text23=共抓取到3个视频",
                  {{"feed that is not XML", unparsed.arg(kPrematureEnd)},
                   {"NUL bytes", unparsed.arg(kNotWellFormed)},
                   {"invalid UTF-8", unparsed.arg(kNotWellFormed)},
                   {"invalid GBK", unparsed.arg(kNotWellFormed)},
                   {"XML entity bomb", unparsed.arg(kTooMuchExpansion)},
                   {"XML entity referenced 20,000 times", unparsed.arg(kTooMuchExpansion)}}});
    }

    // reelgather, fetchPage: the first of two episode pages of a Youku play list.
    {
        const QString text2
            = "Text2=第1集开端${B}reel/v_show/id_XMA1.html\\r\\n第2集$<li>{B}reel/v_show/id_XMA2.html\\r\\n"
              "第3集${B}reel/v_show/id_XMA3.html\\r\\n";
        p.append({"reelgather fetchPage",
                  true,
                  "/reel/v_show/id_XMA1.html",
                  [](const QString &s) { return reelPage("youku/video1.html", s + "reel/"); },
                  [](FaultServer &server, const QString &b) {
                      writeIni("reelgather.ini", {});
                      server.serve("/reel/playlist_show/id_750026_orderby_9_page_1.html",
                                   reelPage("youku/list1.html", b + "reel/"));
                      server.serve("/reel/playlist_show/id_750026_orderby_9_page_2.html",
                                   reelPage("youku/list2.html", b + "reel/"));
                      server.serve("/reel/v_show/id_XMA3.html", reelPage("youku/video3.html", b + "reel/"));
                  },
                  [](const QString &s, const QString &) {
                      reelgather::Form1 w;
                      w.show();
                      auto box = [&](const char *name) { return w.findChild<uikit::TextBox *>(QLatin1String(name)); };
                      w.findChild<QLineEdit *>(QStringLiteral("Text1"))
                          ->setText(s + QStringLiteral("reel/playlist_show/id_750026.html"));
                      clickCommand(w.findChild<QPushButton *>(QStringLiteral("Command1")));
                      return QStringLiteral("Text2=%1 Text3=%2")
                          .arg(visible(box("Text2")->text()), visible(box("Text3")->text()));
                  },
                  {{Kind::Unreachable, text2 + " Text3="},
                   {Kind::Failed, text2 + " Text3=第3集$XMTA3\\r\\n"},
                   {Kind::Empty, text2 + " Text3=第3集$XMTA3\\r\\n"},
                   {Kind::ErrorPage, text2 + " Text3=第3集$XMTA3\\r\\n"},
                   {Kind::Garbage, text2 + " Text3=第3集$XMTA3\\r\\n"}},
                  text2 + " Text3=第1集开端$\tXMTAx\\r\\nvar p=1;第3集$XMTA3\\r\\n"});
    }

    return p;
}

}  // namespace

class TstFaultMatrix : public QObject {
    Q_OBJECT

    FaultServer server;
    QList<Path> m_paths;

private slots:
    void initTestCase()
    {
        m_paths = paths();
        // flvpicker gives its boxes a caption; the tabbed programs' boxes take the program's name.
        uikit::setMessageHook([](QWidget *, const QString &text, const QString &caption) {
            g_messages.append(caption.isEmpty() ? text : caption + u'|' + text);
        });
        webreq::Limits l;
        l.connectTimeout = std::chrono::milliseconds(kIdle);
        l.idleTimeout = std::chrono::milliseconds(kIdle);
        l.totalTimeout = std::chrono::milliseconds(kTotal);
        webreq::setLimits(l);
    }
    void cleanupTestCase()
    {
        QTRY_COMPARE_WITH_TIMEOUT(flvpicker::activeRuns(), 0, 30000);
        uikit::setMessageHook({});
    }

    void faults_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("row");
        const QList<Path> all = paths();
        if (all.isEmpty())
            QTest::newRow("no path of this part") << -1 << -1;
        for (int i = 0; i < all.size(); ++i)
            for (int j = 0; j < faultRows().size(); ++j)
                if (all[i].tabbed || !faultRows()[j].tabbedOnly)
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1: %2").arg(QLatin1String(all[i].name), QLatin1String(faultRows()[j].name))))
                        << i << j;
    }
    void faults()
    {
        QFETCH(int, path);
        QFETCH(int, row);
        if (path < 0)
            QSKIP("FAULTMATRIX_PATHS chooses no path");
        const Path &p = m_paths[path];
        const FaultRow &f = faultRows()[row];
        const QString s = server.base();
        QString b = s;
        if (f.kind == Kind::Unreachable) {
            b = QLatin1String(f.unreachableBase);
            if (b == QLatin1String("refused"))
                b = QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::unusedPort());
        }

        server.clear();
        p.prepare(server, b);
        Misbehaviour how = f.how;
        if (how.body.isEmpty() && how.fault != Fault::Status)
            how.body = p.goodPage(s);  // what a partial reply would have carried
        // flvpicker waits on a silent server without limit, so there the server hangs up.
        how.holdMs = p.tabbed ? 10000 : 700;
        if (f.kind != Kind::Unreachable)
            server.setFault(p.target, how);

        // The window's event loop must keep turning while the command runs: the
        // longest time between two turns is what the user sees as a frozen window.
        QElapsedTimer clock;
        qint64 lastTurn = 0;
        qint64 longestFreeze = 0;
        qint64 took = -1;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            longestFreeze = std::max(longestFreeze, clock.elapsed() - lastTurn);
            lastTurn = clock.elapsed();
        });
        g_commandStarts = [&] {
            clock.start();
            ticker.start(20);
        };
        g_commandEnds = [&] {
            took = clock.elapsed();
            longestFreeze = std::max(longestFreeze, took - lastTurn);
            ticker.stop();
        };
        const QString outcome = p.run(s, b);
        g_commandStarts = g_commandEnds = [] {};
        QVERIFY(took >= 0);

        QString expected = p.byFault.value(QLatin1String(f.name), p.expected.value(f.kind));
        expected.replace(QStringLiteral("{B}"), b).replace(QStringLiteral("{S}"), s);
        QCOMPARE(outcome, expected);
        // A synchronous fetch gives up within the limits set above. (flvpicker's worker
        // may wait longer, on a slow name server say, without holding the window.)
        if (p.tabbed)
            QVERIFY2(took < kTotal + testsupport::scaledMs(3000), qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(longestFreeze < testsupport::scaledMs(1000),
                 qPrintable(QStringLiteral("the window froze for %1 ms").arg(longestFreeze)));
        // The waits above really waited: the time-out or the hang-up ended them, nothing sooner.
        if (f.kind != Kind::Unreachable && waits(how.fault))
            QVERIFY2(took >= 600, qPrintable(QStringLiteral("gave up after %1 ms").arg(took)));

        // The same command on the good page: the fault left nothing behind.
        server.clear();
        p.prepare(server, s);
        server.serve(p.target, p.goodPage(s));
        QString good = p.good;
        good.replace(QStringLiteral("{S}"), s).replace(QStringLiteral("{B}"), s);
        QCOMPARE(p.run(s, s), good);
    }
};

QTEST_MAIN(TstFaultMatrix)
#include "tst_faultmatrix.moc"

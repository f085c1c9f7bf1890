// Rule sites (site.<name>): the rule files of docs/sites against the built-in
// collectors they reproduce and against the resource station's expected lines, rules
// that cannot work, loops and caps, --explain and --list. Every run is the real
// episodelines executable on the sample server.

#include "runner.h"

#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

// Compares runs of the program, by output, exit status and error text, with built-in runs or fixed
// expectations. initTestCase starts one server and fills one configuration directory, and the
// later tests share both. Qt Test calls a function's _data slot after initTestCase and just before
// the function itself, so the rows can already use the server's base address and the path in
// m_tests. Each data-driven test then writes or picks a rule file, runs the program with it and
// checks the result. Request counters on the shared server have to be reset before a run whose
// fetches are counted.
class TestSites : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void examples_data();
    void examples();
    void badRules_data();
    void badRules();
    void loopsAndCaps_data();
    void loopsAndCaps();
    void explainShowsEachStep();
    void listNamesRuleSitesWithTheirFile();
    void defaultFileAndMissingFile();
    void networkFlagsAsForBuiltins();

private:
    // Its base address goes into nearly all the addresses and expected lines below, so they can be
    // built only once start() has succeeded.
    samplesites::SampleServer m_server;
    // Serves both as the configuration directory handed to most runs and as the place for the rule
    // files the tests write. QTemporaryDir deletes it with the test object.
    QTemporaryDir m_config;
    QString m_tests;  // rule file of the test's own sites

    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short; callers check for that. WriteOnly truncates, so data rows can reuse one name such as
    // bad.ini and leave nothing of the previous row behind. The file is closed when f goes out of
    // scope, which puts the content on disk before the program is started.
    QString writeRules(const QString &name, const QByteArray &ini)
    {
        const QString path = m_config.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            return QString();
        return path;
    }
    // Builds an album address by plain joining: "clipharvest" and "w29/" give BASE +
    // "clipharvest/site56/w29/album-aid-3319826.html". No slash is added after the base or after
    // the folder, so both have to end with one.
    QString address(const char *program, const char *folder) const
    {
        return m_server.base() + QLatin1String(program) + QStringLiteral("/site56/") + QLatin1String(folder)
            + QStringLiteral("album-aid-3319826.html");
    }
};

namespace {

// SOURCE_DIR has to be defined by the build as a string literal, since it is joined with the next
// literal at compile time. The tests therefore use the rule files in the source tree itself, and a
// change to one of those files shows up here.
QString docs(const char *file)
{
    return QStringLiteral(SOURCE_DIR "/docs/sites/") + QLatin1String(file);
}

// Rules that no built-in collector has: Big5 with entities, links kept or resolved,
// an expression for the entries, the second pass with failure lines that name the
// address, reverse order in the rule itself.
const char kTestRules[] = R"ini(
[site.big5]
address="^(.*/)list-1[.]html$"
listPage="{1}list-1.html"
pages=next
nextStart="<a class=\"next\" href=\""
nextEnd="\">"
charset=big5
entryStart="<li>"
entryEnd="</li>"
linkStart="<a href=\""
linkEnd="\">"
titleStart="\">"
titleEnd="</a>"
entities=decode

[site.big5-meta]
address="^(.*/)list-1[.]html$"
listPage="{1}list-{page}.html"
pages=until-empty
charset=meta
entryRegex="<li><a href=\"(?<link>[^\"]*)\">(?<title>[^<]*)</a></li>"
entities=decode
order=reverse

[site.big5-kept]
address="^(.*/)list-1[.]html$"
listPage="{1}list-{page}.html"
pages=fixed
pageCount=2
charset=big5
entryRegex="<li><a href=\"(?<link>[^\"]*)\">(?<title>[^<]*)</a></li>"
links=keep
spaces=remove
line="{index}. {title} -> {link}"
lineEnd="\n"

[site.keys56]
address="^(.*/)album-aid-([0-9]+)[.]html$"
listPage="{1}album-p-{page}_aid-{2}.html"
pages=count
countStart="(共"
countEnd="个)</h2>"
perPage=25
charset=gbk
entryStart="<p class=\"videoTitle\">"
linkStart="<a href=\""
linkEnd="\" title="
titleStart="title=\""
titleEnd="\">"
valueStart="/n_"
valueEnd=".swf"
detailCharset=gbk
line="n_{value}"
failure="分析失败，打开地址手动查看－{address}"
)ini";

}  // namespace

// Qt Test runs this once before the other slots, and skips the test functions if a check here
// fails.
void TestSites::initTestCase()
{
    QVERIFY(m_config.isValid());
    QString error;
    // The server comes first because the settings written next contain its base address.
    QVERIFY2(m_server.start(0, &error), qPrintable(error));
    // An empty result is the sign of failure here; the reason is then in error.
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_server.base(), &error).isEmpty(), qPrintable(error));
    m_tests = writeRules(QStringLiteral("tests.ini"), kTestRules);
    QVERIFY(!m_tests.isEmpty());
}

// A row states its expectation in one of two ways. With a builtin command, the output of that run
// is what the rule must reproduce; with an empty builtin list, the bytes in expected are compared
// directly. The status applies to both runs.
void TestSites::examples_data()
{
    QTest::addColumn<QStringList>("rule");     // the rule site's run
    QTest::addColumn<QStringList>("builtin");  // the built-in run it must equal; empty: see expected
    QTest::addColumn<QByteArray>("expected");  // when there is no built-in run
    QTest::addColumn<int>("status");

    const QString clip = address("clipharvest", "w29/");
    const QString reel = address("reelgather", "w48/");
    const QString flv = address("flvpicker", "w29/");
    const QString clipFile = docs("clipharvest-56.ini"), reelFile = docs("reelgather-56.ini"),
                  flvFile = docs("flvpicker-56.ini"), vodFile = docs("resource-api.ini");
    // Puts the site name at index 2, after "--sites" and the file. examples() reads rule.at(2) to
    // check the error line, so options and addresses must come after the name; the rows that write
    // out their list by hand keep the same order.
    const auto site = [](const QString &file, const char *name, QStringList rest) {
        return QStringList{QStringLiteral("--sites"), file, QLatin1String(name)} + rest;
    };

    // A count and entries per page.
    QTest::newRow("clipharvest 56, count") << site(clipFile, "site.album56", {clip})
                                           << QStringList{QStringLiteral("clipharvest.56"), clip} << QByteArray() << 0;
    // The option goes to both commands, so this compares how each of them reverses, not just the
    // lines they collect.
    QTest::newRow("clipharvest 56, --reverse")
        << site(clipFile, "site.album56", {QStringLiteral("--reverse"), clip})
        << QStringList{QStringLiteral("clipharvest.56"), QStringLiteral("--reverse"), clip} << QByteArray() << 0;
    QTest::newRow("clipharvest 56, jsonl --lf")
        << site(clipFile, "site.album56",
                {QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("--lf"), clip})
        << QStringList{QStringLiteral("clipharvest.56"), QStringLiteral("--format"), QStringLiteral("jsonl"),
                       QStringLiteral("--lf"), clip}
        << QByteArray() << 0;
    // Next-page links, then a second pass whose misses are left out.
    QTest::newRow("reelgather 56, next links and a second pass")
        << site(reelFile, "site.reel56", {reel})
        << QStringList{QStringLiteral("reelgather.56"), QStringLiteral("--box"), QStringLiteral("real"), reel}
        << QByteArray() << 3;
    // Same album as the row above but status 0 in place of 3: here the links themselves are
    // written, and the two episode pages that are gone make no difference.
    QTest::newRow("reelgather 56, links kept")
        << site(reelFile, "site.reel56-lines", {reel}) << QStringList{QStringLiteral("reelgather.56"), reel}
        << QByteArray() << 0;
    // GBK from the page's own <meta>, a fixed count, failure lines of flvpicker's words.
    QTest::newRow("flvpicker 56, fixed pages, failure lines")
        << site(flvFile, "site.flv56", {flv})
        << QStringList{QStringLiteral("flvpicker.56"), QStringLiteral("--pages"), QStringLiteral("2"), flv}
        << QByteArray() << 3;
    QTest::newRow("flvpicker 56, jsonl")
        << site(flvFile, "site.flv56", {QStringLiteral("--format"), QStringLiteral("jsonl"), flv})
        << QStringList{QStringLiteral("flvpicker.56"), QStringLiteral("--pages"), QStringLiteral("2"),
                       QStringLiteral("--format"),     QStringLiteral("jsonl"),   flv}
        << QByteArray() << 3;
    // The same pass with failure lines that name the address, against clipharvest's 生成.
    QTest::newRow("second pass, failure lines with the address")
        << QStringList{QStringLiteral("--sites"), m_tests, QStringLiteral("site.keys56"), clip}
        << QStringList{QStringLiteral("clipharvest.56-keys")} << QByteArray() << 3;

    // The resource station: JSON pages until one lists nothing; a play list split by
    // "#", "$" and "$$$".
    const QString api = samplesites::resource::apiAddress(m_server.base());
    QTest::newRow("resource list, until empty") << site(vodFile, "site.vod-list", {api}) << QStringList()
                                                << samplesites::resource::listLines(m_server.base()).toUtf8() << 0;
    // addRow formats the id into the row's name, so a failure tells which detail page it came
    // from.
    for (int id : {101, 102, 104}) {
        const QByteArray lines = samplesites::resource::detailLines(m_server.base(), id).toUtf8();
        QTest::addRow("resource detail %d", id)
            << site(vodFile, "site.vod", {api + QStringLiteral("?ac=detail&ids=%1").arg(id)}) << QStringList() << lines
            << 0;
    }
    {
        // The expected text ends with a newline, so split() yields an empty last piece. It has to
        // go before the reversal, or the result would begin with a blank line. For "a\r\nb\r\n"
        // the pieces are "a\r", "b\r" and ""; reversed, joined and stripped of '\r' for --lf they
        // become "b\na\n".
        QByteArrayList lines = samplesites::resource::detailLines(m_server.base(), 101).toUtf8().split('\n');
        lines.removeLast();
        std::reverse(lines.begin(), lines.end());
        QTest::newRow("resource detail, --reverse --lf")
            << site(vodFile, "site.vod",
                    {QStringLiteral("--reverse"), QStringLiteral("--lf"), api + QStringLiteral("?ac=detail&ids=101")})
            << QStringList() << QByteArray(lines.join('\n').replace('\r', "") + '\n') << 0;
    }

    // Big5, entities decoded, links resolved; from the <meta>, by an expression, in the
    // rule's own reverse order; links kept and spaces removed with a line template.
    const QString big5 = samplesites::resource::big5Address(m_server.base(), 1);
    const QByteArray big5Lines = samplesites::resource::big5Lines(m_server.base()).toUtf8();
    QTest::newRow("big5, next link, entities")
        << QStringList{QStringLiteral("--sites"), m_tests, QStringLiteral("site.big5"), big5} << QStringList()
        << big5Lines << 0;
    // Works as in the resource station's reversed row, but without --lf the '\r' stays at the end
    // of each piece. Joining with '\n' and adding a last one restores the line ends: "a\r\nb\r\n"
    // becomes "b\r\na\r\n".
    QByteArrayList reversed = big5Lines.split('\n');
    reversed.removeLast();
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("big5 from meta, until empty, reverse rule")
        << QStringList{QStringLiteral("--sites"), m_tests, QStringLiteral("site.big5-meta"), big5} << QStringList()
        << QByteArray(reversed.join('\n') + '\n') << 0;
    // The rule has order=reverse and the option turns it round again, so the expected lines are in
    // the page's own order.
    QTest::newRow("big5, --reverse undoes the rule's reverse")
        << QStringList{QStringLiteral("--sites"), m_tests, QStringLiteral("site.big5-meta"),
                       QStringLiteral("--reverse"), big5}
        << QStringList() << big5Lines << 0;
    // The expected bytes follow from what site.big5-kept sets and leaves out. It has no
    // entities=decode, so "&amp;" stays; links=keep leaves "play/1.html" relative; lineEnd gives a
    // bare '\n'; and {index} counts from 1.
    QTest::newRow("big5, links kept, spaces removed, template")
        << QStringList{QStringLiteral("--sites"), m_tests, QStringLiteral("site.big5-kept"), big5} << QStringList()
        << QByteArray("1. 天龍八部&amp;射鵰第1集 -> play/1.html\n2. 天龍八部&amp;射鵰第2集 -> play/2.html\n"
                      "3. 天龍八部&amp;射鵰第3集 -> play/3.html\n")
        << 0;
}

// Finds the expected bytes first, by running the built-in command if the row has one, then runs
// the rule and compares output, status and the error stream.
void TestSites::examples()
{
    QFETCH(QStringList, rule);
    QFETCH(QStringList, builtin);
    QFETCH(QByteArray, expected);
    QFETCH(int, status);

    if (!builtin.isEmpty()) {
        QByteArray input;
        // A list with a single element holds just a command name and no address, as in the
        // clipharvest.56-keys row. Its input is made by running clipharvest.56 on the same album
        // first.
        if (builtin.size() == 1) {
            // A 生成-style command reads the collector's lines from standard input.
            const Run first = run({QStringLiteral("clipharvest.56"), address("clipharvest", "w29/")}, m_config.path());
            QVERIFY(first.finished);
            input = first.out;
        }
        const Run b = run(builtin, m_config.path(), input);
        QVERIFY(b.finished);
        // Checking the built-in's status as well keeps the row honest: a built-in run that failed
        // in another way would otherwise supply the wrong bytes to compare with.
        QCOMPARE(b.status, status);
        expected = b.out;
    }
    // Without this, two runs that both wrote nothing would count as equal.
    QVERIFY(!expected.isEmpty());
    const Run r = run(rule, m_config.path());
    QVERIFY(r.finished);
    QCOMPARE(r.out, expected);
    QCOMPARE(r.status, status);
    // Nothing to tell on success; otherwise one line that names the rule site says why.
    if (status == 0) {
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    } else {
        // For status 3 in the reel56 row this means one line starting with "site.reel56: ".
        // Counting the newlines catches both a second message and a line without its end.
        QVERIFY2(r.err.startsWith(rule.at(2).toUtf8() + ": ") && r.err.count('\n') == 1, r.err.constData());
    }
}

// Each row is a rule file that must be refused, with the exact words of the refusal. The other
// keys a row needs are present, so that the message can be traced to the one thing that is wrong.
void TestSites::badRules_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("message");  // after "episodelines: FILE: "

    // Has two captures, so templates can use {1} and {2}, with {0} for the whole match.
    const QByteArray address = "address=\"^(.*/)album-aid-([0-9]+)[.]html$\"\n";
    const QByteArray listPage = "listPage=\"{1}album-p-{page}_aid-{2}.html\"\n";
    // The quotes are escaped twice, once for C++ and once for the rule file: the file itself reads
    // linkStart="<a href=\"".
    const QByteArray entries = "entryStart=\"<p>\"\nlinkStart=\"<a href=\\\"\"\nlinkEnd=\"\\\"\"\n"
                               "titleStart=\"title=\\\"\"\ntitleEnd=\"\\\">\"\n";
    // The base for rows that add one faulty line or leave out a key that their added lines
    // require. Rows that need another address or listPage put the parts together themselves, so
    // that no key appears twice.
    const QByteArray good = address + listPage + entries;
    QTest::newRow("bad expression")
        << QByteArray("[site.x]\naddress=\"^(.*/album\"\n" + listPage + entries)
        << QStringLiteral("[site.x] address: bad regular expression: missing closing parenthesis at offset 10");
    // Counted in the same way: "<li>" is 4 characters, "(?<title>" 9 and "[^<]*" 5, which gives
    // 18.
    QTest::newRow("bad entry expression")
        << QByteArray("[site.x]\nentryRegex=\"<li>(?<title>[^<]*\"\nlinkStart=a\nlinkEnd=b\n")
        << QStringLiteral("[site.x] entryRegex: bad regular expression: missing closing parenthesis at offset 18");
    // The address expression captures only two groups, so {3} is the first number that has no
    // value.
    QTest::newRow("template names a missing capture")
        << QByteArray("[site.x]\n" + address + entries + "listPage=\"{1}album-p-{page}_aid-{3}.html\"\n")
        << QStringLiteral("[site.x] listPage: the template names {3}, which the address expression does not capture "
                          "(it has: {0} {1} {2} {page})");
    // The expression is valid and the link has its markers, which leaves the title as the only
    // field without a source.
    QTest::newRow("named capture missing in the entry expression")
        << QByteArray("[site.x]\nentryRegex=\"<li>(?<name>[^<]*)</li>\"\nlinkStart=a\nlinkEnd=b\n")
        << QStringLiteral("[site.x] entryRegex: no named capture (?<title>…) and no titleStart");
    QTest::newRow("no entries")
        << QByteArray("[site.x]\naddress=.*\n")
        << QStringLiteral("[site.x] entryStart: missing: a site needs its entries (entryStart or entryRegex)");
    QTest::newRow("count without perPage")
        << QByteArray("[site.x]\n" + good + "pages=count\ncountStart=a\ncountEnd=b\n")
        << QStringLiteral("[site.x] perPage: missing: pages=count needs the entries per page");
    QTest::newRow("next without its markers")
        << QByteArray("[site.x]\n" + good + "pages=next\n")
        << QStringLiteral("[site.x] nextStart: missing: pages=next needs the markers around the next page's link");
    QTest::newRow("unknown key") << QByteArray("[site.x]\n" + good + "entryStrat=x\n")
                                 << QStringLiteral("[site.x] entryStrat: unknown key");
    QTest::newRow("unknown charset") << QByteArray("[site.x]\n" + good + "charset=latin1\n")
                                     << QStringLiteral(
                                            "[site.x] charset: is one of utf-8, gbk, big5, meta, not \"latin1\"");
    QTest::newRow("line names a missing field")
        << QByteArray("[site.x]\n" + good + "line=\"{title}${episode}\"\n")
        << QStringLiteral("[site.x] line: the template names {episode}, which an entry does not have (it has: {title} "
                          "{value} {link} {index})");
    // {0} is the whole matched address, so three pages would mean the same address three times.
    QTest::newRow("pages without {page}")
        << QByteArray("[site.x]\n" + address + entries + "pages=fixed\npageCount=3\nlistPage=\"{0}\"\n")
        << QStringLiteral("[site.x] listPage: the template has no {page}, so every page would be the same");
    QTest::newRow("page cap zero") << QByteArray("[site.x]\n" + good + "pageCap=0\n")
                                   << QStringLiteral("[site.x] pageCap: wants a whole number of at least 1, not \"0\"");
    QTest::newRow("value without a capture") << QByteArray("[site.x]\n" + good + "valueRegex=\"n_.*swf\"\n")
                                             << QStringLiteral("[site.x] valueRegex: no capture: name it (?<value>…)");
    QTest::newRow("failure without a second pass")
        << QByteArray("[site.x]\n" + good + "failure=gone\n")
        << QStringLiteral("[site.x] failure: belongs to the second pass, which needs valueStart or valueRegex");
    // The two field names are given, so the path to the list is the only thing still missing.
    QTest::newRow("json without a path")
        << QByteArray("[site.x]\nformat=json\ntitleField=a\nlinkField=b\n")
        << QStringLiteral("[site.x] listPath: missing: format=json needs the path to the list (\"/list\")");
    // The file holds a complete [site.y], while badRules() always asks for site.x. This message is
    // about the file and not a section, so it does not begin with '['.
    QTest::newRow("no such site") << QByteArray("[site.y]\n" + good)
                                  << QStringLiteral("has no [site.x]; --list names the rule sites");
}

// A refused rule must end with status 1, nothing on standard output and exactly one known line on
// the error stream.
void TestSites::badRules()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, message);
    const QString file = writeRules(QStringLiteral("bad.ini"), ini);
    QVERIFY(!file.isEmpty());
    const Run r = run({QStringLiteral("--sites"), file, QStringLiteral("site.x"), address("clipharvest", "w29/")},
                      m_config.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QVERIFY(r.out.isEmpty());
    // Messages about a section follow the file name after a colon, "FILE: [site.x] …"; a message
    // about the file continues the sentence, "FILE has no [site.x]…".
    const QString sep = message.startsWith(u'[') ? QStringLiteral(": ") : QStringLiteral(" ");
    QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("episodelines: ") + file + sep + message + u'\n');
}

// lines counts what the program writes, fetches what the server was asked for. Checking both shows
// that a run stopped in time and also kept the entries it had found by then.
void TestSites::loopsAndCaps_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QByteArray entries = "entryRegex=\"<li><a href=\\\"(?<link>[^\\\"]*)\\\">(?<title>[^<]*)</a></li>\"\n";
    const QString self = samplesites::resource::selfLinkAddress(m_server.base());
    const QString endless = samplesites::resource::endlessAddress(m_server.base(), 1);
    // The link leads back to the page just read. One fetch, status 0 and no message mean that the
    // repeat is noticed before a second request and counts as a normal end.
    QTest::newRow("a next link to itself")
        << QByteArray("[site.x]\npages=next\nnextStart=\"href=\\\"\"\nnextEnd=\"\\\">下一页\"\n" + entries) << self << 1
        << 1 << 0 << QString();
    // The rule sets no pageCap, so this fixes the default at 1000. Each page adds one line, hence
    // equal numbers for lines and fetches, and reaching the cap gives status 2 although the lines
    // are still written.
    QTest::newRow("a site that never stops, default cap")
        << QByteArray("[site.x]\naddress=\"^(.*-)1[.]html$\"\nlistPage=\"{1}{page}.html\"\npages=until-empty\n"
                      + entries)
        << endless << 1000 << 1000 << 2 << QStringLiteral("site.x: stopped at the page cap of 1000 pages (pageCap)\n");
    QTest::newRow("a site that never stops, own cap")
        << QByteArray(
               "[site.x]\naddress=\"^(.*-)1[.]html$\"\nlistPage=\"{1}{page}.html\"\npages=until-empty\npageCap=7\n"
               + entries)
        << endless << 7 << 7 << 2 << QStringLiteral("site.x: stopped at the page cap of 7 pages (pageCap)\n");
    // The page arrives, hence one fetch, but no entry is found on it. That has its own status, 4,
    // and the message names the address.
    QTest::newRow("markers that match nothing") << QByteArray(
        "[site.x]\nentryStart=\"<li class=\\\"renamed\\\">\"\nlinkStart=a\nlinkEnd=b\ntitleStart=c\ntitleEnd=d\n")
                                                << endless << 0 << 1 << 4
                                                << QStringLiteral("site.x: found no episode in %1\n").arg(endless);
    // Nothing listens on port 1: the server sees no request.
    const QString refused = QStringLiteral("http://127.0.0.1:1/list.html");
    QTest::newRow("a first page that cannot be fetched")
        << QByteArray("[site.x]\n" + entries) << refused << 0 << 0 << 2
        << QStringLiteral("site.x: cannot fetch the first list page: %1: …").arg(refused);
    // The smaller number wins: of the 50 pages asked for, 3 are fetched, and the run reports the
    // cap as it does for an endless site.
    QTest::newRow("a fixed count above the cap") << QByteArray(
        "[site.x]\naddress=\"^(.*-)1[.]html$\"\nlistPage=\"{1}{page}.html\"\npages=fixed\npageCount=50\npageCap=3\n"
        + entries) << endless << 3 << 3 << 2
                                                 << QStringLiteral(
                                                        "site.x: stopped at the page cap of 3 pages (pageCap)\n");
}

// Runs a row's rule with -q, so the messages expected here are those that -q does not silence.
void TestSites::loopsAndCaps()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, address);
    QFETCH(int, lines);
    QFETCH(int, fetches);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString file = writeRules(QStringLiteral("loops.ini"), ini);
    QVERIFY(!file.isEmpty());
    // The server is shared by all rows and tests; without the reset its count would include
    // earlier runs. It has to come right before the run.
    m_server.resetCounters();
    const Run r = run({QStringLiteral("--sites"), file, QStringLiteral("site.x"), QStringLiteral("-q"), address},
                      m_config.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, status);
    // None of these rules sets lineEnd, so lines end with "\r\n" and counting that pair counts the
    // lines.
    QCOMPARE(r.out.count("\r\n"), lines);
    QCOMPARE(m_server.requestCount(), fetches);
    // "…" at the end: the engine's reason follows, in libcurl's words.
    const QString err = QString::fromUtf8(r.err);
    // chopped(1) removes the "…" and leaves a fixed beginning to compare. The rest of the text is
    // free, but it must still be a single complete line.
    if (message.endsWith(u'…')) {
        QVERIFY2(err.startsWith(message.chopped(1)) && err.count(u'\n') == 1 && err.endsWith(u'\n'), qPrintable(err));
    } else {
        QCOMPARE(err, message);
    }
}

// Checks the explanation of a run with next links and a second pass, then that explaining changes
// nothing in the output. The numbers belong together: 25 and 20 entries on two pages make 45, and
// 2 left out leave 43 lines.
void TestSites::explainShowsEachStep()
{
    const Run r = run({QStringLiteral("--sites"), docs("reelgather-56.ini"), QStringLiteral("site.reel56"),
                       QStringLiteral("--explain"), address("reelgather", "w48/")},
                      m_config.path());
    QVERIFY(r.finished);
    // Two episode pages are gone: their lines are left out, as reelgather leaves them.
    QCOMPARE(r.status, 3);
    const QString err = QString::fromUtf8(r.err);
    // The explanation names pages by their resolved address, so page 1 appears in its album-p-1
    // form and not as the address given on the command line.
    const QString page1 = m_server.base() + QStringLiteral("reelgather/site56/w48/album-p-1_aid-3319826.html");
    const QString page2 = m_server.base() + QStringLiteral("reelgather/site56/w48/album-p-2_aid-3319826.html");
    const QStringList steps = {
        QStringLiteral("explain: address: ") + address("reelgather", "w48/")
            + QStringLiteral(" matches ^(.*/)album-aid-([0-9]+)[.]html$\n"),
        QStringLiteral("explain: page ") + page1 + QStringLiteral(": "),
        QStringLiteral("explain:   entries: between \"<p class=\"videoTitle\">\" and \"</p>\": 25 hits\n"),
        QStringLiteral("explain:   first entry: <a href=\"play_album-aid-3319826_vid-MTg5NTE2MDE.html\" "
                       "title=\"武林外传 第01集\">武林外传 ...\n"),
        QStringLiteral("explain:   next: ") + page2 + u'\n',
        QStringLiteral("explain:   entries: between \"<p class=\"videoTitle\">\" and \"</p>\": 20 hits\n"),
        QStringLiteral("explain:   next: no link between \"<a href=\"\" and \"\">下一页</a>\": the last page\n"),
        QStringLiteral("explain: entries: 45 on 2 pages\n"),
        QStringLiteral("explain: second pass: 2 entries left out, their page or value missing\n"),
        QStringLiteral("explain: lines: 43\n"),
    };
    // The search for a step starts where the previous one ended, so the steps must come in this
    // order, while other lines may stand between them. It also keeps the second page's "entries:"
    // line from being looked for in the first page's part.
    qsizetype at = 0;
    for (const QString &step : steps) {
        const qsizetype found = err.indexOf(step, at);
        QVERIFY2(found >= 0, qPrintable(step + QStringLiteral(" in\n") + err));
        at = found + step.size();
    }
    // The run's lines are the same as without --explain.
    const Run plain = run({QStringLiteral("--sites"), docs("reelgather-56.ini"), QStringLiteral("site.reel56"),
                           address("reelgather", "w48/")},
                          m_config.path());
    // This holds only if the explanation goes entirely to the error stream.
    QCOMPARE(r.out, plain.out);
    QVERIFY2(plain.err.startsWith("site.reel56: 2 episode(s) left out"), plain.err.constData());
    QCOMPARE(plain.err.count('\n'), 1);
    // A built-in collector takes no --explain.
    const Run builtin
        = run({QStringLiteral("clipharvest.56"), QStringLiteral("--explain"), address("clipharvest", "w29/")},
              m_config.path());
    QCOMPARE(builtin.status, 1);
    QCOMPARE(builtin.err, QByteArray("episodelines: clipharvest.56 takes no --explain\n"));
}

// The output must start with a built-in and end with the file's two sites, so rule sites come
// after the built-ins. Their lines have four columns separated by tabs, with the rule file's path
// in the second.
void TestSites::listNamesRuleSitesWithTheirFile()
{
    const QString file = docs("resource-api.ini");
    const Run r = run({QStringLiteral("--list"), QStringLiteral("--sites"), file}, m_config.path());
    QCOMPARE(r.status, 0);
    const QString out = QString::fromUtf8(r.out);
    QVERIFY(out.startsWith(QStringLiteral("flvpicker.")));
    QVERIFY2(
        out.endsWith(QStringLiteral("site.vod\t%1\taddress\tlines\nsite.vod-list\t%1\taddress\tlines\n").arg(file)),
        qPrintable(out));
}

// Uses a configuration directory of its own, first without a rule file and then with one, so
// nothing that initTestCase wrote can affect the result.
void TestSites::defaultFileAndMissingFile()
{
    // Without --sites the rule file is ${XDG_CONFIG_HOME}/episodelines/sites.ini.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString noFile = home.filePath(QStringLiteral("episodelines/sites.ini"));
    const Run none = run({QStringLiteral("site.vod"), samplesites::resource::apiAddress(m_server.base())}, home.path());
    QCOMPARE(none.status, 1);
    QCOMPARE(QString::fromUtf8(none.err), QStringLiteral("episodelines: no rule file %1 for site.vod\n").arg(noFile));

    // QFile::copy does not create directories, so the folder has to exist first. It also refuses
    // to overwrite, which is no problem here because the run above has just shown that there is no
    // such file.
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("episodelines")));
    QVERIFY(QFile::copy(docs("resource-api.ini"), noFile));
    const Run r
        = run({QStringLiteral("site.vod-list"), samplesites::resource::apiAddress(m_server.base())}, home.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.out), samplesites::resource::listLines(m_server.base()));
    const Run list = run({QStringLiteral("--list")}, home.path());
    QVERIFY(QString::fromUtf8(list.out).contains(QStringLiteral("site.vod-list\t") + noFile + u'\t'));

    // An address the rule's expression does not take is bad input.
    const Run bad = run({QStringLiteral("site.vod"), samplesites::resource::apiAddress(m_server.base())}, home.path());
    QCOMPARE(bad.status, 1);
    QVERIFY(bad.out.isEmpty());
    QVERIFY2(bad.err.startsWith("site.vod: the address does not match its address expression"), bad.err.constData());
}

// Runs one rule with and without network flags, then gives a built-in and the rule the same bad
// values and compares their refusals.
void TestSites::networkFlagsAsForBuiltins()
{
    const QString clip = address("clipharvest", "w29/");
    // Ends with the site name, so flags and the address can be appended in the order the program
    // is given them elsewhere.
    const QStringList rule{QStringLiteral("--sites"), docs("clipharvest-56.ini"), QStringLiteral("site.album56")};
    // The [network] flags change how a rule fetches, never what it writes.
    const QStringList flags{QStringLiteral("--connections"), QStringLiteral("4"),
                            QStringLiteral("--retries"),     QStringLiteral("1"),
                            QStringLiteral("--pause"),       QStringLiteral("5")};
    const Run plain = run(rule + QStringList{clip}, m_config.path());
    const Run flagged = run(rule + flags + QStringList{clip}, m_config.path());
    QCOMPARE(flagged.status, 0);
    // Makes sure the comparison that follows is not between two empty outputs.
    QVERIFY(!plain.out.isEmpty());
    QCOMPARE(flagged.out, plain.out);
    // A value out of range is refused with the built-ins' words.
    for (const QStringList &bad : {QStringList{QStringLiteral("--connections"), QStringLiteral("99")},
                                   QStringList{QStringLiteral("--pause"), QStringLiteral("x")}}) {
        const Run builtin
            = run(QStringList{QStringLiteral("clipharvest.56")} + bad + QStringList{clip}, m_config.path());
        const Run r = run(rule + bad + QStringList{clip}, m_config.path());
        QCOMPARE(builtin.status, 1);
        QCOMPARE(r.status, 1);
        // The texts must be equal byte for byte, so the message cannot contain the name of the
        // collector or of the site.
        QCOMPARE(r.err, builtin.err);
        QVERIFY(r.out.isEmpty());
    }
}

// Gives the test a main() with a QCoreApplication, so it runs without a display. The .moc file is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSites)
#include "tst_sites.moc"

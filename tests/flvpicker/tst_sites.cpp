// Every analyzer against a real loopback server serving small pages in the site's
// own charset: the exact lines of both lists, failure lines and alignment included.

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/httpclient.h"
#include "flvpicker/settings.h"
#include "flvpicker/sites.h"
#include "loopbackserver.h"
#include "settingsfile/settingsfile.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

using namespace flvpicker;

namespace {

// The window's boxes as plain values.
class FakeHost final : public Host {
public:
    // Both boxes and both lists hold GBK bytes, as the analyzers read and write them. Tests
    // convert with toGbk() on the way in and decoded() or fromGbk() on the way out.
    QByteArray edit1, edit3;
    QList<QByteArray> memo1, memo2;
    QStringList messages;  // "caption|text"

    QByteArray readAddress() override { return edit1; }
    QByteArray readPageCount() override { return edit3; }
    void writeAddress(const QByteArray &t) override { edit1 = t; }
    void writePageCount(const QByteArray &t) override { edit3 = t; }
    void clearTitles() override { memo1.clear(); }
    void clearEpisodeLines() override { memo2.clear(); }
    void appendTitle(const QByteArray &l) override { memo1.append(l); }
    void appendEpisodeLine(const QByteArray &l) override { memo2.append(l); }
    // The caption goes first although it is the second parameter, so expected entries read "提示|"
    // and then the text.
    void message(const QString &text, const QString &caption) override { messages.append(caption + u'|' + text); }
};

// A client that holds the analyzer to its hints: once it has announced addresses,
// its next fetches must be exactly those, in that order.
class HintChecked final : public webreq::Fetcher {
public:
    // Only a reference is kept, so the inner client has to outlive this one. In analyzers() it is
    // declared first for that reason.
    explicit HintChecked(webreq::Fetcher &inner) : m_inner(inner) {}
    // With nothing pending an address passes unchecked, which lets a run fetch its first page
    // before it can announce anything. A mismatch is noted and not thrown, so the run goes on and
    // the test reads the notes at the end.
    webreq::Reply get(const QString &address) override
    {
        if (!pending.isEmpty()) {
            if (pending.front() != address)
                mismatches.append(pending.front() + QStringLiteral(" announced, ") + address
                                  + QStringLiteral(" fetched"));
            // Dropped on a mismatch too, so one wrong address gives one note and the addresses
            // after it are still compared with their own entries.
            pending.removeFirst();
        }
        return m_inner.get(address);
    }
    // The hint stops here and is not passed to the inner client. It replaces what was pending,
    // after noting that the earlier announcement was not used up.
    void expect(const QStringList &addresses) override
    {
        if (!pending.isEmpty())
            mismatches.append(QStringLiteral("announced again before %1 was fetched").arg(pending.front()));
        pending = addresses;
        ++hints;
    }
    QStringList pending, mismatches;
    int hints = 0;

private:
    webreq::Fetcher &m_inner;
};

// Fixed pages by address; every other address fails.
webreq::FunctionFetcher pages(const QMap<QString, QByteArray> &bodies, QStringList *fetched)
{
    // The pages are copied into the function, but fetched is a bare pointer: the list it names has
    // to live as long as the fetcher.
    return webreq::FunctionFetcher([bodies, fetched](const QString &address) {
        // Noted before the lookup, so addresses that fail are in the list as well.
        fetched->append(address);
        if (const auto it = bodies.constFind(address); it != bodies.cend())
            return webreq::Reply::success(*it);
        return webreq::Reply::failed(webreq::Failure::Status, address, 404);
    });
}

// Turns lines into text for comparison. An empty line equals the QString() that some rows expect,
// as Qt compares null and empty strings as equal.
QStringList decoded(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &l : lines)
        out.append(fromGbk(l));
    return out;
}

}  // namespace

// initTestCase() points the settings file at the loopback server, and analyzers() loads that file
// for every row. The other tests use the default settings with typed addresses, and several
// replace the server with fetchers in memory. The server is shared, so each test that uses it
// clears its routes and requests first.
class TstSites : public QObject {
    Q_OBJECT
    testsupport::LoopbackServer server;

    // Taken by value, because replace() changes the string. The base ends in a slash:
    // "{{BASE}}youku/x.html" is requested as "/youku/x.html".
    QString sub(QString s) const { return s.replace(QStringLiteral("{{BASE}}"), server.base()); }
    QStringList sub(QStringList l) const
    {
        for (QString &s : l)
            s = sub(s);
        return l;
    }
    // "target = fixture path" or "target = status"
    void serve(const QStringList &routes)
    {
        for (const QString &route : routes) {
            // The separator includes its spaces, so a target such as
            // "/sixroom/list.php?cid=9&page=1" is not cut at its own equals signs.
            const QStringList parts = route.split(QStringLiteral(" = "));
            const QByteArray target = parts[0].toUtf8();
            bool isStatus = false;
            // A right side that is wholly a number is a status. "302" parses, while
            // "youku/id_XMTAx.html" does not and is taken as a fixture.
            const int status = parts[1].toInt(&isStatus);
            if (isStatus && status >= 300 && status < 400) {
                // The redirect points at a page no row serves. If a client followed it,
                // /elsewhere.html would turn up among the requested targets and the row would
                // fail.
                server.serveRedirect(target, "/elsewhere.html", status);
            } else if (isStatus) {
                server.serveStatus(target, status);
            } else {
                QByteArray body = testsupport::fixtureBytes(QStringLiteral("flvpicker/fixtures/") + parts[1]);
                // Replaced in the raw bytes, without decoding the page: placeholder and address
                // are ASCII, which reads the same in UTF-8 and GBK.
                body.replace("{{BASE}}", server.base().toLatin1());
                server.serveBytes(target, body);
            }
        }
    }

private slots:
    // Qt Test runs this before the other slots, so the settings file is in place when they start.
    void initTestCase();
    void settingsFile();
    void analyzers_data();
    void analyzers();
    void youkuPageCountReadAfterFirstFetch_data();
    void youkuPageCountReadAfterFirstFetch();
    void addressesInThePagesCharset_data();
    void addressesInThePagesCharset();
    void faultInsideRun();
    void badAddress_data();
    void badAddress();
    void listPagesAnnouncedAhead();
};

// Goes through three states of the same file: absent, holding one key, holding all four. The last
// state is the one left behind for the tests that follow.
void TstSites::initTestCase()
{
    // Without a settings file every base address is the site's home page.
    QFile::remove(settingsfile::path(QStringLiteral("flvpicker")));
    const SiteSettings d = SiteSettings::load();
    QCOMPARE(d.base(SiteId::SixRoom), QByteArray("http://www.6.cn/"));
    QCOMPARE(d.base(SiteId::ShuangTV), QByteArray("http://www.shuangtv.net/"));
    QCOMPARE(d.base(SiteId::Tudou), QByteArray("http://www.tudou.com/"));
    QCOMPARE(d.base(SiteId::Site56), QByteArray("http://www.56.com/"));

    // The folder may not exist yet, and the file is to be written into it.
    QDir().mkpath(QFileInfo(settingsfile::path(QStringLiteral("flvpicker"))).absolutePath());
    {
        // A missing key takes its default too.
        QSettings partial(settingsfile::path(QStringLiteral("flvpicker")), QSettings::IniFormat);
        // Leaving the block destroys the QSettings object, which writes the key to disk before the
        // next load reads it.
        partial.setValue(QStringLiteral("sites/tudou"), QStringLiteral("http://127.0.0.1:9/tudou/"));
    }
    const SiteSettings p = SiteSettings::load();
    QCOMPARE(p.base(SiteId::Tudou), QByteArray("http://127.0.0.1:9/tudou/"));
    QCOMPARE(p.base(SiteId::Site56), QByteArray("http://www.56.com/"));

    // Writes to the same path as above, so the tudou address of the partial file is replaced along
    // with the missing three being added.
    QSettings ini(settingsfile::path(QStringLiteral("flvpicker")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("sites"));
    ini.setValue(QStringLiteral("sixroom"), server.url(QStringLiteral("sixroom/")));
    ini.setValue(QStringLiteral("shuangtv"), server.url(QStringLiteral("shuangtv/")));
    ini.setValue(QStringLiteral("tudou"), server.url(QStringLiteral("tudou/")));
    ini.setValue(QStringLiteral("site56"), server.url(QStringLiteral("site56/")));
    ini.endGroup();
    // Forces the write now, so that status() below reports on it. Otherwise a failed write would
    // only show later, as wrong addresses in other tests.
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

// Checks on its own that a fresh load gives the server's addresses, so a settings problem shows
// here by name and not only as failed rows in analyzers().
void TstSites::settingsFile()
{
    const SiteSettings s = SiteSettings::load();
    QCOMPARE(QString::fromLatin1(s.base(SiteId::SixRoom)), server.url(QStringLiteral("sixroom/")));
    QCOMPARE(QString::fromLatin1(s.base(SiteId::ShuangTV)), server.url(QStringLiteral("shuangtv/")));
    QCOMPARE(QString::fromLatin1(s.base(SiteId::Tudou)), server.url(QStringLiteral("tudou/")));
    QCOMPARE(QString::fromLatin1(s.base(SiteId::Site56)), server.url(QStringLiteral("site56/")));
}

namespace {
// analyzers() puts these same texts into the lists before each run. A row that expects them back
// says that the run was refused before it cleared anything.
const QString oldTitle = QStringLiteral("旧标题"), oldLine = QStringLiteral("旧$行");
}

// Each row gives the boxes and the served pages, then what lists, boxes, messages and requests
// have to be afterwards. A target that is requested but has no route comes back as a failure,
// which is how rows make an episode or a list page go missing.
void TstSites::analyzers_data()
{
    QTest::addColumn<SiteId>("site");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit3");
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("memo1");
    QTest::addColumn<QStringList>("memo2");
    QTest::addColumn<QString>("edit1After");
    QTest::addColumn<QString>("edit3After");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<int>("outcome");  // collect::Outcome

    // These lines take the place of an episode that could not be collected. The Youku and ShuangTV
    // rows expect the first text, the SixRoom, 56 and Oouu rows the second.
    const QString youkuFail = QStringLiteral("此片已经删除或采集出错!请手动检查!");
    const QString deleted = QStringLiteral("此片已经删除!");

    const QString youku = QStringLiteral("{{BASE}}youku/playlist_show_id_51.html");
    // The number after orderby_ is not typed by the user but read from the first page. Where that
    // page has none, the address runs "orderby__page_1", as two rows below expect.
    const QString youkuPage = QStringLiteral("{{BASE}}youku/playlist_show_id_51_orderby_2_page_%1.html");
    // Episode XMTAy and list page 3 are left out on purpose, so that asking for them fails.
    const QStringList youkuRoutes = {
        QStringLiteral("/youku/playlist_show_id_51.html = youku/playlist_show_id_51.html"),
        QStringLiteral(
            "/youku/playlist_show_id_51_orderby_2_page_1.html = youku/playlist_show_id_51_orderby_2_page_1.html"),
        QStringLiteral(
            "/youku/playlist_show_id_51_orderby_2_page_2.html = youku/playlist_show_id_51_orderby_2_page_2.html"),
        QStringLiteral("/youku/v_show/id_XMTAx.html = youku/id_XMTAx.html"),
        QStringLiteral("/youku/v_show/id_XMTAz.html = youku/id_XMTAz.html"),
    };
    // The typed address is fetched first and page 1 after it as a page of its own. The episodes of
    // a page come before the next list page.
    const QStringList youkuPage1Targets = {
        QStringLiteral("/youku/playlist_show_id_51.html"),
        QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_1.html"),
        QStringLiteral("/youku/v_show/id_XMTAx.html"),
        QStringLiteral("/youku/v_show/id_XMTAy.html"),
    };
    const QStringList youkuTwoPagesTargets = youkuPage1Targets
        + QStringList{
            QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_2.html"),
            QStringLiteral("/youku/v_show/id_XMTAz.html"),
        };
    const QStringList youkuMemo1
        = {QStringLiteral("天龙八部 第1集"), QStringLiteral("天龙八部 第2集"), QStringLiteral("天龙八部 第3集")};
    // The failed second episode keeps its place, so line n here still belongs to title n in
    // youkuMemo1.
    const QStringList youkuMemo2
        = {QStringLiteral("天龙八部 第1集$XMTAxNjU2"), youkuFail, QStringLiteral("天龙八部 第3集$XMTAzOTk5")};

    // Afterwards the address box shows the last list page, number 2, not the address typed. One
    // failed episode is enough for DoneWithFailures.
    QTest::newRow("youku two pages, a missing episode")
        << SiteId::Youku << youku << "2" << youkuRoutes << youkuMemo1 << youkuMemo2 << youkuPage.arg(2) << "2"
        << QStringList() << youkuTwoPagesTargets << int(collect::Outcome::DoneWithFailures);
    // An empty count means one page, and the box is filled with "1". Of the three titles only the
    // two on page 1 remain.
    QTest::newRow("youku empty page count collects one page")
        << SiteId::Youku << youku << "" << youkuRoutes << youkuMemo1.mid(0, 2) << youkuMemo2.mid(0, 2)
        << youkuPage.arg(1) << "1" << QStringList() << youkuPage1Targets << int(collect::Outcome::DoneWithFailures);
    // "0" counts as one page too, and the box ends at "1". The redirected episode gives the same
    // failure line as a missing one, and its new location is not requested.
    QTest::newRow("youku episode redirect is a failure")
        << SiteId::Youku << youku << "0"
        << youkuRoutes + QStringList{QStringLiteral("/youku/v_show/id_XMTAy.html = 302")} << youkuMemo1.mid(0, 2)
        << youkuMemo2.mid(0, 2) << youkuPage.arg(1) << "1" << QStringList() << youkuPage1Targets
        << int(collect::Outcome::DoneWithFailures);
    // Two pages are in when the third fails, so the run ends as BrokeOff and not as NotStarted.
    // The address box already shows page 3, the one the message names.
    QTest::newRow("youku failed list page ends the run, lines stay")
        << SiteId::Youku << youku << "3" << youkuRoutes << youkuMemo1 << youkuMemo2 << youkuPage.arg(3) << "3"
        << QStringList{QStringLiteral("提示|无法获取页面: ") + youkuPage.arg(3)}
        << youkuTwoPagesTargets + QStringList{QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_3.html")}
        << int(collect::Outcome::BrokeOff);
    // Refused before any request: no targets, the old lists still there and both boxes as typed.
    QTest::newRow("youku page count not a whole number")
        << SiteId::Youku << youku << "2a" << youkuRoutes << QStringList{oldTitle} << QStringList{oldLine} << youku
        << "2a" << QStringList{QStringLiteral("提示|需要采集的页数必须是整数,请重新输入!")} << QStringList()
        << int(collect::Outcome::NotStarted);
    // Only "0" itself is turned into one page. "00" is a valid number of value zero, so the first
    // page is fetched, the lists are cleared and no list page follows. The box keeps "00".
    QTest::newRow("youku zero written as 00 collects nothing after the first fetch")
        << SiteId::Youku << youku << "00" << youkuRoutes << QStringList() << QStringList() << youku << "00"
        << QStringList() << QStringList{QStringLiteral("/youku/playlist_show_id_51.html")}
        << int(collect::Outcome::Done);
    // A list page without markers still makes one pass: an empty title and a failure line. The
    // empty episode address leads to no request, as the targets end with the list page.
    QTest::newRow("youku page without markers, empty sort key")
        << SiteId::Youku << QStringLiteral("{{BASE}}youku/playlist_show_id_52.html") << "1"
        << QStringList{QStringLiteral("/youku/playlist_show_id_52.html = youku/short.html"),
                       QStringLiteral("/youku/playlist_show_id_52_orderby__page_1.html = youku/nomarkers.html")}
        << QStringList{QString()} << QStringList{youkuFail}
        << QStringLiteral("{{BASE}}youku/playlist_show_id_52_orderby__page_1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/youku/playlist_show_id_52.html"),
                       QStringLiteral("/youku/playlist_show_id_52_orderby__page_1.html")}
        << int(collect::Outcome::DoneWithFailures);
    // The emoji of the title is a 4-byte sequence: it decodes, and GBK holds it as "?".
    QTest::newRow("youku page with a 4-byte sequence keeps its text")
        << SiteId::Youku << QStringLiteral("{{BASE}}youku/playlist_show_id_53.html") << "1"
        << QStringList{QStringLiteral("/youku/playlist_show_id_53.html = youku/short.html"),
                       QStringLiteral("/youku/playlist_show_id_53_orderby__page_1.html = youku/fourbyte.html")}
        << QStringList{QStringLiteral("笑脸 ?")} << QStringList{youkuFail}
        << QStringLiteral("{{BASE}}youku/playlist_show_id_53_orderby__page_1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/youku/playlist_show_id_53.html"),
                       QStringLiteral("/youku/playlist_show_id_53_orderby__page_1.html")}
        << int(collect::Outcome::DoneWithFailures);

    // The first request already carries page=1, while the box keeps the typed address. The page of
    // k2 is served but yields no value, so its line ends at the "$". Page k3 is not served and
    // gets the failure line.
    QTest::newRow("sixroom") << SiteId::SixRoom << QStringLiteral("{{BASE}}sixroom/list.php?cid=9") << "1"
                             << QStringList{QStringLiteral("/sixroom/list.php?cid=9&page=1 = sixroom/list.html"),
                                            QStringLiteral("/sixroom/watch/k1.html = sixroom/k1.html"),
                                            QStringLiteral("/sixroom/watch/k2.html = sixroom/k2.html")}
                             << QStringList{QStringLiteral("超级女声 海选"), QStringLiteral("超级女声 复赛"),
                                            QStringLiteral("超级女声 决赛")}
                             << QStringList{QStringLiteral("超级女声 海选$Hk2Vq9xZ"), QStringLiteral("超级女声 复赛$"),
                                            deleted}
                             << QStringLiteral("{{BASE}}sixroom/list.php?cid=9") << "1" << QStringList()
                             << QStringList{QStringLiteral("/sixroom/list.php?cid=9&page=1"),
                                            QStringLiteral("/sixroom/watch/k1.html"),
                                            QStringLiteral("/sixroom/watch/k2.html"),
                                            QStringLiteral("/sixroom/watch/k3.html")}
                             << int(collect::Outcome::DoneWithFailures);

    // Play page n=2 and show page 99 have no route, which gives one row a missing episode and
    // another a failed first page.
    const QStringList shuangRoutes = {
        QStringLiteral("/shuangtv/show/88.html = shuangtv/show88.html"),
        QStringLiteral("/shuangtv/show/89.html = shuangtv/nodiv.html"),
        QStringLiteral("/shuangtv/play.asp?id=88&n=1 = shuangtv/play1.html"),
        QStringLiteral("/shuangtv/play.asp?id=88&n=3 = shuangtv/play3.html"),
    };
    QTest::newRow("shuangtv starts with the album pair, ignores the page count")
        << SiteId::ShuangTV << QStringLiteral("{{BASE}}shuangtv/show/88.html") << "abc" << shuangRoutes
        << QStringList{QStringLiteral("武林外传"), QStringLiteral("第01集"), QStringLiteral("第02集"),
                       QStringLiteral("第03集")}
        << QStringList{QStringLiteral("武林外传$http://www.shuangtv.net/flv/88.flv"),
                       QStringLiteral("第01集$http://v.shuangtv.net/flv/wlwz01.flv"), youkuFail,
                       QStringLiteral("第03集$http://v.shuangtv.net/flv/wlwz03.flv")}
        << QStringLiteral("{{BASE}}shuangtv/show/88.html") << "abc" << QStringList()
        << QStringList{QStringLiteral("/shuangtv/show/88.html"), QStringLiteral("/shuangtv/play.asp?id=88&n=1"),
                       QStringLiteral("/shuangtv/play.asp?id=88&n=2"), QStringLiteral("/shuangtv/play.asp?id=88&n=3")}
        << int(collect::Outcome::DoneWithFailures);
    // The lists come out empty although they held old lines before, so they are cleared even when
    // the first page fails.
    QTest::newRow("shuangtv failed page: message, address emptied")
        << SiteId::ShuangTV << QStringLiteral("{{BASE}}shuangtv/show/99.html") << "" << shuangRoutes << QStringList()
        << QStringList() << QString() << "" << QStringList{QStringLiteral("提示|出错,请重新复制网址!")}
        << QStringList{QStringLiteral("/shuangtv/show/99.html")} << int(collect::Outcome::NotStarted);
    // The album number 89 still comes through in the first line, while title and episode text are
    // empty. The single pass asks for play.asp without a query, which is not served.
    QTest::newRow("shuangtv without </div>: empty block, one pass")
        << SiteId::ShuangTV << QStringLiteral("{{BASE}}shuangtv/show/89.html") << "" << shuangRoutes
        << QStringList{QString(), QString()}
        << QStringList{QStringLiteral("$http://www.shuangtv.net/flv/89.flv"), youkuFail}
        << QStringLiteral("{{BASE}}shuangtv/show/89.html") << "" << QStringList()
        << QStringList{QStringLiteral("/shuangtv/show/89.html"), QStringLiteral("/shuangtv/play.asp")}
        << int(collect::Outcome::DoneWithFailures);

    // The feed's lid is the part after id/ without the closing slash, 4455 here. One request
    // brings all episodes, each line being title, "$" and number. No titles are written, and the
    // page count "x" is left alone.
    QTest::newRow("tudou feed") << SiteId::Tudou << QStringLiteral("{{BASE}}tudou/playlist/id/4455/") << "x"
                                << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4455 = tudou/rss4455.xml")}
                                << QStringList()
                                << QStringList{QStringLiteral("家有儿女 01$1001"), QStringLiteral("家有儿女 02$1002"),
                                               QStringLiteral("家有儿女 03$1003")}
                                << QStringLiteral("{{BASE}}tudou/playlist/id/4455/") << "x" << QStringList()
                                << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4455")}
                                << int(collect::Outcome::Done);
    // A feed that cannot be decoded is not a failed fetch: it yields one line with both halves
    // empty, and the run counts as Done.
    QTest::newRow("tudou feed not well-formed UTF-8")
        << SiteId::Tudou << QStringLiteral("{{BASE}}tudou/playlist/id/4456/") << ""
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4456 = tudou/rss_bad.xml")} << QStringList()
        << QStringList{QStringLiteral("$")} << QStringLiteral("{{BASE}}tudou/playlist/id/4456/") << "" << QStringList()
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4456")} << int(collect::Outcome::Done);
    // Without id/ the lid comes out as "tp:", the third to fifth characters of the address, up to
    // its first slash. That feed is not served, so the run ends with the message and collects
    // nothing.
    QTest::newRow("tudou address without id/: failed feed")
        << SiteId::Tudou << QStringLiteral("{{BASE}}tudou/playlist/4457") << "" << QStringList() << QStringList()
        << QStringList() << QStringLiteral("{{BASE}}tudou/playlist/4457") << ""
        << QStringList{QStringLiteral("提示|无法获取页面: {{BASE}}tudou/playlist/rss.do?lid=tp:")}
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=tp:")} << int(collect::Outcome::NotStarted);

    // Episode OTg2, the last one on page 1, has no route.
    const QStringList routes56 = {
        QStringLiteral("/site56/album-p-1_aid-7788.html = site56/album-p-1_aid-7788.html"),
        QStringLiteral("/site56/album-p-2_aid-7788.html = site56/album-p-2_aid-7788.html"),
        QStringLiteral("/site56/v_OTg1.html = site56/v_OTg1.html"),
        QStringLiteral("/site56/v_OTg3.html = site56/v_OTg3.html"),
    };
    // album-aid-7788 is rewritten to album-p-1_aid-7788 for the first page and to album-p-2 for
    // the next. The failure at the end of page 1 does not keep page 2 from being fetched, and the
    // box ends at page 2.
    QTest::newRow("56 two pages, last episode of a page missing")
        << SiteId::Site56 << QStringLiteral("{{BASE}}site56/album-aid-7788.html") << "2" << routes56
        << QStringList{QStringLiteral("家有儿女 第1集"), QStringLiteral("家有儿女 第2集"),
                       QStringLiteral("家有儿女 第3集")}
        << QStringList{QStringLiteral("家有儿女 第1集$n_OTg1MzQ"), deleted, QStringLiteral("家有儿女 第3集$n_OTg3NTU")}
        << QStringLiteral("{{BASE}}site56/album-p-2_aid-7788.html") << "2" << QStringList()
        << QStringList{QStringLiteral("/site56/album-p-1_aid-7788.html"), QStringLiteral("/site56/v_OTg1.html"),
                       QStringLiteral("/site56/v_OTg2.html"), QStringLiteral("/site56/album-p-2_aid-7788.html"),
                       QStringLiteral("/site56/v_OTg3.html")}
        << int(collect::Outcome::DoneWithFailures);
    // The marker is found whatever its case, but the request uses the lower-case form, as the only
    // route is the lower-case one. The empty count becomes "1".
    QTest::newRow("56 album-aid in any letter case")
        << SiteId::Site56 << QStringLiteral("{{BASE}}site56/Album-AID-7788.html") << "" << routes56
        << QStringList{QStringLiteral("家有儿女 第1集"), QStringLiteral("家有儿女 第2集")}
        << QStringList{QStringLiteral("家有儿女 第1集$n_OTg1MzQ"), deleted}
        << QStringLiteral("{{BASE}}site56/album-p-1_aid-7788.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/site56/album-p-1_aid-7788.html"), QStringLiteral("/site56/v_OTg1.html"),
                       QStringLiteral("/site56/v_OTg2.html")}
        << int(collect::Outcome::DoneWithFailures);

    // Each hyphen in a value turns into "&uid=", so a value with two hyphens gets it twice and one
    // without stays a bare number. The ids are on the list page itself, so no episode page is
    // requested.
    QTest::newRow("sina values with hyphens")
        << SiteId::Sina << QStringLiteral("{{BASE}}sina/album_3344.html") << "0"
        << QStringList{QStringLiteral("/sina/album_3344/1/1.html = sina/album_3344_1.html")}
        << QStringList{QStringLiteral("武林外传 01"), QStringLiteral("武林外传 02"), QStringLiteral("武林外传 03")}
        << QStringList{QStringLiteral("武林外传 01$17563428&uid=1239878"),
                       QStringLiteral("武林外传 02$17563429&uid=1239878&uid=2"), QStringLiteral("武林外传 03$17563430")}
        << QStringLiteral("{{BASE}}sina/album_3344/1/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/sina/album_3344/1/1.html")} << int(collect::Outcome::Done);

    // The title is read from the episode page, so a failed episode adds a line but no title. The
    // result is two titles against three lines: the second title belongs to the third line.
    QTest::newRow("oouu failed episode shifts the lists")
        << SiteId::Oouu << QStringLiteral("{{BASE}}oouu/album/55.html") << "1"
        << QStringList{QStringLiteral("/oouu/album/55/1.html = oouu/album55.html"),
                       QStringLiteral("/oouu/play/551.html = oouu/play551.html"),
                       QStringLiteral("/oouu/play/553.html = oouu/play553.html")}
        << QStringList{QStringLiteral("仙剑奇侠传 第1集"), QStringLiteral("仙剑奇侠传 第3集")}
        << QStringList{QStringLiteral("仙剑奇侠传 第1集$OO551"), deleted, QStringLiteral("仙剑奇侠传 第3集$OO553")}
        << QStringLiteral("{{BASE}}oouu/album/55/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/oouu/album/55/1.html"), QStringLiteral("/oouu/play/551.html"),
                       QStringLiteral("/oouu/play/552.html"), QStringLiteral("/oouu/play/553.html")}
        << int(collect::Outcome::DoneWithFailures);
    // The list page is the only request. The link is treated as a failed episode, with its failure
    // line and no title.
    QTest::newRow("oouu file: link is not read")
        << SiteId::Oouu << QStringLiteral("{{BASE}}oouu/album/56.html") << "1"
        << QStringList{QStringLiteral("/oouu/album/56/1.html = oouu/filelink.html")} << QStringList()
        << QStringList{deleted} << QStringLiteral("{{BASE}}oouu/album/56/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/oouu/album/56/1.html")} << int(collect::Outcome::DoneWithFailures);

    // A page count is a whole number up to the cap; one with more digits than any
    // count needs is too large, not text that is no number.
    const QString tooLarge = QStringLiteral("提示|需要采集的页数不能超过1000000,请重新输入!");
    // No page is served for this address, so a row that expects an empty target list shows that
    // the count was judged before any fetch.
    const QString sina = QStringLiteral("{{BASE}}sina/album_3345.html");
    // Twenty nines exceed what 64 bits hold, the largest unsigned value being
    // 18446744073709551615. The answer still has to be "too large" and not "no whole number".
    QTest::newRow("page count with more digits than fit")
        << SiteId::Sina << sina << "99999999999999999999" << QStringList() << QStringList{oldTitle}
        << QStringList{oldLine} << sina << "99999999999999999999" << QStringList{tooLarge} << QStringList()
        << int(collect::Outcome::NotStarted);
    // Spaces around the number do not make it invalid, and they are still in the box after the
    // refusal.
    QTest::newRow("page count one above the cap")
        << SiteId::Sina << sina << " 1000001 " << QStringList() << QStringList{oldTitle} << QStringList{oldLine} << sina
        << " 1000001 " << QStringList{tooLarge} << QStringList() << int(collect::Outcome::NotStarted);
    // The count is 2^32 + 1, which cut to 32 bits would be 1 and pass as a single page.
    QTest::newRow("youku page count above the cap, before the first fetch")
        << SiteId::Youku << youku << "4294967297" << youkuRoutes << QStringList{oldTitle} << QStringList{oldLine}
        << youku << "4294967297" << QStringList{tooLarge} << QStringList() << int(collect::Outcome::NotStarted);
    // A plus sign is allowed, and 1000000 itself is still accepted. The message is therefore about
    // the page that could not be fetched. Both boxes stay as typed, but the old lists are gone.
    QTest::newRow("page count at the cap is a count")
        << SiteId::Sina << sina << "+1000000" << QStringList() << QStringList() << QStringList() << sina << "+1000000"
        << QStringList{QStringLiteral("提示|无法获取页面: {{BASE}}sina/album_3345/1/1.html")}
        << QStringList{QStringLiteral("/sina/album_3345/1/1.html")} << int(collect::Outcome::NotStarted);
    // Too long for an integer type as well, but below zero, so it is not "too large". The run
    // clears the lists, requests nothing and ends as Done.
    QTest::newRow("a negative count with many digits collects nothing")
        << SiteId::Site56 << QStringLiteral("{{BASE}}site56/album-aid-7788.html") << "-99999999999999999999" << routes56
        << QStringList() << QStringList() << QStringLiteral("{{BASE}}site56/album-aid-7788.html")
        << "-99999999999999999999" << QStringList() << QStringList() << int(collect::Outcome::Done);
    QTest::newRow("a sign alone is no number")
        << SiteId::Sina << sina << "-" << QStringList() << QStringList{oldTitle} << QStringList{oldLine} << sina << "-"
        << QStringList{QStringLiteral("提示|需要采集的页数必须是整数,请重新输入!")} << QStringList()
        << int(collect::Outcome::NotStarted);
}

// Runs one row from start to end: serve the pages, fill the boxes, run the analyzer, then compare
// the host, the server's log, the returned result and the hints.
void TstSites::analyzers()
{
    QFETCH(SiteId, site);
    QFETCH(QString, edit1);
    QFETCH(QString, edit3);
    QFETCH(QStringList, routes);
    QFETCH(QStringList, memo1);
    QFETCH(QStringList, memo2);
    QFETCH(QString, edit1After);
    QFETCH(QString, edit3After);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, targets);
    QFETCH(int, outcome);

    // The server is shared by all rows. Without this, pages and requests of the row before would
    // leak into the comparison.
    server.clearRoutes();
    server.clearRequests();
    serve(routes);

    FakeHost host;
    host.edit1 = toGbk(sub(edit1));
    host.edit3 = toGbk(edit3);
    // Old lines are put in first, so that a list that was cleared can be told from one that was
    // never touched.
    host.memo1 = {gbk(u"旧标题")};
    host.memo2 = {gbk(u"旧$行")};
    HttpClient idHTTP1, idHTTP2;
    // Lists and episodes are announced separately, so each client is held to its own order by a
    // checker of its own.
    HintChecked listClient(idHTTP1), episodeClient(idHTTP2);
    const RunResult result = runAnalyzer(site, listClient, episodeClient, SiteSettings::load(), host);

    QCOMPARE(decoded(host.memo1), memo1);
    QCOMPARE(decoded(host.memo2), memo2);
    QCOMPARE(fromGbk(host.edit1), sub(edit1After));
    QCOMPARE(fromGbk(host.edit3), edit3After);
    QCOMPARE(host.messages, sub(messages));
    QStringList seen;
    // The requests of both clients arrive at one server, so this comparison also fixes how list
    // and episode pages alternate.
    for (const QByteArray &t : server.targets())
        seen.append(QString::fromLatin1(t));
    QCOMPARE(seen, targets);

    QCOMPARE(int(result.outcome), outcome);
    // The result holds what the run did through the host.
    QStringList told;
    // The result keeps the texts without a caption, so it is added here to compare with the same
    // column as the host's messages.
    for (const QString &m : result.messages.texts)
        told.append(QString::fromUtf16(kMessageCaption) + u'|' + m);
    QCOMPARE(told, sub(messages));
    // Where the old line is expected the run never wrote to the list, so the result is not
    // expected to hold it and is not compared.
    if (!memo1.contains(oldTitle))
        QCOMPARE(decoded(result.titles), memo1);
    if (!memo2.contains(oldLine))
        QCOMPARE(decoded(result.episodeLines), memo2);
    // Every announced page was fetched, in the order announced.
    QCOMPARE(listClient.mismatches, QStringList());
    QCOMPARE(episodeClient.mismatches, QStringList());
    // Only a run that went to its end must have used up its announcements. One that broke off may
    // leave some pending.
    if (outcome == int(collect::Outcome::Done) || outcome == int(collect::Outcome::DoneWithFailures)) {
        QCOMPARE(listClient.pending, QStringList());
        QCOMPARE(episodeClient.pending, QStringList());
    }
}

// Youku takes its page count once the first page is in: what the box holds then is
// the count, and what is no count there stops the run with the lists as they are.
void TstSites::youkuPageCountReadAfterFirstFetch_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("afterFirstFetch");
    QTest::addColumn<int>("pagesFetched");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("outcome");
    // Every row has a valid count at the start, so what decides is the second column, put into the
    // box while the first page loads.
    QTest::newRow("count raised meanwhile") << "1"
                                            << "2" << 2 << QStringList() << int(collect::Outcome::Done);
    QTest::newRow("count lowered meanwhile") << "2"
                                             << "1" << 1 << QStringList() << int(collect::Outcome::Done);
    // Emptied after the start it still means one page, whatever the count was before.
    QTest::newRow("box emptied meanwhile") << "2"
                                           << "" << 1 << QStringList() << int(collect::Outcome::Done);
    // No list page is fetched, though the typed address was: the first fetch is not counted in
    // this column.
    QTest::newRow("no whole number meanwhile")
        << "2"
        << "2x" << 0 << QStringList{QStringLiteral("提示|需要采集的页数必须是整数,请重新输入!")}
        << int(collect::Outcome::NotStarted);
    QTest::newRow("too large meanwhile") << "1"
                                         << "123456789012" << 0
                                         << QStringList{QStringLiteral(
                                                "提示|需要采集的页数不能超过1000000,请重新输入!")}
                                         << int(collect::Outcome::NotStarted);
}

// Runs without a server: the pages lie in memory, and both clients write to one list of fetched
// addresses, so their order can be compared as a whole.
void TstSites::youkuPageCountReadAfterFirstFetch()
{
    QFETCH(QString, atStart);
    QFETCH(QString, afterFirstFetch);
    QFETCH(int, pagesFetched);
    QFETCH(QStringList, messages);
    QFETCH(int, outcome);

    const QString base = QStringLiteral("http://youku.test/");
    const QString typed = base + QStringLiteral("playlist_show_id_7.html");
    // The 3 has to match the "orderby_3" in the body served for the typed address below.
    const QString page = base + QStringLiteral("playlist_show_id_7_orderby_3_page_%1.html");
    auto list = [](const char *id) {
        return QByteArray("<a rel=\"priv\" href=\"http://youku.test/v/") + id + "\" target=\"_blank\" title=\"T" + id
            + "\">";
    };
    FakeHost host;
    host.edit1 = typed.toLatin1();
    host.edit3 = atStart.toLatin1();
    QStringList fetched;
    webreq::FunctionFetcher served = pages({{typed, "<a class=\"hover\">1</a>orderby_3"},
                                            {page.arg(1), list("a")},
                                            {page.arg(2), list("b")},
                                            {base + QStringLiteral("v/a"), "fo.addVariable(\"VideoIDS\",A1);"},
                                            {base + QStringLiteral("v/b"), "fo.addVariable(\"VideoIDS\",B2);"}},
                                           &fetched);
    // Wraps the prepared pages so that the box changes once the first page is answered but before
    // the analyzer gets it. A count read any earlier would be the old one.
    webreq::FunctionFetcher listClient([&](const QString &address) {
        const webreq::Reply reply = served.get(address);
        if (address == typed)
            host.edit3 = afterFirstFetch.toLatin1();  // the user types while the first page loads
        return reply;
    });
    const RunResult result = runAnalyzer(SiteId::Youku, listClient, served, SiteSettings::defaults(), host);

    QStringList expected{typed};
    QStringList lines;
    for (int n = 1; n <= pagesFetched; ++n) {
        // The index picks the letter of the page: n = 2 expects list page 2, then v/b, and the
        // line "Tb$B2".
        expected << page.arg(n) << base + QStringLiteral("v/") + QLatin1Char("ab"[n - 1]);
        lines << QStringLiteral("T%1$%2")
                     .arg(QLatin1Char("ab"[n - 1]))
                     .arg(n == 1 ? QStringLiteral("A1") : QStringLiteral("B2"));
    }
    QCOMPARE(fetched, expected);
    QCOMPARE(decoded(host.memo2), lines);
    QCOMPARE(host.messages, messages);
    QCOMPARE(int(result.outcome), outcome);
    // The box keeps what was put in meanwhile, even when that is empty. The "1" that replaces an
    // empty count at the start, as in analyzers_data(), is not written here.
    QCOMPARE(QString::fromLatin1(host.edit3), afterFirstFetch);
}

// Non-ASCII characters of an address reach the server percent-encoded in the charset
// of the page the address belongs to: UTF-8 for Youku and 偶偶网, GBK for 56.
void TstSites::addressesInThePagesCharset_data()
{
    QTest::addColumn<SiteId>("site");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("routes");  // target = page text, in the site's charset
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("memo2");

    // Each character of 天龙 takes three bytes, hence %E5%A4%A9%E9%BE%99. The episode link also has
    // a space, which must arrive as %20.
    QTest::newRow("youku, UTF-8")
        << SiteId::Youku << QStringLiteral("{{BASE}}youku/天龙.html")
        << QStringList{QStringLiteral("/youku/%E5%A4%A9%E9%BE%99.html = <a class=\"hover\">1</a>orderby_1"),
                       QStringLiteral("/youku/%E5%A4%A9%E9%BE%99_orderby_1_page_1.html = <a rel=\"priv\" "
                                      "href=\"{{BASE}}youku/v/第1集 高清.html\" target=\"_blank\" title=\"第1集\">"),
                       QStringLiteral("/youku/v/%E7%AC%AC1%E9%9B%86%20%E9%AB%98%E6%B8%85.html = "
                                      "fo.addVariable(\"VideoIDS\",XM1);")}
        << QStringList{QStringLiteral("/youku/%E5%A4%A9%E9%BE%99.html"),
                       QStringLiteral("/youku/%E5%A4%A9%E9%BE%99_orderby_1_page_1.html"),
                       QStringLiteral("/youku/v/%E7%AC%AC1%E9%9B%86%20%E9%AB%98%E6%B8%85.html")}
        << QStringList{QStringLiteral("第1集$XM1")};
    // The page number goes after the encoded name, 仙剑.html becoming 仙剑/1.html. The link to 播放
    // comes from the page and is encoded the same way as the typed address.
    QTest::newRow("oouu, UTF-8")
        << SiteId::Oouu << QStringLiteral("{{BASE}}oouu/仙剑.html")
        << QStringList{QStringLiteral("/oouu/%E4%BB%99%E5%89%91/1.html = <li class=\"spename\"><a "
                                      "href=\"{{BASE}}oouu/播放/1.html\" target=\"_blank\">"),
                       QStringLiteral("/oouu/%E6%92%AD%E6%94%BE/1.html = <h1>第1集</h1>\"flashvars\",\"id=O1\"")}
        << QStringList{QStringLiteral("/oouu/%E4%BB%99%E5%89%91/1.html"),
                       QStringLiteral("/oouu/%E6%92%AD%E6%94%BE/1.html")}
        << QStringList{QStringLiteral("第1集$O1")};
    // In GBK a character takes two bytes, so 家有 is %BC%D2%D3%D0. The episode link is relative and
    // has to keep the encoded folder of its list page.
    QTest::newRow("56, GBK")
        << SiteId::Site56 << QStringLiteral("{{BASE}}site56/家有/album-aid-1.html")
        << QStringList{QStringLiteral("/site56/%BC%D2%D3%D0/album-p-1_aid-1.html = <p class=\"videoImg\"><a "
                                      "href=\"v_儿女.html\"><img title=\"第1集\">"),
                       QStringLiteral("/site56/%BC%D2%D3%D0/v_%B6%F9%C5%AE.html = value=\"http://www.56.com/n_F1.swf")}
        << QStringList{QStringLiteral("/site56/%BC%D2%D3%D0/album-p-1_aid-1.html"),
                       QStringLiteral("/site56/%BC%D2%D3%D0/v_%B6%F9%C5%AE.html")}
        << QStringList{QStringLiteral("第1集$n_F1")};
}

void TstSites::addressesInThePagesCharset()
{
    QFETCH(SiteId, site);
    QFETCH(QString, typed);
    QFETCH(QStringList, routes);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, memo2);

    server.clearRoutes();
    server.clearRequests();
    const bool utf8 = siteOf(site).charset == Charset::Utf8;
    for (const QString &route : routes) {
        // Cut at the first separator only, so the page text may contain anything. The 3 added
        // below skips the separator itself.
        const qsizetype at = route.indexOf(QStringLiteral(" = "));
        const QString body = sub(route.mid(at + 3));
        // The target is already percent-encoded and so plain ASCII. The body is not, and is
        // encoded as the site would send it.
        server.serveBytes(route.left(at).toLatin1(), utf8 ? body.toUtf8() : toGbk(body));
    }
    FakeHost host;
    // The box holds GBK for every site, so for the UTF-8 ones the address has to be converted
    // before it is percent-encoded.
    host.edit1 = toGbk(sub(typed));
    host.edit3 = "1";
    HttpClient idHTTP1, idHTTP2;
    SiteSettings settings = SiteSettings::defaults();
    runAnalyzer(site, idHTTP1, idHTTP2, settings, host);
    QList<QByteArray> want;
    for (const QString &t : targets)
        want.append(t.toLatin1());
    QCOMPARE(server.targets(), want);
    QCOMPARE(decoded(host.memo2), memo2);
    QCOMPARE(host.messages, QStringList());
}

// A long run announces its list pages a batch at a time and its episode pages once
// their list page is read, always before it fetches them and in the order it does.
void TstSites::listPagesAnnouncedAhead()
{
    FakeHost host;
    host.edit1 = "http://s.test/album-aid-9.html";
    // 130 pages do not divide evenly into batches of at most 64: 64 + 64 + 2 makes the three
    // announcements expected below.
    host.edit3 = "130";
    QStringList listGets, episodeGets;
    QList<QStringList> listHints, episodeHints;
    // Answers every address with the same body and notes fetches and hints in lists owned by the
    // test, which therefore have to outlive it.
    struct Recording final : webreq::Fetcher {
        QStringList &gets;
        QList<QStringList> &hints;
        QByteArray body;
        Recording(QStringList &g, QList<QStringList> &h, QByteArray b) : gets(g), hints(h), body(std::move(b)) {}
        webreq::Reply get(const QString &address) override
        {
            gets.append(address);
            return webreq::Reply::success(body);
        }
        void expect(const QStringList &addresses) override { hints.append(addresses); }
    };
    // Two episodes with relative links. As each list page is the same, each announcement of
    // episodes must hold the same two addresses.
    Recording list(listGets, listHints,
                   "<p class=\"videoImg\"><a href=\"v_1.html\">title=\"A\">"
                   "<p class=\"videoImg\"><a href=\"v_2.html\">title=\"B\">");
    Recording episode(episodeGets, episodeHints, "value=\"http://www.56.com/n_X.swf");
    const RunResult result = runAnalyzer(SiteId::Site56, list, episode, SiteSettings::defaults(), host);

    QCOMPARE(int(result.outcome), int(collect::Outcome::Done));
    QCOMPARE(listGets.size(), 130);
    QCOMPARE(listGets.front(), QStringLiteral("http://s.test/album-p-1_aid-9.html"));
    QCOMPARE(listGets.back(), QStringLiteral("http://s.test/album-p-130_aid-9.html"));
    QStringList announced;
    for (const QStringList &hint : listHints) {
        QVERIFY(!hint.isEmpty());
        QVERIFY(hint.size() <= 64);
        announced += hint;
    }
    // The batches joined together equal the fetches, so no page is left out, announced twice or
    // out of order.
    QCOMPARE(announced, listGets);
    QCOMPARE(listHints.size(), 3);
    // One announcement per list page, not one per episode.
    QCOMPARE(episodeHints.size(), 130);
    announced.clear();
    for (const QStringList &hint : episodeHints) {
        QCOMPARE(hint,
                 (QStringList{QStringLiteral("http://s.test/v_1.html"), QStringLiteral("http://s.test/v_2.html")}));
        announced += hint;
    }
    QCOMPARE(announced, episodeGets);
    // 130 list pages with two episodes each give 260 lines.
    QCOMPARE(host.memo2.size(), 260);
}

// A fault inside a run is told, and the lines so far stand.
void TstSites::faultInsideRun()
{
    FakeHost host;
    host.edit1 = "http://sina.test/a.html";
    host.edit3 = "2";
    int calls = 0;
    // The second call throws where a fetcher would normally return a failed reply. Sina requests
    // list pages only, so that call is page 2, after page 1 has given its line.
    webreq::FunctionFetcher client([&](const QString &) -> webreq::Reply {
        if (++calls == 2)
            throw std::bad_alloc();
        // The value "1-2" becomes "1&uid=2", which gives the line "T$1&uid=2" checked below.
        return webreq::Reply::success("name=\"ckvalue\" value=\"1-2\">target=\"_blank\" title=\"T\">");
    });
    const RunResult result = runAnalyzer(SiteId::Sina, client, client, SiteSettings::defaults(), host);
    QCOMPARE(int(result.outcome), int(collect::Outcome::BrokeOff));
    QCOMPARE(decoded(host.memo2), QStringList{QStringLiteral("T$1&uid=2")});
    QCOMPARE(decoded(result.episodeLines), QStringList{QStringLiteral("T$1&uid=2")});
    // The user gets one general text, and nothing of the exception itself. The result holds the
    // same text without the caption.
    QCOMPARE(host.messages, QStringList{QStringLiteral("提示|采集时出错,本次采集已停止.")});
    QCOMPARE(result.messages.texts, QStringList{QStringLiteral("采集时出错,本次采集已停止.")});
}

void TstSites::badAddress_data()
{
    QTest::addColumn<SiteId>("site");
    QTest::addColumn<QByteArray>("pageCount");
    QTest::addColumn<bool>("firstFetchFails");
    QTest::addColumn<bool>("badAddress");
    QTest::newRow("no whole number") << SiteId::Sina << QByteArray("two") << false << true;
    // One above the largest count allowed, which is 1000000.
    QTest::newRow("too large") << SiteId::Oouu << QByteArray("1000001") << false << true;
    QTest::newRow("first fetch fails") << SiteId::Sina << QByteArray("1") << true << false;
    // The empty count is no bad input for Tudou, so the failed feed is the only thing that can
    // stop this run.
    QTest::newRow("feed fails") << SiteId::Tudou << QByteArray() << true << false;
    QTest::newRow("a good run") << SiteId::Sina << QByteArray("1") << false << false;
}

// Bad input of the user's is told apart from a first fetch that failed, though both
// collect nothing.
void TstSites::badAddress()
{
    QFETCH(SiteId, site);
    QFETCH(QByteArray, pageCount);
    QFETCH(bool, firstFetchFails);
    QFETCH(bool, badAddress);
    FakeHost host;
    host.edit1 = "http://site.test/a.html";
    host.edit3 = pageCount;
    // In the rows with a bad count this client would answer well, so the refusal can come only
    // from the input.
    webreq::FunctionFetcher client([&](const QString &address) -> webreq::Reply {
        if (firstFetchFails)
            return webreq::Reply::failed(webreq::Failure::Status, address, 404);
        return webreq::Reply::success("name=\"ckvalue\" value=\"1-2\">target=\"_blank\" title=\"T\">");
    });
    const RunResult result = runAnalyzer(site, client, client, SiteSettings::defaults(), host);
    QCOMPARE(result.badAddress, badAddress);
    // The good run is checked for badAddress alone, to show that the flag stays off when nothing
    // is wrong.
    if (badAddress || firstFetchFails)
        QCOMPARE(int(result.outcome), int(collect::Outcome::NotStarted));
}

QTEST_GUILESS_MAIN(TstSites)
#include "tst_sites.moc"

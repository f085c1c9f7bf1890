// Every analyzer against a real loopback server serving small pages in the site's
// own charset: the exact lines of both lists, failure lines and alignment included.

#include "analyzers.h"
#include "ansi.h"
#include "httpclient.h"
#include "loopbackserver.h"
#include "settings.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

using namespace flv;

namespace {

// The window's boxes as plain values.
class FakeHost final : public Host {
public:
    QByteArray edit1, edit3;
    QList<QByteArray> memo1, memo2;
    QStringList messages;  // "caption|text"
    int givenBack = 0;

    QByteArray readEdit1() override { return edit1; }
    QByteArray readEdit3() override { return edit3; }
    void writeEdit1(const QByteArray &t) override { edit1 = t; }
    void writeEdit3(const QByteArray &t) override { edit3 = t; }
    void clearMemo1() override { memo1.clear(); }
    void clearMemo2() override { memo2.clear(); }
    void appendMemo1(const QByteArray &l) override { memo1.append(l); }
    void appendMemo2(const QByteArray &l) override { memo2.append(l); }
    void message(const QString &text, const QString &caption) override { messages.append(caption + u'|' + text); }
    void giveBackAnalyze() override { ++givenBack; }
};

QStringList decoded(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &l : lines)
        out.append(FromAnsi(l));
    return out;
}

}  // namespace

class TstSites : public QObject {
    Q_OBJECT
    testsupport::LoopbackServer server;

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
            const QStringList parts = route.split(QStringLiteral(" = "));
            const QByteArray target = parts[0].toUtf8();
            bool isStatus = false;
            const int status = parts[1].toInt(&isStatus);
            if (isStatus && status >= 300 && status < 400) {
                server.serveRedirect(target, "/elsewhere.html", status);
            } else if (isStatus) {
                server.serveStatus(target, status);
            } else {
                QByteArray body = testsupport::fixtureBytes(QStringLiteral("flvpicker/fixtures/") + parts[1]);
                body.replace("{{BASE}}", server.base().toLatin1());
                server.serveBytes(target, body);
            }
        }
    }

private slots:
    void initTestCase();
    void settingsFile();
    void analyzers_data();
    void analyzers();
};

void TstSites::initTestCase()
{
    // Without a settings file every base address is the site's home page.
    QFile::remove(SiteSettings::filePath());
    const SiteSettings d = SiteSettings::load();
    QCOMPARE(d.sixroom, QByteArray("http://www.6.cn/"));
    QCOMPARE(d.shuangtv, QByteArray("http://www.shuangtv.net/"));
    QCOMPARE(d.tudou, QByteArray("http://www.tudou.com/"));
    QCOMPARE(d.site56, QByteArray("http://www.56.com/"));

    QDir().mkpath(QFileInfo(SiteSettings::filePath()).absolutePath());
    {
        // A missing key takes its default too.
        QSettings partial(SiteSettings::filePath(), QSettings::IniFormat);
        partial.setValue(QStringLiteral("sites/tudou"), QStringLiteral("http://127.0.0.1:9/tudou/"));
    }
    const SiteSettings p = SiteSettings::load();
    QCOMPARE(p.tudou, QByteArray("http://127.0.0.1:9/tudou/"));
    QCOMPARE(p.site56, QByteArray("http://www.56.com/"));

    QSettings ini(SiteSettings::filePath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("sites"));
    ini.setValue(QStringLiteral("sixroom"), server.url(QStringLiteral("sixroom/")));
    ini.setValue(QStringLiteral("shuangtv"), server.url(QStringLiteral("shuangtv/")));
    ini.setValue(QStringLiteral("tudou"), server.url(QStringLiteral("tudou/")));
    ini.setValue(QStringLiteral("site56"), server.url(QStringLiteral("site56/")));
    ini.endGroup();
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
}

void TstSites::settingsFile()
{
    const SiteSettings s = SiteSettings::load();
    QCOMPARE(QString::fromLatin1(s.sixroom), server.url(QStringLiteral("sixroom/")));
    QCOMPARE(QString::fromLatin1(s.shuangtv), server.url(QStringLiteral("shuangtv/")));
    QCOMPARE(QString::fromLatin1(s.tudou), server.url(QStringLiteral("tudou/")));
    QCOMPARE(QString::fromLatin1(s.site56), server.url(QStringLiteral("site56/")));
}

void TstSites::analyzers_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit3");
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("memo1");
    QTest::addColumn<QStringList>("memo2");
    QTest::addColumn<QString>("edit1After");
    QTest::addColumn<QString>("edit3After");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("targets");

    const QString youkuFail = QStringLiteral("此片已经删除或采集出错!请手动检查!");
    const QString deleted = QStringLiteral("此片已经删除!");
    const QString oldTitle = QStringLiteral("旧标题"), oldLine = QStringLiteral("旧$行");

    const QString youku = QStringLiteral("{{BASE}}youku/playlist_show_id_51.html");
    const QString youkuPage = QStringLiteral("{{BASE}}youku/playlist_show_id_51_orderby_2_page_%1.html");
    const QStringList youkuRoutes = {
        QStringLiteral("/youku/playlist_show_id_51.html = youku/playlist_show_id_51.html"),
        QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_1.html = youku/playlist_show_id_51_orderby_2_page_1.html"),
        QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_2.html = youku/playlist_show_id_51_orderby_2_page_2.html"),
        QStringLiteral("/youku/v_show/id_XMTAx.html = youku/id_XMTAx.html"),
        QStringLiteral("/youku/v_show/id_XMTAz.html = youku/id_XMTAz.html"),
    };
    const QStringList youkuPage1Targets = {
        QStringLiteral("/youku/playlist_show_id_51.html"),
        QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_1.html"),
        QStringLiteral("/youku/v_show/id_XMTAx.html"),
        QStringLiteral("/youku/v_show/id_XMTAy.html"),
    };
    const QStringList youkuTwoPagesTargets = youkuPage1Targets + QStringList{
        QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_2.html"),
        QStringLiteral("/youku/v_show/id_XMTAz.html"),
    };
    const QStringList youkuMemo1 = {QStringLiteral("天龙八部 第1集"), QStringLiteral("天龙八部 第2集"),
                                    QStringLiteral("天龙八部 第3集")};
    const QStringList youkuMemo2 = {QStringLiteral("天龙八部 第1集$XMTAxNjU2"), youkuFail,
                                    QStringLiteral("天龙八部 第3集$XMTAzOTk5")};

    QTest::newRow("youku two pages, a missing episode")
        << 1 << youku << "2" << youkuRoutes << youkuMemo1 << youkuMemo2 << youkuPage.arg(2) << "2"
        << QStringList() << youkuTwoPagesTargets;
    QTest::newRow("youku empty page count collects one page")
        << 1 << youku << "" << youkuRoutes << youkuMemo1.mid(0, 2) << youkuMemo2.mid(0, 2) << youkuPage.arg(1)
        << "1" << QStringList() << youkuPage1Targets;
    QTest::newRow("youku episode redirect is a failure")
        << 1 << youku << "0"
        << youkuRoutes + QStringList{QStringLiteral("/youku/v_show/id_XMTAy.html = 302")}
        << youkuMemo1.mid(0, 2) << youkuMemo2.mid(0, 2) << youkuPage.arg(1) << "1" << QStringList()
        << youkuPage1Targets;
    QTest::newRow("youku failed list page ends the run, lines stay")
        << 1 << youku << "3" << youkuRoutes << youkuMemo1 << youkuMemo2 << youkuPage.arg(3) << "3"
        << QStringList{QStringLiteral("提示|无法获取页面: ") + youkuPage.arg(3)}
        << youkuTwoPagesTargets + QStringList{QStringLiteral("/youku/playlist_show_id_51_orderby_2_page_3.html")};
    QTest::newRow("youku page count not a whole number")
        << 1 << youku << "2a" << youkuRoutes << QStringList{oldTitle} << QStringList{oldLine} << youku << "2a"
        << QStringList{QStringLiteral("提示|需要采集的页数必须是整数,请重新输入!")} << QStringList();
    QTest::newRow("youku zero written as 00 collects nothing after the first fetch")
        << 1 << youku << "00" << youkuRoutes << QStringList() << QStringList() << youku << "00" << QStringList()
        << QStringList{QStringLiteral("/youku/playlist_show_id_51.html")};
    QTest::newRow("youku page without markers, empty sort key")
        << 1 << QStringLiteral("{{BASE}}youku/playlist_show_id_52.html") << "1"
        << QStringList{QStringLiteral("/youku/playlist_show_id_52.html = youku/short.html"),
                       QStringLiteral("/youku/playlist_show_id_52_orderby__page_1.html = youku/nomarkers.html")}
        << QStringList{QString()} << QStringList{youkuFail}
        << QStringLiteral("{{BASE}}youku/playlist_show_id_52_orderby__page_1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/youku/playlist_show_id_52.html"),
                       QStringLiteral("/youku/playlist_show_id_52_orderby__page_1.html")};
    QTest::newRow("youku page with a 4-byte sequence decodes to nothing")
        << 1 << QStringLiteral("{{BASE}}youku/playlist_show_id_53.html") << "1"
        << QStringList{QStringLiteral("/youku/playlist_show_id_53.html = youku/short.html"),
                       QStringLiteral("/youku/playlist_show_id_53_orderby__page_1.html = youku/fourbyte.html")}
        << QStringList{QString()} << QStringList{youkuFail}
        << QStringLiteral("{{BASE}}youku/playlist_show_id_53_orderby__page_1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/youku/playlist_show_id_53.html"),
                       QStringLiteral("/youku/playlist_show_id_53_orderby__page_1.html")};

    QTest::newRow("sixroom")
        << 2 << QStringLiteral("{{BASE}}sixroom/list.php?cid=9") << "1"
        << QStringList{QStringLiteral("/sixroom/list.php?cid=9&page=1 = sixroom/list.html"),
                       QStringLiteral("/sixroom/watch/k1.html = sixroom/k1.html"),
                       QStringLiteral("/sixroom/watch/k2.html = sixroom/k2.html")}
        << QStringList{QStringLiteral("超级女声 海选"), QStringLiteral("超级女声 复赛"), QStringLiteral("超级女声 决赛")}
        << QStringList{QStringLiteral("超级女声 海选$Hk2Vq9xZ"), QStringLiteral("超级女声 复赛$"), deleted}
        << QStringLiteral("{{BASE}}sixroom/list.php?cid=9") << "1" << QStringList()
        << QStringList{QStringLiteral("/sixroom/list.php?cid=9&page=1"), QStringLiteral("/sixroom/watch/k1.html"),
                       QStringLiteral("/sixroom/watch/k2.html"), QStringLiteral("/sixroom/watch/k3.html")};

    const QStringList shuangRoutes = {
        QStringLiteral("/shuangtv/show/88.html = shuangtv/show88.html"),
        QStringLiteral("/shuangtv/show/89.html = shuangtv/nodiv.html"),
        QStringLiteral("/shuangtv/play.asp?id=88&n=1 = shuangtv/play1.html"),
        QStringLiteral("/shuangtv/play.asp?id=88&n=3 = shuangtv/play3.html"),
    };
    QTest::newRow("shuangtv starts with the album pair, ignores the page count")
        << 3 << QStringLiteral("{{BASE}}shuangtv/show/88.html") << "abc" << shuangRoutes
        << QStringList{QStringLiteral("武林外传"), QStringLiteral("第01集"), QStringLiteral("第02集"), QStringLiteral("第03集")}
        << QStringList{QStringLiteral("武林外传$http://www.shuangtv.net/flv/88.flv"),
                       QStringLiteral("第01集$http://v.shuangtv.net/flv/wlwz01.flv"), youkuFail,
                       QStringLiteral("第03集$http://v.shuangtv.net/flv/wlwz03.flv")}
        << QStringLiteral("{{BASE}}shuangtv/show/88.html") << "abc" << QStringList()
        << QStringList{QStringLiteral("/shuangtv/show/88.html"), QStringLiteral("/shuangtv/play.asp?id=88&n=1"),
                       QStringLiteral("/shuangtv/play.asp?id=88&n=2"), QStringLiteral("/shuangtv/play.asp?id=88&n=3")};
    QTest::newRow("shuangtv failed page: message, address emptied")
        << 3 << QStringLiteral("{{BASE}}shuangtv/show/99.html") << "" << shuangRoutes << QStringList()
        << QStringList() << QString() << "" << QStringList{QStringLiteral("提示|出错,请重新复制网址!")}
        << QStringList{QStringLiteral("/shuangtv/show/99.html")};
    QTest::newRow("shuangtv without </div>: empty block, one pass")
        << 3 << QStringLiteral("{{BASE}}shuangtv/show/89.html") << "" << shuangRoutes
        << QStringList{QString(), QString()}
        << QStringList{QStringLiteral("$http://www.shuangtv.net/flv/89.flv"), youkuFail}
        << QStringLiteral("{{BASE}}shuangtv/show/89.html") << "" << QStringList()
        << QStringList{QStringLiteral("/shuangtv/show/89.html"), QStringLiteral("/shuangtv/play.asp")};

    QTest::newRow("tudou feed")
        << 4 << QStringLiteral("{{BASE}}tudou/playlist/id/4455/") << "x"
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4455 = tudou/rss4455.xml")} << QStringList()
        << QStringList{QStringLiteral("家有儿女 01$1001"), QStringLiteral("家有儿女 02$1002"), QStringLiteral("家有儿女 03$1003")}
        << QStringLiteral("{{BASE}}tudou/playlist/id/4455/") << "x" << QStringList()
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4455")};
    QTest::newRow("tudou feed not well-formed UTF-8")
        << 4 << QStringLiteral("{{BASE}}tudou/playlist/id/4456/") << ""
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4456 = tudou/rss_bad.xml")} << QStringList()
        << QStringList{QStringLiteral("$")} << QStringLiteral("{{BASE}}tudou/playlist/id/4456/") << "" << QStringList()
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=4456")};
    QTest::newRow("tudou address without id/: failed feed")
        << 4 << QStringLiteral("{{BASE}}tudou/playlist/4457") << "" << QStringList() << QStringList()
        << QStringList() << QStringLiteral("{{BASE}}tudou/playlist/4457") << ""
        << QStringList{QStringLiteral("提示|无法获取页面: {{BASE}}tudou/playlist/rss.do?lid=tp:")}
        << QStringList{QStringLiteral("/tudou/playlist/rss.do?lid=tp:")};

    const QStringList routes56 = {
        QStringLiteral("/site56/album-p-1_aid-7788.html = site56/album-p-1_aid-7788.html"),
        QStringLiteral("/site56/album-p-2_aid-7788.html = site56/album-p-2_aid-7788.html"),
        QStringLiteral("/site56/v_OTg1.html = site56/v_OTg1.html"),
        QStringLiteral("/site56/v_OTg3.html = site56/v_OTg3.html"),
    };
    QTest::newRow("56 two pages, last episode of a page missing")
        << 5 << QStringLiteral("{{BASE}}site56/album-aid-7788.html") << "2" << routes56
        << QStringList{QStringLiteral("家有儿女 第1集"), QStringLiteral("家有儿女 第2集"), QStringLiteral("家有儿女 第3集")}
        << QStringList{QStringLiteral("家有儿女 第1集$n_OTg1MzQ"), deleted, QStringLiteral("家有儿女 第3集$n_OTg3NTU")}
        << QStringLiteral("{{BASE}}site56/album-p-2_aid-7788.html") << "2" << QStringList()
        << QStringList{QStringLiteral("/site56/album-p-1_aid-7788.html"), QStringLiteral("/site56/v_OTg1.html"),
                       QStringLiteral("/site56/v_OTg2.html"), QStringLiteral("/site56/album-p-2_aid-7788.html"),
                       QStringLiteral("/site56/v_OTg3.html")};
    QTest::newRow("56 album-aid in any letter case")
        << 5 << QStringLiteral("{{BASE}}site56/Album-AID-7788.html") << "" << routes56
        << QStringList{QStringLiteral("家有儿女 第1集"), QStringLiteral("家有儿女 第2集")}
        << QStringList{QStringLiteral("家有儿女 第1集$n_OTg1MzQ"), deleted}
        << QStringLiteral("{{BASE}}site56/album-p-1_aid-7788.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/site56/album-p-1_aid-7788.html"), QStringLiteral("/site56/v_OTg1.html"),
                       QStringLiteral("/site56/v_OTg2.html")};

    QTest::newRow("sina values with hyphens")
        << 6 << QStringLiteral("{{BASE}}sina/album_3344.html") << "0"
        << QStringList{QStringLiteral("/sina/album_3344/1/1.html = sina/album_3344_1.html")}
        << QStringList{QStringLiteral("武林外传 01"), QStringLiteral("武林外传 02"), QStringLiteral("武林外传 03")}
        << QStringList{QStringLiteral("武林外传 01$17563428&uid=1239878"),
                       QStringLiteral("武林外传 02$17563429&uid=1239878&uid=2"), QStringLiteral("武林外传 03$17563430")}
        << QStringLiteral("{{BASE}}sina/album_3344/1/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/sina/album_3344/1/1.html")};

    QTest::newRow("oouu failed episode shifts the lists")
        << 7 << QStringLiteral("{{BASE}}oouu/album/55.html") << "1"
        << QStringList{QStringLiteral("/oouu/album/55/1.html = oouu/album55.html"),
                       QStringLiteral("/oouu/play/551.html = oouu/play551.html"),
                       QStringLiteral("/oouu/play/553.html = oouu/play553.html")}
        << QStringList{QStringLiteral("仙剑奇侠传 第1集"), QStringLiteral("仙剑奇侠传 第3集")}
        << QStringList{QStringLiteral("仙剑奇侠传 第1集$OO551"), deleted, QStringLiteral("仙剑奇侠传 第3集$OO553")}
        << QStringLiteral("{{BASE}}oouu/album/55/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/oouu/album/55/1.html"), QStringLiteral("/oouu/play/551.html"),
                       QStringLiteral("/oouu/play/552.html"), QStringLiteral("/oouu/play/553.html")};
    QTest::newRow("oouu file: link is not read")
        << 7 << QStringLiteral("{{BASE}}oouu/album/56.html") << "1"
        << QStringList{QStringLiteral("/oouu/album/56/1.html = oouu/filelink.html")} << QStringList()
        << QStringList{deleted} << QStringLiteral("{{BASE}}oouu/album/56/1.html") << "1" << QStringList()
        << QStringList{QStringLiteral("/oouu/album/56/1.html")};
}

void TstSites::analyzers()
{
    QFETCH(int, site);
    QFETCH(QString, edit1);
    QFETCH(QString, edit3);
    QFETCH(QStringList, routes);
    QFETCH(QStringList, memo1);
    QFETCH(QStringList, memo2);
    QFETCH(QString, edit1After);
    QFETCH(QString, edit3After);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, targets);

    server.clearRoutes();
    server.clearRequests();
    serve(routes);

    FakeHost host;
    host.edit1 = ToAnsi(sub(edit1));
    host.edit3 = ToAnsi(edit3);
    host.memo1 = {Ansi(u"旧标题")};
    host.memo2 = {Ansi(u"旧$行")};
    HttpClient idHTTP1, idHTTP2;
    RunAnalyzer(site, host, idHTTP1, idHTTP2, SiteSettings::load());

    QCOMPARE(decoded(host.memo1), memo1);
    QCOMPARE(decoded(host.memo2), memo2);
    QCOMPARE(FromAnsi(host.edit1), sub(edit1After));
    QCOMPARE(FromAnsi(host.edit3), edit3After);
    QCOMPARE(host.messages, sub(messages));
    QCOMPARE(host.givenBack, 1);
    QStringList seen;
    for (const QByteArray &t : server.targets())
        seen.append(QString::fromLatin1(t));
    QCOMPARE(seen, targets);
}

QTEST_GUILESS_MAIN(TstSites)
#include "tst_sites.moc"

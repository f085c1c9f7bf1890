// The three collectors over fixture sites on a loopback server, through a host that
// records what a window would show, and over fake fetchers for their outcomes.

#include "fixturesite.h"

#include "reelgather/sites.h"
#include "webreq/engine.h"

#include <QStringEncoder>
#include <QtTest>

#include <functional>

using testsupport::LoopbackServer;

namespace {

// Stands in for the window: text handed over is appended to two strings in order of arrival, so a
// test can compare a box's whole content after the run. A test steers the run through onYield,
// which gets the host itself and may set stop; the collector sees that through stopRequested().
struct RecordingHost : reelgather::Host {
    QString episodes;
    QString real;
    int yields = 0;
    std::function<void(RecordingHost &)> onYield;
    bool stop = false;

    void appendEpisodeLine(const QString &text) override { episodes += text; }
    void appendRealAddress(const QString &text) override { real += text; }
    void yield() override
    {
        // Counted before the callback runs, so code in onYield sees the current yield included.
        // With no callback set, a yield is only counted.
        ++yields;
        if (onYield)
            onYield(*this);
    }
    bool stopRequested() const override { return stop; }
};

// The loopback site through the window's fetcher, except one address, which fails
// or (with emptyInstead) answers with an empty body. Records every get() and hint.
class ScriptedFetcher final : public webreq::Fetcher {
public:
    // The inner fetcher is held by reference and must outlive this object. An empty failing
    // address matches no page under the base address, so passing QString() lets every page
    // through.
    ScriptedFetcher(webreq::Fetcher &inner, QString failing, bool emptyInstead)
        : m_inner(inner), m_failing(std::move(failing)), m_emptyInstead(emptyInstead)
    {
    }
    webreq::Reply get(const QString &address) override
    {
        // Recorded before the outcome is decided, so gets holds refused and emptied addresses too,
        // in the order the collector asked for them.
        gets << address;
        if (address == m_failing) {
            // Both answers withhold the page's text, but only the second counts as a successful
            // fetch. The refusal's message carries the address, and outcomes() later looks for
            // that address in failedFetches.
            return m_emptyInstead
                ? webreq::Reply::success(QByteArray())
                : webreq::Reply::failed(webreq::Failure::Refused, QStringLiteral("refused: ") + address);
        }
        return m_inner.get(address);
    }
    void expect(const QStringList &addresses) override
    {
        // The hint is stored here and not handed to m_inner, which is driven by get() alone. It is
        // stored before onExpect runs, so the callback sees hints.size() == 1 during the first
        // announcement.
        hints << addresses;
        if (onExpect)
            onExpect();
    }

    QStringList gets;
    QList<QStringList> hints;
    std::function<void()> onExpect;

private:
    webreq::Fetcher &m_inner;
    QString m_failing;
    bool m_emptyInstead;
};

// The 56 pages are served in this encoding, the Youku and Tudou ones in UTF-8. CP936 is not one of
// QStringConverter's built-in encodings, so the lookup by name needs a Qt that supports further
// codecs. A new encoder for each call carries no state from one page to the next.
QByteArray gbk(const QString &text)
{
    return QStringEncoder("CP936").encode(text);
}

}  // namespace

class TestCollectors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just before each test function. Without it,
    // routes from one row would answer the next, and targets() would still list the earlier row's
    // requests.
    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void youku_data()
    {
        // text2 is what the episode box must hold and text3 the real-address box; requests lists
        // the targets the server must have seen, in order.
        QTest::addColumn<bool>("lfOnly");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<QList<QByteArray>>("requests");

        QTest::newRow("CR LF pages") << false << kYoukuText2() << reeltest::kYoukuText3 << reeltest::kYoukuRequests;
        // Each page is then one line, line 0, which is never examined.
        QTest::newRow("LF-only pages") << true << QString() << QString() << reeltest::kYoukuListing;
    }
    void youku()
    {
        QFETCH(bool, lfOnly);
        QFETCH(QString, text2);
        QFETCH(QString, text3);
        QFETCH(QList<QByteArray>, requests);

        reeltest::serveYouku(m_server, lfOnly);
        RecordingHost host;
        reelgather::collectYouku(m_fetcher, m_server.base() + reeltest::kYoukuPath, host);
        QCOMPARE(host.episodes, text2);
        QCOMPARE(host.real, text3);
        // One yield belongs to each episode line, and each line ends in CR LF, so the expected
        // text also gives the expected number of yields: none for the LF-only pages.
        QCOMPARE(host.yields, int(text2.count(QStringLiteral("\r\n"))));
        // A list comparison, so an extra, repeated or reordered request fails as surely as one
        // left out.
        QCOMPARE(m_server.targets(), requests);
    }

    void site56_data()
    {
        // text5 and text6 are the episode and real-address boxes of the 56 collector. The path
        // varies by row because the directory prefix is taken from it.
        QTest::addColumn<bool>("lfOnly");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text5");
        QTest::addColumn<QString>("text6");
        QTest::addColumn<QList<QByteArray>>("requests");

        QTest::newRow("CR LF pages") << false << reeltest::k56Path << reeltest::k56Text5 << reeltest::k56Text6
                                     << reeltest::k56Requests;
        QTest::newRow("LF-only pages") << true << reeltest::k56Path << QString() << QString() << reeltest::k56Listing;
        // Without "/album-aid-" the directory prefix is empty: the episode pages'
        // relative addresses alone cannot be fetched.
        QTest::newRow("no directory prefix")
            << false << QStringLiteral("w48album-aid-3319826.html")
            << QStringLiteral("第一集上$play_album-aid-3319826_vid-MTE1.html\r\n"
                              "第二集$play_album-aid-3319826_vid-MTE2.html\r\n")
            << QString() << QList<QByteArray>{"/w48album-p-1_aid-3319826.html", "/w48album-p-2_aid-3319826.html"};
    }
    void site56()
    {
        QFETCH(bool, lfOnly);
        QFETCH(QString, path);
        QFETCH(QString, text5);
        QFETCH(QString, text6);
        QFETCH(QList<QByteArray>, requests);

        reeltest::serve56(m_server, lfOnly);
        // Served in every row but meant for the last one. There the path has no slash before
        // "album-aid-", so the first listing page is asked for as /w48album-p-1_aid-3319826.html.
        // That page names page 2, which has no route here but still shows up among the requests.
        m_server.serveBytes("/w48album-p-1_aid-3319826.html", reeltest::page("site56/album1.html", m_server.base()));
        RecordingHost host;
        // The base address goes in twice: as part of the listing's address, and alone as the
        // site's own address.
        reelgather::collect56(m_fetcher, m_server.base() + path, m_server.base(), host);
        QCOMPARE(host.episodes, text5);
        // In the row without a directory prefix this is empty although two episodes were listed:
        // the lines reach the episode box before their pages are tried.
        QCOMPARE(host.real, text6);
        QCOMPARE(host.yields, int(text5.count(QStringLiteral("\r\n"))));
        QCOMPARE(m_server.targets(), requests);
    }

    void tudou_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("lfOnly");
        QTest::addColumn<QString>("path");  // Text7 after the base address; "-" for an empty box
        QTest::addColumn<QString>("text8");
        QTest::addColumn<QList<QByteArray>>("requests");

        // Only the feed is ever requested: the Tudou lines are built from it alone, with no fetch
        // for each item.
        const QList<QByteArray> feed = {reeltest::kTudouFeed};
        QTest::newRow("CR LF feed") << "feed.xml" << false << reeltest::kTudouPath << reeltest::kTudouText8 << feed;
        QTest::newRow("LF-only feed") << "feed.xml" << true << reeltest::kTudouPath << QString() << feed;
        // The item that begins the feed is line 0; only the second one counts.
        QTest::newRow("item on line 0") << "feed_line0.xml" << false << reeltest::kTudouPath
                                        << QStringLiteral("一集$001\r\n") << feed;
        // The last character goes whatever it is: here the identifier's last digit.
        QTest::newRow("address without its final slash")
            << "feed.xml" << false << QStringLiteral("playlist/id/2236535") << QString()
            << QList<QByteArray>{"/playlist/rss.do?lid=223653"};
        // "-" is needed as a mark because an empty path would still give the base address. No
        // address at all must lead to no request.
        QTest::newRow("empty address box") << "feed.xml" << false << "-" << QString() << QList<QByteArray>{};
    }
    void tudou()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, lfOnly);
        QFETCH(QString, path);
        QFETCH(QString, text8);
        QFETCH(QList<QByteArray>, requests);

        // The route is the same in every row. In the row without the final slash the identifier
        // shrinks from 2236535 to 223653, so the request misses this route and the result stays
        // empty.
        m_server.serveBytes(reeltest::kTudouFeed, reeltest::page("tudou/" + fixture, m_server.base(), lfOnly));
        const QString address = path == QLatin1String("-") ? QString() : m_server.base() + path;
        // This collector takes no host: its lines come back in the result, so there are no yields
        // to count and no stop to ask for.
        QCOMPARE(reelgather::collectTudou(m_fetcher, address).itemLines, text8);
        QCOMPARE(m_server.targets(), requests);
    }

    // Pages linked in a chain: the next page's marker is sought in every page fetched
    // so far, as plain text, so "page_2" is also found inside "page_21".
    void pageChain_data()
    {
        // A 0 in a list stands for no link, so {0} is a page that is served but names nothing,
        // while {} leaves the page without a route.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QList<QList<int>>>("links");  // links[n - 1]: pages that page n names; empty list = not served
        QTest::addColumn<QList<int>>("fetched");

        for (const QString &site : {QStringLiteral("youku"), QStringLiteral("site56")}) {
            // Starts a row with the site already in its first column, so each use adds only links
            // and fetched. The site in the row's name keeps the names distinct between the two
            // passes of the loop.
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(site + QStringLiteral(": ") + name)) << site;
            };
            // Page 1 is served and names no page 2, so the run asks for nothing more.
            row("one page") << QList<QList<int>>{{0}} << QList<int>{1};
            row("four pages, each naming the next") << QList<QList<int>>{{2}, {3}, {4}, {0}} << QList<int>{1, 2, 3, 4};
            // Youku's marker ends in the number; 56's goes on with "_aid", so 21 is no 2 there.
            row("page 21 named") << QList<QList<int>>{{21}, {0}}
                                 << (site == QLatin1String("youku") ? QList<int>{1, 2} : QList<int>{1});
            // Page 2 has no route, yet page 3 is still asked for because page 1 names it. The
            // failed request for page 2 counts among the fetched ones, since the server saw it.
            row("a failed page does not end the pass") << QList<QList<int>>{{2, 3}, {}, {0}} << QList<int>{1, 2, 3};
            // Page 2 is served but names nothing; 3 is found in the text of page 1, which is still
            // searched.
            row("the next page named by an earlier page alone")
                << QList<QList<int>>{{2, 3}, {0}, {0}} << QList<int>{1, 2, 3};
            // Page 2 names only itself. The number sought next is 3, which neither page holds, so
            // page 3 stays unrequested although it is served.
            row("a page that names nothing new ends it") << QList<QList<int>>{{2}, {2}, {0}} << QList<int>{1, 2};
        }
    }
    void pageChain()
    {
        QFETCH(QString, site);
        QFETCH(QList<QList<int>>, links);
        QFETCH(QList<int>, fetched);

        const bool youku = site == QLatin1String("youku");
        // One function gives the route, the link text and the expected request, so the three
        // cannot drift apart. For n = 2 the Youku target ends in "_page_2.html" and the 56 one in
        // "album-p-2_aid-3319826.html".
        auto target = [&](int n) {
            return (youku ? QStringLiteral("/playlist_show/id_750026_orderby_9_page_%1.html")
                          : QStringLiteral("/w48/album-p-%1_aid-3319826.html"))
                .arg(n)
                .toLatin1();
        };
        for (int n = 1; n <= links.size(); ++n) {
            // Leaving the route out is what makes the page fail; serving an empty body would be a
            // successful fetch.
            if (links[n - 1].isEmpty())
                continue;
            QString body = QStringLiteral("<html>\r\n");
            for (int next : links[n - 1]) {
                if (next > 0)
                    body += QStringLiteral("<a href=\"%1\">%2</a>\r\n")
                                .arg(QString::fromLatin1(target(next)), QString::number(next));
            }
            m_server.serveBytes(target(n), youku ? body.toUtf8() : gbk(body));
        }

        RecordingHost host;
        if (youku)
            reelgather::collectYouku(m_fetcher, m_server.base() + reeltest::kYoukuPath, host);
        else
            reelgather::collect56(m_fetcher, m_server.base() + reeltest::k56Path, m_server.base(), host);
        QList<QByteArray> expected;
        for (int n : fetched)
            expected << target(n);
        // Failed pages are included, because the server records the request whether or not it has
        // the page.
        QCOMPARE(m_server.targets(), expected);
        // The pages hold links but no episode entries, so no episode request can mix with the
        // listing requests compared above.
        QCOMPARE(host.episodes, QString());
    }

    // The listing pages are joined before the next page's marker is sought, so a marker
    // that begins at the end of one page and ends in the next names a page too.
    void pageMarkerOverTheJoin_data()
    {
        QTest::addColumn<int>("split");  // characters of the marker at the end of page 1
        QTest::addColumn<QList<int>>("fetched");

        // The marker has 17 characters. A split of 16 leaves "_orderby_9_page_" on page 1 and "3"
        // on page 2; half is 8, which cuts between "_orderby" and "_9_page_3".
        const int length = int(QStringLiteral("_orderby_9_page_3").size());
        QTest::newRow("all in page 1") << length << QList<int>{1, 2, 3};
        QTest::newRow("all but its last character") << length - 1 << QList<int>{1, 2, 3};
        QTest::newRow("half") << length / 2 << QList<int>{1, 2, 3};
        QTest::newRow("its first character") << 1 << QList<int>{1, 2, 3};
        QTest::newRow("all in page 2") << 0 << QList<int>{1, 2, 3};
        // -1 is no length but selects the other way of building the pages, with a line break
        // inside the marker. Page 3 is then never named and the run ends after page 2.
        QTest::newRow("broken by a CR LF") << -1 << QList<int>{1, 2};
    }
    void pageMarkerOverTheJoin()
    {
        QFETCH(int, split);
        QFETCH(QList<int>, fetched);

        auto target = [](int n) { return QStringLiteral("/playlist_show/id_750026_orderby_9_page_%1.html").arg(n); };
        const QString marker = QStringLiteral("_orderby_9_page_3");
        // The link to page 2 stands whole in page 1 in every row, so page 2 is always fetched and
        // only the finding of page 3 depends on the split.
        const QString page1 = QStringLiteral("<html>\r\n<a href=\"%1\">2</a>\r\nx").arg(target(2));
        const QString page2 = QStringLiteral(".html\r\n");
        if (split < 0) {
            // Page 1 ends in "_orde" and page 2 begins with CR LF and "rby_9_page_3". Joined, the
            // text has the marker's characters in order but not side by side.
            m_server.serveBytes(target(1).toLatin1(), (page1 + marker.left(5)).toUtf8());
            m_server.serveBytes(target(2).toLatin1(), (QStringLiteral("\r\n") + marker.mid(5) + page2).toUtf8());
        } else {
            m_server.serveBytes(target(1).toLatin1(), (page1 + marker.left(split)).toUtf8());
            m_server.serveBytes(target(2).toLatin1(), (marker.mid(split) + page2).toUtf8());
        }
        // Page 3 names no page 4, so the chain ends here in the rows that reach it.
        m_server.serveBytes(target(3).toLatin1(), QByteArrayLiteral("<html>\r\n"));

        RecordingHost host;
        reelgather::collectYouku(m_fetcher, m_server.base() + reeltest::kYoukuPath, host);
        QList<QByteArray> expected;
        for (int n : fetched)
            expected << target(n).toLatin1();
        QCOMPARE(m_server.targets(), expected);
    }

    // Spaces go everywhere; tabs go only in the 56 listing; the Tudou feed loses its
    // spaces before anything else.
    void spacesAndTabs_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");

        // Each space goes and each tab stays. The title "A B\tC" becomes "AB\tC", and the two tabs
        // before <h3> end up in front of the address, after the "$".
        QTest::newRow("Youku keeps tabs")
            << "youku"
            << "\t \t<h3><a rel=\"priv\" href=\"@BASE@v/id_T.html\" target=\"_blank\" title=\"A B\tC\">A B</a></h3>"
            << "AB\tC$\t\t@BASE@v/id_T.html\r\n";
        // The same indentation and title as for Youku, but here the tabs vanish as well: "A B\tC"
        // becomes "ABC" and nothing precedes the address. The address stays relative in the
        // episode box.
        QTest::newRow("56 drops tabs")
            << "site56"
            << "\t \t<p class=\"videoTitle\"><a href=\"v_T.html\" title=\"A B\tC\">A B</a></p>"
            << "ABC$v_T.html\r\n";
        // The space after <item> and the indentation of <title> go first, which leaves the two
        // tags on neighbouring lines with nothing around them. The identifier "7 7" closes up to
        // 77.
        QTest::newRow("Tudou title and identifier")
            << "tudou"
            << "<item> \r\n  <title>A B\tC</title>\r\n <tudou:info  id=\"7 7\" />"
            << "AB\tC$77\r\n";
        // The tab survives the removal of spaces and stands before <title>, so neither title nor
        // "$" is written. The identifier is still found and makes a line of its own.
        QTest::newRow("Tudou: a tab between item and title hides the title")
            << "tudou"
            << "<item>\r\n\t<title>A</title>\r\n<tudou:info id=\"7\"/>"
            << "7\r\n";
        // The title and its "$" are already written when the identifier is passed over, and the CR
        // LF comes only with an identifier. The result therefore ends in "A$" with no line end.
        QTest::newRow("Tudou: identifier without closing quote passed over")
            << "tudou"
            << "<item>\r\n<title>A</title>\r\n<tudou:info id=\"7/>"
            << "A$";
    }
    void spacesAndTabs()
    {
        QFETCH(QString, site);
        QFETCH(QString, line);
        QFETCH(QString, expected);

        const QString base = m_server.base();
        const QString text = QStringLiteral("<html>\r\n") + reeltest::withBase(line, base) + QStringLiteral("\r\n");
        RecordingHost host;
        if (site == QLatin1String("youku")) {
            m_server.serveBytes("/playlist_show/id_750026_orderby_9_page_1.html", text.toUtf8());
            reelgather::collectYouku(m_fetcher, base + reeltest::kYoukuPath, host);
            // The Youku line carries the full address, so the expected text needs the server's
            // base put in. The 56 and Tudou lines hold no base address and are compared as they
            // stand.
            QCOMPARE(host.episodes, reeltest::withBase(expected, base));
        } else if (site == QLatin1String("site56")) {
            m_server.serveBytes("/w48/album-p-1_aid-3319826.html", gbk(text));
            reelgather::collect56(m_fetcher, base + reeltest::k56Path, base, host);
            QCOMPARE(host.episodes, expected);
        } else {
            m_server.serveBytes(reeltest::kTudouFeed, text.toUtf8());
            QCOMPARE(reelgather::collectTudou(m_fetcher, base + reeltest::kTudouPath).itemLines, expected);
        }
    }

    // A stop seen at the yield ends the run before the episode's page is fetched.
    void stopAtYield_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("episodes");
        QTest::addColumn<QList<QByteArray>>("requests");

        // Just the first episode line, with the CR LF that section() cuts off put back. The
        // requests stop at the listing, so no episode page may have been asked for.
        QTest::newRow("youku") << "youku" << kYoukuText2().section(QStringLiteral("\r\n"), 0, 0) + "\r\n"
                               << reeltest::kYoukuListing;
        QTest::newRow("site56") << "site56" << reeltest::k56Text5.section(QStringLiteral("\r\n"), 0, 0) + "\r\n"
                                << reeltest::k56Listing;
    }
    void stopAtYield()
    {
        QFETCH(QString, site);
        QFETCH(QString, episodes);
        QFETCH(QList<QByteArray>, requests);

        reeltest::serveYouku(m_server);
        reeltest::serve56(m_server);
        RecordingHost host;
        // The stop is raised inside the first yield, so the collector has to ask stopRequested()
        // after yield() returns and before it fetches.
        host.onYield = [](RecordingHost &h) { h.stop = true; };
        if (site == QLatin1String("youku"))
            reelgather::collectYouku(m_fetcher, m_server.base() + reeltest::kYoukuPath, host);
        else
            reelgather::collect56(m_fetcher, m_server.base() + reeltest::k56Path, m_server.base(), host);
        QCOMPARE(host.yields, 1);
        // The Youku text already has its base address filled in, so withBase() finds nothing left
        // to replace; the 56 text holds relative addresses.
        QCOMPARE(host.episodes, reeltest::withBase(episodes, m_server.base()));
        QCOMPARE(host.real, QString());
        QCOMPARE(m_server.targets(), requests);
    }

    // A page that cannot be had reads as the empty text, so the boxes come out as for
    // an empty page; the outcome tells a run that never started from one that broke
    // off or one that finished with pages missing.
    void outcomes_data()
    {
        // The outcome and the number of failures are checked apart, since a run may break off or
        // never start with or without a failed fetch.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("failing");  // path after the base address; empty: none fails; "-": no address
        QTest::addColumn<bool>("stopAtYield");
        QTest::addColumn<collect::Outcome>("outcome");
        QTest::addColumn<int>("failures");

        const auto done = collect::Outcome::Done;
        const auto notStarted = collect::Outcome::NotStarted;
        const auto brokeOff = collect::Outcome::BrokeOff;
        const auto withFailures = collect::Outcome::DoneWithFailures;
        // The fixture's second episode stands behind "<li>": its address is no address,
        // so that one fetch fails in every Youku run.
        QTest::newRow("youku: every page") << "youku"
                                           << "" << false << withFailures << 1;
        // Without the first listing page no further page is known, so exactly one fetch fails and
        // no episode is tried.
        QTest::newRow("youku: first listing page")
            << "youku"
            << "playlist_show/id_750026_orderby_9_page_1.html" << false << notStarted << 1;
        // Two failures: the listing page and the episode that fails in every Youku run. The loss
        // of page 2 does not keep the episodes already listed from being tried.
        QTest::newRow("youku: second listing page")
            << "youku"
            << "playlist_show/id_750026_orderby_9_page_2.html" << false << withFailures << 2;
        QTest::newRow("youku: an episode page") << "youku"
                                                << "v_show/id_XMA3.html" << false << withFailures << 2;
        // No failure here, unlike the full run: the stop comes before the episode whose address
        // cannot be fetched.
        QTest::newRow("youku: stopped at the first yield") << "youku"
                                                           << "" << true << brokeOff << 0;
        // A stop outranks a failed page in the outcome, but the failure already recorded is kept
        // in the list.
        QTest::newRow("youku: stopped, a listing page failed")
            << "youku"
            << "playlist_show/id_750026_orderby_9_page_2.html" << true << brokeOff << 1;
        QTest::newRow("56: every page") << "site56"
                                        << "" << false << done << 0;
        QTest::newRow("56: first listing page") << "site56"
                                                << "w48/album-p-1_aid-3319826.html" << false << notStarted << 1;
        QTest::newRow("56: an episode page")
            << "site56"
            << "w48/play_album-aid-3319826_vid-MTE2.html" << false << withFailures << 1;
        QTest::newRow("56: stopped at the first yield") << "site56"
                                                        << "" << true << brokeOff << 0;
        QTest::newRow("tudou: the feed") << "tudou"
                                         << "" << false << done << 0;
        QTest::newRow("tudou: feed fails") << "tudou"
                                           << "playlist/rss.do?lid=2236535" << false << notStarted << 1;
        // Nothing was asked for, so nothing failed, and yet the run counts as not started. Zero
        // failures alone therefore do not mean success.
        QTest::newRow("tudou: empty address box") << "tudou"
                                                  << "-" << false << notStarted << 0;
    }
    void outcomes()
    {
        QFETCH(QString, site);
        QFETCH(QString, failing);
        QFETCH(bool, stopAtYield);
        QFETCH(collect::Outcome, outcome);
        QFETCH(int, failures);

        reeltest::serveYouku(m_server);
        reeltest::serve56(m_server);
        reeltest::serveTudou(m_server);
        const QString base = m_server.base();
        const bool noAddress = failing == QLatin1String("-");
        // Empty both for rows where no page fails and for the row without an address; the checks
        // below use that to skip the search for a failing page.
        const QString failingAddress = failing.isEmpty() || noAddress ? QString() : base + failing;

        // The same run twice: once with the page failing, once with it empty.
        QString boxes[2];
        // The flag doubles as the index into boxes: false fills 0 and true fills 1. Fetcher and
        // host are made anew in each pass, so the first leaves nothing behind in the second.
        for (const bool emptyInstead : {false, true}) {
            ScriptedFetcher fetcher(m_fetcher, failingAddress, emptyInstead);
            RecordingHost host;
            if (stopAtYield)
                host.onYield = [](RecordingHost &h) { h.stop = true; };
            // Takes the part common to both kinds of result, so that the checks after the branch
            // are written once for all three sites.
            reelgather::RunReport report;
            if (site == QLatin1String("tudou")) {
                const reelgather::TudouResult r
                    = reelgather::collectTudou(fetcher, noAddress ? QString() : base + reeltest::kTudouPath);
                report = r;
                boxes[emptyInstead] = r.itemLines;
            } else {
                const reelgather::Collected r = site == QLatin1String("youku")
                    ? reelgather::collectYouku(fetcher, base + reeltest::kYoukuPath, host)
                    : reelgather::collect56(fetcher, base + reeltest::k56Path, base, host);
                // What the collector returns must equal what it handed to the host piece by piece,
                // also when the run was stopped or a page failed.
                QCOMPARE(r.episodeLines, host.episodes);
                QCOMPARE(r.realAddresses, host.real);
                report = r;
                // The "|" keeps the two boxes apart, so text that moved from one to the other
                // would show. Two empty boxes give "|", not an empty string.
                boxes[emptyInstead] = host.episodes + QStringLiteral("|") + host.real;
            }
            QVERIFY(report.messages.isEmpty());
            if (!emptyInstead) {
                // The table's outcome and count describe the pass with the failing page; the pass
                // with the empty body may rightly end differently.
                QCOMPARE(report.outcome, outcome);
                QCOMPARE(report.failedFetches.size(), failures);
                // filter() matches part of an entry, so the address is found with whatever text
                // surrounds it. Exactly one match means the failure is neither lost nor listed
                // twice.
                if (!failingAddress.isEmpty())
                    QCOMPARE(report.failedFetches.filter(failingAddress).size(), 1);
            } else if (!failingAddress.isEmpty()) {
                // An empty page is a page: the run is not marked by it.
                QVERIFY(report.failedFetches.filter(failingAddress).isEmpty());
            }
        }
        // The user sees the same text whether a page failed or was empty; only the report tells
        // the two apart.
        QCOMPARE(boxes[0], boxes[1]);
        if (outcome == collect::Outcome::NotStarted)
            QCOMPARE(boxes[0], site == QLatin1String("tudou") ? QString() : QStringLiteral("|"));
    }

    // Once the listing is read, every episode page is announced, in the order in which
    // it is then fetched; the pages fetched stay those of a run without the hint.
    void episodePagesAnnounced_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QStringList>("episodePages");  // after the base address
        // The second address is listed with its "<li>" because it is announced and asked for just
        // as it was cut from the page, although it cannot be fetched.
        QTest::newRow("youku") << "youku" << reeltest::kYoukuRequests
                               << QStringList{"{B}v_show/id_XMA1.html", "<li>{B}v_show/id_XMA2.html",
                                              "{B}v_show/id_XMA3.html"};
        QTest::newRow("site56") << "site56" << reeltest::k56Requests
                                << QStringList{"{B}w48/play_album-aid-3319826_vid-MTE1.html",
                                               "{B}w48/play_album-aid-3319826_vid-MTE2.html",
                                               "{B}w48/play_album-aid-3319826_vid-MTE3.html"};
    }
    void episodePagesAnnounced()
    {
        QFETCH(QString, site);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QStringList, episodePages);

        reeltest::serveYouku(m_server);
        reeltest::serve56(m_server);
        const QString base = m_server.base();
        // The base address holds a port known only at run time, so the table carries {B} and the
        // list is completed here in place.
        episodePages.replaceInStrings(QStringLiteral("{B}"), base);
        ScriptedFetcher fetcher(m_fetcher, QString(), false);
        RecordingHost host;
        QStringList announcedBeforeFetch;
        QString episodesWhenAnnounced;
        // A count no run can produce: if nothing is ever announced, the comparison with 1 fails
        // instead of passing by chance.
        int yieldsWhenAnnounced = -1;
        // Runs inside the collector's call to expect() and copies the state at that moment, since
        // gets, episodes and yields go on growing afterwards. Only the first announcement is
        // captured; a second one would show in the comparison of hints.
        fetcher.onExpect = [&] {
            if (fetcher.hints.size() == 1) {
                announcedBeforeFetch = fetcher.gets;
                episodesWhenAnnounced = host.episodes;
                yieldsWhenAnnounced = host.yields;
            }
        };
        if (site == QLatin1String("youku"))
            reelgather::collectYouku(fetcher, base + reeltest::kYoukuPath, host);
        else
            reelgather::collect56(fetcher, base + reeltest::k56Path, base, host);

        QStringList listing;
        // Targets begin with a slash and the base address ends in one, so the first character is
        // dropped before the two are joined.
        for (const QByteArray &target : site == QLatin1String("youku") ? reeltest::kYoukuListing : reeltest::k56Listing)
            listing << base + QString::fromLatin1(target.mid(1));
        // The fetcher's record and the server's are checked separately, because an address that
        // cannot be fetched appears in gets without being a page of the server.
        QCOMPARE(fetcher.gets, listing + episodePages);
        QCOMPARE(m_server.targets(), requests);
        // Exactly one announcement holding all episode pages in fetch order: one hint for each
        // page, or a second hint, would fail.
        QCOMPARE(fetcher.hints, QList<QStringList>{episodePages});
        // Announced when the listing was in, before the first episode page was asked for.
        QCOMPARE(announcedBeforeFetch, listing);
        // ... and after the first episode's yield, so that a window closed there has
        // sent no episode request.
        QCOMPARE(yieldsWhenAnnounced, 1);
        QCOMPARE(episodesWhenAnnounced, host.episodes.section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral("\r\n"));
    }

private:
    // Fills the server's address into the fixture text. It has to be a member function because the
    // port is settled only once m_server exists.
    QString kYoukuText2() const { return reeltest::withBase(reeltest::kYoukuText2, m_server.base()); }

    // Declared before m_fetcher, and so destroyed after it: the engine is gone before the server
    // it talks to. Both serve all rows, which is why init() has to empty the server each time.
    LoopbackServer m_server;
    webreq::Engine m_fetcher = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});
};

// Runs the tests under a QCoreApplication, so they need no display; the window's part is played by
// RecordingHost.
QTEST_GUILESS_MAIN(TestCollectors)
#include "tst_collectors.moc"

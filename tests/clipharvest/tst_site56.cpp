// The 56 album collector, on its own and through the window's commands, against GBK
// fixture pages on a loopback server.
#include "settingsfile/settingsfile.h"
#include "clipharvest/fetch.h"
#include "clipharvest/form1.h"
#include "loopbackserver.h"
#include "clipharvest/settings.h"
#include "clipharvest/site56.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "webreq/engine.h"

#include <QProgressBar>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace clipharvest;

using testsupport::LoopbackServer;

namespace {

// Covers both halves of the 56 work: an album address becomes title$address lines in Text3, and
// those lines become keys or failure lines in Text4, with a copy less its last character in
// Text12. The parsing and single-line helpers are called directly, the rest through a Form1. The
// server lives for the whole class but loses its routes before each row, so each case serves the
// pages it needs. The settings file has to name that server before the first form is built.
const QString kFailure = QStringLiteral("分析失败，打开地址手动查看－");
const QString kKey = QStringLiteral("n_v19_/c28_/17_/12_/prisonbreak_/1190099261_909_/1199000_/0_/18951673");

// The pages have to arrive as GBK bytes, since the collector decodes them as the site would send
// them.
QByteArray gbk(const QString &text)
{
    return QStringEncoder("GBK").encode(text);
}

// The total comes in as text and not as a number, so that a row can put blanks round it. The one
// entry below it is enough to show that the list was read.
QByteArray countPage(const QString &total)
{
    return gbk(QStringLiteral("<h2>专辑 (共") + total
               + QStringLiteral("个)</h2>"
                                "<p class=\"videoTitle\"><a href=\"v_1.html\" title=\"甲\">甲</a>"));
}

}  // namespace

// Qt Test builds this object once and calls init() and cleanup() round every row, so the server
// and the message list are shared while the form is not.
class TestClipSite56 : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<Form1> form;
    // Used by flashKeyLine(), which calls the helper without a window. The other cases go through
    // the form.
    webreq::Engine net = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});
    QStringList messages;

    QString album(const QString &id = QStringLiteral("77")) const
    {
        return server->url(QStringLiteral("w29/album-aid-") + id + QStringLiteral(".html"));
    }
    // The line format that joins the two halves: title, "$", full address, CRLF. Collecting writes
    // it to Text3 and generateFlashKeys() reads it from there.
    QString line(const QString &title, const QString &link) const
    {
        return title + u'$' + server->url(QStringLiteral("w29/") + link) + QStringLiteral("\r\n");
    }
    // The address of the server is not known when the fixture is written, so the page carries
    // @BASE@ in its place. The replacement is done on the raw bytes, which leaves the encoding of
    // the page untouched.
    void serveEpisode(const QByteArray &target, const QString &fixture)
    {
        QByteArray page = testsupport::fixtureBytes(QStringLiteral("clipharvest/fixtures/site56/") + fixture);
        page.replace("@BASE@", server->base().toUtf8());
        server->serveBytes(target, page);
    }
    void serveAlbum()
    {
        server->serveFile("/w29/album-p-1_aid-77.html",
                          testsupport::fixture("clipharvest/fixtures/site56/album_p1.html"));
        server->serveFile("/w29/album-p-2_aid-77.html",
                          testsupport::fixture("clipharvest/fixtures/site56/album_p2.html"));
    }

private slots:
    void initTestCase()
    {
        // The server has to exist first, because its address goes into the settings file. sync()
        // then writes the file before init() builds a form from it.
        server = std::make_unique<LoopbackServer>();
        QSettings ini(settingsfile::path(QStringLiteral("clipharvest")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("sites/site56"), server->base());
        ini.sync();
        // Set once for all cases, unlike the list it fills, which init() empties for each row.
        uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { messages.append(text); });
    }
    void cleanupTestCase() { uikit::setMessageHook({}); }

    void init()
    {
        // Without this a page served for one row would still answer in the next, and a case that
        // counts on a missing page would pass or fail by its place in the order.
        server->clearRoutes();
        server->clearRequests();
        messages.clear();
        form = std::make_unique<Form1>();
        // Makes sure that the form took the loopback address from the settings file before any
        // case starts a fetch with it.
        QCOMPARE(form->settings().site56, server->base());
    }
    void cleanup() { form.reset(); }

    void albumAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("page2");
        QTest::newRow("sample form") << "http://www.56.com/w29/album-aid-3756871.html"
                                     << "http://www.56.com/w29/"
                                     << "3756871"
                                     << "http://www.56.com/w29/album-p-2_aid-3756871.html";
        // The id runs from the first "-aid-" to the second, so "12-aid-x" gives 12 and the tail is
        // dropped.
        QTest::newRow("second -aid- ends the id") << "http://h/album-aid-12-aid-x"
                                                  << "http://h/"
                                                  << "12"
                                                  << "http://h/album-p-2_aid-12.html";
        // "5.html.html" must give 5. If only one ending were removed, the page address would
        // become album-p-2_aid-5.html.html.
        QTest::newRow("every .html removed") << "http://h/album-aid-5.html.html"
                                             << "http://h/"
                                             << "5"
                                             << "http://h/album-p-2_aid-5.html";
    }
    void albumAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, base);
        QFETCH(QString, id);
        QFETCH(QString, page2);
        const auto parsed = site56::parseAlbumAddress(address);
        // The parser returns a value that may be absent, so this check has to stand before the
        // fields are read.
        QVERIFY(parsed);
        QCOMPARE(parsed->base, base);
        QCOMPARE(parsed->albumId, id);
        QCOMPARE(site56::listPageAddress(*parsed, 2), page2);
    }

    // A list page stands for 25 videos and a started page counts in full: 25 gives 1, 26 gives 2,
    // 51 gives 3. A total of 0 still reads page 1. The blanks in " 51 " are ignored.
    void pagesFetchedForTheTotal_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("pages");
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("25") << "25" << 1;
        QTest::newRow("26") << "26" << 2;
        QTest::newRow("50") << "50" << 2;
        QTest::newRow("51") << " 51 " << 3;
    }
    void pagesFetchedForTheTotal()
    {
        QFETCH(QString, total);
        QFETCH(int, pages);
        server->serveBytes("/w29/album-p-1_aid-77.html", countPage(total));
        uikit::control<uikit::TextBox>(form.get(), "Text1")->setText(album());
        form->collect56Forward();
        QVERIFY(messages.isEmpty());
        // Page 1 is fetched twice, once for the total and once as the first list page, so it
        // stands here and again in the loop. A total of 51 makes four requests.
        QList<QByteArray> expected{"/w29/album-p-1_aid-77.html"};
        for (int n = 1; n <= pages; ++n)
            expected.append("/w29/album-p-" + QByteArray::number(n) + "_aid-77.html");
        QCOMPARE(server->targets(), expected);
        // The figure shown is the trimmed total from the page, although only one entry is found.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text2")->text(),
                 QStringLiteral("共抓取到") + total.trimmed() + QStringLiteral("个视频"));
        // Only page 1 answers with an entry; the other pages give nothing.
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text3")->text(),
                 line(QStringLiteral("甲"), QStringLiteral("v_1.html")));
    }

    void forwardAndReverseAcrossTwoPages()
    {
        serveAlbum();
        const QString a = line(QStringLiteral("越狱 第1集"), QStringLiteral("v_OTk0MTU.html"));
        const QString b = line(QStringLiteral("越狱 第2集"), QStringLiteral("v_OTk0MTY.html"));
        // The title has a full-width "＃". A plain "#" in Text3 would split the line in two, as
        // generateSplitsAtHash() shows.
        const QString c = line(QStringLiteral("越狱 第3集＃终"), QStringLiteral("v_OTk0MTc.html"));
        uikit::control<uikit::TextBox>(form.get(), "Text1")->setText(album());
        // This text must be gone after the run: collecting replaces Text3, where the Sina
        // collector adds to its boxes.
        uikit::control<uikit::TextBox>(form.get(), "Text3")->setText(QStringLiteral("old\r\n"));
        form->collect56Forward();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text3")->text(), a + b + c);
        // The album's own figure, not the number of lines (the broken entry is skipped).
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text2")->text(), QStringLiteral("共抓取到27个视频"));
        // Run in the same window, so the forward result is replaced as well. The order is turned
        // over both pages together, and the total of 27 makes two pages at 25 each.
        form->collect56Reverse();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text3")->text(), c + b + a);
        QVERIFY(messages.isEmpty());
    }

    void firstExtractionStopsWithAMessage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("page1");
        QTest::addColumn<QString>("message");
        // The address is refused before anything is fetched, so the page named in this row is
        // served but not asked for.
        QTest::newRow("no -aid-") << "w29/album-77.html"
                                  << "album_p1.html"
                                  << "专辑地址不对：地址里没有“album”和“-aid-”。";
        // This address is complete because it has to point away from the loopback server, to a
        // port where nothing listens. The others are relative and get the server's address in the
        // test.
        QTest::newRow("page 1 unreachable")
            << QStringLiteral("http://127.0.0.1:%1/w29/album-aid-77.html").arg(testsupport::unusedPort())
            << "album_p1.html"
            << "打不开专辑的第一页：";
        QTest::newRow("no total") << "w29/album-aid-77.html"
                                  << "album_nototal.html"
                                  << "专辑第一页上找不到视频总数。";
        QTest::newRow("total not a number") << "w29/album-aid-77.html"
                                            << "album_badtotal.html"
                                            << "专辑第一页上找不到视频总数。";
        // Taking such a total would mean fetching list pages for days.
        QTest::newRow("total beyond any album") << "w29/album-aid-77.html"
                                                << "album_hugetotal.html"
                                                << "专辑第一页上的视频总数大得不可信：99999999";
    }
    void firstExtractionStopsWithAMessage()
    {
        QFETCH(QString, address);
        QFETCH(QString, page1);
        QFETCH(QString, message);
        server->serveFile("/w29/album-p-1_aid-77.html", testsupport::fixture("clipharvest/fixtures/site56/" + page1));
        uikit::control<uikit::TextBox>(form.get(), "Text1")
            ->setText(address.startsWith(QStringLiteral("http")) ? address : server->url(address));
        // Both boxes start with text from an imagined earlier run, which has to survive: nothing
        // may be written before the total has been accepted.
        uikit::control<uikit::TextBox>(form.get(), "Text2")->setText(QStringLiteral("共抓取到3个视频"));
        uikit::control<uikit::TextBox>(form.get(), "Text3")->setText(QStringLiteral("kept\r\n"));
        form->collect56Reverse();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(message), qPrintable(messages[0]));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text2")->text(), QStringLiteral("共抓取到3个视频"));
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text3")->text(), QStringLiteral("kept\r\n"));
        // None for a bad address or an unreachable port, one for a bad total. The second fetch of
        // page 1, which begins the list, must not happen.
        QVERIFY(server->targets().size() <= 1);
    }

    void flashKeyLine_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("expected");  // "@" stands for the episode address
        QTest::newRow("key") << "越狱 第1集$@" << kKey + "\r\n";
        // A part may begin with the line feed of the CRLF before it. It must not reach the result.
        QTest::newRow("after a line break") << "\n越狱 第1集$@" << kKey + "\r\n";
        // The address is the text between the first and the second "$", so "more" is not added to
        // it.
        QTest::newRow("second $ ends the address") << "a$@$more" << kKey + "\r\n";
        // The text behind "@" becomes the end of the address and so picks one of the pages served
        // in the test: "@noswf" asks for /v_ok.htmlnoswf.
        QTest::newRow("no .swf") << "a$@noswf" << kFailure + "@noswf\r\n";
        QTest::newRow(".swf before the prefix") << "a$@swffirst" << kFailure + "@swffirst\r\n";
        QTest::newRow("page not fetched") << "a$@missing" << kFailure + "@missing\r\n";
        // With no "$" there is no address to fetch, and the failure line names the text of the
        // line instead, without its leading line feed.
        QTest::newRow("no $: the line itself") << "\n越狱 第3集" << kFailure + "越狱 第3集\r\n";
    }
    void flashKeyLine()
    {
        QFETCH(QString, part);
        QFETCH(QString, expected);
        serveEpisode("/v_ok.html", "episode_ok.html");
        serveEpisode("/v_ok.htmlnoswf", "episode_noswf.html");
        serveEpisode("/v_ok.htmlswffirst", "episode_swf_first.html");
        server->serveStatus("/v_ok.htmlmissing", 404);
        const QString address = server->url("v_ok.html");
        // The port is known only now, so the rows hold "@" in its place. It is replaced in both
        // strings, as failure lines repeat the address.
        part.replace(u'@', address);
        expected.replace(u'@', address);
        QCOMPARE(site56::flashKeyLine(net, part, server->base()), expected);
    }

    // Only lines closed by a line break are processed. Three are entered, two count, and the third
    // address is never requested, which the list of targets confirms.
    void generateAppendsAndHandsOff()
    {
        serveEpisode("/v_1.html", "episode_ok.html");
        serveEpisode("/v_2.html", "episode_noswf.html");
        const QString ep1 = server->url("v_1.html"), ep2 = server->url("v_2.html"), ep3 = server->url("v_3.html");
        // The last line has no line break and is not processed.
        uikit::control<uikit::TextBox>(form.get(), "Text3")
            ->setText(QStringLiteral("第1集$") + ep1 + QStringLiteral("\r\n第2集$") + ep2 + QStringLiteral("\r\n第3集$")
                      + ep3);
        uikit::control<uikit::TextBox>(form.get(), "Text12")->setText(QStringLiteral("earlier"));
        form->generateFlashKeys();
        const QString once = kKey + QStringLiteral("\r\n") + kFailure + ep2 + QStringLiteral("\r\n");
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text4")->text(), once);
        // The bar's range is the number of parts, here 2, and it ends full although the second
        // part failed.
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->maximum(), 2);
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->value(), 2);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), once.chopped(1));
        QCOMPARE(server->targets(), (QList<QByteArray>{"/v_1.html", "/v_2.html"}));

        // Text3 is unchanged, so the same two parts run again. Their lines are added to Text4, and
        // Text12 is made anew from all of Text4.
        form->generateFlashKeys();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text4")->text(), once + once);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), (once + once).chopped(1));
    }

    // "#" divides parts just as a line break does, so one line makes two. "前半" has no "$" and
    // becomes a failure line, while "后半" keeps the address and gives the key.
    void generateSplitsAtHash()
    {
        serveEpisode("/v_1.html", "episode_ok.html");
        const QString ep1 = server->url("v_1.html");
        uikit::control<uikit::TextBox>(form.get(), "Text3")
            ->setText(QStringLiteral("前半#后半$") + ep1 + QStringLiteral("\r\n"));
        form->generateFlashKeys();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text4")->text(),
                 kFailure + QStringLiteral("前半\r\n") + kKey + QStringLiteral("\r\n"));
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->maximum(), 2);
    }

    void generateWithoutLineBreaks()
    {
        // Values that a run would not produce by itself. They must still be there afterwards,
        // because with no parts to process the bar is not touched.
        form->setProgressMaximum(7);
        form->setProgressValue(3);
        uikit::control<uikit::TextBox>(form.get(), "Text4")->setText(QStringLiteral("k\r\n"));
        uikit::control<uikit::TextBox>(form.get(), "Text3")
            ->setText(QStringLiteral("第1集$") + server->url("v_1.html"));
        form->generateFlashKeys();
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->maximum(), 7);
        QCOMPARE(uikit::control<QProgressBar>(form.get(), "ProgressBar1")->value(), 3);
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text4")->text(), QStringLiteral("k\r\n"));
        // The hand-off takes place even when nothing was processed: "k\r\n" from Text4 loses its
        // last character and arrives as "k\r".
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), QStringLiteral("k\r"));

        // With Text4 empty there is no last character to cut. The result must be empty and also
        // replace the "k\r" left from the step before.
        uikit::control<uikit::TextBox>(form.get(), "Text4")->setText(QString());
        uikit::control<uikit::TextBox>(form.get(), "Text3")->setText(QString());
        form->generateFlashKeys();
        QCOMPARE(uikit::control<uikit::TextBox>(form.get(), "Text12")->text(), QString());
    }
};

// The form and its controls are widgets, so this main creates a full QApplication. The settings
// test needs none and does without.
QTEST_MAIN(TestClipSite56)
#include "tst_site56.moc"

// fetchPage through the window's fetcher and decodeBody, against a real loopback
// server.

#include "reelgather/fetch.h"
#include "webreq/engine.h"

#include <loopbackserver.h>

#include <QStringEncoder>
#include <QtTest>

using testsupport::LoopbackServer;

// The routes are set once for the whole class and never cleared, so a test that looks at the
// requests has to clear those itself first.
class TestFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A hanging reply must fail quickly here; the program itself keeps the defaults.
        webreq::Limits l = webreq::limits();
        // Starts from the current limits and changes two of them, so the rest keep their values
        // when the set is written back.
        l.connectTimeout = std::chrono::milliseconds(3000);
        l.idleTimeout = std::chrono::milliseconds(1000);
        webreq::setLimits(l);

        m_server.serveStatus("/missing", 404, QStringLiteral("<html>页面不存在</html>").toUtf8());
        m_server.serveBytes("/empty", QByteArray());
        // Raw bytes from a file, so the page really arrives in GB2312 and not in an encoding made
        // by the test.
        m_server.serveBytes("/gb", testsupport::fixtureBytes(QStringLiteral("reelgather/fixtures/fetch/gb2312.html")));
        m_server.serveBytes("/utf8", QStringLiteral("<p>电影</p>\r\n").toUtf8());
        m_server.cut("/cut");
        m_server.hang("/hang");
    }

    void fetchPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ok");  // a page, rather than a failure that reads as the empty text

        const QString gbPage = QStringLiteral("<html>中文页面：电影</html>\r\n");
        // An HTTP error status is no failure here: the server answered, so its body is the text
        // and ok is true.
        QTest::newRow("404 body is the text") << m_server.url("missing") << "utf-8"
                                              << "<html>页面不存在</html>" << true;
        // The text is as empty as in the failing rows below. What tells them apart is ok, and with
        // it the reason.
        QTest::newRow("empty body") << m_server.url("empty") << "utf-8"
                                    << "" << true;
        QTest::newRow("GB2312 page read as GB2312") << m_server.url("gb") << "GB2312" << gbPage << true;
        QTest::newRow("UTF-8 page read as utf-8") << m_server.url("utf8") << "utf-8"
                                                  << "<p>电影</p>\r\n"
                                                  << true;
        // The same page with the name in capitals, as the character set's name is matched without
        // regard to case.
        QTest::newRow("UTF-8 page read as UTF-8") << m_server.url("utf8") << "UTF-8"
                                                  << "<p>电影</p>\r\n"
                                                  << true;
        // The port is one that nobody listens on, so the connection itself is refused and no HTTP
        // answer exists.
        QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/x").arg(testsupport::unusedPort())
                                      << "utf-8"
                                      << "" << false;
        // A body that breaks off gives no partial text, it counts as a failure as a whole.
        QTest::newRow("connection cut mid-body") << m_server.url("cut") << "utf-8"
                                                 << "" << false;
        QTest::newRow("reply never comes") << m_server.url("hang") << "utf-8"
                                           << "" << false;
        // The page itself arrives, but it cannot be turned into text, and this too is reported as
        // a failure.
        QTest::newRow("unknown character set") << m_server.url("utf8") << "big5-hkscs-x"
                                               << "" << false;
        // A relative address, such as a listing may contain, is not completed from anywhere and
        // fails.
        QTest::newRow("not an address") << "playlist_show/id_1.html"
                                        << "utf-8"
                                        << "" << false;
        QTest::newRow("file address") << "file:///etc/hostname"
                                      << "utf-8"
                                      << "" << false;
    }
    void fetchPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, lng);
        QFETCH(QString, expected);
        QFETCH(bool, ok);
        const reelgather::PageText page = reelgather::fetchPage(m_fetcher, url, lng);
        QCOMPARE(page.text, expected);
        QCOMPARE(page.ok, ok);
        // A reason must be present exactly when the page failed: a success with a reason is as
        // wrong as a failure without one.
        QCOMPARE(page.reason.isEmpty(), ok);
    }

    // The same GB2312 bytes read in the wrong character set lose their Chinese text.
    void gb2312ReadAsUtf8IsNotIntact()
    {
        // GB2312 byte pairs for Chinese are not valid UTF-8, so the decoder puts replacement
        // characters in their place. The ASCII tags survive, which is why the text is not empty.
        const QString asUtf8 = reelgather::fetchPage(m_fetcher, m_server.url("gb"), QStringLiteral("utf-8")).text;
        QVERIFY(!asUtf8.isEmpty());
        QVERIFY(!asUtf8.contains(QStringLiteral("中文页面")));
        QVERIFY(asUtf8.contains(QChar::ReplacementCharacter));
    }

    // Only http and https leave the program: another scheme to the same server reaches nothing.
    void onlyHttpIsFetched()
    {
        m_server.clearRequests();
        // Same server, port and path as the http fetch below, so the scheme is the one difference.
        const QString ftp = QStringLiteral("ftp://127.0.0.1:%1/utf8").arg(m_server.port());
        QCOMPARE(reelgather::fetchPage(m_fetcher, ftp, QStringLiteral("utf-8")).text, QString());
        // This second fetch shows that the server was up and recording, so its single entry proves
        // that the ftp address caused no request.
        QCOMPARE(reelgather::fetchPage(m_fetcher, m_server.url("utf8"), QStringLiteral("utf-8")).text,
                 QStringLiteral("<p>电影</p>\r\n"));
        QCOMPARE(m_server.targets(), QList<QByteArray>{"/utf8"});
    }

    void decodeBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cset");
        QTest::addColumn<QString>("expected");

        // Includes a CR LF, which must pass through unchanged because the collectors split their
        // pages at it.
        const QString text = QStringLiteral("第一集\r\n刘德华");
        // Code page 936 extends GB2312, so text encoded this way can be read under either name.
        const QByteArray gbk = QStringEncoder("CP936").encode(text);
        QTest::newRow("utf-8") << text.toUtf8() << "utf-8" << text;
        QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8" << text;
        QTest::newRow("GB2312 as code page 936") << gbk << "GB2312" << text;
        QTest::newRow("empty") << QByteArray() << "GB2312"
                               << "";
        QTest::newRow("unknown character set") << text.toUtf8() << "x-none"
                                               << "";
    }
    void decodeBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, cset);
        QFETCH(QString, expected);
        // An unknown character set gives no value and an empty body gives empty text. Both become
        // the empty string here, so fetchPage's ok is where the difference is tested.
        QCOMPARE(reelgather::decodeBody(body, cset).value_or(QString()), expected);
    }

private:
    // The server is declared first and so outlives the fetcher that talks to it.
    LoopbackServer m_server;
    webreq::Engine m_fetcher = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});
};

// No GUI is needed, just the application object that Qt's networking relies on.
QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"

#include "timing.h"
#include "faultserver.h"
#include "loopbackserver.h"
#include "webreq.h"

#include <QtTest>

#include <atomic>
#include <thread>

using testsupport::LoopbackServer;
using testsupport::Reply;

class TestWebreq : public QObject {
    Q_OBJECT

private slots:
    void init() { webreq::setLimits(webreq::Limits{}); }

    void bodyWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << 200 << QByteArray("<p>page</p>");
        QTest::newRow("404 page is a result") << 404 << QByteArray("<h1>Not Found</h1>");
        QTest::newRow("500 page is a result") << 500 << QByteArray("<h1>oops</h1>");
        QTest::newRow("empty 200") << 200 << QByteArray();
        QTest::newRow("204 without body") << 204 << QByteArray();
    }
    void bodyWhateverTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        server.serveBytes("/p", body, "text/html", status);

        webreq::XmlHttpRequest req;
        QCOMPARE(req.readyState(), int(webreq::XmlHttpRequest::Uninitialized));
        req.open("Get", server.url("p"), false, "", "");
        QCOMPARE(req.readyState(), int(webreq::XmlHttpRequest::Opened));
        QVERIFY2(req.send(), qPrintable(req.errorText()));
        QCOMPARE(req.readyState(), int(webreq::XmlHttpRequest::Completed));
        QCOMPARE(req.responseBody(), body);
        QCOMPARE(req.status(), long(status));
    }

    void noHeaderOfOurOwn()
    {
        LoopbackServer server;
        server.serveBytes("/p", "x");
        QVERIFY(webreq::fetchBody(server.url("p")));
        const auto seen = server.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("GET"));
        QVERIFY(!seen[0].headers.contains("accept-encoding"));
        QVERIFY(!seen[0].headers.contains("content-type"));
        QVERIFY(!seen[0].headers.contains("cookie"));
    }

    void rawBytesUntouched()
    {
        LoopbackServer server;
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        server.serveBytes("/bin", bytes, "application/octet-stream");
        QCOMPARE(webreq::fetchBody(server.url("bin")).value_or(QByteArray("failed")), bytes);
    }

    void redirectsFollowed()
    {
        LoopbackServer server;
        server.serveRedirect("/old", server.url("new").toUtf8());
        server.serveBytes("/new", "arrived");
        QCOMPARE(webreq::fetchBody(server.url("old")).value_or("failed"), QByteArray("arrived"));
    }

    void redirectLoopFails()
    {
        LoopbackServer server;
        server.serveRedirect("/loop", server.url("loop").toUtf8());
        QString error;
        QVERIFY(!webreq::fetchBody(server.url("loop"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(server.requests().size(), 11);  // the first request and ten redirects
    }

    void redirectToOtherSchemeRefused()
    {
        LoopbackServer server;
        server.serveRedirect("/tofile", "file:///etc/passwd");
        QVERIFY(!webreq::fetchBody(server.url("tofile")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/x");
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage") << QStringLiteral("http://");
        QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid/");
    }
    void failures()
    {
        QFETCH(QString, url);
        webreq::XmlHttpRequest req;
        req.open("GET", url);
        QVERIFY(!req.send());
        QCOMPARE(req.readyState(), int(webreq::XmlHttpRequest::Opened));
        QVERIFY(req.responseBody().isEmpty());
        QVERIFY(!req.errorText().isEmpty());
    }

    void refusedPort()
    {
        const int port = testsupport::unusedPort();
        QString error;
        QVERIFY(!webreq::fetchBody(QStringLiteral("http://127.0.0.1:%1/").arg(port), &error));
        QVERIFY(!error.isEmpty());
    }

    void hangTimesOut()
    {
        webreq::Limits l;
        l.idleTimeout = std::chrono::milliseconds(1000);
        webreq::setLimits(l);
        LoopbackServer server;
        server.hang("/never");
        QString error;
        QVERIFY(!webreq::fetchBody(server.url("never"), &error));
        QVERIFY(!error.isEmpty());
    }

    void trickleStopsAtTheTotalLimit()
    {
        // One byte every 100 ms is never idle, so only the whole request's limit ends it.
        webreq::Limits l;
        l.totalTimeout = std::chrono::milliseconds(1500);
        webreq::setLimits(l);
        testsupport::FaultServer server;
        testsupport::Misbehaviour trickle;
        trickle.fault = testsupport::Fault::TrickleBody;
        server.setFault("*", trickle);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!webreq::fetchBody(server.url("slow")));
        QVERIFY2(clock.elapsed() >= 1400 && clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void waitHookTurnsWhileWaiting()
    {
        LoopbackServer server;
        server.hang("/never");
        server.serveBytes("/other", "other");
        int turns = 0;
        QElapsedTimer clock;
        clock.start();
        QByteArray nested;
        webreq::setWaitHook([&] {
            ++turns;
            // A fetch made from inside the hook (as a window's event may start one)
            // runs on its own and leaves the waiting one alone.
            if (turns == 2)
                nested = webreq::fetchBody(server.url("other")).value_or("failed");
            return clock.elapsed() < 400;  // then the user closes the window
        });
        QString error;
        const bool ok = webreq::fetchBody(server.url("never"), &error).has_value();
        webreq::setWaitHook({});
        QVERIFY(!ok);
        QCOMPARE(error, QStringLiteral("request abandoned"));
        // A turn every 50 ms for 400 ms, of which a loaded machine may lose some.
        QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
        QVERIFY2(clock.elapsed() < testsupport::scaledMs(2000), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(nested, QByteArray("other"));
        // The abandoned request left nothing behind for the next one.
        QCOMPARE(webreq::fetchBody(server.url("other")).value_or("failed"), QByteArray("other"));
    }

    void waitHookIsPerThread()
    {
        LoopbackServer server;
        server.hang("/never");
        std::atomic<int> turns{0};
        webreq::setWaitHook([&] {
            ++turns;
            return false;
        });
        webreq::Limits l;
        l.idleTimeout = std::chrono::milliseconds(1000);
        webreq::setLimits(l);
        bool failed = false;
        std::thread other([&] { failed = !webreq::fetchBody(server.url("never")).has_value(); });
        other.join();
        webreq::setWaitHook({});
        QVERIFY(failed);  // by the idle limit, not by this thread's hook
        QCOMPARE(turns.load(), 0);
    }

    void cutConnectionFails()
    {
        LoopbackServer server;
        server.cut("/cut");
        QVERIFY(!webreq::fetchBody(server.url("cut")));
    }

    void oversizedBodyFails_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced length") << false;
        QTest::newRow("chunked, no length") << true;
    }
    void oversizedBodyFails()
    {
        QFETCH(bool, chunked);
        webreq::Limits l;
        l.maxBodyBytes = 100000;
        webreq::setLimits(l);
        LoopbackServer server;
        Reply big;
        big.body = QByteArray(100001, 'a');
        big.chunked = chunked;
        server.route("/big", big);
        Reply fits = big;
        fits.body = QByteArray(100000, 'a');
        server.route("/fits", fits);
        QString error;
        QVERIFY(!webreq::fetchBody(server.url("big"), &error));
        QVERIFY(error.contains("larger"));
        QCOMPARE(webreq::fetchBody(server.url("fits")).value_or(QByteArray()).size(), 100000);
    }

    void connectionReusedAcrossRequestObjects()
    {
        LoopbackServer server;
        server.serveBytes("/a", "a");
        server.serveBytes("/b", "b");
        for (int i = 0; i < 20; ++i) {
            webreq::XmlHttpRequest req;  // a new object per fetch, as the programs do
            req.open("GET", server.url(i % 2 ? "a" : "b"));
            QVERIFY(req.send());
        }
        QCOMPARE(server.requests().size(), 20);
        QCOMPARE(server.connectionCount(), 1);
    }

    void transferControlDecodesCp936()
    {
        LoopbackServer server;
        server.serveBytes("/gbk", QByteArray("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD .swf"));
        webreq::TransferControl inet;
        QCOMPARE(inet.openUrl(server.url("gbk")).value_or("failed"), QStringLiteral("５６专辑 .swf"));
        QVERIFY(!inet.openUrl(QStringLiteral("file:///etc/passwd")));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        const QString zh = QStringLiteral("电影频道：镕铓");  // 镕 and 铓 lie outside EUC-CN's GB2312 table
        QTest::newRow("UTF-8") << zh.toUtf8() << "UTF-8" << zh;
        QTest::newRow("utf-8") << zh.toUtf8() << "utf-8" << zh;
        QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFok") << "UTF-8" << QStringLiteral("ok");
        QTest::newRow("GB2312 read as cp936") << QByteArray(QStringEncoder("CP936")(zh)) << "GB2312" << zh;
        QTest::newRow("5 6 album") << QByteArray("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD") << "GB2312"
                                   << QStringLiteral("５６专辑");
        QTest::newRow("empty") << QByteArray() << "UTF-8" << QString();
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, charset);
        QFETCH(QString, text);
        QCOMPARE(webreq::decode(bytes, charset).value_or("unknown"), text);
    }

    void gbkBytesReadAsUtf8AreNotIntact()
    {
        const QString zh = QStringLiteral("电影");
        QVERIFY(webreq::decode(QByteArray(QStringEncoder("CP936")(zh)), "utf-8").value() != zh);
    }

    void unknownCharset() { QVERIFY(!webreq::decode("abc", "x-no-such-charset")); }
};

QTEST_GUILESS_MAIN(TestWebreq)
#include "tst_requests.moc"

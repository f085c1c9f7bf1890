// Single fetches of the tabbed kind of engine against loopback servers: what comes back
// for each status, redirects, the addresses refused, the limits, the wait hook, broken
// connections, the shared connection cache, and a fault of libcurl's told as a failure.

#include "faultserver.h"
#include "loopbackserver.h"
#include "timing.h"

#include "webreq/charset.h"
#include "webreq/engine.h"

#include <QtTest>

#include <atomic>
#include <thread>

using testsupport::LoopbackServer;
using testsupport::Reply;
using webreq::Engine;
using webreq::Failure;
using webreq::NetworkSettings;

namespace {

// One fetch on an engine of its own: one connection, no retries.
webreq::Reply fetchOnce(const QString &address)
{
    // The engine is a temporary and is gone once this statement ends, so callers hold only the
    // reply.
    return Engine::tabbed(NetworkSettings{1, 0, 0}).get(address);
}

// Folds success and content into one value, so a single QCOMPARE checks both. A failed fetch shows
// up as "failed", which can't be mistaken for a page that came back empty.
QByteArray bodyOrFailed(const webreq::Reply &r)
{
    return r.ok ? r.body : QByteArray("failed");
}

}  // namespace

// Qt Test runs the private slots as tests and feeds each row of a slot ending in _data to the slot
// of the same name without it. QVERIFY and QCOMPARE return from the slot when they fail, so
// anything that must be undone has to be undone before the first check.
class TestWebreq : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. Limits outlive the test that sets
    // them, so a shortened timeout or body size would otherwise carry over into the next one.
    void init() { webreq::setLimits(webreq::Limits{}); }

    void bodyWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << 200 << QByteArray("<p>page</p>");
        QTest::newRow("404 page is a result") << 404 << QByteArray("<h1>Not Found</h1>");
        QTest::newRow("500 page is a result") << 500 << QByteArray("<h1>oops</h1>");
        // The two empty rows keep "succeeded with nothing" apart from "failed": ok must be true
        // although the body has no bytes.
        QTest::newRow("empty 200") << 200 << QByteArray();
        QTest::newRow("204 without body") << 204 << QByteArray();
    }
    void bodyWhateverTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        server.serveBytes("/p", body, "text/html", status);
        const webreq::Reply r = fetchOnce(server.url("p"));
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(r.body, body);
        // QCOMPARE wants the same type on both sides, hence the cast to long.
        QCOMPARE(r.status, long(status));
    }

    void noHeaderOfOurOwn()
    {
        LoopbackServer server;
        server.serveBytes("/p", "x");
        QVERIFY(fetchOnce(server.url("p")).ok);
        const auto seen = server.requests();
        // Must come before the lookups below: on a mismatch it leaves the test, so seen[0] is not
        // read from an empty list.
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
        // All 256 byte values, among them NUL, CR, LF and those above 127, so a cut at the first
        // NUL or any text conversion would change the result.
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        server.serveBytes("/bin", bytes, "application/octet-stream");
        QCOMPARE(bodyOrFailed(fetchOnce(server.url("bin"))), bytes);
    }

    void redirectsFollowed()
    {
        LoopbackServer server;
        server.serveRedirect("/old", server.url("new").toUtf8());
        server.serveBytes("/new", "arrived");
        QCOMPARE(bodyOrFailed(fetchOnce(server.url("old"))), QByteArray("arrived"));
    }

    void redirectLoopFails()
    {
        LoopbackServer server;
        // The route points back at itself, so the chain has no end of its own and the request
        // count below shows exactly where following stops.
        server.serveRedirect("/loop", server.url("loop").toUtf8());
        const webreq::Reply r = fetchOnce(server.url("loop"));
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
        QCOMPARE(server.requests().size(), 11);  // the first request and ten redirects
    }

    void redirectToOtherSchemeRefused()
    {
        LoopbackServer server;
        // The first address is plain http and acceptable; the refusal has to come from checking
        // the redirect's target as well.
        server.serveRedirect("/tofile", "file:///etc/passwd");
        QVERIFY(!fetchOnce(server.url("tofile")).ok);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1/x");
        // Left to itself libcurl guesses http for an address without a scheme, so this row needs
        // the engine to be stricter.
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/x");
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage") << QStringLiteral("http://");
        // The .invalid top-level domain is reserved and never resolves, so the row does not depend
        // on the network.
        QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid/");
    }
    void failures()
    {
        QFETCH(QString, url);
        const webreq::Reply r = fetchOnce(url);
        QVERIFY(!r.ok);
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.reason.isEmpty());
    }

    void refusedPort()
    {
        const int port = testsupport::unusedPort();
        const webreq::Reply r = fetchOnce(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
    }

    void hangTimesOut()
    {
        webreq::Limits l;
        // Set before the fetch so that the silent route ends after about a second.
        l.idleTimeout = std::chrono::milliseconds(1000);
        webreq::setLimits(l);
        LoopbackServer server;
        server.hang("/never");
        const webreq::Reply r = fetchOnce(server.url("never"));
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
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
        QVERIFY(!fetchOnce(server.url("slow")).ok);
        // The lower bound, 100 ms under the 1500 ms limit, shows the fetch was not given up early;
        // the upper one shows that the steady bytes did not keep it alive.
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
            // The nested fetch runs on this same thread, so the hook may be entered again during
            // it. The count is raised first and compared with exactly 2, so a re-entry sees 3 or
            // more and starts no further fetch.
            ++turns;
            // A fetch made from inside the hook (as a window's event may start one)
            // runs on its own engine and leaves the waiting one alone.
            if (turns == 2)
                nested = bodyOrFailed(fetchOnce(server.url("other")));
            // True keeps the fetch waiting, false abandons it.
            return clock.elapsed() < 400;  // then the user closes the window
        });
        const webreq::Reply r = fetchOnce(server.url("never"));
        // Cleared before any check can return, because the hook holds references to locals of this
        // test. Left in place, it would also abandon the last fetch below, since 400 ms have
        // passed by then.
        webreq::setWaitHook({});
        QVERIFY(!r.ok);
        QCOMPARE(r.failure, Failure::Abandoned);
        QCOMPARE(r.reason, server.url("never") + QStringLiteral(": request abandoned"));
        // A turn every 50 ms for 400 ms, of which a loaded machine may lose some.
        QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
        QVERIFY2(clock.elapsed() < testsupport::scaledMs(2000), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(nested, QByteArray("other"));
        // The abandoned fetch left nothing behind for the next one.
        QCOMPARE(bodyOrFailed(fetchOnce(server.url("other"))), QByteArray("other"));
    }

    void waitHookIsPerThread()
    {
        LoopbackServer server;
        server.hang("/never");
        // Atomic because a hook wrongly called for the other thread would write it from there.
        std::atomic<int> turns{0};
        webreq::setWaitHook([&] {
            ++turns;
            // Would abandon the fetch at the first turn if the hook applied to it.
            return false;
        });
        webreq::Limits l;
        l.idleTimeout = std::chrono::milliseconds(1000);
        // Unlike the hook, the limits set here have to reach the other thread too.
        webreq::setLimits(l);
        bool failed = false;
        // The lambda only records the outcome; the check waits until after join(), which makes the
        // write visible here and keeps QVERIFY on the test's own thread.
        std::thread other([&] { failed = !fetchOnce(server.url("never")).ok; });
        other.join();
        webreq::setWaitHook({});
        QVERIFY(failed);  // by the idle limit, not by this thread's hook
        QCOMPARE(turns.load(), 0);
    }

    void cutConnectionFails()
    {
        LoopbackServer server;
        server.cut("/cut");
        QVERIFY(!fetchOnce(server.url("cut")).ok);
    }

    void oversizedBodyFails_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced length") << false;
        // A chunked reply announces no size, so the excess can only be noticed by counting bytes
        // as they arrive.
        QTest::newRow("chunked, no length") << true;
    }
    void oversizedBodyFails()
    {
        QFETCH(bool, chunked);
        webreq::Limits l;
        // The limit is inclusive: 100001 bytes must fail and exactly 100000 must pass.
        l.maxBodyBytes = 100000;
        webreq::setLimits(l);
        LoopbackServer server;
        Reply big;
        big.body = QByteArray(100001, 'a');
        big.chunked = chunked;
        server.route("/big", big);
        // The copy keeps the chunked flag, so both sizes are sent the same way.
        Reply fits = big;
        fits.body = QByteArray(100000, 'a');
        server.route("/fits", fits);
        const webreq::Reply r = fetchOnce(server.url("big"));
        QVERIFY(!r.ok);
        // Tells the size limit apart from some other failure, such as a broken connection.
        QVERIFY(r.reason.contains("larger"));
        QCOMPARE(fetchOnce(server.url("fits")).body.size(), 100000);
    }

    void connectionSharedAcrossEngines()
    {
        LoopbackServer server;
        server.serveBytes("/a", "a");
        server.serveBytes("/b", "b");
        for (int i = 0; i < 20; ++i) {
            // Destroyed at the end of each turn, so the single connection counted below must have
            // outlived the engines that used it.
            Engine engine = Engine::tabbed();  // a new engine per fetch
            QVERIFY(engine.get(server.url(i % 2 ? "a" : "b")).ok);
        }
        QCOMPARE(server.requests().size(), 20);
        QCOMPARE(server.connectionCount(), 1);
    }

    void bodyDecodedFromCp936()
    {
        LoopbackServer server;
        // Four two-byte characters followed by ASCII. The space after \xAD also ends the escape,
        // which would otherwise take in any hex digit that followed.
        server.serveBytes("/gbk", QByteArray("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD .swf"));
        const webreq::Reply r = fetchOnce(server.url("gbk"));
        QVERIFY2(r.ok, qPrintable(r.reason));
        QCOMPARE(webreq::decodeCp936(r.body), QStringLiteral("５６专辑 .swf"));
        QVERIFY(!fetchOnce(QStringLiteral("file:///etc/passwd")).ok);
    }

    // An option libcurl refuses fails the fetch with its name and libcurl's words, before
    // anything is sent; the engine never goes on with a handle set up only in part.
    void refusedOptionFailsTheFetch()
    {
        LoopbackServer server;
        server.serveBytes("/p", "page");
        webreq::EngineConfig config = webreq::EngineConfig::tabbed();
        config.userAgent = QByteArray(8000001, 'u');  // past libcurl's most for a text option
        Engine engine(config);
        // The second round uses the same engine, which must refuse again and not carry on with
        // what the first round had set.
        for (int i = 0; i < 2; ++i) {
            const webreq::Reply r = engine.get(server.url("p"));
            QVERIFY(!r.ok);
            QCOMPARE(r.failure, Failure::Other);
            // Setup fails before a try is counted.
            QCOMPARE(r.attempts, 0);
            // Only the beginning is compared, since the words after the option's name are
            // libcurl's own.
            QVERIFY2(r.reason.startsWith(server.url("p")
                                         + QStringLiteral(": the request could not be set up: "
                                                          "libcurl refused CURLOPT_USERAGENT: ")),
                     qPrintable(r.reason));
        }
        QCOMPARE(server.requests().size(), 0);
    }

    // A refused address on a handle used before must not fetch the address before it.
    void refusedAddressIsNotTheOneBefore()
    {
        LoopbackServer server;
        server.serveBytes("/p", "page");
        // One engine is kept for all three fetches, so its handle still knows the good address
        // when the refused one arrives.
        Engine engine = Engine::tabbed(NetworkSettings{1, 0, 0});
        QCOMPARE(bodyOrFailed(engine.get(server.url("p"))), QByteArray("page"));
        const QString tooLong = server.url(QStringLiteral("p?") + QString(8000001, u'q'));
        const webreq::Reply r = engine.get(tooLong);
        QVERIFY(!r.ok);
        QCOMPARE(r.failure, Failure::Other);
        QVERIFY(r.reason.contains(QStringLiteral("libcurl refused CURLOPT_URL: ")));
        // Still the one request from the first fetch; a second would mean the old address was
        // fetched again.
        QCOMPARE(server.requests().size(), 1);
        // The refusal must not spoil the handle for later fetches.
        QCOMPARE(bodyOrFailed(engine.get(server.url("p"))), QByteArray("page"));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include follows
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestWebreq)
#include "tst_requests.moc"

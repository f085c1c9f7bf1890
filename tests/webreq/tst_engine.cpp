// The fetch engine against loopback servers: both configurations, fetching ahead over
// one and several connections, retries, the pause and abandoning.

#include "loopbackserver.h"
#include "pacedserver.h"
#include "startlog.h"
#include "timing.h"

#include "webreq/engine.h"

#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <thread>

using testsupport::PacedReply;
using testsupport::PacedServer;
using testsupport::StartLog;
using webreq::Engine;
using webreq::EngineConfig;
using webreq::Failure;
using webreq::NetworkSettings;
using Clock = std::chrono::steady_clock;

Q_DECLARE_METATYPE(webreq::Failure)
Q_DECLARE_METATYPE(PacedReply::Kind)

namespace {

qint64 msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

EngineConfig preset(const QString &name, const NetworkSettings &n)
{
    return name == QLatin1String("session") ? EngineConfig::session(n) : EngineConfig::tabbed(n);
}

// What a caller can see of a reply.
QString describe(const webreq::Reply &r)
{
    return QStringLiteral("ok=%1 status=%2 failure=%3 body=%4")
        .arg(r.ok)
        .arg(r.status)
        .arg(int(r.failure))
        .arg(QString::fromLatin1(r.body));
}

}  // namespace

class TstEngine : public QObject {
    Q_OBJECT

private slots:
    void init() { webreq::setLimits(webreq::Limits{}); }
    void cleanup() { webreq::setWaitHook({}); }

    // The session kind, as flvpicker's HTTP client has always behaved.
    void sessionHeaders();
    void sessionCookiesPerEngine();
    void sessionOutcomes_data();
    void sessionOutcomes();
    void sessionAddressBytes();
    void percentEncodedBytes_data();
    void percentEncodedBytes();
    void cookieReachesTheRequestsAfterIt_data();
    void cookieReachesTheRequestsAfterIt();
    void sessionOneConnection();
    void connectionsKeptBetweenBursts();
    void sessionOwnBodyLimit();

    // The tabbed kind over several connections.
    void tabbedOutcomes_data();
    void tabbedOutcomes();

    void sameRepliesInOrder_data();
    void sameRepliesInOrder();
    void outOfOrderGet();
    void announcedAgain();
    void oneBadAddressAmongThousands_data();
    void oneBadAddressAmongThousands();
    void badAddressAfterACookie_data();
    void badAddressAfterACookie();
    void atMostNInFlight_data();
    void atMostNInFlight();
    void nextRequestSentBeforeGetReturns_data();
    void nextRequestSentBeforeGetReturns();

    void retries_data();
    void retries();
    void notRetriedWithoutAServer_data();
    void notRetriedWithoutAServer();
    void pauseBetweenStarts_data();
    void pauseBetweenStarts();
    void pauseIsPerHost();
    void pauseHoldsAcrossEngines_data();
    void pauseHoldsAcrossEngines();

    void waitHookTurnsInARunOfQuickReplies();
    void abandonParallelRun();
    void suspendKeepsRepliesIn();
    void abandonDuringRetryWait();
    void nestedGetOnTheWaitingEngine();
};

void TstEngine::sessionHeaders()
{
    testsupport::LoopbackServer server;
    server.serveBytes("/page.html", "hello");
    Engine engine = Engine::session();
    const webreq::Reply r = engine.get(server.url("page.html"));
    QVERIFY2(r.ok, qPrintable(r.reason));
    QCOMPARE(r.body, QByteArray("hello"));
    const auto seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    QMap<QByteArray, QByteArray> headers;
    for (auto it = seen[0].headers.cbegin(); it != seen[0].headers.cend(); ++it)
        if (!it.key().startsWith("remote_") && !it.key().startsWith("local_"))
            headers.insert(it.key(), it.value());
    QCOMPARE(headers.keys(), (QList<QByteArray>{"accept", "content-type", "host", "user-agent"}));
    QCOMPARE(headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(headers.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(headers.value("content-type"), QByteArray("text/html"));
}

void TstEngine::sessionCookiesPerEngine()
{
    testsupport::LoopbackServer server;
    server.serveWithCookie("/login", "ok", "sid=abc123; Path=/");
    server.serveBytes("/next", "next");
    // Several connections of one engine still share its one cookie store.
    Engine first = Engine::session(NetworkSettings{4, 0, 0});
    Engine second = Engine::session();
    QVERIFY(first.get(server.url("login")).ok);
    first.expect({server.url("next"), server.url("next")});
    QVERIFY(first.get(server.url("next")).ok);
    QVERIFY(first.get(server.url("next")).ok);
    QVERIFY(second.get(server.url("next")).ok);
    const auto seen = server.requests();
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[1].cookie, QByteArray("sid=abc123"));
    QCOMPARE(seen[2].cookie, QByteArray("sid=abc123"));
    QCOMPARE(seen[3].cookie, QByteArray());
    // The tabbed kind keeps none.
    Engine tabbed = Engine::tabbed();
    QVERIFY(tabbed.get(server.url("login")).ok);
    QVERIFY(tabbed.get(server.url("next")).ok);
    QCOMPARE(server.requests().last().cookie, QByteArray());
}

void TstEngine::sessionOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("200") << 200 << QByteArray("page") << true;
    QTest::newRow("empty 200 is the empty text") << 200 << QByteArray() << true;
    QTest::newRow("204") << 204 << QByteArray() << true;
    QTest::newRow("302 is not followed") << 302 << QByteArray() << false;
    QTest::newRow("404") << 404 << QByteArray("missing") << false;
    QTest::newRow("500") << 500 << QByteArray("broken") << false;
}

void TstEngine::sessionOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, fetched);
    testsupport::LoopbackServer server;
    if (status == 302) {
        server.serveRedirect("/p", "/target");
        server.serveBytes("/target", "moved here");
    } else {
        server.serveStatus("/p", status, body);
    }
    Engine engine = Engine::session();
    const webreq::Reply got = engine.get(server.url("p"));
    QCOMPARE(got.ok, fetched);
    QCOMPARE(got.status, long(status));
    if (fetched) {
        QCOMPARE(got.body, body);
        QVERIFY(!got.body.isNull() || body.isEmpty());
    } else {
        QCOMPARE(got.failure, Failure::Status);
        QVERIFY(got.body.isEmpty());
        QVERIFY(got.reason.contains(QString::number(status)));
    }
    QCOMPARE(server.targets(), QList<QByteArray>{"/p"});
    QCOMPARE(got.attempts, 1);
}

void TstEngine::cookieReachesTheRequestsAfterIt_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("setter");  // the episode whose reply sets the cookie
    QTest::newRow("1 connection") << 1 << 1;
    QTest::newRow("4 connections") << 4 << 1;
    QTest::newRow("4 connections, set by the third") << 4 << 3;
    QTest::newRow("8 connections") << 8 << 1;
}

// A request carries every cookie of the replies before it, however many travel at
// once: a site that sets its cookie on the first episode page and wants it on the
// others gives every connection count the same pages.
void TstEngine::cookieReachesTheRequestsAfterIt()
{
    QFETCH(int, connections);
    QFETCH(int, setter);
    PacedServer server;
    QStringList addresses;
    for (int i = 1; i <= 6; ++i) {
        const QByteArray target = "/episode" + QByteArray::number(i);
        PacedReply r;
        r.body = "page " + QByteArray::number(i);
        // The setter answers slowly, so that the pages after it are asked for meanwhile.
        r.delayMs = i == setter ? 150 : 10;
        server.route(target, r);
        if (i == setter)
            server.addHeaders(target, "Set-Cookie: sid=1; Path=/\r\n");
        else if (i > setter)
            server.requireCookie(target, "sid=1");
        addresses << server.url(QString::fromLatin1(target.mid(1)));
    }
    Engine engine = Engine::session(NetworkSettings{connections, 0, 0});
    engine.expect(addresses);
    QStringList bodies;
    for (const QString &a : addresses) {
        const webreq::Reply r = engine.get(a);
        bodies << QString::fromLatin1(r.ok ? r.body : "failed: " + r.reason.toLatin1());
    }
    QCOMPARE(bodies, (QStringList{"page 1", "page 2", "page 3", "page 4", "page 5", "page 6"}));
}

// Pages asked for in bursts, as a collector asks for one list page's episodes after
// another: the connections of one burst carry the next. libcurl by itself keeps
// only four idle connections per transfer still running, so each burst's tail
// closed connections that the next burst then had to open again.
void TstEngine::connectionsKeptBetweenBursts()
{
    testsupport::LoopbackServer server;
    for (int i = 0; i < 200; ++i)
        server.serveBytes("/e" + QByteArray::number(i), "episode");
    Engine engine = Engine::session(NetworkSettings{8, 0, 0});
    for (int burst = 0; burst < 10; ++burst) {
        QStringList addresses;
        for (int i = 0; i < 20; ++i)
            addresses << server.url(QStringLiteral("e%1").arg(burst * 20 + i));
        engine.expect(addresses);
        for (const QString &a : std::as_const(addresses))
            QCOMPARE(engine.get(a).body, QByteArray("episode"));
    }
    QVERIFY2(server.connectionCount() <= 8, qPrintable(QString::number(server.connectionCount())));
}

void TstEngine::sessionAddressBytes()
{
    testsupport::LoopbackServer server;
    server.serveBytes("/a%20b/%D6%D0.html", "ok");
    Engine engine = Engine::session();
    // "中" in GBK, one character a byte.
    QCOMPARE(engine.get(server.url("a b/") + QString::fromLatin1("\xD6\xD0.html")).body, QByteArray("ok"));
    QCOMPARE(server.targets(), QList<QByteArray>{"/a%20b/%D6%D0.html"});
    for (const char *refused :
         {"", "ftp://127.0.0.1/x", "/youku/x.html", "http://", "file:///etc/passwd", "FILE:///etc/passwd"}) {
        const webreq::Reply r = engine.get(QString::fromLatin1(refused));
        QVERIFY2(!r.ok, refused);
        QCOMPARE(r.failure, Failure::BadAddress);
        QCOMPARE(r.attempts, 0);
    }
}

void TstEngine::percentEncodedBytes_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("null") << QByteArray() << QByteArray("");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("plain") << QByteArray("http://h/a.html?x=1") << QByteArray("http://h/a.html?x=1");
    QTest::newRow("already encoded") << QByteArray("/a%20b%") << QByteArray("/a%20b%");
    QTest::newRow("space, GBK, DEL") << QByteArray("/a b/\xD6\xD0\x7F") << QByteArray("/a%20b/%D6%D0%7F");
    QByteArray every, everyWire;
    for (int b = 0; b < 256; ++b) {
        every.append(char(b));
        if (b <= 0x20 || b >= 0x7F)
            everyWire.append('%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
        else
            everyWire.append(char(b));
    }
    QTest::newRow("every byte") << every << everyWire;
}

void TstEngine::percentEncodedBytes()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, wire);
    const QByteArray out = webreq::percentEncodedBytes(address);
    QCOMPARE(out, wire);
    QVERIFY(!out.isNull());
}

void TstEngine::sessionOneConnection()
{
    testsupport::LoopbackServer server;
    server.serveBytes("/1", "one");
    server.serveBytes("/2", "two");
    Engine engine = Engine::session();
    QVERIFY(engine.get(server.url("1")).ok);
    QVERIFY(engine.get(server.url("2")).ok);
    QVERIFY(engine.get(server.url("1")).ok);
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.connectionCount(), 1);
    // Its own connection: another engine opens one of its own.
    Engine other = Engine::session();
    QVERIFY(other.get(server.url("1")).ok);
    QCOMPARE(server.connectionCount(), 2);
}

void TstEngine::sessionOwnBodyLimit()
{
    // Its limit is its own: the process-wide limit does not reach it.
    webreq::Limits tight;
    tight.maxBodyBytes = 10;
    webreq::setLimits(tight);
    testsupport::LoopbackServer server;
    testsupport::Reply big;
    big.body = QByteArray(1001, 'x');
    big.chunked = true;  // no length announced: the limit must hold while receiving
    server.route("/big", big);
    server.serveBytes("/fits", QByteArray(1000, 'y'));
    EngineConfig config = EngineConfig::session();
    QCOMPARE(config.maxBodyBytes, EngineConfig::kSessionMaxBody);
    config.maxBodyBytes = 1000;
    Engine engine(config);
    const webreq::Reply r = engine.get(server.url("big"));
    QCOMPARE(r.failure, Failure::TooLarge);
    QVERIFY(r.body.isEmpty());
    QCOMPARE(engine.get(server.url("fits")).body, QByteArray(1000, 'y'));
    QCOMPARE(Engine::tabbed().get(server.url("fits")).failure, Failure::TooLarge);
}

void TstEngine::tabbedOutcomes_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("200") << QByteArray("/page") << true << 200L << QByteArray("page");
    QTest::newRow("redirect followed") << QByteArray("/old") << true << 200L << QByteArray("page");
    QTest::newRow("404 page is a body") << QByteArray("/missing") << true << 404L << QByteArray("missing");
    QTest::newRow("500 page is a body") << QByteArray("/broken") << true << 500L << QByteArray("broken");
    QTest::newRow("empty 200") << QByteArray("/empty") << true << 200L << QByteArray();
    QTest::newRow("redirect loop") << QByteArray("/loop") << false << 302L << QByteArray();
    QTest::newRow("redirect to a file") << QByteArray("/tofile") << false << 302L << QByteArray();
}

void TstEngine::tabbedOutcomes()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, ok);
    QFETCH(long, status);
    QFETCH(QByteArray, body);
    testsupport::LoopbackServer server;
    server.serveBytes("/page", "page");
    server.serveRedirect("/old", server.url("page").toUtf8());
    server.serveStatus("/missing", 404, "missing");
    server.serveStatus("/broken", 500, "broken");
    server.serveBytes("/empty", QByteArray());
    server.serveRedirect("/loop", server.url("loop").toUtf8());
    server.serveRedirect("/tofile", "file:///etc/passwd");
    Engine engine = Engine::tabbed(NetworkSettings{4, 2, 0});
    const QString address = server.url(QString::fromLatin1(target));
    engine.expect({address, server.url("page"), server.url("page")});
    const webreq::Reply r = engine.get(address);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body);
    QCOMPARE(r.attempts, 1);
    if (!ok)
        QVERIFY(r.reason.startsWith(address + QStringLiteral(": ")));
    if (target == "/loop")
        QCOMPARE(server.targets().count("/loop"), 11);  // the first request and ten redirects
    // No header of ours, and the neighbours fetched ahead arrive as they were announced.
    QCOMPARE(engine.get(server.url("page")).body, QByteArray("page"));
    QCOMPARE(engine.get(server.url("page")).body, QByteArray("page"));
    for (const testsupport::SeenRequest &seen : server.requests()) {
        QVERIFY(!seen.headers.contains("accept-encoding"));
        QVERIFY(!seen.headers.contains("content-type"));
        QVERIFY(!seen.headers.contains("cookie"));
        QCOMPARE(seen.headers.value("accept"), QByteArray("*/*"));  // curl's own, as ever
    }
}

void TstEngine::sameRepliesInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("connections");
    QTest::newRow("tabbed, 4") << "tabbed" << 4;
    QTest::newRow("tabbed, 8") << "tabbed" << 8;
    QTest::newRow("session, 4") << "session" << 4;
}

void TstEngine::sameRepliesInOrder()
{
    QFETCH(QString, kind);
    QFETCH(int, connections);
    PacedServer server;
    QRandomGenerator random(20261221);
    QStringList addresses;
    for (int i = 0; i < 24; ++i) {
        const QByteArray target = "/episode/" + QByteArray::number(i);
        PacedReply reply;
        reply.body = "page " + QByteArray::number(i);
        reply.delayMs = random.bounded(5, 60);
        if (i == 5) {
            reply.status = 404;  // a body for the tabbed kind, a failure for the session kind
            reply.body = "gone";
        } else if (i == 11) {
            reply.kind = PacedReply::Kind::Reset;
        } else if (i == 17) {
            reply.kind = PacedReply::Kind::CloseMidBody;
        }
        server.route(target, reply);
        addresses << server.url(QString::fromLatin1(target.mid(1)));
    }

    auto run = [&](int n, bool announce) {
        Engine engine(preset(kind, NetworkSettings{n, 0, 0}));
        if (announce)
            engine.expect(addresses);
        QStringList replies;
        for (const QString &a : addresses)
            replies << describe(engine.get(a));
        return replies;
    };
    // What one run sent: each target once, except that curl sends a request again by
    // itself when a kept-alive connection it reused was reset before any answer (once
    // for each kept-alive connection it tries, then over a new one).
    auto sent = [&](qsizetype from) {
        QList<QByteArray> targets = server.targets().mid(from);
        std::sort(targets.begin(), targets.end());
        return targets;
    };
    auto once = [](QList<QByteArray> targets) {
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        return targets;
    };
    const QStringList plain = run(1, false);
    const QList<QByteArray> plainSent = sent(0);
    const qsizetype afterPlain = server.targets().size();
    const QStringList one = run(1, true);
    const QList<QByteArray> oneSent = sent(afterPlain);
    const qsizetype afterOne = server.targets().size();
    const qsizetype answeredBefore = server.arrivals().size();
    const QStringList many = run(connections, true);
    const QList<QByteArray> manySent = sent(afterOne);

    QCOMPARE(one, plain);
    QCOMPARE(many, plain);
    QVERIFY(plain[0].startsWith("ok=1 status=200"));
    QVERIFY(plain[11].startsWith("ok=0"));
    QVERIFY(plain[17].startsWith("ok=0"));
    QCOMPARE(plain[5].startsWith("ok=1 status=404"), kind == QLatin1String("tabbed"));
    // The same addresses went out in each run.
    QCOMPARE(once(plainSent).size(), addresses.size());
    QCOMPARE(once(oneSent), once(plainSent));
    QCOMPARE(once(manySent), once(plainSent));
    for (const QList<QByteArray> &sentByRun : {plainSent, oneSent, manySent})
        for (const QByteArray &target : once(sentByRun))
            QVERIFY2(sentByRun.count(target) == 1
                         || (target == "/episode/11" && sentByRun.count(target) <= connections + 1),
                     target);
    // The server did answer the parallel run out of order, and several at once.
    QList<QByteArray> answered;
    for (const auto &a : server.arrivals().mid(answeredBefore))
        answered << a.target;
    QVERIFY(answered != server.targets().mid(afterOne));
    QVERIFY(server.mostAtOnce() > 1);
}

void TstEngine::outOfOrderGet()
{
    PacedServer server;
    for (const char *t : {"/a", "/b", "/c", "/d", "/x"}) {
        PacedReply r;
        r.body = QByteArray(t).mid(1);
        r.delayMs = 20;
        server.route(t, r);
    }
    StartLog log;
    Engine engine = Engine::tabbed(NetworkSettings{1, 0, 0});
    engine.expect({server.url("a"), server.url("b"), server.url("c"), server.url("d")});
    QCOMPARE(engine.get(server.url("a")).body, QByteArray("a"));
    // Not announced: fetched at once; the announced ones stay queued.
    QCOMPARE(engine.get(server.url("x")).body, QByteArray("x"));
    QCOMPARE(engine.get(server.url("b")).body, QByteArray("b"));
    // Out of order: "c" is dropped unfetched.
    QCOMPARE(engine.get(server.url("d")).body, QByteArray("d"));
    QCOMPARE(engine.get(server.url("c")).body, QByteArray("c"));
    // The engine's own order: "b" and the first "c" went ahead, each while the reply
    // before it was still being handed back.
    QCOMPARE(log.addresses(),
             (QStringList{server.url("a"), server.url("b"), server.url("x"), server.url("c"), server.url("d"),
                          server.url("c")}));
    // The server sees the same requests, but not always in that order: the dropped "c"
    // and "d" travel over two connections at once, and the first "c" may be dropped
    // before it was written at all.
    QList<QByteArray> targets = server.targets();
    std::sort(targets.begin(), targets.end());
    const QList<QByteArray> once{"/a", "/b", "/c", "/d", "/x"};
    const QList<QByteArray> twice{"/a", "/b", "/c", "/c", "/d", "/x"};
    QVERIFY2(targets == once || targets == twice, targets.join(' ').constData());
}

void TstEngine::announcedAgain()
{
    PacedServer server;
    PacedReply r;
    r.body = "page";
    r.delayMs = 10;
    server.route("*", r);
    Engine engine = Engine::tabbed(NetworkSettings{2, 0, 0});
    engine.expect({server.url("a"), server.url("b"), server.url("c")});
    QVERIFY(engine.get(server.url("a")).ok);
    // Announced again from where the caller is: what travels already is kept.
    engine.expect({server.url("b"), server.url("c"), server.url("d")});
    QVERIFY(engine.get(server.url("b")).ok);
    // A new list that does not begin with the announced ones replaces them.
    engine.expect({server.url("x"), server.url("y")});
    QVERIFY(engine.get(server.url("x")).ok);
    QVERIFY(engine.get(server.url("y")).ok);
    QList<QByteArray> targets = server.targets();
    QCOMPARE(targets.count("/b"), 1);
    QVERIFY(targets.count("/c") <= 1);  // fetched ahead, perhaps, but once at most
    QVERIFY(targets.count("/d") <= 1);
    QCOMPARE(targets.count("/x"), 1);
    QCOMPARE(targets.count("/y"), 1);
    QCOMPARE(targets.size(), 4 + targets.count("/c") + targets.count("/d"));
}

void TstEngine::oneBadAddressAmongThousands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("bad");
    QTest::newRow("tabbed, 1, refused scheme") << "tabbed" << 1 << "ftp://127.0.0.1/x";
    QTest::newRow("tabbed, 4, no host") << "tabbed" << 4 << "http://";
    QTest::newRow("tabbed, 1, space in the host") << "tabbed" << 1 << " http://exa mple.com/ ";
    QTest::newRow("session, 1, relative") << "session" << 1 << "/youku/x.html";
    QTest::newRow("session, 3, refused scheme") << "session" << 3 << "FILE:///etc/passwd";
}

// A long announced list with one address that cannot be fetched in the middle: just
// that one fails, as it would asked for alone, and the others go out in their order.
void TstEngine::oneBadAddressAmongThousands()
{
    QFETCH(QString, kind);
    QFETCH(int, connections);
    QFETCH(QString, bad);
    PacedServer server;
    PacedReply r;
    r.body = "page";
    server.route("*", r);
    constexpr int kCount = 2000, kBad = 1000;
    QStringList addresses;
    for (int i = 0; i < kCount; ++i)
        addresses << (i == kBad ? bad : server.url(QStringLiteral("e%1").arg(i)));
    const webreq::Reply alone = Engine(preset(kind, NetworkSettings{connections, 0, 0})).get(bad);
    QCOMPARE(alone.failure, Failure::BadAddress);
    QCOMPARE(alone.reason, QStringLiteral("%1: not an http or https address: %1").arg(bad));

    StartLog log;
    Engine engine(preset(kind, NetworkSettings{connections, 0, 0}));
    engine.expect(addresses);
    QStringList good;
    for (int i = 0; i < kCount; ++i) {
        const webreq::Reply reply = engine.get(addresses[i]);
        if (i == kBad) {
            QCOMPARE(describe(reply), describe(alone));
            QCOMPARE(reply.reason, alone.reason);
            QCOMPARE(reply.attempts, 0);
        } else {
            QVERIFY2(reply.ok, qPrintable(reply.reason));
            QCOMPARE(reply.body, QByteArray("page"));
            good << addresses[i];
        }
    }
    QCOMPARE(log.addresses(), good);
    QCOMPARE(server.targets().size(), qsizetype(kCount - 1));
}

void TstEngine::badAddressAfterACookie_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bad");
    QTest::newRow("session, refused scheme") << "session"
                                             << "ftp://127.0.0.1/x";
    QTest::newRow("session, relative") << "session"
                                       << "/youku/x.html";
    QTest::newRow("tabbed with cookies, no host") << "tabbed"
                                                  << "http://";
    QTest::newRow("tabbed with cookies, refused scheme") << "tabbed"
                                                         << "ftp://127.0.0.1/x";
}

// An address that cannot be fetched, announced after a reply that sets a cookie, is
// refused with its own reason, whether it was next in line when the cookie came or far
// behind; the cookie sent the refused ones to libcurl once, which failed them with its
// own text.
void TstEngine::badAddressAfterACookie()
{
    QFETCH(QString, kind);
    QFETCH(QString, bad);
    PacedServer server;
    PacedReply r;
    r.body = "page";
    server.route("*", r);
    server.addHeaders("/first", "Set-Cookie: sid=1; Path=/\r\n");
    EngineConfig config = preset(kind, NetworkSettings{1, 0, 0});
    config.cookies = true;
    auto run = [&](int before) {
        QStringList addresses{server.url("first")};
        for (int i = 0; i < before; ++i)
            addresses << server.url(QStringLiteral("e%1").arg(i));
        addresses << bad << server.url("last");
        Engine engine(config);
        engine.expect(addresses);
        QStringList replies;
        for (const QString &a : addresses) {
            const webreq::Reply reply = engine.get(a);
            replies << describe(reply) + QLatin1Char(' ') + reply.reason;
        }
        return replies;
    };
    const QStringList near = run(0);
    const QStringList far = run(20);
    QCOMPARE(near.size(), 3);
    QVERIFY(near[1].startsWith(QStringLiteral("ok=0 status=0 failure=%1 ").arg(int(Failure::BadAddress))));
    QVERIFY2(near[1].endsWith(QStringLiteral("not an http or https address: ") + bad), qPrintable(near[1]));
    QCOMPARE(far[21], near[1]);
    QCOMPARE(far.first(), near.first());
    QCOMPARE(far.last(), near.last());
}

void TstEngine::atMostNInFlight_data()
{
    QTest::addColumn<int>("connections");
    for (int n : {1, 2, 4, 8})
        QTest::addRow("%d", n) << n;
}

void TstEngine::atMostNInFlight()
{
    QFETCH(int, connections);
    PacedServer server;
    PacedReply slow;
    slow.body = "page";
    slow.delayMs = 60;
    server.route("*", slow);
    QStringList addresses;
    for (int i = 0; i < 3 * connections + 2; ++i)
        addresses << server.url(QStringLiteral("p%1").arg(i));
    Engine engine = Engine::tabbed(NetworkSettings{connections, 0, 0});
    engine.expect(addresses);
    for (const QString &a : addresses)
        QVERIFY(engine.get(a).ok);
    QCOMPARE(server.mostAtOnce(), connections);
    QCOMPARE(server.targets().size(), addresses.size());
}

void TstEngine::nextRequestSentBeforeGetReturns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("announce");
    QTest::newRow("tabbed") << "tabbed" << true;
    QTest::newRow("session") << "session" << true;
    QTest::newRow("not announced, not sent") << "tabbed" << false;
}

void TstEngine::nextRequestSentBeforeGetReturns()
{
    QFETCH(QString, kind);
    QFETCH(bool, announce);
    PacedServer server;
    PacedReply r;
    r.body = "page";
    r.delayMs = 20;
    server.route("*", r);
    QStringList addresses;
    for (int i = 0; i < 5; ++i)
        addresses << server.url(QStringLiteral("e%1").arg(i));
    StartLog log;
    Engine engine(preset(kind, NetworkSettings{1, 0, 0}));
    if (announce)
        engine.expect(addresses);
    QList<Clock::time_point> returned;
    for (const QString &a : addresses) {
        QVERIFY(engine.get(a).ok);
        returned << Clock::now();
        // The caller paints what it got, without driving the network.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    const auto arrivals = server.arrivals();
    QCOMPARE(arrivals.size(), addresses.size());
    const QList<testsupport::RequestStart> starts = log.starts();
    QCOMPARE(starts.size(), addresses.size());
    for (int i = 1; i < addresses.size(); ++i) {
        QCOMPARE(starts[i].address, addresses[i]);
        // Announced, the request goes out while get() is still handing back the reply
        // before it; otherwise only when the caller asks for it.
        const bool before = starts[i].started < returned[i - 1];
        QVERIFY2(before == announce,
                 qPrintable(QStringLiteral("request %1 started %2 ms after get() %3 returned")
                                .arg(i)
                                .arg(msBetween(returned[i - 1], starts[i].started))
                                .arg(i - 1)));
        // Never two at once over one connection.
        QVERIFY(arrivals[i].arrived >= arrivals[i - 1].answered);
    }
    QCOMPARE(server.mostAtOnce(), 1);
}

void TstEngine::retries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<PacedReply::Kind>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("faultyAttempts");
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<Failure>("failure");
    using K = PacedReply::Kind;
    QTest::newRow("reset") << "tabbed" << K::Reset << 200 << -1 << 2 << 3 << Failure::Transport;
    QTest::newRow("closed mid-reply") << "tabbed" << K::CloseMidBody << 200 << -1 << 2 << 3 << Failure::Transport;
    QTest::newRow("empty reply") << "tabbed" << K::Empty << 200 << -1 << 2 << 3 << Failure::Transport;
    QTest::newRow("session, reset") << "session" << K::Reset << 200 << -1 << 2 << 3 << Failure::Transport;
    QTest::newRow("reset once, then the page") << "tabbed" << K::Reset << 200 << 1 << 2 << 2 << Failure::None;
    QTest::newRow("empty twice, then the page") << "session" << K::Empty << 200 << 2 << 2 << 3 << Failure::None;
    QTest::newRow("no retries") << "tabbed" << K::Reset << 200 << -1 << 0 << 1 << Failure::Transport;
    QTest::newRow("one retry") << "tabbed" << K::Empty << 200 << -1 << 1 << 2 << Failure::Transport;
    QTest::newRow("404 is an answer") << "tabbed" << K::Body << 404 << -1 << 2 << 1 << Failure::None;
    QTest::newRow("500 is an answer") << "tabbed" << K::Body << 500 << -1 << 2 << 1 << Failure::None;
    QTest::newRow("session, 404") << "session" << K::Body << 404 << -1 << 2 << 1 << Failure::Status;
    QTest::newRow("session, 500") << "session" << K::Body << 500 << -1 << 2 << 1 << Failure::Status;
    QTest::newRow("time-out") << "tabbed" << K::Hang << 200 << -1 << 2 << 1 << Failure::Timeout;
    QTest::newRow("oversize") << "tabbed" << K::Body << 200 << -1 << 2 << 1 << Failure::TooLarge;
    // Headers past curl's limits are an answer too: not tried again. Many lines over
    // the limit of all headers, or one line over the limit of a line.
    QTest::newRow("headers too large") << "tabbed" << K::Body << 200 << -1 << 2 << 1 << Failure::TooLarge;
    QTest::newRow("session, headers too large") << "session" << K::Body << 200 << -1 << 2 << 1 << Failure::TooLarge;
    QTest::newRow("header line too large") << "tabbed" << K::Body << 200 << -1 << 2 << 1 << Failure::Other;
}

void TstEngine::retries()
{
    QFETCH(QString, kind);
    QFETCH(PacedReply::Kind, fault);
    QFETCH(int, status);
    QFETCH(int, faultyAttempts);
    QFETCH(int, retries);
    QFETCH(int, attempts);
    QFETCH(Failure, failure);
    webreq::Limits limits;
    limits.totalTimeout = std::chrono::milliseconds(400);
    limits.maxBodyBytes = 1000;
    webreq::setLimits(limits);
    PacedServer server;
    PacedReply reply;
    reply.kind = fault;
    reply.status = status;
    reply.body = QTest::currentDataTag() == QByteArray("oversize") ? QByteArray(1001, 'x') : QByteArray(200, 'p');
    reply.faultyAttempts = faultyAttempts;
    const QByteArray tag = QTest::currentDataTag();
    if (tag.endsWith("headers too large")) {
        QByteArray headers;
        for (int i = 0; i < 8; ++i)
            headers += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(50000, 'h') + "\r\n";
        server.addHeaders("/e", headers);
    } else if (tag == "header line too large") {
        server.addHeaders("/e", "X-Filler: " + QByteArray(200000, 'h') + "\r\n");
    }
    server.route("/e", reply);
    // The neighbour lives on a server of its own: curl sends a request again by itself
    // when a kept-alive connection it reused turns out dead, and that is no retry of ours.
    PacedServer neighbour;
    neighbour.route("/other", PacedReply{});

    int turns = 0;
    webreq::ScopedWaitHook hook([&] {
        ++turns;
        return true;
    });
    StartLog log;
    Engine engine(preset(kind, NetworkSettings{1, retries, 0}));
    // An announced neighbour does not change the count.
    engine.expect({server.url("e"), neighbour.url("other")});
    const webreq::Reply r = engine.get(server.url("e"));
    QCOMPARE(server.attempts("/e"), attempts);
    QCOMPARE(r.attempts, attempts);
    QCOMPARE(r.failure, failure);
    QCOMPARE(r.ok, failure == Failure::None);
    if (r.ok)
        QCOMPARE(r.body, reply.body);
    // The attempts went out 0.5 s, then 1 s apart (as the engine counts them: each wait
    // starts when the attempt before failed), and the hook kept its turns meanwhile.
    const auto arrivals = server.arrivals();
    QCOMPARE(arrivals.size(), fault == PacedReply::Kind::Hang ? 0 : attempts);  // a hang is never answered
    QList<Clock::time_point> starts;
    for (const testsupport::RequestStart &start : log.starts())
        if (start.address == server.url("e"))
            starts << start.started;
    QCOMPARE(starts.size(), attempts);
    const qint64 expectedGaps[] = {500, 1000, 2000};
    for (int i = 1; i < attempts; ++i) {
        const qint64 gap = msBetween(starts[i - 1], starts[i]);
        // At least the wait, and short of the next, longer one.
        QVERIFY2(gap >= expectedGaps[i - 1] && gap < 2 * expectedGaps[i - 1], qPrintable(QString::number(gap)));
    }
    // A turn every 50 ms of a wait of 500 ms at least, of which a loaded machine may lose some.
    if (attempts > 1)
        QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
    QVERIFY(engine.get(neighbour.url("other")).ok);
}

void TstEngine::notRetriedWithoutAServer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("attempts");
    QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/x").arg(testsupport::unusedPort())
                             << Failure::Refused << 1;
    QTest::newRow("no such host") << QStringLiteral("http://no-such-host.invalid/x") << Failure::NoHost << 1;
    QTest::newRow("refused scheme") << QStringLiteral("ftp://127.0.0.1/x") << Failure::BadAddress << 0;
}

void TstEngine::notRetriedWithoutAServer()
{
    QFETCH(QString, address);
    QFETCH(Failure, failure);
    QFETCH(int, attempts);
    for (const QString &kind : {QStringLiteral("tabbed"), QStringLiteral("session")}) {
        Engine engine(preset(kind, NetworkSettings{1, 5, 0}));
        const webreq::Reply r = engine.get(address);
        QCOMPARE(r.failure, failure);
        QCOMPARE(r.attempts, attempts);
        QVERIFY(r.reason.startsWith(address));
    }
}

void TstEngine::pauseBetweenStarts_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("pauseMs");
    QTest::newRow("1 connection, 150 ms") << 1 << 150;
    QTest::newRow("4 connections, 150 ms") << 4 << 150;
    QTest::newRow("4 connections, no pause") << 4 << 0;
}

void TstEngine::pauseBetweenStarts()
{
    QFETCH(int, connections);
    QFETCH(int, pauseMs);
    PacedServer server;
    PacedReply r;
    r.body = "page";
    r.delayMs = 20;
    server.route("*", r);
    QStringList addresses;
    for (int i = 0; i < 6; ++i)
        addresses << server.url(QStringLiteral("p%1").arg(i));
    int turns = 0;
    webreq::ScopedWaitHook hook([&] {
        ++turns;
        return true;
    });
    StartLog log;
    Engine engine = Engine::tabbed(NetworkSettings{connections, 0, pauseMs});
    engine.expect(addresses);
    for (const QString &a : addresses)
        QVERIFY(engine.get(a).ok);
    QCOMPARE(server.arrivals().size(), addresses.size());
    const QList<testsupport::RequestStart> starts = log.starts();
    QCOMPARE(starts.size(), addresses.size());
    Clock::duration least = Clock::duration::max();
    for (int i = 1; i < starts.size(); ++i)
        least = std::min(least, starts[i].started - starts[i - 1].started);
    const auto leastMs = std::chrono::duration_cast<std::chrono::microseconds>(least).count() / 1000.0;
    if (pauseMs > 0) {
        QVERIFY2(least >= std::chrono::milliseconds(pauseMs), qPrintable(QString::number(leastMs)));
        // The window had its turns during the pauses: five pauses of pauseMs, a turn
        // every 50 ms, of which a loaded machine may lose some.
        QVERIFY2(turns >= 5 * pauseMs / 50 / 4, qPrintable(QString::number(turns)));
    } else {
        // Several went at once, in one pass over the queue.
        QVERIFY2(least < testsupport::scaled(std::chrono::milliseconds(50)), qPrintable(QString::number(leastMs)));
    }
}

void TstEngine::pauseIsPerHost()
{
    PacedServer server;
    PacedReply r;
    r.body = "page";
    server.route("*", r);
    // One server under two host names: two hosts as far as the pause goes.
    QStringList addresses;
    for (int i = 0; i < 4; ++i) {
        addresses << QStringLiteral("http://127.0.0.1:%1/n%2").arg(server.port()).arg(i);
        addresses << QStringLiteral("http://localhost:%1/l%2").arg(server.port()).arg(i);
    }
    StartLog log;
    Engine engine = Engine::tabbed(NetworkSettings{2, 0, 200});
    engine.expect(addresses);
    for (const QString &a : addresses)
        QVERIFY(engine.get(a).ok);
    QCOMPARE(server.arrivals().size(), addresses.size());
    QList<Clock::time_point> numeric, named;
    for (const testsupport::RequestStart &start : log.starts())
        (start.address.contains(QLatin1String("/n")) ? numeric : named) << start.started;
    for (const auto *starts : {&numeric, &named}) {
        QCOMPARE(starts->size(), 4);
        for (int i = 1; i < starts->size(); ++i)
            QVERIFY2(starts->at(i) - starts->at(i - 1) >= std::chrono::milliseconds(200),
                     qPrintable(QString::number(msBetween(starts->at(i - 1), starts->at(i)))));
    }
    // The two hosts did not wait for each other: their first requests went out in one
    // pass over the queue.
    const qint64 apart = std::abs(msBetween(numeric.first(), named.first()));
    QVERIFY2(apart < testsupport::scaledMs(100), qPrintable(QString::number(apart)));
}

void TstEngine::pauseHoldsAcrossEngines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("otherThread");
    // flvpicker's list client and episode client are two engines on one worker thread.
    QTest::newRow("two session clients") << "session" << false;
    QTest::newRow("two tabbed engines") << "tabbed" << false;
    QTest::newRow("an engine on another thread") << "session" << true;
}

// The pause is the process's, not an engine's: requests of several engines to one
// host start the pause apart.
void TstEngine::pauseHoldsAcrossEngines()
{
    QFETCH(QString, kind);
    QFETCH(bool, otherThread);
    PacedServer server;
    PacedReply r;
    r.body = "page";
    server.route("*", r);
    constexpr int pause = 300;
    StartLog log;
    Engine first(preset(kind, NetworkSettings{1, 0, pause}));
    QVERIFY(first.get(server.url("a1")).ok);
    bool secondOk = false;
    auto second = [&] {
        Engine other(preset(kind, NetworkSettings{1, 0, pause}));
        secondOk = other.get(server.url("b1")).ok && other.get(server.url("b2")).ok;
    };
    if (otherThread)
        std::thread(second).join();
    else
        second();
    QVERIFY(secondOk);
    QVERIFY(first.get(server.url("a2")).ok);
    QCOMPARE(server.arrivals().size(), 4);
    // The starts as the engines counted them, in the order they made them.
    QList<Clock::time_point> starts;
    for (const testsupport::RequestStart &start : log.starts())
        starts << start.started;
    QCOMPARE(starts.size(), 4);
    for (int i = 1; i < starts.size(); ++i)
        QVERIFY2(starts[i] - starts[i - 1] >= std::chrono::milliseconds(pause),
                 qPrintable(QString::number(msBetween(starts[i - 1], starts[i]))));
}

void TstEngine::waitHookTurnsInARunOfQuickReplies()
{
    // Each reply takes less than the hook's interval; the window must still paint
    // about every interval of the run.
    PacedServer server;
    PacedReply r;
    r.body = "page";
    r.delayMs = 20;
    server.route("*", r);
    QStringList addresses;
    for (int i = 0; i < 30; ++i)
        addresses << server.url(QStringLiteral("q%1").arg(i));
    int turns = 0;
    webreq::ScopedWaitHook hook([&] {
        ++turns;
        return true;
    });
    Engine engine = Engine::tabbed();
    engine.expect(addresses);
    QElapsedTimer clock;
    clock.start();
    for (const QString &a : addresses)
        QVERIFY(engine.get(a).ok);
    // Never more often than the interval; and at least a few times in the 600 ms the
    // thirty replies take at the least, which a loaded machine may stretch but not shorten.
    const qint64 most = clock.elapsed() / webreq::waitHookInterval.count() + 1;
    const qint64 least = 30 * r.delayMs / webreq::waitHookInterval.count() / 3;
    QVERIFY2(turns >= least && turns <= most,
             qPrintable(QStringLiteral("%1 turns in %2 ms").arg(turns).arg(clock.elapsed())));
}

// A run suspended for another keeps the replies it has: announced again, they are not
// fetched again; a request still under way goes again.
void TstEngine::suspendKeepsRepliesIn()
{
    PacedServer server;
    PacedReply slow;
    slow.body = "slow";
    slow.delayMs = 1500;  // long enough for the quick pages to be in meanwhile
    server.route("/a", slow);
    PacedReply quick;
    quick.body = "quick";
    server.route("/b", quick);
    server.route("/c", quick);
    PacedReply pending;
    pending.body = "pending";
    pending.delayMs = 5000;
    server.route("/d", pending);
    Engine engine = Engine::tabbed(NetworkSettings{4, 0, 0});
    const QStringList all = {server.url("a"), server.url("b"), server.url("c"), server.url("d")};
    engine.expect(all);
    QCOMPARE(engine.get(all[0]).body, QByteArray("slow"));
    engine.suspend();
    // Another run's engine goes meanwhile.
    Engine other = Engine::tabbed();
    QCOMPARE(other.get(server.url("c")).body, QByteArray("quick"));
    engine.expect(all.mid(1));
    QCOMPARE(engine.get(all[1]).body, QByteArray("quick"));
    QCOMPARE(engine.get(all[2]).body, QByteArray("quick"));
    const webreq::Reply d = engine.get(all[3]);
    QCOMPARE(d.body, QByteArray("pending"));
    QCOMPARE(d.attempts, 1);
    QCOMPARE(server.attempts("/a"), 1);
    QCOMPARE(server.attempts("/b"), 1);
    QCOMPARE(server.attempts("/c"), 2);  // once for each engine
    QCOMPARE(server.attempts("/d"), 2);  // taken off the wire, then sent again
}

void TstEngine::abandonParallelRun()
{
    PacedServer server;
    PacedReply hang;
    hang.kind = PacedReply::Kind::Hang;
    server.route("*", hang);
    PacedReply page;
    page.body = "after";
    server.route("/after", page);
    QStringList addresses;
    for (int i = 0; i < 12; ++i)
        addresses << server.url(QStringLiteral("h%1").arg(i));
    Engine engine = Engine::tabbed(NetworkSettings{4, 2, 0});
    engine.expect(addresses);
    QElapsedTimer clock;
    clock.start();
    int turns = 0;
    webreq::Reply r;
    {
        webreq::ScopedWaitHook hook([&] {
            ++turns;
            return clock.elapsed() < 300;  // then the window closes
        });
        r = engine.get(addresses[0]);
    }
    QCOMPARE(r.failure, Failure::Abandoned);
    QVERIFY2(clock.elapsed() < testsupport::scaledMs(1000), qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(turns >= 2, qPrintable(QString::number(turns)));
    QCOMPARE(server.mostAtOnce(), 4);
    // Nothing of the run is left: the next fetch has a free connection at once, and
    // the announced addresses are forgotten.
    const webreq::Reply after = engine.get(server.url("after"));
    QVERIFY2(after.ok, qPrintable(after.reason));
    QCOMPARE(after.body, QByteArray("after"));
    QCOMPARE(server.targets().size(), 5);
    QVERIFY2(clock.elapsed() < testsupport::scaledMs(1500), qPrintable(QString::number(clock.elapsed())));
}

void TstEngine::abandonDuringRetryWait()
{
    PacedServer server;
    PacedReply reset;
    reset.kind = PacedReply::Kind::Reset;
    server.route("/r", reset);
    Engine engine = Engine::session(NetworkSettings{1, 5, 0});
    QElapsedTimer clock;
    clock.start();
    webreq::Reply r;
    {
        // The window closes 100 ms into the wait after the second attempt, which is 1 s.
        QElapsedTimer sinceSecond;
        webreq::ScopedWaitHook hook([&] {
            if (server.attempts("/r") < 2)
                return true;
            if (!sinceSecond.isValid())
                sinceSecond.start();
            return sinceSecond.elapsed() < 100;
        });
        r = engine.get(server.url("r"));
    }
    QCOMPARE(r.failure, Failure::Abandoned);
    QCOMPARE(server.attempts("/r"), 2);  // the second wait was cut short
    // Before the third attempt would have gone: 0.5 s and 1 s of waits.
    QVERIFY2(clock.elapsed() < testsupport::scaledMs(1500), qPrintable(QString::number(clock.elapsed())));
    server.route("/ok", PacedReply{PacedReply::Kind::Body, 200, "ok", 0, -1});
    const webreq::Reply after = engine.get(server.url("ok"));
    QCOMPARE(after.body, QByteArray("ok"));
    QCOMPARE(server.attempts("/r"), 2);  // the abandoned fetch is not tried again later
}

void TstEngine::nestedGetOnTheWaitingEngine()
{
    PacedServer server;
    PacedReply slow;
    slow.body = "slow";
    slow.delayMs = 200;
    server.route("/slow", slow);
    server.route("/quick", PacedReply{PacedReply::Kind::Body, 200, "quick", 0, -1});
    Engine engine = Engine::tabbed();
    webreq::Reply nested;
    QByteArray other;
    bool once = false;
    webreq::ScopedWaitHook hook([&] {
        if (!once) {
            once = true;
            nested = engine.get(server.url("quick"));
            const webreq::Reply own = Engine::tabbed(NetworkSettings{1, 0, 0}).get(server.url("quick"));
            other = own.ok ? own.body : QByteArray("failed");
        }
        return true;
    });
    const webreq::Reply r = engine.get(server.url("slow"));
    QCOMPARE(r.body, QByteArray("slow"));
    QVERIFY(once);
    QCOMPARE(nested.failure, Failure::Other);
    QCOMPARE(other, QByteArray("quick"));
}

QTEST_GUILESS_MAIN(TstEngine)
#include "tst_engine.moc"

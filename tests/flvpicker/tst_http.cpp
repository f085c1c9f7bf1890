// IdHTTP1 and IdHTTP2 against a real loopback server.

#include "flvpicker/httpclient.h"
#include "loopbackserver.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace flvpicker;

// Runs one client's GET requests against a server on the loopback interface, then checks both
// ends: the reply the client hands back and the requests the server logged. Each test first
// registers the routes it needs, then fetches, then compares. The server object is shared by the
// whole class, so its routes and log are emptied before each test. Tests with a data function run
// once per row, with a fresh client each time.
class TstHttp : public QObject {
    Q_OBJECT
    testsupport::LoopbackServer server;
    // Paths are given without the leading slash that routes carry: url("p") is answered by the
    // route "/p". Decoding as UTF-8 lets a test write a Chinese character straight into the path.
    QString url(const char *path) const { return server.url(QString::fromUtf8(path)); }

private slots:
    // Qt Test calls this before every data row too, not just once per test function. Checks on the
    // whole log, such as exactly one target in outcomes(), would otherwise count the requests of
    // earlier rows.
    void init()
    {
        server.clearRoutes();
        server.clearRequests();
    }
    void headersSent();
    void cookiesPerClient();
    void outcomes_data();
    void outcomes();
    void refusedAddresses_data();
    void refusedAddresses();
    void addressEncoded();
    void announcedAddressesEncodedAlike();
    void oneConnectionKeptAlive();
    void oversizedBody();
};

void TstHttp::headersSent()
{
    server.serveBytes("/page.html", "hello");
    HttpClient client;
    const webreq::Reply reply = client.get(url("page.html"));
    QVERIFY(reply.ok);
    QCOMPARE(reply.body, QByteArray("hello"));
    QCOMPARE(reply.status, 200L);
    const QList<testsupport::SeenRequest> seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    // Entries keyed remote_ or local_ are dropped before the comparison. QMap keeps its keys
    // sorted, so the expected names below must stay in alphabetical order.
    QMap<QByteArray, QByteArray> headers;
    for (auto it = seen[0].headers.cbegin(); it != seen[0].headers.cend(); ++it)
        if (!it.key().startsWith("remote_") && !it.key().startsWith("local_"))
            headers.insert(it.key(), it.value());
    // The whole list is compared, so a header the client starts to send in addition fails here as
    // well as a missing one.
    QCOMPARE(headers.keys(), (QList<QByteArray>{"accept", "content-type", "host", "user-agent"}));
    QCOMPARE(headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(headers.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(headers.value("content-type"), QByteArray("text/html"));
}

void TstHttp::cookiesPerClient()
{
    server.serveWithCookie("/login", "ok", "sid=abc123; Path=/");
    server.serveBytes("/next", "next");
    HttpClient first, second;
    QVERIFY(first.get(url("login")).ok);
    QVERIFY(first.get(url("next")).ok);
    QVERIFY(second.get(url("next")).ok);
    const QList<testsupport::SeenRequest> seen = server.requests();
    QCOMPARE(seen.size(), 3);
    // Only the name and value come back, without the Path attribute. The second client never
    // fetched /login, so its request for the same page must carry no cookie.
    QCOMPARE(seen[1].cookie, QByteArray("sid=abc123"));
    QCOMPARE(seen[2].cookie, QByteArray());
}

void TstHttp::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<int>("failure");  // webreq::Failure
    const int none = int(webreq::Failure::None), status = int(webreq::Failure::Status);
    QTest::newRow("200") << 200 << QByteArray("page") << true << none;
    QTest::newRow("empty 200 is the empty text") << 200 << QByteArray() << true << none;
    QTest::newRow("204") << 204 << QByteArray() << true << none;
    QTest::newRow("302 is not followed") << 302 << QByteArray() << false << status;
    QTest::newRow("404") << 404 << QByteArray("missing") << false << status;
    QTest::newRow("500") << 500 << QByteArray("broken") << false << status;
}

void TstHttp::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, fetched);
    QFETCH(int, failure);
    // The redirect's target is a working page: a client that followed it would return ok with
    // status 200 and leave a second target in the log.
    if (status == 302) {
        server.serveRedirect("/p", "/target");
        server.serveBytes("/target", "moved here");
    } else {
        server.serveStatus("/p", status, body);
    }
    HttpClient client;
    const webreq::Reply got = client.get(url("p"));
    QCOMPARE(got.ok, fetched);
    if (fetched)
        QCOMPARE(got.body, body);
    QCOMPARE(int(got.failure), failure);
    QCOMPARE(got.status, long(status));
    QCOMPARE(got.reason.isEmpty(), fetched);
    // One logged request per row also shows that a 500 is not tried again.
    QCOMPARE(server.targets(), QList<QByteArray>{"/p"});
}

void TstHttp::refusedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("failure");  // webreq::Failure
    QTest::newRow("empty") << QString() << int(webreq::Failure::BadAddress);
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x") << int(webreq::Failure::BadAddress);
    QTest::newRow("relative") << QStringLiteral("/youku/x.html") << int(webreq::Failure::BadAddress);
    QTest::newRow("no host") << QStringLiteral("http://") << int(webreq::Failure::BadAddress);
    QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/x.html") << int(webreq::Failure::Refused);
    // A placeholder, not an address. The route has to be set up in the test body, because init()
    // clears all routes after this function has run.
    QTest::newRow("cut connection") << QStringLiteral("cut") << int(webreq::Failure::Transport);
}

void TstHttp::refusedAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, failure);
    if (address == QStringLiteral("cut")) {
        server.cut("/cut");
        address = url("cut");
    }
    HttpClient client;
    const webreq::Reply reply = client.get(address);
    QVERIFY(!reply.ok);
    QCOMPARE(int(reply.failure), failure);
    QVERIFY(!reply.reason.isEmpty());
}

void TstHttp::addressEncoded()
{
    // The analyzer hands over an address already encoded in its page's charset; the
    // client keeps its percent signs and encodes what is left outside printable ASCII
    // as UTF-8.
    server.serveBytes("/a%20b/%D6%D0.html", "gbk");
    server.serveBytes("/a%20b/%E4%B8%AD.html", "utf-8");
    HttpClient client;
    // The space becomes %20, while %D6 stays as it is; encoding its percent sign again would ask
    // for %25D6 and miss the route.
    QCOMPARE(client.get(url("a b/%D6%D0.html")).body, QByteArray("gbk"));
    QCOMPARE(client.get(url("a b/中.html")).body, QByteArray("utf-8"));
    QCOMPARE(server.targets(), (QList<QByteArray>{"/a%20b/%D6%D0.html", "/a%20b/%E4%B8%AD.html"}));

    // A local file is never read, whatever the page links to.
    QTemporaryFile file;
    // The file exists and has content on disk, so the refusal cannot come from a missing or empty
    // file.
    QVERIFY(file.open());
    file.write("secret");
    file.flush();
    QVERIFY(!client.get(QStringLiteral("file://") + file.fileName()).ok);
    QVERIFY(!client.get(QStringLiteral("FILE://") + file.fileName()).ok);
}

void TstHttp::announcedAddressesEncodedAlike()
{
    // An announced address goes out as the same bytes as when it is fetched: the
    // request sent ahead is the one asked for next, and nothing is fetched twice.
    server.serveBytes("/a%20b/%E4%B8%AD.html", "utf-8");
    server.serveBytes("/next", "next");
    HttpClient client;
    // The list must name the addresses in the order of the gets below.
    client.expect({url("a b/中.html"), url("next")});
    QCOMPARE(client.get(url("a b/中.html")).body, QByteArray("utf-8"));
    QCOMPARE(client.get(url("next")).body, QByteArray("next"));
    QCOMPARE(server.targets(), (QList<QByteArray>{"/a%20b/%E4%B8%AD.html", "/next"}));
}

void TstHttp::oneConnectionKeptAlive()
{
    server.serveBytes("/1", "one");
    server.serveBytes("/2", "two");
    HttpClient client;
    QVERIFY(client.get(url("1")).ok);
    QVERIFY(client.get(url("2")).ok);
    QVERIFY(client.get(url("1")).ok);
    // The repeated address counts as a third request, so it was not answered from a cache.
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.connectionCount(), 1);
}

void TstHttp::oversizedBody()
{
    testsupport::Reply big;
    // One byte over the limit, the smallest body that must be refused.
    big.body = QByteArray(HttpClient::kMaxBody + 1, 'x');
    big.chunked = true;  // no length announced: the limit must hold while receiving
    server.route("/big", big);
    HttpClient client;
    const webreq::Reply big2 = client.get(url("big"));
    QVERIFY(!big2.ok);
    QCOMPARE(int(big2.failure), int(webreq::Failure::TooLarge));
    // The client is still usable afterwards.
    server.serveBytes("/small", "small");
    const webreq::Reply small = client.get(url("small"));
    QVERIFY(small.ok);
    QCOMPARE(small.body, QByteArray("small"));
}

QTEST_GUILESS_MAIN(TstHttp)
#include "tst_http.moc"

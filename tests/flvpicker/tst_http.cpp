// IdHTTP1 and IdHTTP2 against a real loopback server.

#include "ansi.h"
#include "httpclient.h"
#include "loopbackserver.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace flv;

class TstHttp : public QObject {
    Q_OBJECT
    testsupport::LoopbackServer server;
    QByteArray url(const char *path) const { return server.url(QLatin1String(path)).toLatin1(); }

private slots:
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
    void oneConnectionKeptAlive();
    void oversizedBody();
};

void TstHttp::headersSent()
{
    server.serveBytes("/page.html", "hello");
    HttpClient client;
    QCOMPARE(client.get(url("page.html")), std::optional<QByteArray>("hello"));
    const QList<testsupport::SeenRequest> seen = server.requests();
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

void TstHttp::cookiesPerClient()
{
    server.serveWithCookie("/login", "ok", "sid=abc123; Path=/");
    server.serveBytes("/next", "next");
    HttpClient first, second;
    QVERIFY(first.get(url("login")));
    QVERIFY(first.get(url("next")));
    QVERIFY(second.get(url("next")));
    const QList<testsupport::SeenRequest> seen = server.requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[1].cookie, QByteArray("sid=abc123"));
    QCOMPARE(seen[2].cookie, QByteArray());
}

void TstHttp::outcomes_data()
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

void TstHttp::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, fetched);
    if (status == 302) {
        server.serveRedirect("/p", "/target");
        server.serveBytes("/target", "moved here");
    } else {
        server.serveStatus("/p", status, body);
    }
    HttpClient client;
    const std::optional<QByteArray> got = client.get(url("p"));
    QCOMPARE(got.has_value(), fetched);
    if (fetched)
        QCOMPARE(*got, body);
    QCOMPARE(server.targets(), QList<QByteArray>{"/p"});
}

void TstHttp::refusedAddresses_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x");
    QTest::newRow("relative") << QByteArray("/youku/x.html");
    QTest::newRow("no host") << QByteArray("http://");
    QTest::newRow("nobody listening") << QByteArray("http://127.0.0.1:1/x.html");
    QTest::newRow("cut connection") << QByteArray("cut");
}

void TstHttp::refusedAddresses()
{
    QFETCH(QByteArray, address);
    if (address == "cut") {
        server.cut("/cut");
        address = url("cut");
    }
    HttpClient client;
    QVERIFY(!client.get(address).has_value());
}

void TstHttp::addressEncoded()
{
    server.serveBytes("/a%20b/%D6%D0.html", "ok");
    HttpClient client;
    QCOMPARE(client.get(url("a b/") + Ansi(u"中") + ".html"), std::optional<QByteArray>("ok"));
    QCOMPARE(server.targets(), QList<QByteArray>{"/a%20b/%D6%D0.html"});

    // A local file is never read, whatever the page links to.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("secret");
    file.flush();
    QVERIFY(!client.get("file://" + file.fileName().toLocal8Bit()).has_value());
    QVERIFY(!client.get("FILE://" + file.fileName().toLocal8Bit()).has_value());
}

void TstHttp::oneConnectionKeptAlive()
{
    server.serveBytes("/1", "one");
    server.serveBytes("/2", "two");
    HttpClient client;
    QVERIFY(client.get(url("1")));
    QVERIFY(client.get(url("2")));
    QVERIFY(client.get(url("1")));
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(server.connectionCount(), 1);
}

void TstHttp::oversizedBody()
{
    testsupport::Reply big;
    big.body = QByteArray(HttpClient::kMaxBody + 1, 'x');
    big.chunked = true;  // no length announced: the limit must hold while receiving
    server.route("/big", big);
    HttpClient client;
    QVERIFY(!client.get(url("big")).has_value());
    // The client is still usable afterwards.
    server.serveBytes("/small", "small");
    QCOMPARE(client.get(url("small")), std::optional<QByteArray>("small"));
}

QTEST_GUILESS_MAIN(TstHttp)
#include "tst_http.moc"

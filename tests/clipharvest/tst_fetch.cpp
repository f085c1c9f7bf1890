// The page fetchers, the decoders and the cutting family of the collection assistant.
#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"
#include "loopbackserver.h"
#include "webreq/engine.h"

#include <QtTest>

using namespace clipharvest;

using testsupport::LoopbackServer;

// Checks text decoding and cutting on tables of literal inputs, and page fetching against a
// loopback server that each network test sets up for itself. Qt Test pairs a slot with the slot of
// the same name ending in _data and runs it once per row, with init and cleanup around every row.
// The fetch tests share the engine net, so connections it keeps open can outlive a single fetch,
// while the servers and their request counts start fresh. The request limits are global to the
// process, which is why they are reset on both sides of every test.
class TestClipFetch : public QObject {
    Q_OBJECT
    webreq::Engine net = webreq::Engine::tabbed(webreq::NetworkSettings{1, 0, 0});

private slots:
    void init() { webreq::setLimits(webreq::Limits{}); }
    // Runs after a failed compare too, so the 300 ms timeout of hangTimesOut cannot leak into
    // whatever runs next.
    void cleanup() { webreq::setLimits(webreq::Limits{}); }

    void decodeCodePage936_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("abc <p>.swf") << QStringLiteral("abc <p>.swf");
        QTest::newRow("tab caption") << QByteArray("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD") << QStringLiteral("５６专辑");
        QTest::newRow("mixed") << QByteArray("a\xD6\xD0z") << QStringLiteral("a中z");
        // The trail byte 0x40 is "@" in ASCII. A decoder that looked for high bytes only would
        // leave it standing as a character of its own.
        QTest::newRow("gbk beyond gb2312") << QByteArray("\x81\x40") << QStringLiteral("丂");
        // Every high byte takes the next byte with it, even one below 0x80.
        QTest::newRow("invalid pair eats its trail") << QByteArray("\xFF"
                                                                   "Ab")
                                                     << QStringLiteral("\uFFFDb");
        // A lead byte with nothing after it still yields one U+FFFD, so a page cut off in the
        // middle of a character keeps a trace of it.
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\xD6") << QStringLiteral("ab\uFFFD");
        // 0x80 swallows the "A" (0x41) after it: three bytes give two characters, U+FFFD and "z".
        QTest::newRow("0x80 is a lead byte") << QByteArray("\x80\x41z") << QStringLiteral("\uFFFDz");
        // Runs of single bytes longer than eight, with pairs at every place in a block of eight.
        for (int before : {7, 8, 9, 15, 16, 17}) {
            // With 7 or 15 single bytes the pair straddles two blocks of eight; with 8 or 16 it
            // opens a block; with 9 or 17 it lies inside one. The same run after the pair checks
            // that decoding picks up again at the right byte.
            const QByteArray ascii(before, 'a');
            const QString text(before, u'a');
            QTest::addRow("pair after %d single bytes", before)
                << ascii + "\xD6\xD0" + ascii << text + QStringLiteral("中") + text;
            QTest::addRow("lone lead after %d single bytes", before) << ascii + "\xD6" << text + QChar(0xFFFD);
        }
    }
    void decodeCodePage936()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // The leading :: is needed: inside the class the bare name finds this slot, which takes no
        // arguments, and hides the free function.
        QCOMPARE(::decodeCodePage936(body), text);
    }

    // Every pair after a high byte, each as a decoder of its own reads it: the table
    // that decodeCodePage936 builds once must give the same character for each.
    void everyPairAsADecoderOfItsOwnReadsIt()
    {
        QByteArray body;
        QString expected;
        // 128 lead bytes times 256 trail bytes make 32768 pairs, decoded as one body of 65536
        // bytes. If a single pair were read as one byte, everything after it would shift and the
        // compare would fail.
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                body.append(pair, 2);
                // A new decoder for each pair, so that neither an error nor a pending lead byte
                // carries over to the next pair.
                QStringDecoder alone("CP936", QStringDecoder::Flag::Stateless);
                const QString s = alone.decode(QByteArrayView(pair, 2));
                // Each pair must add exactly one UTF-16 unit to keep the two texts aligned. An
                // error, a result of several units or a surrogate therefore counts as a single
                // U+FFFD.
                expected += !alone.hasError() && s.size() == 1 && !s.at(0).isSurrogate() ? s.at(0) : QChar(0xFFFD);
            }
        }
        QCOMPARE(::decodeCodePage936(body), expected);
    }

    void allHighBytesHalveTheLength()
    {
        const QByteArray body = QStringEncoder("GBK").encode(QStringLiteral("专辑视频采集"));
        QCOMPARE(body.size(), 12);
        QCOMPARE(::decodeCodePage936(body), QStringLiteral("专辑视频采集"));
    }

    void decodeCharset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        const QString chinese = QStringLiteral("优酷播放列表 丂 ＵＵ");
        const QByteArray gbk = QStringEncoder("GBK").encode(chinese);
        QTest::newRow("UTF-8") << chinese.toUtf8() << QStringLiteral("UTF-8") << chinese;
        QTest::newRow("utf-8") << chinese.toUtf8() << QStringLiteral("utf-8") << chinese;
        // "丂" is outside the narrow EUC-CN table; code page 936 keeps it.
        QTest::newRow("GB2312 is code page 936") << gbk << QStringLiteral("GB2312") << chinese;
        // An empty body is a successful decode: the optional holds an empty text. Only a charset
        // that cannot be used leaves it without a value.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("UTF-8") << QString();
    }
    void decodeCharset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, charset);
        QFETCH(QString, text);
        const auto decoded = ::decodeCharset(body, charset);
        QVERIFY(decoded);
        QCOMPARE(*decoded, text);
    }

    void decodeCharsetUnknownCharset() { QVERIFY(!::decodeCharset("abc", QStringLiteral("x-no-such-charset"))); }

    void cuttingFamily_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("startMark");
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<QString>("endMark");
        QTest::addColumn<int>("endOffset");
        QTest::addColumn<QString>("extract");
        const QString brackets = QStringLiteral("x(one)y(two)z");
        QTest::newRow("cut first word") << 0 << brackets << "(" << 1 << ")" << 0 << "one";
        QTest::newRow("cut1 first to last") << 1 << brackets << "(" << 1 << ")" << 0 << "one)y(two";
        // The last "(" is at 3, so the cut would start at 4, but the first ")" is at 2. An end
        // before the start gives an empty text.
        QTest::newRow("cut2 last start, first end") << 2 << QStringLiteral("(a)(b)") << "(" << 1 << ")" << 0 << "";
        QTest::newRow("cut3 last word") << 3 << brackets << "(" << 1 << ")" << 0 << "two";
        // "(共" stands at 6 and the offset 2 steps over it to 8; "个)</h2>" stands at 12. The spaces
        // around the number stay in the extract.
        QTest::newRow("total markers") << 0 << QStringLiteral("<h2>专辑(共 51 个)</h2>") << "(共" << 2 << "个)</h2>"
                                       << 0 << " 51 ";
        QTest::newRow("end offset") << 0 << brackets << "(" << 1 << ")" << 1 << "one)";
        // The end falls at 2 + 9 = 11 in a text of five characters and is clamped to its length.
        QTest::newRow("extract stops at the end") << 0 << QStringLiteral("ab(cd") << "(" << 1 << "(" << 9 << "cd";
        QTest::newRow("start marker absent, offset 0") << 0 << brackets << "[" << 0 << ")" << 0 << "";
        QTest::newRow("end marker absent") << 0 << brackets << "(" << 1 << "]" << 0 << "";
        QTest::newRow("reversed markers") << 0 << QStringLiteral("a)b(c") << "(" << 1 << ")" << 0 << "";
        QTest::newRow("start beyond the end") << 0 << QStringLiteral("ab(") << "(" << 5 << "(" << 9 << "";
        QTest::newRow("case-sensitive") << 0 << QStringLiteral("<a>x</A>") << "<a>" << 3 << "</a>" << 0 << "";
    }
    void cuttingFamily()
    {
        QFETCH(int, variant);
        QFETCH(QString, text);
        QFETCH(QString, startMark);
        QFETCH(int, startOffset);
        QFETCH(QString, endMark);
        QFETCH(int, endOffset);
        QFETCH(QString, extract);
        using Cut = QString (*)(const QString &, const QString &, int, const QString &, int);
        // The variant column indexes this array, so its order and the numbers in the table must
        // change together. The first entry is qualified because the local variable extract hides
        // the function.
        const Cut cuts[] = {clipharvest::extract, extractToLast, extractFromLast, extractLastToLast};
        QCOMPARE(cuts[variant](text, startMark, startOffset, endMark, endOffset), extract);
    }

    // The marker guard, as a function and as a cut made once for many texts. A missing
    // extract is "-" in the table.
    void markerGuard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("startMark");
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<QString>("endMark");
        QTest::addColumn<QString>("extract");
        const QString brackets = QStringLiteral("x(one)y(two)z");
        // Past 500 characters Qt searches another way.
        const QString padding(600, u'x');
        QTest::newRow("first word") << brackets << "(" << 1 << ")"
                                    << "one";
        // The offset counts from the first character of the start mark, so 0 keeps the mark and
        // its own length drops it.
        QTest::newRow("offset 0 keeps the mark") << brackets << "(" << 0 << ")"
                                                 << "(one";
        QTest::newRow("start absent") << brackets << "[" << 1 << ")"
                                      << "-";
        QTest::newRow("end absent") << brackets << "(" << 1 << "]"
                                    << "-";
        // The end mark is searched from the beginning of the text, not from the start mark: the
        // ")" at 1 is taken, although another at 5 would close the "(" at 3.
        QTest::newRow("end before the start") << QStringLiteral("a)b(c)") << "(" << 1 << ")"
                                              << "-";
        // Start and end both fall at 2. That is a found but empty extract, distinct from a missing
        // one.
        QTest::newRow("end right at the start") << QStringLiteral("a()") << "(" << 1 << ")"
                                                << "";
        QTest::newRow("offset past the end mark") << QStringLiteral("a(bc)") << "(" << 5 << ")"
                                                  << "-";
        // The start falls at 0 - 1 = -1, before the text. Both marks were found, so the result is
        // empty and not missing; in the next row the same offset lands on 0 and cuts normally.
        QTest::newRow("negative offset before the text") << QStringLiteral("(ab)") << "(" << -1 << ")"
                                                         << "";
        QTest::newRow("negative offset inside") << QStringLiteral("z(ab)") << "(" << -1 << ")"
                                                << "z(ab";
        QTest::newRow("empty marks") << brackets << "" << 0 << ""
                                     << "";
        // The start mark has 16 characters and the offset is 14, so "n_" stays at the head of the
        // key.
        QTest::newRow("flash key in a long page")
            << padding + QStringLiteral("value=\"http://56.com/n_v19_/1.swf\">") + padding << "http://56.com/n_" << 14
            << ".swf"
            << "n_v19_/1";
        QTest::newRow("long page, end mark first")
            << padding + QStringLiteral(".swf value=\"http://56.com/n_v19_/1.swf\">") << "http://56.com/n_" << 14
            << ".swf"
            << "-";
    }
    void markerGuard()
    {
        QFETCH(QString, text);
        QFETCH(QString, startMark);
        QFETCH(int, startOffset);
        QFETCH(QString, endMark);
        QFETCH(QString, extract);
        // "-" is reserved for a missing extract, so no row can expect a real extract of "-".
        const std::optional<QString> expected = extract == u"-" ? std::nullopt : std::optional<QString>(extract);
        QCOMPARE(extractChecked(text, startMark, startOffset, endMark), expected);
        const CheckedCut cut(startMark, startOffset, endMark);
        const auto view = cut.in(text);
        // Compared before either side is dereferenced: a mismatch leaves the test here, and past
        // this line a view implies an expected text.
        QCOMPARE(view.has_value(), expected.has_value());
        if (view)
            QCOMPARE(view->toString(), *expected);
    }

    void dropLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("final LF goes, CR stays") << QStringLiteral("a\r\nb\r\n") << 1 << QStringLiteral("a\r\nb\r");
        QTest::newRow("count 0") << QStringLiteral("ab") << 0 << QStringLiteral("ab");
        QTest::newRow("whole text") << QStringLiteral("ab") << 2 << QString();
        // A count above the length empties the text, just as the exact length does.
        QTest::newRow("count above the length") << QStringLiteral("ab") << 3 << QString();
        QTest::newRow("empty text") << QString() << 1 << QString();
    }
    void dropLast()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(clipharvest::dropLast(text, count), result);
    }

    void errorPageBodyIsTheResult()
    {
        LoopbackServer server;
        const QByteArray page("<h1>\xD5\xD2\xB2\xBB\xB5\xBD</h1>");  // 找不到
        server.serveBytes("/missing", page, "text/html", 404);
        // The status 404 does not matter to the fetchers: the body comes back byte for byte, and
        // the two calls below decode it as usual.
        QCOMPARE(fetchBody(net, server.url("missing")), page);
        QCOMPARE(fetchCodePage936(net, server.url("missing")), QStringLiteral("<h1>找不到</h1>"));
        QCOMPARE(fetchAsDocument(net, server.url("missing")), QStringLiteral("<h1>找不到</h1>"));
        server.serveBytes("/utf8", QStringLiteral("<p>优酷</p>").toUtf8(), "text/html", 500);
        QCOMPARE(fetchUtf8(net, server.url("utf8")), QStringLiteral("<p>优酷</p>"));
    }

    void emptyBody()
    {
        LoopbackServer server;
        server.serveBytes("/empty", QByteArray());
        QCOMPARE(fetchBody(net, server.url("empty")), QByteArray());
        QCOMPARE(fetchCodePage936(net, server.url("empty")), QString());
        QCOMPARE(fetchUtf8(net, server.url("empty")), QString());
        QCOMPARE(fetchAsDocument(net, server.url("empty")), QString());
        // Four fetches, four requests: an empty body is accepted as the answer and not asked for
        // again.
        QCOMPARE(server.requests().size(), 4);
    }

    void failedRequestsGiveTheEmptyText_data()
    {
        QTest::addColumn<QString>("address");
        // Nothing listens on this port, so the connection fails at once without a wait for a
        // timeout.
        QTest::newRow("refused port") << QStringLiteral("http://127.0.0.1:%1/p").arg(testsupport::unusedPort());
        QTest::newRow("file address") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("no scheme") << QStringLiteral("www.56.com/w29/album-aid-1.html");
        QTest::newRow("empty address") << QString();
    }
    void failedRequestsGiveTheEmptyText()
    {
        QFETCH(QString, address);
        QCOMPARE(fetchBody(net, address), QByteArray());
        QCOMPARE(fetchCodePage936(net, address), QString());
        QCOMPARE(fetchUtf8(net, address), QString());
        QCOMPARE(fetchAsDocument(net, address), QString());
    }

    void hangTimesOut()
    {
        webreq::Limits limits;
        // Each of the three fetches below has to wait out this limit, since the server never
        // answers. A short one keeps the test quick.
        limits.idleTimeout = std::chrono::milliseconds(300);
        webreq::setLimits(limits);
        LoopbackServer server;
        server.hang("/never");
        QCOMPARE(fetchCodePage936(net, server.url("never")), QString());
        QCOMPARE(fetchAsDocument(net, server.url("never")), QString());
        QCOMPARE(fetchUtf8(net, server.url("never")), QString());
    }

    void oneConnectionForARunOfFetches()
    {
        LoopbackServer server;
        server.serveBytes("/a", "a");
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(fetchCodePage936(net, server.url("a")), QStringLiteral("a"));
            QCOMPARE(fetchAsDocument(net, server.url("a")), QStringLiteral("a"));
            QCOMPARE(fetchUtf8(net, server.url("a")), QStringLiteral("a"));
        }
        // Five rounds of three fetchers make 15 requests, all over one connection: the fetchers
        // must share the engine's connection and leave it reusable after each reply.
        QCOMPARE(server.requests().size(), 15);
        QCOMPARE(server.connectionCount(), 1);
    }
};

// Starts a QCoreApplication only, so these tests need no display.
QTEST_GUILESS_MAIN(TestClipFetch)
#include "tst_fetch.moc"

// The decoders of fetched bodies.

#include "webreq/charset.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

// Checks webreq::decode, which takes a charset name and may give no value, and
// webreq::decodeCp936, which takes bytes alone. The expected texts are literals or come from Qt's
// own CP936 codec.
class TestCharset : public QObject {
    Q_OBJECT

private slots:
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
        // A charset refused by mistake becomes "unknown", which no row expects, so the row fails.
        QCOMPARE(webreq::decode(bytes, charset).value_or("unknown"), text);
    }

    void gbkBytesReadAsUtf8AreNotIntact()
    {
        const QString zh = QStringLiteral("电影");
        // value() needs a result to be there: the wrong charset must give a wrong text, not a
        // refusal.
        QVERIFY(webreq::decode(QByteArray(QStringEncoder("CP936")(zh)), "utf-8").value() != zh);
    }

    void unknownCharset() { QVERIFY(!webreq::decode("abc", "x-no-such-charset")); }

    void cp936()
    {
        QCOMPARE(webreq::decodeCp936("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD .swf"), QStringLiteral("５６专辑 .swf"));
    }

    // Each body is read as a fresh decoder reads it, whatever the body before it left:
    // a lead byte at its end, or a byte that is no character.
    void cp936BodiesStandAlone_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("body");
        // A3 kept from the first body would pair with B5, then A3 with B6, giving "５６"; a fresh
        // decoder pairs B5 with A3 and leaves B6 over.
        QTest::newRow("lead byte at the end") << QByteArray("ok\xA3") << QByteArray("\xB5\xA3\xB6");
        QTest::newRow("no character") << QByteArray("\xFF\x30") << QByteArray("\xD7\xA8 x");
        QTest::newRow("two lead bytes at the end") << QByteArray("\xD7\xA8\xBC") << QByteArray("\xBC\xAD");
    }
    void cp936BodiesStandAlone()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, body);
        const QString fresh = QStringDecoder("CP936")(body);
        const QString freshBefore = QStringDecoder("CP936")(before);
        QCOMPARE(webreq::decodeCp936(before), freshBefore);
        QCOMPARE(webreq::decodeCp936(body), fresh);
        // The order matters: the second call shows what the first left behind, and this one what
        // the second left, such as the B6 ending the first row's body.
        QCOMPARE(webreq::decodeCp936(before), freshBefore);
    }
};

QTEST_GUILESS_MAIN(TestCharset)
#include "tst_charset.moc"

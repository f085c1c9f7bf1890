// The decoders of fetched bodies.

#include "webreq/charset.h"

#include <QStringEncoder>
#include <QtTest>

// Runs webreq::decode over a table of bytes, charset names and expected texts, then checks
// separately a wrong charset, an unknown one and decodeCp936. QtTest pairs decode_data with decode
// by name and calls decode once for each row.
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
        // Empty input must give an empty text, not an empty optional, which decode() would turn
        // into "unknown".
        QTest::newRow("empty") << QByteArray() << "UTF-8" << QString();
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, charset);
        QFETCH(QString, text);
        // No row expects "unknown", so a refused charset shows up as a failed comparison.
        QCOMPARE(webreq::decode(bytes, charset).value_or("unknown"), text);
    }

    void gbkBytesReadAsUtf8AreNotIntact()
    {
        const QString zh = QStringLiteral("电影");
        // value() also requires that malformed UTF-8 still yields some text.
        QVERIFY(webreq::decode(QByteArray(QStringEncoder("CP936")(zh)), "utf-8").value() != zh);
    }

    void unknownCharset() { QVERIFY(!webreq::decode("abc", "x-no-such-charset")); }

    void cp936()
    {
        // Two-byte and one-byte characters mix: 8 bytes give four characters, then five ASCII ones
        // follow.
        QCOMPARE(webreq::decodeCp936("\xA3\xB5\xA3\xB6\xD7\xA8\xBC\xAD .swf"), QStringLiteral("５６专辑 .swf"));
    }
};

QTEST_GUILESS_MAIN(TestCharset)
#include "tst_charset.moc"

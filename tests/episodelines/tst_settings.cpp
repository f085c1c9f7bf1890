// Where a run's settings come from: --set over the settings file over the defaults,
// and --config for another file. reelgather's 56 collector shows which 56 base
// address it used without fetching it: that base is deleted from every real address.

#include "runner.h"

#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace episodelinestest;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void precedence_data();
    void precedence();

private:
    samplesites::SampleServer m_server;
    QString m_base;  // the sample 56 site of reelgather
};

namespace {
const samplesites::SiteKey kKey{samplesites::Program::Reelgather, "site56"};
const QString kElsewhere = QStringLiteral("http://elsewhere.test/");

bool writeIni(const QString &path, const QString &site56)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (!site56.isNull())
        f.write("[sites]\nsite56=" + site56.toUtf8() + "\n");
    return true;
}
}  // namespace

void TestSettings::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(0, &error), qPrintable(error));
    m_base = samplesites::siteBase(m_server.base(), kKey);
}

void TestSettings::precedence_data()
{
    QTest::addColumn<QString>("ownFile");     // site56 in reelgather.ini; null: no file
    QTest::addColumn<QString>("configFile");  // site56 in the --config file; null: no --config
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<bool>("sampleBaseUsed");
    QTest::addColumn<QString>("warning");

    const QString sample = samplesites::siteBase(QStringLiteral("http://127.0.0.1:%1/"), kKey);  // port filled in below
    QTest::newRow("defaults") << QString() << QString() << QStringList{} << false << QString();
    QTest::newRow("file over defaults") << sample << QString() << QStringList{} << true << QString();
    QTest::newRow("--set over file") << sample << QString() << QStringList{"sites/site56=" + kElsewhere} << false << QString();
    QTest::newRow("--set over wrong file") << kElsewhere << QString() << QStringList{"sites/site56=" + sample} << true << QString();
    QTest::newRow("last --set wins") << kElsewhere << QString()
                                     << QStringList{"sites/site56=" + kElsewhere, "sites/site56=" + sample} << true << QString();
    QTest::newRow("--config instead of own file") << kElsewhere << sample << QStringList{} << true << QString();
    QTest::newRow("--config without the key: defaults") << sample << QString("") << QStringList{} << false << QString();
    QTest::newRow("--set over --config") << QString() << sample << QStringList{"sites/site56=" + kElsewhere} << false << QString();
    QTest::newRow("--set with a bad address: default, said once")
        << sample << QString() << QStringList{"sites/site56=ftp://x.test/"} << false
        << "reelgather: ignoring sites/site56 in {file}: not an absolute http or https address\n";
    QTest::newRow("network flags are settings too")
        << sample << QString() << QStringList{} << true << QString();
}

void TestSettings::precedence()
{
    QFETCH(QString, ownFile);
    QFETCH(QString, configFile);
    QFETCH(QStringList, sets);
    QFETCH(bool, sampleBaseUsed);
    QFETCH(QString, warning);
    const QString port = QString::number(m_server.port());
    auto fill = [&](QString s) { return s.isNull() ? s : s.replace(QStringLiteral("%1"), port); };

    QTemporaryDir home;
    QTemporaryDir other;
    const QString own = home.filePath("reelgather.ini");
    if (!ownFile.isNull())
        QVERIFY(writeIni(own, fill(ownFile)));
    QStringList args{"reelgather.56", "--box", "real"};
    const QString config = other.filePath("mine.ini");
    if (!configFile.isNull()) {
        QVERIFY(writeIni(config, configFile.isEmpty() ? QString() : fill(configFile)));
        args << "--config" << config;
    }
    for (const QString &s : sets)
        args << "--set" << fill(s);
    if (QByteArray(QTest::currentDataTag()).startsWith("network"))
        args << "--connections" << "4" << "--retries" << "0" << "--pause" << "0";
    args << m_server.sampleSet().sample(kKey)->sampleAddress;

    const Run r = run(args, home.path());
    // Two episode pages of the sample album give no real address: they are left out.
    QCOMPARE(r.status, 3);
    const QString why = whyLine(r, "reelgather.56", QString(warning).replace("{file}", configFile.isNull() ? own : config));
    QVERIFY2(why.startsWith("2 episode(s) left out"), r.err.constData());
    const QString expected = m_server.sampleSet().run(kKey, "采集")->box("Text6")->text;
    const QString out = QString::fromUtf8(r.out);
    if (sampleBaseUsed) {
        QCOMPARE(out, expected);
    } else {
        // The sample base stays in every real address: another base was deleted.
        QVERIFY(!out.isEmpty());
        QCOMPARE(out, QString(expected).replace("$", "$" + m_base));
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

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

// Runs reelgather.56 against one sample server shared by all rows, with a fresh settings folder
// for each row. initTestCase() has to start that server first, because the base address and the
// album address both come from it. precedence() works out from standard output which base was in
// force, while mistakes() compares the whole of standard error and the exit status.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void precedence_data();
    void precedence();
    void mistakes_data();
    void mistakes();

private:
    samplesites::SampleServer m_server;
    // Set once the server runs; mistakes() writes it into the settings file, and precedence() uses
    // it to predict the addresses left unshortened.
    QString m_base;  // the sample 56 site of reelgather
};

namespace {
const samplesites::SiteKey kKey{samplesites::Program::Reelgather, "site56"};
const QString kElsewhere = QStringLiteral("http://elsewhere.test/");

// A null site56 still creates the file, only empty: that is a settings file without the key, which
// is not the same case as no file at all.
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

    // The rows keep %1 in place of the port, and precedence() replaces it in the files and the
    // --set values alike.
    const QString sample = samplesites::siteBase(QStringLiteral("http://127.0.0.1:%1/"), kKey);  // port filled in below
    QTest::newRow("defaults") << QString() << QString() << QStringList{} << false << QString();
    QTest::newRow("file over defaults") << sample << QString() << QStringList{} << true << QString();
    QTest::newRow("--set over file") << sample << QString() << QStringList{"sites/site56=" + kElsewhere} << false
                                     << QString();
    QTest::newRow("--set over wrong file")
        << kElsewhere << QString() << QStringList{"sites/site56=" + sample} << true << QString();
    QTest::newRow("last --set wins") << kElsewhere << QString()
                                     << QStringList{"sites/site56=" + kElsewhere, "sites/site56=" + sample} << true
                                     << QString();
    // The two files disagree, so the sample base in the output shows that the --config file was
    // the one read.
    QTest::newRow("--config instead of own file") << kElsewhere << sample << QStringList{} << true << QString();
    // An empty but non-null string means that --config is given and its file lacks the key. The
    // own file holds the sample base, yet the default is expected: --config replaces the own file
    // and does not fall back to it.
    QTest::newRow("--config without the key: defaults") << sample << QString("") << QStringList{} << false << QString();
    QTest::newRow("--set over --config") << QString() << sample << QStringList{"sites/site56=" + kElsewhere} << false
                                         << QString();
    // A refused --set value falls back to the default, not to the sample base that the own file
    // holds.
    QTest::newRow("--set with a bad address: default, said once")
        << sample << QString() << QStringList{"sites/site56=ftp://x.test/"} << false
        << "reelgather: ignoring sites/site56 in --set: not an absolute http or https address\n";
    // The tag matters: precedence() adds the network flags only to a row whose name starts with
    // "network". The base from the file must stay in force beside them.
    QTest::newRow("network flags are settings too") << sample << QString() << QStringList{} << true << QString();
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
        // Turns the empty marker into the null that writeIni() expects; passed on as it is, it
        // would write a site56 line with an empty value.
        QVERIFY(writeIni(config, configFile.isEmpty() ? QString() : fill(configFile)));
        args << "--config" << config;
    }
    // Row order is kept on the command line, which the row about the last --set relies on.
    for (const QString &s : sets)
        args << "--set" << fill(s);
    if (QByteArray(QTest::currentDataTag()).startsWith("network"))
        args << "--connections"
             << "4"
             << "--retries"
             << "0"
             << "--pause"
             << "0";
    args << m_server.sampleSet().sample(kKey)->sampleAddress;

    const Run r = run(args, home.path());
    // Two episode pages of the sample album give no real address: they are left out.
    QCOMPARE(r.status, 3);
    const QString why
        = whyLine(r, "reelgather.56", QString(warning).replace("{file}", configFile.isNull() ? own : config));
    QVERIFY2(why.startsWith("2 episode(s) left out"), r.err.constData());
    const QString expected = m_server.sampleSet().run(kKey, "采集")->box("Text6")->text;
    const QString out = QString::fromUtf8(r.out);
    if (sampleBaseUsed) {
        QCOMPARE(out, expected);
    } else {
        // The sample base stays in every real address: another base was deleted.
        QVERIFY(!out.isEmpty());
        // The address follows the dollar sign, so the base goes back in right after it: an
        // expected "title$path" becomes "title$" + m_base + "path". This holds as long as the
        // expected text has no other dollar sign.
        QCOMPARE(out, QString(expected).replace("$", "$" + m_base));
    }
}

void TestSettings::mistakes_data()
{
    QTest::addColumn<QByteArray>("file");  // reelgather.ini after its [sites] site56
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");  // {file}: the settings file's path
    QTest::newRow("--set network/connections=99 refused as --connections 99")
        << QByteArray() << QStringList{"network/connections=99"} << 1
        << "episodelines: --set network/connections wants a whole number from 1 to 8, not \"99\"\n";
    QTest::newRow("--set network/retries=x refused")
        << QByteArray() << QStringList{"network/retries=x"} << 1
        << "episodelines: --set network/retries wants a whole number from 0 to 5, not \"x\"\n";
    // Two different values for one unknown key give a single message, and the run still goes on to
    // status 0; the two rows above stop with 1.
    QTest::newRow("--set of an unknown group, told once")
        << QByteArray() << QStringList{"site/site56=x", "site/site56=y"} << 0
        << "episodelines: --set site/site56: reelgather reads no group [site]; it changes nothing\n";
    QTest::newRow("--set of an unknown key, told once")
        << QByteArray() << QStringList{"sites/site57=x"} << 0
        << "episodelines: --set sites/site57: [sites] of reelgather has no key site57; it changes nothing\n";
    // This text is appended below the [sites] line, so site57 lands in [sites] before [network]
    // opens. The messages are expected with network first, the reverse of the order in the file.
    QTest::newRow("unknown key of a known group in the file, told once")
        << QByteArray("site57=x\n[network]\nconection=2\n") << QStringList{} << 0
        << "reelgather: ignoring network/conection in {file}: no such setting\n"
           "reelgather: ignoring sites/site57 in {file}: no such setting\n";
    QTest::newRow("a bad value of the file names the file")
        << QByteArray("[network]\npause=-1\n") << QStringList{} << 0
        << "reelgather: ignoring network/pause in {file}: not a whole number from 0 to 10000; using 0\n";
    QTest::newRow("a bad value of --set names --set")
        << QByteArray() << QStringList{"markers.site56/episodeLine=a\nb"} << 0
        << "reelgather: ignoring markers.site56/episodeLine in --set: it holds a line break, and the collector reads "
           "its page line by line; using the default\n";
}

// Each mistake in the settings is told once, naming where the value came from.
void TestSettings::mistakes()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, sets);
    QFETCH(int, status);
    QFETCH(QString, err);
    QTemporaryDir home;
    const QString own = home.filePath("reelgather.ini");
    QFile f(own);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A valid base comes first, so the only mistakes in a run are those of its row.
    QVERIFY(f.write("[sites]\nsite56=" + m_base.toUtf8() + "\n" + file) > 0);
    // Puts the buffered text on disk before the run reads it; f itself lives until the end of the
    // function, too late for that.
    f.close();
    QStringList args{"reelgather.56"};
    for (const QString &s : sets)
        args << "--set" << s;
    args << m_server.sampleSet().sample(kKey)->sampleAddress;
    const Run r = run(args, home.path());
    // Comparing the whole text is what checks "once": a repeated or additional message fails the
    // row.
    QCOMPARE(QString::fromUtf8(r.err), QString(err).replace("{file}", own));
    QCOMPARE(r.status, status);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

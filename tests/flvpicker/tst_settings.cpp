// The four base addresses from flvpicker.ini: defaults where the file is silent or
// wrong, and what is wrong told once on standard error.

#include "flvpicker/ansi.h"
#include "flvpicker/settings.h"
#include "flvpicker/sites.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace flvpicker;

// Each row of load() writes one settings file into a folder of its own, loads it twice and
// compares the four addresses and the lines on standard error. mendedFileIsReadAgain() then
// rewrites a single path to see a second load take up the change.
class TstSettings : public QObject {
    Q_OBJECT

    const QString m_configHome = qEnvironmentVariable("XDG_CONFIG_HOME");

    // A folder of its own per case: QSettings caches files by path, and each problem
    // is told once per process.
    QString useFolder(const QString &name)
    {
        QString clean = name;
        // Built on the value saved in m_configHome, not on the variable as it stands, so the
        // folders of successive cases do not nest.
        const QString dir = m_configHome + QStringLiteral("/")
            + clean.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        // Set before the path is asked for below, which has to lie in the new folder.
        qputenv("XDG_CONFIG_HOME", dir.toUtf8());
        QDir().mkpath(dir);
        return settingsfile::path(QStringLiteral("flvpicker"));
    }

private slots:
    void load_data();
    void load();
    void mendedFileIsReadAgain();
};

void TstSettings::load_data()
{
    QTest::addColumn<QByteArray>("ini");        // nothing written when empty; "<folder>": a folder at the path
    QTest::addColumn<QStringList>("expected");  // sixroom, shuangtv, tudou, site56
    QTest::addColumn<QStringList>("told");      // lines on standard error, {path} for the file's path

    const QStringList defaults
        = {"http://www.6.cn/", "http://www.shuangtv.net/", "http://www.tudou.com/", "http://www.56.com/"};
    // arg() fills in the key here. {path} stays as text until load() knows the folder of its row.
    const QString bad = QStringLiteral("flvpicker: ignoring sites/%1 in {path}: not an absolute http or https address");
    const QStringList badTudou = {bad.arg("tudou")};
    const QStringList malformed = {"flvpicker: ignoring {path}: not a valid settings file; using the defaults"};

    QTest::newRow("no file") << QByteArray() << defaults << QStringList();
    QTest::newRow("good values kept, in the code page")
        << QByteArray("[sites]\nsixroom=http://six.test/\nshuangtv=https://s.test/\ntudou=http://t.test:8080/\n"
                      "site56=http://f.test/中文/\n")
        << QStringList{"http://six.test/", "https://s.test/", "http://t.test:8080/",
                       QStringLiteral("http://f.test/中文/")}
        << QStringList();
    // A key with nothing after it counts as silence: the default holds and no line is told.
    QTest::newRow("empty value") << QByteArray("[sites]\ntudou=\n") << defaults << QStringList();
    // One broken line discards the whole file, so the good tudou address above it is not kept
    // either.
    QTest::newRow("malformed: unterminated group")
        << QByteArray("[sites]\ntudou=http://t.test/\n[sites\nsite56=http://f.test/\n") << defaults << malformed;
    // The length is given because the bytes hold NULs: without it the array would end at the first
    // one, after 8 of the 18 bytes.
    QTest::newRow("malformed: binary garbage")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << defaults << malformed;
    QTest::newRow("malformed: garbage after good keys")
        << QByteArray("[sites]\ntudou=http://t.test/\n\x01\x02\x03\n") << defaults << malformed;
    QTest::newRow("cannot be read: a folder at the path")
        << QByteArray("<folder>") << defaults
        << QStringList{"flvpicker: ignoring {path}: cannot be read; using the defaults"};
    QTest::newRow("file:///etc/passwd") << QByteArray("[sites]\ntudou=file:///etc/passwd\n") << defaults << badTudou;
    QTest::newRow("ftp://x/") << QByteArray("[sites]\ntudou=ftp://x/\n") << defaults << badTudou;
    QTest::newRow("javascript:alert(1)") << QByteArray("[sites]\ntudou=javascript:alert(1)\n") << defaults << badTudou;
    QTest::newRow("relative www.x.com/") << QByteArray("[sites]\ntudou=www.x.com/\n") << defaults << badTudou;
    QTest::newRow("empty host http://") << QByteArray("[sites]\ntudou=http://\n") << defaults << badTudou;
    // The inner quotes keep the space, which QSettings would trim from an unquoted value.
    QTest::newRow("leading space") << QByteArray("[sites]\ntudou=\" http://t.test/\"\n") << defaults << badTudou;
    QTest::newRow("bad ones beside good ones")
        << QByteArray("[sites]\nsixroom=HTTP://six.test/\nshuangtv=https:///x\ntudou=http://t.test/\n"
                      "site56=mailto:a@b.test\n")
        << QStringList{"HTTP://six.test/", "http://www.shuangtv.net/", "http://t.test/", "http://www.56.com/"}
        << QStringList{bad.arg("shuangtv"), bad.arg("site56")};
}

void TstSettings::load()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, told);

    const QString path = useFolder(QString::fromUtf8(QTest::currentDataTag()));
    // An earlier run may have left a file or a folder at this path, so both kinds are cleared.
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (ini == "<folder>") {
        QVERIFY(QDir().mkpath(path));
    } else if (!ini.isEmpty()) {
        // The file closes at the end of this block, so its bytes are on disk before the first
        // load.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    // Started before the first load, so that the lines of both loads land in it.
    testsupport::StderrCapture capture;
    const SiteSettings s = SiteSettings::load();
    // Every run loads them again; the problems are not told again.
    const SiteSettings again = SiteSettings::load();
    const QList<QByteArray> lines = capture.linesStartingWith("flvpicker:");

    // base() gives GBK bytes, so the expected texts are converted before they are compared.
    QList<QByteArray> want;
    for (const QString &e : expected)
        want.append(toGbk(e));
    QCOMPARE((QList<QByteArray>{s.base(SiteId::SixRoom), s.base(SiteId::ShuangTV), s.base(SiteId::Tudou),
                                s.base(SiteId::Site56)}),
             want);
    QCOMPARE((QList<QByteArray>{again.base(SiteId::SixRoom), again.base(SiteId::ShuangTV), again.base(SiteId::Tudou),
                                again.base(SiteId::Site56)}),
             want);
    QStringList toldLines;
    for (const QByteArray &line : lines)
        toldLines.append(QString::fromLocal8Bit(line));
    told.replaceInStrings(QStringLiteral("{path}"), path);
    QCOMPARE(toldLines, told);
    QFile::remove(path);
    QDir(path).removeRecursively();
    qputenv("XDG_CONFIG_HOME", m_configHome.toUtf8());
}

// The fault is remembered only while the file stays as it was.
void TstSettings::mendedFileIsReadAgain()
{
    const testsupport::StderrCapture quiet;
    const QString path = useFolder(QStringLiteral("mended"));
    // QVERIFY returns only from the lambda when the file cannot be opened, not from the test
    // around it.
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write("[sites]\ntudou=http://t.test/\n[sites\n");
    QCOMPARE(SiteSettings::load().base(SiteId::Tudou), QByteArray("http://www.tudou.com/"));
    write("[sites]\ntudou=http://mended.test/\n");
    QCOMPARE(SiteSettings::load().base(SiteId::Tudou), QByteArray("http://mended.test/"));
    QFile::remove(path);
    qputenv("XDG_CONFIG_HOME", m_configHome.toUtf8());
}

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"

// The progress line is drawn only where standard error is a terminal: under a
// pseudo-terminal it appears and is cleared at the end; on a pipe, or with --quiet,
// standard error stays empty.

#include "runner.h"

#include "samplesites/samplesites.h"
#include "samplesites/server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace episodelinestest;

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void underTerminal_data();
    void underTerminal();
    void totalKnown();
    void onPipe();

private:
    samplesites::SampleServer m_server;
    QTemporaryDir m_config;
};

namespace {

struct PtyRun {
    int status = -1;
    QByteArray terminal;  // what the run wrote to the terminal (its standard error)
    QByteArray out;       // its standard output, sent to a file
};

// Runs episodelines with standard error (and input) on a pseudo-terminal and
// standard output into a file.
PtyRun runUnderTerminal(const QStringList &args, const QString &configHome, const QString &outFile,
                        const QString &inFile = QString())
{
    PtyRun r;
    QList<QByteArray> argBytes{QFile::encodeName(executable())};
    for (const QString &a : args)
        argBytes << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outFile);
    const QByteArray home = QFile::encodeName(configHome);
    const QByteArray in = QFile::encodeName(inFile);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return r;
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            _exit(120);
        dup2(fd, STDOUT_FILENO);
        ::close(fd);
        if (!in.isEmpty()) {
            const int infd = ::open(in.constData(), O_RDONLY);
            if (infd < 0)
                _exit(122);
            dup2(infd, STDIN_FILENO);
            ::close(infd);
        }
        setenv("XDG_CONFIG_HOME", home.constData(), 1);
        execv(argv[0], argv.data());
        _exit(121);
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            r.terminal.append(buf, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // EIO once the child has closed its side
    }
    ::close(master);
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        r.out = f.readAll();
    return r;
}

const samplesites::SiteKey kKey{samplesites::Program::Clipharvest, "site56"};

}  // namespace

void TestProgress::initTestCase()
{
    QString error;
    QVERIFY2(m_server.start(0, &error), qPrintable(error));
    QVERIFY2(!samplesites::writeSettings(m_config.path(), m_server.base(), &error).isEmpty(), qPrintable(error));
}

void TestProgress::underTerminal_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("progress") << false;
    QTest::newRow("--quiet") << true;
}

void TestProgress::underTerminal()
{
    QFETCH(bool, quiet);
    QTemporaryDir dir;
    QStringList args{"clipharvest.56"};
    if (quiet)
        args << "--quiet";
    args << m_server.sampleSet().sample(kKey)->sampleAddress;
    const PtyRun r = runUnderTerminal(args, m_config.path(), dir.filePath("out.txt"));
    QCOMPARE(r.status, 0);
    // Standard output is untouched by the display.
    QCOMPARE(QString::fromUtf8(r.out), m_server.sampleSet().run(kKey, "正序")->box("Text3")->text);
    if (quiet) {
        QCOMPARE(r.terminal, QByteArray());
        return;
    }
    // One line redrawn in place, then cleared; after it the line that sums the run up.
    QVERIFY2(r.terminal.startsWith("\rpages 1, episodes 0"), r.terminal.constData());
    const qsizetype cleared = r.terminal.lastIndexOf("\r\x1b[K");
    QVERIFY2(cleared > 0, r.terminal.constData());
    QVERIFY(!r.terminal.left(cleared).contains('\n'));
    const QStringList lines = m_server.sampleSet().run(kKey, "正序")->box("Text3")->lines;
    const QString summary = QString::fromUtf8(r.terminal.mid(cleared + 4));
    const QRegularExpression shape(QStringLiteral("^(\\d+) episodes, 0 failure lines, \\d+\\.\\d s\r?\n$"));
    const QRegularExpressionMatch m = shape.match(summary);
    QVERIFY2(m.hasMatch(), qPrintable(summary));
    QCOMPARE(m.captured(1).toInt(),
             std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) { return !l.isEmpty(); }));
}

// A 生成 step knows its total before it fetches: the line says "of" how many.
void TestProgress::totalKnown()
{
    QTemporaryDir dir;
    QFile in(dir.filePath("in.txt"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    const samplesites::ExpectedRun *forward = m_server.sampleSet().run(kKey, "正序");
    in.write(forward->box("Text3")->text.toUtf8());
    in.close();
    const samplesites::ExpectedRun *gen = m_server.sampleSet().run(kKey, "生成");
    const PtyRun r = runUnderTerminal({"clipharvest.56-keys"}, m_config.path(), dir.filePath("out.txt"), in.fileName());
    QCOMPARE(r.status, 3);  // the sample album has removed episodes
    QCOMPARE(QString::fromUtf8(r.out), gen->box("Text4")->text);
    const QByteArray first = "\rpages 0, episodes 0/" + QByteArray::number(gen->box("Text4")->lines.size());
    QVERIFY2(r.terminal.startsWith(first), r.terminal.constData());
    // The line is cleared before the line that says why the status is 3.
    const qsizetype cleared = r.terminal.lastIndexOf("\r\x1b[K");
    QVERIFY2(cleared > 0, r.terminal.constData());
    QVERIFY2(r.terminal.mid(cleared + 4).startsWith("clipharvest.56-keys: 2 failure line(s)"), r.terminal.constData());
}

void TestProgress::onPipe()
{
    const Run r = run({"clipharvest.56", m_server.sampleSet().sample(kKey)->sampleAddress}, m_config.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(!r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"

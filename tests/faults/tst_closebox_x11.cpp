// The close box of each program's window during a wait, on a real X server: the
// test is the window manager, and sends the window the WM_DELETE_WINDOW message a
// window manager sends when the user clicks the close box. The program must end, with
// status 0 and nothing on standard error, long before the page it waits for comes
// (60 s), and also while a listing chain that never ends keeps it fetching.
// The window runs in a child process on the test's own Xvfb, with the xcb backend.

#include "faultserver.h"
#include "timing.h"
#include "xdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

using testsupport::Fault;
using testsupport::FaultServer;
using testsupport::Misbehaviour;

namespace {

// The page every wait is for comes this late; a close that waited for it would show.
constexpr int kPageDelayMs = 60000;
// The program must end well before that: the promise is a second, this bound is five,
// widened for the sanitizer build (and still well below the page's delay).
const qint64 kEndWithinMs = testsupport::scaledMs(5000);

}  // namespace

class TstCloseBoxX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Xvfb> x;
    std::unique_ptr<testsupport::XHands> hands;
    FaultServer server;

private slots:
    void initTestCase()
    {
        x = std::make_unique<testsupport::Xvfb>();
        QVERIFY2(x->ok(), qPrintable(x->error()));
        hands = std::make_unique<testsupport::XHands>(x->display());
        QVERIFY(hands->ok());
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    }

    void closeBoxDuringAWait_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("chain");  // > 0: an endless listing chain, closed after this many pages
        QTest::newRow("flvpicker, a list page on its way") << "flvpicker"
                                                           << "youku/playlist_show/id_51.html" << 0;
        QTest::newRow("clipharvest 新浪博客, an album page on its way") << "clipharvest-sina"
                                                                        << "a/1215459.html" << 0;
        QTest::newRow("clipharvest 优酷 生成, an episode page on its way") << "clipharvest-generate"
                                                                           << "v_show/id_a.html" << 0;
        QTest::newRow("reelgather 优酷, a listing page on its way") << "reelgather"
                                                                    << "playlist_show/id_750026.html" << 0;
        QTest::newRow("reelgather 优酷, a listing chain without end") << "reelgather"
                                                                      << "playlist_show/id_9.html" << 5;
    }

    void closeBoxDuringAWait()
    {
        QFETCH(QString, program);
        QFETCH(QString, path);
        QFETCH(int, chain);
        server.clear();
        Misbehaviour m;
        m.fault = Fault::NoAnswer;
        m.holdMs = kPageDelayMs;
        server.setFault("*", m);
        if (chain > 0) {
            // Each listing page names the next one and lists no episode, so the listing
            // pass goes on for as long as the site lets it.
            for (int n = 1; n <= 20000; ++n)
                server.serve(
                    QStringLiteral("/playlist_show/id_9_orderby_9_page_%1.html").arg(n).toLatin1(),
                    QStringLiteral("<html>\r\n<a href=\"/playlist_show/id_9_orderby_9_page_%1.html\">下一页</a>\r\n")
                        .arg(n + 1)
                        .toUtf8());
        }

        QProcess probe;
        probe.setProgram(QStringLiteral(CLOSEPROBE));
        probe.setArguments({program, server.url(path), QStringLiteral("wm")});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x->display()));
        probe.setProcessEnvironment(environment);
        probe.start();
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForReadyRead(30000));
        const QList<QByteArray> running = probe.readLine().trimmed().split(' ');
        QCOMPARE(running.value(0), QByteArray("running"));
        bool isNumber = false;
        const quint32 window = running.value(1).toUInt(&isNumber);
        QVERIFY(isNumber && window != 0);
        // The run waits on the server (or, on the chain, has gone some pages along it).
        QTRY_VERIFY_WITH_TIMEOUT(server.targets().size() >= std::max(1, chain), 30000);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(hands->closeBox(window));
        const bool ended = probe.waitForFinished(kPageDelayMs);
        const qint64 took = clock.elapsed();
        if (!ended) {
            probe.kill();
            probe.waitForFinished();
        }
        qInfo("%s: ended %lld ms after the close box", QTest::currentDataTag(), static_cast<long long>(took));
        QVERIFY2(ended, "the program did not end after its close box was clicked");
        const QByteArray errors = probe.readAllStandardError();
        // A crash, a sanitizer's report, a control the probe could not find (3).
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 qPrintable(QStringLiteral("status %1: ").arg(probe.exitCode()) + QString::fromLocal8Bit(errors)));
        QVERIFY2(took < kEndWithinMs, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TstCloseBoxX11)
#include "tst_closebox_x11.moc"

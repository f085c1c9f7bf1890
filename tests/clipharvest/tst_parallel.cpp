// The window's runs through the fetch engine, against the sample sites on a server that
// answers every address after a delay of its own (so that with several connections the
// answers come back out of order): with four connections every box ends as with one,
// failure lines included and in their places, and the same addresses are fetched; an
// episode page whose reply breaks off is tried again, and with no retries it leaves
// its failure line where the page's line belongs. And a run paints only while it
// waits for the network, never from a line it has just put in a box.

#include "samplewindow.h"
#include "startlog.h"
#include "settingsfile/settingsfile.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"

#include <QAbstractEventDispatcher>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <memory>

using cliptest::Outcome;
using cliptest::runInWindow;
using cliptest::Sample;
using samplesites::ExpectedRun;
using samplesites::Program;
using samplesites::SiteKey;

namespace {

// Counts the paints of the widgets it watches, and the forced ones apart: a paint the
// window makes in the run's wait hook comes after the hook woke the event loop; a
// paint forced by the line just put into the box (the box's or the bar's repaint(),
// which QProgressBar::setValue makes by itself) comes after that line without the
// event loop in between.
class PaintWatch final : public QObject {
public:
    int paints = 0;
    int forced = 0;
    bool changedSinceAwake = false;
    // The box the run fills and its lines at the end: once they are all in, the run
    // has nothing left to fetch, and the window shows its end at once.
    const uikit::TextBox *box = nullptr;
    qsizetype lines = 0;

    PaintWatch()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                [this] { changedSinceAwake = false; });
    }
    void changed() { changedSinceAwake = true; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (changedSinceAwake && (!box || box->lines().size() < lines))
                ++forced;
        }
        return false;
    }
};

QList<QByteArray> sorted(QList<QByteArray> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

const QList<SiteKey> kSites = {{Program::Clipharvest, QStringLiteral("site56")},
                               {Program::Clipharvest, QStringLiteral("tudou")},
                               {Program::Clipharvest, QStringLiteral("sina")},
                               {Program::Clipharvest, QStringLiteral("youku")}};

}  // namespace

Q_DECLARE_METATYPE(SiteKey)

class TstParallel : public QObject {
    Q_OBJECT

    QStringList m_messages;

private slots:
    void initTestCase()
    {
        uikit::setMessageHook([this](QWidget *, const QString &text, const QString &) { m_messages.append(text); });
    }
    void init() { m_messages.clear(); }
    void cleanup() { settingsfile::clearOverrides(); }

    void fourConnectionsGiveTheBoxesOfOne_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("option");
        const samplesites::SampleSet set = samplesites::buildSampleSet(QStringLiteral("http://127.0.0.1:1/"));
        for (const SiteKey &key : kSites)
            for (const ExpectedRun *run : set.runsOf(key))
                QTest::newRow(qPrintable(run->id())) << key << run->command << run->option;
    }
    void fourConnectionsGiveTheBoxesOfOne()
    {
        QFETCH(SiteKey, key);
        QFETCH(QString, command);
        QFETCH(QString, option);

        Outcome one, four;
        bool fetchesEpisodes = false;
        {
            Sample sample(key);
            const ExpectedRun *run = sample.set.run(key, command, option);
            QVERIFY(run);
            // The failure lines of the sample's removed pages are among the lines.
            fetchesEpisodes = !run->removedFetches.isEmpty();
            one = runInWindow(sample, *run, QStringLiteral("1"), QStringLiteral("2"));
            // With one connection: the sample's own boxes, and its addresses in order.
            for (const samplesites::ExpectedBox &box : run->boxes)
                QCOMPARE(one.boxes.value(box.name), box.text);
            QList<QByteArray> fetches;
            for (const QString &address : run->fetches)
                fetches.append(sample.target(address));
            QVERIFY(one.targets.size() >= fetches.size());
            QCOMPARE(one.targets.mid(one.targets.size() - fetches.size()), fetches);
        }
        {
            Sample sample(key);
            four = runInWindow(sample, *sample.set.run(key, command, option), QStringLiteral("4"), QStringLiteral("2"));
        }
        // The two runs had servers of their own, on ports of their own: compare them
        // with the port taken out.
        const auto portless = [](QMap<QString, QString> boxes) {
            static const QRegularExpression port(QStringLiteral("127\\.0\\.0\\.1:\\d+/"));
            for (QString &text : boxes)
                text.replace(port, QStringLiteral("127.0.0.1/"));
            return boxes;
        };
        QCOMPARE(one.mostAtOnce, 1);
        if (fetchesEpisodes) {
            QVERIFY2(four.mostAtOnce > 1, "four connections never had two requests at once");
        }
        QCOMPARE(portless(four.boxes), portless(one.boxes));
        QCOMPARE(sorted(four.targets), sorted(one.targets));
        QVERIFY(m_messages.isEmpty());
    }

    void brokenEpisodePageIsTriedAgain_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("retries");
        for (const char *retries : {"2", "0"}) {
            QTest::newRow(qPrintable(QStringLiteral("56 生成, retries=%1").arg(QLatin1String(retries))))
                << SiteKey{Program::Clipharvest, QStringLiteral("site56")} << QStringLiteral("Text4")
                << QString::fromLatin1(retries);
            QTest::newRow(qPrintable(QStringLiteral("优酷 生成, retries=%1").arg(QLatin1String(retries))))
                << SiteKey{Program::Clipharvest, QStringLiteral("youku")} << QStringLiteral("Text24")
                << QString::fromLatin1(retries);
        }
    }
    void brokenEpisodePageIsTriedAgain()
    {
        QFETCH(SiteKey, key);
        QFETCH(QString, box);
        QFETCH(QString, retries);

        Sample sample(key);
        const ExpectedRun *run = sample.set.run(key, QStringLiteral("生成"));
        QVERIFY(run);
        // An episode page in the middle of the run, one that is there: its first
        // attempt breaks off, the second one is answered.
        qsizetype faulty = run->fetches.size() / 2;
        while (run->removedFetches.contains(run->fetches[faulty]))
            ++faulty;
        const QString address = run->fetches[faulty];
        const QByteArray target = sample.target(address);
        testsupport::PacedReply broken;
        // Closed halfway through the body: a reset of a request on a kept-alive
        // connection is sent again by the transfer library itself, before any retry
        // of ours, so it would not tell whether ours happened.
        broken.kind = testsupport::PacedReply::Kind::CloseMidBody;
        broken.body = sample.set.routes.find(target)->body;
        broken.faultyAttempts = 1;
        sample.server.route(target, broken);

        const Outcome got = runInWindow(sample, *run, QStringLiteral("4"), retries);
        QString want = run->box(box)->text;
        if (retries == QLatin1String("0")) {
            QCOMPARE(sample.server.attempts(target), 1);
            // The page's own line, and that one only, is the failure line.
            QStringList lines = want.split(QStringLiteral("\r\n"));
            QCOMPARE(lines.size(), run->fetches.size() + 1);
            QVERIFY(lines[faulty] != QString::fromUtf16(samplesites::failure::kOpenByHand) + address);
            lines[faulty] = QString::fromUtf16(samplesites::failure::kOpenByHand) + address;
            want = lines.join(QStringLiteral("\r\n"));
        } else {
            QCOMPARE(sample.server.attempts(target), 2);
            for (const samplesites::ExpectedBox &b : run->boxes)
                QCOMPARE(got.boxes.value(b.name), b.text);
        }
        QCOMPARE(got.boxes.value(box), want);
        QVERIFY(m_messages.isEmpty());
    }

    // The engine of a command keeps [network] pause between the starts of two of its
    // requests, with four connections too.
    void pauseBetweenRequests()
    {
        const SiteKey key{Program::Clipharvest, QStringLiteral("site56")};
        Sample sample(key);
        const ExpectedRun *run = sample.set.run(key, QStringLiteral("生成"));
        QVERIFY(run);
        settingsfile::setValueOverride(QStringLiteral("clipharvest"), QStringLiteral("network/pause"),
                                       QStringLiteral("40"));
        testsupport::StartLog log;
        const Outcome got = runInWindow(sample, *run, QStringLiteral("4"), QStringLiteral("2"));
        for (const samplesites::ExpectedBox &b : run->boxes)
            QCOMPARE(got.boxes.value(b.name), b.text);
        // The requests of 生成 itself: 正序 before it had an engine of its own. Their
        // starts as the engine counts them, in the order it made them.
        QSet<QByteArray> episodePages;
        for (const QString &address : run->fetches)
            episodePages.insert(sample.target(address));
        QList<std::chrono::steady_clock::time_point> starts;
        for (const testsupport::RequestStart &start : log.starts())
            if (episodePages.contains(sample.target(start.address)))
                starts.append(start.started);
        QCOMPARE(starts.size(), run->fetches.size());
        for (qsizetype i = 1; i < starts.size(); ++i) {
            const auto gap = std::chrono::duration_cast<std::chrono::microseconds>(starts[i] - starts[i - 1]);
            QVERIFY2(
                gap >= std::chrono::milliseconds(40),
                qPrintable(
                    QStringLiteral("requests %1 and %2: %3 ms apart").arg(i).arg(i + 1).arg(gap.count() / 1000.0)));
        }
    }

    void generatorPaintsOnlyWhileItWaits_data()
    {
        QTest::addColumn<SiteKey>("key");
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<QString>("connections");
        for (const char *connections : {"1", "4"}) {
            QTest::newRow(qPrintable(QStringLiteral("56 生成, connections=%1").arg(QLatin1String(connections))))
                << SiteKey{Program::Clipharvest, QStringLiteral("site56")}
                << QStringList{QStringLiteral("Text4"), QStringLiteral("ProgressBar1")}
                << QString::fromLatin1(connections);
            QTest::newRow(qPrintable(QStringLiteral("优酷 生成, connections=%1").arg(QLatin1String(connections))))
                << SiteKey{Program::Clipharvest, QStringLiteral("youku")}
                << QStringList{QStringLiteral("Text24"), QStringLiteral("ProgressBar1"), QStringLiteral("Label18")}
                << QString::fromLatin1(connections);
        }
    }
    void generatorPaintsOnlyWhileItWaits()
    {
        QFETCH(SiteKey, key);
        QFETCH(QStringList, watched);
        QFETCH(QString, connections);
        Sample sample(key);
        const ExpectedRun *run = sample.set.run(key, QStringLiteral("生成"));
        QVERIFY(run);
        PaintWatch watch;
        watch.lines = run->fetches.size();
        const Outcome got = runInWindow(sample, *run, connections, QStringLiteral("2"), [&](clipharvest::Form1 &form) {
            for (const QString &name : watched) {
                QWidget *w = form.findChild<QWidget *>(name);
                QVERIFY2(w, qPrintable(name));
                if (auto *box = qobject_cast<uikit::TextBox *>(w); box && box->plainTextEdit()) {
                    watch.box = box;
                    QObject::connect(box->plainTextEdit()->document(), &QTextDocument::contentsChanged, &watch,
                                     [&watch] { watch.changed(); });
                    w = box->plainTextEdit()->viewport();
                }
                w->installEventFilter(&watch);
            }
        });
        for (const samplesites::ExpectedBox &b : run->boxes)
            QCOMPARE(got.boxes.value(b.name), b.text);
        // The box and the bar moved while the run went on...
        QVERIFY2(watch.paints > 0, "nothing was painted during the run");
        // ...and none of it held back the run.
        QCOMPARE(watch.forced, 0);
    }
};

QTEST_MAIN(TstParallel)
#include "tst_parallel.moc"

// The window's runs through the fetch engine, against a sample album on a server that
// answers each address after a delay of its own: with several connections the boxes
// come out as with one, failure lines in their places; a connection that breaks is
// tried again; and the window's paints never hold the worker's next request.

#include "timing.h"
#include "flvpicker/tform1.h"
#include "pacedserver.h"
#include "samplesites.h"
#include "settingsfile/settingsfile.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

using samplesites::Program;
using samplesites::SiteKey;
using testsupport::PacedReply;

Q_DECLARE_METATYPE(PacedReply::Kind)

namespace {

constexpr int kEpisodes = 14;
constexpr int kPerPage = 5;  // three list pages at the paging sites

struct Boxes {
    QString memo1, memo2, edit1, edit3;
    bool operator==(const Boxes &) const = default;
};

}  // namespace

// Box by box, so that a difference shows where it is.
#define COMPARE_BOXES(actual, expected)                                                                                \
    do {                                                                                                               \
        const Boxes got_ = (actual), want_ = (expected);                                                               \
        QCOMPARE(got_.memo1, want_.memo1);                                                                             \
        QCOMPARE(got_.memo2, want_.memo2);                                                                             \
        QCOMPARE(got_.edit1, want_.edit1);                                                                             \
        QCOMPARE(got_.edit3, want_.edit3);                                                                             \
    } while (false)

class TstParallel : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::PacedServer> server;
    std::unique_ptr<samplesites::SampleSet> sample;
    QStringList messages;

    QString serverBase() const { return server->url(QString()); }

    // A fresh server for every run, so that its request log and attempt counts are the
    // run's own. Every address of the album answers after `delay(target)` ms; the
    // targets in `special` answer as they say.
    void serve(const std::function<int(const QByteArray &)> &delay, const QMap<QByteArray, PacedReply> &special = {})
    {
        server = std::make_unique<testsupport::PacedServer>();
        samplesites::AlbumSpec album;
        album.episodes = kEpisodes;
        album.perPage = kPerPage;
        sample = std::make_unique<samplesites::SampleSet>(
            samplesites::buildSampleSet(serverBase(), album, samplesites::sitesOf(Program::Flvpicker)));
        for (const QByteArray &target : sample->routes.targets()) {
            const samplesites::Page *page = sample->routes.find(target);
            PacedReply r;
            r.status = page->status;
            r.body = page->body;
            r.delayMs = delay(target);
            // A special reply without a body of its own brings the page once it behaves.
            PacedReply odd = special.value(target, r);
            if (odd.body.isEmpty())
                odd.body = r.body;
            server->route(target, odd);
        }
        // Given as overrides: a settings file rewritten within the same second with the
        // same size may be read from the process's cache of it.
        for (const samplesites::SiteSample &s : sample->samples)
            if (!s.settingsGroup.isEmpty())
                settingsfile::setValueOverride(QStringLiteral("flvpicker"), s.settingsGroup + u'/' + s.settingsKey,
                                               s.baseAddress);
    }

    void setNetwork(int connections, int retries)
    {
        const QString flv = QStringLiteral("flvpicker");
        settingsfile::setValueOverride(flv, QStringLiteral("network/connections"), QString::number(connections));
        settingsfile::setValueOverride(flv, QStringLiteral("network/retries"), QString::number(retries));
    }

    const samplesites::ExpectedRun &expectedRun(const QString &site) const
    {
        const samplesites::ExpectedRun *run
            = sample->run(SiteKey{Program::Flvpicker, site}, QString::fromUtf16(TForm1::kReadyCaption));
        if (!run)
            qFatal("no sample run for %s", qPrintable(site));
        return *run;
    }

    // One run of the site's sample, from a new window as the user starts it.
    Boxes runSite(const QString &site, TForm1 *keep = nullptr)
    {
        const samplesites::SiteSample *s = sample->sample(SiteKey{Program::Flvpicker, site});
        if (!s)
            qFatal("no sample for %s", qPrintable(site));
        std::unique_ptr<TForm1> owned;
        TForm1 *w = keep;
        if (!w) {
            owned = std::make_unique<TForm1>();
            w = owned.get();
        }
        w->show();
        QGuiApplication::clipboard()->setText(s->sampleAddress);
        for (QRadioButton *r : w->findChildren<QRadioButton *>())
            if (r->text() == s->label)
                r->click();
        // A window kept from an earlier run holds that run's last page address.
        uikit::control<QLineEdit>(w, "Edit1")->setText(s->sampleAddress);
        const samplesites::ExpectedRun &run = expectedRun(site);
        uikit::control<QLineEdit>(w, "Edit3")->setText(run.pageCount);
        QSignalSpy ready(w, &TForm1::analyzeReady);
        uikit::control<QPushButton>(w, "Button1")->click();
        if (!ready.wait(60000))
            qWarning("the run did not end");
        // Each run has a server of its own: its port is no part of what is compared.
        auto shown = [this](QString text) { return text.replace(serverBase(), QStringLiteral("{S}")); };
        return {shown(uikit::control<uikit::TextBox>(w, "Memo1")->text()),
                shown(uikit::control<uikit::TextBox>(w, "Memo2")->text()),
                shown(uikit::control<QLineEdit>(w, "Edit1")->text()),
                shown(uikit::control<QLineEdit>(w, "Edit3")->text())};
    }

    // The sample's own expectation of the episode-line box.
    QString expectedMemo2(const QString &site) const
    {
        for (const samplesites::ExpectedBox &b : expectedRun(site).boxes)
            if (b.name == QLatin1String("Memo2"))
                return b.lines.isEmpty() ? QString() : b.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        return QString();
    }

    static QList<QByteArray> sorted(QList<QByteArray> l)
    {
        std::sort(l.begin(), l.end());
        return l;
    }

    // The target of the site's first episode page: right after the first list page
    // (Youku reads its typed address first). The first episode is never a removed one.
    QByteArray firstEpisode(const QString &site) const
    {
        const samplesites::ExpectedRun &run = expectedRun(site);
        const qsizetype at = site == QLatin1String("youku") ? 2 : 1;
        if (run.fetches.size() <= at || run.removedFetches.contains(run.fetches[at]))
            return {};
        return sample->routes.targetOf(run.fetches[at]);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        uikit::setMessageHook(
            [this](QWidget *, const QString &text, const QString &caption) { messages.append(caption + u'|' + text); });
    }
    void cleanup()
    {
        settingsfile::clearOverrides();
        messages.clear();
    }
    void cleanupTestCase()
    {
        QTRY_COMPARE_WITH_TIMEOUT(flvpicker::activeRuns(), 0, 30000);
        uikit::setMessageHook({});
    }

    void outOfOrderAnswersSameBoxes_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("episodePages");
        for (const char *s : {"youku", "sixroom", "shuangtv", "site56", "oouu"})
            QTest::newRow(s) << QString::fromLatin1(s) << true;
        for (const char *s : {"tudou", "sina"})
            QTest::newRow(s) << QString::fromLatin1(s) << false;
    }
    void outOfOrderAnswersSameBoxes()
    {
        QFETCH(QString, site);
        QFETCH(bool, episodePages);
        serve([](const QByteArray &) { return 0; });
        setNetwork(1, 2);
        const Boxes one = runSite(site);
        const QList<QByteArray> oneTargets = server->targets();
        QCOMPARE(one.memo2, QString(expectedMemo2(site)).replace(serverBase(), QStringLiteral("{S}")));
        QVERIFY(messages.isEmpty());

        // Each address takes its own time: later episode pages often come back first.
        QRandomGenerator random(20261221);
        QHash<QByteArray, int> delays;
        serve([&](const QByteArray &t) { return delays[t] = int(random.bounded(40)); });
        setNetwork(4, 2);
        const Boxes four = runSite(site);
        COMPARE_BOXES(four, one);
        QCOMPARE(sorted(server->targets()), sorted(oneTargets));
        if (episodePages)
            QVERIFY2(server->mostAtOnce() > 1, "the episode pages never travelled together");
        QVERIFY(messages.isEmpty());
    }

    void brokenConnectionRetried_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<PacedReply::Kind>("fault");
        QTest::addColumn<int>("connections");
        for (const char *s : {"youku", "site56", "oouu"}) {
            const QByteArray name(s);
            QTest::newRow(name + ", reset") << QString::fromLatin1(s) << PacedReply::Kind::Reset << 4;
            QTest::newRow(name + ", reset, one connection") << QString::fromLatin1(s) << PacedReply::Kind::Reset << 1;
            QTest::newRow(name + ", closed mid-body") << QString::fromLatin1(s) << PacedReply::Kind::CloseMidBody << 4;
            QTest::newRow(name + ", empty reply") << QString::fromLatin1(s) << PacedReply::Kind::Empty << 4;
        }
    }
    void brokenConnectionRetried()
    {
        QFETCH(QString, site);
        QFETCH(PacedReply::Kind, fault);
        QFETCH(int, connections);

        serve([](const QByteArray &) { return 5; });
        setNetwork(connections, 2);
        const Boxes clean = runSite(site);
        const QByteArray victim = firstEpisode(site);
        QVERIFY(!victim.isEmpty());
        QCOMPARE(server->attempts(victim), 1);

        // The first attempt at one episode page breaks; the retry brings the page.
        PacedReply broken;
        broken.kind = fault;
        broken.delayMs = 5;
        broken.faultyAttempts = 1;
        serve([](const QByteArray &) { return 5; }, {{victim, broken}});
        setNetwork(connections, 2);
        COMPARE_BOXES(runSite(site), clean);
        QCOMPARE(server->attempts(victim), 2);

        // Without retries the episode's failure line stands in its place, and only there.
        serve([](const QByteArray &) { return 5; }, {{victim, broken}});
        setNetwork(connections, 0);
        const Boxes once = runSite(site);
        QCOMPARE(server->attempts(victim), 1);
        const QStringList cleanLines = clean.memo2.split(QStringLiteral("\r\n"));
        const QStringList onceLines = once.memo2.split(QStringLiteral("\r\n"));
        QCOMPARE(onceLines.size(), cleanLines.size());
        QStringList differ;
        for (qsizetype i = 0; i < cleanLines.size(); ++i)
            if (cleanLines[i] != onceLines[i])
                differ.append(QStringLiteral("%1: %2").arg(i).arg(onceLines[i]));
        const QString failure = site == QLatin1String("youku")
            ? QString::fromUtf16(samplesites::failure::kDeletedOrError)
            : QString::fromUtf16(samplesites::failure::kDeleted);
        QCOMPARE(differ.size(), 1);
        QVERIFY2(differ[0].endsWith(QStringLiteral(": ") + failure), qPrintable(differ[0]));
        if (site != QLatin1String("oouu"))
            QCOMPARE(once.memo1, clean.memo1);
    }

    // The worker hands its lines to the window and goes on: a paint that takes as long
    // as it likes does not keep the next requests from going out.
    void paintDoesNotHoldTheWorker()
    {
        serve([](const QByteArray &) { return 10; });
        setNetwork(1, 2);
        const samplesites::ExpectedRun &run = expectedRun(QStringLiteral("youku"));
        const qsizetype all = run.fetches.size();

        TForm1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *memo2 = uikit::control<uikit::TextBox>(&w, "Memo2");
        // The first paint of the episode-line box after its first line waits until the
        // server has seen every request of the run (or gives up after a while).
        struct SlowPaint : QObject {
            uikit::TextBox *box;
            testsupport::PacedServer *server;
            qsizetype all;
            bool held = false;
            bool allSeenDuringPaint = false;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Paint && !held && !box->text().isEmpty()) {
                    held = true;
                    QElapsedTimer clock;
                    clock.start();
                    while (server->targets().size() < all && clock.elapsed() < 10000)
                        QThread::msleep(5);
                    allSeenDuringPaint = server->targets().size() >= all;
                }
                return QObject::eventFilter(o, e);
            }
        } slow;
        slow.box = memo2;
        slow.server = server.get();
        slow.all = all;
        memo2->plainTextEdit()->viewport()->installEventFilter(&slow);

        const Boxes got = runSite(QStringLiteral("youku"), &w);
        QVERIFY2(slow.held, "the box was never painted during the run");
        QVERIFY2(slow.allSeenDuringPaint, "the worker waited for the paint");
        QCOMPARE(got.memo2,
                 QString(expectedMemo2(QStringLiteral("youku"))).replace(serverBase(), QStringLiteral("{S}")));
        memo2->plainTextEdit()->viewport()->removeEventFilter(&slow);
    }

    // Closing the window gives up the requests in flight at once: flvpicker has no read
    // time-out, so a worker left waiting would wait as long as the server keeps quiet.
    void closeAbandonsWhatIsInFlight()
    {
        PacedReply hang;
        hang.kind = PacedReply::Kind::Hang;
        serve([](const QByteArray &) { return 0; });
        const samplesites::ExpectedRun &run = expectedRun(QStringLiteral("site56"));
        QMap<QByteArray, PacedReply> special;
        for (qsizetype i = 1; i < run.fetches.size(); ++i)
            special.insert(sample->routes.targetOf(run.fetches[i]), hang);
        serve([](const QByteArray &) { return 0; }, special);
        setNetwork(4, 2);
        {
            TForm1 w;
            w.show();
            QGuiApplication::clipboard()->setText(
                sample->sample(SiteKey{Program::Flvpicker, QStringLiteral("site56")})->sampleAddress);
            uikit::control<QRadioButton>(&w, "RadioButton5")->click();
            uikit::control<QLineEdit>(&w, "Edit3")->setText(QStringLiteral("1"));
            uikit::control<QPushButton>(&w, "Button1")->click();
            // The list page, then four episode pages at once, none of them answered.
            QTRY_COMPARE_WITH_TIMEOUT(server->targets().size(), 5, 30000);
            QCOMPARE(flvpicker::activeRuns(), 1);
            w.close();
            QTRY_COMPARE_WITH_TIMEOUT(flvpicker::activeRuns(), 0, int(testsupport::scaledMs(5000)));
            QCOMPARE(server->targets().size(), 5);
            QVERIFY(messages.isEmpty());
        }
    }

    // A changed [network] section takes effect at the next run of the same window.
    void networkReadAtEachRun()
    {
        serve([](const QByteArray &) { return 20; });
        setNetwork(1, 2);
        TForm1 w;
        const Boxes one = runSite(QStringLiteral("site56"), &w);
        // One connection each: a list page and an episode page at most.
        QVERIFY(server->mostAtOnce() <= 2);
        serve([](const QByteArray &) { return 20; });
        setNetwork(4, 2);
        COMPARE_BOXES(runSite(QStringLiteral("site56"), &w), one);
        QVERIFY(server->mostAtOnce() > 2);
    }
};

QTEST_MAIN(TstParallel)
#include "tst_parallel.moc"

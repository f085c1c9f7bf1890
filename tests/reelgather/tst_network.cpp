// The window's runs through the fetch engine: what [network] changes (how many pages
// travel at once, retries after a broken connection) and what it must not change (the
// boxes' text, the addresses fetched, where a failed page leaves its gap), and that
// the window paints while requests travel rather than at its yields.

#include "reelgather/form1.h"
#include "reelgather/sites.h"
#include "samplesites.h"
#include "startlog.h"
#include "uikit/control.h"
#include "uikit/textbox.h"

#include <pacedserver.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using reelgather::Form1;
using samplesites::Program;
using samplesites::SiteKey;
using testsupport::PacedReply;
using testsupport::PacedServer;
using uikit::TextBox;

Q_DECLARE_METATYPE(PacedReply::Kind)

namespace {

struct Tab {
    const char *command;
    QStringList boxes;
};

Tab tabOf(const QString &site)
{
    for (const reelgather::Site &row : reelgather::sites()) {
        if (site != QLatin1String(row.sampleSite))
            continue;
        Tab tab{row.controls.collectButton, {QLatin1String(row.controls.episodeLinesBox)}};
        if (row.controls.realAddressesBox)
            tab.boxes << QLatin1String(row.controls.realAddressesBox);
        return tab;
    }
    return {};
}

// One sample site of reelgather on a paced server of its own, the settings pointing at
// it. Every page of the run answers after a delay of its own, drawn from a fixed seed,
// so that pages fetched side by side come back out of order.
class PacedSite {
public:
    PacedSite(const QString &site, int maxDelayMs)
        : m_key{Program::Reelgather, site},
          m_set(samplesites::buildSampleSet(m_server.url(QString()), samplesites::AlbumSpec(), {m_key}))
    {
        m_sample = m_set.sample(m_key);
        m_run = m_set.run(m_key, QStringLiteral("采集"));
        if (!m_sample || !m_run)
            qFatal("no sample of reelgather %s", qPrintable(site));
        QString error;
        if (samplesites::writeSettings(configDir(), m_server.url(QString()), &error).isEmpty())
            qFatal("cannot write the settings: %s", qPrintable(error));
        QRandomGenerator random(1302);
        for (const QString &address : std::as_const(m_run->fetches)) {
            const samplesites::Page *page = m_set.routes.findAddress(address);
            if (!page)
                qFatal("no page for %s", qPrintable(address));
            PacedReply reply;
            reply.status = page->status;
            reply.body = page->body;
            reply.delayMs = maxDelayMs > 0 ? int(random.bounded(maxDelayMs + 1)) : 0;
            m_server.route(target(address), reply);
        }
    }

    static QString configDir() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

    static void setNetwork(int connections, int retries, int pauseMs = 0)
    {
        QSettings ini(configDir() + QStringLiteral("/reelgather.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("network/connections"), connections);
        ini.setValue(QStringLiteral("network/retries"), retries);
        ini.setValue(QStringLiteral("network/pause"), pauseMs);
        ini.sync();
    }

    QByteArray target(const QString &address) const { return m_set.routes.targetOf(address); }
    // The address of the episode page fetched as number n (from 0) of the episode pass,
    // picked among those the site still has.
    QString episodePage(int n) const
    {
        int seen = 0;
        for (qsizetype i = m_listing; i < m_run->fetches.size(); ++i) {
            const QString &a = m_run->fetches.at(i);
            if (!m_run->removedFetches.contains(a) && seen++ == n)
                return a;
        }
        return QString();
    }
    void setListingPages(qsizetype n) { m_listing = n; }

    // Makes a page misbehave for its first `attempts` requests (-1: always).
    void breakPage(const QString &address, PacedReply::Kind kind, int attempts)
    {
        const samplesites::Page *page = m_set.routes.findAddress(address);
        PacedReply reply;
        reply.kind = kind;
        reply.body = page->body;
        reply.faultyAttempts = attempts;
        m_server.route(target(address), reply);
    }

    // Runs the command in a new window and gives its boxes' text, in the tab's order.
    QStringList run(Form1 &w) const
    {
        const Tab tab = tabOf(m_key.site);
        uikit::control<QLineEdit>(&w, qPrintable(m_sample->addressBox))->setText(m_sample->sampleAddress);
        uikit::control<QPushButton>(&w, tab.command)->click();
        QStringList texts;
        for (const QString &box : tab.boxes)
            texts << uikit::control<TextBox>(&w, qPrintable(box))->text();
        return texts;
    }
    QStringList run() const
    {
        Form1 w;
        w.show();
        return run(w);
    }

    QStringList expected() const
    {
        QStringList texts;
        for (const QString &box : tabOf(m_key.site).boxes)
            texts << m_run->box(box)->text;
        return texts;
    }

    PacedServer &server() { return m_server; }
    const samplesites::ExpectedRun &expectedRun() const { return *m_run; }

    // The addresses asked for, each once: curl itself sends a request again, once, on
    // a fresh connection when a kept-alive one dies before any answer, so how often
    // depends on which connection a request happened to take.
    static QList<QByteArray> distinct(QList<QByteArray> t)
    {
        std::sort(t.begin(), t.end());
        t.erase(std::unique(t.begin(), t.end()), t.end());
        return t;
    }

private:
    PacedServer m_server;
    SiteKey m_key;
    samplesites::SampleSet m_set;
    const samplesites::SiteSample *m_sample = nullptr;
    const samplesites::ExpectedRun *m_run = nullptr;
    qsizetype m_listing = 0;
};

// The listing pages come first among a two-pass run's fetches: the ones before the
// first address that the episode box names.
qsizetype listingPages(const samplesites::ExpectedRun &run, const QString &episodes)
{
    for (qsizetype i = 0; i < run.fetches.size(); ++i) {
        const QString &a = run.fetches.at(i);
        for (const QString &line : episodes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (a.endsWith(line.section(QLatin1Char('$'), 1)))
                return i;
        }
    }
    return run.fetches.size();
}

// The real-address box without the lines of the episode whose page is at address.
QString withoutEpisode(const QString &episodes, const QString &real, const QString &address)
{
    QString title;
    for (const QString &line : episodes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (address.endsWith(line.section(QLatin1Char('$'), 1)))
            title = line.section(QLatin1Char('$'), 0, 0);
    }
    if (title.isEmpty())
        return QStringLiteral("<no episode line for %1>").arg(address);
    QStringList kept;
    for (const QString &line : real.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (!line.startsWith(title + QLatin1Char('$')))
            kept << line + QStringLiteral("\r\n");
    }
    return kept.join(QString());
}

}  // namespace

class TestNetwork : public QObject {
    Q_OBJECT

private slots:
    // The tests write the program's settings file: only into a directory of their own.
    void initTestCase() { QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty()); }

    // Four connections and pages that come back out of order give every box the text
    // of a one-connection run, from the same addresses; a page that cannot be had
    // leaves its gap where it was.
    void fourConnectionsGiveTheBoxesOfOne_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("brokenEpisode");  // -1: none; else reset for ever, no retries
        QTest::newRow("youku") << "youku" << -1;
        QTest::newRow("site56") << "site56" << -1;
        QTest::newRow("tudou") << "tudou" << -1;
        QTest::newRow("youku, one page reset") << "youku" << 5;
        QTest::newRow("site56, one page reset") << "site56" << 2;
    }
    void fourConnectionsGiveTheBoxesOfOne()
    {
        QFETCH(QString, site);
        QFETCH(int, brokenEpisode);
        PacedSite paced(site, 40);
        const QStringList good = paced.expected();
        QString broken;
        if (brokenEpisode >= 0) {
            paced.setListingPages(listingPages(paced.expectedRun(), good[0]));
            broken = paced.episodePage(brokenEpisode);
            QVERIFY(!broken.isEmpty());
            paced.breakPage(broken, PacedReply::Kind::Reset, -1);
        }
        const int retries = brokenEpisode >= 0 ? 0 : 2;

        PacedSite::setNetwork(1, retries);
        const QStringList one = paced.run();
        const QList<QByteArray> oneTargets = PacedSite::distinct(paced.server().targets());
        QCOMPARE(paced.server().mostAtOnce(), 1);

        PacedSite::setNetwork(4, retries);
        const QList<QByteArray> before = paced.server().targets();
        const QStringList four = paced.run();
        const QList<QByteArray> fourTargets = PacedSite::distinct(paced.server().targets().mid(before.size()));

        QCOMPARE(four, one);
        QCOMPARE(fourTargets, oneTargets);
        if (site != QLatin1String("tudou"))
            QVERIFY2(paced.server().mostAtOnce() > 1, "the episode pages never travelled side by side");

        if (broken.isEmpty()) {
            QCOMPARE(one, good);
        } else {
            // The broken episode keeps its line in the episode box; only its real
            // addresses are missing, between its neighbours'.
            QCOMPARE(one[0], good[0]);
            QVERIFY(one[1] != good[1]);
            QCOMPARE(one[1], withoutEpisode(good[0], good[1], broken));
        }
    }

    // A connection that breaks on an episode page is tried again, and the run's boxes
    // are those of a run without the fault; with no retries its gap stays in place.
    void retriesMendABrokenConnection_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<PacedReply::Kind>("kind");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("faulty");         // requests that misbehave
        QTest::addColumn<int>("leastAttempts");  // requests the broken page sees
        QTest::addColumn<int>("mostAttempts");
        // A kept-alive connection that dies before any answer makes curl itself send the
        // request once more, on another connection, without a try of ours. With one
        // connection that other one is a fresh connection, which curl never sends on
        // twice: breaking two requests then always takes a retry of ours to get the
        // page, and with no retries always leaves the gap. A reply cut off in its body
        // is never sent again by curl.
        QTest::newRow("youku, reset") << "youku" << PacedReply::Kind::Reset << 2 << 1 << 2 << 3 << 3;
        QTest::newRow("youku, empty reply") << "youku" << PacedReply::Kind::Empty << 2 << 1 << 2 << 3 << 3;
        QTest::newRow("site56, reset") << "site56" << PacedReply::Kind::Reset << 2 << 1 << 2 << 3 << 3;
        QTest::newRow("youku, reset, no retries") << "youku" << PacedReply::Kind::Reset << 0 << 1 << 2 << 1 << 2;
        QTest::newRow("site56, empty reply, no retries")
            << "site56" << PacedReply::Kind::Empty << 0 << 1 << 2 << 1 << 2;
        QTest::newRow("youku, closed in the body, 4 connections")
            << "youku" << PacedReply::Kind::CloseMidBody << 2 << 4 << 1 << 2 << 2;
        QTest::newRow("site56, closed in the body, 4 connections")
            << "site56" << PacedReply::Kind::CloseMidBody << 2 << 4 << 2 << 3 << 3;
        QTest::newRow("youku, closed in the body, 4 connections, no retries")
            << "youku" << PacedReply::Kind::CloseMidBody << 0 << 4 << 1 << 1 << 1;
    }
    void retriesMendABrokenConnection()
    {
        QFETCH(QString, site);
        QFETCH(PacedReply::Kind, kind);
        QFETCH(int, retries);
        QFETCH(int, connections);
        QFETCH(int, faulty);
        QFETCH(int, leastAttempts);
        QFETCH(int, mostAttempts);
        PacedSite paced(site, 0);
        const QStringList good = paced.expected();
        paced.setListingPages(listingPages(paced.expectedRun(), good[0]));
        const QString broken = paced.episodePage(3);
        QVERIFY(!broken.isEmpty());
        paced.breakPage(broken, kind, faulty);

        PacedSite::setNetwork(connections, retries);
        const QStringList boxes = paced.run();
        const int attempts = paced.server().attempts(paced.target(broken));
        QVERIFY2(attempts >= leastAttempts && attempts <= mostAttempts, qPrintable(QString::number(attempts)));
        if (retries > 0) {
            QCOMPARE(boxes, good);
        } else {
            QCOMPARE(boxes[0], good[0]);
            QCOMPARE(boxes[1], withoutEpisode(good[0], good[1], broken));
        }
        // Every other page was asked for once.
        for (const QString &address : paced.expectedRun().fetches) {
            if (address != broken)
                QCOMPARE(paced.server().attempts(paced.target(address)), 1);
        }
        QList<QByteArray> expectedTargets;
        for (const QString &address : paced.expectedRun().fetches)
            expectedTargets << paced.target(address);
        QCOMPARE(PacedSite::distinct(paced.server().targets()), PacedSite::distinct(expectedTargets));
    }

    // The pause holds for every connection together: requests to the site start at
    // least that far apart, and the boxes are those of a run without it.
    void pauseSpacesTheRequests()
    {
        constexpr int kPause = 60;
        PacedSite paced(QStringLiteral("site56"), 0);
        PacedSite::setNetwork(4, 2, kPause);
        testsupport::StartLog log;
        QCOMPARE(paced.run(), paced.expected());
        QCOMPARE(paced.server().arrivals().size(), paced.expectedRun().fetches.size());
        // The starts as the engine counts them, in the order it made them.
        const QList<testsupport::RequestStart> starts = log.starts();
        QCOMPARE(starts.size(), paced.expectedRun().fetches.size());
        for (qsizetype i = 1; i < starts.size(); ++i) {
            const auto gap
                = std::chrono::duration_cast<std::chrono::microseconds>(starts[i].started - starts[i - 1].started);
            QVERIFY2(gap >= std::chrono::milliseconds(kPause),
                     qPrintable(QStringLiteral("%1 ms before %2").arg(gap.count() / 1000.0).arg(starts[i].address)));
        }
    }

    // A changed settings file counts from the next run of the same window.
    void networkSettingsReadAtEachRun()
    {
        PacedSite paced(QStringLiteral("youku"), 30);
        PacedSite::setNetwork(1, 2);
        Form1 w;
        w.show();
        const QStringList one = paced.run(w);
        QCOMPARE(paced.server().mostAtOnce(), 1);
        PacedSite::setNetwork(4, 2);
        QCOMPARE(paced.run(w), one);
        QVERIFY(paced.server().mostAtOnce() > 1);
    }

    // A yield handles input but leaves painting to the next wait for the network: the
    // episode box is painted while its lines come in, never inside a yield, and at
    // last with all of them.
    void paintsWhileRequestsTravel()
    {
        // Slow pages: the run spends its time waiting on them.
        PacedSite paced(QStringLiteral("youku"), 120);
        PacedSite::setNetwork(1, 2);
        const qsizetype finalSize = paced.expected()[0].size();
        Form1 w;
        w.show();
        uikit::control<QTabWidget>(&w, "SSTab1")->setCurrentIndex(0);  // the box is on show
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *box = uikit::control<TextBox>(&w, "Text2");
        QWidget *viewport = box->plainTextEdit()->viewport();

        struct PaintWatch : QObject {
            Form1 *window = nullptr;
            TextBox *box = nullptr;
            bool running = false;
            int atYield = 0;
            int whileRunning = 0;
            int partial = 0;  // painted with some of the lines but not all
            qsizetype finalSize = 0;
            qsizetype lastPainted = -1;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() != QEvent::Paint)
                    return false;
                if (window->isYielding())
                    ++atYield;
                if (running) {
                    ++whileRunning;
                    if (!box->text().isEmpty() && box->text().size() < finalSize)
                        ++partial;
                }
                lastPainted = box->text().size();
                return false;
            }
        } watch;
        watch.window = &w;
        watch.box = box;
        watch.finalSize = finalSize;
        viewport->installEventFilter(&watch);
        connect(&w, &Form1::collectionStarted, this, [&] { watch.running = true; });
        connect(&w, &Form1::collectionFinished, this, [&] { watch.running = false; });
        const QStringList boxes = paced.run(w);
        QCOMPARE(boxes, paced.expected());
        // What a yield held back is painted at last: the box shows every line.
        QTRY_COMPARE(watch.lastPainted, finalSize);
        QCOMPARE(watch.atYield, 0);
        QVERIFY2(watch.partial > 0, qPrintable(QStringLiteral("%1 paints while running").arg(watch.whileRunning)));
    }
};

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"

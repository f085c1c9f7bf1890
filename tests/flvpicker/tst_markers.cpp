// Every collector's marker table against the sample album: a site that renamed a
// marker loses its lines with the defaults and gets them back, exactly, once the
// settings file names the new marker; a value the collector cannot use takes the
// default and is told once.

#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/httpclient.h"
#include "flvpicker/markertables.h"
#include "flvpicker/settings.h"
#include "flvpicker/sites.h"
#include "pacedserver.h"
#include "samplesites.h"
#include "settingsfile/settingsfile.h"
#include "stderrcapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace flvpicker;
using samplesites::Program;
using samplesites::SiteKey;

namespace {

class FakeHost final : public Host {
public:
    QByteArray edit1, edit3;
    QList<QByteArray> memo1, memo2;
    QStringList messages;

    QByteArray readAddress() override { return edit1; }
    QByteArray readPageCount() override { return edit3; }
    void writeAddress(const QByteArray &t) override { edit1 = t; }
    void writePageCount(const QByteArray &t) override { edit3 = t; }
    void clearTitles() override { memo1.clear(); }
    void clearEpisodeLines() override { memo2.clear(); }
    void appendTitle(const QByteArray &l) override { memo1.append(l); }
    void appendEpisodeLine(const QByteArray &l) override { memo2.append(l); }
    void message(const QString &text, const QString &caption) override { messages.append(caption + u'|' + text); }
};

QStringList unicodeLines(const QList<QByteArray> &lines)
{
    QStringList out;
    for (const QByteArray &l : lines)
        out.append(fromGbk(l));
    return out;
}

// Each site's sample key, in the site table's order: its marker table is named so.
QStringList siteSampleKeys()
{
    QStringList keys;
    for (const Site &s : sites())
        keys.append(QLatin1String(s.sampleSite));
    return keys;
}

}  // namespace

class TstMarkers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    struct Outcome {
        QStringList memo1, memo2, messages;
        QStringList expectedMemo1, expectedMemo2;  // the sample's own, for this run's server
    };

    // One run of the site's collector on the sample album, every page sent with `from`
    // replaced by `to`, and with the settings file holding `ini`.
    Outcome runSample(const QString &site, const QByteArray &from, const QByteArray &to, const QByteArray &ini)
    {
        testsupport::PacedServer server;
        samplesites::AlbumSpec album;
        album.episodes = 8;
        album.perPage = 4;
        const SiteKey key{Program::Flvpicker, site};
        samplesites::SampleSet set = samplesites::buildSampleSet(server.url(QString()), album, {key});
        for (const QByteArray &target : set.routes.targets()) {
            const samplesites::Page *page = set.routes.find(target);
            testsupport::PacedReply r;
            r.status = page->status;
            r.body = page->body;
            if (!from.isEmpty())
                r.body.replace(from, to);
            server.route(target, r);
        }
        // A settings file of its own for every run: the process's settings cache never
        // hands an earlier run's text to this one.
        const QString path = m_dir.filePath(QStringLiteral("flvpicker%1.ini").arg(++m_serial));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(ini);
        f.close();
        settingsfile::setFileOverride(QStringLiteral("flvpicker"), path);
        const samplesites::SiteSample *sample = set.sample(key);
        if (!sample->settingsGroup.isEmpty())
            settingsfile::setValueOverride(QStringLiteral("flvpicker"),
                                           sample->settingsGroup + u'/' + sample->settingsKey, sample->baseAddress);

        FakeHost host;
        host.edit1 = toGbk(sample->sampleAddress);
        host.edit3 = set.run(key, QString::fromUtf16(u"开   始   分   析"))->pageCount.toLatin1();
        HttpClient list, episode;
        runAnalyzer(siteBySample(site)->key, list, episode, SiteSettings::load(), host);
        return {unicodeLines(host.memo1), unicodeLines(host.memo2), host.messages, expectedLines(set, site, "Memo1"),
                expectedLines(set, site, "Memo2")};
    }

    static QStringList expectedLines(const samplesites::SampleSet &set, const QString &site, const char *box)
    {
        const samplesites::ExpectedRun *run
            = set.run(SiteKey{Program::Flvpicker, site}, QString::fromUtf16(u"开   始   分   析"));
        for (const samplesites::ExpectedBox &b : run->boxes)
            if (b.name == QLatin1String(box))
                return b.lines;
        return {};
    }

private slots:
    void cleanup() { settingsfile::clearOverrides(); }

    void tablesInWindowOrder()
    {
        QStringList names;
        for (const settingsfile::MarkerSet *set : markerSets()) {
            QCOMPARE(set->program(), QStringLiteral("flvpicker"));
            names.append(set->collector());
        }
        QCOMPARE(names, siteSampleKeys());
    }

    // Every row of the site table has its album on the sample server, under the
    // caption of its radio button, and collects it with the defaults.
    void everySiteCollectsItsSample_data()
    {
        QTest::addColumn<QString>("site");
        for (const Site &s : sites())
            QTest::newRow(s.sampleSite) << QString::fromLatin1(s.sampleSite);
    }
    void everySiteCollectsItsSample()
    {
        QFETCH(QString, site);
        testsupport::PacedServer server;
        const SiteKey key{Program::Flvpicker, site};
        const samplesites::SampleSet set = samplesites::buildSampleSet(server.url(QString()), {}, {key});
        const samplesites::SiteSample *sample = set.sample(key);
        QVERIFY(sample);
        QCOMPARE(sample->label, QString::fromUtf16(siteBySample(site)->caption));

        const Outcome got = runSample(site, {}, {}, {});
        QCOMPARE(got.messages, QStringList());
        QVERIFY(!got.expectedMemo2.isEmpty());
        QCOMPARE(got.memo1, got.expectedMemo1);
        QCOMPARE(got.memo2, got.expectedMemo2);
    }

    void renamedMarker_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("from");  // the default, as the site sent it
        QTest::addColumn<QByteArray>("to");    // what the site sends now
        QTest::newRow("youku") << "youku" << QByteArray("episodeStart") << QByteArray("<a rel=\"priv\" href=\"")
                               << QByteArray("<a rel=\"item\" href=\"");
        QTest::newRow("sixroom") << "sixroom" << QByteArray("episodeStart")
                                 << QByteArray("<p class=\"videobar1\"><a href=\"")
                                 << QByteArray("<p class=\"videobar3\"><a href=\"");
        // Markers of another length: the offsets after them need no change.
        QTest::newRow("sixroom, a longer episode marker")
            << "sixroom" << QByteArray("episodeStart") << QByteArray("<p class=\"videobar1\"><a href=\"")
            << QByteArray("<p class=\"videobar12\"><a href=\"");
        QTest::newRow("sixroom, a shorter id marker")
            << "sixroom" << QByteArray("idStart") << QByteArray("pageMessage.evid =") << QByteArray("pageMessage.id =");
        QTest::newRow("shuangtv") << "shuangtv" << QByteArray("episodeStart") << QByteArray("<li><a href=\"")
                                  << QByteArray("<li><a class=\"ep\" href=\"");
        QTest::newRow("tudou") << "tudou" << QByteArray("idStart") << QByteArray("<tudou:info id=\"")
                               << QByteArray("<tudou:info vid=\"");
        QTest::newRow("site56") << "site56" << QByteArray("episodeStart")
                                << QByteArray("<p class=\"videoImg\"><a href=\"")
                                << QByteArray("<p class=\"videoPic\"><a href=\"");
        QTest::newRow("sina") << "sina" << QByteArray("episodeStart") << QByteArray("name=\"ckvalue\" value=\"")
                              << QByteArray("name=\"ckval\" value=\"");
        QTest::newRow("oouu") << "oouu" << QByteArray("episodeStart") << QByteArray("<li class=\"spename\"><a href=\"")
                              << QByteArray("<li class=\"epname\"><a href=\"");
    }
    void renamedMarker()
    {
        QFETCH(QString, site);
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);

        // The sample as it is: the defaults find every line.
        const Outcome plain = runSample(site, {}, {}, {});
        const QStringList memo1 = plain.expectedMemo1;
        const QStringList memo2 = plain.expectedMemo2;
        QVERIFY(memo2.size() >= 8);
        QCOMPARE(plain.memo1, memo1);
        QCOMPARE(plain.memo2, memo2);

        // The site renamed its marker: with the defaults none of its episode lines is
        // found (爽TV站's album pair comes before its episodes, from markers of its own).
        const Outcome lost = runSample(site, from, to, {});
        for (qsizetype i = site == QLatin1String("shuangtv") ? 1 : 0; i < memo2.size(); ++i)
            if (!memo2[i].startsWith(QString::fromUtf16(u"此片已经删除")))
                QVERIFY2(!lost.memo2.contains(memo2[i]), qPrintable(memo2[i]));
        QVERIFY(lost.messages.isEmpty());

        // The settings file names the new marker, quoted as the file wants it.
        const QByteArray ini = "[markers." + site.toLatin1() + "]\n" + entry + '='
            + settingsfile::quoteIniValue(QString::fromLatin1(to)).toUtf8() + '\n';
        testsupport::StderrCapture err;
        const Outcome adapted = runSample(site, from, to, ini);
        QCOMPARE(err.linesStartingWith("flvpicker:"), QList<QByteArray>{});
        QCOMPARE(adapted.memo1, adapted.expectedMemo1);
        QCOMPARE(adapted.memo2, adapted.expectedMemo2);
        QVERIFY(adapted.messages.isEmpty());
    }

    void unusableValue_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("told");  // part of the one message
        QTest::newRow("youku afterTitle not a number")
            << "youku" << QByteArray("[markers.youku]\nafterTitle=fifty\n") << QByteArray("markers.youku/afterTitle");
        QTest::newRow("sixroom idBeyond negative")
            << "sixroom" << QByteArray("[markers.sixroom]\nidBeyond=-1\n") << QByteArray("markers.sixroom/idBeyond");
        QTest::newRow("shuangtv window negative")
            << "shuangtv" << QByteArray("[markers.shuangtv]\nalbumAddressWindow=-200\n")
            << QByteArray("markers.shuangtv/albumAddressWindow");
        QTest::newRow("site56 entry it does not have")
            << "site56" << QByteArray("[markers.site56]\nepisodeEnd=\"</p>\"\n")
            << QByteArray("markers.site56/episodeEnd");
    }
    void unusableValue()
    {
        QFETCH(QString, site);
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, told);
        testsupport::StderrCapture err;
        const Outcome got = runSample(site, {}, {}, ini);
        const QList<QByteArray> lines = err.linesStartingWith("flvpicker:");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(told), lines[0].constData());
        QCOMPARE(got.memo1, got.expectedMemo1);
        QCOMPARE(got.memo2, got.expectedMemo2);
    }
};

QTEST_GUILESS_MAIN(TstMarkers)
#include "tst_markers.moc"

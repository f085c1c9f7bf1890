// reelgather's marker tables: a site that renamed a marker gives the collector nothing
// to find until the settings file names the new text, and then exactly the lines of
// the old page; a value the collector cannot use keeps the default, said once.

#include "fixturesite.h"
#include "stderrcapture.h"

#include "reelgather/markertables.h"
#include "reelgather/settings.h"
#include "reelgather/sites.h"
#include "webreq/engine.h"

#include <QSettings>
#include <QStringEncoder>
#include <QtTest>

#include <map>

using testsupport::LoopbackServer;

using Overrides = QMap<QString, QString>;  // "markers.<collector>/<name>" = value
// Lets the type be a test data column that QFETCH can read back. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(Overrides)

namespace {

// Gathers both boxes and never asks for a stop, so a run goes through to its end and what is
// compared is the full output.
struct Host final : reelgather::Host {
    QString episodes;
    QString real;
    void appendEpisodeLine(const QString &line) override { episodes += line; }
    void appendRealAddress(const QString &text) override { real += text; }
    void yield() override {}
    bool stopRequested() const override { return false; }
};

// The pages of each fixture site, by the part of the run that reads them.
struct FixturePage {
    // Plain pointers, not copies: they point to string literals and, for the feed, into a constant
    // that lives as long as the program.
    const char *target;
    const char *file;
    const char *part;  // "listing", "episode" or "feed"
};

const QList<FixturePage> &pagesOf(const QString &site)
{
    // Built at the first call and kept, so the returned reference stays valid for callers that
    // loop over it.
    static const std::map<QString, QList<FixturePage>> pages = {
        {QStringLiteral("youku"),
         {{"/playlist_show/id_750026_orderby_9_page_1.html", "youku/list1.html", "listing"},
          {"/playlist_show/id_750026_orderby_9_page_2.html", "youku/list2.html", "listing"},
          {"/v_show/id_XMA1.html", "youku/video1.html", "episode"},
          {"/v_show/id_XMA3.html", "youku/video3.html", "episode"}}},
        {QStringLiteral("site56"),
         {{"/w48/album-p-1_aid-3319826.html", "site56/album1.html", "listing"},
          {"/w48/album-p-2_aid-3319826.html", "site56/album2.html", "listing"},
          {"/w48/play_album-aid-3319826_vid-MTE1.html", "site56/video1.html", "episode"},
          {"/w48/play_album-aid-3319826_vid-MTE2.html", "site56/video2.html", "episode"},
          {"/w48/play_album-aid-3319826_vid-MTE3.html", "site56/video3.html", "episode"}}},
        {QStringLiteral("tudou"), {{reeltest::kTudouFeed.constData(), "tudou/feed.xml", "feed"}}},
    };
    // at() throws for a site that is not in the table, so a misspelled name cannot pass as a site
    // without pages.
    return pages.at(site);
}

// Markers are replaced in the bytes of a page, so they have to be encoded as that page is. The
// Chinese flash marker of the 56 pages would not be found as UTF-8.
QByteArray inCharset(const QString &site, const QString &text)
{
    return site == QLatin1String("site56") ? QByteArray(QStringEncoder("CP936").encode(text)) : text.toUtf8();
}

}  // namespace

class TestMarkers : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

    // Serves the site's fixture pages, with `from` renamed `to` in the pages of `part`.
    void serve(const QString &site, const QString &part, const QString &from, const QString &to)
    {
        for (const FixturePage &p : pagesOf(site)) {
            // The page comes with the server's base already filled in, so the replacement below
            // works on the bytes as they will be sent.
            QByteArray bytes = reeltest::page(QString::fromLatin1(p.file), m_server.base());
            // With an empty part no page matches and the fixtures are served unchanged, which is
            // how the tests without a rename call this.
            if (part == QLatin1String(p.part)) {
                const QByteArray old = inCharset(site, from);
                // Ends the test program if the fixture lacks the marker. Otherwise nothing would
                // be renamed and the test would compare two runs over the same page.
                if (!bytes.contains(old))
                    qFatal("%s holds no %s", p.file, qPrintable(from));
                // Replaces every occurrence: with "title>" as the old text, both the opening and
                // the closing tag change.
                bytes.replace(old, inCharset(site, to));
            }
            m_server.serveBytes(p.target, bytes);
        }
    }

    // Lays down the basic settings first and then adds the overrides to the same file. With an
    // empty map the collectors are left with their default markers.
    static void writeIni(const QString &base, const Overrides &overrides)
    {
        reeltest::writeSettings(base, QStringLiteral("http://movie.test"));
        QSettings ini(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/reelgather.ini"),
                      QSettings::IniFormat);
        // QSettings splits the key at the slash, so "markers.youku/titleStart" becomes the entry
        // titleStart in the group markers.youku.
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
            ini.setValue(it.key(), it.value());
        // Writes the values to the file now, since the collector reads them from there and not
        // from this object.
        ini.sync();
    }

    // The collector's boxes, run through its row of the table of sites: episode lines
    // and real addresses, or Tudou's item lines.
    QStringList collect(const QString &site)
    {
        // A new engine for every run, so no state of the fetcher passes from the run before an
        // override to the run after it.
        webreq::Engine engine = webreq::Engine::tabbed();
        const QString base = m_server.base();
        const std::map<QString, QString> paths
            = {{"youku", reeltest::kYoukuPath}, {"site56", reeltest::k56Path}, {"tudou", reeltest::kTudouPath}};
        // Goes through the program's own table instead of calling a collector directly, so the
        // row's wiring to its marker table is tested too.
        for (const reelgather::Site &row : reelgather::sites()) {
            if (site != QLatin1String(row.sampleSite))
                continue;
            reelgather::Settings settings = reelgather::Settings::defaults();
            // Points the site's base at the loopback server. The other settings keep their
            // defaults.
            settings.bases[row.key] = base;
            Host host;
            const reelgather::Collected run = row.collect(engine, base + paths.at(site), settings, host);
            // A site whose lines come one by one has filled the host with two boxes. Otherwise the
            // host is not looked at and the lines are taken from the result.
            if (row.linesAsTheyCome)
                return {host.episodes, host.real};
            return {run.episodeLines};
        }
        // No row matched. The empty list equals none of the expected ones, which have one or two
        // entries, so the comparison fails.
        return {};
    }

    // Has the same shape as the result of collect(), two texts for Youku and 56 and one for Tudou,
    // so the lists can be compared directly.
    QStringList fixtureBoxes(const QString &site) const
    {
        if (site == QLatin1String("youku"))
            return {reeltest::withBase(reeltest::kYoukuText2, m_server.base()), reeltest::kYoukuText3};
        if (site == QLatin1String("site56"))
            return {reeltest::k56Text5, reeltest::k56Text6};
        return {reeltest::kTudouText8};
    }

private slots:
    // The tests write the program's settings file: only into a directory of their own.
    void initTestCase() { QVERIFY(!qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty()); }

    void tablesInTheWindowsOrder()
    {
        QStringList names;
        // The names are gathered in the order of the table, so a changed order fails just like a
        // missing or an additional set.
        for (const settingsfile::MarkerSet *set : reelgather::markerSets()) {
            QCOMPARE(set->program(), QStringLiteral("reelgather"));
            names << set->group();
        }
        // The outer parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(names, (QStringList{"markers.youku", "markers.site56", "markers.tudou"}));
    }

    // The defaults are what the collectors looked for before they had a table: the
    // fixture sites give their lines with no override at all.
    void defaultsFindTheFixtures_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("youku") << "youku";
        QTest::newRow("site56") << "site56";
        QTest::newRow("tudou") << "tudou";
    }
    void defaultsFindTheFixtures()
    {
        QFETCH(QString, site);
        // Written even without overrides, so that entries left by an earlier test do not take part
        // in this run.
        writeIni(m_server.base(), {});
        serve(site, QString(), QString(), QString());
        QCOMPARE(collect(site), fixtureBoxes(site));
    }

    void renamedMarker_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("part");  // the pages the site changed
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("withDefaults");
        QTest::addColumn<Overrides>("overrides");

        // Without the title no episode is recognised, so no episode page is visited and both boxes
        // stay empty.
        QTest::newRow("youku titleStart")
            << "youku"
            << "listing"
            << "\" target=\"_blank\" title=\""
            << "\" target=\"_new\" data-title=\"" << QStringList{QString(), QString()}
            << Overrides{{"markers.youku/titleStart", "\" target=\"_new\" data-title=\""}};
        // The rename is in the episode pages, so the first box is complete and just the real
        // addresses are missing. Two entries are overridden because one marker finds the line and
        // the other the place in it where the value begins.
        QTest::newRow("youku videoIdLine and videoIdStart")
            << "youku"
            << "episode"
            << "var videoId="
            << "var vid =" << QStringList{reeltest::withBase(reeltest::kYoukuText2, m_server.base()), QString()}
            << Overrides{{"markers.youku/videoIdLine", "var vid ="}, {"markers.youku/videoIdStart", "var vid =\""}};
        // The two markers overlap: the address marker begins with the text that also identifies
        // the line. Renaming that text therefore breaks both, and both need an override.
        QTest::newRow("site56 episodeLine and addressStart")
            << "site56"
            << "listing"
            << "<p class=\"videoTitle\">"
            << "<p class='vTitle'>" << QStringList{QString(), QString()}
            << Overrides{{"markers.site56/episodeLine", "<p class='vTitle'>"},
                         {"markers.site56/addressStart", "<p class='vTitle'><a href=\""}};
        // The changed text is Chinese and contains a full-width semicolon, so this row also shows
        // that a marker outside ASCII survives the way through the settings file.
        QTest::newRow("site56 flashLine and flashStart")
            << "site56"
            << "episode"
            << "<span>flash地址：</span>"
            << "<span>播放地址；</span>" << QStringList{reeltest::k56Text5, QString()}
            << Overrides{{"markers.site56/flashLine", "<span>播放地址；</span>"},
                         {"markers.site56/flashStart",
                          "<p><span>播放地址；</span><input id=\"flashurl\" class=\"input\" type=\"text\" "
                          "onclick=\"this.select();CopyInBoard(this.value);\" value=\""}};
        // The feed loses its spaces before the search, so the override is "<tudou:metaid="
        // although the page reads "<tudou:meta id=". With the defaults the titles are still found,
        // but their lines get neither identifier nor line end.
        QTest::newRow("tudou infoLine and infoStart")
            << "tudou"
            << "feed"
            << "<tudou:info "
            << "<tudou:meta " << QStringList{QStringLiteral("第一集$第二集$")}
            << Overrides{{"markers.tudou/infoLine", "<tudou:metaid="}, {"markers.tudou/infoStart", "<tudou:metaid=\""}};
        // Here the defaults find the identifiers and miss the titles. This start marker may
        // contain a CR LF because it is sought across lines, unlike the markers refused in
        // unusableValueTakesTheDefault_data().
        QTest::newRow("tudou titleStart (a line break inside) and titleEnd")
            << "tudou"
            << "feed"
            << "title>"
            << "name>" << QStringList{QStringLiteral("111222\r\n333444\r\n")}
            << Overrides{{"markers.tudou/titleStart", "<item>\r\n<name>"}, {"markers.tudou/titleEnd", "</name>"}};
    }
    void renamedMarker()
    {
        QFETCH(QString, site);
        QFETCH(QString, part);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, withDefaults);
        QFETCH(Overrides, overrides);
        // Served once for both runs below, so the settings file is all that changes between them.
        serve(site, part, from, to);

        writeIni(m_server.base(), {});
        // The first run shows that the rename really hides something. Without it the second could
        // succeed with overrides that have no effect.
        QCOMPARE(collect(site), withDefaults);

        // Read at the start of each run: no restart needed.
        writeIni(m_server.base(), overrides);
        // The lines must be those of the unchanged fixture, so the new markers have to cut out
        // exactly the same text as the old ones.
        QCOMPARE(collect(site), fixtureBoxes(site));
    }

    // A value the collector cannot use: the default is used, and said once however many
    // runs read it.
    void unusableValueTakesTheDefault_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A part of the expected message, not the whole of it, so its wording around this may
        // change.
        QTest::addColumn<QString>("why");
        QTest::newRow("youku: a line break in a marker of the lines") << "youku"
                                                                      << "markers.youku/videoIdLine"
                                                                      << "var\r\nvideoId="
                                                                      << "line break";
        // A single LF counts as a line break too, not just the pair CR LF.
        QTest::newRow("site56: a lone LF in a marker of the lines") << "site56"
                                                                    << "markers.site56/titleStart"
                                                                    << "\"\ntitle=\""
                                                                    << "line break";
        QTest::newRow("tudou: a lone CR in a marker of the lines") << "tudou"
                                                                   << "markers.tudou/infoEnd"
                                                                   << "\r"
                                                                   << "line break";
        // reelgather's collectors have no count or offset: a number for one is a name
        // the table does not know.
        QTest::newRow("youku: a count it does not have") << "youku"
                                                         << "markers.youku/perPage"
                                                         << "abc"
                                                         << "no such entry";
    }
    void unusableValueTakesTheDefault()
    {
        QFETCH(QString, site);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, why);
        serve(site, QString(), QString(), QString());
        // Exactly one bad entry is written, and every row uses a different key, so a message
        // already given for one row cannot swallow that of another.
        writeIni(m_server.base(), {{key, value}});

        // Has to start before the first run, because the message may come there and would be lost
        // to the count.
        testsupport::StderrCapture capture;
        const QStringList first = collect(site);
        // The second run reads the same bad entry again. It must give the same lines without
        // repeating the message.
        const QStringList second = collect(site);
        const QList<QByteArray> told = capture.linesStartingWith("reelgather:");
        QCOMPARE(first, fixtureBoxes(site));
        QCOMPARE(second, fixtureBoxes(site));
        // One message for two runs. This check also guards the next line, which reads the first
        // entry and would have none in an empty list.
        QCOMPARE(told.size(), 1);
        // The message must name both the entry and the reason, so that a user can find the line in
        // the settings file. If the check fails, the message itself is printed.
        QVERIFY2(told[0].contains(key.toUtf8()) && told[0].contains(why.toUtf8()), told[0].constData());
    }
};

// The tests run without a GUI, as Host stands in for the window.
QTEST_GUILESS_MAIN(TestMarkers)
#include "tst_markers.moc"

#pragma once
// Shared pieces of the page generators: the album's episodes and pages, charsets,
// line ends. Each site file builds its pages, its sample and its expected results
// from a SiteContext.

#include "samplesites.h"

#include <functional>

namespace samplesites::gen {

struct Episode {
    int number = 0;  // 1-based
    QString title;   // Chinese, with one ASCII space: "仙剑奇侠传 第01集"
    bool removed = false;
};

struct SiteContext {
    SiteKey key;
    QString serverBase;  // "http://127.0.0.1:PORT/"
    QString base;        // serverBase + "<program>/<site>/"
    AlbumSpec album;
    QList<Episode> episodes;
    int perPage = 1;

    int pageCount() const;
    // Episodes shown on list page n (1-based).
    QList<Episode> page(int n) const;
    // Harmless filler for one list entry, album.entryPadding bytes or a little more in
    // the page's charset (gbk: two bytes a character, otherwise three).
    QString padding(bool gbk) const;
};

using RoutesFn = std::function<void(const SiteContext &, RouteTable &)>;
using SampleFn = std::function<SiteSample(const SiteContext &)>;
using ExpectedFn = std::function<QList<ExpectedRun>(const SiteContext &)>;

struct SiteGenerator {
    SiteKey key;
    QString albumName;  // the album's title, also the stem of every episode title
    int ownPageSize = 20;
    bool removesEpisodes = true;  // false: the collector fetches no episode page
    RoutesFn routes;
    SampleFn sample;
    ExpectedFn expected;
};

// Every generator, one per program and site.
QList<SiteGenerator> generators();

SiteContext makeContext(const SiteGenerator &g, const QString &serverBase, const AlbumSpec &album);

// Per-site files.
QList<SiteGenerator> youkuGenerators();
QList<SiteGenerator> site56Generators();
QList<SiteGenerator> tudouGenerators();
QList<SiteGenerator> sinaGenerators();
QList<SiteGenerator> sixroomGenerators();
QList<SiteGenerator> shuangtvGenerators();
QList<SiteGenerator> oouuGenerators();
QList<SiteGenerator> homeGenerators();
// The two movie-information pages named in clipharvest's note box (n = 1, 2).
QString noteAddress(const QString &serverBase, int n);

// --- text helpers ---
QByteArray gbk(const QString &text);  // code page 936
QByteArray utf8(const QString &text);
// Each line followed by CR LF.
QString crlfLines(const QStringList &lines);
QString joinCrlf(const QStringList &lines);
QString withoutSpaces(QString text);
// Text without its last character (the hand-off box rule); empty stays empty.
QString dropLast(const QString &text);
// Zero-padded episode number for titles.
QString episodeNumber(int n, int episodes);

Page htmlPage(const QString &html, bool gbkCharset);
Page xmlPage(const QString &xml);
Page removedPage();

ExpectedBox lineBox(const QString &name, const QStringList &lines);  // flvpicker memos and edits
ExpectedBox textBox(const QString &name, const QString &text);       // exact text, lines split at CR LF

}  // namespace samplesites::gen

/*
 * Builds the whole sample in memory: for each wanted site, buildSampleSet makes one context from
 * the album and hands it to the site's generator, which adds pages to a shared route table and
 * returns the sample and the expected runs. Since the three come from one context, they agree on
 * episodes, removals and page size. RouteTable then answers requests by target, trying exact pages
 * before aliases. The helpers in gen do the paging, numbering, encoding and line ends that the
 * generators share.
 */
#include "samplesites.h"

#include "sitegen.h"

#include <QStringEncoder>

#include <algorithm>

namespace samplesites {

// The name is also a folder in siteBase() and the first part of a run's id, so changing one moves
// every address of that program.
QString programName(Program program)
{
    switch (program) {
    case Program::Flvpicker:
        return QStringLiteral("flvpicker");
    case Program::Clipharvest:
        return QStringLiteral("clipharvest");
    case Program::Reelgather:
        return QStringLiteral("reelgather");
    }
    return {};
}

// The match is exact, case included. A new program must be added to this list as well as to the
// switch above, or its name will not be found.
std::optional<Program> programFromName(const QString &name)
{
    for (Program p : {Program::Flvpicker, Program::Clipharvest, Program::Reelgather})
        if (programName(p) == name)
            return p;
    return std::nullopt;
}

QList<int> AlbumSpec::defaultRemoved(int episodes)
{
    // The third episode, and one two thirds into the album, so that a failure line
    // shows on the first page and another one further down.
    QList<int> out;
    if (episodes >= 4)
        out.append(3);
    // 45 episodes lose 3 and 30, 8 lose 3 and 5, 4 to 7 lose just the third, and fewer than 4 lose
    // none.
    const int later = episodes * 2 / 3;
    if (episodes >= 8 && later != 3)
        out.append(later);
    return out;
}

// The result is sorted, free of duplicates and within 1 to `episodes`: {50, 3, 3} on a 45-episode
// album gives {3}. The default choice applies when `removed` is empty, not when all its numbers
// fall out of range; that gives no removals.
QList<int> AlbumSpec::removedEpisodes() const
{
    if (noRemoved)
        return {};
    QList<int> out = removed.isEmpty() ? defaultRemoved(episodes) : removed;
    out.removeIf([this](int n) { return n < 1 || n > episodes; });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QList<SiteKey> allSites()
{
    QList<SiteKey> out;
    for (const gen::SiteGenerator &g : gen::generators())
        out.append(g.key);
    return out;
}

QList<SiteKey> sitesOf(Program program)
{
    QList<SiteKey> out;
    for (const SiteKey &k : allSites())
        if (k.program == program)
            out.append(k);
    return out;
}

// serverBase must already end in "/", as nothing is put between it and the program's name.
QString siteBase(const QString &serverBase, const SiteKey &key)
{
    return serverBase + programName(key.program) + QLatin1Char('/') + key.site + QLatin1Char('/');
}

// --- RouteTable ---

RouteTable::RouteTable(const QString &serverBase) : m_serverBase(serverBase) {}

// An address outside the base is kept whole as its own key, and so is any address when the base is
// empty.
QByteArray RouteTable::targetOf(const QString &address) const
{
    // The server base ends in "/", which stays as the target's first character.
    if (!m_serverBase.isEmpty() && address.startsWith(m_serverBase))
        return address.mid(m_serverBase.size() - 1).toUtf8();
    return address.toUtf8();
}

// A second page for the same target replaces the first.
void RouteTable::add(const QString &address, Page page)
{
    m_pages.insert(targetOf(address), std::move(page));
}

// The anchors make the pattern cover the whole target, not a part of it. They are simply put
// around the text, so a pattern with alternatives at its top level must bring its own group.
void RouteTable::addAlias(const QString &pattern, const QString &replacement)
{
    m_aliases.append({QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')), replacement});
}

// The pointer leads into the table's own storage, so don't keep it across a later add() or
// merge().
const Page *RouteTable::find(const QByteArray &target) const
{
    auto it = m_pages.constFind(target);
    if (it != m_pages.constEnd())
        return &*it;
    const QString t = QString::fromUtf8(target);
    for (const auto &[re, replacement] : m_aliases) {
        if (!re.match(t).hasMatch())
            continue;
        // Each alias starts from the target as requested, not from an earlier alias's result, and
        // the rewritten target is not sent through the aliases again. If it has no page, the next
        // alias gets its turn, so the order of adding matters.
        QString rewritten = t;
        rewritten.replace(re, replacement);
        it = m_pages.constFind(rewritten.toUtf8());
        if (it != m_pages.constEnd())
            return &*it;
    }
    return nullptr;
}

const Page *RouteTable::findAddress(const QString &address) const
{
    return find(targetOf(address));
}

// Sorted because a QHash gives its keys in no fixed order.
QList<QByteArray> RouteTable::targets() const
{
    QList<QByteArray> out = m_pages.keys();
    std::sort(out.begin(), out.end());
    return out;
}

// Where both tables hold a target, the other's page wins, while its aliases come after the ones
// already here. Keys are copied as they stand and the server base is left alone, so both tables
// should share one base.
void RouteTable::merge(const RouteTable &other)
{
    for (auto it = other.m_pages.constBegin(); it != other.m_pages.constEnd(); ++it)
        m_pages.insert(it.key(), it.value());
    m_aliases.append(other.m_aliases);
}

// --- results ---

const ExpectedBox *ExpectedRun::box(const QString &name) const
{
    for (const ExpectedBox &b : boxes)
        if (b.name == name)
            return &b;
    return nullptr;
}

QString ExpectedRun::id() const
{
    QString s = programName(key.program) + QLatin1Char('/') + key.site + QLatin1Char('/') + command;
    if (!option.isEmpty())
        s += QLatin1Char('[') + option + QLatin1Char(']');
    return s;
}

const SiteSample *SampleSet::sample(const SiteKey &key) const
{
    for (const SiteSample &s : samples)
        if (s.key == key)
            return &s;
    return nullptr;
}

// The option is always compared, so leaving it out finds a run without an option, not the first
// run of that command.
const ExpectedRun *SampleSet::run(const SiteKey &key, const QString &command, const QString &option) const
{
    for (const ExpectedRun &r : runs)
        if (r.key == key && r.command == command && r.option == option)
            return &r;
    return nullptr;
}

// The pointers lead into `runs` and hold as long as that list is neither changed nor destroyed.
QList<const ExpectedRun *> SampleSet::runsOf(const SiteKey &key) const
{
    QList<const ExpectedRun *> out;
    for (const ExpectedRun &r : runs)
        if (r.key == key)
            out.append(&r);
    return out;
}

SampleSet buildSampleSet(const QString &serverBase, const AlbumSpec &album, const QList<SiteKey> &sites)
{
    SampleSet set{RouteTable(serverBase), {}, {}};
    for (const gen::SiteGenerator &g : gen::generators()) {
        if (!sites.isEmpty() && !sites.contains(g.key))
            continue;
        const gen::SiteContext ctx = gen::makeContext(g, serverBase, album);
        g.routes(ctx, set.routes);
        set.samples.append(g.sample(ctx));
        set.runs.append(g.expected(ctx));
    }
    // Naming any site, even all of them, leaves the resource station out.
    if (sites.isEmpty())
        resource::addRoutes(serverBase, set.routes);
    return set;
}

namespace gen {

QList<SiteGenerator> generators()
{
    // The order in which the programs show their sites.
    const QList<std::pair<Program, QString>> order = {
        {Program::Flvpicker, QStringLiteral("youku")},    {Program::Flvpicker, QStringLiteral("sixroom")},
        {Program::Flvpicker, QStringLiteral("shuangtv")}, {Program::Flvpicker, QStringLiteral("tudou")},
        {Program::Flvpicker, QStringLiteral("site56")},   {Program::Flvpicker, QStringLiteral("sina")},
        {Program::Flvpicker, QStringLiteral("oouu")},     {Program::Clipharvest, QStringLiteral("site56")},
        {Program::Clipharvest, QStringLiteral("tudou")},  {Program::Clipharvest, QStringLiteral("sina")},
        {Program::Clipharvest, QStringLiteral("youku")},  {Program::Reelgather, QStringLiteral("youku")},
        {Program::Reelgather, QStringLiteral("site56")},  {Program::Reelgather, QStringLiteral("tudou")},
        {Program::Reelgather, QStringLiteral("home")},
    };
    QList<SiteGenerator> all;
    for (auto part : {youkuGenerators, sixroomGenerators, shuangtvGenerators, tudouGenerators, site56Generators,
                      sinaGenerators, oouuGenerators, homeGenerators})
        all.append(part());
    QList<SiteGenerator> out;
    // The order table also acts as a filter: a generator whose program and site are not listed is
    // dropped, and a listed pair without a generator adds nothing. A new site therefore needs an
    // entry here as well as its generator.
    for (const auto &[program, site] : order)
        for (const SiteGenerator &g : all)
            if (g.key.program == program && g.key.site == site)
                out.append(g);
    return out;
}

SiteContext makeContext(const SiteGenerator &g, const QString &serverBase, const AlbumSpec &album)
{
    SiteContext ctx;
    ctx.key = g.key;
    ctx.serverBase = serverBase;
    ctx.base = siteBase(serverBase, g.key);
    ctx.album = album;
    ctx.perPage = album.perPage > 0 ? album.perPage : g.ownPageSize;
    const int n = std::max(1, album.episodes);
    // Must come before the removals are worked out, since removedEpisodes() takes its upper limit
    // from this count.
    ctx.album.episodes = n;
    const QList<int> removed = g.removesEpisodes ? ctx.album.removedEpisodes() : QList<int>();
    ctx.episodes.reserve(n);
    for (int i = 1; i <= n; ++i)
        ctx.episodes.append(
            {i, g.albumName + QStringLiteral(" 第") + episodeNumber(i, n) + QStringLiteral("集"), removed.contains(i)});
    return ctx;
}

// Rounds up, so 45 episodes at 20 a page give 3 pages. perPage must be above zero.
int SiteContext::pageCount() const
{
    return (int(episodes.size()) + perPage - 1) / perPage;
}

// Pages count from 1. Page 3 of 45 episodes at 20 a page starts at index 40 and holds 5; a page
// past the end is empty.
QList<Episode> SiteContext::page(int n) const
{
    return episodes.mid((n - 1) * perPage, perPage);
}

QString SiteContext::padding(bool gbkCharset) const
{
    if (album.entryPadding <= 0)
        return {};
    const QString unit = QStringLiteral("剧情介绍");
    // The four characters take 8 bytes in GBK and 12 in UTF-8. Asking for 100 bytes in UTF-8 gives
    // 9 repeats, 108 bytes, with the tags on top.
    const int bytesPerUnit = int(unit.size()) * (gbkCharset ? 2 : 3);
    const int count = (album.entryPadding + bytesPerUnit - 1) / bytesPerUnit;
    return QStringLiteral("<p class=\"intro\">") + unit.repeated(count) + QStringLiteral("</p>");
}

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("CP936");
    return encoder(text);
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The last line gets its CR LF too, unlike in joinCrlf(), which puts them between lines.
QString crlfLines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

QString joinCrlf(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

QString dropLast(const QString &text)
{
    return text.left(std::max<qsizetype>(0, text.size() - 1));
}

// At least two digits, more when the album needs them: episode 5 is "05" of 45 and "005" of 120.
// One width for the whole album keeps the titles in order when sorted as text.
QString episodeNumber(int n, int episodes)
{
    const int width = std::max(2, int(QString::number(episodes).size()));
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

Page htmlPage(const QString &html, bool gbkCharset)
{
    if (gbkCharset)
        return {200, "text/html; charset=gb2312", gbk(html)};
    return {200, "text/html; charset=utf-8", utf8(html)};
}

Page xmlPage(const QString &xml)
{
    return {200, "text/xml; charset=utf-8", utf8(xml)};
}

Page removedPage()
{
    // ASCII only, and none of any site's markers: every collector reads it as a
    // page that holds nothing.
    return {404, "text/html",
            "<html><head><title>404 Not Found</title></head>"
            "<body><h2>404 Not Found</h2><p>This video has been removed.</p></body></html>"};
}

ExpectedBox lineBox(const QString &name, const QStringList &lines)
{
    return {name, lines, joinCrlf(lines)};
}

ExpectedBox textBox(const QString &name, const QString &text)
{
    // The hand-off box ends in a lone CR where the others end in CR LF.
    QString body = text;
    // Just one line end is taken off, so an empty last line still counts: "a", CR LF, CR gives the
    // lines "a" and "". The text itself is kept untouched for the byte comparison.
    if (body.endsWith(QLatin1Char('\r')))
        body.chop(1);
    else if (body.endsWith(QStringLiteral("\r\n")))
        body.chop(2);
    // Splitting an empty string would give one empty line, so an empty box is told apart from a
    // box that holds a lone line end.
    const QStringList lines = body.isEmpty() && text.isEmpty() ? QStringList() : body.split(QStringLiteral("\r\n"));
    return {name, lines, text};
}

}  // namespace gen

}  // namespace samplesites

// Running a rule: list pages, entries, the second pass and the lines, each step told
// to the explain sink when there is one.

#include "siterules/siterules.h"

#include "webreq/charset.h"
#include "webreq/engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace siterules {

// Runs one site rule against an address and returns the finished text lines with an outcome. run()
// builds a short-lived Runner, which matches the address, walks the list pages according to the
// rule's paging, and decodes each page to text. Each page is cut into entries, by markers or
// expressions for HTML or by a path for JSON. Only after the last page does linesOf() turn the
// gathered entries into lines, fetching a detail page per entry when the rule has a second pass.
// The captures from the address are stored before the first page address is built, because that
// address is filled from them. The stop callback is polled between pages and between entries, so a
// fetch under way is not cut short.
QString decodePage(const QByteArray &body, Charset charset)
{
    switch (charset) {
    case Charset::Utf8: {
        QStringDecoder d(QStringDecoder::Utf8);
        return d(body);
    }
    case Charset::Gbk:
        return webreq::decodeCp936(body);
    case Charset::Big5: {
        // A decoder built by name may be unsupported by the Qt build at hand. The Latin-1 fallback
        // keeps one character per byte, so ASCII markers can still be found although other text is
        // unreadable.
        QStringDecoder d("Big5");
        if (!d.isValid())
            return QString::fromLatin1(body);
        return d(body);
    }
    case Charset::Meta: {
        // Looks for the declared charset in the first 4096 bytes, read as Latin-1 so that no byte
        // is lost before the encoding is known. The recursive calls name a fixed charset, so they
        // go one level deep. A missing or unlisted name ends in UTF-8.
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
        const QString name = m.hasMatch() ? m.captured(1).toLower() : QString();
        if (name == QLatin1String("gbk") || name == QLatin1String("gb2312") || name == QLatin1String("gb18030")
            || name == QLatin1String("cp936"))
            return decodePage(body, Charset::Gbk);
        if (name == QLatin1String("big5"))
            return decodePage(body, Charset::Big5);
        return decodePage(body, Charset::Utf8);
    }
    }
    return QString();
}

// Decodes in one pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<". Anything not recognised is copied unchanged, character by character. Names are matched
// case-sensitively.
QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar(0xa0))},
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // The position of the next semicolon, searched for only at an ampersand. The test below
        // rules out an empty name ("&;") and limits the name to 11 characters, so a stray
        // ampersand does not swallow text up to a distant semicolon.
        const qsizetype semi = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semi > i + 1 && semi - i <= 12) {
            const QString name = text.sliced(i + 1, semi - i - 1);
            if (name.startsWith(u'#')) {
                bool ok = false;
                // "&#x41;" gives the name "#x41"; dropping two characters and reading "41" in base
                // 16 gives 65, the letter A. "&#65;" drops one character and reads base 10.
                const uint code = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X')
                    ? name.mid(2).toUInt(&ok, 16)
                    : name.mid(1).toUInt(&ok, 10);
                // Zero, surrogates and values beyond the Unicode range are not characters of their
                // own, so such a reference stays in the text as written.
                if (ok && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)) {
                    const char32_t cp = code;
                    out += QString::fromUcs4(&cp, 1);
                    i = semi + 1;
                    continue;
                }
            } else if (const auto it = named.constFind(name); it != named.cend()) {
                out += *it;
                i = semi + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

// Text cut short for the explain view.
QString shortened(const QString &text)
{
    QString one = text;
    // The escapes go in before the length is measured, so a line break counts as two characters
    // and the result stays on one line of at most 80.
    one.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return one.size() > 80 ? one.left(77) + QStringLiteral("...") : one;
}

// Replaces each {name} in the template with its field; an unknown name becomes empty text.
// Inserted values are not scanned again, so braces in page text cannot trigger another
// replacement.
QString fill(const QString &tmpl, const QHash<QString, QString> &fields)
{
    QString out;
    out.reserve(tmpl.size() + 32);
    qsizetype i = 0;
    while (i < tmpl.size()) {
        if (tmpl.at(i) == u'{') {
            const qsizetype close = tmpl.indexOf(u'}', i + 1);
            if (close > i) {
                const QString name = tmpl.sliced(i + 1, close - i - 1);
                // In "{a{b}" the first brace would give the name "a{b". It is copied as plain text
                // instead, and the scan goes on to fill {b}. A brace that is never closed is
                // copied too.
                if (!name.contains(u'{')) {
                    out += fields.value(name);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += tmpl.at(i);
        ++i;
    }
    return out;
}

// The text between the first start and the first end after it.
std::optional<QString> between(const QString &text, const QString &start, const QString &end)
{
    const qsizetype a = text.indexOf(start);
    if (a < 0)
        return std::nullopt;
    const qsizetype from = a + start.size();
    const qsizetype b = text.indexOf(end, from);
    if (b < 0)
        return std::nullopt;
    return text.sliced(from, b - from);
}

// A capture of a match by its name, or by its number where the cut names one.
std::optional<QString> captured(const QRegularExpressionMatch &m, const QString &capture)
{
    bool isNumber = false;
    const int n = capture.toInt(&isNumber);
    // A negative start means the group does not exist or took no part in the match, which counts
    // as not found. A group that matched empty text has a valid start and returns an empty string.
    if (isNumber ? m.capturedStart(n) < 0 : m.capturedStart(capture) < 0)
        return std::nullopt;
    return isNumber ? m.captured(n) : m.captured(capture);
}

// Applies one cut in a fixed order of preference: start and end markers, then the match that
// produced the entry, then the cut's own expression run on the text. A cut with neither markers
// nor expression finds nothing. Callers without an entry match pass null.
std::optional<QString> cutOf(const Cut &c, const QString &text, const QRegularExpressionMatch *entryMatch)
{
    if (!c.start.isEmpty())
        return between(text, c.start, c.end);
    // When the cut repeats the entry expression, its groups are read from the match already made
    // on the whole page. Matching again on the stretch alone would be extra work, and could fail
    // where the expression looks at text around the entry.
    if (entryMatch && c.regex.pattern() == entryMatch->regularExpression().pattern())
        return captured(*entryMatch, c.capture);
    if (!c.regex.pattern().isEmpty()) {
        const QRegularExpressionMatch m = c.regex.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        return captured(m, c.capture);
    }
    return std::nullopt;
}

QString spaced(const QString &text, Spaces spaces)
{
    switch (spaces) {
    case Spaces::Keep:
        return text;
    case Spaces::Trim: {
        qsizetype from = 0, to = text.size();
        while (from < to && text.at(from).isSpace())
            ++from;
        while (to > from && text.at(to - 1).isSpace())
            --to;
        return text.sliced(from, to - from);
    }
    // Removes spaces, tabs and U+3000 anywhere in the text, but leaves line breaks and no-break
    // spaces. Trim above works only at the two ends and goes by Unicode's wider idea of a space.
    case Spaces::Remove: {
        QString out = text;
        out.removeIf([](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); });
        return out;
    }
    }
    return text;
}

// One item found on a list page. HTML entries and plain JSON items fill just title and link; name
// and source are set for episodes taken from a play list.
struct Entry {
    QString title, link, name, source;
};

// Holds the state of a single run. The result and the captures build up in members that are not
// reset, so each run needs a new Runner. Rule, fetcher and options are held by reference and must
// outlive it.
class Runner {
public:
    Runner(const Rule &rule, webreq::Fetcher &fetcher, const RunOptions &options)
        : m_rule(rule), m_fetcher(fetcher), m_options(options)
    {
    }

    RunResult run(const QString &address);

private:
    const Rule &m_rule;
    webreq::Fetcher &m_fetcher;
    const RunOptions &m_options;
    RunResult m_result;
    // Addresses of the list pages asked for so far, including those that failed. Paging::Next
    // checks it to end a chain of links that leads back to an earlier page; detail pages are not
    // recorded here.
    QSet<QString> m_fetched;
    // Groups of the address match, stored under their number and, where they have one, their name.
    // Group 0 is the whole match.
    QHash<QString, QString> m_captures;
    QString m_lastFailure;  // the reason the last fetch failed

    void explain(const QString &line) const
    {
        if (m_options.explain)
            m_options.explain(line);
    }
    bool stopped() const { return m_options.stopped && m_options.stopped(); }
    QString pageAddress(qint64 page) const
    {
        // Works on a copy so that the page number does not stay among the captures. With the
        // template "/list/{1}/{page}.html", a first group of "7" and page 2, the result is
        // "/list/7/2.html". The page number replaces a capture that is also named "page".
        QHash<QString, QString> fields = m_captures;
        fields.insert(QStringLiteral("page"), QString::number(page));
        return fill(m_rule.listPage, fields);
    }
    // The page's text, or nullopt when the fetch failed.
    std::optional<QString> fetch(const QString &address, Charset charset, const char *what)
    {
        m_fetched.insert(address);
        const webreq::Reply reply = m_fetcher.get(address);
        if (!reply.ok) {
            // Falls back to the address so that the message built from this has something to show
            // when the fetcher gives no reason.
            m_lastFailure = reply.reason.isEmpty() ? address : reply.reason;
            explain(QStringLiteral("%1 %2: not fetched: %3").arg(QLatin1String(what), address, reply.reason));
            return std::nullopt;
        }
        const QString text = decodePage(reply.body, charset);
        explain(QStringLiteral("%1 %2: %3 bytes").arg(QLatin1String(what), address).arg(reply.body.size()));
        return text;
    }
    QList<Entry> htmlEntries(const QString &page, const QString &pageAddress);
    QList<Entry> jsonEntries(const QString &page, const QString &pageAddress);
    QList<Entry> entriesOf(const QString &page, const QString &pageAddress)
    {
        return m_rule.format == PageFormat::Json ? jsonEntries(page, pageAddress) : htmlEntries(page, pageAddress);
    }
    QString resolved(const QString &link, const QString &base) const
    {
        // An empty link is returned as it is, since resolving it would yield the page's own
        // address and make a missing link look like a real one.
        if (!m_rule.resolveLinks || link.isEmpty())
            return link;
        return QUrl(base).resolved(QUrl(link)).toString();
    }
    std::optional<QString> nextLink(const QString &page) const;
    QStringList linesOf(const QList<Entry> &entries);
};

// Works in two stages: first cut the page into stretches, one per entry, then cut title and link
// out of each stretch. A stretch lacking either one is counted as skipped and gives no entry.
QList<Entry> Runner::htmlEntries(const QString &page, const QString &pageAddress)
{
    QList<Entry> out;
    QStringList stretches;
    QList<QRegularExpressionMatch> matches;
    if (!m_rule.entryRegex.pattern().isEmpty()) {
        for (auto it = m_rule.entryRegex.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // An empty match holds no entry text, so it is dropped. The two appends below must
            // stay together, because the later loop pairs stretches and matches by index.
            if (m.capturedLength(0) == 0)
                continue;
            matches.append(m);
            stretches.append(m.captured(0));
        }
        explain(
            QStringLiteral("  entries: expression %1: %2 hits").arg(m_rule.entryRegex.pattern()).arg(stretches.size()));
    } else {
        qsizetype at = page.indexOf(m_rule.entryStart);
        while (at >= 0) {
            const qsizetype from = at + m_rule.entryStart.size();
            if (!m_rule.entryEnd.isEmpty()) {
                const qsizetype end = page.indexOf(m_rule.entryEnd, from);
                // A start without an end closes the search, so an entry cut off at the bottom of
                // the page is not reported.
                if (end < 0)
                    break;
                stretches.append(page.sliced(from, end - from));
                // The search resumes after the end marker, so a start marker inside a stretch does
                // not open an entry of its own.
                at = page.indexOf(m_rule.entryStart, end + m_rule.entryEnd.size());
            } else {
                // Without an end marker an entry runs up to the next start, and the last one to
                // the end of the page. With the start "<li>", the page "<li>A<li>B" gives "A" and
                // "B".
                const qsizetype next = page.indexOf(m_rule.entryStart, from);
                stretches.append(next < 0 ? page.sliced(from) : page.sliced(from, next - from));
                at = next;
            }
        }
        explain(QStringLiteral("  entries: between \"%1\" and \"%2\": %3 hits")
                    .arg(m_rule.entryStart,
                         m_rule.entryEnd.isEmpty() ? QStringLiteral("(the next start)") : m_rule.entryEnd)
                    .arg(stretches.size()));
    }
    if (!stretches.isEmpty())
        explain(QStringLiteral("  first entry: ") + shortened(stretches.first()));
    int skipped = 0;
    for (qsizetype i = 0; i < stretches.size(); ++i) {
        // In marker mode the list of matches is empty, so the cuts get null and work on the
        // stretch text alone. The pointer stays valid because the list no longer changes here.
        const QRegularExpressionMatch *m = i < matches.size() ? &matches[i] : nullptr;
        const auto title = cutOf(m_rule.title, stretches[i], m);
        const auto link = cutOf(m_rule.link, stretches[i], m);
        if (!title || !link) {
            ++skipped;
            continue;
        }
        Entry e;
        e.title = *title;
        e.link = *link;
        // Entities are decoded before spaces are handled, so that a "&nbsp;" at either end becomes
        // a real space character that Trim can take off. The link is resolved last, on its final
        // text.
        if (m_rule.decodeEntities) {
            e.title = decodeEntities(e.title);
            e.link = decodeEntities(e.link);
        }
        e.title = spaced(e.title, m_rule.spaces);
        e.link = resolved(spaced(e.link, m_rule.spaces), pageAddress);
        out.append(e);
    }
    if (!stretches.isEmpty()) {
        explain(QStringLiteral("  title and link found in %1 entries, %2 without").arg(out.size()).arg(skipped));
        if (!out.isEmpty())
            explain(QStringLiteral("  first: title \"%1\", link \"%2\"")
                        .arg(shortened(out.first().title), shortened(out.first().link)));
    }
    return out;
}

// Turns a scalar JSON value into text, so that an id written as 123 and one written as "123" come
// out alike. Null, missing values, arrays and objects give an empty string.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && d > -9e15 && d < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Follows the rule's path to an array and turns its items into entries. Without a play list field
// an item gives at most one entry; with one, each episode in the field's string becomes an entry.
QList<Entry> Runner::jsonEntries(const QString &page, const QString &pageAddress)
{
    QList<Entry> out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(page.toUtf8(), &error);
    if (doc.isNull()) {
        explain(QStringLiteral("  not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
        return out;
    }
    QJsonValue at = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    // Walks one step at a time: "data/0/list" takes the key "data", element 0, then the key
    // "list". In an object a numeric step is looked up as a key. A step that does not fit gives
    // Undefined, which no later step can leave, so the array test below catches it. An empty path
    // stays at the root.
    for (const QString &step : m_rule.listPath.split(u'/', Qt::SkipEmptyParts)) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        if (at.isArray() && isIndex)
            at = at.toArray().at(index);
        else if (at.isObject())
            at = at.toObject().value(step);
        else
            at = QJsonValue(QJsonValue::Undefined);
    }
    if (!at.isArray()) {
        explain(QStringLiteral("  path %1: no list").arg(m_rule.listPath));
        return out;
    }
    const QJsonArray items = at.toArray();
    explain(QStringLiteral("  path %1: %2 items").arg(m_rule.listPath).arg(items.size()));
    for (const QJsonValue &item : items) {
        const QJsonObject o = item.toObject();
        if (m_rule.playListField.isEmpty()) {
            // Both fields must be present, though their values may be empty. An item that is not
            // an object converts to an empty one and is passed over here.
            if (!o.contains(m_rule.titleField) || !o.contains(m_rule.linkField))
                continue;
            Entry e;
            e.title = spaced(jsonText(o.value(m_rule.titleField)), m_rule.spaces);
            e.link = spaced(jsonText(o.value(m_rule.linkField)), m_rule.spaces);
            if (m_rule.decodeEntities)
                e.title = decodeEntities(e.title);
            e.link = resolved(e.link, pageAddress);
            out.append(e);
            continue;
        }
        // A whole play list in one string: sources by sourceSeparator, episodes by
        // episodeSeparator, each episode's name and address by partSeparator.
        const QString name = m_rule.titleField.isEmpty() ? QString() : jsonText(o.value(m_rule.titleField));
        const QString list = jsonText(o.value(m_rule.playListField));
        const QStringList froms = m_rule.sourceField.isEmpty()
            ? QStringList()
            : jsonText(o.value(m_rule.sourceField)).split(m_rule.sourceSeparator);
        // With the separators "$$$", "#" and "$", the list "A$1#B$2$$$C$3" splits into two
        // sources. The first gives title A with link 1 and title B with link 2, the second title C
        // with link 3.
        const QStringList sources = list.split(m_rule.sourceSeparator);
        for (qsizetype s = 0; s < sources.size(); ++s) {
            for (const QString &episode : sources[s].split(m_rule.episodeSeparator, Qt::SkipEmptyParts)) {
                // Only the first separator divides the episode, so later ones remain part of the
                // address. Without a separator the whole text is the address and the title stays
                // empty.
                const qsizetype sep = episode.indexOf(m_rule.partSeparator);
                Entry e;
                e.name = name;
                // Source names are paired with the lists by position; when there are fewer names
                // than lists, the remaining episodes get an empty source.
                e.source = s < froms.size() ? froms[s] : QString();
                e.title = spaced(sep < 0 ? QString() : episode.left(sep), m_rule.spaces);
                e.link = resolved(
                    spaced(sep < 0 ? episode : episode.mid(sep + m_rule.partSeparator.size()), m_rule.spaces),
                    pageAddress);
                if (m_rule.decodeEntities)
                    e.title = decodeEntities(e.title);
                out.append(e);
            }
        }
    }
    explain(QStringLiteral("  entries: %1").arg(out.size()));
    if (!out.isEmpty())
        explain(QStringLiteral("  first: title \"%1\", link \"%2\"")
                    .arg(shortened(out.first().title), shortened(out.first().link)));
    return out;
}

// The nearest pair of markers around the next page's link: the first end marker, and
// the last start marker before it.
std::optional<QString> Runner::nextLink(const QString &page) const
{
    // Linear: the first end after a start is found once and kept while later starts
    // still lie before it.
    const qsizetype startSize = m_rule.nextStart.size();
    qsizetype start = page.indexOf(m_rule.nextStart);
    qsizetype end = -1;
    while (start >= 0) {
        const qsizetype from = start + startSize;
        // Searches for the end just once, as a later start is accepted below only if it finishes
        // at or before this end. No end after the first start means no link.
        if (end < from) {
            end = page.indexOf(m_rule.nextEnd, from);
            if (end < 0)
                return std::nullopt;
        }
        const qsizetype later = page.indexOf(m_rule.nextStart, from);
        // Moves on to a start nearer the end marker. With "[" and "]" as markers, "[x [next]" has
        // starts at 0 and 3 and its end at 8; the start at 3 fits before 8, so the result is
        // "next" and not "x [next".
        if (later >= 0 && later + startSize <= end) {
            start = later;
            continue;
        }
        return page.sliced(from, end - from);
    }
    return std::nullopt;
}

// Builds one line per entry in list order. With a second pass, an entry whose value is not found
// gives a failure line if the rule has a template for it; otherwise its address goes to leftOut
// and no line is written.
QStringList Runner::linesOf(const QList<Entry> &entries)
{
    QStringList lines;
    for (const Entry &e : entries) {
        if (stopped())
            break;
        QHash<QString, QString> fields{{QStringLiteral("title"), e.title},
                                       {QStringLiteral("link"), e.link},
                                       {QStringLiteral("name"), e.name},
                                       {QStringLiteral("source"), e.source},
                                       {QStringLiteral("index"), QString::number(lines.size() + 1)}};
        // Without a second pass the {value} field is simply the entry's link.
        QString value = e.link;
        if (m_rule.secondPass) {
            const QString detail = fill(m_rule.detailPage, fields);
            // Limits the explain output to the start of the pass. An entry left out adds no line,
            // so the following ones are still explained until the first line is written.
            const bool firstDetail = lines.isEmpty() && m_result.failureLines == 0;
            std::optional<QString> found;
            // An address that is not fetchable is not requested, and then takes the same path as a
            // failed fetch or a missing value: found stays empty.
            if (webreq::isFetchable(detail)) {
                const webreq::Reply reply = m_fetcher.get(detail);
                if (reply.ok) {
                    const QString page = decodePage(reply.body, m_rule.detailCharset);
                    found = cutOf(m_rule.value, page, nullptr);
                    if (firstDetail)
                        explain(QStringLiteral("second pass %1: %2 bytes; value %3")
                                    .arg(detail)
                                    .arg(reply.body.size())
                                    .arg(found ? u'"' + shortened(*found) + u'"' : QStringLiteral("not found")));
                } else if (firstDetail) {
                    explain(QStringLiteral("second pass %1: not fetched: %2").arg(detail, reply.reason));
                }
            } else if (firstDetail) {
                explain(QStringLiteral("second pass \"%1\": not an http or https address").arg(detail));
            }
            if (!found) {
                if (m_rule.failure.isEmpty())
                    m_result.leftOut.append(detail);
                if (!m_rule.failure.isEmpty()) {
                    ++m_result.failureLines;
                    // Failure templates can use {address} for the detail page that gave nothing.
                    // {value} has not been set at this point and would come out empty.
                    fields.insert(QStringLiteral("address"), detail);
                    lines.append(fill(m_rule.failure, fields) + m_rule.lineEnd);
                    // Progress gets each line as soon as it is made, thus in list order, before
                    // run() reverses anything.
                    if (m_options.progress)
                        m_options.progress(lines.last());
                }
                continue;
            }
            value = spaced(m_rule.decodeEntities ? decodeEntities(*found) : *found, m_rule.spaces);
        }
        fields.insert(QStringLiteral("value"), value);
        lines.append(fill(m_rule.line, fields) + m_rule.lineEnd);
        if (m_options.progress)
            m_options.progress(lines.last());
    }
    return lines;
}

// Runs the whole rule: match the address, gather entries page by page, build the lines, then set
// order and outcome. An address that does not match, or a first page that cannot be used, returns
// early, before entries, lines and outcome are assigned.
RunResult Runner::run(const QString &address)
{
    const QRegularExpressionMatch match = m_rule.address.match(address);
    if (!match.hasMatch()) {
        m_result.badAddress = true;
        m_result.messages.add(QStringLiteral("%1: the address does not match its address expression %2: %3")
                                  .arg(m_rule.section, m_rule.address.pattern(), address));
        explain(QStringLiteral("address: %1 does not match %2").arg(address, m_rule.address.pattern()));
        return m_result;
    }
    // Group 0 and groups that took no part are stored as well, the latter as empty text.
    for (int i = 0; i <= m_rule.address.captureCount(); ++i)
        m_captures.insert(QString::number(i), match.captured(i));
    for (const QString &n : m_rule.address.namedCaptureGroups())
        if (!n.isEmpty())
            m_captures.insert(n, match.captured(n));
    explain(QStringLiteral("address: %1 matches %2").arg(address, m_rule.address.pattern()));

    QList<Entry> entries;
    qint64 pages = 0;
    bool missing = false;
    bool capped = false;
    QString current = pageAddress(m_rule.firstPage);
    qint64 lastPage = m_rule.firstPage;  // Fixed and Count: the last page to fetch
    for (qint64 n = m_rule.firstPage;; ++n) {
        if (stopped())
            break;
        // Failed fetches count towards the cap too. The test comes before the fetch, so with a cap
        // of 3 a fourth page is never requested and the run is marked as capped.
        if (pages >= m_rule.pageCap) {
            capped = true;
            break;
        }
        if (!webreq::isFetchable(current)) {
            m_result.messages.add(QStringLiteral("%1: not an http or https address: %2").arg(m_rule.section, current));
            m_result.saidWhy = true;
            // On the first page nothing has been gathered, so the run ends here. Later on, the
            // entries found so far are kept and the run finishes as broken off.
            if (pages == 0)
                return m_result;
            missing = true;
            break;
        }
        const std::optional<QString> page = fetch(current, m_rule.charset, "page");
        ++pages;
        if (!page) {
            if (pages == 1) {
                m_result.messages.add(
                    QStringLiteral("%1: cannot fetch the first list page: %2").arg(m_rule.section, m_lastFailure));
                m_result.saidWhy = true;
                return m_result;
            }
            missing = true;
            // Next needs this page's text to find the following link, and UntilEmpty would take
            // the missing page for the empty last one. Fixed and Count know their last page, so
            // they go on with empty text and fetch the rest.
            if (m_rule.paging == Paging::Next || m_rule.paging == Paging::UntilEmpty)
                break;
        }
        const QString text = page.value_or(QString());
        if (pages == 1 && m_rule.paging == Paging::Count) {
            const auto total = between(text, m_rule.countStart, m_rule.countEnd);
            bool ok = false;
            const qint64 count = total ? total->trimmed().toLongLong(&ok) : 0;
            explain(QStringLiteral("  count: between \"%1\" and \"%2\": %3")
                        .arg(m_rule.countStart, m_rule.countEnd,
                             total ? u'"' + shortened(*total) + u'"' : QStringLiteral("no hit")));
            if (!ok) {
                m_result.messages.add(QStringLiteral("%1: no count between \"%2\" and \"%3\" on %4")
                                          .arg(m_rule.section, m_rule.countStart, m_rule.countEnd, current));
                m_result.saidWhy = true;
                return m_result;
            }
            // A count of zero or less is treated as one entry, so the last page is never before
            // the first. The division rounds up: 45 entries at 20 a page give 64 / 20 = 3 pages,
            // and with a first page of 1 the last is page 3. It needs a perPage other than zero.
            const qint64 count1 = std::max<qint64>(count, 1);
            lastPage = m_rule.firstPage + (count1 + m_rule.perPage - 1) / m_rule.perPage - 1;
            explain(QStringLiteral("  pages: %1 (%2 entries, %3 a page)")
                        .arg(lastPage - m_rule.firstPage + 1)
                        .arg(count)
                        .arg(m_rule.perPage));
        }
        if (pages == 1 && m_rule.paging == Paging::Fixed)
            lastPage = m_rule.firstPage + m_rule.pageCount - 1;
        const QList<Entry> found = entriesOf(text, current);
        entries += found;

        // Inside this switch, continue goes on to the next page, while break leaves the switch and
        // reaches the break after it, which ends the paging. A case that wants another page must
        // set current before it continues.
        switch (m_rule.paging) {
        case Paging::One:
            break;
        case Paging::Fixed:
        case Paging::Count:
            if (n < lastPage) {
                current = pageAddress(n + 1);
                continue;
            }
            break;
        case Paging::UntilEmpty:
            if (!found.isEmpty()) {
                current = pageAddress(n + 1);
                continue;
            }
            explain(QStringLiteral("  no entry: the last page"));
            break;
        case Paging::Next: {
            const auto link = nextLink(text);
            if (!link) {
                explain(QStringLiteral("  next: no link between \"%1\" and \"%2\": the last page")
                            .arg(m_rule.nextStart, m_rule.nextEnd));
                break;
            }
            // Resolved against the current page whatever the rule's resolveLinks says, because a
            // relative link could not be fetched.
            const QString next
                = QUrl(current).resolved(QUrl(m_rule.decodeEntities ? decodeEntities(*link) : *link)).toString();
            if (m_fetched.contains(next)) {
                explain(QStringLiteral("  next: %1 was fetched already: the last page").arg(next));
                break;
            }
            explain(QStringLiteral("  next: %1").arg(next));
            current = next;
            continue;
        }
        }
        break;
    }
    if (capped) {
        m_result.saidWhy = true;
        m_result.messages.add(QStringLiteral("%1: stopped at the page cap of %2 pages (pageCap)")
                                  .arg(m_rule.section)
                                  .arg(m_rule.pageCap));
    }
    explain(QStringLiteral("entries: %1 on %2 pages").arg(entries.size()).arg(pages));

    QStringList lines = linesOf(entries);
    if (m_rule.secondPass && m_rule.failure.isEmpty() && lines.size() < entries.size() && !stopped())
        explain(QStringLiteral("second pass: %1 entries left out, their page or value missing")
                    .arg(entries.size() - lines.size()));
    // The rule and the options each ask for a reversal, and two requests cancel out. {index} was
    // filled in beforehand, so reversed lines carry descending numbers.
    const bool reverse = m_rule.reverse != m_options.reverse;
    if (reverse)
        std::reverse(lines.begin(), lines.end());
    // Counts the entries found on the list pages, including those the second pass left out, so it
    // can exceed the number of lines.
    m_result.entries = int(entries.size());
    if (entries.isEmpty() && !stopped())
        explain(QStringLiteral("no entry on any page: the entries' markers or expression match nothing"));
    // Joined with nothing between them, because each line already carries the rule's lineEnd.
    m_result.lines = lines.join(QString());
    explain(QStringLiteral("lines: %1%2")
                .arg(lines.size())
                .arg(reverse ? QStringLiteral(", in reverse order") : QString()));
    if (!lines.isEmpty())
        explain(QStringLiteral("  first line: ") + shortened(lines.first().chopped(m_rule.lineEnd.size())));
    // A stop, a missing page or the cap outranks failure lines, since the list itself may be
    // incomplete. Entries in leftOut do not affect the outcome: without a failure template such a
    // run still ends as Done.
    if (stopped() || missing || capped)
        m_result.outcome = collect::Outcome::BrokeOff;
    else if (m_result.failureLines > 0)
        m_result.outcome = collect::Outcome::DoneWithFailures;
    else
        m_result.outcome = collect::Outcome::Done;
    return m_result;
}

}  // namespace

RunResult run(const Rule &rule, webreq::Fetcher &fetcher, const QString &address, const RunOptions &options)
{
    return Runner(rule, fetcher, options).run(address);
}

}  // namespace siterules

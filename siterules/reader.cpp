// Reading a rule file and turning one section into a rule, with every check that can
// be made before a page is fetched.

#include "siterules/siterules.h"

#include "settingsfile/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpressionMatch>

namespace siterules {

QString RuleError::text() const
{
    if (key.isEmpty())
        return QStringLiteral("[%1]: %2").arg(section, message);
    return QStringLiteral("[%1] %2: %3").arg(section, key, message);
}

// The whole vocabulary of a section. build() refuses a key outside this list before it reads
// anything else, so a key newly read there must be added here too. Case counts: "listpage" is
// unknown.
QStringList knownKeys()
{
    return {
        QStringLiteral("address"),
        QStringLiteral("listPage"),
        QStringLiteral("pages"),
        QStringLiteral("firstPage"),
        QStringLiteral("pageCount"),
        QStringLiteral("countStart"),
        QStringLiteral("countEnd"),
        QStringLiteral("perPage"),
        QStringLiteral("nextStart"),
        QStringLiteral("nextEnd"),
        QStringLiteral("pageCap"),
        QStringLiteral("charset"),
        QStringLiteral("format"),
        QStringLiteral("entryStart"),
        QStringLiteral("entryEnd"),
        QStringLiteral("entryRegex"),
        QStringLiteral("titleStart"),
        QStringLiteral("titleEnd"),
        QStringLiteral("linkStart"),
        QStringLiteral("linkEnd"),
        QStringLiteral("links"),
        QStringLiteral("entities"),
        QStringLiteral("spaces"),
        QStringLiteral("listPath"),
        QStringLiteral("titleField"),
        QStringLiteral("linkField"),
        QStringLiteral("playListField"),
        QStringLiteral("sourceField"),
        QStringLiteral("episodeSeparator"),
        QStringLiteral("partSeparator"),
        QStringLiteral("sourceSeparator"),
        QStringLiteral("detailPage"),
        QStringLiteral("detailCharset"),
        QStringLiteral("valueStart"),
        QStringLiteral("valueEnd"),
        QStringLiteral("valueRegex"),
        QStringLiteral("failure"),
        QStringLiteral("line"),
        QStringLiteral("order"),
        QStringLiteral("lineEnd"),
    };
}

// An unset and an empty XDG_CONFIG_HOME both lead to ~/.config.
QString defaultSitesPath()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/episodelines/sites.ini");
}

// A missing file is no fault: exists is false and fault stays empty. A file with a fault gives no
// sites at all, not the ones before the bad place.
SiteFile readSiteFile(const QString &path)
{
    SiteFile f;
    f.path = path;
    const QFileInfo info(path);
    // isFile() follows links and is false for a folder or a FIFO, so these leave below as absent
    // and are not opened.
    f.exists = info.isFile();
    if (!f.exists)
        return f;
    if (!info.isReadable()) {
        f.fault = QStringLiteral("cannot be read");
        return f;
    }
    const settingsfile::Reader ini(settingsfile::Reader::AtPath{}, path);
    f.fault = ini.fault();
    if (!f.fault.isEmpty())
        return f;
    const QString prefix = QStringLiteral("site.");
    for (const QString &group : ini.groups()) {
        // A bare [site.] has no name to choose it by, so it is passed over like the groups of
        // other kinds.
        if (!group.startsWith(prefix) || group.size() == prefix.size())
            continue;
        const QString name = group.mid(prefix.size());
        f.sites.append(name);
        QMap<QString, QString> &values = f.values[name];
        for (const QString &key : ini.keysOf(group))
            values.insert(key, ini.value(group + u'/' + key));
    }
    return f;
}

// Gives the names in braces in order, repeats included: "{0}?p={page}" gives "0" and "page". "{}"
// gives an empty name, which is in none of the allowed lists and so is refused by checkTemplate().
// A brace without its partner is not taken for a field.
QStringList templateFields(const QString &tmpl)
{
    QStringList out;
    static const QRegularExpression field(QStringLiteral("\\{([^{}]*)\\}"));
    for (auto it = field.globalMatch(tmpl); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

namespace {

// Turns the text values of one section into a Rule in a single build() call. The helpers do not
// return errors: they note the first one in m_error and hand back a fallback, so build() can run
// on and ask failed() only at a few points. A fallback given after an error never gets out,
// because build() then returns no rule.
class Builder {
public:
    Builder(const QString &name, const QMap<QString, QString> &values) : m_values(values)
    {
        m_rule.name = name;
        m_rule.section = QStringLiteral("site.") + name;
    }

    Parsed build();

private:
    // A reference, not a copy: the map passed to the constructor must live until build() returns.
    const QMap<QString, QString> &m_values;
    Rule m_rule;
    std::optional<RuleError> m_error;

    bool failed() const { return m_error.has_value(); }
    // Keeps the first error and drops later ones, which may be mere consequences of it. The order
    // of the checks in build() thus decides which message the user gets.
    void fail(const QString &key, const QString &message)
    {
        if (!m_error)
            m_error = RuleError{m_rule.section, key, message};
    }
    // An empty value counts as a missing key, here and in text(), so "perPage=" is reported as
    // missing where it is needed.
    bool has(const char *key) const { return !m_values.value(QLatin1String(key)).isEmpty(); }
    QString text(const char *key, const QString &fallback = QString()) const
    {
        const QString v = m_values.value(QLatin1String(key));
        return v.isEmpty() ? fallback : v;
    }
    // low is inclusive, and a number that overflows 64 bits is refused as well. Blanks around the
    // number are allowed, but the message quotes the text as it was written.
    qint64 number(const char *key, qint64 fallback, qint64 low)
    {
        if (!has(key))
            return fallback;
        bool ok = false;
        const qint64 n = text(key).trimmed().toLongLong(&ok);
        if (!ok || n < low) {
            fail(QLatin1String(key),
                 QStringLiteral("wants a whole number of at least %1, not \"%2\"").arg(low).arg(text(key)));
            return fallback;
        }
        return n;
    }
    // The value is trimmed and lowered before it is compared, so "GBK" finds "gbk", and the names
    // passed in must themselves be lower case. A match returns at once, so the list in the message
    // is complete whenever it is used.
    template<typename E>
    E choice(const char *key, E fallback, const QList<std::pair<const char *, E>> &names)
    {
        if (!has(key))
            return fallback;
        const QString v = text(key).trimmed().toLower();
        QStringList all;
        for (const auto &[n, e] : names) {
            if (v == QLatin1String(n))
                return e;
            all << QLatin1String(n);
        }
        fail(QLatin1String(key),
             QStringLiteral("is one of %1, not \"%2\"").arg(all.join(QStringLiteral(", ")), text(key)));
        return fallback;
    }
    // Gives an empty expression both for a missing key and for a bad one; only the bad one sets
    // the error. The empty expression has no named captures, so cut() takes nothing from it.
    QRegularExpression regex(const char *key)
    {
        if (!has(key))
            return {};
        QRegularExpression re(text(key));
        if (!re.isValid()) {
            fail(QLatin1String(key),
                 QStringLiteral("bad regular expression: %1 at offset %2")
                     .arg(re.errorString())
                     .arg(re.patternErrorOffset()));
            return {};
        }
        return re;
    }
    void needs(const char *key, const QString &because)
    {
        if (!has(key))
            fail(QLatin1String(key), QStringLiteral("missing: %1").arg(because));
    }
    // A template may name only the fields given.
    void checkTemplate(const char *key, const QString &tmpl, const QStringList &allowed, const QString &what)
    {
        for (const QString &f : templateFields(tmpl))
            if (!allowed.contains(f)) {
                // what completes the sentence: an unknown {year} in line reads "the template names
                // {year}, which an entry does not have (it has: {title} {value} {link} {index})".
                // The join puts in the inner braces, the two added characters the outer ones.
                fail(QLatin1String(key),
                     QStringLiteral("the template names {%1}, which %2 (it has: %3)")
                         .arg(f, what,
                              allowed.isEmpty() ? QStringLiteral("none")
                                                : u'{' + allowed.join(QStringLiteral("} {")) + u'}'));
                return;
            }
    }
    // Each capture can be named by number, and by name where it has one: (?<id>\d+)/(\d+) gives 0,
    // 1, 2 and id, with 0 the whole match. namedCaptureGroups() has an empty entry for each group
    // without a name, the whole match included, hence the filter.
    QStringList addressFields() const
    {
        QStringList out;
        for (int i = 0; i <= m_rule.address.captureCount(); ++i)
            out << QString::number(i);
        for (const QString &n : m_rule.address.namedCaptureGroups())
            if (!n.isEmpty())
                out << n;
        return out;
    }
    // Markers win over a capture: re is used only when startKey is missing and re has a group
    // called capture. With neither, the Cut stays as constructed, and the caller decides whether
    // that is an error.
    Cut cut(const char *startKey, const char *endKey, const QString &capture, const QRegularExpression &re)
    {
        Cut c;
        c.start = text(startKey);
        c.end = text(endKey);
        // The two tests differ when exactly one marker is missing, and the message then names that
        // one.
        if (c.start.isEmpty() != c.end.isEmpty())
            fail(QLatin1String(c.start.isEmpty() ? startKey : endKey),
                 QStringLiteral("missing: %1 and %2 go together").arg(QLatin1String(startKey), QLatin1String(endKey)));
        if (c.start.isEmpty() && re.namedCaptureGroups().contains(capture)) {
            c.regex = re;
            c.capture = capture;
        }
        return c;
    }
};

// Gives either a rule or an error, never both. The order of the steps matters: the address
// expression supplies the fields listPage may name, and the format settles which fields line may
// name.
Parsed Builder::build()
{
    const QStringList known = knownKeys();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (!known.contains(it.key())) {
            fail(it.key(), QStringLiteral("unknown key"));
            return {std::nullopt, m_error};
        }

    Rule &r = m_rule;
    // Without an address key the expression matches a whole one-line address, so {0}, which is
    // also the default listPage, is the address as given.
    r.address = has("address") ? regex("address") : QRegularExpression(QStringLiteral("^.*$"));
    if (failed())
        return {std::nullopt, m_error};
    r.listPage = text("listPage", QStringLiteral("{0}"));
    checkTemplate("listPage", r.listPage, addressFields() << QStringLiteral("page"),
                  QStringLiteral("the address expression does not capture"));

    r.paging = choice<Paging>("pages", Paging::One,
                              {{"one", Paging::One},
                               {"fixed", Paging::Fixed},
                               {"count", Paging::Count},
                               {"next", Paging::Next},
                               {"until-empty", Paging::UntilEmpty}});
    r.firstPage = number("firstPage", 1, 0);
    r.pageCap = number("pageCap", 1000, 1);
    // Only the keys of the chosen kind are read and required. Those of another kind, such as
    // perPage beside pages=next, are neither checked nor refused.
    switch (r.paging) {
    case Paging::Fixed:
        needs("pageCount", QStringLiteral("pages=fixed needs the number of pages"));
        r.pageCount = number("pageCount", 1, 1);
        break;
    case Paging::Count:
        needs("countStart", QStringLiteral("pages=count needs the markers around the total"));
        needs("countEnd", QStringLiteral("pages=count needs the markers around the total"));
        needs("perPage", QStringLiteral("pages=count needs the entries per page"));
        r.countStart = text("countStart");
        r.countEnd = text("countEnd");
        r.perPage = number("perPage", 1, 1);
        break;
    case Paging::Next:
        needs("nextStart", QStringLiteral("pages=next needs the markers around the next page's link"));
        needs("nextEnd", QStringLiteral("pages=next needs the markers around the next page's link"));
        r.nextStart = text("nextStart");
        r.nextEnd = text("nextEnd");
        break;
    case Paging::One:
    case Paging::UntilEmpty:
        break;
    }
    // One has a single page and Next goes by the link cut from the page, so neither needs {page}.
    // The others do, and the default listPage "{0}" lacks it: pages=count without a listPage of
    // its own fails here.
    if (r.paging != Paging::One && !templateFields(r.listPage).contains(QStringLiteral("page"))
        && r.paging != Paging::Next)
        fail(QStringLiteral("listPage"), QStringLiteral("the template has no {page}, so every page would be the same"));

    const QList<std::pair<const char *, Charset>> charsets
        = {{"utf-8", Charset::Utf8}, {"gbk", Charset::Gbk}, {"big5", Charset::Big5}, {"meta", Charset::Meta}};
    r.charset = choice<Charset>("charset", Charset::Utf8, charsets);
    // Falls back to the charset read just above, so it must come after it: charset=gbk alone sets
    // both.
    r.detailCharset = choice<Charset>("detailCharset", r.charset, charsets);
    r.format = choice<PageFormat>("format", PageFormat::Html, {{"html", PageFormat::Html}, {"json", PageFormat::Json}});
    r.resolveLinks = choice<bool>("links", true, {{"resolve", true}, {"keep", false}});
    r.decodeEntities = choice<bool>("entities", false, {{"decode", true}, {"keep", false}});
    r.spaces = choice<Spaces>("spaces", Spaces::Keep,
                              {{"keep", Spaces::Keep}, {"trim", Spaces::Trim}, {"remove", Spaces::Remove}});
    r.reverse = choice<bool>("order", false, {{"forward", false}, {"reverse", true}});
    if (failed())
        return {std::nullopt, m_error};

    // What the line template may name. It is checked only near the end, because the JSON branch
    // can still add to it.
    QStringList lineFields{QStringLiteral("title"), QStringLiteral("value"), QStringLiteral("link"),
                           QStringLiteral("index")};
    if (r.format == PageFormat::Html) {
        if (!has("entryStart") && !has("entryRegex"))
            fail(QStringLiteral("entryStart"),
                 QStringLiteral("missing: a site needs its entries (entryStart or entryRegex)"));
        r.entryStart = text("entryStart");
        r.entryEnd = text("entryEnd");
        r.entryRegex = regex("entryRegex");
        if (failed())
            return {std::nullopt, m_error};
        // entryRegex also serves as the source of title and link. With
        // (?<link>[^"]+)">(?<title>[^<]+) and no markers, both come from its captures; adding
        // titleStart and titleEnd moves the title alone to markers.
        r.title = cut("titleStart", "titleEnd", QStringLiteral("title"), r.entryRegex);
        r.link = cut("linkStart", "linkEnd", QStringLiteral("link"), r.entryRegex);
        if (!failed() && !r.title.isSet())
            fail(has("entryRegex") ? QStringLiteral("entryRegex") : QStringLiteral("titleStart"),
                 has("entryRegex") ? QStringLiteral("no named capture (?<title>…) and no titleStart")
                                   : QStringLiteral("missing: the title's markers"));
        if (!failed() && !r.link.isSet())
            fail(has("entryRegex") ? QStringLiteral("entryRegex") : QStringLiteral("linkStart"),
                 has("entryRegex") ? QStringLiteral("no named capture (?<link>…) and no linkStart")
                                   : QStringLiteral("missing: the link's markers"));
    } else {
        needs("listPath", QStringLiteral("format=json needs the path to the list (\"/list\")"));
        r.listPath = text("listPath");
        // A missing listPath fails this test too, but needs() has spoken first and its message is
        // the one kept.
        if (!r.listPath.startsWith(u'/'))
            fail(QStringLiteral("listPath"), QStringLiteral("a path starts with \"/\", not \"%1\"").arg(r.listPath));
        r.titleField = text("titleField");
        r.linkField = text("linkField");
        r.playListField = text("playListField");
        r.sourceField = text("sourceField");
        // The fallback is what the Rule already holds, so the default separators are set where
        // Rule is defined, not here.
        r.episodeSeparator = text("episodeSeparator", r.episodeSeparator);
        r.partSeparator = text("partSeparator", r.partSeparator);
        r.sourceSeparator = text("sourceSeparator", r.sourceSeparator);
        // playListField stands in for titleField and linkField, which are required only without
        // it. With it, line may also name {name} and {source}.
        if (r.playListField.isEmpty()) {
            needs("titleField", QStringLiteral("format=json needs the title's field, or playListField"));
            needs("linkField", QStringLiteral("format=json needs the link's field, or playListField"));
        } else {
            lineFields << QStringLiteral("name") << QStringLiteral("source");
        }
    }

    // Any one of the three turns the second pass on. valueEnd alone does so too, and then fails in
    // cut() as half a pair.
    r.secondPass = has("valueStart") || has("valueEnd") || has("valueRegex");
    if (r.secondPass) {
        const QRegularExpression re = regex("valueRegex");
        r.value = cut("valueStart", "valueEnd", QStringLiteral("value"), re);
        if (!failed() && !r.value.isSet()) {
            // A valueRegex need not name its capture: id=(\d+) has one group and no "value", so
            // the capture becomes "1", the group's number as text. An expression without a group
            // has nothing to give and is refused.
            if (re.captureCount() >= 1) {
                r.value.regex = re;
                r.value.capture = QStringLiteral("1");
            } else {
                fail(QStringLiteral("valueRegex"), QStringLiteral("no capture: name it (?<value>…)"));
            }
        }
        r.detailPage = text("detailPage", r.detailPage);
        checkTemplate("detailPage", r.detailPage, {QStringLiteral("link"), QStringLiteral("title")},
                      QStringLiteral("an entry does not have"));
        r.failure = text("failure");
        checkTemplate("failure", r.failure,
                      {QStringLiteral("address"), QStringLiteral("title"), QStringLiteral("link")},
                      QStringLiteral("a failure does not have"));
    } else {
        for (const char *k : {"detailPage", "failure"})
            if (has(k))
                fail(QLatin1String(k),
                     QStringLiteral("belongs to the second pass, which needs valueStart or valueRegex"));
    }
    r.line = text("line", r.line);
    checkTemplate("line", r.line, lineFields, QStringLiteral("an entry does not have"));
    // Asks contains() and not has(), because an empty lineEnd is a choice of its own: it is kept
    // as empty text, and only a missing key takes the default.
    r.lineEnd = m_values.contains(QStringLiteral("lineEnd")) ? m_values.value(QStringLiteral("lineEnd")) : r.lineEnd;
    if (failed())
        return {std::nullopt, m_error};
    return {r, std::nullopt};
}

}  // namespace

// name is the part of the group after "site.": "sina" shows up in errors as [site.sina].
Parsed parseRule(const QString &name, const QMap<QString, QString> &values)
{
    return Builder(name, values).build();
}

}  // namespace siterules

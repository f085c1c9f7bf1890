#pragma once
// Collectors the user writes as rules: an INI section [site.<name>] says how the list
// pages' addresses are made from the address given, how the pages follow one another,
// how entries, titles and links are cut from them (or read from JSON), an optional
// second pass over each entry's own page, and the line each entry becomes. The rules
// run over the fetch seam, so only what the engine fetches (http and https, within its
// limits) is ever read; a rule runs no program and reads no local file.
//
// Values use the settings files' quoting (see settingsfile::quoteIniValue):
//
//   [site.album56]
//   address="^(.*/)album-aid-([0-9]+)[.]html$"
//   listPage="{1}album-p-{page}_aid-{2}.html"
//   pages=count
//   countStart="(共"
//   countEnd="个)</h2>"
//   perPage=25
//   charset=gbk
//   entryStart="<p class=\"videoTitle\">"
//   linkStart="<a href=\""
//   linkEnd="\" title="
//   titleStart="title=\""
//   titleEnd="\">"

#include "webreq/fetcher.h"
#include "collect/outcome.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace siterules {

// Why a rule cannot work: the section and the key it lies in. key is empty where the
// section as a whole is at fault (a missing step).
struct RuleError {
    QString section;       // "site.album56"
    QString key;           // "entryRegex"
    QString message;       // "bad regular expression: missing closing parenthesis at 4"
    QString text() const;  // "[site.album56] entryRegex: bad regular expression: …"
};

enum class Paging { One, Fixed, Count, Next, UntilEmpty };
enum class Charset { Utf8, Gbk, Big5, Meta };
enum class Spaces { Keep, Trim, Remove };
enum class PageFormat { Html, Json };

// A stretch of text cut between two markers, or a regular expression's capture.
struct Cut {
    QString start, end;
    QRegularExpression regex;  // valid pattern: used instead of the markers
    QString capture;           // the named capture of regex ("title", "link", "value")
    bool isSet() const { return !start.isEmpty() || !regex.pattern().isEmpty(); }
};

struct Rule {
    QString name;     // "album56", without "site."
    QString section;  // "site.album56"

    // 1. The list page address: address matched against the given one, its captures
    // ({1}, {name}) and {page} fill the template.
    QRegularExpression address;
    QString listPage;  // "{1}album-p-{page}_aid-{2}.html"; default "{0}"

    // 2. Pages.
    Paging paging = Paging::One;
    qint64 firstPage = 1;
    qint64 pageCount = 1;          // Paging::Fixed
    QString countStart, countEnd;  // Paging::Count: the total on the first page
    qint64 perPage = 0;
    QString nextStart, nextEnd;  // Paging::Next: the nearest pair around the next link
    qint64 pageCap = 1000;

    // 3. Charset of the list pages; detailCharset of the second pass's pages.
    Charset charset = Charset::Utf8;
    Charset detailCharset = Charset::Utf8;

    // 4. Entries of an HTML page.
    PageFormat format = PageFormat::Html;
    QString entryStart, entryEnd;  // entryEnd empty: up to the next start or the page's end
    QRegularExpression entryRegex;
    Cut title, link;
    bool resolveLinks = true;
    bool decodeEntities = false;
    Spaces spaces = Spaces::Keep;

    // 5. JSON pages.
    QString listPath;  // "/list", "/data/items/0/list"
    QString titleField, linkField;
    QString playListField, sourceField;
    QString episodeSeparator = QStringLiteral("#");
    QString partSeparator = QStringLiteral("$");
    QString sourceSeparator = QStringLiteral("$$$");

    // 6. The second pass.
    bool secondPass = false;
    QString detailPage = QStringLiteral("{link}");
    Cut value;
    QString failure;  // template of a failure line; empty: the entry is left out

    // 7. The line.
    QString line = QStringLiteral("{title}${value}");
    QString lineEnd = QStringLiteral("\r\n");
    bool reverse = false;
};

// Every key a [site.<name>] section may hold, in the order the steps use them.
QStringList knownKeys();

// A rule file as read: its path, the sections that are sites, and their raw values.
struct SiteFile {
    QString path;
    QString fault;  // the file is not a usable settings file (empty: fine or missing)
    bool exists = false;
    QStringList sites;                             // names without "site."
    QMap<QString, QMap<QString, QString>> values;  // name -> key -> value
};
SiteFile readSiteFile(const QString &path);

// The default rule file: ${XDG_CONFIG_HOME:-~/.config}/episodelines/sites.ini.
QString defaultSitesPath();

// The rule of one section's values, or why it cannot work.
struct Parsed {
    std::optional<Rule> rule;
    std::optional<RuleError> error;
};
Parsed parseRule(const QString &name, const QMap<QString, QString> &values);

// What a run came to: the lines (lineEnd after each), the outcome and the messages.
struct RunResult {
    QString lines;
    collect::Outcome outcome = collect::Outcome::NotStarted;
    collect::Messages messages;
    int entries = 0;
    int failureLines = 0;
    // The second pass's pages of the entries left out (no failure template), in order.
    QStringList leftOut;
    bool badAddress = false;  // the address does not match the rule's address expression
    // The messages say why the outcome is not Done, naming the site (a page cap, a first
    // page that failed, a missing count).
    bool saidWhy = false;
};

// Receives each step of a run for --explain, one line of text at a time.
using Explain = std::function<void(const QString &line)>;

struct RunOptions {
    bool reverse = false;  // flips the rule's own order
    Explain explain;
    std::function<bool()> stopped;                      // true: end the run with what it has
    std::function<void(const QString &line)> progress;  // each line as it is made, in fetch order
};

RunResult run(const Rule &rule, webreq::Fetcher &fetcher, const QString &address, const RunOptions &options = {});

// Helpers the runner uses, for tests.
QString decodePage(const QByteArray &body, Charset charset);
QString decodeEntities(const QString &text);
// {name} fields of a template, in order of appearance.
QStringList templateFields(const QString &tmpl);

}  // namespace siterules

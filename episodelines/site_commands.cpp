/*
 * Turns a section of the rule file into a Command whose run hands the work to siterules.
 * siteCommand reads and checks the file once and stores the parsed rule in the run function, so
 * running the command does not read the rule file here again. During a run, callbacks pass each
 * line to the context as it comes, while the final Result is built from what siterules::run
 * returns.
 */
#include "episodelines/site_commands.h"

#include "episodelines/progress.h"
#include "episodelines/fetching.h"
#include "siterules/siterules.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace episodelines {

namespace {

const QString kPrefix = QStringLiteral("site.");

QString fileOrDefault(const QString &file)
{
    return file.isEmpty() ? siterules::defaultSitesPath() : file;
}

void explainLine(const QString &line)
{
    const QByteArray bytes = (QStringLiteral("explain: ") + line).toUtf8() + '\n';
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr) != size_t(bytes.size()))
        return;  // standard error is gone: nothing left to tell it with
    std::fflush(stderr);
}

// The lines so far in the reverse order, for a run stopped before its end.
QString reversedLines(const QString &lines, const QString &lineEnd)
{
    // Without a line end the lines cannot be told apart, so the text stays as it is.
    if (lineEnd.isEmpty())
        return lines;
    QStringList all = lines.split(lineEnd);
    // "a\nb\n" splits into "a", "b" and an empty part; left in, that part would put a blank line
    // first. The result is "b\na\n".
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    std::reverse(all.begin(), all.end());
    return all.isEmpty() ? QString() : all.join(lineEnd) + lineEnd;
}

}  // namespace

// The bare prefix "site." is refused, so siteCommand has a site name left after cutting it off.
bool isSiteName(const QString &name)
{
    return name.startsWith(kPrefix) && name.size() > kPrefix.size();
}

std::optional<Command> siteCommand(const QString &name, const QString &file, bool explain, QString *problem)
{
    const QString path = fileOrDefault(file);
    const siterules::SiteFile sites = siterules::readSiteFile(path);
    if (!sites.exists) {
        *problem = QStringLiteral("no rule file %1 for %2").arg(path, name);
        return std::nullopt;
    }
    if (!sites.fault.isEmpty()) {
        *problem = QStringLiteral("the rule file %1 is unusable: %2").arg(path, sites.fault);
        return std::nullopt;
    }
    // "site.album56" becomes "album56", the form in which the sites are looked up.
    const QString site = name.mid(kPrefix.size());
    if (!sites.sites.contains(site)) {
        *problem = QStringLiteral("%1 has no [%2]; %3 names the rule sites").arg(path, name, longFlag(Option::List));
        return std::nullopt;
    }
    const siterules::Parsed parsed = siterules::parseRule(site, sites.values.value(site));
    if (!parsed.rule) {
        *problem = path + QStringLiteral(": ") + parsed.error->text();
        return std::nullopt;
    }
    const siterules::Rule rule = *parsed.rule;
    Command c;
    c.name = name;
    // The [network] settings of a rule site are episodelines' own (episodelines.ini).
    c.program = QStringLiteral("episodelines");
    c.tab = QFileInfo(path).fileName();
    c.caption = name;
    c.input = Input::Address;
    c.boxes = {{QStringLiteral("lines"), QStringLiteral("lines")}};
    c.options = {Option::Reverse, Option::Explain};
    // A failure line begins with the fixed text of the rule's failure template.
    const QString mark
        = rule.failure.left(rule.failure.indexOf(u'{') < 0 ? rule.failure.size() : rule.failure.indexOf(u'{'));
    // A template "failed: {x}" gives the mark "failed: ", and one without a brace is used whole.
    // One that opens with a brace gives an empty mark, which every line would begin with, so none
    // is set.
    if (!mark.isEmpty())
        c.failureMarks = {mark};
    // The rule is captured by value because the command outlives this function's locals.
    c.run = [rule, explain](const Arguments &args, Context &ctx) {
        siterules::RunOptions options;
        options.reverse = args.reverse;
        if (explain)
            options.explain = explainLine;
        options.stopped = [&ctx] { return ctx.stopped(); };
        // Lines come in the order their pages are fetched: final as they come unless
        // the run's order is the reverse one.
        const bool reversed = rule.reverse != args.reverse;
        const QString lineEnd = rule.lineEnd;
        // reversed is true when just one of the rule and the command line asks for reverse order;
        // both together cancel out. Reversed lines need a view over everything gathered, since
        // each new line belongs before the earlier ones.
        options.progress = [&ctx, reversed, lineEnd](const QString &line) {
            ctx.progress.episodeDone();
            if (reversed)
                ctx.gathered.setView(line, [lineEnd](const QString &lines) { return reversedLines(lines, lineEnd); });
            else
                ctx.gathered.append(line);
        };
        const siterules::RunResult x = siterules::run(rule, ctx.fetcher, args.address, options);
        // Filled from the returned result, not from the lines gathered through progress.
        Result r;
        r.text = x.lines;
        r.outcome = x.outcome;
        r.messages = x.messages;
        r.badInput = x.badAddress;
        r.leftOut = x.leftOut;
        r.saidWhy = x.saidWhy;
        return r;
    };
    return c;
}

// Lists sections without parsing their rules, so siteCommand may still refuse a name shown here.
QString siteListing(const QString &file)
{
    const QString path = fileOrDefault(file);
    const siterules::SiteFile sites = siterules::readSiteFile(path);
    QString out;
    for (const QString &site : sites.sites)
        out += QStringLiteral("%1\t%2\taddress\tlines\n").arg(kPrefix + site, path);
    return out;
}

}  // namespace episodelines

#include "episodelines/site_commands.h"

#include "episodelines/progress.h"
#include "episodelines/fetching.h"
#include "siterules/siterules.h"

#include <QFileInfo>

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

}  // namespace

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
    const QString site = name.mid(kPrefix.size());
    if (!sites.sites.contains(site)) {
        *problem = QStringLiteral("%1 has no [%2]; --list names the rule sites").arg(path, name);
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
    c.options = {QStringLiteral("reverse"), QStringLiteral("explain")};
    // A failure line begins with the fixed text of the rule's failure template.
    const QString mark = rule.failure.left(rule.failure.indexOf(u'{') < 0 ? rule.failure.size() : rule.failure.indexOf(u'{'));
    if (!mark.isEmpty())
        c.failureMarks = {mark};
    c.run = [rule, explain](const Arguments &args, Context &ctx) {
        QString gathered;
        siterules::RunOptions options;
        options.reverse = args.reverse;
        if (explain)
            options.explain = explainLine;
        options.stopped = [&ctx] { return ctx.stopped(); };
        options.progress = [&](const QString &line) {
            gathered += line;
            ctx.progress.episodeDone();
            ctx.gathered.set(gathered);
        };
        const siterules::RunResult x = siterules::run(rule, ctx.fetcher, args.address, options);
        Result r;
        r.text = x.lines;
        r.outcome = x.outcome;
        r.messages = x.messages;
        r.badInput = x.badAddress;
        return r;
    };
    return c;
}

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

// Every call of episodelines into clipharvest's core: one command per row of the table
// of sites (clipharvest/sites.h), the joiner and the trimming commands.
// What the window does between the core's calls (placing lines in front, the
// hand-off box) is done here the way the window does it.

#include "clipharvest/cutting.h"
#include "clipharvest/host.h"
#include "clipharvest/joiner.h"
#include "clipharvest/sites.h"
#include "clipharvest/trimmer.h"
#include "clipharvest/youku.h"
#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"

#include <QHash>

namespace episodelines {

namespace {

using namespace clipharvest;

const QString kProgram = QStringLiteral("clipharvest");
const QString kOpenByHand = QStringLiteral("分析失败，打开地址手动查看－");

Command command(const char *name, const char *table, const char16_t *tab, const char16_t *caption, Input input,
                QList<Box> boxes, QList<Option> options, std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(tab);
    c.caption = QString::fromUtf16(caption);
    c.input = input;
    c.boxes = std::move(boxes);
    c.options = std::move(options);
    if (!c.options.contains(Option::Box))
        c.options << Option::Box;
    if (table)
        c.markerTables = {kProgram + u'.' + QLatin1String(table)};
    c.failureMarks = {kOpenByHand};
    c.fetches = input == Input::Address;  // a row of the table of sites says for itself
    c.run = std::move(run);
    return c;
}

QString pick(const Arguments &args, const QHash<QString, QString> &byRole, const QString &fallback)
{
    const auto it = byRole.constFind(args.box);
    return it == byRole.constEnd() ? fallback : *it;
}

// A 生成-style step: one line per entry of its standard input, the written box kept
// up to date for a stop. Lines made after a stop came are dropped, since their pages
// were abandoned, not missing; the core then runs out quickly, every fetch failing.
class Generated final : public clipharvest::Host {
public:
    Generated(const Arguments &args, Context &ctx) : m_args(args), m_ctx(ctx) {}

    void started(int total) override { m_ctx.progress.setTotal(total); }
    void lineDone(int done, const QString &line) override
    {
        if (m_stopped || m_ctx.stopped()) {
            m_stopped = true;
            return;
        }
        m_lines += line;
        m_done = done;
        m_ctx.progress.episodeDone();
        // The line box grows at its end; the others are made anew from it, which is
        // only worth doing for the short count.
        if (m_args.box == QStringLiteral("count"))
            m_ctx.gathered.set(text());
        else if (m_args.box == QStringLiteral("handoff"))
            m_ctx.gathered.setView(line, [](const QString &lines) { return dropLast(lines, 1); });
        else
            m_ctx.gathered.append(line);
    }

    QString text() const
    {
        if (m_args.box == QStringLiteral("handoff"))
            return dropLast(m_lines, 1);
        if (m_args.box == QStringLiteral("count"))
            return m_done > 0 ? youku::countCaption(m_done) : QString();
        return m_lines;
    }

    Result result(collect::Outcome outcome) const
    {
        Result r;
        r.text = text();
        r.lines = m_lines;
        r.outcome = m_stopped ? collect::Outcome::BrokeOff : outcome;
        return r;
    }

private:
    const Arguments &m_args;
    Context &m_ctx;
    QString m_lines;
    int m_done = 0;
    bool m_stopped = false;
};

// A row of the table of sites. A generator (生成) writes its lines as they come, the
// others write the box asked for at the end; both boxes of Sina and Tudou start empty,
// so lines put in front or after give the same text, and the hand-off box takes the
// identifier list.
Result runSite(const Site &row, const Arguments &args, Context &ctx)
{
    SiteOptions options;
    options.order = args.reverse ? Order::Reverse : Order::Forward;
    if (row.isGenerator()) {
        Generated out(args, ctx);
        const SiteRun x = row.collect(ctx.fetcher, args.input, options, out);
        return out.result(x.outcome);
    }
    clipharvest::Host quiet;
    const SiteRun x = row.collect(ctx.fetcher, args.address, options, quiet);
    Result r;
    r.badInput = x.badInput;
    r.messages = x.messages;
    r.outcome = x.outcome;
    if (x.outcome != collect::Outcome::NotStarted) {
        r.text = pick(args,
                      {{QStringLiteral("count"), x.countCaption},
                       {QStringLiteral("ids"), x.identifierLines},
                       {QStringLiteral("handoff"), dropLast(x.identifierLines, 1)}},
                      x.lines);
        r.lines = x.lines;
    }
    return r;
}

Command siteCommand(const Site &row)
{
    QList<Box> boxes;
    for (const SiteBox &b : row.boxes)
        boxes.append({QLatin1String(b.role), QLatin1String(b.control)});
    const QList<Option> box{Option::Box};
    const QList<Option> reverseAndBox{Option::Reverse, Option::Box};
    Command c
        = command(row.command, nullptr, row.tab, row.buttons, row.isGenerator() ? Input::StandardInput : Input::Address,
                  boxes, row.isGenerator() ? box : reverseAndBox,
                  [&row](const Arguments &a, Context &ctx) { return runSite(row, a, ctx); });
    c.markerTables = {kProgram + u'.' + row.markers().collector()};
    c.fetches = row.charset != Charset::NoPage;
    return c;
}

// The joiner and the trimming commands pass the box's text through the scratch file
// in the window, which gives back the text and one CR LF; here the text stays in
// memory, so that a run from a schedule never shares the window's file.
QString scratchContent(const QString &text)
{
    return text + QStringLiteral("\r\n");
}

Result join(const Arguments &args, Context &)
{
    Result r;
    const JoinResult x = joinSegments(scratchContent(args.input), args.segments);
    r.text = args.box == QStringLiteral("status") ? x.status : x.appended;
    return r;
}

// A file's last line ends in a line end, which a box pasted from it would not hold:
// the trims would find an empty last line they cannot trim. The line end is kept
// aside and given back after the trimmed lines, instead of the lone CR the window's
// box is left with.
Result trim(const Arguments &args, bool front, bool back)
{
    TrimOptions options;
    options.front = front;
    options.back = back;
    if (front)
        options.frontMarker = args.frontMarker;
    if (back)
        options.removal = args.removal;
    QString box = args.input;
    QString ending;
    if (box.endsWith(QStringLiteral("\r\n")))
        ending = QStringLiteral("\r\n");
    else if (box.endsWith(u'\r'))
        ending = QStringLiteral("\r");
    box.chop(ending.size());
    Result r;
    if (auto trimmed = trimLines(scratchContent(box), options)) {
        // The core ends its text with the lone CR that the scratch file's last CR LF
        // leaves; in its place go the input's own line end.
        if (!ending.isEmpty() && trimmed->endsWith(u'\r'))
            trimmed->chop(1);
        r.text = *trimmed + ending;
    } else {
        // The window leaves Text16 as it was and says nothing.
        r.text = args.input;
        r.outcome = collect::Outcome::NotStarted;
        r.messages.add(QStringLiteral("clipharvest.%1: a line could not be trimmed; the text is unchanged")
                           .arg(front && back ? QStringLiteral("trim-both")
                                    : front   ? QStringLiteral("trim-front")
                                              : QStringLiteral("trim-back")));
        r.saidWhy = true;
    }
    return r;
}

}  // namespace

QList<Command> clipharvestCommands()
{
    // Each collector, and right after it the generators that read its lines.
    QList<Command> all;
    for (const Site &lead : sites()) {
        if (lead.isGenerator())
            continue;
        all << siteCommand(lead);
        for (const Site &row : sites())
            if (row.isGenerator() && row.follows == lead.key)
                all << siteCommand(row);
    }
    all << QList<Command>{
        command(
            "join", nullptr, u"分集工具", u"一集分两段…一集分六段", Input::StandardInput,
            {{QStringLiteral("lines"), QStringLiteral("Text13")}, {QStringLiteral("status"), QStringLiteral("Text11")}},
            {Option::Segments, Option::Box}, join),
        command("join-reverse", nullptr, u"分集工具", u"处理后数据倒序", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text13")}}, {},
                [](const Arguments &a, Context &) {
                    Result r;
                    r.text = reverseLines(a.input);
                    return r;
                }),
        command("trim-front", nullptr, u"去首末", u"去掉数据前", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {Option::FrontMarker},
                [](const Arguments &a, Context &) { return trim(a, true, false); }),
        command("trim-back", nullptr, u"去首末", u"去掉数据后", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {Option::Removal},
                [](const Arguments &a, Context &) { return trim(a, false, true); }),
        command("trim-both", nullptr, u"去首末", u"同时去首末", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {Option::FrontMarker, Option::Removal},
                [](const Arguments &a, Context &) { return trim(a, true, true); }),
    };
    return all;
}

}  // namespace episodelines

// Every call of episodelines into clipharvest's core: the collectors of the tabs
// "５６专辑", "豆单助手", "新浪博客" and "优酷", the joiner and the trimming commands.
// What the window does between the core's calls (placing lines in front, the
// hand-off box) is done here the way the window does it.

#include "clipharvest/cutting.h"
#include "clipharvest/host.h"
#include "clipharvest/joiner.h"
#include "clipharvest/settings.h"
#include "clipharvest/sina.h"
#include "clipharvest/site56.h"
#include "clipharvest/trimmer.h"
#include "clipharvest/tudou.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"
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
                QList<Box> boxes, QStringList options, std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(tab);
    c.caption = QString::fromUtf16(caption);
    c.input = input;
    c.boxes = std::move(boxes);
    c.options = std::move(options);
    if (!c.options.contains(QStringLiteral("box")))
        c.options << QStringLiteral("box");
    if (table)
        c.markerTables = {kProgram + u'.' + QLatin1String(table)};
    c.failureMarks = {kOpenByHand};
    c.fetches = input == Input::Address || c.name.endsWith(QStringLiteral("56-keys"))
        || c.name.endsWith(QStringLiteral("youku-keys"));
    c.run = std::move(run);
    return c;
}

QString pick(const Arguments &args, const QHash<QString, QString> &byRole, const QString &fallback)
{
    const auto it = byRole.constFind(args.box);
    return it == byRole.constEnd() ? fallback : *it;
}

Result collect56(const Arguments &args, Context &ctx)
{
    Result r;
    r.badInput = !site56::parseAlbumAddress(args.address);
    const site56::AlbumResult x = site56::collectAlbum(ctx.fetcher, args.address, args.reverse);
    r.messages = x.messages;
    r.outcome = x.outcome;
    if (x.outcome != collect::Outcome::NotStarted) {
        r.text = args.box == QStringLiteral("count") ? x.countCaption : x.episodeLines;
        r.lines = x.episodeLines;
    }
    return r;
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

// The window's 生成 (generateFlashKeys): one flash-key line per part of Text3.
Result keys56(const Arguments &args, Context &ctx)
{
    Generated out(args, ctx);
    const site56::KeysResult x = site56::collectFlashKeys(ctx.fetcher, args.input, loadSettings().site56, out);
    return out.result(x.outcome);
}

// The collectors that give two lists. Both boxes start empty, so lines put in front
// or after give the same text, and the hand-off box takes the identifier list.
Result paired(const Arguments &args, const PairedLines &x, bool badInput)
{
    Result r;
    r.badInput = badInput;
    r.messages = x.messages;
    r.outcome = x.outcome;
    if (x.outcome != collect::Outcome::NotStarted) {
        r.text = pick(
            args,
            {{QStringLiteral("ids"), x.identifierLines}, {QStringLiteral("handoff"), dropLast(x.identifierLines, 1)}},
            x.episodeLines);
        r.lines = x.episodeLines;
    }
    return r;
}

Result collectTudou(const Arguments &args, Context &ctx)
{
    const tudou::Order order = args.reverse ? tudou::Order::Reverse : tudou::Order::Forward;
    const tudou::Result x = tudou::collect(ctx.fetcher, args.address, order, loadSettings().tudou);
    return paired(args, x, tudou::playlistId(args.address).isEmpty());
}

Result collectSina(const Arguments &args, Context &ctx)
{
    const sina::Result x = sina::collect(ctx.fetcher, args.address, args.reverse, loadSettings().sina);
    return paired(args, x, sina::albumId(args.address).isEmpty());
}

Result collectYoukuList(const Arguments &args, Context &ctx)
{
    const QString base = loadSettings().youku;
    const youku::ListResult x = youku::collectList(ctx.fetcher, args.address, args.reverse, base);
    Result r;
    r.badInput = !youku::hasListPrefix(args.address, base);
    r.messages = x.messages;
    r.outcome = x.outcome;
    if (x.outcome != collect::Outcome::NotStarted) {
        r.text = args.box == QStringLiteral("count") ? x.countCaption : x.episodeLines;
        r.lines = x.episodeLines;
    }
    return r;
}

Result collectYoukuFeed(const Arguments &args, Context &ctx)
{
    const QString base = loadSettings().youku;
    // The window starts with neither "正" nor "反" chosen, which collects nothing;
    // here the order is always chosen.
    const youkufeed::Order order = args.reverse ? youkufeed::Order::Reverse : youkufeed::Order::Forward;
    const youkufeed::Result x = youkufeed::collect(ctx.fetcher, args.address, order, base);
    Result r;
    r.badInput = !youku::hasListPrefix(args.address, base);
    r.messages = x.messages;
    r.outcome = x.outcome;
    if (x.outcome != collect::Outcome::NotStarted) {
        r.text = args.box == QStringLiteral("count") ? x.countCaption : x.episodeLines;
        r.lines = x.episodeLines;
    }
    return r;
}

// The window's generators: Text24 gains one line per entry of Text22.
Result generateYouku(const Arguments &args, Context &ctx, bool quick)
{
    Generated out(args, ctx);
    const youku::GenerateResult x
        = quick ? youku::quickGenerate(args.input, out) : youku::generate(ctx.fetcher, args.input, out);
    return out.result(x.outcome);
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
    const Box handoff{QStringLiteral("handoff"), QStringLiteral("Text12")};
    const QStringList rev{QStringLiteral("reverse")};
    const QStringList box{QStringLiteral("box")};
    QList<Command> all = {
        command(
            "56", "site56", u"５６专辑", u"正序/反序", Input::Address,
            {{QStringLiteral("lines"), QStringLiteral("Text3")}, {QStringLiteral("count"), QStringLiteral("Text2")}},
            rev + box, collect56),
        command("56-keys", "site56keys", u"５６专辑", u"生成", Input::StandardInput,
                {{QStringLiteral("keys"), QStringLiteral("Text4")}, handoff}, box, keys56),
        command("tudou", "tudou", u"豆单助手", u"提交分析", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text6")},
                 {QStringLiteral("ids"), QStringLiteral("Text7")},
                 handoff},
                rev + box, collectTudou),
        command("sina", "sina", u"新浪博客", u"正序/反序", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text9")},
                 {QStringLiteral("ids"), QStringLiteral("Text10")},
                 handoff},
                rev + box, collectSina),
        command(
            "youku", "youku", u"优酷", u"正序/反序", Input::Address,
            {{QStringLiteral("lines"), QStringLiteral("Text22")}, {QStringLiteral("count"), QStringLiteral("Text23")}},
            rev + box, collectYoukuList),
        command("youku-keys", "youkugenerate", u"优酷", u"生成", Input::StandardInput,
                {{QStringLiteral("ids"), QStringLiteral("Text24")},
                 handoff,
                 {QStringLiteral("count"), QStringLiteral("Label18")}},
                box, [](const Arguments &a, Context &c) { return generateYouku(a, c, false); }),
        command(
            "youku-quick", "youkufeed", u"优酷", u"快速", Input::Address,
            {{QStringLiteral("lines"), QStringLiteral("Text22")}, {QStringLiteral("count"), QStringLiteral("Text23")}},
            rev + box, collectYoukuFeed),
        command("youku-quick-keys", "youkuquick", u"优酷", u"快速生成", Input::StandardInput,
                {{QStringLiteral("ids"), QStringLiteral("Text24")},
                 handoff,
                 {QStringLiteral("count"), QStringLiteral("Label18")}},
                box, [](const Arguments &a, Context &c) { return generateYouku(a, c, true); }),
        command(
            "join", nullptr, u"分集工具", u"一集分两段…一集分六段", Input::StandardInput,
            {{QStringLiteral("lines"), QStringLiteral("Text13")}, {QStringLiteral("status"), QStringLiteral("Text11")}},
            {QStringLiteral("segments"), QStringLiteral("box")}, join),
        command("join-reverse", nullptr, u"分集工具", u"处理后数据倒序", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text13")}}, {},
                [](const Arguments &a, Context &) {
                    Result r;
                    r.text = reverseLines(a.input);
                    return r;
                }),
        command("trim-front", nullptr, u"去首末", u"去掉数据前", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {QStringLiteral("front-marker")},
                [](const Arguments &a, Context &) { return trim(a, true, false); }),
        command("trim-back", nullptr, u"去首末", u"去掉数据后", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {QStringLiteral("removal")},
                [](const Arguments &a, Context &) { return trim(a, false, true); }),
        command("trim-both", nullptr, u"去首末", u"同时去首末", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}},
                {QStringLiteral("front-marker"), QStringLiteral("removal")},
                [](const Arguments &a, Context &) { return trim(a, true, true); }),
    };
    return all;
}

}  // namespace episodelines

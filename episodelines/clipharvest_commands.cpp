// Every call of episodelines into clipharvest's core: the collectors of the tabs
// "５６专辑", "豆单助手", "新浪博客" and "优酷", the joiner and the trimming commands.
// What the window does between the core's calls (the 生成 loops, placing lines in
// front, the hand-off box) is done here the way the window does it.

#include "clipharvest/cutting.h"
#include "clipharvest/fetch.h"
#include "clipharvest/joiner.h"
#include "clipharvest/sina.h"
#include "clipharvest/site56.h"
#include "clipharvest/trimmer.h"
#include "clipharvest/tudou.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"
#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "settingsfile/settingsfile.h"
#include "webreq/webreq.h"

#include <QHash>

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("clipharvest");
const QString kOpenByHand = QStringLiteral("分析失败，打开地址手动查看－");

struct Bases {
    QString site56, tudou, sina, youku;
};

// loadClipSettings() reads its file directly today; until it reads through
// settingsfile::Reader this reads the same [sites] keys with the same defaults and
// checks, so that --config and --set reach the collectors.
Bases loadBases()
{
    settingsfile::Reader ini(kProgram);
    const bool usable = ini.fault().isEmpty();
    auto base = [&](const char *key, const char *fallback) {
        const QString name = QStringLiteral("sites/") + QLatin1String(key);
        const QString v = usable ? ini.value(name) : QString();
        if (v.isEmpty())
            return QString::fromLatin1(fallback);
        if (webreq::isFetchable(v))
            return v;
        settingsfile::warnOnce(QStringLiteral("clipharvest: ignoring %1 in %2: not an absolute http or https address")
                                   .arg(name, ini.filePath()));
        return QString::fromLatin1(fallback);
    };
    return {base("site56", "http://www.56.com/"), base("tudou", "http://www.tudou.com/"),
            base("sina", "http://you.video.sina.com.cn/"), base("youku", "http://www.youku.com/")};
}

// Geturl and the transfer control over the run's fetcher: the page as text, the empty
// text when it could not be fetched, as the window's fetch functions give it.
site56::PageFetcher pageAs936(Context &ctx, bool pairDecoder)
{
    return [&ctx, pairDecoder](const QString &address) {
        const webreq::Reply r = ctx.fetcher.get(address);
        if (!r.ok)
            return QString();
        return pairDecoder ? bytes2BSTR(r.body) : webreq::decodeCp936(r.body);
    };
}

// The collectors that fetch without a seam today (Tudou, Sina, Youku) report only a
// message; a message with no lines means the run did not start.
webreq::Outcome outcomeOf(bool changed, const QString &message)
{
    if (!changed && !message.isEmpty())
        return webreq::Outcome::NotStarted;
    return webreq::Outcome::Done;
}

Command command(const char *name, const char16_t *tab, const char16_t *caption, Input input, QList<Box> boxes,
                QStringList options, std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(tab);
    c.caption = QString::fromUtf16(caption);
    c.input = input;
    c.boxes = std::move(boxes);
    c.options = std::move(options);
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
    if (!site56::parseAlbumAddress(args.address))
        r.badInput = true;
    const auto x = site56::firstExtraction(args.address, args.reverse, pageAs936(ctx, true));
    if (!x.message.isEmpty()) {
        r.messages.add(x.message);
        r.outcome = webreq::Outcome::NotStarted;
        return r;
    }
    r.text = args.box == QStringLiteral("count") ? x.count : x.lines;
    // A list page that failed reads as a page without entries: its lines are missing.
    if (ctx.fetcher.failures() > 0)
        r.outcome = webreq::Outcome::BrokeOff;
    return r;
}

// The window's 生成 loop (Command2Click): one flash-key line per part of Text3.
Result keys56(const Arguments &args, Context &ctx)
{
    const Bases bases = loadBases();
    const QStringList parts = site56::secondExtractionParts(args.input);
    ctx.progress.setTotal(int(parts.size()));
    const site56::PageFetcher fetch = pageAs936(ctx, false);
    QString text4;
    Result r;
    for (const QString &part : parts) {
        const QString line = site56::flashKeyLine(part, bases.site56, fetch);
        if (ctx.stopped())
            break;  // the page of this line was abandoned, not missing
        text4 += line;
        ctx.progress.episodeDone();
        ctx.gathered.set(args.box == QStringLiteral("handoff") ? cut4(text4, 1) : text4);
    }
    r.text = args.box == QStringLiteral("handoff") ? cut4(text4, 1) : text4;
    r.lines = text4;
    return r;
}

Result collectTudou(const Arguments &args, Context &)
{
    tudou::Input in;
    in.address = args.address;
    in.order = args.reverse ? tudou::Order::Reverse : tudou::Order::Forward;
    in.base = loadBases().tudou;
    Result r;
    r.badInput = tudou::playlistId(args.address).isEmpty();
    // tudou::collect fetches its feed itself today; the stop reaches it through the wait hook.
    const tudou::Result x = tudou::collect(in);
    if (!x.message.isEmpty())
        r.messages.add(x.message);
    r.outcome = outcomeOf(x.changed, x.message);
    if (x.changed) {
        // Both boxes start empty, so lines put in front or after give the same text.
        r.text = pick(args, {{QStringLiteral("ids"), x.lines7}, {QStringLiteral("handoff"), x.text12}}, x.lines6);
    }
    return r;
}

Result collectSina(const Arguments &args, Context &)
{
    sina::Input in;
    in.address = args.address;
    in.reverse = args.reverse;
    in.base = loadBases().sina;
    Result r;
    r.badInput = sina::albumId(args.address).isEmpty();
    // sina::collect fetches its pages itself today; the stop reaches it through the wait hook.
    const sina::Result x = sina::collect(in);
    if (!x.message.isEmpty())
        r.messages.add(x.message);
    r.outcome = outcomeOf(x.changed, x.message);
    if (x.changed)
        r.text = pick(args, {{QStringLiteral("ids"), x.lines10}, {QStringLiteral("handoff"), x.text12}}, x.lines9);
    return r;
}

Result collectYoukuList(const Arguments &args, Context &)
{
    youku::ListInput in;
    in.address = args.address;
    in.reverse = args.reverse;
    in.base = loadBases().youku;
    Result r;
    r.badInput = !youku::hasListPrefix(args.address, in.base);
    // youku::collectList fetches its pages itself today; the stop reaches it through the wait hook.
    const youku::ListResult x = youku::collectList(in);
    if (!x.message.isEmpty())
        r.messages.add(x.message);
    r.outcome = outcomeOf(x.changed, x.message);
    if (x.changed)
        r.text = args.box == QStringLiteral("count") ? x.text23 : x.text22;
    return r;
}

Result collectYoukuFeed(const Arguments &args, Context &)
{
    youkufeed::Input in;
    in.address = args.address;
    // The window starts with neither "正" nor "反" chosen, which collects nothing;
    // here the order is always chosen.
    in.order = args.reverse ? youkufeed::Order::Reverse : youkufeed::Order::Forward;
    in.base = loadBases().youku;
    Result r;
    r.badInput = !youku::hasListPrefix(args.address, in.base);
    // youkufeed::collect fetches its feed itself today; the stop reaches it through the wait hook.
    const youkufeed::Result x = youkufeed::collect(in);
    if (!x.message.isEmpty())
        r.messages.add(x.message);
    r.outcome = outcomeOf(x.changed, x.message);
    if (x.changed)
        r.text = args.box == QStringLiteral("count") ? x.text23 : x.lines22;
    return r;
}

struct StopGenerating {};

// The window's runGenerator: Text24 gains one line per entry of Text22.
Result generateYouku(const Arguments &args, Context &ctx, const std::function<QString(const QString &)> &perEntry)
{
    QString text24;
    int done = 0;
    youku::Progress progress;
    progress.started = [&ctx](int total) { ctx.progress.setTotal(total); };
    progress.entryDone = [&](int n, const QString &line) {
        if (ctx.stopped())
            throw StopGenerating{};  // the page of this line was abandoned, not missing
        text24 += line;
        done = n;
        ctx.progress.episodeDone();
        if (args.box == QStringLiteral("handoff"))
            ctx.gathered.set(cut4(text24, 1));
        else if (args.box == QStringLiteral("count"))
            ctx.gathered.set(youku::countCaption(done));
        else
            ctx.gathered.set(text24);
    };
    try {
        // youku::generateLine fetches its page itself today; the stop reaches it
        // through the wait hook.
        youku::generate(args.input, perEntry, progress);
    } catch (const StopGenerating &) {
    }
    Result r;
    r.lines = text24;
    if (args.box == QStringLiteral("handoff"))
        r.text = cut4(text24, 1);
    else if (args.box == QStringLiteral("count"))
        r.text = done > 0 ? youku::countCaption(done) : QString();
    else
        r.text = text24;
    return r;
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

Result trim(const Arguments &args, bool front, bool back)
{
    TrimOptions options;
    options.front = front;
    options.back = back;
    if (front)
        options.frontMarker = args.frontMarker;
    if (back)
        options.removal = args.removal;
    Result r;
    if (const auto trimmed = trimLines(scratchContent(args.input), options)) {
        r.text = *trimmed;
    } else {
        // The window leaves Text16 as it was and says nothing.
        r.text = args.input;
        r.outcome = webreq::Outcome::NotStarted;
        r.messages.add(QStringLiteral("episodelines: a line could not be trimmed; the text is unchanged"));
    }
    return r;
}

}  // namespace

QList<Command> clipharvestCommands()
{
    const Box text12{QStringLiteral("handoff"), QStringLiteral("Text12")};
    const QStringList rev{QStringLiteral("reverse")};
    const QStringList box{QStringLiteral("box")};
    QList<Command> all = {
        command("56", u"５６专辑", u"正序/反序", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text3")}, {QStringLiteral("count"), QStringLiteral("Text2")}},
                rev + box, collect56),
        command("56-keys", u"５６专辑", u"生成", Input::StandardInput,
                {{QStringLiteral("keys"), QStringLiteral("Text4")}, text12}, box, keys56),
        command("tudou", u"豆单助手", u"提交分析", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text6")}, {QStringLiteral("ids"), QStringLiteral("Text7")}, text12},
                rev + box, collectTudou),
        command("sina", u"新浪博客", u"正序/反序", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text9")}, {QStringLiteral("ids"), QStringLiteral("Text10")}, text12},
                rev + box, collectSina),
        command("youku", u"优酷", u"正序/反序", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text22")}, {QStringLiteral("count"), QStringLiteral("Text23")}},
                rev + box, collectYoukuList),
        command("youku-keys", u"优酷", u"生成", Input::StandardInput,
                {{QStringLiteral("ids"), QStringLiteral("Text24")}, text12, {QStringLiteral("count"), QStringLiteral("Label18")}},
                box, [](const Arguments &a, Context &c) { return generateYouku(a, c, youku::generateLine); }),
        command("youku-quick", u"优酷", u"快速", Input::Address,
                {{QStringLiteral("lines"), QStringLiteral("Text22")}, {QStringLiteral("count"), QStringLiteral("Text23")}},
                rev + box, collectYoukuFeed),
        command("youku-quick-keys", u"优酷", u"快速生成", Input::StandardInput,
                {{QStringLiteral("ids"), QStringLiteral("Text24")}, text12, {QStringLiteral("count"), QStringLiteral("Label18")}},
                box, [](const Arguments &a, Context &c) { return generateYouku(a, c, youku::quickGenerateLine); }),
        command("join", u"分集工具", u"一集分两段…一集分六段", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text13")}, {QStringLiteral("status"), QStringLiteral("Text11")}},
                {QStringLiteral("segments"), QStringLiteral("box")}, join),
        command("join-reverse", u"分集工具", u"处理后数据倒序", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text13")}}, {},
                [](const Arguments &a, Context &) {
                    Result r;
                    r.text = reverseLines(a.input);
                    return r;
                }),
        command("trim-front", u"去首末", u"去掉数据前", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {QStringLiteral("front-marker")},
                [](const Arguments &a, Context &) { return trim(a, true, false); }),
        command("trim-back", u"去首末", u"去掉数据后", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}}, {QStringLiteral("removal")},
                [](const Arguments &a, Context &) { return trim(a, false, true); }),
        command("trim-both", u"去首末", u"同时去首末", Input::StandardInput,
                {{QStringLiteral("lines"), QStringLiteral("Text16")}},
                {QStringLiteral("front-marker"), QStringLiteral("removal")},
                [](const Arguments &a, Context &) { return trim(a, true, true); }),
    };
    return all;
}

}  // namespace episodelines

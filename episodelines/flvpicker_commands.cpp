// Every call of episodelines into flvpicker's core: a command for each row of the site
// table, and the list tools. The analyzers work on a Host, so a host here keeps the
// boxes as the window's memos would; the run's outcome and messages come from the
// analyzer itself.

#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/listtools.h"
#include "flvpicker/settings.h"
#include "flvpicker/sites.h"

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("flvpicker");
const QString kAnalyze = QStringLiteral("开   始   分   析");

// The boxes of one run, kept as the memos keep their text: each line followed by CR LF.
class LineHost final : public flvpicker::Host {
public:
    LineHost(const QByteArray &address, const QByteArray &pageCount, bool wantTitles, Context &ctx)
        : m_address(address), m_pageCount(pageCount), m_titles(wantTitles), m_ctx(ctx)
    {
    }

    QByteArray readAddress() override { return m_address; }
    QByteArray readPageCount() override { return m_pageCount; }
    void writeAddress(const QByteArray &text) override { m_address = text; }
    void writePageCount(const QByteArray &text) override { m_pageCount = text; }
    void clearTitles() override { clear(titles, m_titles); }
    void clearEpisodeLines() override { clear(episodeLines, !m_titles); }
    void appendTitle(const QByteArray &line) override { append(titles, line, m_titles); }
    void appendEpisodeLine(const QByteArray &line) override
    {
        append(episodeLines, line, !m_titles);
        m_ctx.progress.episodeDone();
    }
    // The run's result carries the same messages, in order.
    void message(const QString &, const QString &) override {}

    QString titles;
    QString episodeLines;

private:
    void clear(QString &memo, bool written)
    {
        // The analyzers clear both memos before their first line; only a memo that
        // held text changes the written box otherwise than at its end.
        if (written && !memo.isEmpty())
            m_ctx.gathered.set(QString());
        memo.clear();
    }
    void append(QString &memo, const QByteArray &line, bool written)
    {
        // A stopped run ends as a closed window's does: quietly, with what it wrote.
        if (m_ctx.stopped())
            throw flvpicker::WindowGone{};
        QString piece;
        if (!memo.isEmpty() && !memo.endsWith(u'\n') && !memo.endsWith(u'\r'))
            piece = QStringLiteral("\r\n");
        piece += flvpicker::fromGbk(line) + QStringLiteral("\r\n");
        memo += piece;
        if (written)
            m_ctx.gathered.append(piece);
    }

    QByteArray m_address;
    QByteArray m_pageCount;
    bool m_titles;
    Context &m_ctx;
};

Result analyze(flvpicker::SiteId site, const Arguments &args, Context &ctx, bool titles)
{
    LineHost host(flvpicker::toGbk(args.address), flvpicker::toGbk(args.pages), titles, ctx);
    // The window's two clients, IdHTTP1 for list pages and IdHTTP2 for episode pages,
    // each with its own cookies and connections.
    RunFetcher &list = ctx.fetcher;
    RunFetcher episodes(flvpickerEpisodeClient(), ctx.progress, ctx.log);
    const flvpicker::RunResult run
        = flvpicker::runAnalyzer(site, list, episodes, flvpicker::SiteSettings::load(), host);

    Result r;
    r.text = titles ? host.titles : host.episodeLines;
    r.lines = host.episodeLines;
    r.messages = run.messages;
    r.outcome = run.outcome;
    // A page count that is no count, or too large, is bad input of the user's, not a
    // run that could not start.
    r.badInput = run.badAddress;
    return r;
}

Command analyzer(const flvpicker::Site &site)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(site.commandName);
    c.program = kProgram;
    c.tab = QString::fromUtf16(site.caption);
    c.caption = kAnalyze;
    c.input = Input::Address;
    c.boxes = {{QStringLiteral("lines"), QStringLiteral("Memo2")}, {QStringLiteral("titles"), QStringLiteral("Memo1")}};
    if (site.readsPageCount)
        c.options << Option::Pages;
    c.options << Option::Titles << Option::Box;
    c.failureMarks = flvpicker::failureLines();
    c.markerTables = {kProgram + u'.' + site.markers().collector()};
    c.run = [key = site.key](const Arguments &args, Context &ctx) {
        return analyze(key, args, ctx, args.box == QStringLiteral("titles"));
    };
    return c;
}

Command listTool(const char *name, const char16_t *caption, QList<Option> options,
                 std::function<QString(const Arguments &)> change)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QStringLiteral("列表");
    c.caption = QString::fromUtf16(caption);
    c.input = Input::StandardInput;
    c.boxes = {{QStringLiteral("lines"), QStringLiteral("Memo2")}};
    c.options = std::move(options);
    c.options << Option::Box;
    c.failureMarks = flvpicker::failureLines();
    c.fetches = false;
    c.run = [change](const Arguments &args, Context &) {
        Result r;
        r.text = change(args);
        return r;
    };
    return c;
}

}  // namespace

QList<Command> flvpickerCommands()
{
    QList<Command> all;
    for (const flvpicker::Site &site : flvpicker::sites())
        all.append(analyzer(site));
    return all
        + QList<Command>{
            listTool("delete", u"删  除", {Option::Delete},
                     [](const Arguments &a) { return flvpicker::deleteInLines(a.input, a.remove); }),
            listTool("remove-spaces", u"清除所有空格", {},
                     [](const Arguments &a) { return flvpicker::removeAllSpaces(a.input); }),
            listTool("trim", u"只清除两边空格", {}, [](const Arguments &a) { return flvpicker::trimLines(a.input); }),
            listTool("replace", u"开始替换", {Option::Find, Option::ReplaceWith},
                     [](const Arguments &a) { return flvpicker::replaceInLines(a.input, a.find, a.replaceWith); }),
            listTool("reverse", u"倒序排列", {}, [](const Arguments &a) { return flvpicker::reversedLines(a.input); }),
        };
}

}  // namespace episodelines

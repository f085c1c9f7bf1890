// Every call of episodelines into flvpicker's core: the seven analyzers and the list
// tools. The analyzers work on a Host, so a host here keeps the boxes as the window's
// memos would, and the outcome is read from the messages and lines the run leaves.

#include "episodelines/command.h"
#include "episodelines/progress.h"
#include "flvpicker/analyzers.h"
#include "flvpicker/ansi.h"
#include "flvpicker/httpclient.h"
#include "flvpicker/listtools.h"
#include "flvpicker/settings.h"
#include "settingsfile/settingsfile.h"
#include "webreq/webreq.h"

#include <QUrl>

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("flvpicker");
const QString kAnalyze = QStringLiteral("开   始   分   析");
const QStringList kFailureLines = {QStringLiteral("此片已经删除或采集出错!请手动检查!"), QStringLiteral("此片已经删除!")};
const QString kPageFailed = QStringLiteral("出错,请重新复制网址!");  // 爽TV站's first page

// The boxes of one run, kept as the memos keep their text: each line followed by CR LF.
class LineHost final : public flv::Host {
public:
    LineHost(const QByteArray &edit1, const QByteArray &edit3, bool titles, Context &ctx)
        : m_edit1(edit1), m_edit3(edit3), m_titles(titles), m_ctx(ctx)
    {
    }

    QByteArray readEdit1() override { return m_edit1; }
    QByteArray readEdit3() override { return m_edit3; }
    void writeEdit1(const QByteArray &text) override { m_edit1 = text; }
    void writeEdit3(const QByteArray &text) override { m_edit3 = text; }
    void clearMemo1() override
    {
        memo1.clear();
        publish();
    }
    void clearMemo2() override
    {
        memo2.clear();
        publish();
    }
    void appendMemo1(const QByteArray &line) override { append(memo1, line); }
    void appendMemo2(const QByteArray &line) override
    {
        append(memo2, line);
        m_ctx.progress.episodeDone();
    }
    void message(const QString &text, const QString &) override { messages.add(text); }
    void giveBackAnalyze() override {}

    QString memo1;
    QString memo2;
    webreq::Messages messages;

private:
    void append(QString &memo, const QByteArray &line)
    {
        // A stopped run ends as a closed window's does: quietly, with what it wrote.
        if (m_ctx.stopped())
            throw flv::WindowGone{};
        if (!memo.isEmpty() && !memo.endsWith(u'\n') && !memo.endsWith(u'\r'))
            memo += QStringLiteral("\r\n");
        memo += flv::FromAnsi(line) + QStringLiteral("\r\n");
        publish();
    }

    void publish() { m_ctx.gathered.set(m_titles ? memo1 : memo2); }

    QByteArray m_edit1;
    QByteArray m_edit3;
    bool m_titles;
    Context &m_ctx;
};

// flvpicker's own client (its own cookies, 2xx only, no redirects), counted and stopped
// like the run's fetcher. The analyzers take flv::Fetcher today, not webreq::Fetcher,
// and a fetch under way cannot be abandoned: main() writes what was gathered when a
// stopped run does not come back.
class RunClient final : public flv::Fetcher {
public:
    explicit RunClient(Context &ctx) : m_ctx(ctx) {}
    std::optional<QByteArray> get(const QByteArray &address) override
    {
        if (m_ctx.stopped())
            return std::nullopt;
        std::optional<QByteArray> body = m_client.get(address);
        m_ctx.progress.pageFetched();
        return body;
    }

private:
    flv::HttpClient m_client;
    Context &m_ctx;
};

// SiteSettings::load() reads its file directly today; until it reads through
// settingsfile::Reader this reads the same keys with the same checks, so that
// --config and --set reach the analyzers.
flv::SiteSettings loadSettings()
{
    flv::SiteSettings s = flv::SiteSettings::defaults();
    settingsfile::Reader ini(kProgram);
    if (!ini.fault().isEmpty())
        return s;
    auto read = [&](const char *key, QByteArray &value) {
        const QString v = ini.value(QStringLiteral("sites/") + QLatin1String(key));
        if (v.isEmpty())
            return;
        const QByteArray ansi = flv::ToAnsi(v);
        const QUrl url(v, QUrl::TolerantMode);
        if (!flv::HttpClient::IsFetchableScheme(ansi) || !url.isValid() || url.host().isEmpty()) {
            settingsfile::warnOnce(QStringLiteral("flvpicker: ignoring sites/%1 in %2: not an absolute http or https address")
                                       .arg(QLatin1String(key), ini.filePath()));
            return;
        }
        value = ansi;
    };
    read("sixroom", s.sixroom);
    read("shuangtv", s.shuangtv);
    read("tudou", s.tudou);
    read("site56", s.site56);
    return s;
}

Result analyze(int site, const Arguments &args, Context &ctx, bool titles)
{
    LineHost host(flv::ToAnsi(args.address), flv::ToAnsi(args.pages), titles, ctx);
    RunClient list(ctx);
    RunClient episodes(ctx);
    flv::RunAnalyzer(site, host, list, episodes, loadSettings());

    Result r;
    r.text = titles ? host.memo1 : host.memo2;
    r.lines = host.memo2;
    r.messages = host.messages;
    // The analyzers report only through their messages today; read the outcome from
    // them until they return one.
    const QString listFailed = QString::fromUtf16(flv::kListFetchFailedText);
    for (const QString &m : host.messages.texts) {
        if (m == QString::fromUtf16(flv::kNotWholeNumberText)) {
            r.badInput = true;
        } else if (m.startsWith(listFailed) || m == kPageFailed || m == QString::fromUtf16(flv::kRunFaultText)) {
            r.outcome = webreq::worse(r.outcome, host.memo2.isEmpty() ? webreq::Outcome::NotStarted
                                                                    : webreq::Outcome::BrokeOff);
        }
    }
    return r;
}

Command analyzer(const char *name, int site, const char16_t *radio, bool readsPages)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(radio);
    c.caption = kAnalyze;
    c.input = Input::Address;
    c.boxes = {{QStringLiteral("lines"), QStringLiteral("Memo2")}, {QStringLiteral("titles"), QStringLiteral("Memo1")}};
    if (readsPages)
        c.options << QStringLiteral("pages");
    c.options << QStringLiteral("titles");
    c.failureMarks = kFailureLines;
    c.run = [site](const Arguments &args, Context &ctx) {
        return analyze(site, args, ctx, args.box == QStringLiteral("titles"));
    };
    return c;
}

Command listTool(const char *name, const char16_t *caption, QStringList options,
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
    c.failureMarks = kFailureLines;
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
    return {
        analyzer("youku", flv::SiteYouku, u"优酷网", true),
        analyzer("6room", flv::SiteSixRoom, u"六间房", true),
        analyzer("shuangtv", flv::SiteShuangTV, u"爽TV站", false),
        analyzer("tudou", flv::SiteTudou, u"土豆网", false),
        analyzer("56", flv::Site56, u"56网", true),
        analyzer("sina", flv::SiteSina, u"新浪网", true),
        analyzer("oouu", flv::SiteOouu, u"偶偶网", true),
        listTool("delete", u"删  除", {QStringLiteral("delete")},
                 [](const Arguments &a) { return flv::DeleteInLines(a.input, a.remove); }),
        listTool("remove-spaces", u"清除所有空格", {},
                 [](const Arguments &a) { return flv::RemoveAllSpaces(a.input); }),
        listTool("trim", u"只清除两边空格", {}, [](const Arguments &a) { return flv::TrimLines(a.input); }),
        listTool("replace", u"开始替换", {QStringLiteral("find"), QStringLiteral("replace-with")},
                 [](const Arguments &a) { return flv::ReplaceInLines(a.input, a.find, a.replaceWith); }),
        listTool("reverse", u"倒序排列", {}, [](const Arguments &a) { return flv::ReversedLines(a.input); }),
    };
}

}  // namespace episodelines

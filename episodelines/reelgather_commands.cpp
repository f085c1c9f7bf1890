// Every call of episodelines into reelgather's core: the three "采集" collectors.
// Their fetcher turns every failure into the empty text, so the run's fetcher counts
// the failures and the outcome is read from them and from the lines written.

#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "reelgather/collectors.h"
#include "reelgather/fetch.h"
#include "reelgather/settings.h"
#include "settingsfile/settingsfile.h"
#include "webreq/webreq.h"

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("reelgather");

class BoxHost final : public reel::CollectorHost {
public:
    BoxHost(bool realBox, Context &ctx) : m_realBox(realBox), m_ctx(ctx) {}
    void appendEpisode(const QString &text) override
    {
        episodes += text;
        m_ctx.progress.episodeDone();
        if (!m_realBox)
            m_ctx.gathered.set(episodes);
    }
    void appendReal(const QString &text) override
    {
        real += text;
        if (m_realBox)
            m_ctx.gathered.set(real);
    }
    void yield() override {}
    bool stopRequested() const override { return m_ctx.stopped(); }

    QString episodes;
    QString real;

private:
    bool m_realBox;
    Context &m_ctx;
};

// Settings::load() reads its file directly today; until it reads through
// settingsfile::Reader this reads the same [sites] keys with the same checks, so that
// --config and --set reach the collectors.
reel::Settings loadSettings()
{
    reel::Settings s = reel::Settings::defaults();
    settingsfile::Reader ini(kProgram);
    if (!ini.fault().isEmpty())
        return s;
    auto read = [&](const QString &key, QString &value) {
        const QString v = ini.value(key).trimmed();
        if (v.isEmpty())
            return;
        if (!webreq::isFetchable(v)) {
            settingsfile::warnOnce(QStringLiteral("reelgather: ignoring %1 in %2: not an absolute http or https address")
                                       .arg(key, ini.filePath()));
            return;
        }
        value = v;
        if (!value.endsWith(u'/'))
            value += u'/';
    };
    read(QStringLiteral("sites/youku"), s.youku);
    read(QStringLiteral("sites/site56"), s.site56);
    read(QStringLiteral("sites/tudou"), s.tudou);
    return s;
}

reel::PageFetcher pages(Context &ctx)
{
    return [&ctx](const QString &url, const QString &lng) {
        const webreq::Reply r = ctx.fetcher.get(url);
        return r.ok ? reel::BytesToBstr(r.body, lng) : QString();
    };
}

// The collectors give no outcome today: a failed fetch with nothing written means the
// run never started, one after some lines that lines are missing.
webreq::Outcome outcomeOf(Context &ctx, const QString &written)
{
    if (ctx.fetcher.failures() == 0)
        return webreq::Outcome::Done;
    return written.isEmpty() ? webreq::Outcome::NotStarted : webreq::Outcome::BrokeOff;
}

Command collector(const char *name, const char16_t *tab, QList<Box> boxes,
                  std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(tab);
    c.caption = QStringLiteral("采集");
    c.input = Input::Address;
    c.boxes = std::move(boxes);
    if (c.boxes.size() > 1)
        c.options << QStringLiteral("box");
    c.run = std::move(run);
    return c;
}

Result twoBoxes(const Arguments &args, Context &ctx, const BoxHost &host)
{
    Result r;
    r.text = args.box == QStringLiteral("real") ? host.real : host.episodes;
    r.outcome = outcomeOf(ctx, host.episodes);
    return r;
}

}  // namespace

QList<Command> reelgatherCommands()
{
    return {
        collector("youku", u"优酷",
                  {{QStringLiteral("lines"), QStringLiteral("Text2")}, {QStringLiteral("real"), QStringLiteral("Text3")}},
                  [](const Arguments &args, Context &ctx) {
                      BoxHost host(args.box == QStringLiteral("real"), ctx);
                      reel::collectYouku(args.address, host, pages(ctx));
                      return twoBoxes(args, ctx, host);
                  }),
        collector("56", u"56专辑",
                  {{QStringLiteral("lines"), QStringLiteral("Text5")}, {QStringLiteral("real"), QStringLiteral("Text6")}},
                  [](const Arguments &args, Context &ctx) {
                      BoxHost host(args.box == QStringLiteral("real"), ctx);
                      reel::collect56(args.address, loadSettings().site56, host, pages(ctx));
                      return twoBoxes(args, ctx, host);
                  }),
        collector("tudou", u"豆单助手", {{QStringLiteral("lines"), QStringLiteral("Text8")}},
                  [](const Arguments &args, Context &ctx) {
                      Result r;
                      r.text = reel::collectTudou(args.address, pages(ctx));
                      r.outcome = outcomeOf(ctx, r.text);
                      return r;
                  }),
    };
}

}  // namespace episodelines

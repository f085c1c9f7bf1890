// Every call of episodelines into reelgather's core: the three "采集" collectors,
// over the run's fetcher, with the outcome each collector gives.

#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "reelgather/collectors.h"
#include "reelgather/settings.h"

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("reelgather");

class BoxHost final : public reel::CollectorHost {
public:
    BoxHost(bool realBox, Context &ctx) : m_realBox(realBox), m_ctx(ctx) {}
    void appendEpisodeLine(const QString &line) override
    {
        episodes += line;
        m_ctx.progress.episodeDone();
        if (!m_realBox)
            m_ctx.gathered.set(episodes);
    }
    void appendRealAddress(const QString &text) override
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

// What the window's boxes hold is what the host was handed; the result's own copies
// are the same lines.
Result twoBoxes(const Arguments &args, const BoxHost &host, const reel::TwoPassResult &run)
{
    Result r;
    r.text = args.box == QStringLiteral("real") ? host.real : host.episodes;
    r.outcome = run.outcome;
    r.messages = run.messages;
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
                      const reel::TwoPassResult run = reel::collectYouku(args.address, ctx.fetcher, host);
                      return twoBoxes(args, host, run);
                  }),
        collector("56", u"56专辑",
                  {{QStringLiteral("lines"), QStringLiteral("Text5")}, {QStringLiteral("real"), QStringLiteral("Text6")}},
                  [](const Arguments &args, Context &ctx) {
                      BoxHost host(args.box == QStringLiteral("real"), ctx);
                      const reel::TwoPassResult run =
                          reel::collect56(args.address, reel::Settings::load().site56, ctx.fetcher, host);
                      return twoBoxes(args, host, run);
                  }),
        collector("tudou", u"豆单助手", {{QStringLiteral("lines"), QStringLiteral("Text8")}},
                  [](const Arguments &args, Context &ctx) {
                      const reel::TudouResult run = reel::collectTudou(args.address, ctx.fetcher);
                      Result r;
                      r.text = run.itemLines;
                      r.outcome = run.outcome;
                      r.messages = run.messages;
                      return r;
                  }),
    };
}

}  // namespace episodelines

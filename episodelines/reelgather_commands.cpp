// Every call of episodelines into reelgather's core: the three "采集" collectors,
// over the run's fetcher, with the outcome each collector gives.

#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "reelgather/collectors.h"
#include "reelgather/settings.h"

#include <utility>

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("reelgather");

// The two boxes of a two-pass collector. Each episode line is followed by the fetch
// of its page, whose real addresses come before the next episode line: an episode
// that gave none is left out of the real-address box, and its page is noted.
class BoxHost final : public reelgather::CollectorHost {
public:
    BoxHost(bool realBox, Context &ctx) : m_realBox(realBox), m_ctx(ctx) {}
    void appendEpisodeLine(const QString &line) override
    {
        noteLeftOut();
        episodes += line;
        m_ctx.progress.episodeDone();
        if (!m_realBox)
            m_ctx.gathered.append(line);
        m_open = true;
        m_realSinceLine = false;
        m_fetchesAtLine = m_ctx.log.addresses().size();
    }
    void appendRealAddress(const QString &text) override
    {
        real += text;
        m_realSinceLine = true;
        if (m_realBox)
            m_ctx.gathered.append(text);
    }
    void yield() override {}
    bool stopRequested() const override { return m_ctx.stopped(); }

    // The episodes left out, once the run is over.
    QStringList leftOut()
    {
        // A stopped run has not fetched the last page: that episode is not left out.
        if (!m_ctx.stopped())
            noteLeftOut();
        return m_leftOut;
    }

    QString episodes;
    QString real;

private:
    void noteLeftOut()
    {
        if (!std::exchange(m_open, false) || m_realSinceLine)
            return;
        const QStringList &asked = m_ctx.log.addresses();
        m_leftOut << (asked.size() > m_fetchesAtLine ? asked.at(m_fetchesAtLine) : QStringLiteral("(not fetched)"));
    }

    bool m_realBox;
    Context &m_ctx;
    bool m_open = false;
    bool m_realSinceLine = false;
    qsizetype m_fetchesAtLine = 0;
    QStringList m_leftOut;
};

Command collector(const char *name, const char *table, const char16_t *tab, QList<Box> boxes,
                  std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(name);
    c.program = kProgram;
    c.tab = QString::fromUtf16(tab);
    c.caption = QStringLiteral("采集");
    c.input = Input::Address;
    c.boxes = std::move(boxes);
    c.options << Option::Box;
    c.markerTables = {kProgram + u'.' + QLatin1String(table)};
    c.run = std::move(run);
    return c;
}

// What the window's boxes hold is what the host was handed; the result's own copies
// are the same lines.
Result twoBoxes(const Arguments &args, BoxHost &host, const reelgather::TwoPassResult &run)
{
    Result r;
    const bool realBox = args.box == QStringLiteral("real");
    r.text = realBox ? host.real : host.episodes;
    r.lines = host.episodes;
    if (realBox)
        r.leftOut = host.leftOut();
    r.outcome = run.outcome;
    r.messages = run.messages;
    return r;
}

}  // namespace

QList<Command> reelgatherCommands()
{
    return {
        collector(
            "youku", "youku", u"优酷",
            {{QStringLiteral("lines"), QStringLiteral("Text2")}, {QStringLiteral("real"), QStringLiteral("Text3")}},
            [](const Arguments &args, Context &ctx) {
                BoxHost host(args.box == QStringLiteral("real"), ctx);
                const reelgather::TwoPassResult run = reelgather::collectYouku(args.address, ctx.fetcher, host);
                return twoBoxes(args, host, run);
            }),
        collector(
            "56", "site56", u"56专辑",
            {{QStringLiteral("lines"), QStringLiteral("Text5")}, {QStringLiteral("real"), QStringLiteral("Text6")}},
            [](const Arguments &args, Context &ctx) {
                BoxHost host(args.box == QStringLiteral("real"), ctx);
                const reelgather::TwoPassResult run
                    = reelgather::collect56(args.address, reelgather::Settings::load().site56, ctx.fetcher, host);
                return twoBoxes(args, host, run);
            }),
        collector("tudou", "tudou", u"豆单助手", {{QStringLiteral("lines"), QStringLiteral("Text8")}},
                  [](const Arguments &args, Context &ctx) {
                      const reelgather::TudouResult run = reelgather::collectTudou(args.address, ctx.fetcher);
                      Result r;
                      r.text = run.itemLines;
                      r.outcome = run.outcome;
                      r.messages = run.messages;
                      return r;
                  }),
    };
}

}  // namespace episodelines

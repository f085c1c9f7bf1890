// Every call of episodelines into reelgather's core: a command for each "采集" of the
// table of sites, over the run's fetcher, with the outcome each collector gives.

#include "episodelines/command.h"
#include "episodelines/fetching.h"
#include "episodelines/progress.h"
#include "reelgather/settings.h"
#include "reelgather/sites.h"

#include <utility>

namespace episodelines {

namespace {

const QString kProgram = QStringLiteral("reelgather");

// The two boxes of a two-pass collector. Each episode line is followed by the fetch
// of its page, whose real addresses come before the next episode line: an episode
// that gave none is left out of the real-address box, and its page is noted.
class BoxHost final : public reelgather::Host {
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

Command collector(const reelgather::Site &site, std::function<Result(const Arguments &, Context &)> run)
{
    Command c;
    c.name = kProgram + u'.' + QLatin1String(site.commandName);
    c.program = kProgram;
    c.tab = QString::fromUtf16(site.tabCaption);
    c.caption = QString::fromUtf16(site.collectCaption);
    c.input = Input::Address;
    c.boxes = {{QStringLiteral("lines"), QLatin1String(site.controls.episodeLinesBox)}};
    if (site.controls.realAddressesBox)
        c.boxes.append({QStringLiteral("real"), QLatin1String(site.controls.realAddressesBox)});
    c.options << Option::Box;
    c.markerTables = {kProgram + u'.' + site.markers().collector()};
    c.run = std::move(run);
    return c;
}

// The settings the collector reads, from the file only where it reads them.
reelgather::Settings settingsFor(const reelgather::Site &site)
{
    return site.readsBaseAddress ? reelgather::Settings::load() : reelgather::Settings::defaults();
}

// What the window's boxes hold is what the host was handed; the result's own copies
// are the same lines.
Result twoBoxes(const Arguments &args, BoxHost &host, const reelgather::Collected &run)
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

// A collector that gives its lines at the end writes its one box from the result.
Result oneBox(const reelgather::Collected &run)
{
    Result r;
    r.text = run.episodeLines;
    r.outcome = run.outcome;
    r.messages = run.messages;
    return r;
}

}  // namespace

QList<Command> reelgatherCommands()
{
    QList<Command> commands;
    for (const reelgather::Site &site : reelgather::sites()) {
        commands << collector(site, [&site](const Arguments &args, Context &ctx) {
            if (!site.linesAsTheyCome) {
                BoxHost host(false, ctx);
                return oneBox(site.collect(ctx.fetcher, args.address, settingsFor(site), host));
            }
            BoxHost host(args.box == QStringLiteral("real"), ctx);
            const reelgather::Collected run = site.collect(ctx.fetcher, args.address, settingsFor(site), host);
            return twoBoxes(args, host, run);
        });
    }
    return commands;
}

}  // namespace episodelines

// reelgather's line steps (textcut) and its three collectors run on page texts taken
// from the input: the fetcher hands out the input's pages (raw bodies, read in each
// collector's own character set) in turn and never goes to the network.
// Layout: mode (1 byte: 0 the line steps, else the collectors), stop (1 byte: the host
// asks to stop at that yield, 0 never), marker or address, base56, then the text or the
// pages, separated by 0x1F.

#include "fuzzinput.h"
#include "reelgather/sites.h"
#include "reelgather/textcut.h"

#include <QStringList>

namespace {

class Host : public reelgather::Host {
public:
    explicit Host(int stopAt) : m_stopAt(stopAt) {}
    void appendEpisodeLine(const QString &text) override
    {
        FUZZ_CHECK(!stopRequested());
        m_episodes += text;
    }
    void appendRealAddress(const QString &text) override
    {
        FUZZ_CHECK(!stopRequested());
        m_real += text;
    }
    void yield() override { ++m_yields; }
    bool stopRequested() const override { return m_stopAt > 0 && m_yields >= m_stopAt; }

private:
    int m_stopAt;
    int m_yields = 0;
    QString m_episodes;
    QString m_real;
};

// Hands out the pages in order, then fails, as a site whose later pages fail.
class Pages final : public webreq::Fetcher {
public:
    explicit Pages(const QList<QByteArray> &pages, const Host &host) : m_pages(pages), m_host(host) {}
    webreq::Reply get(const QString &) override
    {
        FUZZ_CHECK(!m_host.stopRequested());
        if (m_next < m_pages.size())
            return webreq::Reply::success(m_pages.at(m_next++));
        return webreq::Reply::failed(webreq::Failure::Refused, QStringLiteral("no more pages"));
    }

private:
    QList<QByteArray> m_pages;
    const Host &m_host;
    qsizetype m_next = 0;
};

void lineSteps(const QString &marker, const QString &text)
{
    const QStringList lines = reelgather::splitAtCrLf(text);
    FUZZ_CHECK(lines.join(reelgather::kCrLf) == text);
    for (const QString &line : lines) {
        if (const auto before = reelgather::cutBefore(line, marker))
            FUZZ_CHECK(line.startsWith(*before + marker));
        if (const auto split = reelgather::splitAtDollar(line))
            FUZZ_CHECK(line.startsWith(split->address + u'$' + split->title));
    }
    reelgather::removeAll(text, marker);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzin::Input in(data, size);
    const auto mode = in.number<uint8_t>();
    const int stopAt = in.number<uint8_t>();
    const QString first = QString::fromUtf8(in.part());
    const QString base56 = QString::fromUtf8(in.part());
    if (mode == 0) {
        lineSteps(first, QString::fromUtf8(in.rest()));
        return 0;
    }
    const QList<QByteArray> pages = in.rest().split(fuzzin::kSeparator);

    {
        Host host(stopAt);
        Pages site(pages, host);
        reelgather::collectYouku(site, first, host);
    }
    {
        Host host(stopAt);
        Pages site(pages, host);
        reelgather::collect56(site, first, base56, host);
    }
    {
        Host host(stopAt);
        Pages site(pages, host);
        reelgather::collectTudou(site, first);
    }
    return 0;
}

/*
 * Counts fetched pages and finished episodes and paints them, with rate and time left, on one
 * terminal line. Each change of a counter or of the total goes through draw(), which drops
 * repaints that follow the last too closely, so a skipped change shows up only with a later one.
 * finish() wipes the line and switches drawing off for good.
 */
#include "episodelines/progress.h"

namespace episodelines {

namespace {
// Redrawing faster than this only costs the terminal time.
constexpr qint64 kRedrawMs = 100;
}  // namespace

Progress::Progress(bool enabled, std::FILE *out) : m_enabled(enabled), m_out(out)
{
    m_clock.start();
}

Progress::~Progress()
{
    finish();
}

void Progress::pageFetched()
{
    ++m_pages;
    draw(false);
}

void Progress::setTotal(int episodes)
{
    m_total = episodes;
    draw(false);
}

void Progress::episodeDone()
{
    ++m_episodes;
    draw(false);
}

QString Progress::line() const
{
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    QString s = QStringLiteral("pages %1, episodes %2").arg(m_pages).arg(m_episodes);
    if (m_total > 0)
        s += QStringLiteral("/%1").arg(m_total);
    // The rate counts episodes once a total is known and pages until then. With 20 of 50 episodes
    // after 10 s it is 2.0/s, and the 30 remaining give "15 s left"; adding 0.5 makes the cast
    // round to the nearest second.
    const int work = m_total > 0 ? m_episodes : m_pages;
    if (seconds > 0.0 && work > 0) {
        const double rate = (m_total > 0 ? m_episodes : m_pages) / seconds;
        s += QStringLiteral(", %1/s").arg(rate, 0, 'f', 1);
        if (m_total > m_episodes && rate > 0.0)
            s += QStringLiteral(", %1 s left").arg(qint64((m_total - m_episodes) / rate + 0.5));
    }
    return s;
}

void Progress::draw(bool force)
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    // -1 marks that nothing was drawn yet, so the first draw is never held back.
    if (!force && m_lastDraw >= 0 && now - m_lastDraw < kRedrawMs)
        return;
    m_lastDraw = now;
    // Carriage return, the line, and "erase to the end of the line" for a shorter one.
    const QByteArray text = "\r" + line().toUtf8() + "\x1b[K";
    std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
    std::fflush(m_out);
    m_drawn = true;
}

void Progress::finish()
{
    // A repeated call, such as the destructor's after an explicit finish(), writes nothing because
    // m_enabled is already false.
    if (m_enabled && m_drawn)
        std::fputs("\r\x1b[K", m_out), std::fflush(m_out);
    m_enabled = false;
}

}  // namespace episodelines

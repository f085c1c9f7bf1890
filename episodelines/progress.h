#pragma once
// The one-line progress display on standard error: pages fetched, episodes done of
// the total known, rate and time left. Drawn only when enabled (standard error is a
// terminal and --quiet was not given), redrawn in place, cleared at the end.

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <cstdio>

namespace episodelines {

class Progress {
public:
    explicit Progress(bool enabled, std::FILE *out = stderr);
    ~Progress();

    void pageFetched();
    void setTotal(int episodes);  // 0: not known
    void episodeDone();
    // Clears the line; nothing more is drawn afterwards.
    void finish();

    int pages() const { return m_pages; }
    int episodes() const { return m_episodes; }
    QString line() const;

private:
    void draw(bool force);

    std::atomic<bool> m_enabled;
    std::FILE *m_out;
    bool m_drawn = false;
    int m_pages = 0;
    int m_episodes = 0;
    int m_total = 0;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;
};

}  // namespace episodelines

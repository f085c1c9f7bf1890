#pragma once
// The one fetcher of a run: every command that fetches through a seam gets this one.
// It counts pages for the progress display, remembers whether any fetch failed, and
// once SIGINT or SIGTERM came it fails every further fetch as abandoned, so that the
// run ends quickly with what it has.

#include "webreq/fetcher.h"

#include <memory>

namespace episodelines {

class Progress;

class RunFetcher final : public webreq::Fetcher {
public:
    RunFetcher(std::unique_ptr<webreq::Fetcher> inner, Progress &progress);

    webreq::Reply get(const QString &address) override;
    void expect(const QStringList &addresses) override { m_inner->expect(addresses); }

    int failures() const { return m_failures; }
    int fetches() const { return m_fetches; }

private:
    std::unique_ptr<webreq::Fetcher> m_inner;
    Progress &m_progress;
    int m_failures = 0;
    int m_fetches = 0;
};

// The tabbed programs' fetcher (every HTTP status accepted), wrapped for a run.
std::unique_ptr<webreq::Fetcher> requestFetcher();

}  // namespace episodelines

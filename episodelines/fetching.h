#pragma once
// The fetchers of a run. Every collector gets the engine its own window uses (the
// program's preset with the [network] settings in force, so that --connections,
// --retries and --pause take effect), wrapped here: the wrapper counts pages for the
// progress display, and once SIGINT or SIGTERM came it fails every further fetch as
// abandoned, so that the run ends quickly with what it has. A fetch already waiting
// is abandoned by the engine itself, through the wait hook of the run's thread.

#include "webreq/fetcher.h"

#include <QString>

#include <memory>

namespace episodelines {

class Progress;

class RunFetcher final : public webreq::Fetcher {
public:
    RunFetcher(std::unique_ptr<webreq::Fetcher> inner, Progress &progress);

    webreq::Reply get(const QString &address) override;
    void expect(const QStringList &addresses) override;

    int fetches() const { return m_fetches; }

private:
    std::unique_ptr<webreq::Fetcher> m_inner;
    Progress &m_progress;
    int m_fetches = 0;
};

// The engine the program's window fetches with, configured by its [network] settings
// (with --config, --set and the network flags in force); for flvpicker its list client.
std::unique_ptr<webreq::Fetcher> programEngine(const QString &program);
// flvpicker's episode client (IdHTTP2): a client of its own, so that its cookies and
// connections stay apart from the list client's, as in the window.
std::unique_ptr<webreq::Fetcher> flvpickerEpisodeClient();

}  // namespace episodelines

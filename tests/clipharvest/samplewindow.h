#pragma once
// The window's commands on one sample site served by a paced loopback server: every
// address answers after a delay of its own, so that with several connections the
// answers come back out of order. The settings point the window at the server.

#include "clipharvest/form1.h"
#include "pacedserver.h"
#include "samplesites.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace cliptest {

struct Sample {
    testsupport::PacedServer server;
    samplesites::SampleSet set;
    QTemporaryDir dir;

    // Every page sent with each `from` of the renames replaced by its `to`, as a
    // site sends its pages once it has renamed a marker.
    explicit Sample(const samplesites::SiteKey &key, const QList<std::pair<QByteArray, QByteArray>> &renames = {});

    QByteArray target(const QString &address) const { return set.routes.targetOf(address); }
    // The settings file the window reads; lines appended to it count from the next run.
    QString settingsPath() const;
    void appendSettings(const QByteArray &lines) const;
};

struct Outcome {
    QMap<QString, QString> boxes;  // every box the run names, by name
    QList<QByteArray> targets;     // every request the server saw, in order of arrival
    int mostAtOnce = 0;
};

// The run in a fresh window, with the [network] settings given, as the user clicks
// it: the sample's address typed, the command it follows clicked first, then the
// command (each with its radio button). beforeCommand sees the window just before.
Outcome runInWindow(Sample &sample, const samplesites::ExpectedRun &run, const QString &connections,
                    const QString &retries, const std::function<void(clipharvest::Form1 &)> &beforeCommand = {});

}  // namespace cliptest

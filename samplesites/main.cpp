// samplesites: serves the sample album of every collector on 127.0.0.1 until it gets
// SIGINT, SIGTERM or SIGHUP. See usage() for the command line and what it prints.
#include "server.h"

#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

namespace {

// The records described here are the ones main prints, so a change to the fields or their order
// there must be made in this text too.
const char kUsage[] = "usage: samplesites [--port N] [--episodes N] [--write-settings DIR] [--rename OLD NEW]...\n"
                      "\n"
                      "Serves sample pages for every collector of flvpicker, clipharvest and reelgather\n"
                      "on 127.0.0.1 until it receives SIGINT, SIGTERM or SIGHUP (then it exits 0).\n"
                      "\n"
                      "  --port N             listen on port N (default: a free port the system picks)\n"
                      "  --episodes N         episodes in every sample album (default 45)\n"
                      "  --write-settings DIR write flvpicker.ini, clipharvest.ini and reelgather.ini into DIR,\n"
                      "                       pointing every base address at this server (use DIR as\n"
                      "                       XDG_CONFIG_HOME of the programs)\n"
                      "  --rename OLD NEW     serve every page with each OLD replaced by NEW, as a site that\n"
                      "                       renamed a marker would (repeatable)\n"
                      "\n"
                      "Once it listens it prints, one record a line, fields separated by tabs:\n"
                      "  base      <server base address>\n"
                      "  site      <program> <site> <caption> <setting or -> <base address> <sample address> <address "
                      "box> <pages or ->\n"
                      "  settings  <file written>\n"
                      "  ready\n"
                      "The setting is group/key in the program's INI file; the sample address is what to\n"
                      "paste (flvpicker) or what the address box starts with; pages is the page count to\n"
                      "type into flvpicker's Edit3.\n";

// Writes UTF-8 whatever the locale is, so that captions outside ASCII come out the same
// everywhere. The bytes may wait in stdout's buffer until main flushes it.
void print(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Both limits are allowed values, and the whole text must be a number: "80x" is refused. On
// failure *out is left alone, so a default stored there survives.
bool readNumber(const char *text, int low, int high, int *out)
{
    bool ok = false;
    const int v = QString::fromLocal8Bit(text).toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    int port = 0;
    samplesites::AlbumSpec album;
    QString settingsDir;
    QList<std::pair<QByteArray, QByteArray>> renames;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // An option that lacks its value matches no branch below and ends up in the last one,
        // reported as incomplete. The value itself is not examined here: an argument that looks
        // like an option is taken as the value.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--port") == 0 && hasValue) {
            if (!readNumber(argv[++i], 0, 65535, &port)) {
                std::fprintf(stderr, "samplesites: --port takes a number from 0 to 65535\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--episodes") == 0 && hasValue) {
            if (!readNumber(argv[++i], 1, 100000, &album.episodes)) {
                std::fprintf(stderr, "samplesites: --episodes takes a number from 1 to 100000\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--write-settings") == 0 && hasValue) {
            settingsDir = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(arg, "--rename") == 0 && i + 2 < argc) {
            // The condition above made sure that two more arguments exist; each ++i takes one, OLD
            // first. They are kept as raw bytes, without decoding from the locale. NEW may be
            // empty, OLD may not.
            const QByteArray from = argv[++i];
            const QByteArray to = argv[++i];
            if (from.isEmpty()) {
                std::fprintf(stderr, "samplesites: --rename takes OLD and NEW, with a non-empty OLD\n");
                return 2;
            }
            renames.append({from, to});
        } else {
            std::fprintf(stderr, "samplesites: unknown or incomplete option %s\n%s", arg, kUsage);
            // A wrong command line exits with 2; a server that does not start or settings that
            // cannot be written exit with 1.
            return 2;
        }
    }

    // The server's threads inherit this mask, so the signals reach sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before the server starts, as a thread takes its mask from its creator. sigwait
    // also needs the signals blocked: otherwise their default action would end the process before
    // server.stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A reader of our output that goes away must not end us halfway.
    std::signal(SIGPIPE, SIG_IGN);

    samplesites::SampleServer server(album);
    server.setRenames(renames);
    QString error;
    // Comes before any output, because the base address printed and written below has to name the
    // port really in use, which with port 0 the system picks.
    if (!server.start(port, &error)) {
        std::fprintf(stderr, "samplesites: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    print(QStringLiteral("base\t") + server.base());
    for (const samplesites::SiteSample &s : server.sampleSet().samples) {
        // A "-" stands in for a missing setting or page count, so every site record has the same
        // nine fields and none of these two is blank.
        const QString setting
            = s.settingsKey.isEmpty() ? QStringLiteral("-") : s.settingsGroup + QLatin1Char('/') + s.settingsKey;
        const QString pages = s.pageCount > 0 ? QString::number(s.pageCount) : QStringLiteral("-");
        print(QStringList{QStringLiteral("site"), samplesites::programName(s.key.program), s.key.site, s.label, setting,
                          s.baseAddress, s.sampleAddress, s.addressBox, pages}
                  .join(QLatin1Char('\t')));
    }
    if (!settingsDir.isEmpty()) {
        const QStringList files = samplesites::writeSettings(settingsDir, server.base(), &error);
        // An empty list means failure. The base and site records have been printed by then, so a
        // reader should take only "ready" as the sign of success.
        if (files.isEmpty()) {
            std::fprintf(stderr, "samplesites: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        for (const QString &f : files)
            print(QStringLiteral("settings\t") + f);
    }
    print(QStringLiteral("ready"));
    // Output to a pipe is buffered in full, and main now blocks until a signal comes. Without the
    // flush a program waiting for "ready" could wait for as long as the server runs.
    std::fflush(stdout);

    int received = 0;
    // Which signal came does not matter: each of the three leads to the same stop and exit status
    // 0.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}

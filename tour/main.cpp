// tour: clicks every collector of flvpicker, clipharvest and reelgather on the sample
// sites, offscreen, prints the lines each one leaves and exits 0 only when every run
// gave its expected lines. See kUsage for the command line.
#include "tour.h"

#include "flvpicker/tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] = "usage: tour [--screenshots DIR] [--port N] [--program NAME]... [--verdicts-only]\n"
                      "            [--palette-png] [--episodelines PATH | --no-episodelines]\n"
                      "       tour --hold-clipboard TEXT\n"
                      "\n"
                      "Starts the sample sites on a loopback port, points a private settings folder at\n"
                      "them and clicks every collector of the three programs in windows drawn offscreen.\n"
                      "Prints the lines each collector leaves and whether they are the expected ones,\n"
                      "then runs every collector again through episodelines and compares its output;\n"
                      "exits 0 only when every collector gave its expected lines both ways.\n"
                      "\n"
                      "  --screenshots DIR  write a PNG of each window after its run into DIR\n"
                      "  --port N           serve the sample sites on 127.0.0.1:N (default: a free port)\n"
                      "  --program NAME     visit only flvpicker, clipharvest or reelgather (repeatable)\n"
                      "  --verdicts-only    print one verdict a run instead of every line\n"
                      "  --palette-png      save the screenshots with at most 256 colours (smaller files)\n"
                      "  --episodelines PATH\n"
                      "                     the episodelines to run (default: the one beside the tour,\n"
                      "                     else the one built with it)\n"
                      "  --no-episodelines  visit the windows only\n"
                      "  --hold-clipboard TEXT\n"
                      "                     put TEXT on the desktop's clipboard and keep it there until\n"
                      "                     another program takes the clipboard or this one is stopped\n";

// Runs a small desktop program of its own: it creates its own QApplication and blocks in the event
// loop, so it has to be called before main creates the tour's. The process must stay alive because
// on some desktops clipboard text is handed over by the program that set it, at the moment of the
// paste.
int holdClipboard(int argc, char **argv, const QString &text)
{
    QApplication app(argc, argv);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Someone else copied something: our text is no longer what a paste gives.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        // The signal also comes for the mouse selection and for changes made by this program. The
        // mode test drops the former and the ownership test the latter, so neither ends the hold.
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

}  // namespace

// Exits with 2 for a bad command line and 1 for a tour that failed. All options are read before a
// QApplication exists, so --help needs no display.
int main(int argc, char **argv)
{
    tour::Options options;
    QString clipboardText;
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // A value option in last place fails this test and drops to the final branch. With "tour
        // --port", i is 1 and argc is 2, so 2 < 2 is false and the option is reported as
        // incomplete.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--screenshots") == 0 && hasValue) {
            options.screenshotDir = QDir(QString::fromLocal8Bit(argv[++i])).absolutePath();
        } else if (std::strcmp(arg, "--port") == 0 && hasValue) {
            bool ok = false;
            options.port = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            // toInt gives 0 for text such as "80x", and 0 is within the accepted range, so ok has
            // to be tested as well as the limits.
            if (!ok || options.port < 0 || options.port > 65535) {
                std::fprintf(stderr, "tour: --port takes a number from 0 to 65535\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--program") == 0 && hasValue) {
            const auto program = samplesites::programFromName(QString::fromLocal8Bit(argv[++i]));
            if (!program) {
                std::fprintf(stderr, "tour: --program takes flvpicker, clipharvest or reelgather\n");
                return 2;
            }
            // Repeating a name or changing the order has no effect on the visits: runTour asks
            // whether the list contains a program and walks the programs in its own fixed order.
            options.programs << *program;
        } else if (std::strcmp(arg, "--verdicts-only") == 0) {
            options.printLines = false;
        } else if (std::strcmp(arg, "--palette-png") == 0) {
            options.palettePngs = true;
        } else if (std::strcmp(arg, "--episodelines") == 0 && hasValue) {
            options.episodelines = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(arg, "--no-episodelines") == 0) {
            options.commandLine = false;
        } else if (std::strcmp(arg, "--hold-clipboard") == 0 && hasValue) {
            // A flag apart from the text, since the text to hold may itself be empty.
            hold = true;
            clipboardText = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "tour: unknown or incomplete option %s\n%s", arg, kUsage);
            return 2;
        }
    }
    // This comes before the platform is set below: the text has to reach the desktop's clipboard,
    // and the offscreen platform has one of its own.
    if (hold)
        return holdClipboard(argc, argv, clipboardText);

    // The tour draws its windows offscreen unless told otherwise.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is built, so the variable has to be set by now. Qt's
    // own switches, such as -platform, never get this far, because the option loop refuses them.
    QApplication app(argc, argv);
    const tour::Result result = tour::runTour(options);
    if (flvpicker::activeRuns() > 0) {
        // A flvpicker run that never ended still waits on its server; nothing may tear
        // down what its worker holds, so the tour leaves at once.
        std::fflush(nullptr);
        // Leaves without running destructors or flushing streams, hence the fflush before it. The
        // exit code is 1 here even if the result says otherwise.
        std::_Exit(1);
    }
    return result.ok() ? 0 : 1;
}

/*
 * Drives the collectors against a local sample server and compares what they leave with the
 * expected text. runTour sets up the temporary settings folder, the server, the environment
 * variables and the message hooks, then gives each chosen run to Tour::visit, which opens a fresh
 * window, clicks through it, checks its boxes and takes a screenshot. Unless switched off, a
 * second pass sends the runs through runCommand, and a summary follows. The server, variables and
 * hooks must be in place before the first window is built and must outlive the last. Caught
 * message boxes travel through one shared list that is emptied at the start of a visit.
 */
#include "tour.h"

#include "samplesites/server.h"

// The three windows. The program folders share file names, so each is named by its folder.
#include "clipharvest/form1.h"
#include "flvpicker/tform1.h"
#include "reelgather/form1.h"
#include "uikit/control.h"
#include "uikit/messagebox.h"
#include "uikit/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace tour {

using samplesites::ExpectedBox;
using samplesites::ExpectedRun;
using samplesites::Program;
using samplesites::SampleSet;
using samplesites::SiteSample;

// A tour that visited no window fails, even without an error, so a filter that matches nothing
// cannot pass. An empty command list is accepted, since that pass may be switched off.
bool Result::ok() const
{
    if (!error.isEmpty() || runs.isEmpty())
        return false;
    // Addresses are listed rather than the lists themselves, because an initializer list would
    // hold copies.
    for (const QList<RunOutcome> *list : {&runs, &commands})
        for (const RunOutcome &r : *list)
            if (!r.ok())
                return false;
    return true;
}

namespace {

// A flvpicker run normally ends in well under a second on the loopback server; this
// only keeps a broken run from holding the tour for ever.
constexpr int kRunGuardMs = 120'000;

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
public:
    // Keeps the pointer to the name and not a copy, so the name must outlive the object; the
    // callers pass string literals.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name)
    {
        // A variable set to an empty value is told apart from one that is not set, as the
        // destructor restores the first and removes the second.
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the old value a second time, perhaps after someone else had set a new
    // one.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// What any of the windows showed in a message box during a run.
QStringList &messages()
{
    // Created at first use and kept until the program ends. The hooks append to it and Tour::visit
    // clears and reads it, so it holds the messages of one run at a time.
    static QStringList list;
    return list;
}

// Installs two hooks that serve the whole process and takes them out again when destroyed. One
// object has to span all visits: the windows then put their messages in the list instead of
// waiting for someone to close a box.
class MessageCatcher {
public:
    MessageCatcher()
    {
        // flvpicker gives its boxes a caption; the tabbed programs' boxes take the program's name.
        uikit::setMessageHook([](QWidget *, const QString &text, const QString &caption) {
            messages().append(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
        });
        // No collector opens the browser; should one try, the tour must not.
        uikit::setShellOpenHook([](const QString &address) {
            // Goes into the same list as the message boxes, so visit reports an attempt to open an
            // address among the run's problems.
            messages().append(QStringLiteral("open ") + address);
            return true;
        });
    }
    ~MessageCatcher()
    {
        uikit::setMessageHook({});
        uikit::setShellOpenHook({});
    }
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;
};

// Turns a button caption into a part of a file name. Captions in the table get their fixed word;
// from others the ASCII letters and digits are kept in lower case, so "HD 720p" becomes "hd720p".
// A caption with none of these, such as a Chinese one missing from the table, becomes "run".
QString slug(const QString &caption)
{
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("快速生成"), QStringLiteral("quick-generate")},
        {QStringLiteral("快速"), QStringLiteral("quick")},
        {QStringLiteral("生成"), QStringLiteral("generate")},
        {QStringLiteral("提交分析"), QStringLiteral("submit")},
        {QStringLiteral("正序"), QStringLiteral("forward")},
        {QStringLiteral("反序"), QStringLiteral("reverse")},
        {QStringLiteral("正"), QStringLiteral("forward")},
        {QStringLiteral("反"), QStringLiteral("reverse")},
    };
    // The whole caption is compared, so 快速生成 is not mistaken for 快速 and the order of the table
    // does not matter.
    for (const auto &[chinese, ascii] : names)
        if (caption == chinese)
            return ascii;
    QString out;
    for (QChar c : caption)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c.toLower();
    return out.isEmpty() ? QStringLiteral("run") : out;
}

// A line as the report shows it: line ends and tabs made visible.
QString shown(QString line)
{
    line.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    line.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return line;
}

// A null pointer or a widget of some other class gives an empty string, not an error.
QString boxText(QWidget *w)
{
    if (auto *m = qobject_cast<uikit::TextBox *>(w))
        return m->text();
    if (auto *t = qobject_cast<uikit::TextBox *>(w))
        return t->text();
    if (auto *t = qobject_cast<uikit::TextBox *>(w))
        return t->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

// A widget that is not a TextBox counts as exactly one line, even when empty, so its expected
// lines must be a list of one string.
QStringList boxLines(QWidget *w)
{
    if (auto *m = qobject_cast<uikit::TextBox *>(w))
        return m->lines();
    return {boxText(w)};
}

// Controls of the tab in front: the tabbed windows hide the other tabs' controls.
template<class W>
W *visibleControl(QWidget *window, const QString &caption)
{
    // The search goes through all descendants and takes the first match. isVisibleTo asks whether
    // the control would show if the window did, so controls on hidden tab pages drop out. Callers
    // must bring the right tab to the front first, as tabs can share captions.
    for (W *w : window->findChildren<W *>())
        if (w->text() == caption && w->isVisibleTo(window))
            return w;
    return nullptr;
}

// Returns false both when the window has no such tab widget and when no tab has the caption,
// leaving the current tab unchanged.
bool showTab(QWidget *window, const QString &caption)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    if (!tabs)
        return false;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == caption) {
            tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Lets the window show what its boxes hold: a box that batches its repaints (flvpicker's
// lists do while lines pour in) has its updates off until its next repaint, and would
// be grabbed blank.
void settle(QWidget *window)
{
    // Looks at all descendants as well as the window, since updates can be switched off on one
    // inner widget alone.
    auto held = [window] {
        if (!window->updatesEnabled())
            return true;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (!w->updatesEnabled())
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents();
    // Each pass runs a real event loop for about 10 ms, so that the timers which end the batching
    // can fire; a plain sleep would stall them. After two seconds the wait is given up and the
    // window is grabbed as it stands.
    while (held() && waited.elapsed() < 2000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

class Tour {
public:
    // Keeps references to both arguments, so they must outlive the object. In runTour they do.
    Tour(const Options &options, const SampleSet &set) : m_options(options), m_set(set) {}

    void print(const QString &line) const
    {
        if (m_options.print) {
            m_options.print(line);
            return;
        }
        // Writes UTF-8 bytes whatever the locale, and flushes line by line so that progress can be
        // followed while a long run is under way.
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }

    // Makes one run from a new window to its verdict. Problems are gathered rather than thrown,
    // and the result is passed along just to collect the paths of saved screenshots.
    RunOutcome visit(const ExpectedRun &run, Result &result)
    {
        RunOutcome out;
        out.id = run.id();
        // Without this, a message box from the previous run would be counted against this one.
        messages().clear();
        const SiteSample *sample = m_set.sample(run.key);
        if (!sample) {
            out.problems << QStringLiteral("the sample server has no sample for this site");
            return out;
        }
        QString heading = programName(run.key.program) + QLatin1Char(' ') + sample->label + QStringLiteral(": ")
            + QLatin1Char('"') + run.command + QLatin1Char('"');
        if (!run.option.isEmpty())
            heading += QStringLiteral(" with \"") + run.option + QLatin1Char('"');
        if (!run.after.isEmpty())
            heading += QStringLiteral(" after \"") + run.after + QLatin1Char('"');
        if (!run.pageCount.isEmpty())
            heading += QStringLiteral(", ") + run.pageCount + QStringLiteral(" pages");
        print(QStringLiteral("== ") + heading);

        std::unique_ptr<QWidget> window;
        switch (run.key.program) {
        case Program::Flvpicker:
            window = runFlvpicker(run, *sample, out);
            break;
        case Program::Clipharvest:
            window = runClipharvest(run, *sample, out);
            break;
        case Program::Reelgather:
            window = runReelgather(run, *sample, out, result);
            break;
        }
        for (const QString &m : std::as_const(messages()))
            out.problems << QStringLiteral("message box: ") + m;

        // The run functions hand back their window even after a failed step, so its boxes are
        // still compared and the screenshot shows where it stopped.
        if (window) {
            for (const ExpectedBox &box : run.boxes)
                check(window.get(), run.key.program, box, out);
            // Has to come before segmentsTab, which changes the tab in front and clicks another
            // button.
            out.screenshot = screenshot(window.get(), screenshotName(run), result);
            if (out.ok())
                segmentsTab(window.get(), run, result);
        }
        print(out.ok() ? QStringLiteral("   ok: %1").arg(out.id) : QStringLiteral("   FAILED: %1").arg(out.id));
        for (const QString &p : std::as_const(out.problems))
            print(QStringLiteral("     ") + p);
        return out;
    }

private:
    // The one run that goes on after its click returns, so it needs an event loop to wait in. The
    // returned window is never null, and failures are found in out.
    std::unique_ptr<QWidget> runFlvpicker(const ExpectedRun &run, const SiteSample &sample, RunOutcome &out)
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        // The user copies the album's address, then picks the site: the pick pastes it.
        QGuiApplication::clipboard()->setText(sample.sampleAddress);
        QRadioButton *site = visibleControl<QRadioButton>(form.get(), sample.label);
        if (!site) {
            out.problems << QStringLiteral("no site button \"%1\"").arg(sample.label);
            return form;
        }
        // The click runs its slots before it returns, so the address box can be read on the next
        // line.
        site->click();
        if (uikit::control<QLineEdit>(form.get(), "Edit1")->text() != sample.sampleAddress)
            out.problems << QStringLiteral("the address box holds \"%1\" after the site was picked")
                                .arg(uikit::control<QLineEdit>(form.get(), "Edit1")->text());
        if (!run.pageCount.isEmpty())
            uikit::control<QLineEdit>(form.get(), "Edit3")->setText(run.pageCount);

        QEventLoop loop;
        // Connected before the click, so that the end of the run cannot slip by between starting
        // it and waiting for it.
        QObject::connect(form.get(), &TForm1::analyzeReady, &loop, &QEventLoop::quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        QPushButton *analyze = visibleControl<QPushButton>(form.get(), run.command);
        if (!analyze) {
            out.problems << QStringLiteral("no button \"%1\"").arg(run.command);
            return form;
        }
        analyze->click();
        // A run that ended during the click has already sent its signal, and quitting a loop that
        // is not yet running has no effect. Entering the loop then would waste the full 120
        // seconds of the guard.
        if (form->isRunning()) {
            guard.start(kRunGuardMs);
            loop.exec();
        }
        // Both the signal and the guard end the loop, so the form's state tells which it was.
        // After a timeout the run is still active, which is why main checks activeRuns before it
        // leaves.
        if (form->isRunning())
            out.problems << QStringLiteral("the run had not ended after %1 s").arg(kRunGuardMs / 1000);
        return form;
    }

    // After the full Youku job the segment tools are worth a look: the identifiers sit
    // in the hand-off box, and joining each two of them shows what the tab is for.
    void segmentsTab(QWidget *window, const ExpectedRun &run, Result &result)
    {
        // Without a screenshot folder there is nothing to do here, as the sole product is one
        // extra picture.
        if (run.key.program != Program::Clipharvest || run.key.site != QLatin1String("youku")
            || run.command != QStringLiteral("生成") || m_options.screenshotDir.isEmpty())
            return;
        if (!showTab(window, QStringLiteral("分集工具")))
            return;
        // A missing button is no problem for the run: the picture is taken all the same.
        if (QPushButton *join = visibleControl<QPushButton>(window, QStringLiteral("一集分两段")))
            join->click();
        screenshot(window, QStringLiteral("clipharvest-segments.png"), result);
    }

    // Clicks the option (if any) and the command on the tab in front.
    bool click(QWidget *window, const QString &command, const QString &option, RunOutcome &out)
    {
        if (!option.isEmpty()) {
            QRadioButton *r = visibleControl<QRadioButton>(window, option);
            if (!r) {
                out.problems << QStringLiteral("no option \"%1\" on this tab").arg(option);
                return false;
            }
            r->click();
        }
        QPushButton *b = visibleControl<QPushButton>(window, command);
        if (!b) {
            out.problems << QStringLiteral("no button \"%1\" on this tab").arg(command);
            return false;
        }
        // Qt ignores click() on a disabled button, so without this test the run would show up
        // merely as boxes with the wrong content.
        if (!b->isEnabled()) {
            out.problems << QStringLiteral("the button \"%1\" is disabled").arg(command);
            return false;
        }
        // The connected slots run inside this call. The callers rely on that and go on to the
        // boxes without waiting.
        b->click();
        return true;
    }

    // Clicks one command, or two in the same window when the run builds on an earlier one. The
    // boxes are compared after the last click, but messages from both clicks count.
    std::unique_ptr<QWidget> runClipharvest(const ExpectedRun &run, const SiteSample &sample, RunOutcome &out)
    {
        auto form = std::make_unique<clipharvest::Form1>();
        form->show();
        if (!showTab(form.get(), sample.label)) {
            out.problems << QStringLiteral("no tab \"%1\"").arg(sample.label);
            return form;
        }
        if (!run.after.isEmpty()) {
            // The command this one follows, as the user would have clicked it first.
            const ExpectedRun *before = nullptr;
            // Looks for the expected run of the same site whose command is the one to click first,
            // and borrows its option. The first match wins; with no match the option is empty and
            // click leaves the radio buttons alone.
            for (const ExpectedRun *r : m_set.runsOf(run.key))
                if (r->command == run.after && !before)
                    before = r;
            if (!click(form.get(), run.after, before ? before->option : QString(), out))
                return form;
        }
        // The returned value is not needed: a failed click has already added its problem to out,
        // and the window is handed back either way.
        click(form.get(), run.command, run.option, out);
        return form;
    }

    std::unique_ptr<QWidget> runReelgather(const ExpectedRun &run, const SiteSample &sample, RunOutcome &out,
                                           Result &result)
    {
        auto form = std::make_unique<reelgather::Form1>();
        form->show();
        // The flag belongs to the Tour object, so the picture is taken from the first window of
        // this program and not repeated for later ones.
        if (!m_aboutTaken) {
            // The window opens on its about tab.
            m_aboutTaken = true;
            screenshot(form.get(), QStringLiteral("reelgather-about.png"), result);
        }
        if (!showTab(form.get(), sample.label)) {
            out.problems << QStringLiteral("no tab \"%1\"").arg(sample.label);
            return form;
        }
        if (!click(form.get(), run.command, run.option, out))
            return form;
        // visit reads the boxes straight after this function, so a collection still going on would
        // be compared half done.
        if (form->isCollecting())
            out.problems << QStringLiteral("the collection had not ended when its click returned");
        return form;
    }

    // Finds the box by object name anywhere in the window, hidden tabs included, unlike
    // visibleControl. A missing box gives one problem and no comparison.
    void check(QWidget *window, Program program, const ExpectedBox &box, RunOutcome &out)
    {
        QWidget *w = window->findChild<QWidget *>(box.name);
        if (!w) {
            out.problems << QStringLiteral("%1: no such box").arg(box.name);
            return;
        }
        // flvpicker's boxes are compared as lists of lines, while the tabbed programs' boxes are
        // compared as one text in which the line ends count too.
        const bool byLines = program == Program::Flvpicker;
        const QStringList got = byLines ? boxLines(w) : boxText(w).split(QStringLiteral("\r\n"));
        const QStringList problems
            = byLines ? compareLines(box.name, box.lines, got) : compareText(box.name, box.text, boxText(w));
        if (m_options.printLines) {
            // What the collector left, one line a line (a tabbed box's last CR LF ends
            // its last line rather than starting an empty one).
            QStringList lines = got;
            // Trims the printed copy and leaves the comparison alone. A text of "a", CR LF, "b",
            // CR LF splits into "a", "b" and an empty string, and is shown as 2 lines.
            if (!byLines && !lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            print(QStringLiteral("   %1 (%2 lines)").arg(box.name).arg(lines.size()));
            for (const QString &l : std::as_const(lines))
                print(QStringLiteral("     ") + shown(l));
        }
        out.problems << problems;
    }

    // Returns the path written, or an empty string if no folder was given or saving failed. A
    // failed save is printed but does not count against the run.
    QString screenshot(QWidget *window, const QString &name, Result &result)
    {
        if (m_options.screenshotDir.isEmpty())
            return {};
        const QString path = QDir(m_options.screenshotDir).filePath(name);
        settle(window);
        QImage image = window->grab().toImage();
        // Turns dithering down, so that flat areas of a window stay flat and compress well.
        if (m_options.palettePngs)
            image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        // For PNG the quality steers compression and not the picture: 0 asks for the smallest
        // file, with no loss.
        if (!image.save(path, "PNG", 0)) {
            print(QStringLiteral("   could not write the screenshot %1").arg(path));
            return {};
        }
        result.screenshots << path;
        return path;
    }

    const Options &m_options;
    const SampleSet &m_set;
    // Lives as long as the tour, unlike the windows, which are built anew for each run.
    bool m_aboutTaken = false;
};

}  // namespace

QStringList compareLines(const QString &box, const QStringList &want, const QStringList &got)
{
    QStringList problems;
    const qsizetype n = std::min(want.size(), got.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (want[i] != got[i]) {
            problems << QStringLiteral("%1 line %2: \"%3\", expected \"%4\"")
                            .arg(box)
                            .arg(i + 1)
                            .arg(shown(got[i]), shown(want[i]));
            // Stops at the first difference, since one missing line shifts all that follow and
            // would flood the report.
            break;
        }
    }
    if (want.size() != got.size())
        problems << QStringLiteral("%1: %2 lines, expected %3").arg(box).arg(got.size()).arg(want.size());
    return problems;
}

QStringList compareText(const QString &box, const QString &want, const QString &got)
{
    if (want == got)
        return {};
    // Point at the first line that differs; the lines may agree while the line ends
    // (CR LF, a lone CR at the end) do not.
    const QStringList w = want.split(QStringLiteral("\r\n"));
    const QStringList g = got.split(QStringLiteral("\r\n"));
    QStringList problems = compareLines(box, w, g);
    if (problems.isEmpty())
        problems << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(box, shown(got.right(40)), shown(want.right(40)));
    return problems;
}

QString screenshotName(const ExpectedRun &run)
{
    QString name = programName(run.key.program) + QLatin1Char('-') + run.key.site;
    // clipharvest pictures carry the command and the option as well as the site: the command 生成 on
    // youku ends in "-youku-generate.png". The other programs' pictures are named by program and
    // site.
    if (run.key.program == Program::Clipharvest) {
        name += QLatin1Char('-') + slug(run.command);
        if (!run.option.isEmpty())
            name += QLatin1Char('-') + slug(run.option);
    }
    return name + QStringLiteral(".png");
}

// Needs a QApplication, because it builds windows. A failure during setup fills in the error,
// prints it and returns before any run is made.
Result runTour(const Options &options)
{
    Result result;
    auto say = [&](const QString &line) {
        if (options.print) {
            options.print(line);
        } else {
            const QByteArray bytes = line.toUtf8() + '\n';
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
    };

    // Deletes the folder when it goes out of scope. Declared ahead of the server, variables and
    // hooks, it is destroyed after them, so the settings stay on disk while anything may read
    // them.
    QTemporaryDir home;
    if (!home.isValid()) {
        result.error = QStringLiteral("cannot create a temporary settings folder");
        say(QStringLiteral("tour: ") + result.error);
        return result;
    }
    const QString config = home.filePath(QStringLiteral("config"));
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // Tested up front, so that a bad folder stops the tour at once instead of spoiling one
    // screenshot after another.
    if (!options.screenshotDir.isEmpty() && !QDir().mkpath(options.screenshotDir)) {
        result.error = QStringLiteral("cannot create the screenshot folder %1").arg(options.screenshotDir);
        say(QStringLiteral("tour: ") + result.error);
        return result;
    }

    samplesites::SampleServer server(options.album);
    QString error;
    if (!server.start(options.port, &error)) {
        result.error = QStringLiteral("the sample server did not start: %1").arg(error);
        say(QStringLiteral("tour: ") + result.error);
        return result;
    }
    // Can be done only once the server has started, as the settings hold its address and the port
    // may have been chosen at start. An empty return value means failure.
    if (samplesites::writeSettings(config, server.base(), &error).isEmpty()) {
        result.error = QStringLiteral("cannot write the settings files: %1").arg(error);
        say(QStringLiteral("tour: ") + result.error);
        return result;
    }
    // Every window reads its settings after this point, from the private folder only.
    ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(config));
    ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    MessageCatcher catcher;

    say(QStringLiteral("tour: sample sites at %1, settings in %2").arg(server.base(), config));
    if (!options.screenshotDir.isEmpty())
        say(QStringLiteral("tour: screenshots go to %1").arg(QDir(options.screenshotDir).absolutePath()));

    // A reference into the server, used by the Tour object as well, so the server must stay alive
    // until the last run is done.
    const SampleSet &set = server.sampleSet();
    Tour tour(options, set);
    // Walks the programs in a fixed order; an empty filter means all three.
    for (Program program : {Program::Flvpicker, Program::Clipharvest, Program::Reelgather}) {
        if (!options.programs.isEmpty() && !options.programs.contains(program))
            continue;
        for (const ExpectedRun &run : set.runs) {
            if (run.key.program != program)
                continue;
            result.runs << tour.visit(run, result);
        }
    }
    if (options.commandLine) {
        // An empty path does not end the pass: the runs are still handed to runCommand, so they
        // appear in the results and in the summary.
        const QString episodelines = findEpisodelines(options.episodelines);
        say(QString());
        say(QStringLiteral("tour: every collector again from the command line, with %1")
                .arg(episodelines.isEmpty() ? QStringLiteral("(episodelines not found)") : episodelines));
        // The rule sites of docs/sites come with the whole tour only.
        QList<CommandRun> runs = commandRuns(set);
        if (options.programs.isEmpty())
            runs += siteRuns(set);
        for (const CommandRun &run : std::as_const(runs)) {
            if (!options.programs.isEmpty() && !options.programs.contains(run.program))
                continue;
            // Filled in by runCommand with the text for the heading. Inside this loop the name
            // hides the function shown().
            QString shown;
            const RunOutcome out = runCommand(episodelines, run, &shown);
            say(QStringLiteral("== ") + shown);
            say(out.ok() ? QStringLiteral("   ok: %1").arg(out.id) : QStringLiteral("   FAILED: %1").arg(out.id));
            for (const QString &p : out.problems)
                say(QStringLiteral("     ") + p);
            result.commands << out;
        }
    }
    // Stopped only now because the command line pass comes after the windows and needs the sample
    // sites too.
    server.stop();

    say(QString());
    // Repeats the failures with their problems at the very end, where they are easy to find below
    // a long listing.
    auto summary = [&](const QList<RunOutcome> &runs, const QString &what) {
        int good = 0;
        for (const RunOutcome &r : runs)
            good += r.ok() ? 1 : 0;
        say(QStringLiteral("tour: %1 of %2 %3 gave their expected lines").arg(good).arg(runs.size()).arg(what));
        for (const RunOutcome &r : runs) {
            if (r.ok())
                continue;
            say(QStringLiteral("  FAILED %1").arg(r.id));
            for (const QString &p : r.problems)
                say(QStringLiteral("    ") + p);
        }
    };
    summary(result.runs, QStringLiteral("collector runs"));
    // Skipped along with the pass itself, which would otherwise be reported as 0 of 0.
    if (options.commandLine)
        summary(result.commands, QStringLiteral("episodelines runs"));
    return result;
}

}  // namespace tour

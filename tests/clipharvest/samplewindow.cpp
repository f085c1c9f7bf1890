/*
 * Plays a sample site's commands through a real Form1 against a loopback server. Building a Sample
 * loads the server with the site's pages, writes a settings file that names the server, and makes
 * that file the one the program reads. runInWindow then opens a new form, finds the site's tab,
 * types the address and clicks the commands, and gathers the box texts and the server's request
 * log into an Outcome. The Sample has to exist before the run and outlive it, because it owns the
 * server and the settings directory.
 */
#include "samplewindow.h"

#include "settingsfile/settingsfile.h"
#include "uikit/control.h"
#include "uikit/textbox.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>

namespace cliptest {

namespace {

const QString kProgram = QStringLiteral("clipharvest");

// A widget of another class, or a null one from a findChild that found nothing, gives a null
// string, so a misnamed box shows up as a failed comparison, not a crash.
QString boxText(QWidget *w)
{
    if (auto *t = qobject_cast<uikit::TextBox *>(w))
        return t->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

// Clicks the command (and its radio button first) on the tab.
void click(clipharvest::Form1 *form, int tab, const QString &command, const QString &option)
{
    QPushButton *button = nullptr;
    for (QWidget *w : form->tabControls(tab)) {
        if (auto *r = qobject_cast<QRadioButton *>(w); r && !option.isEmpty() && r->text() == option)
            r->click();
        if (auto *b = qobject_cast<QPushButton *>(w); b && b->text() == command)
            button = b;
    }
    // The macro returns from this helper only. The failure is recorded, but runInWindow still
    // carries on and reads the boxes.
    QVERIFY2(button, qPrintable(command));
    QVERIFY2(button->isEnabled(), qPrintable(command));
    button->click();
}

}  // namespace

Sample::Sample(const samplesites::SiteKey &key, const QList<std::pair<QByteArray, QByteArray>> &renames)
{
    set = samplesites::buildSampleSet(server.url(QString()), samplesites::AlbumSpec(), {key});
    // A fixed seed: a failure comes back with the same order of answers.
    QRandomGenerator random(20261221);
    for (const QByteArray &target : set.routes.targets()) {
        const samplesites::Page *page = set.routes.find(target);
        testsupport::PacedReply r;
        r.status = page->status;
        r.body = page->body;
        // Renames apply in list order to the body alone, so a later pair also sees the text an
        // earlier one put in; the routes stay as they were.
        for (const auto &[from, to] : renames)
            r.body.replace(from, to);
        r.delayMs = int(random.bounded(25));
        server.route(target, r);
    }
    QString error;
    if (samplesites::writeSettings(dir.path(), server.url(QString()), &error).isEmpty())
        qFatal("cannot write the settings: %s", qPrintable(error));
    settingsfile::setFileOverride(kProgram, settingsPath());
}

QString Sample::settingsPath() const
{
    return dir.filePath(QStringLiteral("clipharvest.ini"));
}

void Sample::appendSettings(const QByteArray &lines) const
{
    QFile f(settingsPath());
    if (!f.open(QIODevice::Append))
        qFatal("cannot write %s", qPrintable(settingsPath()));
    // The leading line break keeps the new lines apart from a last line that has no break of its
    // own.
    f.write("\n" + lines);
}

Outcome runInWindow(Sample &sample, const samplesites::ExpectedRun &run, const QString &connections,
                    const QString &retries, const std::function<void(clipharvest::Form1 &)> &beforeCommand)
{
    // Both are set before the form is built, so they hold even for what it reads while opening.
    settingsfile::setValueOverride(kProgram, QStringLiteral("network/connections"), connections);
    settingsfile::setValueOverride(kProgram, QStringLiteral("network/retries"), retries);
    const samplesites::SiteSample *site = sample.set.sample(run.key);
    clipharvest::Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qWarning("the window was not exposed");
    auto *tabs = uikit::control<QTabWidget>(&form, "SSTab1");
    int tab = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == site->label)
            tab = i;
    tabs->setCurrentIndex(tab);
    // The sample's own address: the paced server answers the sample's pages only, not
    // the other albums the sample site maps onto them.
    uikit::control<uikit::TextBox>(&form, site->addressBox.toLatin1().constData())->setText(site->sampleAddress);
    if (!run.after.isEmpty()) {
        QString option;
        for (const samplesites::ExpectedRun *r : sample.set.runsOf(run.key))
            if (r->command == run.after && option.isEmpty())
                option = r->option;
        click(&form, tab, run.after, option);
    }
    QCoreApplication::processEvents();  // what the window had to paint before the run
    if (beforeCommand)
        beforeCommand(form);
    click(&form, tab, run.command, run.option);
    Outcome out;
    // Nothing waits between the click and this read, so a command has to finish within its click.
    for (const samplesites::ExpectedBox &box : run.boxes)
        out.boxes.insert(box.name, boxText(form.findChild<QWidget *>(box.name)));
    out.targets = sample.server.targets();
    out.mostAtOnce = sample.server.mostAtOnce();
    return out;
}

}  // namespace cliptest

// "优酷": the list collector, the feed collector and the two generators.
#include "form1.h"

#include <QLabel>

#include "cutting.h"
#include "ui.h"
#include "youku.h"
#include "youkufeed.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

void collectList(Form1 &w, bool reverse)
{
    // The generator that fits these lines is enabled before anything is fetched.
    w.Command28->setEnabled(false);
    w.Command24->setEnabled(true);

    youku::ListInput in;
    in.address = w.Text21->text();
    in.reverse = reverse;
    in.base = w.settings.youku;

    const youku::ListResult r = youku::collectList(in);
    if (r.changed) {
        w.Text23->setText(r.text23);
        w.Text22->setText(r.text22);
    }
    if (!r.message.isEmpty())
        showMessage(&w, r.message);
}

void runGenerator(Form1 &w, const std::function<QString(const QString &)> &perEntry)
{
    youku::Progress progress;
    progress.started = [&w](int total) { w.setProgressMaximum(total); };
    progress.entryDone = [&w](int done, const QString &line) {
        w.Text24->appendText(line);
        w.Label18->setText(youku::countCaption(done));
        w.lineDone(w.Text24, done);
    };
    youku::generate(w.Text22->text(), perEntry, progress);
    w.handOff(cut4(w.Text24->text(), 1));
}

}  // namespace

void Form1::Command20Click()
{
    collectList(*this, false);
}

void Form1::Command23Click()
{
    collectList(*this, true);
}

void Form1::Command27Click()
{
    Command24->setEnabled(false);
    Command28->setEnabled(true);

    youkufeed::Input in;
    in.address = Text21->text();
    in.order = Option3->isChecked() ? youkufeed::Order::Forward
             : Option4->isChecked() ? youkufeed::Order::Reverse
                                    : youkufeed::Order::None;
    in.base = settings.youku;

    const youkufeed::Result r = youkufeed::collect(in);
    if (r.changed) {
        if (r.inFront)
            Text22->prependText(r.lines22);
        else
            Text22->appendText(r.lines22);
        Text23->setText(r.text23);
    }
    if (!r.message.isEmpty())
        showMessage(this, r.message);
}

void Form1::Command24Click()
{
    runGenerator(*this, youku::generateLine);
}

void Form1::Command28Click()
{
    runGenerator(*this, youku::quickGenerateLine);
}

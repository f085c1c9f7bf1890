// "优酷": the list collector, the feed collector and the two generators.
#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace clipharvest {

void Form1::collectYoukuList(bool reverse)
{
    // The generator that fits these lines is enabled before anything is fetched.
    Command28->setEnabled(false);
    Command24->setEnabled(true);

    const youku::ListResult r = youku::collectList(m_fetcher, Text21->text(), reverse, m_settings.youku);
    if (r.outcome != webreq::Outcome::NotStarted) {
        Text23->setText(r.countCaption);
        Text22->setText(r.episodeLines);
    }
    showMessages(r.messages.texts);
}

void Form1::runYoukuGenerator(bool quick)
{
    youku::Progress progress;
    progress.started = [this](int total) { setProgressMaximum(total); };
    progress.lineDone = [this](int done, const QString &line) {
        Text24->appendText(line);
        Label18->setText(youku::countCaption(done));
        lineDone(Text24, done);
    };
    const QString episodeLines = Text22->text();
    if (quick)
        youku::quickGenerate(episodeLines, progress);
    else
        youku::generate(m_fetcher, episodeLines, progress);
    handOff(cut4(Text24->text(), 1));
}

void Form1::Command20Click()
{
    collectYoukuList(false);
}

void Form1::Command23Click()
{
    collectYoukuList(true);
}

void Form1::Command27Click()
{
    Command24->setEnabled(false);
    Command28->setEnabled(true);

    const youkufeed::Order order = Option3->isChecked()   ? youkufeed::Order::Forward
                                   : Option4->isChecked() ? youkufeed::Order::Reverse
                                                          : youkufeed::Order::None;
    const youkufeed::Result r = youkufeed::collect(m_fetcher, Text21->text(), order, m_settings.youku);
    if (r.outcome != webreq::Outcome::NotStarted) {
        // Reverse puts the feed's lines in front of what the box holds.
        if (order == youkufeed::Order::Reverse)
            Text22->prependText(r.episodeLines);
        else
            Text22->appendText(r.episodeLines);
        Text23->setText(r.countCaption);
    }
    showMessages(r.messages.texts);
}

void Form1::Command24Click()
{
    runYoukuGenerator(false);
}

void Form1::Command28Click()
{
    runYoukuGenerator(true);
}

}  // namespace clipharvest

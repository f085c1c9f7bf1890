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

    CommandFetcher fetcher(m_closeAsked);
    const youku::ListResult r = youku::collectList(fetcher, Text21->text(), reverse, m_settings.youku);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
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
        if (m_closeAsked)
            return;
        Text24->appendText(line);
        Label18->setText(youku::countCaption(done));
        lineDone(done);
    };
    const QString episodeLines = Text22->text();
    if (quick) {
        youku::quickGenerate(episodeLines, progress);
    } else {
        CommandFetcher fetcher(m_closeAsked);
        youku::generate(fetcher, episodeLines, progress);
    }
    if (m_closeAsked)
        return;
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

    const youkufeed::Order order = Option3->isChecked() ? youkufeed::Order::Forward
        : Option4->isChecked()                          ? youkufeed::Order::Reverse
                                                        : youkufeed::Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const youkufeed::Result r = youkufeed::collect(fetcher, Text21->text(), order, m_settings.youku);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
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

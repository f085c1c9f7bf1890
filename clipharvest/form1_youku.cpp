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
    youkuQuickGenerateButton->setEnabled(false);
    youkuGenerateButton->setEnabled(true);

    CommandFetcher fetcher(m_closeAsked);
    const youku::ListResult r = youku::collectList(fetcher, youkuAddressBox->text(), reverse, m_settings.youku);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        youkuCountBox->setText(r.countCaption);
        youkuLinesBox->setText(r.episodeLines);
    }
    showMessages(r.messages.texts);
}

void Form1::runYoukuGenerator(bool quick)
{
    // Each identifier line into its box as it is made, and the counter with it.
    class GeneratorHost final : public Host {
    public:
        explicit GeneratorHost(Form1 &form) : m_form(form) {}
        void started(int total) override { m_form.setProgressMaximum(total); }
        void lineDone(int done, const QString &line) override
        {
            if (m_form.m_closeAsked)
                return;
            m_form.youkuIdsBox->appendText(line);
            m_form.generatorCounterLabel->setText(youku::countCaption(done));
            m_form.lineDone(done);
        }

    private:
        Form1 &m_form;
    } host(*this);
    const QString episodeLines = youkuLinesBox->text();
    if (quick) {
        youku::quickGenerate(episodeLines, host);
    } else {
        CommandFetcher fetcher(m_closeAsked);
        youku::generate(fetcher, episodeLines, host);
    }
    if (m_closeAsked)
        return;
    handOff(dropLast(youkuIdsBox->text(), 1));
}

void Form1::collectYoukuForward()
{
    collectYoukuList(false);
}

void Form1::collectYoukuReverse()
{
    collectYoukuList(true);
}

void Form1::collectYoukuFeed()
{
    youkuGenerateButton->setEnabled(false);
    youkuQuickGenerateButton->setEnabled(true);

    const youkufeed::Order order = youkuFeedForwardOption->isChecked() ? youkufeed::Order::Forward
        : youkuFeedReverseOption->isChecked()                          ? youkufeed::Order::Reverse
                                                                       : youkufeed::Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const youkufeed::Result r = youkufeed::collect(fetcher, youkuAddressBox->text(), order, m_settings.youku);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        // Reverse puts the feed's lines in front of what the box holds.
        if (order == youkufeed::Order::Reverse)
            youkuLinesBox->prependText(r.episodeLines);
        else
            youkuLinesBox->appendText(r.episodeLines);
        youkuCountBox->setText(r.countCaption);
    }
    showMessages(r.messages.texts);
}

void Form1::generateYoukuIds()
{
    runYoukuGenerator(false);
}

void Form1::quickGenerateYoukuIds()
{
    runYoukuGenerator(true);
}

}  // namespace clipharvest

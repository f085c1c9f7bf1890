// "优酷": the list collector, the feed collector and the two generators.
#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/youku.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace clipharvest {

namespace {

// "快速生成" reads no page: it needs no engine, and its fetcher is never asked.
class NoPages final : public webreq::Fetcher {
public:
    webreq::Reply get(const QString &address) override
    {
        return webreq::Reply::failed(webreq::Failure::Abandoned, QStringLiteral("request abandoned: ") + address);
    }
};

}  // namespace

void Form1::collectYoukuList(bool reverse)
{
    // The generator that fits these lines is enabled before anything is fetched.
    youkuQuickGenerateButton->setEnabled(false);
    youkuGenerateButton->setEnabled(true);

    CommandFetcher fetcher(m_closeAsked);
    const SiteRun r
        = runSite(SiteKey::YoukuList, fetcher, youkuAddressBox->text(), reverse ? Order::Reverse : Order::Forward);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        youkuCountBox->setText(r.countCaption);
        youkuLinesBox->setText(r.lines);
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
        NoPages none;
        runSite(SiteKey::YoukuQuick, none, episodeLines, Order::Forward, host);
    } else {
        CommandFetcher fetcher(m_closeAsked);
        runSite(SiteKey::YoukuGenerate, fetcher, episodeLines, Order::Forward, host);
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

    const Order order = youkuFeedForwardOption->isChecked() ? Order::Forward
        : youkuFeedReverseOption->isChecked()               ? Order::Reverse
                                                            : Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const SiteRun r = runSite(SiteKey::YoukuFeed, fetcher, youkuAddressBox->text(), order);
    if (m_closeAsked)
        return;
    if (r.outcome != collect::Outcome::NotStarted) {
        // Reverse puts the feed's lines in front of what the box holds.
        if (order == Order::Reverse)
            youkuLinesBox->prependText(r.lines);
        else
            youkuLinesBox->appendText(r.lines);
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

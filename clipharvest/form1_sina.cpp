// "新浪博客": the Sina album collector's two commands.
#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/sina.h"

namespace clipharvest {

void Form1::collectSina(bool reverse)
{
    const sina::Result r = sina::collect(m_fetcher, Text8->text(), reverse, m_settings.sina);
    if (r.outcome != webreq::Outcome::NotStarted) {
        // Reverse puts the newest run in front of what the boxes hold.
        if (reverse) {
            Text10->prependText(r.identifierLines);
            Text9->prependText(r.episodeLines);
        } else {
            Text10->appendText(r.identifierLines);
            Text9->appendText(r.episodeLines);
        }
        handOff(cut4(Text10->text(), 1));
    }
    showMessages(r.messages.texts);
}

void Form1::Command6Click()
{
    collectSina(false);
}

void Form1::Command7Click()
{
    collectSina(true);
}

}  // namespace clipharvest

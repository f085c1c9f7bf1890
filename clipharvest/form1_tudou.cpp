// "豆单助手": the Tudou play-list collector's command.
#include "clipharvest/form1.h"

#include "clipharvest/cutting.h"
#include "clipharvest/tudou.h"

#include <QRadioButton>

namespace clipharvest {

void Form1::Command5Click()
{
    const tudou::Order order = Option1->isChecked()   ? tudou::Order::Forward
                               : Option2->isChecked() ? tudou::Order::Reverse
                                                      : tudou::Order::None;
    const tudou::Result r = tudou::collect(m_fetcher, Text5->text(), order, m_settings.tudou);
    if (r.outcome != webreq::Outcome::NotStarted) {
        // Reverse puts the newest run in front of what the boxes hold.
        if (order == tudou::Order::Reverse) {
            Text7->prependText(r.identifierLines);
            Text6->prependText(r.episodeLines);
        } else {
            Text7->appendText(r.identifierLines);
            Text6->appendText(r.episodeLines);
        }
        handOff(cut4(Text7->text(), 1));
    }
    showMessages(r.messages.texts);
}

}  // namespace clipharvest

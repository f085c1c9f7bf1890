// "豆单助手": the Tudou play-list collector's command.
#include "clipharvest/form1.h"

#include "clipharvest/tudou.h"

#include <QRadioButton>

namespace clipharvest {

void Form1::collectTudou()
{
    const tudou::Order order = tudouForwardOption->isChecked() ? tudou::Order::Forward
        : tudouReverseOption->isChecked()                      ? tudou::Order::Reverse
                                                               : tudou::Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const tudou::Result r = tudou::collect(fetcher, tudouAddressBox->text(), order, m_settings.tudou);
    placePaired(r, order == tudou::Order::Reverse, tudouLinesBox, tudouIdsBox);
}

}  // namespace clipharvest

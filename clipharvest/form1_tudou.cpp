// "豆单助手": the Tudou play-list collector's command.
#include "clipharvest/form1.h"

#include <QRadioButton>

namespace clipharvest {

void Form1::collectTudou()
{
    // With neither option checked the order is None: runSite can tell that from Forward, but
    // placePaired below cannot, since it gets false for both.
    const Order order = tudouForwardOption->isChecked() ? Order::Forward
        : tudouReverseOption->isChecked()               ? Order::Reverse
                                                        : Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const SiteRun r = runSite(SiteKey::Tudou, fetcher, tudouAddressBox->text(), order);
    placePaired(r, order == Order::Reverse, tudouLinesBox, tudouIdsBox);
}

}  // namespace clipharvest

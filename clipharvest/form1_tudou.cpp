// "豆单助手": the Tudou play-list collector's command.
#include "clipharvest/form1.h"

#include "clipharvest/tudou.h"

#include <QRadioButton>

namespace clipharvest {

void Form1::Command5Click()
{
    const tudou::Order order = Option1->isChecked() ? tudou::Order::Forward
        : Option2->isChecked()                      ? tudou::Order::Reverse
                                                    : tudou::Order::None;
    CommandFetcher fetcher(m_closeAsked);
    const tudou::Result r = tudou::collect(fetcher, Text5->text(), order, m_settings.tudou);
    placePaired(r, order == tudou::Order::Reverse, Text6, Text7);
}

}  // namespace clipharvest

// "新浪博客": the Sina album collector's two commands.
#include "clipharvest/form1.h"

#include "clipharvest/sina.h"

namespace clipharvest {

void Form1::collectSina(bool reverse)
{
    CommandFetcher fetcher(m_closeAsked);
    const sina::Result r = sina::collect(fetcher, sinaAddressBox->text(), reverse, m_settings.sina);
    placePaired(r, reverse, sinaLinesBox, sinaIdsBox);
}

void Form1::collectSinaForward()
{
    collectSina(false);
}

void Form1::collectSinaReverse()
{
    collectSina(true);
}

}  // namespace clipharvest

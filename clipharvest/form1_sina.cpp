// "新浪博客": the Sina album collector's two commands.
#include "clipharvest/form1.h"

#include "clipharvest/sina.h"

namespace clipharvest {

void Form1::collectSina(bool reverse)
{
    CommandFetcher fetcher(m_closeAsked);
    const sina::Result r = sina::collect(fetcher, Text8->text(), reverse, m_settings.sina);
    placePaired(r, reverse, Text9, Text10);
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

// "新浪博客": the Sina album collector's two commands.
#include "clipharvest/form1.h"

namespace clipharvest {

void Form1::collectSina(bool reverse)
{
    // Takes the close flag so that a closing window makes the fetcher give up; runSite then still
    // returns, with an outcome that says so.
    CommandFetcher fetcher(m_closeAsked);
    const SiteRun r
        = runSite(SiteKey::Sina, fetcher, sinaAddressBox->text(), reverse ? Order::Reverse : Order::Forward);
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

/*
 * Describes every collector in one constant table and gives their differing functions a common
 * signature. A caller takes a row from sites() or site() and calls its collect pointer. The
 * adapter behind it turns SiteOptions into the arguments its site's function takes, then packs the
 * result into a SiteRun through listRun, pairedRun or generatedRun. The adapters keep no state
 * between calls, and the rows refer to the box arrays rather than owning them.
 */
#include "clipharvest/sites.h"

#include "clipharvest/sina.h"
#include "clipharvest/site56.h"
#include "clipharvest/tudou.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"

#include <array>

namespace clipharvest {

namespace {

// Each collector with the one signature of the table. What a window or episodelines
// does with the lines (in front or behind, which box) is theirs; here the run only.

SiteRun listRun(collect::Outcome outcome, const collect::Messages &messages, const QString &lines,
                const QString &countCaption, bool badInput)
{
    // For collectors with one list and a count caption; identifierLines stays empty.
    SiteRun r;
    r.outcome = outcome;
    r.messages = messages;
    r.lines = lines;
    r.countCaption = countCaption;
    r.badInput = badInput;
    return r;
}

SiteRun pairedRun(const PairedLines &x, bool badInput)
{
    // For collectors that give episodes and identifiers side by side; countCaption stays empty.
    SiteRun r;
    r.outcome = x.outcome;
    r.messages = x.messages;
    r.lines = x.episodeLines;
    r.identifierLines = x.identifierLines;
    r.badInput = badInput;
    return r;
}

SiteRun generatedRun(collect::Outcome outcome, const QString &lines)
{
    // A generator works on lines rather than an address, so badInput stays false and no messages
    // are passed on.
    SiteRun r;
    r.outcome = outcome;
    r.lines = lines;
    return r;
}

SiteRun album56(webreq::Fetcher &fetcher, const QString &address, const SiteOptions &options, Host &)
{
    const site56::AlbumResult x = site56::collectAlbum(fetcher, address, options.order == Order::Reverse);
    // AlbumResult does not say whether the address was refused: NotStarted also stands for a first
    // page that could not be opened. The address is therefore parsed once more, which costs no
    // fetch.
    return listRun(x.outcome, x.messages, x.episodeLines, x.countCaption, !site56::parseAlbumAddress(address));
}

SiteRun flashKeys56(webreq::Fetcher &fetcher, const QString &lines, const SiteOptions &options, Host &host)
{
    const site56::KeysResult x = site56::collectFlashKeys(fetcher, lines, options.current().site56, host);
    return generatedRun(x.outcome, x.keyLines);
}

SiteRun tudouList(webreq::Fetcher &fetcher, const QString &address, const SiteOptions &options, Host &)
{
    // Takes the Order itself rather than a yes or no for reverse, because tudou::collect treats
    // Order::None as a case of its own.
    return pairedRun(tudou::collect(fetcher, address, options.order, options.current().tudou),
                     tudou::playlistId(address).isEmpty());
}

SiteRun sinaAlbum(webreq::Fetcher &fetcher, const QString &address, const SiteOptions &options, Host &)
{
    return pairedRun(sina::collect(fetcher, address, options.order == Order::Reverse, options.current().sina),
                     sina::albumId(address).isEmpty());
}

SiteRun youkuList(webreq::Fetcher &fetcher, const QString &address, const SiteOptions &options, Host &)
{
    // Kept in a variable so that the run and the prefix test use the same base. Without settings
    // in the options, each call of current() loads them again.
    const QString base = options.current().youku;
    const youku::ListResult x = youku::collectList(fetcher, address, options.order == Order::Reverse, base);
    return listRun(x.outcome, x.messages, x.episodeLines, x.countCaption, !youku::hasListPrefix(address, base));
}

SiteRun youkuFeed(webreq::Fetcher &fetcher, const QString &address, const SiteOptions &options, Host &)
{
    const QString base = options.current().youku;
    const youkufeed::Result x = youkufeed::collect(fetcher, address, options.order, base);
    // The feed is given the same kind of address as the list collector, so the same prefix test
    // decides badInput.
    return listRun(x.outcome, x.messages, x.episodeLines, x.countCaption, !youku::hasListPrefix(address, base));
}

SiteRun youkuGenerate(webreq::Fetcher &fetcher, const QString &lines, const SiteOptions &, Host &host)
{
    const youku::GenerateResult x = youku::generate(fetcher, lines, host);
    return generatedRun(x.outcome, x.identifierLines);
}

// The fetcher is left unnamed because quickGenerate works from the lines alone, which is why the
// row says Charset::NoPage.
SiteRun youkuQuick(webreq::Fetcher &, const QString &lines, const SiteOptions &, Host &host)
{
    const youku::GenerateResult x = youku::quickGenerate(lines, host);
    return generatedRun(x.outcome, x.identifierLines);
}

// Site::boxes is a span and does not own its elements, so these arrays must live as long as the
// table. Their order matters too: a new box belongs behind the first one, which is the default
// output. The two youku arrays each serve two rows, so a change there affects both.
constexpr SiteBox kAlbum56Boxes[] = {{"lines", "Text3"}, {"count", "Text2"}};
constexpr SiteBox kFlashKeys56Boxes[] = {{"keys", "Text4"}, {"handoff", "Text12"}};
constexpr SiteBox kTudouBoxes[] = {{"lines", "Text6"}, {"ids", "Text7"}, {"handoff", "Text12"}};
constexpr SiteBox kSinaBoxes[] = {{"lines", "Text9"}, {"ids", "Text10"}, {"handoff", "Text12"}};
constexpr SiteBox kYoukuListBoxes[] = {{"lines", "Text22"}, {"count", "Text23"}};
constexpr SiteBox kYoukuIdsBoxes[] = {{"ids", "Text24"}, {"handoff", "Text12"}, {"count", "Label18"}};

using enum SiteKey;

// clang-format off
const std::array kSites = {
//       key            tab           buttons       charset                     collector      markers                     page   command              sample    follows
    Site{Album56,       u"５６专辑", u"正序/反序", Charset::CodePage936Pairs, album56,       site56::albumMarkers,       true,  "56",                "site56", Album56,    kAlbum56Boxes},
    Site{FlashKeys56,   u"５６专辑", u"生成",      Charset::CodePage936,      flashKeys56,   site56::keyMarkers,         false, "56-keys",           "site56", Album56,    kFlashKeys56Boxes},
    Site{Tudou,         u"豆单助手", u"提交分析",  Charset::Xml,              tudouList,     tudou::markers,             false, "tudou",             "tudou",  Tudou,      kTudouBoxes},
    Site{Sina,          u"新浪博客", u"正序/反序", Charset::CodePage936Pairs, sinaAlbum,     sina::markers,              true,  "sina",              "sina",   Sina,       kSinaBoxes},
    Site{YoukuList,     u"优酷",     u"正序/反序", Charset::Utf8,             youkuList,     youku::listMarkers,         true,  "youku",             "youku",  YoukuList,  kYoukuListBoxes},
    Site{YoukuFeed,     u"优酷",     u"快速",      Charset::Xml,              youkuFeed,     youkufeed::markers,         false, "youku-quick",       "youku",  YoukuFeed,  kYoukuListBoxes},
    Site{YoukuGenerate, u"优酷",     u"生成",      Charset::CodePage936,      youkuGenerate, youku::generateMarkers,     false, "youku-keys",        "youku",  YoukuList,  kYoukuIdsBoxes},
    Site{YoukuQuick,    u"优酷",     u"快速生成",  Charset::NoPage,           youkuQuick,    youku::quickMarkers,        false, "youku-quick-keys",  "youku",  YoukuFeed,  kYoukuIdsBoxes},
};
// clang-format on

}  // namespace

std::span<const Site> sites()
{
    // The span views the constant table itself, so it stays valid for as long as the program runs.
    return kSites;
}

const Site &site(SiteKey key)
{
    // The search goes by key and does not depend on the order of the rows. The loop variable has
    // to be a reference: returning a copy would leave the caller with a dangling one.
    for (const Site &s : kSites)
        if (s.key == key)
            return s;
    // Each SiteKey value has its row at present. A new value without one would arrive here, which
    // is undefined behaviour.
    Q_UNREACHABLE();
}

}  // namespace clipharvest

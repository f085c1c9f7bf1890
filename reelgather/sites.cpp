/*
 * Holds the sites as one constant table and finds a row by its key. Each row's collect is a lambda
 * without captures, so it converts to a plain function pointer, and it fits one collector to the
 * common signature by dropping the arguments that collector does not take. The Tudou row also
 * repacks its different result type through collectedOf. The table lasts as long as the program,
 * so spans and references to it stay valid.
 */
#include "reelgather/sites.h"

#include "reelgather/settings.h"

namespace reelgather {

namespace {

Collected collectedOf(const TudouResult &run)
{
    Collected c;
    // Assigns only the RunReport part, such as outcome and failed fetches; the item lines are
    // carried over by hand, and realAddresses stays empty.
    static_cast<RunReport &>(c) = run;
    c.episodeLines = run.itemLines;
    return c;
}

// Designated initialisers must follow the order of Site's members, and a pointer left out becomes
// null.
constexpr Site kSites[] = {
    {.key = SiteKey::Youku,
     .tabCaption = u"优酷",
     .collectCaption = u"采集",
     .charset = "utf-8",
     .collect = [](webreq::Fetcher &fetcher, const QString &address, const Settings &,
                   Host &host) { return collectYouku(fetcher, address, host); },
     .markers = &youkuMarkers,
     .linesAsTheyCome = true,
     .readsPageCount = false,
     .readsBaseAddress = false,
     .commandName = "youku",
     .sampleSite = "youku",
     .settingsKey = "youku",
     .defaultBase = "http://www.youku.com/",
     .startPath = "playlist_show/id_750026.html",
     .controls = {"Label1", "Text1", "Command1", "Label2", "Text2", "Label3", "Text3"}},
    {.key = SiteKey::Site56,
     .tabCaption = u"56专辑",
     .collectCaption = u"采集",
     .charset = "GB2312",
     .collect = [](webreq::Fetcher &fetcher, const QString &address, const Settings &settings,
                   Host &host) { return collect56(fetcher, address, settings.base(SiteKey::Site56), host); },
     .markers = &site56Markers,
     .linesAsTheyCome = true,
     .readsPageCount = false,
     .readsBaseAddress = true,
     .commandName = "56",
     .sampleSite = "site56",
     .settingsKey = "site56",
     .defaultBase = "http://www.56.com/",
     .startPath = "w48/album-aid-3319826.html",
     .controls = {"Label4", "Text4", "Command2", "Label5", "Text5", "Label6", "Text6"}},
    {.key = SiteKey::Tudou,
     .tabCaption = u"豆单助手",
     .collectCaption = u"采集",
     .charset = "UTF-8",
     .collect = [](webreq::Fetcher &fetcher, const QString &address, const Settings &,
                   Host &) { return collectedOf(collectTudou(fetcher, address)); },
     .markers = &tudouMarkers,
     .linesAsTheyCome = false,
     .readsPageCount = false,
     .readsBaseAddress = false,
     .commandName = "tudou",
     .sampleSite = "tudou",
     .settingsKey = "tudou",
     .defaultBase = "http://www.tudou.com/",
     .startPath = "playlist/id/2236535/",
     .controls = {"Label9", "Text7", "Command3", "Label8", "Text8", nullptr, nullptr}},
};

}  // namespace

std::span<const Site> sites()
{
    return kSites;
}

const Site &site(SiteKey key)
{
    for (const Site &s : kSites) {
        if (s.key == key)
            return s;
    }
    // Each SiteKey has its row, so the loop returns first. A new key needs a row too: reaching
    // this point is undefined behaviour.
    Q_UNREACHABLE();
}

}  // namespace reelgather

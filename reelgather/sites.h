#pragma once
// reelgather's collectors, one row each, in the order of the window's tabs. The window
// builds a tab from each row, episodelines a command, --markers lists the rows' marker
// tables, and the tour and the tests find the boxes and sample albums here. A site is
// one file (its collector and its marker table, declared below) and one row.

#include "reelgather/collectors.h"
#include "settingsfile/markers.h"

#include <span>

namespace reelgather {

struct Settings;

enum class SiteKey { Youku, Site56, Tudou };

struct Site {
    SiteKey key;
    const char16_t *tabCaption;
    const char16_t *collectCaption;  // the tab's button
    const char *charset;             // its pages' character set
    // Runs the collector on the text of the tab's address box.
    Collected (*collect)(webreq::Fetcher &fetcher, const QString &address, const Settings &settings, Host &host);
    const settingsfile::MarkerSet &(*markers)();
    // A two-pass collector hands each line to the host as it comes; the others give
    // their lines in the result alone, once the run is over.
    bool linesAsTheyCome;
    // None of reelgather's collectors reads a page count: the listing pass follows the
    // pages' own marks for the next page.
    bool readsPageCount;
    // The collector reads its base address itself, beside the address box's start.
    bool readsBaseAddress;
    const char *commandName;  // episodelines' "reelgather.<commandName>"
    const char *sampleSite;   // the samplesites album it runs on: {Program::Reelgather, sampleSite}
    const char *settingsKey;  // its base address in [sites]
    const char *defaultBase;  // with the closing "/"
    const char *startPath;    // the address box starts with the base address and this
    // The designer names of the tab's controls, each one's objectName; null for a
    // control the tab has not.
    struct Controls {
        const char *addressLabel, *addressBox, *collectButton;
        const char *episodeLinesLabel, *episodeLinesBox;
        const char *realAddressesLabel, *realAddressesBox;
    } controls;
};

std::span<const Site> sites();
const Site &site(SiteKey key);

// Each site's file holds its collector and its marker table, "<program>.<collector>".

// Youku play list: address is the play list's page address.
Collected collectYouku(webreq::Fetcher &fetcher, const QString &address, Host &host);
const settingsfile::MarkerSet &youkuMarkers();

// 56 album: address is the album's page address; base56 is the 56 base address,
// deleted from every flash address.
Collected collect56(webreq::Fetcher &fetcher, const QString &address, const QString &base56, Host &host);
const settingsfile::MarkerSet &site56Markers();

// Tudou play list through its feed. An empty address fetches nothing.
TudouResult collectTudou(webreq::Fetcher &fetcher, const QString &address);
const settingsfile::MarkerSet &tudouMarkers();

}  // namespace reelgather

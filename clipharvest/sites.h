#pragma once
// Every collector of the window in one table: what its tab and buttons are called,
// how it reads its pages, its marker table, the command-line name and the sample
// site it is tried on. The window, `episodelines --list` and `--markers`, the tour
// and the tests list the collectors from here; a new collector is its site file and
// one row.

#include "clipharvest/collected.h"
#include "clipharvest/host.h"
#include "clipharvest/settings.h"
#include "collect/outcome.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"

#include <QString>
#include <QStringList>

#include <span>

namespace clipharvest {

// In the order of the window's commands, which is also the order of the marker tables.
enum class SiteKey {
    Album56,        // ５６专辑 正序/反序
    FlashKeys56,    // ５６专辑 生成
    Tudou,          // 豆单助手 提交分析
    Sina,           // 新浪博客 正序/反序
    YoukuList,      // 优酷 正序/反序
    YoukuFeed,      // 优酷 快速
    YoukuGenerate,  // 优酷 生成
    YoukuQuick,     // 优酷 快速生成
};

// How a collector reads the first page it fetches.
enum class Charset {
    CodePage936Pairs,  // the hand-written pair decoder (decodeCodePage936)
    CodePage936,       // as the transfer control reads a document (fetchAsDocument)
    Utf8,              // fetchUtf8
    Xml,               // the encoding the feed's own declaration names
    NoPage,            // fetches nothing
};

struct SiteOptions {
    Order order = Order::Forward;
    // The settings in force (a window's); null: the collector reads the settings file
    // when it needs a base address, and only then.
    const Settings *settings = nullptr;
    Settings current() const { return settings ? *settings : loadSettings(); }
};

// What a row's collector gives, whichever the site.
struct SiteRun {
    collect::Outcome outcome = collect::Outcome::NotStarted;  // NotStarted: touch no box
    collect::Messages messages;
    QString lines;            // episode lines, or the lines a generator makes
    QString identifierLines;  // the second list of Sina and Tudou
    QString countCaption;     // "共抓取到…个视频"
    bool badInput = false;    // the address was refused before any fetch
};

// Fetcher, the address (or for a generator the lines it works through), options, host.
using Collector = SiteRun (*)(webreq::Fetcher &fetcher, const QString &input, const SiteOptions &options, Host &host);

// One box a collector fills: its --box role and its control's designer name.
struct SiteBox {
    const char *role;
    const char *control;
};

struct Site {
    SiteKey key;
    const char16_t *tab;      // the window's tab
    const char16_t *buttons;  // its button, or two separated by "/" (forward, reverse)
    Charset charset;
    Collector collect;
    const settingsfile::MarkerSet &(*markers)();
    bool readsPageCount;  // reads a count from its first page and works out its list pages
    const char *command;  // episodelines: clipharvest.<command>
    const char *sample;   // the samplesites album it is tried on
    // A generator reads the lines of the row it follows (the window's box, episodelines'
    // standard input); its own key when it reads an address.
    SiteKey follows;
    std::span<const SiteBox> boxes;  // the first is what episodelines writes by default

    bool isGenerator() const { return follows != key; }
    QString tabCaption() const { return QString::fromUtf16(tab); }
    QString buttonCaptions() const { return QString::fromUtf16(buttons); }
    // The n-th button's caption (0: the only or forward one, 1: reverse).
    QString button(int n) const { return buttonCaptions().split(u'/').value(n); }
};

std::span<const Site> sites();
const Site &site(SiteKey key);

}  // namespace clipharvest

#include "analyzer_common.h"

namespace flv {

const char16_t kMessageCaption[] = u"提示";
const char16_t kListFetchFailedText[] = u"无法获取页面: ";
const char16_t kNotWholeNumberText[] = u"需要采集的页数必须是整数,请重新输入!";
const char16_t kRunFaultText[] = u"采集时出错,本次采集已停止.";

namespace detail {

namespace {
// The page count that Edit3's text stands for: empty or "0" counts as 1, otherwise a
// whole number (spaces around it and a sign allowed). Nothing for any other text.
std::optional<int> PageCountOf(const QByteArray &edit3)
{
    if (edit3.isEmpty() || edit3 == "0")
        return 1;
    bool ok = false;
    const int n = edit3.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

// Writes "1" into Edit3 when its text was empty or "0".
void SettleEdit3(Host &host, const QByteArray &edit3)
{
    if (edit3.isEmpty() || edit3 == "0")
        host.writeEdit3("1");
}

void AskForWholeNumber(Host &host)
{
    host.message(QString::fromUtf16(kNotWholeNumberText), QString::fromUtf16(kMessageCaption));
}
}  // namespace

std::optional<int> BeginPagedRun(Host &host, ClearLists when)
{
    const QByteArray edit3 = host.readEdit3();
    const std::optional<int> pageCount = PageCountOf(edit3);
    if (!pageCount) {
        AskForWholeNumber(host);
        return std::nullopt;
    }
    const auto clearLists = [&host] {
        host.clearMemo1();
        host.clearMemo2();
    };
    if (when == ClearLists::BeforeSettling)
        clearLists();
    SettleEdit3(host, edit3);
    if (when == ClearLists::AfterSettling)
        clearLists();
    return pageCount;
}

std::optional<QByteArray> FetchListPage(Host &host, Fetcher &client, const QByteArray &address, Decode decode)
{
    std::optional<QByteArray> page = client.get(address);
    if (!page) {
        host.message(QString::fromUtf16(kListFetchFailedText) + FromAnsi(address),
                     QString::fromUtf16(kMessageCaption));
        return std::nullopt;
    }
    if (decode == Decode::Utf8)
        return Utf8ToAnsi(*page);
    return page;
}

}  // namespace detail

void RunAnalyzer(int site, Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings)
{
    using Analyzer = void (*)(Host &, Fetcher &, Fetcher &, const SiteSettings &);
    static constexpr Analyzer analyzers[] = {nullptr, AnalyzeYouku, AnalyzeSixRoom, AnalyzeShuangTV,
                                             AnalyzeTudou, Analyze56, AnalyzeSina, AnalyzeOouu};
    if (site < 1 || site > 7)
        return;
    try {
        analyzers[site](host, idHTTP1, idHTTP2, settings);
    } catch (const WindowGone &) {
        return;
    } catch (...) {
        // Whatever broke, the user is told and gets the button back.
        try {
            host.message(QString::fromUtf16(kRunFaultText), QString::fromUtf16(kMessageCaption));
        } catch (...) {
            return;
        }
    }
    try {
        host.giveBackAnalyze();
    } catch (...) {
    }
}

}  // namespace flv

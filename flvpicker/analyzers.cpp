#include "flvpicker/analyzer_common.h"

#include "flvpicker/address.h"
#include "flvpicker/sites.h"

#include <cstring>

namespace flvpicker {

const char16_t kMessageCaption[] = u"提示";
const char16_t kListFetchFailedText[] = u"无法获取页面: ";
const char16_t kNotWholeNumberText[] = u"需要采集的页数必须是整数,请重新输入!";
const char16_t kPageCountTooLargeText[] = u"需要采集的页数不能超过1000000,请重新输入!";
const char16_t kRunFaultText[] = u"采集时出错,本次采集已停止.";

namespace detail {

void Run::clearLists()
{
    host.clearTitles();
    host.clearEpisodeLines();
}

// The host comes first: if it throws because the window went away, the line is not recorded as
// shown.
void Run::title(const QByteArray &line)
{
    host.appendTitle(line);
    m_result.titles.append(line);
}

void Run::episodeLine(const QByteArray &line)
{
    host.appendEpisodeLine(line);
    m_result.episodeLines.append(line);
}

// The flag makes finished() report DoneWithFailures; the line itself is stored like any other
// episode line.
void Run::failureLine(const QByteArray &line)
{
    episodeLine(line);
    m_failures = true;
}

void Run::tell(const QString &text)
{
    m_result.messages.add(text);
    host.message(text, QString::fromUtf16(kMessageCaption));
}

void Run::refuse(const QString &text)
{
    m_result.badAddress = true;
    tell(text);
}

RunResult Run::finished()
{
    m_result.outcome = m_failures ? collect::Outcome::DoneWithFailures : collect::Outcome::Done;
    return m_result;
}

RunResult Run::stopped()
{
    m_result.outcome = anyLines() ? collect::Outcome::BrokeOff : collect::Outcome::NotStarted;
    return m_result;
}

namespace {

enum class CountReading { Count, NotWhole, TooLarge };

// Reads text as the page-count box's whole number. Digits past what any count needs
// still make a number: it is a count too large, not text that is no number.
CountReading readCount(const QByteArray &text, int &count)
{
    // Tested before trimming, so only an exactly empty text or "0" means one page. " 0 " or "00"
    // reads as 0 and collects no pages, and a lone space is NotWhole.
    if (text.isEmpty() || text == "0") {
        count = 1;
        return CountReading::Count;
    }
    const QByteArray t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // One sign at most, directly before the digits: " +12 " gives 12, while "+-5" and "+ 5" are
    // NotWhole.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    if (i == t.size())
        return CountReading::NotWhole;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return CountReading::NotWhole;
        // Stops growing once past kMostPages, so value peaks at 10000009 and cannot overflow. The
        // remaining characters are still checked, so a long number with a letter at its end is
        // NotWhole, not TooLarge.
        if (value <= kMostPages)
            value = value * 10 + (t[i] - '0');
    }
    if (negative) {
        // Any negative count collects nothing, however large.
        count = value > kMostPages ? -1 : int(-value);
        return CountReading::Count;
    }
    if (value > kMostPages)
        return CountReading::TooLarge;
    count = int(value);
    return CountReading::Count;
}

// Writes "1" into the page-count box when its text was empty or "0".
void settlePageCount(Host &host, const QByteArray &text)
{
    if (text.isEmpty() || text == "0")
        host.writePageCount("1");
}

std::optional<int> countOrTell(Run &run, const QByteArray &text)
{
    int count = 0;
    switch (readCount(text, count)) {
    case CountReading::Count:
        return count;
    case CountReading::NotWhole:
        run.refuse(QString::fromUtf16(kNotWholeNumberText));
        return std::nullopt;
    case CountReading::TooLarge:
        run.refuse(QString::fromUtf16(kPageCountTooLargeText));
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> pageCountOf(Run &run)
{
    return countOrTell(run, run.host.readPageCount());
}

// The count is checked before anything is cleared, so a refused one leaves the earlier lists and
// the box as they were. The box is read once, so the check and the settling judge the same text.
std::optional<int> beginPagedRun(Run &run, ClearLists when)
{
    const QByteArray text = run.host.readPageCount();
    const std::optional<int> pageCount = countOrTell(run, text);
    if (!pageCount)
        return std::nullopt;
    if (when == ClearLists::BeforeSettling)
        run.clearLists();
    settlePageCount(run.host, text);
    if (when == ClearLists::AfterSettling)
        run.clearLists();
    return pageCount;
}

namespace {

// Whether every byte is printable ASCII (0x21 to 0x7E): such an address is the same
// in either charset and goes on the wire as it is, which is what nearly every
// address cut from a page is.
bool isPlainAddress(QByteArrayView address)
{
    if (address.isEmpty())
        return false;
    const char *p = address.data();
    const char *const end = p + address.size();
    // Eight bytes at a time: a byte below 0x21 or above 0x7E sets its top bit in one
    // of the two sums (each exact for the question whether any byte is so).
    constexpr quint64 kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
        quint64 x;
        std::memcpy(&x, p, 8);
        const quint64 below = (x - kOnes * 0x21) & ~x & kTops;
        const quint64 above = ((x + kOnes * (127 - 0x7E)) | x) & kTops;
        if (below | above)
            return false;
    }
    for (; p != end; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x21 || b > 0x7E)
            return false;
    }
    return true;
}

// An episode page at its address as it goes out (addressInCharset's).
std::optional<QByteArray> fetchEpisodeAt(webreq::Fetcher &client, const QString &wireAddress)
{
    webreq::Reply reply = client.get(wireAddress);
    if (!reply.ok)
        return std::nullopt;
    return std::move(reply.body);
}

QStringList wireAddresses(const QList<Episode> &episodes, Charset charset)
{
    QStringList addresses;
    addresses.reserve(episodes.size());
    for (const Episode &e : episodes)
        addresses.append(addressInCharset(e.address, charset));
    return addresses;
}

}  // namespace

QString addressInCharset(const QByteArray &address, Charset charset)
{
    if (isPlainAddress(address))
        return QString::fromLatin1(address);
    return charset == Charset::Utf8 ? utf8Address(fromGbk(address)) : percentEncoded(address);
}

// Addresses are built up to 64 pages ahead of their fetch, so addressOf must not depend on what an
// earlier page contained. A count of zero or less skips the loop and finishes normally.
RunResult collectPages(Run &run, webreq::Fetcher &listClient, const PagedSite &site, int pageCount,
                       const PageAddressOf &addressOf, const CollectPage &collect)
{
    constexpr int kBatch = 64;
    QList<QByteArray> batch;
    for (int n = 1; n <= pageCount; ++n) {
        // Announces the next stretch only when the last is used up: 130 pages go out as 1 to 64,
        // 65 to 128 and 129 to 130. A huge count thus never needs all its addresses at once.
        if (batch.isEmpty()) {
            QStringList hint;
            for (int k = n; k <= pageCount && k < n + kBatch; ++k) {
                batch.append(addressOf(k));
                hint.append(addressInCharset(batch.back(), site.charset));
            }
            listClient.expect(hint);
        }
        const QByteArray address = batch.takeFirst();
        // With BeforeFetch the box is left showing the page that failed; with AfterFetch it still
        // shows the one before.
        if (site.shown == AddressShown::BeforeFetch)
            run.host.writeAddress(address);
        const std::optional<QByteArray> page = fetchListPage(run, listClient, address, site.charset);
        if (!page)
            return run.stopped();
        if (site.shown == AddressShown::AfterFetch)
            run.host.writeAddress(address);
        collect(address, *page);
    }
    return run.finished();
}

RunResult runPagedSite(Run &run, webreq::Fetcher &listClient, const PagedSite &site,
                       const std::function<QByteArray(const QByteArray &typed, int page)> &addressOf,
                       const CollectPage &collect)
{
    const std::optional<int> pageCount = beginPagedRun(run, site.clearLists);
    if (!pageCount)
        return run.stopped();
    // Read once, before the loop, because collectPages may overwrite the address box; each page's
    // address is built from what the user typed.
    const QByteArray typed = run.host.readAddress();
    return collectPages(
        run, listClient, site, *pageCount, [&](int n) { return addressOf(typed, n); }, collect);
}

// The first pass runs even when startMarker is absent, so the result has at least one episode.
// page is this function's own view, and a pass shortens it through the reference; each pass must
// move beyond the marker it handled, or the loop would not end.
QList<Episode> episodePasses(QByteArrayView page, QByteArrayView startMarker,
                             const std::function<Episode(QByteArrayView &rest)> &pass)
{
    QList<Episode> episodes;
    do
        episodes.append(pass(page));
    while (occurs(startMarker, page));
    return episodes;
}

void expectEpisodes(webreq::Fetcher &client, const QList<Episode> &episodes, Charset charset)
{
    client.expect(wireAddresses(episodes, charset));
}

void collectEpisodes(Run &run, webreq::Fetcher &episodeClient, const QList<Episode> &episodes, Charset charset,
                     const char16_t *failureLine,
                     const std::function<QByteArray(const Episode &episode, const QByteArray &body)> &lineOf)
{
    // Each address is put in its charset once, for the hint and for its fetch.
    const QStringList addresses = wireAddresses(episodes, charset);
    episodeClient.expect(addresses);
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const Episode &e = episodes[i];
        run.title(e.title);
        if (const std::optional<QByteArray> body = fetchEpisodeAt(episodeClient, addresses[i]))
            run.episodeLine(lineOf(e, *body));
        else
            run.failureLine(gbk(failureLine));
    }
}

// Gives the body in GBK whatever the site's charset. A malformed UTF-8 body comes back as an empty
// text, not as nullopt, so the run goes on with it.
std::optional<QByteArray> fetchListPage(Run &run, webreq::Fetcher &client, const QByteArray &address, Charset charset)
{
    webreq::Reply reply = client.get(addressInCharset(address, charset));
    if (!reply.ok) {
        // Uses tell(), not refuse(), so badAddress stays false; the address is shown readable, not
        // percent-encoded.
        run.tell(QString::fromUtf16(kListFetchFailedText) + fromGbk(address));
        return std::nullopt;
    }
    if (charset == Charset::Utf8)
        return utf8ToGbk(reply.body);
    return std::move(reply.body);
}

std::optional<QByteArray> fetchEpisodePage(webreq::Fetcher &client, const QByteArray &address, Charset charset)
{
    return fetchEpisodeAt(client, addressInCharset(address, charset));
}

}  // namespace detail

RunResult runAnalyzer(SiteId site, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                      const SiteSettings &settings, Host &host)
{
    const Analyzer analyzer = siteOf(site).analyzer;
    RunResult result;
    result.outcome = collect::Outcome::NotStarted;
    // What the run appended before it stopped early, seen through the host.
    struct Counting final : Host {
        // An exception destroys the analyzer's own result, so this wrapper keeps a second record
        // in result. When the analyzer returns normally, its own result is used and this one is
        // dropped.
        Host &inner;
        RunResult &seen;
        Counting(Host &h, RunResult &r) : inner(h), seen(r) {}
        bool stopRequested() const override { return inner.stopRequested(); }
        void yield() override { inner.yield(); }
        QByteArray readAddress() override { return inner.readAddress(); }
        QByteArray readPageCount() override { return inner.readPageCount(); }
        void writeAddress(const QByteArray &t) override { inner.writeAddress(t); }
        void writePageCount(const QByteArray &t) override { inner.writePageCount(t); }
        void clearTitles() override { inner.clearTitles(); }
        void clearEpisodeLines() override { inner.clearEpisodeLines(); }
        void appendTitle(const QByteArray &l) override
        {
            inner.appendTitle(l);
            seen.titles.append(l);
        }
        void appendEpisodeLine(const QByteArray &l) override
        {
            inner.appendEpisodeLine(l);
            seen.episodeLines.append(l);
        }
        void message(const QString &text, const QString &caption) override
        {
            inner.message(text, caption);
            seen.messages.add(text);
        }
    } counting(host, result);
    const auto stoppedEarly = [&result] {
        // Messages do not count here: a run that only showed a box before it broke is still
        // NotStarted.
        result.outcome = result.titles.isEmpty() && result.episodeLines.isEmpty() ? collect::Outcome::NotStarted
                                                                                  : collect::Outcome::BrokeOff;
        return result;
    };
    try {
        return analyzer(listClient, episodeClient, settings, counting);
    } catch (const WindowGone &) {
        return stoppedEarly();
    } catch (...) {
        // Whatever broke, the user is told; the lines so far stand.
        try {
            // The box goes through the host, which may throw again, for instance when the window
            // has gone; the inner catch keeps that from leaving runAnalyzer.
            counting.message(QString::fromUtf16(kRunFaultText), QString::fromUtf16(kMessageCaption));
        } catch (...) {
        }
    }
    return stoppedEarly();
}

}  // namespace flvpicker

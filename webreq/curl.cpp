/*
 * Puts libcurl's C calls behind objects, so that a failure the caller must know of arrives as an
 * Error with libcurl's own text, while a refused clean-up only stops a debug build. A transfer is
 * an Easy added to a Multi: perform and poll take turns moving it on, nextMessage tells that it
 * ended, and remove frees its handle for another request. A Share lets several easy handles use
 * the same cookies, names or connections.
 */
#include "webreq/curl.h"

#include <mutex>

namespace webreq::curl {

namespace {

// Overloaded on the enum type because libcurl numbers each family apart: 1 is an unsupported
// protocol as CURLcode, but a bad handle as CURLMcode.
QString words(CURLcode code)
{
    return QString::fromUtf8(curl_easy_strerror(code));
}

QString words(CURLMcode code)
{
    return QString::fromUtf8(curl_multi_strerror(code));
}

QString words(CURLSHcode code)
{
    return QString::fromUtf8(curl_share_strerror(code));
}

void checkMulti(CURLMcode code, const char *what)
{
    // CURLM_CALL_MULTI_PERFORM (below CURLM_OK) only ever asked for another call.
    if (code > CURLM_OK)
        throw Error(QStringLiteral("%1: %2").arg(QLatin1String(what), words(code)));
}

}  // namespace

void initialise()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    // A failed result still counts as the one call, so it is kept and not tried again; threads
    // arriving meanwhile wait here.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw Error(QStringLiteral("libcurl could not be initialised: %1").arg(words(result)));
}

namespace detail {

void easyOptionRefused(CURLoption option, CURLcode code)
{
    const curl_easyoption *known = curl_easy_option_by_id(option);
    // libcurl's table holds names without the prefix, such as "URL", and gives null for an unknown
    // id.
    const QString name = known ? QStringLiteral("CURLOPT_") + QLatin1String(known->name)
                               : QStringLiteral("option %1").arg(int(option));
    // Both values go into one arg call, so a percent sign in the first is not taken for a place
    // marker.
    throw Error(QStringLiteral("libcurl refused %1: %2").arg(name, words(code)));
}

void shareOptionRefused(CURLSHoption option, CURLSHcode code)
{
    QString name;
    switch (option) {
    case CURLSHOPT_SHARE:
        name = QStringLiteral("CURLSHOPT_SHARE");
        break;
    case CURLSHOPT_LOCKFUNC:
        name = QStringLiteral("CURLSHOPT_LOCKFUNC");
        break;
    case CURLSHOPT_UNLOCKFUNC:
        name = QStringLiteral("CURLSHOPT_UNLOCKFUNC");
        break;
    case CURLSHOPT_USERDATA:
        name = QStringLiteral("CURLSHOPT_USERDATA");
        break;
    default:
        name = QStringLiteral("share option %1").arg(int(option));
        break;
    }
    throw Error(QStringLiteral("libcurl refused %1: %2").arg(name, words(code)));
}

}  // namespace detail

Easy::Easy() : m_handle(curl_easy_init())
{
    if (!m_handle)
        throw Error(QStringLiteral("no request handle"));
}

Easy::~Easy()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

// The info must be one that libcurl reports as a long, since it writes through the pointer
// unchecked.
long Easy::longInfo(CURLINFO info, const char *what) const
{
    long value = 0;
    if (const CURLcode code = curl_easy_getinfo(m_handle, info, &value); code != CURLE_OK)
        throw Error(QStringLiteral("libcurl could not tell %1: %2").arg(QLatin1String(what), words(code)));
    return value;
}

long Easy::responseCode() const
{
    return longInfo(CURLINFO_RESPONSE_CODE, "the response code");
}

long Easy::requestSize() const
{
    return longInfo(CURLINFO_REQUEST_SIZE, "the request size");
}

Share::Share() : m_handle(curl_share_init())
{
    if (!m_handle)
        throw Error(QStringLiteral("no share handle"));
}

Share::~Share()
{
    // A destructor has no one to tell: the engine cleans up every easy handle that uses
    // the share before the share, so that libcurl has no cause to refuse, and a debug
    // build stops where it would.
    if (m_handle) {
        // The call stays outside the assertion, which a release build drops along with its
        // arguments.
        [[maybe_unused]] const CURLSHcode code = curl_share_cleanup(m_handle);
        Q_ASSERT_X(code == CURLSHE_OK, "curl::Share", curl_share_strerror(code));
    }
}

// Call it before an easy handle uses the share; libcurl refuses changes after that.
void Share::share(curl_lock_data data)
{
    // CURLSHOPT_SHARE reads an int, unlike the easy handle's long options.
    if (const CURLSHcode code = curl_share_setopt(m_handle, CURLSHOPT_SHARE, int(data)); code != CURLSHE_OK)
        detail::shareOptionRefused(CURLSHOPT_SHARE, code);
}

Multi::Multi() : m_handle(curl_multi_init())
{
    if (!m_handle)
        throw Error(QStringLiteral("no request handle"));
}

Multi::~Multi()
{
    // As for the share: a debug build stops where libcurl refuses.
    if (m_handle) {
        [[maybe_unused]] const CURLMcode code = curl_multi_cleanup(m_handle);
        Q_ASSERT_X(code == CURLM_OK, "curl::Multi", curl_multi_strerror(code));
    }
}

void Multi::keepIdleConnections(long count)
{
    checkMulti(curl_multi_setopt(m_handle, CURLMOPT_MAXCONNECTS, count), "libcurl refused CURLMOPT_MAXCONNECTS");
}

// The multi handle keeps the raw handle, not the Easy, so the object may be moved while its
// transfer runs.
void Multi::add(Easy &easy)
{
    checkMulti(curl_multi_add_handle(m_handle, easy.get()), "libcurl could not add the transfer");
}

void Multi::remove(Easy &easy)
{
    checkMulti(curl_multi_remove_handle(m_handle, easy.get()), "libcurl could not take the transfer off");
}

// A single transfer's failure does not throw here; it comes as the result in its message.
int Multi::perform()
{
    int running = 0;
    checkMulti(curl_multi_perform(m_handle, &running), "libcurl could not step the transfers");
    return running;
}

void Multi::poll(int timeoutMs)
{
    // Unlike curl_multi_wait, this sleeps even with no transfer added, so a pause does not become
    // a busy loop.
    checkMulti(curl_multi_poll(m_handle, nullptr, 0, timeoutMs, nullptr), "libcurl could not wait for the transfers");
}

CURLMsg *Multi::nextMessage()
{
    int queued = 0;
    // Read the message before removing its handle, which invalidates it.
    return curl_multi_info_read(m_handle, &queued);
}

HeaderList::~HeaderList()
{
    curl_slist_free_all(m_list);
}

void HeaderList::append(const QByteArray &line)
{
    curl_slist *longer = curl_slist_append(m_list, line.constData());
    if (!longer)
        throw Error(QStringLiteral("libcurl could not take the header %1").arg(QString::fromLatin1(line)));
    // Stored only after the check: a failed append leaves the old list whole and still owned here.
    m_list = longer;
}

}  // namespace webreq::curl

#pragma once
// libcurl's handles, each held by one object: the constructor makes the handle, the
// destructor cleans it up, and the object moves but never copies. Every call that can
// fail is checked here and throws curl::Error with libcurl's own words, so that the
// engine turns it into a failed fetch with a text instead of going on with a handle
// that is not set up as it thinks. Only webreq/engine.cpp includes this header.

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <exception>
#include <type_traits>
#include <utility>

namespace webreq::curl {

// What libcurl refused or could not do, worded for the reason of a failed fetch.
class Error : public std::exception {
public:
    explicit Error(QString text) : m_text(std::move(text)), m_bytes(m_text.toUtf8()) {}
    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_text;
    QByteArray m_bytes;
};

// curl_global_init, once for the process. Throws (at every call) when it failed.
void initialise();

namespace detail {
// The values curl_easy_setopt and its kin take through their "...": long, curl_off_t,
// or a pointer. An int or a bool would be read as a long that is not there.
template<typename T>
constexpr bool kOptionValue
    = std::is_same_v<T, long> || std::is_same_v<T, curl_off_t> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;

[[noreturn]] void easyOptionRefused(CURLoption option, CURLcode code);
[[noreturn]] void shareOptionRefused(CURLSHoption option, CURLSHcode code);
}  // namespace detail

class Easy {
public:
    Easy();  // throws when libcurl gives no handle
    ~Easy();
    Easy(Easy &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Easy &operator=(Easy &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Easy(const Easy &) = delete;
    Easy &operator=(const Easy &) = delete;

    CURL *get() const noexcept { return m_handle; }

    // Throws, naming the option, when libcurl refuses it.
    template<typename T>
    void setOption(CURLoption option, T value)
    {
        static_assert(detail::kOptionValue<T>, "pass a long, a curl_off_t or a pointer");
        if (const CURLcode code = curl_easy_setopt(m_handle, option, value); code != CURLE_OK)
            detail::easyOptionRefused(option, code);
    }

    // The HTTP status of the last answer; the bytes of the request sent so far.
    long responseCode() const;
    long requestSize() const;

private:
    long longInfo(CURLINFO info, const char *what) const;
    CURL *m_handle = nullptr;
};

class Share {
public:
    Share();  // throws when libcurl gives no handle
    ~Share();
    Share(Share &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Share &operator=(Share &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    CURLSH *get() const noexcept { return m_handle; }

    template<typename T>
    void setOption(CURLSHoption option, T value)
    {
        static_assert(detail::kOptionValue<T>, "pass a long, a curl_off_t or a pointer");
        if (const CURLSHcode code = curl_share_setopt(m_handle, option, value); code != CURLSHE_OK)
            detail::shareOptionRefused(option, code);
    }
    // Shares this kind of data between the easy handles that use the share.
    void share(curl_lock_data data);

private:
    CURLSH *m_handle = nullptr;
};

class Multi {
public:
    Multi();  // throws when libcurl gives no handle
    ~Multi();
    Multi(Multi &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Multi &operator=(Multi &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Multi(const Multi &) = delete;
    Multi &operator=(const Multi &) = delete;

    CURLM *get() const noexcept { return m_handle; }

    // How many idle connections the handle keeps for the next transfers.
    void keepIdleConnections(long count);
    void add(Easy &easy);
    // Needed only for a handle that is used again: cleaning up an easy handle takes it
    // out of its multi handle as well.
    void remove(Easy &easy);
    // Steps every transfer; returns how many are still running.
    int perform();
    // Waits up to timeoutMs for activity on any transfer.
    void poll(int timeoutMs);
    // The next message about a transfer, nullptr when there is none.
    CURLMsg *nextMessage();

private:
    CURLM *m_handle = nullptr;
};

// The request headers of a transfer (a curl_slist).
class HeaderList {
public:
    HeaderList() = default;
    ~HeaderList();
    HeaderList(HeaderList &&other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    HeaderList &operator=(HeaderList &&other) noexcept
    {
        std::swap(m_list, other.m_list);
        return *this;
    }
    HeaderList(const HeaderList &) = delete;
    HeaderList &operator=(const HeaderList &) = delete;

    void append(const QByteArray &line);  // "Name: value"
    curl_slist *get() const noexcept { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

}  // namespace webreq::curl

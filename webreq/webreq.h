#pragma once
// Request components shared by the two tabbed programs: the XMLHTTP-style request
// object, the Internet transfer control, and decoding of a body in a named charset.
//
// Every request is a synchronous GET without request headers of our own. The status
// code is never looked at: the body of an error page is a result like any other.
// Connections are kept in one process-wide cache, so creating a request object per
// fetch still reuses the open connection to the same host.

#include "webreq/fetcher.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace webreq {

// Limits that hold for every request of the process. The defaults are what the
// programs use; tests shorten the time-outs.
struct Limits {
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds idleTimeout{60000};  // a reply that sends nothing this long fails
    // A whole request, however lively, fails after this long: a server that trickles
    // an endless body must not hold a command for ever.
    std::chrono::milliseconds totalTimeout{120000};
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    long maxRedirects = 10;
};
Limits limits();
void setLimits(const Limits &l);

// Called on the sending thread, about every waitHookInterval, while a request on that
// thread waits for the network. A window installs one to keep painting and to take its
// close box while a synchronous fetch is under way; returning false abandons the
// request, which then fails. Each thread has its own hook; the default is none.
using WaitHook = std::function<bool()>;
void setWaitHook(WaitHook hook);

// Installs a wait hook on this thread for as long as it lives, then puts back the one
// it replaced. A window or a run holds one, so that no hook outlives its owner.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(WaitHook hook);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook &) = delete;
    ScopedWaitHook &operator=(const ScopedWaitHook &) = delete;

private:
    WaitHook m_previous;
};
constexpr std::chrono::milliseconds waitHookInterval{50};

// True for an address we are willing to fetch: http or https with a host.
bool isFetchable(const QString &url);

// The XMLHTTP request object: open(), send(), then readyState() and responseBody().
// Move-only; the underlying handle is released with the object.
class XmlHttpRequest {
public:
    enum State { Uninitialized = 0, Opened = 1, Completed = 4 };

    XmlHttpRequest();
    ~XmlHttpRequest();
    XmlHttpRequest(XmlHttpRequest &&) noexcept;
    XmlHttpRequest &operator=(XmlHttpRequest &&) noexcept;
    XmlHttpRequest(const XmlHttpRequest &) = delete;
    XmlHttpRequest &operator=(const XmlHttpRequest &) = delete;

    // method is compared without case ("GET" and "Get" are the same); only GET is made.
    // The asynchronous flag, user name and password are accepted and ignored: every
    // request here is synchronous and anonymous.
    void open(const QString &method, const QString &url, bool async = false, const QString &user = QString(),
              const QString &password = QString());
    // Blocks until the whole reply has arrived or the request has failed.
    // Returns false on failure (errorText() says why); readyState() then stays Opened.
    bool send();

    int readyState() const { return m_state; }
    const QByteArray &responseBody() const { return m_body; }
    long status() const { return m_status; }
    QString errorText() const { return m_error; }
    Failure failure() const { return m_failure; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_method;
    QString m_url;
    QByteArray m_body;
    QString m_error;
    Failure m_failure = Failure::None;
    long m_status = 0;
    int m_state = Uninitialized;
};

// Convenience: one request object, one GET. nullopt when the request failed.
std::optional<QByteArray> fetchBody(const QString &url, QString *error = nullptr);

// The fetcher of the tabbed programs: one request object per get(), every HTTP
// status accepted (the body of an error page is a result like any other).
class RequestFetcher final : public Fetcher {
public:
    Reply get(const QString &address) override;
};

// The Internet transfer control (Inet1): OpenURL returns the document as text,
// decoded from code page 936 as the system's ANSI code page would.
class TransferControl {
public:
    // The document at the address, or nullopt when the request failed.
    std::optional<QString> openUrl(const QString &url, QString *error = nullptr) const;
};

// Decodes a whole body in a named charset, as the stream object reads text:
// "UTF-8" in any letter case as UTF-8 (a leading byte-order mark is dropped),
// "GB2312", "GBK" and "CP936" as code page 936. nullopt for a charset we do not know.
std::optional<QString> decode(const QByteArray &body, const QString &charset);

// Code page 936 to text (what Windows does with GBK bytes).
QString decodeCp936(const QByteArray &bytes);

}  // namespace webreq

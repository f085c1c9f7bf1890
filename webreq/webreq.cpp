#include "webreq/webreq.h"

#include "webreq/engine.h"

#include <QStringDecoder>
#include <QUrl>

#include <utility>
#include <vector>

namespace webreq {

bool isFetchable(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Request objects come and go with every fetch; their engines do not. A released
// engine waits in a small per-thread pool for the next request object, so a run of
// fetches pays for one set-up, not one per page. A request made from inside the wait
// hook takes another engine and never steps the transfer that is waiting.
namespace {
class EnginePool {
public:
    std::unique_ptr<Engine> take()
    {
        if (m_free.empty())
            // One request at a time and no retries: what the request object does.
            return std::make_unique<Engine>(EngineConfig::tabbed(NetworkSettings{1, 0, 0}));
        std::unique_ptr<Engine> e = std::move(m_free.back());
        m_free.pop_back();
        return e;
    }
    void give(std::unique_ptr<Engine> e)
    {
        if (m_free.size() < kKept)
            m_free.push_back(std::move(e));
    }

private:
    static constexpr size_t kKept = 4;
    std::vector<std::unique_ptr<Engine>> m_free;
};

EnginePool &enginePool()
{
    thread_local EnginePool pool;
    return pool;
}
}  // namespace

struct XmlHttpRequest::Handle {
    std::unique_ptr<Engine> engine = enginePool().take();
    Handle() = default;
    ~Handle() { enginePool().give(std::move(engine)); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
};

XmlHttpRequest::XmlHttpRequest() = default;
XmlHttpRequest::~XmlHttpRequest() = default;
XmlHttpRequest::XmlHttpRequest(XmlHttpRequest &&) noexcept = default;
XmlHttpRequest &XmlHttpRequest::operator=(XmlHttpRequest &&) noexcept = default;

void XmlHttpRequest::open(const QString &method, const QString &url, bool, const QString &, const QString &)
{
    m_method = method;
    m_url = url;
    m_body.clear();
    m_error.clear();
    m_failure = Failure::None;
    m_status = 0;
    m_state = Opened;
}

bool XmlHttpRequest::send()
{
    if (m_state == Uninitialized) {
        m_error = QStringLiteral("send() before open()");
        m_failure = Failure::Other;
        return false;
    }
    m_body.clear();
    m_failure = Failure::None;
    m_status = 0;
    m_state = Opened;

    if (m_method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("only GET requests are made");
        m_failure = Failure::Other;
        return false;
    }
    if (!m_handle)
        m_handle = std::make_unique<Handle>();
    QString text;
    Reply r = m_handle->engine->fetch(m_url, &text);
    m_failure = r.failure;
    m_status = r.status;
    if (!r.ok) {
        m_error = text;
        return false;
    }
    m_body = std::move(r.body);
    m_state = Completed;
    return true;
}

std::optional<QByteArray> fetchBody(const QString &url, QString *error)
{
    XmlHttpRequest req;
    req.open(QStringLiteral("GET"), url, false);
    if (!req.send()) {
        if (error)
            *error = req.errorText();
        return std::nullopt;
    }
    return req.responseBody();
}

Reply RequestFetcher::get(const QString &address)
{
    std::unique_ptr<Engine> engine = enginePool().take();
    Reply r = engine->get(address);
    enginePool().give(std::move(engine));
    return r;
}

std::optional<QString> TransferControl::openUrl(const QString &url, QString *error) const
{
    const std::optional<QByteArray> body = fetchBody(url, error);
    if (!body)
        return std::nullopt;
    return decodeCp936(*body);
}

std::optional<QString> decode(const QByteArray &body, const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) {
        QStringDecoder d(QStringDecoder::Utf8);
        return QString(d(body));
    }
    // ICU's "GB2312" is the narrow EUC-CN table; Windows reads the name as code page 936.
    if (name == QLatin1String("gb2312") || name == QLatin1String("gbk") || name == QLatin1String("cp936")
        || name == QLatin1String("windows-936"))
        return decodeCp936(body);
    return std::nullopt;
}

QString decodeCp936(const QByteArray &bytes)
{
    QStringDecoder d("CP936");
    return d(bytes);
}

}  // namespace webreq

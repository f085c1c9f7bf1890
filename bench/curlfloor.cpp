#include "curlfloor.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

namespace bench {

namespace {

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};

size_t keepBody(char *data, size_t size, size_t count, void *userdata)
{
    // The body is kept as a program keeps it, so the floor pays for the copy too.
    static_cast<std::string *>(userdata)->append(data, size * count);
    return size * count;
}

}  // namespace

FloorRun curlSequence(const QList<QByteArray> &addresses)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    FloorRun run;
    std::unique_ptr<CURL, EasyDeleter> easy(initialised ? curl_easy_init() : nullptr);
    if (!easy) {
        run.failed = int(addresses.size());
        return run;
    }
    CURL *h = easy.get();
    std::string body;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray &address : addresses) {
        body.clear();
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        if (curl_easy_perform(h) != CURLE_OK)
            ++run.failed;
        run.bytes += qint64(body.size());
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace bench

#include "curlfloor.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

bool initialised()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

void common(CURL *h, std::string *body)
{
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, body);
}

}  // namespace

FloorRun curlSequence(const QList<QByteArray> &addresses)
{
    FloorRun run;
    std::unique_ptr<CURL, EasyDeleter> easy(initialised() ? curl_easy_init() : nullptr);
    if (!easy) {
        run.failed = int(addresses.size());
        return run;
    }
    CURL *h = easy.get();
    std::string body;
    common(h, &body);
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

FloorRun curlParallel(const QList<QByteArray> &addresses, int connections)
{
    FloorRun run;
    CURLM *multi = initialised() ? curl_multi_init() : nullptr;
    if (!multi || connections < 1) {
        run.failed = int(addresses.size());
        return run;
    }
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(connections));
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(connections));
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, long(connections));
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING));

    // One easy handle per slot, reused so that each keeps its connection alive.
    struct Slot {
        CURL *easy = nullptr;
        std::string body;
    };
    std::vector<Slot> pool(static_cast<size_t>(connections));
    std::vector<Slot *> idle;
    for (Slot &s : pool) {
        s.easy = curl_easy_init();
        common(s.easy, &s.body);
        curl_easy_setopt(s.easy, CURLOPT_PRIVATE, &s);
        idle.push_back(&s);
    }
    const auto start = std::chrono::steady_clock::now();
    qsizetype next = 0;
    int running = 0;
    for (;;) {
        while (!idle.empty() && next < addresses.size()) {
            Slot *s = idle.back();
            idle.pop_back();
            s->body.clear();
            curl_easy_setopt(s->easy, CURLOPT_URL, addresses[next++].constData());
            curl_multi_add_handle(multi, s->easy);
        }
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg *m = curl_multi_info_read(multi, &queued)) {
            if (m->msg != CURLMSG_DONE)
                continue;
            Slot *s = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &s);
            if (m->data.result != CURLE_OK)
                ++run.failed;
            run.bytes += qint64(s->body.size());
            curl_multi_remove_handle(multi, m->easy_handle);
            idle.push_back(s);
        }
        if (next >= addresses.size() && idle.size() == pool.size())
            break;
        if (idle.empty() || next >= addresses.size())
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (Slot &s : pool)
        curl_easy_cleanup(s.easy);
    curl_multi_cleanup(multi);
    return run;
}

}  // namespace bench

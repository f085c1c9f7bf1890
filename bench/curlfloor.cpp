/*
 * Fetches a list of addresses with libcurl and reports the time taken, the bytes received and the
 * number of failures. curlSequence reuses one easy handle for a plain loop, while curlParallel
 * keeps a pool of handles and moves each between an idle list and a multi handle. Both set their
 * handles up through common before the clock starts, so set-up is not part of the measured time.
 * If set-up fails, every address counts as failed and nothing is fetched.
 */
#include "curlfloor.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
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
    // Any other count would make libcurl abort the transfer with a write error.
    return size * count;
}

bool initialised()
{
    // The static runs the global initialisation once, on the first call, and keeps its result for
    // later ones.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// False when libcurl refused an option: a floor that is not set up as described
// counts every address as failed rather than measure something else.
bool common(CURL *h, std::string *body)
{
    return curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK && curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK
        && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &keepBody) == CURLE_OK
        && curl_easy_setopt(h, CURLOPT_WRITEDATA, body) == CURLE_OK;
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
    if (!common(h, &body)) {
        run.failed = int(addresses.size());
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray &address : addresses) {
        body.clear();
        if (curl_easy_setopt(h, CURLOPT_URL, address.constData()) != CURLE_OK || curl_easy_perform(h) != CURLE_OK)
            ++run.failed;
        // A transfer that broke off still adds the part of the body it received.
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
    bool setUp = curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(connections)) == CURLM_OK
        && curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(connections)) == CURLM_OK
        && curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, long(connections)) == CURLM_OK
        && curl_multi_setopt(multi, CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING)) == CURLM_OK;

    // One easy handle per slot, reused so that each keeps its connection alive.
    struct Slot {
        CURL *easy = nullptr;
        std::string body;
    };
    // Sized once and never grown: idle, the write callbacks and CURLOPT_PRIVATE hold pointers to
    // these slots and their bodies, which a reallocation would leave dangling.
    std::vector<Slot> pool(static_cast<size_t>(connections));
    std::vector<Slot *> idle;
    for (Slot &s : pool) {
        s.easy = curl_easy_init();
        setUp = setUp && s.easy && common(s.easy, &s.body) && curl_easy_setopt(s.easy, CURLOPT_PRIVATE, &s) == CURLE_OK;
        idle.push_back(&s);
    }
    const auto cleanUp = [&] {
        // Also runs after a failed set-up, when some handles may be null; curl_easy_cleanup
        // ignores those.
        for (Slot &s : pool)
            curl_easy_cleanup(s.easy);
        curl_multi_cleanup(multi);
    };
    if (!setUp) {
        run.failed = int(addresses.size());
        cleanUp();
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    qsizetype next = 0;
    int running = 0;
    int inFlight = 0;
    for (;;) {
        while (!idle.empty() && next < addresses.size()) {
            Slot *s = idle.back();
            idle.pop_back();
            s->body.clear();
            // next moves on even if the start fails, so that address is counted as failed once and
            // not retried, while its slot goes back to idle for the following one.
            if (curl_easy_setopt(s->easy, CURLOPT_URL, addresses[next++].constData()) != CURLE_OK
                || curl_multi_add_handle(multi, s->easy) != CURLM_OK) {
                ++run.failed;
                idle.push_back(s);
                continue;
            }
            ++inFlight;
        }
        // A multi handle that fails fails every transfer still to come.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            // With 10 addresses, next at 6 and 3 in flight, this adds 3 + 4 = 7; the other 3 were
            // counted when they ended or failed to start.
            run.failed += inFlight + int(addresses.size() - next);
            break;
        }
        int queued = 0;
        while (CURLMsg *m = curl_multi_info_read(multi, &queued)) {
            if (m->msg != CURLMSG_DONE)
                continue;
            Slot *s = nullptr;
            if (curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &s) != CURLE_OK || !s)
                std::abort();  // the handle is one of ours, with its slot set above
            // The result is read before the handle is removed, since the message m points to does
            // not outlive curl_multi_remove_handle. The removal itself is needed before the handle
            // can be added again for another address.
            if (m->data.result != CURLE_OK)
                ++run.failed;
            run.bytes += qint64(s->body.size());
            --inFlight;
            if (curl_multi_remove_handle(multi, m->easy_handle) != CURLM_OK)
                ++run.failed;  // the slot is not used again
            else
                idle.push_back(s);
        }
        // Reached either with the list used up, where the sum below adds 0, or with every slot
        // lost to failed removals, where the remaining addresses count as failed.
        if (inFlight == 0 && (next >= addresses.size() || idle.empty())) {
            run.failed += int(addresses.size() - next);  // no slot left for them
            break;
        }
        // Waits only when nothing can be started now. With a free slot and an address left, the
        // loop goes straight back to start the next transfer, so no idle time enters the figure.
        if ((idle.empty() || next >= addresses.size())
            && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            run.failed += inFlight + int(addresses.size() - next);
            break;
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cleanUp();
    return run;
}

}  // namespace bench

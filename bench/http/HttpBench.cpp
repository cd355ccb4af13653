// Form posts to the loopback test server, the same number in flight on both
// sides. Each iteration sends kRequests posts; "connections" is the number of
// TCP connections the server accepted over the whole run (keep-alive holds it
// at kInFlight).
#include "rt/core/Loop.h"
#include "rt/data/FormFields.h"
#include "rt/net/HttpClient.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 8;
// A type the server does not compress, so its own cost stays out of the figures.
const char* const kReplyType = "application/octet-stream";

rt::FormFields formFor(int n) {
    rt::FormFields f;
    f.add("user_id", 42).add("session", "abc def").add("n", n);
    return f;
}

void report(benchmark::State& state, const svtest::TestHttpServer& server, int failures) {
    state.counters["connections"] = double(server.connectionsAccepted());
    state.counters["failures"] = failures;
    state.counters["posts/s"] =
        benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HttpClientFormPosts(benchmark::State& state) {
    svtest::TestHttpServer server;
    server.reply("/post", {200, "ok", kReplyType});
    const std::string url = server.url("/post");
    rt::Loop loop(std::make_shared<rt::RealClock>());
    rt::HttpClient client(loop);
    int failures = 0;

    for (auto _ : state) {
        int started = 0;
        int done = 0;
        std::vector<std::shared_ptr<rt::HttpRequest>> slots(kInFlight);
        std::function<void(int)> launch = [&](int slot) {
            auto req = std::make_shared<rt::HttpRequest>(url);
            req->setForm(formFor(started));
            auto next = [&, slot](rt::Event& e) {
                if (e.type() == rt::IOEvents::IO_ERROR) ++failures;
                ++done;
                if (started < kRequests) launch(slot);
                // Without this the loop would first sit out its wait before runUntil sees the count.
                if (done == kRequests) loop.quit();
            };
            req->addEventListener(rt::Event::COMPLETE, next);
            req->addEventListener(rt::IOEvents::IO_ERROR, next);
            slots[std::size_t(slot)] = req;
            ++started;
            if (!client.start(req)) throw std::runtime_error("start refused");
        };
        for (int i = 0; i < kInFlight; ++i) launch(i);
        loop.runUntil([&] { return done == kRequests; }, 60000);
    }
    report(state, server, failures);
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The same work written straight against libcurl: one multi handle, a new
// easy handle per post, the multi's own poll as the wait.
void BM_CurlMultiDirect(benchmark::State& state) {
    svtest::TestHttpServer server;
    server.reply("/post", {200, "ok", kReplyType});
    const std::string url = server.url("/post");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");
    int failures = 0;

    struct Slot {
        std::string body;
        std::string reply;
    };
    std::vector<Slot> slots(kInFlight);

    for (auto _ : state) {
        int started = 0;
        int done = 0;
        auto launch = [&](int slot) {
            Slot& s = slots[std::size_t(slot)];
            s.body = formFor(started).encode();
            s.reply.clear();
            CURL* e = curl_easy_init();
            curl_easy_setopt(e, CURLOPT_URL, url.c_str());
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s.body.size()));
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &s.reply);
            curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(std::intptr_t(slot)));
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            // Same request on the wire as the client sends (it accepts compressed replies).
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            curl_multi_add_handle(multi, e);
            ++started;
        };
        for (int i = 0; i < kInFlight; ++i) launch(i);
        while (done < kRequests) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                long status = 0;
                char* priv = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                if (msg->data.result != CURLE_OK || status != 200) ++failures;
                curl_multi_remove_handle(multi, msg->easy_handle);
                curl_easy_cleanup(msg->easy_handle);
                ++done;
                if (started < kRequests) launch(int(reinterpret_cast<std::intptr_t>(priv)));
            }
            if (done < kRequests) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    report(state, server, failures);
}

BENCHMARK(BM_CurlMultiDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HttpClientFormPosts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();

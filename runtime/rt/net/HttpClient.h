#pragma once
// HTTP over libcurl's multi interface, driven from the loop thread: a loop
// pump runs curl_multi_perform and collects finished transfers, and the
// loop sleeps in curl_multi_poll (CurlMulti is its Waiter), so replies are
// handled as they arrive, each on the loop thread, one at a time. No other
// thread is involved. On a ManualClock, Loop::drain()/advance() still handle
// replies that have arrived; waitForActivity() waits for them in real time.
//
// One client per loop: it installs the loop's waiter. All requests share one
// connection cache, so connections are kept alive and reused.
// The loop must outlive the client. Destroying the client stops every
// transfer without a callback.
#include "rt/net/HttpRequest.h"

#include <cstddef>
#include <memory>
#include <string>

namespace rt {

class Loop;

// The synchronous answer of start(): refused before anything was sent.
struct HttpStart {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

class HttpClient {
public:
    explicit HttpClient(Loop& loop);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request. It is refused at once (and sends no event) for a bad
    // address, a scheme other than https (or http to loopback), a request
    // already running, or a content type with a line break. The client holds
    // the request weakly: if the caller lets it go, the transfer stops.
    HttpStart start(const std::shared_ptr<HttpRequest>& request);

    std::size_t inFlight() const;
    // Waits up to `ms` of real time for network activity, then handles what
    // arrived (for tests on a ManualClock; a running loop does this itself).
    void waitForActivity(double ms);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace rt

#pragma once
// Owns one curl multi handle (and so one connection cache, which is what
// keeps connections alive between requests). It is also the loop's Waiter:
// the loop sleeps in curl_multi_poll, and wake() (safe from any thread) is
// curl_multi_wakeup. The loop and the HttpClient share it, so a late wake()
// from another thread never reaches a freed handle.
#include "rt/core/Loop.h"

#include <curl/curl.h>

namespace rt {

class CurlMulti final : public Waiter {
public:
    CurlMulti();
    ~CurlMulti() override;
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    CURLM* handle() const { return multi_; }

    void wait(double maxMs) override;
    void wake() override;

private:
    CURLM* multi_ = nullptr;
};

} // namespace rt

#include "rt/net/CurlMulti.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace rt {

namespace {
// curl_global_init must run once per process before any other curl call.
std::once_flag curlInitOnce;
} // namespace

CurlMulti::CurlMulti() {
    std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("curl_multi_init failed");
}

CurlMulti::~CurlMulti() { curl_multi_cleanup(multi_); }

void CurlMulti::wait(double maxMs) {
    int ms = int(std::clamp(std::ceil(maxMs), 0.0, 1.0e6));
    curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
}

void CurlMulti::wake() { curl_multi_wakeup(multi_); }

} // namespace rt

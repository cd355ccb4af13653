/*
 * Polls a condition, alternating loop drains with short waits on the client.
 */
#include "tests/support/LoopWaits.h"

#include "rt/core/Loop.h"
#include "rt/net/HttpClient.h"

#include <chrono>

namespace svtest {

bool waitForReplies(rt::Loop& loop, rt::HttpClient& client, const std::function<bool()>& pred, double realMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(realMs);
    loop.drain();
    while (!pred()) {
        // Checked after pred() fails, so even a realMs of 0 gets one drain and one test.
        if (std::chrono::steady_clock::now() >= end) return false;
        client.waitForActivity(10);
        loop.drain();
    }
    return true;
}

} // namespace svtest

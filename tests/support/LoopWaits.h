#pragma once
// Waiting in real time for network replies in tests whose loop runs on a
// ManualClock: the loop's time stands still while the client waits for
// activity and the loop drains what arrived.
#include <functional>

namespace rt {
class HttpClient;
class Loop;
} // namespace rt

namespace svtest {

// Until pred() holds or realMs of wall time have passed; answers pred().
bool waitForReplies(rt::Loop& loop, rt::HttpClient& client, const std::function<bool()>& pred, double realMs);

} // namespace svtest

#pragma once
// Settings of one server instance.

#include <cstdint>
#include <string>
#include <vector>

namespace svs {

class Clock;

struct ServerConfig {
    std::string dbPath = ":memory:";
    // Folder holding the resource files served under "stylvane/".
    std::string dataDir;
    // Fill an empty database with the seed catalogue.
    bool seed = false;
    // The secret from which the social-network stand-in derives each
    // player's token; a social player's `session` must be the token of its
    // own social id (socialTokenFor). None is built in (see Options.cpp).
    std::string socialSecret;
    // Faults on demand (tests only; refused off loopback).
    bool faultsEnabled = false;
    std::vector<std::string> faultSpecs;
    // Worker threads answering requests. A connection holds one only while
    // its complete request is answered.
    int threads = 32;
    // An idle keep-alive connection is closed after this; a request must be
    // complete this long after its first byte.
    int idleMs = 5000;
    int requestMs = 5000;
    // Fields a request may carry (query and body together).
    std::size_t maxFields = 256;
    // A load of the start-up data after this much quiet counts as a new visit.
    std::int64_t visitGapMs = 30 * 60 * 1000;
    // Prefix of a player's profile address in look lists.
    std::string profileBase = "http://social.localhost/profile.php?id=";
    // Print one line per request (path and status, never fields).
    bool logRequests = false;
    // Time source; null means the system clock.
    const Clock* clock = nullptr;
};

} // namespace svs

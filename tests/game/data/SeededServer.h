#pragma once
// One local game server for this test binary: seeded, in memory, with
// faults on demand; started on first use and stopped when the binary ends.
#include "tests/game/common/LocalServer.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

inline LocalServer& seededServer() {
    static auto s = std::make_unique<LocalServer>(
        SV_SERVER_BIN, std::vector<std::string>{"--seed", "--enable-faults", "--threads", "2"});
    return *s;
}

} // namespace gametest

#pragma once
// Where the player's start-up data go once the server has sent them, and
// the loaded flag that start-up polls on every frame. The player state
// plugs its processing in with setProcessor; until it does, the data are
// kept as they came. The player id (`uid`) is the data's `id`.
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <functional>

namespace game {

class StartupData {
public:
    static StartupData& getInstance();

    // Raised when the start-up data (or a failed reply to their request) is
    // in; lowered again by the hand-over.
    bool bUserDataLoaded = false;
    std::int64_t uid = 0;
    rt::JsonValue userData;

    // Takes the data, hands them to the processor, raises the loaded flag.
    void processStartupData(const rt::JsonValue& data);
    void setProcessor(std::function<void(const rt::JsonValue&)> processor) { processor_ = std::move(processor); }

    void resetForTests();

private:
    std::function<void(const rt::JsonValue&)> processor_;
};

} // namespace game

/*
 * Stores the start-up data and the id, runs the plugged-in processor if there is one, and only
 * then raises the flag that start-up polls.
 */
#include "game/data/StartupData.h"

namespace game {

StartupData& StartupData::getInstance() {
    static StartupData instance;
    return instance;
}

void StartupData::processStartupData(const rt::JsonValue& data) {
    userData = data;
    uid = data["id"].asInt();
    if (processor_) processor_(data);
    bUserDataLoaded = true;
}

void StartupData::resetForTests() {
    bUserDataLoaded = false;
    uid = 0;
    userData = rt::JsonValue();
    processor_ = nullptr;
}

} // namespace game

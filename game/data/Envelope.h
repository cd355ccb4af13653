#pragma once
// The reply envelope of most game-server scripts: {status, data, message}.
#include "rt/data/JsonValue.h"

#include <string>

namespace game {

struct Envelope {
    // Compared by numeric value: 0 is success, other values are codes of Errors
    // or plain codes of one script.
    double status = 0;
    rt::JsonValue data;
    // Written to the trace log only, never shown.
    std::string message;

    bool ok() const { return status == 0; }
    bool is(double code) const { return status == code; }
};

} // namespace game

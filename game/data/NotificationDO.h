#pragma once
// One queued on-screen notice: its type (also its symbol in the notices' art
// package) and its arguments.
#include "rt/data/JsonValue.h"

#include <string>
#include <vector>

namespace game {

class NotificationDO {
public:
    std::string type;
    std::vector<rt::JsonValue> args;

    NotificationDO() = default;
    NotificationDO(std::string type_, std::vector<rt::JsonValue> args_) : type(std::move(type_)), args(std::move(args_)) {}
};

} // namespace game

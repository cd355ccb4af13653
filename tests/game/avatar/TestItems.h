#pragma once
// Item records as the closet and the saved look hold them.
#include "game/data/Item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace figuretest {

inline game::ItemPtr item(std::int64_t id, const std::string& category, const std::string& swf = "") {
    auto i = std::make_shared<game::Item>();
    i->id = id;
    i->category = category;
    i->swf = swf;
    return i;
}

} // namespace figuretest

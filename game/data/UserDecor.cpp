/*
 * Reads a decor piece from a layout entry. The article stays unset there, so decor() answers
 * nullptr until setDecor supplies one.
 */
#include "game/data/UserDecor.h"

#include "game/data/Decor.h"

#include <cmath>

namespace game {

namespace {

// A number, a numeric text, or not a number.
double numberOr(const rt::JsonValue& v, double fallback) {
    double n = v.asNumber();
    return std::isnan(n) ? fallback : n;
}

} // namespace

std::shared_ptr<Decor> UserDecor::decor() const { return held_ ? held_ : decor_.lock(); }

void UserDecor::setDecor(const std::shared_ptr<Decor>& d, bool hold) {
    decor_ = d;
    // Passing false also lets go of an article held before.
    held_ = hold ? d : nullptr;
}

std::shared_ptr<UserDecor> UserDecor::parseServerData(const rt::JsonValue& o) {
    auto piece = std::make_shared<UserDecor>();
    piece->id = o["userDecorId"].asInt();
    piece->floor = o["floor"].asInt();
    // A coordinate that is not a number keeps the new piece's initial value.
    piece->x_pos = numberOr(o["x_pos"], piece->x_pos);
    piece->y_pos = numberOr(o["y_pos"], piece->y_pos);
    piece->z_pos = numberOr(o["z_pos"], piece->z_pos);
    piece->scale = numberOr(o["scale"], 1);
    return piece;
}

} // namespace game

#pragma once
// Small helpers for reading server values the loose way the records do:
// whole numbers from XML text, amounts held to a safe range, lower-casing
// of category names, and the comma-separated restriction codes. The text
// work itself is the runtime's (rt/data/Text.h).
#include "rt/data/JsonValue.h"
#include "rt/data/Text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::loose {

// ASCII letters lower-cased; every other byte kept.
inline std::string lower(const std::string& s) { return rt::toLower(s); }

// A whole number from a text ("12", " -3.9 "), cut toward zero; anything else is 0.
inline std::int64_t intOfText(const std::string& text) { return rt::JsonValue(text).asInt(); }

// A text value: a string's content or a number's own digits; "" for
// anything else (null, absent, arrays, objects, truth values).
inline std::string text(const rt::JsonValue& v) {
    if (v.isString() || v.isNumber()) return v.asText();
    return {};
}

// Amounts from the server (balances, counts, levels) are held within this
// bound, the largest whole number a double holds exactly, so that the sums
// and differences the game makes of them stay exact and inside 64 bits.
inline constexpr std::int64_t kMaxAmount = 9'007'199'254'740'991;

// A whole number read loosely, held within +-kMaxAmount.
inline std::int64_t amount(const rt::JsonValue& v) { return std::clamp(v.asInt(), -kMaxAmount, kMaxAmount); }
inline std::int64_t amount(std::int64_t n) { return std::clamp(n, -kMaxAmount, kMaxAmount); }

// Splits at ","; an empty text gives no codes.
inline std::vector<std::string> splitCommas(const std::string& s) { return rt::split(s, ','); }

// Restriction codes: null or absent give none (nothing); a text or number is
// split at ","; any other type counts as none.
inline std::optional<std::vector<std::string>> codes(const rt::JsonValue& v) {
    if (!v.isString() && !v.isNumber()) return std::nullopt;
    return splitCommas(v.asText());
}

} // namespace game::loose

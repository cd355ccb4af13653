#pragma once
// Small text helpers shared by the reply readers; lower-casing, trimming
// and splitting are the runtime's (rt/data/Text.h).
#include <string>

namespace game {

// At most `maxChars` characters (code points) of a UTF-8 text, cut at a
// character's start. Linear in the bytes kept.
inline std::string capChars(const std::string& s, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == maxChars) return s.substr(0, i);
    }
    return s;
}

} // namespace game

/*
 * Spells two 64-bit random draws as hex text and checks such text by length and alphabet.
 */
#include "game/main/ClientKey.h"

namespace game {

std::string ClientKey::make(rt::Clock& clock) {
    static const char* hex = "0123456789abcdef";
    std::string key;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = clock.secureRandom();
        // Lowest four bits first: a draw ending in 0x2f starts with "f2".
        for (int i = 0; i < 16; ++i, bits >>= 4) key += hex[bits & 15];
    }
    return key;
}

bool ClientKey::isValid(const std::string& key) {
    if (key.size() != kLength) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace game

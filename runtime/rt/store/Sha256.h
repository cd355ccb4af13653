#pragma once
// SHA-256 of a byte string, for names that must not collide.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Sha256 {
public:
    static std::array<std::uint8_t, 32> digest(std::string_view data);
    // Lower-case hex of the first `bytes` bytes of the digest.
    static std::string hex(std::string_view data, std::size_t bytes = 32);
};

} // namespace rt

#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding). Decoding is strict:
// whitespace is skipped, anything else outside the alphabet is an error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Base64 {
public:
    static std::string encode(const std::uint8_t* data, std::size_t size);
    static std::string encode(const std::vector<std::uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }
    // False with a reason in *error when the text is not valid base64.
    static bool decode(std::string_view text, std::vector<std::uint8_t>& out, std::string* error = nullptr);
};

} // namespace rt

#pragma once
// UTF-8 to code points and back. Bad sequences decode to U+FFFD, never fail.
#include <string>

namespace rt {

class Utf8 {
public:
    static std::u32string decode(const std::string& s);
    static std::string encode(const std::u32string& s);
    static std::string encode(const char32_t* s, std::size_t n);
    static void append(std::string& out, char32_t c);
    // A code point we can keep: not a surrogate, not above U+10FFFF, not NUL.
    static bool valid(char32_t c) { return c != 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }
};

} // namespace rt

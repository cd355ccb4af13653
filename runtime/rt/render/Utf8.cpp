/*
 * Converts UTF-8 bytes to 32-bit code points and back. Decoding takes a sequence's length from its
 * lead byte, gathers the payload bits and then checks the value; encoding passes each code point
 * to append, which picks the byte count from the size of the value.
 */
#include "rt/render/Utf8.h"

namespace rt {

std::u32string Utf8::decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A stray continuation byte, an impossible lead byte or a sequence cut off by the end of
        // the string costs one U+FFFD and one byte, so decoding resumes at the very next byte.
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms are as bad as broken ones.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The smallest value for each length exposes overlong forms: C0 80 gathers to 0, below
        // 0x80, and ends up as two U+FFFD, one for each byte.
        if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

void Utf8::append(std::string& out, char32_t c) {
    // NUL fails valid() but is still written, as a zero byte; surrogates and values above 0x10FFFF
    // are replaced.
    if (!valid(c) && c != 0) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string Utf8::encode(const char32_t* s, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) append(out, s[i]);
    return out;
}

std::string Utf8::encode(const std::u32string& s) { return encode(s.data(), s.size()); }

} // namespace rt

/*
 * Checks and repairs UTF-8 by walking a text one sequence at a time. One decoder, sequenceAt,
 * decides what is well-formed, and the three public functions differ in what they do with its
 * answer: refuse the text, put U+FFFD in place of the bad bytes, or drop certain characters. A
 * length of 0 means ill-formed, so a caller must handle it before advancing by it.
 */
#include "server/src/Utf8.h"

namespace svs {

namespace {

// Length of the well-formed sequence at `at`, or 0 when it is ill-formed
// (the bounds of RFC 3629, table 3-7 of the Unicode standard).
std::size_t sequenceAt(std::string_view s, std::size_t at, char32_t* code = nullptr) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        if (code) *code = b0;
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;      // overlong
        else if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;      // overlong
        else if (b0 == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // Comes before the reads of byte(1) and up, which a sequence cut off at the end does not have.
    if (at + n > s.size()) return 0;
    if (byte(1) < lo || byte(1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    if (code) {
        // E2 9C 94 gives 0x2, then 0x9C, then 0x2714.
        char32_t c = b0 & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (byte(k) & 0x3F);
        *code = c;
    }
    return n;
}

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string mendUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Steps past the lead byte, so the loop advances: E2 82 41 becomes U+FFFD and "A".
            ++i;
            // The continuation bytes of the broken sequence go with it.
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string withoutBidiControls(std::string_view raw) {
    // Mended first, because a length of 0 in the loop below would never advance.
    std::string text = validUtf8(raw) ? std::string(raw) : mendUtf8(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t n = sequenceAt(text, i, &c);
        if (!isBidiControl(c)) out.append(text, i, n);
        i += n;
    }
    return out;
}

} // namespace svs

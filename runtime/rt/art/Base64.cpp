/*
 * Turns bytes into base64 text and back, six bits per symbol. The encoder takes three bytes at a
 * time and pads what is left over; the decoder shifts symbols into an accumulator and empties it
 * when a group of four is full, so blanks may fall even inside a group. When decoding fails, the
 * output vector may already hold the bytes of earlier groups, so the result must be checked before
 * the bytes are used.
 */
#include "rt/art/Base64.h"

#include "rt/data/Text.h"

namespace rt {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Index of the symbol in kAlphabet, or -1. '=' gives -1 too, so decode must deal with padding
// before it calls this.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}
} // namespace

std::string Base64::encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Each started group of three bytes costs four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < size; i += 3) {
        std::uint32_t n = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One byte fills two symbols, the second with four zero bits at its end: 0x4D becomes "TQ==".
    if (size - i == 1) {
        std::uint32_t n = std::uint32_t(data[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        std::uint32_t n = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

bool Base64::decode(std::string_view text, std::vector<std::uint8_t>& out, std::string* error) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int quad = 0;    // symbols gathered in the current group of four
    int padding = 0; // '=' seen so far
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (isBlank(c)) continue;
        if (c == '=') {
            // Padding only completes a group that has at least two symbols.
            if (quad < 2) return fail(error, "misplaced '=' at offset " + std::to_string(i));
            ++padding;
            ++quad;
            if (quad == 4) {
                // Two symbols carry 12 bits but only 8 are data, so the low four must be zero:
                // "TQ==" passes, "TR==" is refused.
                if (padding == 2 && ((acc >> 4) << 4) != acc) return fail(error, "non-zero bits before padding");
                if (padding == 1 && ((acc >> 2) << 2) != acc) return fail(error, "non-zero bits before padding");
                if (padding == 2) out.push_back(std::uint8_t(acc >> 4));
                else {
                    out.push_back(std::uint8_t(acc >> 10));
                    out.push_back(std::uint8_t(acc >> 2));
                }
                quad = 0;
                acc = 0;
            }
            continue;
        }
        // The padding count is never reset, so a padded group has to be the last one.
        if (padding) return fail(error, "data after padding at offset " + std::to_string(i));
        int v = valueOf(c);
        if (v < 0) return fail(error, "invalid base64 character at offset " + std::to_string(i));
        acc = (acc << 6) | std::uint32_t(v);
        if (++quad == 4) {
            out.push_back(std::uint8_t(acc >> 16));
            out.push_back(std::uint8_t(acc >> 8));
            out.push_back(std::uint8_t(acc));
            quad = 0;
            acc = 0;
        }
    }
    if (padding && quad != 0) return fail(error, "incomplete padding");
    if (quad != 0) return fail(error, "truncated base64 (length is not a multiple of four)");
    return true;
}

} // namespace rt

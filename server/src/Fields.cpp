/*
 * Turns url-encoded text into names and values, and hands each value out after checking it.
 * parseUrlEncoded splits and decodes the text into a multimap, which keeps repeated names so that
 * Fields::raw can refuse them later. The typed accessors fetch through raw, then test length,
 * characters or range, and throw FieldError naming the field. The free parsers report bad input by
 * an empty optional instead, so they need no field name.
 */
#include "server/src/Fields.h"

#include "server/src/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace svs {


// The size is not checked here, and empty text fits every kind. Line and Lines also demand valid
// UTF-8, while Digits and Key admit ASCII alone and so need no such test.
bool textFits(std::string_view text, TextKind kind) {
    switch (kind) {
    case TextKind::Digits:
        for (char c : text)
            if (c < '0' || c > '9') return false;
        return true;
    case TextKind::Key:
        for (char c : text) {
            bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                      c == '-' || c == '.';
            if (!ok) return false;
        }
        return true;
    case TextKind::Line:
        // The cast matters where char is signed: bytes of 0x80 and up would be negative there and
        // count as control characters, refusing all non-ASCII text.
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        return validUtf8(text);
    case TextKind::Lines:
        for (char c : text) {
            bool space = c == '\n' || c == '\r' || c == '\t';
            if ((static_cast<unsigned char>(c) < 0x20 && !space) || c == 0x7f) return false;
        }
        return validUtf8(text);
    }
    return false;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    // The longest 64-bit value, "-9223372036854775808", has 20 characters, so longer text is
    // refused unread, even if it is only padded with zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::int64_t value = 0;
    const char* begin = text.data();
    if (*begin == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The second test refuses trailing characters: "12x" parses as 12 but stops before the 'x'. A
    // value too large for 64 bits is reported through ec.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<std::int64_t>> parseIdList(std::string_view text, std::size_t maxCount) {
    std::vector<std::int64_t> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto v = parseInteger(piece);
        // An empty piece is no number, so "1,,2" and "1," are both refused.
        if (!v) return std::nullopt;
        out.push_back(*v);
        if (out.size() > maxCount) return std::nullopt;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '+' becomes a space and "%41" becomes 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after
// it is kept as it stands.
std::string urlDecode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') out += ' ';
        else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else out += c;
    }
    return out;
}

} // namespace

// The limit counts the non-empty pairs of this call, not what `out` already holds. With a limit of
// 2, "a=1&b=2&c=3" returns false and leaves a and b in `out`.
bool parseUrlEncoded(std::string_view body, std::multimap<std::string, std::string>& out, std::size_t maxFields) {
    std::size_t start = 0, fields = 0;
    while (start < body.size()) {
        auto amp = body.find('&', start);
        if (amp == std::string_view::npos) amp = body.size();
        std::string_view pair = body.substr(start, amp - start);
        if (!pair.empty()) {
            if (++fields > maxFields) return false;
            auto eq = pair.find('=');
            // Decoding comes after splitting, so an escaped '&' or '=' stays in its value:
            // "a=1%262" gives "1&2". Without '=' the whole pair is the name and the value is
            // empty.
            std::string key = urlDecode(pair.substr(0, eq));
            std::string value = eq == std::string_view::npos ? std::string() : urlDecode(pair.substr(eq + 1));
            out.emplace(std::move(key), std::move(value));
        }
        start = amp + 1;
    }
    return true;
}

Fields::Fields(std::multimap<std::string, std::string> params) : params_(std::move(params)) {}

bool Fields::has(std::string_view name) const { return params_.count(std::string(name)) > 0; }

// An absent name gives nullopt, but a repeated one throws, so no accessor has to choose between
// two values.
std::optional<std::string> Fields::raw(std::string_view name) const {
    auto [lo, hi] = params_.equal_range(std::string(name));
    if (lo == hi) return std::nullopt;
    if (std::next(lo) != hi) throw FieldError(std::string(name), "given more than once");
    return lo->second;
}

std::optional<std::string> Fields::optText(std::string_view name, std::size_t maxLen, TextKind kind) const {
    auto v = raw(name);
    if (!v) return std::nullopt;
    if (v->size() > maxLen) throw FieldError(std::string(name), "too long");
    if (!textFits(*v, kind)) throw FieldError(std::string(name), "holds characters it may not hold");
    return v;
}

std::string Fields::text(std::string_view name, std::size_t maxLen, TextKind kind) const {
    auto v = optText(name, maxLen, kind);
    if (!v) throw FieldError(std::string(name), "missing");
    return *v;
}

// Only an absent field is unset here; a present but empty one throws, unlike in number(). Both
// bounds are inclusive.
std::optional<std::int64_t> Fields::optInteger(std::string_view name, std::int64_t lo, std::int64_t hi) const {
    auto v = raw(name);
    if (!v) return std::nullopt;
    auto n = parseInteger(*v);
    if (!n) throw FieldError(std::string(name), "not a whole number");
    if (*n < lo || *n > hi) throw FieldError(std::string(name), "out of range");
    return n;
}

std::int64_t Fields::integer(std::string_view name, std::int64_t lo, std::int64_t hi) const {
    auto v = optInteger(name, lo, hi);
    if (!v) throw FieldError(std::string(name), "missing");
    return *v;
}

std::optional<double> Fields::number(std::string_view name, double lo, double hi) const {
    auto v = raw(name);
    if (!v || v->empty() || *v == "NaN" || *v == "null") return std::nullopt;
    if (v->size() > 32) throw FieldError(std::string(name), "too long");
    // This keeps out forms that strtod would take, such as leading spaces, hexadecimal and "inf".
    for (char c : *v) {
        bool ok = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
        if (!ok) throw FieldError(std::string(name), "not a number");
    }
    char* end = nullptr;
    std::string copy = *v;
    double d = std::strtod(copy.c_str(), &end);
    // "1-2" passes the character test but strtod stops at the '-', and "1e999" overflows to
    // infinity; both are refused here.
    if (end != copy.c_str() + copy.size() || !std::isfinite(d))
        throw FieldError(std::string(name), "not a number");
    if (d < lo || d > hi) throw FieldError(std::string(name), "out of range");
    return d;
}

bool Fields::flag(std::string_view name, bool fallback) const {
    auto v = raw(name);
    if (!v) return fallback;
    if (*v == "true" || *v == "1") return true;
    if (*v == "false" || *v == "0") return false;
    throw FieldError(std::string(name), "not true or false");
}

std::vector<std::int64_t> Fields::idList(std::string_view name, std::size_t maxCount, bool required) const {
    auto v = raw(name);
    if (!v) {
        if (required) throw FieldError(std::string(name), "missing");
        return {};
    }
    // 20 characters for the longest number and one for its comma: a maxCount of 3 allows 63. This
    // bounds the work before any parsing.
    if (v->size() > maxCount * 21) throw FieldError(std::string(name), "too long");
    auto list = parseIdList(*v, maxCount);
    if (!list) throw FieldError(std::string(name), "not a list of whole numbers");
    return *list;
}

} // namespace svs

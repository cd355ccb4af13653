/*
 * Keeps name/value pairs in a plain vector, so order and repeated names survive, and turns them to
 * and from form-encoded text. Lookups scan from the front, so the first field of a name is the one
 * that get and valueOr see. encode escapes names and values before joining them, and decode splits
 * before it unescapes, so a '&' or '=' inside a value is not taken for a separator. textOf(double)
 * also gives JsonValue its number layout.
 */
#include "rt/data/FormFields.h"

#include "rt/data/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rt {

namespace {

bool keptAsIs(unsigned char c) {
    // Spelled-out ranges keep the result independent of the locale, which isalnum would follow.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

FormFields& FormFields::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
    return *this;
}

FormFields& FormFields::set(std::string name, std::string value) {
    // Setting a to 9 in a=1, b=2, a=3 gives a=9, b=2: the first match keeps its place and the
    // later one is left out.
    bool placed = false;
    std::vector<Field> kept;
    kept.reserve(fields_.size() + 1);
    for (auto& f : fields_) {
        if (f.first != name) {
            kept.push_back(std::move(f));
        } else if (!placed) {
            // Copied, not moved: name is still compared with the fields that follow.
            kept.emplace_back(name, value);
            placed = true;
        }
    }
    if (!placed) kept.emplace_back(std::move(name), std::move(value));
    fields_ = std::move(kept);
    return *this;
}

bool FormFields::has(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.first == name) return true;
    return false;
}

std::optional<std::string> FormFields::get(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.first == name) return f.second;
    return std::nullopt;
}

std::string FormFields::valueOr(std::string_view name, std::string fallback) const {
    auto v = get(name);
    // The fallback serves only a missing name; a field with an empty value gives the empty string.
    return v ? *v : std::move(fallback);
}

std::vector<std::string> FormFields::getAll(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (f.first == name) out.push_back(f.second);
    return out;
}

std::string FormFields::escape(std::string_view raw) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size() * 3 / 2);
    for (char ch : raw) {
        // Bytes from 0x80 up must be unsigned here, or the shift below could give a negative index
        // into hex.
        auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FormFields::unescape(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        // A literal plus arrives as %2B, since escape does not keep '+', so a bare one can only
        // mean a space.
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
                   hexValue(encoded[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, which is '+'. The result is not scanned again, so
            // "%2541" becomes "%41" and not "A".
            out.push_back(static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string FormFields::encode() const {
    std::string out;
    for (const auto& f : fields_) {
        // Once a field is written, out holds at least its '=', so this test works even when the
        // first name and value are empty.
        if (!out.empty()) out.push_back('&');
        out += escape(f.first);
        out.push_back('=');
        out += escape(f.second);
    }
    return out;
}

FormFields FormFields::decode(std::string_view text) {
    FormFields out;
    for (std::string_view part : splitViews(text, '&', EmptyFields::Drop)) {
        // Only the first '=' divides: "a=b=c" is the name "a" with the value "b=c".
        std::size_t eq = part.find('=');
        if (eq == std::string_view::npos)
            out.add(unescape(part), std::string());
        else
            out.add(unescape(part.substr(0, eq)), unescape(part.substr(eq + 1)));
    }
    return out;
}

std::string FormFields::textOf(std::int64_t value) { return std::to_string(value); }

std::string FormFields::textOf(bool value) { return value ? "true" : "false"; }

// The shortest digits that read back as the same double, laid out as script
// engines print numbers: plain decimals from 1e-6 up to 1e21, exponent form outside.
std::string FormFields::textOf(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";

    char buf[64];
    // Without a precision, to_chars writes the fewest digits that round-trip. The sign is left off
    // here and put back below.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci is "d[.ddd]e[+-]xx".
    std::size_t e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    int exp10 = std::atoi(sci.c_str() + e + 1);
    int k = int(digits.size());
    // 1.25 gives "1.25e+00", so digits "125", k = 3, n = 1; 1500 gives digits "15", k = 2, n = 4.
    int n = exp10 + 1; // position of the decimal point counted from the first digit

    std::string out = value < 0 ? "-" : "";
    // A whole number, padded with n - k zeros: "15" with n = 4 becomes "1500".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n));
        out.push_back('.');
        out += digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.004 has digits "4" and n = -2, so two zeros go in after the point.
        out += "0.";
        out.append(std::size_t(-n), '0');
        out += digits;
    } else {
        // 1e21 has n = 22 and prints as "1e+21"; 1.5e-7 has n = -6 and prints as "1.5e-7".
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

} // namespace rt

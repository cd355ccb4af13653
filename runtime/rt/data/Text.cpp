/*
 * Changes case, trims and splits text byte by byte. Trimming and splitViews() answer views into
 * the caller's text, which must outlive them; trim() and split() run the same code and then copy
 * the result into strings of their own.
 */
#include "rt/data/Text.h"

namespace rt {

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toLower(c);
    return out;
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toUpper(c);
    return out;
}

std::string_view trimmedStart(std::string_view s, std::string_view blanks) {
    auto b = s.find_first_not_of(blanks);
    return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view trimmedEnd(std::string_view s, std::string_view blanks) {
    auto e = s.find_last_not_of(blanks);
    // The index of the last kept byte plus one is the length: for "ab  " e is 1 and two bytes
    // stay.
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view trimmed(std::string_view s, std::string_view blanks) {
    return trimmedEnd(trimmedStart(s, blanks), blanks);
}

std::string trim(std::string_view s, std::string_view blanks) { return std::string(trimmed(s, blanks)); }

std::vector<std::string_view> splitViews(std::string_view s, char sep, EmptyFields empty) {
    std::vector<std::string_view> out;
    // Without this, Keep would answer one empty field for an empty text.
    if (s.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        std::string_view field = s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!field.empty() || empty == EmptyFields::Keep) out.push_back(field);
        if (at == std::string_view::npos) return out;
        // After a trailing separator start equals s.size(), which substr() still accepts, so "a,"
        // ends with an empty field.
        start = at + 1;
    }
}

std::vector<std::string> split(std::string_view s, char sep, EmptyFields empty) {
    auto views = splitViews(s, sep, empty);
    return {views.begin(), views.end()};
}

} // namespace rt

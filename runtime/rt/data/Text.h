#pragma once
// Text helpers for every reader of the program: ASCII case, blanks and
// fields. Text is taken as bytes: only the ASCII letters change case, and
// every other byte (UTF-8 sequences included) is kept as it is, whatever the
// C library's locale says.
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Spaces, tabs and line ends.
inline constexpr std::string_view kBlanks = " \t\r\n";
// What the C library's isspace counts in the "C" locale: kBlanks, the
// vertical tab and the form feed.
inline constexpr std::string_view kSpaces = " \t\r\n\v\f";

// One byte of kBlanks, of kSpaces (plain comparisons: the readers call these per byte).
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool isSpace(char c) { return isBlank(c) || c == '\v' || c == '\f'; }

inline char toLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline char toUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

// `s` without the bytes of `blanks` at its start, its end, or both.
std::string_view trimmedStart(std::string_view s, std::string_view blanks = kBlanks);
std::string_view trimmedEnd(std::string_view s, std::string_view blanks = kBlanks);
std::string_view trimmed(std::string_view s, std::string_view blanks = kBlanks);
// A copy of trimmed(s, blanks).
std::string trim(std::string_view s, std::string_view blanks = kBlanks);

enum class EmptyFields { Keep, Drop };
// The fields of `s` between the separators. An empty text has no fields.
// Otherwise, with Keep, n separators make n + 1 fields ("a,,b," gives "a",
// "", "b" and ""); with Drop the empty ones are left out. The views point
// into `s`.
std::vector<std::string_view> splitViews(std::string_view s, char sep, EmptyFields empty = EmptyFields::Keep);
std::vector<std::string> split(std::string_view s, char sep, EmptyFields empty = EmptyFields::Keep);

} // namespace rt

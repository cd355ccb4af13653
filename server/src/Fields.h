#pragma once
// Checked access to the fields of a request (query and form body).
//
// Every accessor checks type and length and throws FieldError on a bad or
// missing value; the script table turns that into the script's own error
// reply.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svs {

class FieldError : public std::runtime_error {
public:
    FieldError(std::string field, const std::string& reason)
        : std::runtime_error(field + ": " + reason), field_(std::move(field)) {}
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

// What characters a text field may hold.
enum class TextKind {
    Line,   // any printable text without control characters
    Lines,  // printable text that may also hold line breaks and tabs (logs)
    Key,    // letters, digits, '_', '-', '.'
    Digits, // decimal digits only
};

class Fields {
public:
    // Fields as name -> values (a name given twice is refused on access).
    explicit Fields(std::multimap<std::string, std::string> params);

    bool has(std::string_view name) const;

    std::string text(std::string_view name, std::size_t maxLen, TextKind kind = TextKind::Line) const;
    std::optional<std::string> optText(std::string_view name, std::size_t maxLen,
                                       TextKind kind = TextKind::Line) const;

    std::int64_t integer(std::string_view name, std::int64_t lo, std::int64_t hi) const;
    std::optional<std::int64_t> optInteger(std::string_view name, std::int64_t lo, std::int64_t hi) const;

    // A decimal number; "NaN" (and an empty value) mean unset.
    std::optional<double> number(std::string_view name, double lo, double hi) const;

    // "true"/"false" or "1"/"0"; absent gives the fallback.
    bool flag(std::string_view name, bool fallback = false) const;

    // Whole numbers joined by ","; "" gives an empty list.
    std::vector<std::int64_t> idList(std::string_view name, std::size_t maxCount, bool required = true) const;

    // The raw value when present exactly once.
    std::optional<std::string> raw(std::string_view name) const;

private:
    std::multimap<std::string, std::string> params_;
};

// Parses a whole number with nothing else around it.
std::optional<std::int64_t> parseInteger(std::string_view text);
// Parses "a,b,c" into whole numbers; nullopt when any piece is not one.
std::optional<std::vector<std::int64_t>> parseIdList(std::string_view text, std::size_t maxCount);
bool textFits(std::string_view text, TextKind kind);
// Adds the fields of an application/x-www-form-urlencoded body; false (and
// stops) when it holds more than `maxFields`.
bool parseUrlEncoded(std::string_view body, std::multimap<std::string, std::string>& out,
                     std::size_t maxFields = static_cast<std::size_t>(-1));

} // namespace svs

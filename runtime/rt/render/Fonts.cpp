/*
 * Turns a font name from the art into a family and style to draw with. The name is folded to a
 * plain spelling, looked up by exact match in a constant table, and given regular DejaVu Sans when
 * no row fits, so every name gets an answer. Nothing here changes at run time, so calls depend on
 * no order.
 */
#include "rt/render/Fonts.h"

#include "rt/data/Text.h"

#include <string_view>

namespace rt {

namespace {

struct TableEntry {
    // Has to be spelt just as normaliseFontName would return it, because the lookup compares whole
    // strings: a key with a capital or an underscore could never match.
    std::string_view name; // normalised
    std::string_view family;
    FontWeight weight;
    bool italic;
    bool condensed;
};

// The art's font names and what stands in for them.
constexpr TableEntry kTable[] = {
    {"arial", "Liberation Sans", FontWeight::Regular, false, false},
    {"arial bold", "Liberation Sans", FontWeight::Bold, false, false},
    {"arial italic", "Liberation Sans", FontWeight::Regular, true, false},
    {"arial black", "Liberation Sans", FontWeight::Bold, false, false},
    {"arial narrow", "Liberation Sans Narrow", FontWeight::Regular, false, true},
    {"arial narrow bold", "Liberation Sans Narrow", FontWeight::Bold, false, true},
    {"helvetica", "Liberation Sans", FontWeight::Regular, false, false},
    {"sans", "Liberation Sans", FontWeight::Regular, false, false},
    {" sans", "Liberation Sans", FontWeight::Regular, false, false},
    {"verdana", "DejaVu Sans", FontWeight::Regular, false, false},
    {"tahoma", "DejaVu Sans", FontWeight::Regular, false, false},
    {"frankfurter", "DejaVu Sans", FontWeight::Bold, false, false},
    {"agent orange", "DejaVu Sans", FontWeight::Bold, false, true},
    {"gill sans", "DejaVu Sans", FontWeight::Regular, false, false},
    {"gill sans bold", "DejaVu Sans", FontWeight::Bold, false, false},
    {"gill sans light", "DejaVu Sans", FontWeight::Light, false, false},
    {"times new roman", "Liberation Serif", FontWeight::Regular, false, false},
    {"times", "Liberation Serif", FontWeight::Regular, false, false},
    {"serif", "Liberation Serif", FontWeight::Regular, false, false},
    {" serif", "Liberation Serif", FontWeight::Regular, false, false},
    {"georgia", "DejaVu Serif", FontWeight::Regular, false, false},
    {"courier new", "Liberation Mono", FontWeight::Regular, false, false},
    {"courier", "Liberation Mono", FontWeight::Regular, false, false},
    {" typewriter", "Liberation Mono", FontWeight::Regular, false, false},
};

} // namespace

std::string normaliseFontName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    bool lastSpace = false;
    for (char ch : name) {
        // "Arial__Narrow-" becomes "arial narrow": the second underscore is skipped and the
        // trailing space is trimmed below. A name made only of separators ends as one space, and
        // an empty name stays empty.
        char c = (ch == '_' || ch == '-' || isSpace(ch)) ? ' ' : toLower(ch);
        // Runs of separators count as one; a leading one is kept ("_sans").
        if (c == ' ' && lastSpace) continue;
        lastSpace = c == ' ';
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == ' ') out.pop_back();
    return out;
}

FontMapping mapFontName(const std::string& name) {
    std::string key = normaliseFontName(name);
    // The first equal key ends the scan, so a second row with the same name further down would
    // have no effect.
    for (const auto& e : kTable)
        if (e.name == key) return {std::string(e.family), e.weight, e.italic, e.condensed};
    return {"DejaVu Sans", FontWeight::Regular, false, false};
}

} // namespace rt

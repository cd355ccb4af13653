#pragma once
// The small HTML subset of text fields: b, i, u, br, p (align), font (face,
// size, color) and the entities &amp; &lt; &gt; &quot; &apos; &nbsp; &#N;
// &#xN;. Other tags are dropped (their text stays, as plain text); nothing
// in the markup is ever run or loaded. Malformed markup is read as far as it
// makes sense: a stray '<' is text, unclosed tags close at the end.
#include "rt/display/TextField.h"

#include <string>
#include <vector>

namespace rt {

class HtmlText {
public:
    struct Parsed {
        std::u32string chars;              // '\n' between paragraphs and at <br>
        std::vector<TextFormat> formats;   // one per character, `base` merged with the tags
    };
    static Parsed parse(const std::string& html, const TextFormat& base);
    // Characters with their formats back to markup that parse reads again.
    static std::string serialise(const std::u32string& chars, const std::vector<const TextFormat*>& formats);

    static constexpr std::size_t kMaxNesting = 64;
};

} // namespace rt

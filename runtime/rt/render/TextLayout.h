#pragma once
// Lines of a text field: glyphs and advances measured with Cairo's scaled
// fonts (no hinting, so the same fonts give the same metrics everywhere),
// paragraphs broken at '\n', words wrapped at spaces (long words at
// characters), lines aligned in the box, and the glyphs placed for drawing.
#include "rt/display/TextField.h"
#include "rt/render/FontRegistry.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// A resolved format: the font to draw with and the rest of the format.
struct TextStyle {
    ScaledFontRef font;
    FontMetrics metrics;
    std::uint32_t color = 0;
    bool underline = false;
    double size = 12;
    double letterSpacing = 0;
    double leading = 0;
    TextAlign align = TextAlign::Left;
};

class TextLayout {
public:
    struct Run {
        int style = 0;
        int begin = 0, end = 0;             // characters
        std::vector<cairo_glyph_t> glyphs;  // field-local, first line at the top
        double x0 = 0, x1 = 0, baseline = 0;
    };
    struct Line {
        int begin = 0, end = 0; // characters on the line, without the '\n' ending it
        double width = 0;       // without trailing spaces
        double ascent = 0, descent = 0, leading = 0;
        double top = 0;         // from the top of the text
        double x = 0;           // field-local left of the line
        std::vector<Run> runs;
        double height() const { return ascent + descent; }
    };

    // `styleOf` gives each character's entry in `styles`; `emptyStyle` sizes
    // an empty field's one line. wrapWidth <= 0 with wrap means one
    // character a line at most, never an endless loop.
    void build(const std::u32string& chars, const std::vector<std::uint16_t>& styleOf,
               const std::vector<TextStyle>& styles, int emptyStyle, bool wrap, double wrapWidth);
    // Aligns each line within `avail` pixels and places glyphs, offset by the gutter.
    void place(const std::u32string& chars, const std::vector<std::uint16_t>& styleOf,
               const std::vector<TextStyle>& styles, double avail, double gutter);

    const std::vector<Line>& lines() const { return lines_; }
    double textWidth() const { return textWidth_; }
    double textHeight() const { return textHeight_; }

    int lineAt(int charIndex) const;
    // Field-local x of the caret before `charIndex` (scroll not applied).
    double caretX(int charIndex) const;
    // The character boundary nearest a field-local point (text top at `top`).
    int indexAt(double x, double y, double top) const;

private:
    std::vector<double> pos_;          // per character: x from its line's start
    std::vector<double> adv_;          // per character advance, letter spacing included
    std::vector<unsigned long> glyph_; // per character glyph index
    std::vector<Line> lines_;
    double textWidth_ = 0, textHeight_ = 0;
};

} // namespace rt

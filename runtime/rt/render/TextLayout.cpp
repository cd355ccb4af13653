/*
 * Turns styled text into positioned lines and answers caret and hit questions about them. build
 * measures each character and breaks the text into lines; place then aligns those lines and fills
 * their glyph runs, so it must follow build with the same text and styles. The queries read the
 * lines and per-character arrays that these two leave behind, and x positions count only after
 * place. Positions in pos_ are relative to the line's start, which lets place move a line without
 * measuring again.
 */
#include "rt/render/TextLayout.h"

#include "rt/render/Utf8.h"

#include <algorithm>

namespace rt {

namespace {

// Control characters draw as spaces (a font's glyph for them is a box).
char32_t shown(char32_t c) { return (c < 0x20 || c == 0x7F) ? U' ' : c; }

} // namespace

// Needs at least one style, and an entry in styleOf for each character. Newlines keep a zero
// advance and belong to no line's range.
void TextLayout::build(const std::u32string& chars, const std::vector<std::uint16_t>& styleOf,
                       const std::vector<TextStyle>& styles, int emptyStyle, bool wrap, double wrapWidth) {
    const int n = int(chars.size());
    pos_.assign(n, 0);
    adv_.assign(n, 0);
    glyph_.assign(n, 0);
    lines_.clear();
    auto styleAt = [&](int i) -> const TextStyle& {
        int s = i >= 0 && i < int(styleOf.size()) ? styleOf[i] : emptyStyle;
        return styles[std::size_t(std::clamp(s, 0, int(styles.size()) - 1))];
    };

    // Glyphs and advances, one run of a style at a time.
    std::string utf8;
    for (int b = 0; b < n;) {
        if (chars[b] == '\n') {
            ++b;
            continue;
        }
        int e = b;
        while (e < n && chars[e] != '\n' && styleOf[e] == styleOf[b]) ++e;
        const TextStyle& st = styleAt(b);
        cairo_scaled_font_t* sf = st.font.get();
        utf8.clear();
        for (int k = b; k < e; ++k) Utf8::append(utf8, shown(chars[k]));
        cairo_glyph_t* glyphs = nullptr;
        int ng = 0;
        // The glyph count must equal the character count, since glyph k is stored for character b
        // + k; a mismatch falls back to the loop below.
        bool ok = sf && cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.data(), int(utf8.size()), &glyphs, &ng, nullptr,
                                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                  ng == e - b;
        if (ok) {
            for (int k = 0; k < ng; ++k) {
                glyph_[b + k] = glyphs[k].index;
                double a;
                // An advance is the distance to the next glyph: glyphs at 0, 7 and 15 give 7 and
                // 8. The last has no neighbour, so its own extents are used.
                if (k + 1 < ng) {
                    a = glyphs[k + 1].x - glyphs[k].x;
                } else {
                    cairo_text_extents_t ext;
                    cairo_scaled_font_glyph_extents(sf, &glyphs[k], 1, &ext);
                    a = ext.x_advance;
                }
                adv_[b + k] = a + st.letterSpacing;
            }
        }
        if (glyphs) cairo_glyph_free(glyphs);
        if (!ok && sf) {
            // One character at a time: slower, same result.
            for (int k = b; k < e; ++k) {
                std::string one;
                Utf8::append(one, shown(chars[k]));
                cairo_glyph_t* g = nullptr;
                int c = 0;
                if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, one.data(), int(one.size()), &g, &c, nullptr, nullptr,
                                                     nullptr) == CAIRO_STATUS_SUCCESS &&
                    c > 0) {
                    cairo_text_extents_t ext;
                    cairo_scaled_font_glyph_extents(sf, g, 1, &ext);
                    glyph_[k] = g[0].index;
                    adv_[k] = ext.x_advance + st.letterSpacing;
                }
                if (g) cairo_glyph_free(g);
            }
        }
        b = e;
    }

    auto addLine = [&](int b, int e) {
        Line line;
        line.begin = b;
        line.end = e;
        double x = 0, width = 0;
        for (int k = b; k < e; ++k) {
            pos_[k] = x;
            x += adv_[k];
            // Trailing spaces move x but not the width, so they do not shift aligned text:
            // advances 10, 10 and a space of 5 give width 20.
            if (chars[k] != ' ') width = x;
        }
        line.width = width;
        if (b == e) {
            // An empty line takes its height from its newline, at the very end from the character
            // before, and in an empty text from emptyStyle.
            const TextStyle& st = styleAt(e < n ? e : (e > 0 ? e - 1 : -1));
            line.ascent = st.metrics.ascent;
            line.descent = st.metrics.descent;
            line.leading = st.leading;
        } else {
            for (int k = b; k < e; ++k) {
                const TextStyle& st = styleAt(k);
                line.ascent = std::max(line.ascent, st.metrics.ascent);
                line.descent = std::max(line.descent, st.metrics.descent);
                line.leading = std::max(line.leading, st.leading);
            }
        }
        lines_.push_back(std::move(line));
    };

    // Each pass handles one paragraph. Empty text gives one empty line, and a final newline gives
    // an extra one, so the caret has a place to stand.
    for (int p = 0;;) {
        int pend = p;
        while (pend < n && chars[pend] != '\n') ++pend;
        if (!wrap || p == pend) {
            addLine(p, pend);
        } else {
            for (int s = p; s < pend;) {
                double w = 0;
                int lastBreak = -1, i = s;
                for (; i < pend; ++i) {
                    bool space = chars[i] == ' ';
                    // Spaces may hang past the edge, and the i > s test puts at least one
                    // character on each line, so the loop moves on even when wrapWidth is tiny.
                    if (!space && i > s && w + adv_[i] > wrapWidth) break;
                    w += adv_[i];
                    if (space) lastBreak = i + 1;
                }
                if (i >= pend) {
                    addLine(s, pend);
                    break;
                }
                // Breaks after the last space if there is one, otherwise inside the word. With "ab
                // cd" at 10 a character and width 35, c would reach 40, so the lines are "ab " and
                // "cd".
                int e = lastBreak > s ? lastBreak : i;
                addLine(s, e);
                s = e;
            }
        }
        if (pend >= n) break;
        p = pend + 1;
    }

    double top = 0;
    textWidth_ = 0;
    for (auto& l : lines_) {
        l.top = top;
        top += l.height() + l.leading;
        textWidth_ = std::max(textWidth_, l.width);
    }
    // Leading separates lines, so the last line's is left out: two lines of height 12 and leading
    // 2 give 26, not 28.
    textHeight_ = lines_.empty() ? 0 : top - lines_.back().leading;
}

// Can be called again after one build, for example with another width, because each line's x and
// runs are set anew.
void TextLayout::place(const std::u32string& chars, const std::vector<std::uint16_t>& styleOf,
                       const std::vector<TextStyle>& styles, double avail, double gutter) {
    auto styleIndex = [&](int i) {
        int s = i >= 0 && i < int(styleOf.size()) ? styleOf[i] : 0;
        return std::clamp(s, 0, int(styles.size()) - 1);
    };
    const int n = int(chars.size());
    for (auto& l : lines_) {
        // An empty last line begins at n and uses the last character's style; empty text falls
        // back to the first style.
        int first = l.begin < n ? l.begin : n - 1;
        TextAlign align = first >= 0 ? styles[styleIndex(first)].align : styles.empty() ? TextAlign::Left
                                                                                         : styles[0].align;
        double x = gutter;
        // With gutter 2, avail 200 and width 80, a centred line starts at 62 and a right-aligned
        // one at 122.
        if (align == TextAlign::Center) x += (avail - l.width) / 2;
        else if (align == TextAlign::Right) x += avail - l.width;
        l.x = x;
        l.runs.clear();
        const double baseline = gutter + l.top + l.ascent;
        for (int b = l.begin; b < l.end;) {
            int e = b;
            while (e < l.end && styleOf[e] == styleOf[b]) ++e;
            Run r;
            r.style = styleIndex(b);
            r.begin = b;
            r.end = e;
            r.baseline = baseline;
            // The run's extent includes its spaces, though no glyphs are stored for them.
            r.x0 = x + pos_[b];
            r.x1 = x + pos_[e - 1] + adv_[e - 1];
            r.glyphs.reserve(std::size_t(e - b));
            for (int k = b; k < e; ++k)
                if (chars[k] != ' ') r.glyphs.push_back({glyph_[k], x + pos_[k], baseline});
            l.runs.push_back(std::move(r));
            b = e;
        }
    }
}

int TextLayout::lineAt(int charIndex) const {
    if (lines_.empty()) return 0;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), charIndex,
                               [](int ci, const Line& l) { return ci < l.begin; });
    if (it == lines_.begin()) return 0;
    return int(it - lines_.begin()) - 1;
}

double TextLayout::caretX(int charIndex) const {
    if (lines_.empty()) return 0;
    const Line& l = lines_[std::size_t(lineAt(charIndex))];
    if (charIndex >= l.begin && charIndex < l.end) return l.x + pos_[std::size_t(charIndex)];
    // At a newline or the end of the text the caret stands after the last character, trailing
    // spaces included.
    if (l.end > l.begin) return l.x + pos_[std::size_t(l.end - 1)] + adv_[std::size_t(l.end - 1)];
    return l.x;
}

// A y above the text picks the first line and one below it the last; `top` is where the first line
// starts in the caller's coordinates.
int TextLayout::indexAt(double x, double y, double top) const {
    if (lines_.empty()) return 0;
    std::size_t li = lines_.size() - 1;
    for (std::size_t k = 0; k < lines_.size(); ++k)
        if (y < top + lines_[k].top + lines_[k].height() + lines_[k].leading) {
            li = k;
            break;
        }
    const Line& l = lines_[li];
    // The middle of a character decides: one at 10 with advance 8 gives its own index for x 13 and
    // the next for x 15.
    for (int k = l.begin; k < l.end; ++k)
        if (x < l.x + pos_[std::size_t(k)] + adv_[std::size_t(k)] / 2) return k;
    return l.end;
}

} // namespace rt

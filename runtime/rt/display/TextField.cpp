/*
 * Keeps formatted, editable text in a box, lays it out and draws it. chars_ holds one code point
 * per entry, fmtOf_ runs parallel to it with indexes into fmts_, and text_ is the same text in
 * UTF-8. Changes to text, formats or wrapping reset layout_; update() then builds it again, fits
 * the box when auto-size is on and clamps the scroll, while readers that find no layout call
 * relayout() themselves. Typed keys come through handleKey(), which edits, scrolls to the caret
 * and then sends CHANGE.
 */
#include "rt/display/TextField.h"

#include "rt/display/Stage.h"
#include "rt/render/FontRegistry.h"
#include "rt/render/HtmlText.h"
#include "rt/render/TextLayout.h"
#include "rt/render/Utf8.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace rt {

namespace {

// Space between the box and the text on each side.
constexpr double kGutter = 2;
constexpr std::uint32_t kSelectionColor = 0xB4D5FE;

// Cairo wants each channel from 0 to 1: 0xFF8000 becomes 1, about 0.5, and 0.
void setRgb(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Turns "a\r\nb\rc" into "a\nb\nc" and drops null characters, so that later code need only look
// for '\n'. The result can be shorter than the input.
std::u32string normaliseNewlines(const std::u32string& in) {
    std::u32string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
        } else if (in[i] != 0) {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Needed ahead of std::clamp, which lets a NaN through unchanged.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

// Fields set in o win and unset ones keep this format's value: bold size 12 merged with a bare
// size 20 gives bold size 20.
TextFormat TextFormat::merged(const TextFormat& o) const {
    TextFormat r = *this;
    if (o.font) r.font = o.font;
    if (o.size) r.size = o.size;
    if (o.bold) r.bold = o.bold;
    if (o.italic) r.italic = o.italic;
    if (o.underline) r.underline = o.underline;
    if (o.color) r.color = o.color;
    if (o.leading) r.leading = o.leading;
    if (o.align) r.align = o.align;
    if (o.letterSpacing) r.letterSpacing = o.letterSpacing;
    return r;
}

// Everything derived from the text and its formats. It is thrown away as a whole when either
// changes, and the measured ink goes with it.
struct TextField::Layout {
    std::vector<TextStyle> styles; // one per entry of fmts_, then the default format's
    std::u32string shown;          // the characters drawn (stars for a password)
    TextLayout text;
    std::optional<Rectangle> ink;  // the glyphs' extent, measured when first asked
};

// Sets every field, so anything merged over it can be dereferenced without a check, as relayout()
// does.
TextFormat TextField::builtinFormat() {
    TextFormat f;
    f.font = "Times New Roman";
    f.size = 12;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.color = 0x000000;
    f.leading = 0;
    f.align = TextAlign::Left;
    f.letterSpacing = 0;
    return f;
}

TextField::TextField() : defaultFormat_(builtinFormat()) {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &TextField::onMouseDown);
}

TextField::~TextField() = default;

// ---- Characters and formats --------------------------------------------------

std::uint16_t TextField::formatId(const TextFormat& f) {
    // Equal formats share one id, which lets runs() compare ids instead of whole formats.
    for (std::size_t i = 0; i < fmts_.size(); ++i)
        if (fmts_[i] == f) return std::uint16_t(i);
    if (fmts_.size() >= 0xFFFF) {
        // Too many distinct formats: keep only those in use.
        std::vector<TextFormat> used;
        // Ids are renumbered in order of first use: characters with ids 5, 9, 5 end up with 0, 1,
        // 0. Styles in an existing layout still follow the old numbers, so callers must reset
        // layout_ afterwards.
        std::vector<int> remap(fmts_.size(), -1);
        for (auto& id : fmtOf_) {
            if (remap[id] < 0) {
                remap[id] = int(used.size());
                used.push_back(fmts_[id]);
            }
            id = std::uint16_t(remap[id]);
        }
        fmts_ = std::move(used);
        for (std::size_t i = 0; i < fmts_.size(); ++i)
            if (fmts_[i] == f) return std::uint16_t(i);
    }
    fmts_.push_back(f);
    return std::uint16_t(fmts_.size() - 1);
}

// The reference may point into fmts_, so it mustn't be kept across a formatId() call, which can
// move that storage.
const TextFormat& TextField::formatOf(int index) const {
    if (index >= 0 && index < int(fmtOf_.size())) return fmts_[fmtOf_[std::size_t(index)]];
    return defaultFormat_;
}

// New text continues the format of the character before it. At the very start it takes that of the
// first character, and in an empty field the default.
TextFormat TextField::insertionFormat(int at) const {
    if (chars_.empty()) return builtinFormat().merged(defaultFormat_);
    if (at > 0) return formatOf(at - 1);
    return formatOf(0);
}

// To be called after each change to chars_. It brings text_ and the four caret and selection
// positions back in line, but leaves the new layout and box size to update().
void TextField::syncText() {
    text_ = Utf8::encode(chars_);
    int len = int(chars_.size());
    caret_ = std::clamp(caret_, 0, len);
    selBegin_ = std::clamp(selBegin_, 0, len);
    selEnd_ = std::clamp(selEnd_, 0, len);
    anchor_ = std::clamp(anchor_, 0, len);
    layout_.reset();
    markChanged();
}

// formats must hold one entry per character. The old format table is dropped first, so ids start
// again from 0.
void TextField::setChars(std::u32string chars, std::vector<TextFormat> formats) {
    chars_ = std::move(chars);
    fmts_.clear();
    fmtOf_.resize(chars_.size());
    for (std::size_t i = 0; i < chars_.size(); ++i) fmtOf_[i] = formatId(formats[i]);
    syncText();
    update();
}

// Leaves update() to the caller, so that appendText() can put the caret back first. The caret
// lands after the inserted text: putting "XY\r\nZ" over 1..3 of "hello" gives "hXY\nZlo" with the
// caret at 5.
void TextField::replaceRange(int begin, int end, const std::u32string& with, const TextFormat& format) {
    int len = int(chars_.size());
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, begin, len);
    std::u32string clean = normaliseNewlines(with);
    std::uint16_t id = formatId(format);
    chars_.replace(std::size_t(begin), std::size_t(end - begin), clean);
    fmtOf_.erase(fmtOf_.begin() + begin, fmtOf_.begin() + end);
    fmtOf_.insert(fmtOf_.begin() + begin, clean.size(), id);
    // Counts the cleaned characters, not those passed in, since "\r\n" shrinks to one.
    caret_ = selBegin_ = selEnd_ = anchor_ = begin + int(clean.size());
    syncText();
}

// All the text takes the default format. The selection collapses to the old caret, cut to the new
// length: a caret at 8 goes to 5 in a text of five characters.
void TextField::setText(const std::string& t) {
    std::u32string chars = normaliseNewlines(Utf8::decode(t));
    TextFormat f = builtinFormat().merged(defaultFormat_);
    std::vector<TextFormat> formats(chars.size(), f);
    int keep = caret_;
    setChars(std::move(chars), std::move(formats));
    caret_ = selBegin_ = selEnd_ = anchor_ = std::min(keep, length());
}

void TextField::appendText(const std::string& t) {
    int len = length();
    TextFormat f = insertionFormat(len);
    // replaceRange() moves the caret and selection to the end, so they are saved here and put back
    // after it.
    int c = caret_, b = selBegin_, e = selEnd_;
    replaceRange(len, len, Utf8::decode(t), f);
    caret_ = c, selBegin_ = b, selEnd_ = e, anchor_ = b;
    update();
}

std::string TextField::htmlText() const {
    std::vector<const TextFormat*> formats(chars_.size());
    for (std::size_t i = 0; i < chars_.size(); ++i) formats[i] = &fmts_[fmtOf_[i]];
    return HtmlText::serialise(chars_, formats);
}

void TextField::setHtmlText(const std::string& html) {
    auto parsed = HtmlText::parse(html, builtinFormat().merged(defaultFormat_));
    int keep = caret_;
    setChars(std::move(parsed.chars), std::move(parsed.formats));
    caret_ = selBegin_ = selEnd_ = anchor_ = std::min(keep, length());
}

// Cuts the text wherever the format id changes: two bold characters followed by a plain one give
// two runs.
std::vector<TextField::Run> TextField::runs() const {
    std::vector<Run> out;
    for (std::size_t b = 0; b < chars_.size();) {
        std::size_t e = b;
        while (e < chars_.size() && fmtOf_[e] == fmtOf_[b]) ++e;
        out.push_back({Utf8::encode(chars_.data() + b, e - b), fmts_[fmtOf_[b]]});
        b = e;
    }
    return out;
}

// Characters already in the field keep their own formats; the default serves text set later and an
// empty field.
void TextField::setDefaultTextFormat(const TextFormat& f) {
    defaultFormat_ = defaultFormat_.merged(f);
    layout_.reset();
    update();
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    const int len = length();
    // A negative begin means the whole text, and a negative end just one character: 3 and -1
    // format the character at 3.
    if (begin < 0) begin = 0, end = len;
    else if (end < 0) end = begin + 1;
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, begin, len);
    if (begin == end) return;
    TextFormat charPart = f;
    charPart.align.reset();
    for (int i = begin; i < end; ++i) fmtOf_[std::size_t(i)] = formatId(formatOf(i).merged(charPart));
    if (f.align) {
        // Alignment belongs to whole paragraphs.
        int pb = begin, pe = end;
        while (pb > 0 && chars_[std::size_t(pb - 1)] != '\n') --pb;
        while (pe < len && chars_[std::size_t(pe)] != '\n') ++pe;
        // The paragraph's newline is aligned along with it. In "ab\ncd", formatting 1..2 aligns
        // 0..3, which is "ab" and its newline.
        if (pe < len) ++pe;
        TextFormat a;
        a.align = f.align;
        for (int i = pb; i < pe; ++i) fmtOf_[std::size_t(i)] = formatId(formatOf(i).merged(a));
    }
    layout_.reset();
    update();
}

// Returns only what the whole range shares: a field that differs anywhere in it comes back unset.
// An empty range gives the default format.
TextFormat TextField::getTextFormat(int begin, int end) const {
    const int len = length();
    if (begin < 0) begin = 0, end = len;
    else if (end < 0) end = begin + 1;
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, begin, len);
    if (begin == end) return builtinFormat().merged(defaultFormat_);
    TextFormat r = formatOf(begin);
    for (int i = begin + 1; i < end; ++i) {
        const TextFormat& f = formatOf(i);
        if (r.font != f.font) r.font.reset();
        if (r.size != f.size) r.size.reset();
        if (r.bold != f.bold) r.bold.reset();
        if (r.italic != f.italic) r.italic.reset();
        if (r.underline != f.underline) r.underline.reset();
        if (r.color != f.color) r.color.reset();
        if (r.leading != f.leading) r.leading.reset();
        if (r.align != f.align) r.align.reset();
        if (r.letterSpacing != f.letterSpacing) r.letterSpacing.reset();
    }
    return r;
}

std::uint32_t TextField::textColor() const {
    return chars_.empty() ? defaultFormat_.color.value_or(0) : formatOf(0).color.value_or(0);
}

// Recolours the existing characters as well as the default, keeping the low 24 bits.
void TextField::setTextColor(std::uint32_t c) {
    defaultFormat_.color = c & 0xFFFFFF;
    TextFormat f;
    f.color = c & 0xFFFFFF;
    for (std::size_t i = 0; i < chars_.size(); ++i) fmtOf_[i] = formatId(formatOf(int(i)).merged(f));
    layout_.reset();
    update();
}

int TextField::length() const { return int(chars_.size()); }

// ---- Layout ----------------------------------------------------------------

void TextField::relayout() const {
    auto lay = std::make_unique<Layout>();
    auto& fonts = FontRegistry::instance();
    auto resolve = [&](const TextFormat& given) {
        // The merge fills in unset fields, so the dereferences below always find a value.
        TextFormat f = builtinFormat().merged(given);
        TextStyle s;
        s.size = std::clamp(finiteOr(*f.size, 12), 1.0, 500.0);
        s.font = fonts.scaledFont(*f.font, *f.bold, *f.italic, s.size);
        s.metrics = fonts.metrics(s.font);
        s.color = *f.color & 0xFFFFFF;
        s.underline = *f.underline;
        s.letterSpacing = std::clamp(finiteOr(*f.letterSpacing, 0), -100.0, 100.0);
        s.leading = std::clamp(finiteOr(*f.leading, 0), -100.0, 1000.0);
        s.align = *f.align;
        return s;
    };
    lay->styles.reserve(fmts_.size() + 1);
    for (const auto& f : fmts_) lay->styles.push_back(resolve(f));
    lay->styles.push_back(resolve(defaultFormat_));
    // Index of the extra style pushed last, the default format's, for when no character supplies
    // one.
    const int emptyStyle = int(fmts_.size());
    // One star per character, with newlines kept, so fmtOf_ and caret positions fit the shown text
    // as they fit the real one.
    lay->shown = chars_;
    if (password_)
        for (auto& c : lay->shown)
            if (c != '\n') c = U'*';
    const double avail = std::max(0.0, boxW_ - 2 * kGutter);
    lay->text.build(lay->shown, fmtOf_, lay->styles, emptyStyle, wordWrap_, avail);
    lay->text.place(lay->shown, fmtOf_, lay->styles, avail, kGutter);
    layout_ = std::move(lay);
}

void TextField::update() {
    markChanged();
    if (!layout_) relayout();
    if (autoSize_ != AutoSize::None) {
        const double oldW = boxW_;
        // With word wrap on the width stays as set and only the height follows the text.
        if (!wordWrap_) {
            const double w = std::ceil(layout_->text.textWidth()) + 2 * kGutter;
            // Keeps the middle or right edge in place as the width changes: going from 100 to 60
            // at scale 1 moves x by 20 for Center and by 40 for Right. The scale turns box units
            // into the parent's.
            if (autoSize_ == AutoSize::Center) setX(x() + (oldW - w) / 2 * scaleX());
            else if (autoSize_ == AutoSize::Right) setX(x() + (oldW - w) * scaleX());
            boxW_ = w;
        }
        boxH_ = std::ceil(layout_->text.textHeight()) + 2 * kGutter;
        // The width changes only when wrapping is off, so the lines stay as built and only their
        // placement is done again.
        if (boxW_ != oldW) {
            const double avail = std::max(0.0, boxW_ - 2 * kGutter);
            layout_->text.place(layout_->shown, fmtOf_, layout_->styles, avail, kGutter);
        }
    }
    // A shorter text or a taller box may leave the old scroll position past the end.
    scrollV_ = std::clamp(scrollV_, 1, maxScrollV());
}

void TextField::setAutoSize(AutoSize a) {
    autoSize_ = a;
    update();
}

void TextField::setWordWrap(bool w) {
    wordWrap_ = w;
    layout_.reset();
    update();
}

// Negative and non-finite sizes become 0. With auto-size on, update() then replaces the height,
// and the width too unless the text wraps.
void TextField::setBoxSize(double w, double h) {
    boxW_ = std::max(0.0, finiteOr(w, 0));
    boxH_ = std::max(0.0, finiteOr(h, 0));
    layout_.reset();
    update();
}

double TextField::textWidth() const {
    if (!layout_) relayout();
    return layout_->text.textWidth();
}

double TextField::textHeight() const {
    if (!layout_) relayout();
    return layout_->text.textHeight();
}

int TextField::numLines() const {
    if (!layout_) relayout();
    return int(layout_->text.lines().size());
}

int TextField::maxScrollV() const {
    if (!layout_) relayout();
    const auto& lines = layout_->text.lines();
    if (lines.empty()) return 1;
    const double avail = boxH_ - 2 * kGutter;
    const double bottom = lines.back().top + lines.back().height();
    for (std::size_t s = 0; s < lines.size(); ++s)
        if (bottom - lines[s].top <= avail + 0.5) return int(s) + 1;
    // Even the last line alone is taller than the box, so scrolling may go as far as that line.
    return int(lines.size());
}

void TextField::setScrollV(int v) {
    int s = std::clamp(v, 1, maxScrollV());
    if (s != scrollV_) scrollV_ = s, markChanged();
}

void TextField::setDisplayAsPassword(bool p) {
    if (p == password_) return;
    password_ = p;
    // The characters shown are laid out again: stars, or the text itself.
    layout_.reset();
    update();
}

void TextField::keepCaretVisible() {
    if (!layout_) relayout();
    const auto& lines = layout_->text.lines();
    if (lines.empty()) return;
    const int li = layout_->text.lineAt(caret_);
    // scrollV_ counts from 1 and li from 0. A caret above the view makes its own line the top one.
    if (li + 1 < scrollV_) scrollV_ = li + 1, markChanged();
    const double avail = boxH_ - 2 * kGutter;
    const auto& l = lines[std::size_t(li)];
    const int before = scrollV_;
    while (scrollV_ < li + 1 && l.top + l.height() - lines[std::size_t(scrollV_ - 1)].top > avail + 0.5) ++scrollV_;
    if (scrollV_ != before) markChanged();
}

int TextField::charIndexAt(Point local) const {
    if (!layout_) relayout();
    const auto& lines = layout_->text.lines();
    // The layout is not scrolled itself, so the top of the first visible line is added to y. With
    // that line at 28, a press at y 5 looks up 33.
    double scrollTop = lines.empty() ? 0 : lines[std::size_t(std::min<int>(scrollV_, int(lines.size())) - 1)].top;
    return layout_->text.indexAt(local.x, local.y + scrollTop, kGutter);
}

// ---- Selection and editing -------------------------------------------------

void TextField::setSelection(int begin, int end) {
    const int len = length();
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, 0, len);
    // begin may lie after end: (7, 3) selects 3..7 with the anchor at 7 and the caret at 3.
    anchor_ = begin;
    caret_ = end;
    selBegin_ = std::min(begin, end);
    selEnd_ = std::max(begin, end);
    markChanged();
}

void TextField::replaceSelectedText(const std::string& t) {
    replaceRange(selBegin_, selEnd_, Utf8::decode(t), insertionFormat(selBegin_));
    update();
}

void TextField::moveCaret(int to, bool extend) {
    to = std::clamp(to, 0, length());
    if (extend) {
        // The first extending move fixes the anchor where the caret was; later ones keep it, so
        // the selection can shrink and grow on the other side.
        if (selBegin_ == selEnd_) anchor_ = caret_;
        selBegin_ = std::min(anchor_, to);
        selEnd_ = std::max(anchor_, to);
    } else {
        selBegin_ = selEnd_ = anchor_ = to;
    }
    caret_ = to;
    markChanged();
}

void TextField::insertTyped(const std::u32string& s) {
    std::u32string add = s;
    if (maxChars_ > 0) {
        // The selection is about to be replaced, so its characters don't count: with a limit of
        // 10, ten characters and three selected, there is room for three. A limit of 0 means none.
        const int room = maxChars_ - (length() - (selEnd_ - selBegin_));
        if (room <= 0) return;
        if (int(add.size()) > room) add.resize(std::size_t(room));
    }
    replaceRange(selBegin_, selEnd_, add, insertionFormat(selBegin_));
}

bool TextField::focused() const {
    const Stage* st = stage();
    return st && st->focus() == this;
}

void TextField::handleKey(std::uint32_t charCode, std::uint32_t keyCode, bool shift, bool ctrl) {
    if (type_ != TextFieldType::Input) return;
    // Compared after the switch, so keys that only move the caret neither send CHANGE nor go
    // through update().
    const std::string before = text_;
    const bool hasSel = selBegin_ != selEnd_;
    switch (keyCode) {
    case Keyboard::BACKSPACE:
        if (hasSel) replaceRange(selBegin_, selEnd_, {}, insertionFormat(selBegin_));
        else if (caret_ > 0) replaceRange(caret_ - 1, caret_, {}, insertionFormat(caret_ - 1));
        break;
    case Keyboard::DELETE_:
        if (hasSel) replaceRange(selBegin_, selEnd_, {}, insertionFormat(selBegin_));
        else if (caret_ < length()) replaceRange(caret_, caret_ + 1, {}, insertionFormat(caret_));
        break;
    case Keyboard::LEFT:
        // Without shift, an arrow key drops a selection by going to its near edge rather than one
        // character from the caret.
        moveCaret(hasSel && !shift ? selBegin_ : caret_ - 1, shift);
        break;
    case Keyboard::RIGHT:
        moveCaret(hasSel && !shift ? selEnd_ : caret_ + 1, shift);
        break;
    case Keyboard::HOME:
    case Keyboard::END: {
        if (!layout_) relayout();
        const auto& lines = layout_->text.lines();
        if (lines.empty()) break;
        const auto& l = lines[std::size_t(layout_->text.lineAt(caret_))];
        // Works on lines as laid out, so in wrapped text it goes to the ends of the visible line,
        // not of the paragraph.
        moveCaret(keyCode == Keyboard::HOME ? l.begin : l.end, shift);
        break;
    }
    case Keyboard::ENTER:
        if (multiline_) insertTyped(U"\n");
        break;
    case Keyboard::TAB:
    case Keyboard::ESCAPE:
    case Keyboard::UP:
    case Keyboard::DOWN:
        break;
    default:
        // Keeps out ctrl shortcuts, control characters and code points that UTF-8 can't encode.
        if (!ctrl && charCode >= 0x20 && charCode != 0x7F && Utf8::valid(char32_t(charCode)))
            insertTyped(std::u32string(1, char32_t(charCode)));
        break;
    }
    if (text_ == before) return;
    update();
    keepCaretVisible();
    // A listener may drop the last reference to this field.
    auto self = weak_from_this().lock();
    Event change(Event::CHANGE, true);
    dispatchEvent(change);
}

// Places the caret and clears any selection. A field that is neither an input nor selectable
// ignores the press.
void TextField::onMouseDown(MouseEvent& e) {
    if (type_ != TextFieldType::Input && !selectable_) return;
    // The stage gives an input field focus before this runs.
    int at = charIndexAt(e.local());
    setSelection(at, at);
}

// ---- Shape and drawing -----------------------------------------------------

Rectangle TextField::contentBounds() const { return {0, 0, boxW_, boxH_}; }

// Glyphs may reach past the box, as slanted ones do, so their extent is added to it. Text that
// gets clipped can't show outside, and the box alone is enough.
Rectangle TextField::drawnContentBounds() const {
    const Rectangle box{0, 0, boxW_, boxH_};
    if (!layout_) relayout();
    Layout& lay = *layout_;
    const auto& lines = lay.text.lines();
    // Text that overflows is clipped to the box (see drawContent).
    const bool clipped = scrollV_ > 1 || lay.text.textWidth() + 2 * kGutter > boxW_ + 0.5 ||
                         lay.text.textHeight() + 2 * kGutter > boxH_ + 0.5 || (!lines.empty() && lines.front().x < 0);
    if (clipped) return box;
    if (!lay.ink) {
        Rectangle ink;
        for (const auto& l : lines)
            for (const auto& run : l.runs) {
                const TextStyle& st = lay.styles[std::size_t(run.style)];
                // Must match the underline drawn in drawContent(), or the changed area would miss
                // part of it.
                if (st.font && st.underline)
                    ink = ink.united({run.x0, run.baseline + st.size / 10, run.x1 - run.x0, std::max(1.0, st.size / 16)});
                if (!st.font || run.glyphs.empty()) continue;
                cairo_text_extents_t e;
                cairo_scaled_font_glyph_extents(st.font.get(), run.glyphs.data(), int(run.glyphs.size()), &e);
                ink = ink.united({e.x_bearing, e.y_bearing, e.width, e.height});
            }
        lay.ink = ink;
    }
    return box.united(*lay.ink);
}

// The whole box takes the pointer, even between glyphs. The far edges are outside: a box 100 wide
// takes x 99.9 but not 100.
bool TextField::hitTestContent(Point local) const {
    return local.x >= 0 && local.y >= 0 && local.x < boxW_ && local.y < boxH_;
}

// Paints background, selection, text, caret and border in that order, each over the ones before.
void TextField::drawContent(cairo_t* cr) const {
    if (!cr) return;
    if (!layout_) relayout();
    const Layout& lay = *layout_;
    const auto& lines = lay.text.lines();
    cairo_save(cr);
    if (background_) {
        setRgb(cr, backgroundColor_);
        cairo_rectangle(cr, 0, 0, boxW_, boxH_);
        cairo_fill(cr);
    }
    const int first = std::clamp(scrollV_, 1, std::max<int>(1, int(lines.size()))) - 1;
    const double scrollTop = lines.empty() ? 0 : lines[std::size_t(first)].top;
    const bool overflows = scrollTop > 0 || lay.text.textWidth() + 2 * kGutter > boxW_ + 0.5 ||
                           lay.text.textHeight() + 2 * kGutter > boxH_ + 0.5 ||
                           (!lines.empty() && lines.front().x < 0);
    // Clips only when something overflows, so that glyphs hanging slightly over the edge of a
    // fitting text aren't cut off.
    if (overflows) {
        cairo_rectangle(cr, 0, 0, boxW_, boxH_);
        cairo_clip(cr);
    }
    // From here on everything is drawn in unscrolled layout coordinates, and the shift brings the
    // first visible line to the top.
    if (scrollTop != 0) cairo_translate(cr, 0, -scrollTop);
    const bool showFocus = focused();
    if (showFocus && selBegin_ != selEnd_) {
        setRgb(cr, kSelectionColor);
        for (const auto& l : lines) {
            int b = std::max(l.begin, selBegin_), e = std::min(l.end, selEnd_);
            if (b >= e) continue;
            double x0 = lay.text.caretX(b), x1 = e < l.end ? lay.text.caretX(e) : lay.text.caretX(l.end);
            cairo_rectangle(cr, x0, kGutter + l.top, x1 - x0, l.height());
        }
        cairo_fill(cr);
    }
    const double visibleBottom = scrollTop + boxH_;
    for (std::size_t li = std::size_t(first); li < lines.size(); ++li) {
        const auto& l = lines[li];
        // Lines run downwards, so the first one below the box ends the loop.
        if (l.top >= visibleBottom) break;
        for (const auto& run : l.runs) {
            const TextStyle& st = lay.styles[std::size_t(run.style)];
            if (!st.font || (run.glyphs.empty() && !st.underline)) continue;
            setRgb(cr, st.color);
            if (!run.glyphs.empty()) {
                cairo_set_scaled_font(cr, st.font.get());
                cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
            }
            if (st.underline) {
                // The line thickens with the text but stays at least 1: size 12 gives 1 and size
                // 32 gives 2.
                double t = std::max(1.0, st.size / 16);
                cairo_rectangle(cr, run.x0, run.baseline + st.size / 10, run.x1 - run.x0, t);
                cairo_fill(cr);
            }
        }
    }
    if (showFocus && type_ == TextFieldType::Input && selBegin_ == selEnd_ && !lines.empty()) {
        const auto& l = lines[std::size_t(lay.text.lineAt(caret_))];
        double cx = std::floor(lay.text.caretX(caret_)) + 0.5;
        setRgb(cr, textColor());
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, cx, kGutter + l.top);
        cairo_line_to(cr, cx, kGutter + l.top + l.height());
        cairo_stroke(cr);
    }
    // Drops the clip and the scroll shift, so the border stays with the box while the text
    // scrolls.
    cairo_restore(cr);
    if (border_) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxW_ - 1), std::max(0.0, boxH_ - 1));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

} // namespace rt

namespace rt {

// Resizes the box instead of scaling the text: 200 at scaleX 2 gives a box 100 wide. Written as
// !(w >= 0) so that a NaN is refused along with negative widths; a zero scale would divide by
// zero.
void TextField::setWidth(double w) {
    if (!(w >= 0) || scaleX() == 0) return;
    setBoxSize(w / std::abs(scaleX()), boxHeight());
}

// Works like setWidth(); with auto-size on, update() puts the height back to that of the text.
void TextField::setHeight(double h) {
    if (!(h >= 0) || scaleY() == 0) return;
    setBoxSize(boxWidth(), h / std::abs(scaleY()));
}

} // namespace rt

#pragma once
// Text: plain or a small safe HTML subset, a default format, automatic size,
// word wrap, and input fields with focus, caret and selection.
#include "rt/display/DisplayObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

enum class TextAlign { Left, Center, Right, Justify };
enum class AutoSize { None, Left, Center, Right };
enum class TextFieldType { Dynamic, Input };

struct TextFormat {
    std::optional<std::string> font;   // an art font name, mapped to a system font
    std::optional<double> size;        // pixels
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::uint32_t> color; // 0xRRGGBB
    std::optional<double> leading;     // extra pixels between lines
    std::optional<TextAlign> align;
    std::optional<double> letterSpacing;
    // Fields set in `o` override ours.
    TextFormat merged(const TextFormat& o) const;
    bool operator==(const TextFormat&) const = default;
};

class TextField : public DisplayObject {
public:
    TextField();
    ~TextField() override;
    std::string className() const override { return "TextField"; }
    bool isInteractive() const override { return true; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    void appendText(const std::string& t);
    // Tags: b, i, u, br, p (align), font (face, size, color); entities &amp; &lt; &gt; &quot; &apos; &nbsp; &#N;.
    // Anything else is dropped as text, never run.
    std::string htmlText() const;
    void setHtmlText(const std::string& html);

    TextFormat defaultTextFormat() const { return defaultFormat_; }
    void setDefaultTextFormat(const TextFormat& f);
    // Applies to the whole text (or a range of it).
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
    TextFormat getTextFormat(int begin = -1, int end = -1) const;

    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize a);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    bool multiline() const { return multiline_; }
    void setMultiline(bool m) { multiline_ = m; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    TextFieldType type() const { return type_; }
    void setType(TextFieldType t) { if (t != type_) type_ = t, markChanged(); } // an input field draws its caret
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool e) { embedFonts_ = e; }
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n; }
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool p);
    bool background() const { return background_; }
    void setBackground(bool b) { if (b != background_) background_ = b, markChanged(); }
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t c) { if (c != backgroundColor_) backgroundColor_ = c, markChanged(); }
    bool border() const { return border_; }
    void setBorder(bool b) { if (b != border_) border_ = b, markChanged(); }
    std::uint32_t textColor() const;
    void setTextColor(std::uint32_t c);

    // The box: width and height of the field itself (not scaled).
    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }
    void setBoxSize(double w, double h);
    // Width and height in the parent's space set the box (the text is not scaled).
    void setWidth(double w) override;
    void setHeight(double h) override;

    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    int length() const; // in characters (code points)

    int scrollV() const { return scrollV_; }
    void setScrollV(int v);
    int maxScrollV() const;

    // Caret and selection, in characters.
    int caretIndex() const { return caret_; }
    int selectionBeginIndex() const { return selBegin_; }
    int selectionEndIndex() const { return selEnd_; }
    void setSelection(int begin, int end);
    void replaceSelectedText(const std::string& t);

    // Key input while focused (the stage routes it after KEY_DOWN listeners ran).
    void handleKey(std::uint32_t charCode, std::uint32_t keyCode, bool shift, bool ctrl);

    Rectangle contentBounds() const override;
    // The box, and the glyphs' ink where it reaches past the box unclipped.
    Rectangle drawnContentBounds() const override;
    bool hitTestContent(Point local) const override;
    void drawContent(cairo_t* cr) const override;

    struct Run {
        std::string text;
        TextFormat format;
    };
    // The text as runs of one format each, in order.
    std::vector<Run> runs() const;

    // The format a field starts with: Times New Roman 12, black, left.
    static TextFormat builtinFormat();
    // Caret index under a field-local point.
    int charIndexAt(Point local) const;

private:
    void update();              // measures and auto-sizes after a change
    void relayout() const;
    void setChars(std::u32string chars, std::vector<TextFormat> formats);
    void replaceRange(int begin, int end, const std::u32string& with, const TextFormat& format);
    std::uint16_t formatId(const TextFormat& f);
    const TextFormat& formatOf(int index) const;
    TextFormat insertionFormat(int at) const;
    void syncText();
    bool focused() const;
    void moveCaret(int to, bool extend);
    void insertTyped(const std::u32string& s);
    void keepCaretVisible();
    void onMouseDown(MouseEvent& e);

    std::string text_;                // UTF-8 mirror of chars_
    std::u32string chars_;
    std::vector<std::uint16_t> fmtOf_; // per character, into fmts_
    std::vector<TextFormat> fmts_;     // distinct formats, complete (builtin merged)
    TextFormat defaultFormat_;
    AutoSize autoSize_ = AutoSize::None;
    bool wordWrap_ = false, multiline_ = false, selectable_ = true, embedFonts_ = false;
    TextFieldType type_ = TextFieldType::Dynamic;
    int maxChars_ = 0;
    bool password_ = false, background_ = false, border_ = false;
    std::uint32_t backgroundColor_ = 0xFFFFFF;
    double boxW_ = 100, boxH_ = 100;
    int scrollV_ = 1;
    int caret_ = 0, selBegin_ = 0, selEnd_ = 0;
    int anchor_ = 0; // the fixed end of a selection made with shift
    struct Layout;
    mutable std::unique_ptr<Layout> layout_;
};

} // namespace rt

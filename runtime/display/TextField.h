#pragma once
// Text: plain or a small safe HTML subset, a default format, automatic size,
// word wrap, and input fields with focus, caret and selection.
#include "display/DisplayObject.h"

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
    void setType(TextFieldType t) { type_ = t; }
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool e) { embedFonts_ = e; }
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n; }
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool p) { password_ = p; }
    bool background() const { return background_; }
    void setBackground(bool b) { background_ = b; }
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t c) { backgroundColor_ = c; }
    bool border() const { return border_; }
    void setBorder(bool b) { border_ = b; }
    std::uint32_t textColor() const;
    void setTextColor(std::uint32_t c);

    // The box: width and height of the field itself (not scaled).
    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }
    void setBoxSize(double w, double h);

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
    bool hitTestContent(Point local) const override;
    void drawContent(cairo_t* cr) const override;

    struct Run {
        std::string text;
        TextFormat format;
    };

private:
    void relayout() const;
    std::string text_;
    std::vector<Run> runs_; // formatted runs covering text_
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
    struct Layout;
    mutable std::unique_ptr<Layout> layout_;
};

} // namespace rt

/*
 * Drives text fields through font lookup, layout, HTML parsing, editing by keys and pointer,
 * scrolling and bitmap drawing, and checks the state that comes out. Tests mostly build a field
 * with field(), change it through setters and read back its text, runs or sizes; editing tests use
 * Typed, where events enter at the stage and reach the focused field. Drawing is judged by ink()
 * or by reading pixels from a bitmap. The font registry is one shared instance, so the test that
 * registers names also resets it. Expected sizes depend on the Liberation and DejaVu fonts being
 * installed.
 */
#include "rt/display/BitmapData.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/render/Fonts.h"
#include "rt/render/HtmlText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <memory>
#include <string>
#include <vector>

using namespace rt;

namespace {

// setText gives its characters the default format in force at that moment, so font and size have
// to be set first. Tests of markup pass an empty string and set the HTML afterwards.
std::shared_ptr<TextField> field(const std::string& text, double size = 20, const std::string& font = "Arial") {
    auto tf = std::make_shared<TextField>();
    TextFormat f;
    f.font = font;
    f.size = size;
    tf->setDefaultTextFormat(f);
    tf->setText(text);
    return tf;
}

// The sum of alpha over a drawn field: how much ink it puts down.
long ink(const TextField& tf) {
    auto root = std::make_shared<Sprite>();
    // int() drops the fraction and the + 1 makes up for it: a box 57.4 wide gets 58 columns, and
    // an empty box still gets a bitmap. The bitmap starts fully transparent, so what is counted
    // was drawn.
    BitmapData bmp(int(tf.boxWidth()) + 1, int(tf.boxHeight()) + 1, true, 0);
    bmp.draw(tf);
    long sum = 0;
    // The top byte is the alpha: a fully covered pixel adds 255, a half covered edge about 128.
    // The sum therefore compares coverage whatever the text colour.
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) sum += bmp.getPixel32(x, y) >> 24;
    return sum;
}

// An input field with focus on its own stage, counting CHANGE events. The listener holds this, so
// an instance must stay where it was built and not be copied or moved.
struct Typed {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
    std::shared_ptr<TextField> tf;
    int changes = 0;
    // A maxChars of 0 sets no limit. The field joins the stage before it takes focus, and the
    // listener comes last, so that setting up does not count as a change.
    explicit Typed(const std::string& text, bool multiline = false, int maxChars = 0) {
        tf = field(text);
        tf->setType(TextFieldType::Input);
        tf->setMultiline(multiline);
        tf->setMaxChars(maxChars);
        tf->setBoxSize(300, 100);
        stage->addChild(tf);
        stage->setFocus(tf);
        tf->addEventListener(Event::CHANGE, [this](Event&) { ++changes; });
    }
    // Sends one key press for each byte, so it suits ASCII only. The character goes as typed and
    // the key code as its capital: 'x' sends 120 and 88.
    void type(const std::string& s) {
        for (char c : s) stage->keyDown(std::uint32_t(c), std::uint32_t(std::toupper(c)));
    }
    // Character code 0 stands for a key that types nothing, such as an arrow or Backspace. Shift
    // makes the arrows extend the selection.
    void key(std::uint32_t code, bool shift = false) { stage->keyDown(0, code, shift); }
};

} // namespace

TEST(FontTable, ArtNamesMapToFreeFonts) {
    struct Case {
        std::string name;
        FontMapping expected;
    };
    // Case does not matter, and underscores serve as spaces. Some names get a weight their words
    // do not mention, as frankfurter comes out bold. A name that matches nothing, the empty one
    // included, falls back to regular DejaVu Sans.
    const std::vector<Case> cases = {
        {"Arial", {"Liberation Sans", FontWeight::Regular, false, false}},
        {"ARIAL", {"Liberation Sans", FontWeight::Regular, false, false}},
        {"Arial Narrow", {"Liberation Sans Narrow", FontWeight::Regular, false, true}},
        {"arial_narrow_bold", {"Liberation Sans Narrow", FontWeight::Bold, false, true}},
        {"frankfurter", {"DejaVu Sans", FontWeight::Bold, false, false}},
        {"agent_orange", {"DejaVu Sans", FontWeight::Bold, false, true}},
        {"gill_sans_bold", {"DejaVu Sans", FontWeight::Bold, false, false}},
        {"gill_sans_light", {"DejaVu Sans", FontWeight::Light, false, false}},
        {"Times New Roman", {"Liberation Serif", FontWeight::Regular, false, false}},
        {"Courier New", {"Liberation Mono", FontWeight::Regular, false, false}},
        {"_sans", {"Liberation Sans", FontWeight::Regular, false, false}},
        {"Comic Whatever", {"DejaVu Sans", FontWeight::Regular, false, false}},
        {"", {"DejaVu Sans", FontWeight::Regular, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(mapFontName(c.name), c.expected) << c.name;
}

TEST(FontTable, NamesResolveToInstalledFamilies) {
    // The mapping test compares table results only; this one asks for the family actually found,
    // so it also fails where the fonts are not installed.
    auto& reg = FontRegistry::instance();
    EXPECT_EQ(reg.resolvedFamily("Arial", false, false), "Liberation Sans");
    EXPECT_EQ(reg.resolvedFamily("Times New Roman", true, false), "Liberation Serif");
    EXPECT_EQ(reg.resolvedFamily("Courier New", false, false), "Liberation Mono");
    EXPECT_EQ(reg.resolvedFamily("no such font", false, false), "DejaVu Sans");
}

TEST(FontRegistryTest, RegisteredNamesAndFontData) {
    auto& reg = FontRegistry::instance();
    // Registered with a space and capitals but looked up as fancy_title, so registered names
    // follow the same loose matching as the built-in ones.
    reg.registerFont("Fancy Title", "Liberation Mono", true, false);
    EXPECT_EQ(reg.resolvedFamily("fancy_title", false, false), "Liberation Mono");
    std::string err;
    // Data that is no font must be refused with a reason and leave no entry behind: neither Broken
    // nor Empty appears in the list checked further down.
    EXPECT_FALSE(reg.registerFontData("Broken", {1, 2, 3, 4}, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(reg.registerFontData("Empty", {}, &err));

    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu is needed";
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    std::vector<std::uint8_t> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(reg.registerFontData("Embedded Mono", std::move(ttf), &err)) << err;
    // The family name comes from inside the font data, not from the name it was registered under.
    EXPECT_EQ(reg.resolvedFamily("Embedded Mono", false, false), "DejaVu Sans Mono");
    // The list is ordered by name, not by time: Embedded Mono was registered second but comes
    // first.
    EXPECT_EQ(reg.registeredFonts(), (std::vector<std::string>{"Embedded Mono", "Fancy Title"}));

    // A monospaced face: every character has the same advance.
    auto a = field("iiii", 20, "Embedded Mono"), b = field("WWWW", 20, "Embedded Mono");
    // In a proportional fallback face i and W would differ in width, so equality shows that the
    // embedded data is really used.
    EXPECT_DOUBLE_EQ(a->textWidth(), b->textWidth());
    // The registry lives as long as the process, so names left here would change the lookups of
    // later tests.
    reg.reset();
    EXPECT_TRUE(reg.registeredFonts().empty());
    // Fields laid out before the reset keep drawing.
    EXPECT_GT(ink(*a), 0);
}

TEST(TextMetrics, WidthFollowsTheFontsAdvances) {
    // Liberation Sans has Arial's advances: digits are 1139/2048 em, the space 569/2048.
    const double digit = 1139.0 / 2048 * 20, space = 569.0 / 2048 * 20;
    // A digit is about 11.123 wide at size 20, so four make 44.49. Rounding each advance to whole
    // pixels would give 44 and miss the tolerance.
    EXPECT_NEAR(field("0000")->textWidth(), 4 * digit, 0.01);
    EXPECT_NEAR(field("12 34")->textWidth(), 4 * digit + space, 0.01);
    // Twice the size doubles the advances exactly: four digits at 40 equal eight at 20, about
    // 88.98.
    EXPECT_NEAR(field("0000", 40)->textWidth(), 8 * digit, 0.01);
    EXPECT_EQ(field("")->textWidth(), 0);
    // Trailing spaces take no width.
    EXPECT_NEAR(field("00  ")->textWidth(), 2 * digit, 0.01);
}

TEST(TextMetrics, WidthGrowsWithTextAndHeightWithLines) {
    auto one = field("a"), two = field("ab"), many = field("abcdef");
    EXPECT_LT(one->textWidth(), two->textWidth());
    EXPECT_LT(two->textWidth(), many->textWidth());
    auto lines = field("a\nb\nc");
    EXPECT_EQ(lines->numLines(), 3);
    // Line heights add up with nothing extra at the top, bottom or between, which the scroll test
    // relies on when it sizes a box for three lines.
    EXPECT_NEAR(lines->textHeight(), 3 * one->textHeight(), 0.01);
    auto crlf = field("a\r\nb\rc");
    // A carriage return with a line feed is one break, and a lone carriage return is one too; both
    // are stored as a line feed. Counting the pair twice would give four lines.
    EXPECT_EQ(crlf->text(), "a\nb\nc");
    EXPECT_EQ(crlf->numLines(), 3);
}

TEST(TextMetrics, SameTextSameMetrics) {
    auto a = field("Deterministic text 123", 17), b = field("Deterministic text 123", 17);
    // Compared exactly, not within a tolerance, so anything the first layout leaves behind that
    // shifts the second would show.
    EXPECT_EQ(a->textWidth(), b->textWidth());
    EXPECT_EQ(a->textHeight(), b->textHeight());
}

TEST(TextLayoutWrap, WrapMakesMoreLinesWithinTheBox) {
    auto tf = field("one two three four five six");
    tf->setBoxSize(80, 200);
    // The box width alone breaks no lines; that takes word wrap.
    EXPECT_EQ(tf->numLines(), 1);
    tf->setWordWrap(true);
    EXPECT_GT(tf->numLines(), 2);
    // Text keeps a gutter of 2 on each side, so an 80 wide box leaves 76.
    EXPECT_LE(tf->textWidth(), 80 - 4);
    // A word longer than the box breaks between characters.
    auto word = field("abcdefghijklmnopqrstuvwxyz");
    word->setBoxSize(50, 200);
    word->setWordWrap(true);
    EXPECT_GT(word->numLines(), 3);
    EXPECT_LE(word->textWidth(), 50 - 4);
    // Zero width does not loop: one character a line.
    auto narrow = field("abc");
    narrow->setBoxSize(0, 10);
    narrow->setWordWrap(true);
    EXPECT_EQ(narrow->numLines(), 3);
}

TEST(TextAutoSize, BoxGrowsAroundTheTextAnchoredBySide) {
    struct Case {
        AutoSize mode;
        double expectedX; // for a 100 wide box at x 50 that becomes w wide: left 50, centre 100 - w/2, right 150 - w
    };
    for (AutoSize mode : {AutoSize::Left, AutoSize::Center, AutoSize::Right}) {
        auto tf = field("Hello there, world");
        // Box size and position are set before the mode, because they give the edge or centre that
        // stays put. If the box became 160 wide, x would be 50 for left, 20 for centre and -10 for
        // right.
        tf->setBoxSize(100, 10);
        tf->setX(50);
        tf->setAutoSize(mode);
        const double w = tf->boxWidth();
        // The text size is rounded up to a whole number before both gutters are added.
        EXPECT_DOUBLE_EQ(w, std::ceil(tf->textWidth()) + 4);
        // Guards the test itself: if the text fitted in 100, the anchoring cases would not be
        // tried on a growing box.
        EXPECT_GT(w, 100);
        EXPECT_DOUBLE_EQ(tf->boxHeight(), std::ceil(tf->textHeight()) + 4);
        double expected = mode == AutoSize::Left ? 50 : mode == AutoSize::Center ? 100 - w / 2 : 150 - w;
        EXPECT_NEAR(tf->x(), expected, 1e-9) << int(mode);
        EXPECT_DOUBLE_EQ(tf->width(), w);
    }
    // With word wrap only the height follows the text.
    auto wrapped = field("one two three four five six seven");
    wrapped->setBoxSize(60, 10);
    wrapped->setWordWrap(true);
    wrapped->setAutoSize(AutoSize::Left);
    // Wrapping needs a fixed width to decide where lines break, so auto size leaves it alone here.
    EXPECT_EQ(wrapped->boxWidth(), 60);
    EXPECT_DOUBLE_EQ(wrapped->boxHeight(), std::ceil(wrapped->textHeight()) + 4);
    EXPECT_GT(wrapped->boxHeight(), 2 * field("one")->textHeight());
}

TEST(TextHtml, TagsMakeFormattedRuns) {
    auto tf = field("");
    tf->setHtmlText("<b>bold</b> plain <i>it</i><u>u</u>");
    EXPECT_EQ(tf->text(), "bold plain itu");
    auto runs = tf->runs();
    // Neighbouring characters of equal format form one run, and the spaces around plain belong to
    // the unformatted run. The assertion stops the test before the indexing below could run past
    // the end.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "bold");
    EXPECT_EQ(runs[0].format.bold, true);
    EXPECT_EQ(runs[1].text, " plain ");
    EXPECT_EQ(runs[1].format.bold, false);
    EXPECT_EQ(runs[2].format.italic, true);
    EXPECT_EQ(runs[3].format.underline, true);
    EXPECT_EQ(runs[3].format.italic, false);
    EXPECT_EQ(tf->getTextFormat(0, 4).bold, true);
    // The range takes in "bold" and two plain characters. A property that differs within the range
    // comes back without a value instead of taking the first one.
    EXPECT_FALSE(tf->getTextFormat(0, 6).bold.has_value()); // mixed
    // Bold text puts down more ink than the same text plain.
    auto plain = field("");
    plain->setHtmlText("Heavy words");
    auto heavy = field("");
    heavy->setHtmlText("<b>Heavy words</b>");
    // Fitting each box to its text keeps either drawing from being clipped, which would spoil the
    // comparison of ink.
    plain->setAutoSize(AutoSize::Left);
    heavy->setAutoSize(AutoSize::Left);
    EXPECT_GT(ink(*heavy), ink(*plain));
}

TEST(TextHtml, SubsetAndSafety) {
    struct Case {
        std::string html, text;
    };
    // Tags outside the supported set vanish while the text between them stays. A '<' before a
    // space is plain text, paragraphs put a break between them but none after the last, and
    // unknown or oversized entities stay as written, while code 0 becomes U+FFFD.
    const std::vector<Case> cases = {
        {"<script>alert(1)</script>ok", "alert(1)ok"},
        {"<img src=\"http://x/y.png\">pic", "pic"},
        {"<a href=\"javascript:x\">link</a>", "link"},
        {"a<br>b<BR/>c", "a\nb\nc"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"&lt;b&gt; &amp; &quot;&apos; &#65;&#x42;", "<b> & \"' AB"},
        {"&nbsp;", "\xC2\xA0"},
        {"&bogus; &#xFFFFFFFFF; &#0;", "&bogus; &#xFFFFFFFFF; \xEF\xBF\xBD"},
        {"a < b", "a < b"},
        {"unclosed <b>bold", "unclosed bold"},
        {"</b></p>stray closers", "stray closers"},
        {"<!-- hidden -->shown", "shown"},
        {"<font face=\"Courier New\" size=\"+4\" color=\"#FF0000\">f</font>", "f"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        auto tf = field("");
        tf->setHtmlText(c.html);
        EXPECT_EQ(tf->text(), c.text) << c.html;
    }
    auto tf = field("", 10);
    tf->setHtmlText("<p align=\"right\"><font face=\"Courier New\" size=\"+4\" color=\"#FF0000\">f</font></p>");
    auto f = tf->getTextFormat(0, 1);
    EXPECT_EQ(f.font, "Courier New");
    // A signed size is relative to the size in force: 10 + 4 = 14.
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.color, 0xFF0000u);
    EXPECT_EQ(f.align, TextAlign::Right);
    // Deep nesting is bounded, not recursive.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<b>";
    tf->setHtmlText(deep + "x");
    EXPECT_EQ(tf->text(), "x");
}

TEST(TextHtml, HtmlTextReadsBackItsOwnMarkup) {
    auto tf = field("");
    tf->setHtmlText("<p align=\"center\">a <b>b &amp; &lt;c&gt;</b></p><p><font color=\"#00FF00\">d</font></p>");
    auto copy = field("");
    copy->setHtmlText(tf->htmlText());
    EXPECT_EQ(copy->text(), "a b & <c>\nd");
    // Checked first because the loop indexes the copy's runs by the original's count.
    ASSERT_EQ(copy->runs().size(), tf->runs().size());
    for (std::size_t i = 0; i < tf->runs().size(); ++i) {
        EXPECT_EQ(copy->runs()[i].text, tf->runs()[i].text);
        EXPECT_EQ(copy->runs()[i].format, tf->runs()[i].format);
    }
    // Empty paragraphs, first, last and between, survive the trip.
    for (const std::string text : {"\nA", "A\n\nB", "A\n", "\n", "\n\n\n", ""}) {
        // "A\n" is two paragraphs with the second empty. Markup that left out empty paragraphs
        // would read back as "A".
        auto plain = field(text);
        auto back = field("");
        back->setHtmlText(plain->htmlText());
        EXPECT_EQ(back->text(), text) << plain->htmlText();
    }
}

TEST(TextFormats, SetTextFormatOnARangeAndDefaultForNewText) {
    auto tf = field("abcdef");
    TextFormat red;
    red.color = 0xFF0000;
    // The end index is exclusive: 2 to 4 colours c and d, and e at index 4 stays black.
    tf->setTextFormat(red, 2, 4);
    EXPECT_EQ(tf->getTextFormat(2, 4).color, 0xFF0000u);
    EXPECT_EQ(tf->getTextFormat(0, 2).color, 0x000000u);
    EXPECT_EQ(tf->getTextFormat(4).color, 0x000000u);
    tf->setTextFormat(red, 5); // one character
    EXPECT_EQ(tf->getTextFormat(5, 6).color, 0xFF0000u);
    // Setting text takes the default format again.
    tf->setText("xyz");
    // Without arguments the whole text is read, so a value here also means that no character kept
    // the red.
    EXPECT_EQ(tf->getTextFormat().color, 0x000000u);
    tf->setTextColor(0x0000FF);
    EXPECT_EQ(tf->textColor(), 0x0000FFu);
    EXPECT_EQ(tf->getTextFormat().color, 0x0000FFu);
    // Leading adds space between lines, not after the last.
    auto plain = field("a\nb"), spaced = field("");
    TextFormat lead;
    lead.leading = 7;
    spaced->setDefaultTextFormat(lead);
    spaced->setText("a\nb");
    // Two lines have one gap, so 7 is added once. The format sets leading alone, and the equal
    // line heights show that font and size carry over from the earlier default.
    EXPECT_NEAR(spaced->textHeight(), plain->textHeight() + 7, 1e-9);
}

TEST(TextInput, TypingEditsAndReportsChanges) {
    Typed t("");
    t.type("hello");
    EXPECT_EQ(t.tf->text(), "hello");
    // Each accepted character raises its own CHANGE event.
    EXPECT_EQ(t.changes, 5);
    EXPECT_EQ(t.tf->caretIndex(), 5);
    t.key(Keyboard::BACKSPACE);
    EXPECT_EQ(t.tf->text(), "hell");
    t.key(Keyboard::HOME);
    EXPECT_EQ(t.tf->caretIndex(), 0);
    t.key(Keyboard::DELETE_);
    EXPECT_EQ(t.tf->text(), "ell");
    t.key(Keyboard::RIGHT);
    // The caret stands at 1 after Right, so X goes in behind the e. End and Left then put it at 3,
    // where Y lands before the last l.
    t.type("X");
    EXPECT_EQ(t.tf->text(), "eXll");
    t.key(Keyboard::END);
    t.key(Keyboard::LEFT);
    t.type("Y");
    EXPECT_EQ(t.tf->text(), "eXlYl");
    // Taken here so that the keys below can be shown to add nothing: deleting or moving left at
    // the start, a control shortcut, and Tab.
    const int before = t.changes;
    // Keys that change nothing report nothing.
    t.key(Keyboard::HOME);
    t.key(Keyboard::BACKSPACE);
    t.key(Keyboard::LEFT);
    t.stage->keyDown('c', 'C', false, true); // ctrl+c
    t.key(Keyboard::TAB);
    EXPECT_EQ(t.tf->text(), "eXlYl");
    EXPECT_EQ(t.changes, before);
}

TEST(TextInput, EnterOnlyInMultilineFieldsAndMaxChars) {
    Typed single("ab");
    single.key(Keyboard::END);
    // Enter arrives with character code 13. A single-line field drops it, while a multiline one
    // stores a line feed in its place.
    single.stage->keyDown(13, Keyboard::ENTER);
    EXPECT_EQ(single.tf->text(), "ab");
    Typed multi("ab", true);
    multi.key(Keyboard::END);
    multi.stage->keyDown(13, Keyboard::ENTER);
    multi.type("c");
    EXPECT_EQ(multi.tf->text(), "ab\nc");
    EXPECT_EQ(multi.tf->numLines(), 2);
    Typed limited("", false, 3);
    limited.type("abcdef");
    EXPECT_EQ(limited.tf->text(), "abc");
    // The three refused characters raise no event.
    EXPECT_EQ(limited.changes, 3);
    // A selection being replaced makes room.
    limited.tf->setSelection(0, 2);
    // Replacing "ab" leaves one character and room for two: X gives "Xc", Y gives "XYc", and Z is
    // refused at the limit.
    limited.type("XYZ");
    EXPECT_EQ(limited.tf->text(), "XYc");
}

TEST(TextInput, SelectionWithShiftAndReplace) {
    Typed t("abcdef");
    t.tf->setSelection(1, 3);
    EXPECT_EQ(t.tf->selectionBeginIndex(), 1);
    EXPECT_EQ(t.tf->selectionEndIndex(), 3);
    // Typing replaces "bc" and leaves the caret behind the new character, at 2. Two shifted steps
    // from there select "de", which one Backspace removes whole.
    t.type("Z");
    EXPECT_EQ(t.tf->text(), "aZdef");
    EXPECT_EQ(t.tf->caretIndex(), 2);
    t.key(Keyboard::RIGHT, true);
    t.key(Keyboard::RIGHT, true);
    EXPECT_EQ(t.tf->selectionBeginIndex(), 2);
    EXPECT_EQ(t.tf->selectionEndIndex(), 4);
    t.key(Keyboard::BACKSPACE);
    EXPECT_EQ(t.tf->text(), "aZf");
    t.tf->setSelection(0, 100); // clamped
    EXPECT_EQ(t.tf->selectionEndIndex(), 3);
    t.tf->replaceSelectedText("new");
    EXPECT_EQ(t.tf->text(), "new");
    EXPECT_EQ(t.tf->caretIndex(), 3);
    t.tf->setSelection(3, 1); // backwards
    // Begin and end are reported in ascending order whichever way the selection was made.
    EXPECT_EQ(t.tf->selectionBeginIndex(), 1);
    EXPECT_EQ(t.tf->selectionEndIndex(), 3);
    t.key(Keyboard::LEFT); // collapses to the start
    EXPECT_EQ(t.tf->caretIndex(), 1);
    EXPECT_EQ(t.tf->selectionEndIndex(), 1);
}

TEST(TextInput, DynamicFieldsIgnoreKeysAndPasswordsHideText) {
    auto tf = field("fixed");
    int changes = 0;
    tf->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    // Calls the field directly, without stage or focus, so it is the field's own type that makes
    // it ignore the keys.
    tf->handleKey('x', 'X', false, false);
    tf->handleKey(0, Keyboard::BACKSPACE, false, false);
    EXPECT_EQ(tf->text(), "fixed");
    EXPECT_EQ(changes, 0);
    auto secret = field("abc"), stars = field("***");
    secret->setDisplayAsPassword(true);
    secret->setText("abc");
    EXPECT_EQ(secret->text(), "abc");
    // Layout uses one asterisk for each character, while text() still returns the real content.
    EXPECT_DOUBLE_EQ(secret->textWidth(), stars->textWidth());
}

TEST(TextInput, ClickPlacesTheCaret) {
    Typed t("0000000000");
    t.tf->setX(10);
    t.tf->setY(10);
    // Two and a little digits in from the text's left (gutter 2): between characters 2 and 3.
    const double digit = 1139.0 / 2048 * 20;
    // The field starts at 10 and its text at 12, so the click falls near 37.6. The edge before the
    // third digit, at about 34.2, is nearer than the next at 45.4.
    t.stage->pointerDown(10 + 2 + 2.3 * digit, 20);
    t.stage->pointerUp(10 + 2 + 2.3 * digit, 20);
    EXPECT_EQ(t.tf->caretIndex(), 2);
    t.type("x");
    EXPECT_EQ(t.tf->text(), "00x00000000");
}

TEST(TextScroll, ScrollRangeFollowsLinesThatFit) {
    auto tf = field("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    const double line = field("1")->textHeight();
    // The line height is measured, not written down, and the 4 covers the gutters above and below.
    tf->setBoxSize(100, 3 * line + 4); // three lines show
    EXPECT_EQ(tf->numLines(), 10);
    // Scroll positions count from 1 and name the top visible line: with three of ten lines
    // showing, the last is 10 - 3 + 1 = 8.
    EXPECT_EQ(tf->maxScrollV(), 8);
    tf->setScrollV(5);
    EXPECT_EQ(tf->scrollV(), 5);
    tf->setScrollV(100);
    EXPECT_EQ(tf->scrollV(), 8);
    tf->setScrollV(-3);
    EXPECT_EQ(tf->scrollV(), 1);
    // Once all lines fit, the only position left is 1.
    tf->setBoxSize(100, 1000);
    EXPECT_EQ(tf->maxScrollV(), 1);
}

TEST(TextDrawing, TextIsDrawnInsideItsBoxInItsColour) {
    auto tf = field("Red text", 24);
    tf->setTextColor(0xFF0000);
    tf->setAutoSize(AutoSize::Left);
    BitmapData bmp(200, 60, true, 0);
    bmp.draw(*tf);
    Rectangle vb = bmp.visibleBounds();
    ASSERT_FALSE(vb.isEmpty());
    EXPECT_GE(vb.x, 2);
    EXPECT_LE(vb.right(), tf->boxWidth());
    EXPECT_LE(vb.bottom(), tf->boxHeight());
    // Every inked pixel is red, whatever its coverage.
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            std::uint32_t p = bmp.getPixel32(x, y);
            // A fully transparent pixel has no meaningful colour. Partly covered edge pixels are
            // still checked and must carry pure red, with the coverage in alpha alone.
            if (p >> 24 == 0) continue;
            ASSERT_EQ(p & 0xFFFFFF, 0xFF0000u) << x << "," << y;
        }
    // Background and border draw the whole box.
    auto boxed = field("", 12);
    boxed->setBoxSize(30, 20);
    boxed->setBackground(true);
    boxed->setBackgroundColor(0x00FF00);
    BitmapData b2(40, 40, true, 0);
    b2.draw(*boxed);
    // The field has no text, so these bounds come from the background, which covers the box
    // exactly and spills no pixel over its edge.
    EXPECT_EQ(b2.visibleBounds(), (Rectangle{0, 0, 30, 20}));
    EXPECT_EQ(b2.getPixel32(15, 10), 0xFF00FF00u);
}

TEST(TextHtml, RandomMarkupNeverBreaksTheField) {
    // Pieces of tags, entities and broken UTF-8 in random order.
    const std::vector<std::string> pieces = {"<", ">", "</", "<b>", "</b>", "<p align=", "\"", "'", "&", "&#",
                                             "&#x", ";", "<font size=\"+", "9999999", "color=\"#", "<br",
                                             "/>", "\xC3", "\xFF", "\xE2\x82", "text", " ", "\n", "<!--"};
    // A fixed seed with a plain modulo gives the same sequence on every platform, so a failing
    // round can be repeated.
    std::mt19937 rng(7);
    // One field serves all rounds, so state left by one piece of markup would show in the next.
    auto tf = field("");
    tf->setWordWrap(true);
    tf->setBoxSize(80, 40);
    for (int round = 0; round < 300; ++round) {
        std::string html;
        for (int k = 0; k < 40; ++k) html += pieces[rng() % pieces.size()];
        tf->setHtmlText(html);
        // A character takes at least one byte of markup, so the text cannot be longer than its
        // source.
        EXPECT_LE(std::size_t(tf->length()), html.size());
        EXPECT_GE(tf->numLines(), 1);
        // What it reads back it can read again.
        auto again = field("");
        again->setHtmlText(tf->htmlText());
        EXPECT_EQ(again->text(), tf->text());
    }
}

TEST(TextBox, WidthAndHeightSetTheBoxNotTheScale) {
    auto tf = field("Hello");
    tf->setBoxSize(100, 20);
    tf->setScaleX(2);
    tf->setWidth(300); // 300 in the parent's space is a 150 wide box at scale 2
    // Setting the width changes the box by 300 / 2 and leaves the scale as it was, so glyphs are
    // not stretched further.
    EXPECT_DOUBLE_EQ(tf->scaleX(), 2);
    EXPECT_DOUBLE_EQ(tf->boxWidth(), 150);
    EXPECT_DOUBLE_EQ(tf->width(), 300);
    tf->setHeight(50);
    EXPECT_DOUBLE_EQ(tf->scaleY(), 1);
    EXPECT_DOUBLE_EQ(tf->boxHeight(), 50);
    // A plain display object still scales.
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0);
    s->graphics().drawRect(0, 0, 10, 10);
    // The sprite's width comes from its 10 wide drawing, so reaching 40 takes a scale of 4.
    s->setWidth(40);
    EXPECT_DOUBLE_EQ(s->scaleX(), 4);
}

// Markup can be megabytes of stray '&' or '<' with nothing to close them:
// each must cost a bounded look ahead, not a search to the end. The bound is
// loose; searching to the end for each takes about half a minute here.
TEST(TextHtml, StrayMarkupCharactersParseInLinearTime) {
    const std::size_t n = 2u << 20;
    for (char stray : {'&', '<'}) {
        SCOPED_TRACE(std::string(1, stray));
        std::string html(n, stray);
        html += "x";
        auto start = std::chrono::steady_clock::now();
        // Calls the parser directly, which keeps the layout of some two million characters out of
        // the timing.
        auto parsed = HtmlText::parse(html, TextField::builtinFormat());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 15.0);
        // Each stray character must survive as text, and the closing x shows that parsing reached
        // the end.
        ASSERT_EQ(parsed.chars.size(), n + 1);
        EXPECT_EQ(parsed.chars[n - 1], char32_t(stray));
        EXPECT_EQ(parsed.chars[n], U'x');
    }
    // An entity just inside the look ahead still reads; a text past it stays text.
    auto near = HtmlText::parse("&&#x1F600;&#0000000065;", TextField::builtinFormat());
    // The first & is stray, and the 9 character entity after it is decoded. The last one is 13
    // characters long, too far for the look ahead, so it stays as written instead of becoming A.
    EXPECT_EQ(near.chars, std::u32string(U"&\U0001F600&#0000000065;"));
}

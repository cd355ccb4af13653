// The shared text helpers: ASCII case only, blanks by the set asked for,
// and fields with empty ones kept or dropped.
#include "rt/data/Text.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

TEST(Text, CaseChangesOnlyAsciiLettersAndBlanksAreTheirSets) {
    // Every byte value: only A-Z and a-z move; bytes of UTF-8 sequences stay.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    std::string lower = toLower(all), upper = toUpper(all);
    ASSERT_EQ(lower.size(), 256u);
    ASSERT_EQ(upper.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ((unsigned char)lower[b], b >= 'A' && b <= 'Z' ? b + 32 : b);
        EXPECT_EQ((unsigned char)upper[b], b >= 'a' && b <= 'z' ? b - 32 : b);
        // The per-byte tests agree with the sets the trimming takes.
        EXPECT_EQ(isBlank(char(b)), kBlanks.find(char(b)) != std::string_view::npos);
        EXPECT_EQ(isSpace(char(b)), kSpaces.find(char(b)) != std::string_view::npos);
    }
    EXPECT_EQ(toLower("Ma\xC3\x89LLE \xC3\x84rger"), "ma\xC3\x89lle \xC3\x84rger");
    EXPECT_EQ(toLower(""), "");
}

TEST(Text, TrimmingTakesOffTheBlanksAsked) {
    struct Case {
        const char* in;
        std::string_view blanks;
        const char* start;
        const char* end;
        const char* both;
    };
    const Case cases[] = {
        {"", kBlanks, "", "", ""},
        {" \t\r\n ", kBlanks, "", "", ""},
        {" \t a b \r\n", kBlanks, "a b \r\n", " \t a b", "a b"},
        {"x", kBlanks, "x", "x", "x"},
        // Vertical tab and form feed are blanks only to the wider set.
        {"\v x \f", kBlanks, "\v x \f", "\v x \f", "\v x \f"},
        {"\v x \f", kSpaces, "x \f", "\v x", "x"},
        // A set of one's own: a line's end, but not its leading tab.
        {"\tk=v \r", " \r", "\tk=v \r", "\tk=v", "\tk=v"},
        // Bytes past ASCII are never blanks.
        {"\xC2\xA0 x \xC2\xA0", kSpaces, "\xC2\xA0 x \xC2\xA0", "\xC2\xA0 x \xC2\xA0", "\xC2\xA0 x \xC2\xA0"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(trimmedStart(c.in, c.blanks), c.start);
        EXPECT_EQ(trimmedEnd(c.in, c.blanks), c.end);
        EXPECT_EQ(trimmed(c.in, c.blanks), c.both);
        EXPECT_EQ(trim(c.in, c.blanks), c.both);
    }
    EXPECT_EQ(trim(std::string_view("a\0b \0", 5), " "), std::string("a\0b \0", 5)) << "NUL is no blank";
}

TEST(Text, SplittingKeepsOrDropsEmptyFields) {
    using V = std::vector<std::string>;
    struct Case {
        const char* in;
        V keep, drop;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"a", {"a"}, {"a"}},
        {",", {"", ""}, {}},
        {"a,,b,", {"a", "", "b", ""}, {"a", "b"}},
        {",a", {"", "a"}, {"a"}},
        {" a , b ", {" a ", " b "}, {" a ", " b "}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(split(c.in, ','), c.keep);
        EXPECT_EQ(split(c.in, ',', EmptyFields::Drop), c.drop);
        auto views = splitViews(c.in, ',');
        EXPECT_EQ(V(views.begin(), views.end()), c.keep);
    }
}

} // namespace

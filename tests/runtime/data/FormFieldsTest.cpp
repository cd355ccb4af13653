/*
 * Checks a list of name and value fields against its URL-encoded form text, in both directions.
 * Most tests walk a table of inputs and expected outputs: escape() and unescape() on single
 * strings, encode() and decode() on whole lists, textOf() on numbers. Order and repeated names are
 * part of the data, so lists are compared field by field. The number cases fix the exact text a
 * value gets before it is escaped.
 */
#include "rt/data/FormFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rt::FormFields;

namespace {

struct EscapeCase {
    std::string raw;
    std::string encoded;
};

TEST(FormFieldsTest, EscapesAsHtmlFormsDo) {
    // Each row is read both ways. Escaping works byte by byte, so the two bytes of one UTF-8
    // letter give two escapes, and the length given with "\0\n" keeps the NUL from ending the
    // string.
    const EscapeCase cases[] = {
        {"a b", "a+b"},
        {"x=y&z", "x%3Dy%26z"},
        {"*-._", "*-._"},
        {"~", "%7E"},
        {"+", "%2B"},
        {"100%", "100%25"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
        {"AZaz09", "AZaz09"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormFields::escape(c.raw), c.encoded) << c.raw;
        EXPECT_EQ(FormFields::unescape(c.encoded), c.raw) << c.encoded;
    }
}

TEST(FormFieldsTest, EncodesFieldsInOrder) {
    FormFields f;
    f.add("user_id", 42).add("name", "Ann Lee").add("msg", "a&b=c").add("ok", true).add("x", -1.25);
    EXPECT_EQ(f.encode(), "user_id=42&name=Ann+Lee&msg=a%26b%3Dc&ok=true&x=-1.25");
    EXPECT_EQ(FormFields().encode(), "");
}

TEST(FormFieldsTest, EveryByteSurvivesARoundTrip) {
    std::string all;
    // The counter is an int, since an 8-bit char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    // The same bytes serve as name and as value, so &, =, + and % have to be escaped on both
    // sides.
    FormFields f{{all, all}, {"second", "v"}};
    FormFields back = FormFields::decode(f.encode());
    EXPECT_EQ(back, f);
}

struct DecodeCase {
    std::string text;
    std::vector<FormFields::Field> fields;
};

TEST(FormFieldsTest, DecodesFormEncodedText) {
    // Empty pieces between & signs give no field, and only the first = splits, so k=v=w has the
    // value v=w. A % without two hex digits stays as text, and repeated names are kept.
    const DecodeCase cases[] = {
        {"a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}},
        {"shopping=true", {{"shopping", "true"}}},
        {"a=1&&b=", {{"a", "1"}, {"b", ""}}},
        {"flag", {{"flag", ""}}},
        {"k=v=w", {{"k", "v=w"}}},
        {"c=1+2%2B3", {{"c", "1 2+3"}}},
        {"a=%zz&b=%4&c=%", {{"a", "%zz"}, {"b", "%4"}, {"c", "%"}}},
        {"x=1&x=2", {{"x", "1"}, {"x", "2"}}},
        {"%41%62=%e9", {{"Ab", "\xE9"}}},
        {"", {}},
        {"&&", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FormFields::decode(c.text).fields(), c.fields) << c.text;
}

TEST(FormFieldsTest, LooksUpAndReplacesByName) {
    FormFields f = FormFields::decode("a=1&b=2&a=3");
    EXPECT_EQ(f.get("a"), "1");
    EXPECT_EQ(f.getAll("a"), (std::vector<std::string>{"1", "3"}));
    EXPECT_FALSE(f.get("z").has_value());
    EXPECT_EQ(f.valueOr("z", "none"), "none");
    // Replaces the first "a" in its place and removes the later one; a name not yet present goes
    // to the end, as "c" does.
    f.set("a", "9");
    EXPECT_EQ(f.encode(), "a=9&b=2");
    f.set("c", "new");
    EXPECT_EQ(f.encode(), "a=9&b=2&c=new");
}

struct NumberCase {
    double value;
    const char* text;
};

TEST(FormFieldsTest, FractionsAsTheShortestText) {
    // The text is the shortest that reads back as the same double, so 0.1 + 0.2 needs 17 digits
    // while 0.1 needs one. Exponents begin at 1e21 and below 0.000001, and negative zero loses its
    // sign.
    const NumberCase cases[] = {
        {1.25, "1.25"},
        {-1.25, "-1.25"},
        {3.0, "3"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {-2.5e-8, "-2.5e-8"},
        {5e-324, "5e-324"},
        {-0.0, "0"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormFields::textOf(c.value), c.text) << c.text;
}

TEST(FormFieldsTest, IntsAndBooleans) {
    EXPECT_EQ(FormFields::textOf(std::int64_t(-42)), "-42");
    EXPECT_EQ(FormFields::textOf(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(FormFields::textOf(true), "true");
    EXPECT_EQ(FormFields::textOf(false), "false");
    FormFields ints;
    // The largest unsigned value does not fit a signed 64-bit integer; sent through one it would
    // come out as -1.
    ints.add("a", std::uint64_t(18446744073709551615ULL)).add("b", std::size_t(3)).add("c", -7LL).add("d", short(-2));
    EXPECT_EQ(ints.encode(), "a=18446744073709551615&b=3&c=-7&d=-2");
    // A literal string must not be taken for a boolean.
    FormFields f;
    // A string literal converts to bool more readily than to std::string, so add() needs a form of
    // its own for it; otherwise this would read s=true.
    f.add("s", "text");
    EXPECT_EQ(f.encode(), "s=text");
}

} // namespace

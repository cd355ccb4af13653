/*
 * Checks a JSON value type: strict parsing, forgiving reads, exact number text, editing and
 * writing back. The helpers parse a snippet and hand over the value, so a table row needs only the
 * JSON of one member and the expected reading. Lookups never fail: a missing member or index gives
 * an absent value, which reads as 0, false or empty and can be looked into further. Malformed text
 * is refused with an error message. The last test times a large object to keep parsing close to
 * linear.
 */
#include "rt/data/JsonValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using rt::JsonValue;

namespace {

// Marks the test as failed when the text does not parse but still returns a default value, so the
// remaining rows of a table run.
JsonValue parsed(const std::string& text) {
    std::string error;
    auto v = JsonValue::parse(text, &error);
    EXPECT_TRUE(v.has_value()) << text << ": " << error;
    return v ? *v : JsonValue();
}

// Each case is the value of member "v" in {"v": <json>}; "absent" leaves it out.
JsonValue member(const std::string& json) {
    // Looks up "v" in an empty object, which gives an absent value and not a null one.
    if (json == "absent") return parsed("{}")["v"];
    return parsed("{\"v\":" + json + "}")["v"];
}

struct IntCase {
    std::string json;
    std::int64_t expected;
};

TEST(JsonValueTest, LooseIntFromNumbersAndNumericText) {
    // Fractions are cut towards zero, so -3.9 gives -3. Text counts only if all of it is a number
    // once outer blanks are gone: " -7.8 " gives -7, but "12abc" gives 0. 9007199254740993 is 2^53
    // + 1, which a double cannot hold, so integers must not pass through one. A value below the
    // 64-bit range stops at its minimum.
    const IntCase cases[] = {
        {"12", 12},
        {"-3.9", -3},
        {"3.9", 3},
        {"1e3", 1000},
        {"\"42\"", 42},
        {"\" -7.8 \"", -7},
        {"\"+5\"", 5},
        {"\"1e3\"", 1000},
        {"\"-1032\"", -1032},
        {"\"9007199254740993\"", 9007199254740993LL},
        {"9007199254740993", 9007199254740993LL},
        {"-9223372036854775809", std::numeric_limits<std::int64_t>::min()},
        {"\"12abc\"", 0},
        {"\"0x1A\"", 0},
        {"\"\"", 0},
        {"\"-\"", 0},
        {"\"NaN\"", 0},
        {"\"Infinity\"", 0},
        {"true", 0},
        {"null", 0},
        {"absent", 0},
        {"[1]", 0},
        {"{\"a\":1}", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(member(c.json).asInt(), c.expected) << c.json;
}

TEST(JsonValueTest, NumbersKeepTheirExactText) {
    // The digits are kept as written, including trailing zeros, the case of the E and numbers too
    // long for 64 bits. A quoted number gives its content without the quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"12345678901234567890", "12345678901234567890"},
        {"12345678901234567890123", "12345678901234567890123"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1.50", "1.50"},
        {"-0.0", "-0.0"},
        {"1E5", "1E5"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
        {"\"98765432109876543210\"", "98765432109876543210"},
    };
    for (const auto& [json, text] : cases) EXPECT_EQ(member(json).asText(), text) << json;

    const std::string doc = R"({"id":12345678901234567890123,"x":1.50,"list":[1E5,-0.0]})";
    // Writing uses the kept text as well, so the whole document comes back byte for byte.
    EXPECT_EQ(parsed(doc).dump(), doc);
}

TEST(JsonValueTest, TruthRule) {
    // Zero in its various spellings is false, but a string is false only when empty: "0", "false"
    // and a single blank are true. Arrays and objects are true even with nothing in them.
    const std::pair<std::string, bool> cases[] = {
        {"false", false}, {"0", false},     {"0.0", false},  {"-0", false},   {"null", false},
        {"absent", false}, {"\"\"", false}, {"true", true},  {"1", true},     {"-1", true},
        {"0.5", true},    {"\"0\"", true},  {"\"false\"", true}, {"\" \"", true}, {"[]", true},
        {"{}", true},
    };
    for (const auto& [json, truth] : cases) EXPECT_EQ(member(json).truthy(), truth) << json;
}

TEST(JsonValueTest, EqualsOne) {
    // Numbers compare by value, so 1.0 passes. Text must be exactly "1", with no blanks, leading
    // zero or fraction, and true does not count as 1.
    const std::pair<std::string, bool> cases[] = {
        {"1", true},       {"1.0", true},    {"\"1\"", true},  {"\"1.0\"", false}, {"\" 1\"", false},
        {"\"01\"", false}, {"true", false},  {"2", false},     {"0", false},       {"null", false},
        {"absent", false}, {"[1]", false},
    };
    for (const auto& [json, one] : cases) EXPECT_EQ(member(json).equalsOne(), one) << json;
}

TEST(JsonValueTest, ObjectsKeepMemberOrderAndTellAbsentFromNull) {
    JsonValue v = parsed(R"({"b":1,"a":{"x":null},"c":[10,20],"b":3})");
    // "b" occurs twice: it keeps its first position but takes the later value, 3, and the object
    // has three members.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(v["b"].asInt(), 3);
    EXPECT_TRUE(v["a"]["x"].isNull());
    EXPECT_FALSE(v["a"]["x"].isAbsent());
    EXPECT_TRUE(v["a"].has("x"));
    EXPECT_TRUE(v["a"]["y"].isAbsent());
    // An absent value can be indexed again by name or by number, so a deep path needs no check at
    // each step.
    EXPECT_TRUE(v["nope"]["deeper"][3].isAbsent());
    EXPECT_EQ(v["c"][1].asInt(), 20);
    EXPECT_TRUE(v["c"][2].isAbsent());
    // A negative index is absent too and does not count from the end.
    EXPECT_TRUE(v["c"][-1].isAbsent());
    EXPECT_EQ(v["c"].size(), 2u);
    EXPECT_EQ(v.size(), 3u);
}

TEST(JsonValueTest, DecodesAStringsContentAgain) {
    // The closet member is a string that itself holds JSON text, and bad is a string whose content
    // does not parse.
    JsonValue outer = parsed(R"({"closet":"{\"items\":[7,8]}","bad":"{nope","n":5})");
    auto inner = outer["closet"].decodeAgain();
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ((*inner)["items"][1].asInt(), 8);
    std::string error;
    EXPECT_FALSE(outer["bad"].decodeAgain(&error).has_value());
    EXPECT_FALSE(error.empty());
    // Only strings can be decoded again; a number and an absent member both give nothing.
    EXPECT_FALSE(outer["n"].decodeAgain().has_value());
    EXPECT_FALSE(outer["missing"].decodeAgain().has_value());
}

TEST(JsonValueTest, TopLevelScalarsAndArrays) {
    EXPECT_EQ(parsed("42").asInt(), 42);
    EXPECT_EQ(parsed("-1").asInt(), -1);
    EXPECT_EQ(parsed("\"hi\"").string(), "hi");
    // Blanks around a top-level value are allowed, while a second value after it is an error in
    // the test below.
    EXPECT_TRUE(parsed("  true  ").boolean());
    EXPECT_TRUE(parsed("null").isNull());
    JsonValue a = parsed(R"([1,"a",null,{"k":[]}])");
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a[1].string(), "a");
    EXPECT_TRUE(a[2].isNull());
    EXPECT_TRUE(a[3]["k"].isArray());
}

TEST(JsonValueTest, MalformedTextIsAnErrorNotACrash) {
    using namespace std::string_literals;
    // A NUL is no JSON byte: nothing after it may be dropped unseen.
    const std::string cases[] = {"", "   ", "{", "[1,]", "{\"a\":}", "nul", "1 2", "\"\\x\"", "\"\xff\"",
                                 "{\"a\" 1}", "'a'", "[1]]", "NaN", "{\"status\":0}\0junk"s, "[1]\0"s,
                                 "\0"s, "\"a\0b\""s, "{\"a\0\":1}"s};
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(JsonValue::parse(text, &error).has_value()) << text;
        // A refusal always has to come with a message, also for empty input.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(JsonValueTest, NestingIsBounded) {
    // Nesting exactly kMaxDepth deep still has to parse, so the limit itself is included.
    std::string ok = std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']');
    EXPECT_TRUE(JsonValue::parse(ok).has_value());
    // Without a limit, a parser that calls itself for each level could run out of stack on this
    // text.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string error;
    EXPECT_FALSE(JsonValue::parse(deep, &error).has_value());
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
}

TEST(JsonValueTest, DumpEscapesStrings) {
    JsonValue v = JsonValue::object();
    v.set("s", std::string("a\"b\\c\n\x01\xC3\xA9"));
    // JSON has no way to write NaN, so it becomes null.
    v.set("nan", JsonValue(std::nan("")));
    v.set("f", JsonValue(-1.25));
    v.set("i", JsonValue(std::int64_t(7)));
    EXPECT_EQ(v.dump(), "{\"s\":\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\",\"nan\":null,\"f\":-1.25,\"i\":7}");
    // The text written reads back as the same value.
    EXPECT_EQ(parsed(v.dump())["s"], v["s"]);
    // A number given text that is not JSON falls back to its value.
    EXPECT_EQ(JsonValue::numberWithText(2.5, "two and a half").dump(), "2.5");
}

TEST(JsonValueTest, BuildingOnlyTouchesTheRightKind) {
    JsonValue s("text");
    // A string value cannot take members or items: both calls refuse with false and do not turn it
    // into an object or array.
    EXPECT_FALSE(s.set("k", 1));
    EXPECT_FALSE(s.push(1));
    JsonValue a = JsonValue::array();
    EXPECT_TRUE(a.push(1));
    EXPECT_TRUE(a.push("two"));
    EXPECT_EQ(a.dump(), "[1,\"two\"]");
    JsonValue o = JsonValue::object();
    o.set("a", 1);
    o.set("b", 2);
    EXPECT_TRUE(o.remove("a"));
    // The second removal finds nothing and says so.
    EXPECT_FALSE(o.remove("a"));
    EXPECT_EQ(o.dump(), "{\"b\":2}");
    // Past a few members lookups go through the object's index: it follows
    // replacements in place, removals and the members appended after them.
    JsonValue big = JsonValue::object();
    for (int i = 0; i < 40; ++i) big.set("m" + std::to_string(i), i);
    big.set("m3", "three");
    EXPECT_TRUE(big.remove("m0"));
    // Removed and set again, m0 is a new member and goes to the end. The removal moved the others
    // up by one, so m3 is now at position 2, and the size is back to 40.
    big.set("m0", "back");
    EXPECT_EQ(big.size(), 40u);
    EXPECT_EQ(big.members()[2].first, "m3");
    EXPECT_EQ(big["m3"].string(), "three");
    EXPECT_EQ(big.members().back().first, "m0");
    EXPECT_EQ(big["m0"].string(), "back");
    EXPECT_EQ(big["m39"].asInt(), 39);
    EXPECT_FALSE(big.has("m40"));
    JsonValue copy = big;
    // Copies are independent: the change must not show in big, whose index has to stay right as
    // well.
    copy.set("m39", "copied");
    EXPECT_EQ(copy["m39"].string(), "copied");
    EXPECT_EQ(big["m39"].asInt(), 39);
    // Above the signed range, so the unsigned value needs a path of its own to keep its digits.
    EXPECT_EQ(JsonValue(std::uint64_t(18446744073709551615ULL)).asText(), "18446744073709551615");
    EXPECT_EQ(JsonValue(std::size_t(3)).dump(), "3");
    EXPECT_EQ(JsonValue(-5LL).asInt(), -5);
}

} // namespace

// A reply of a megabyte with many members must not freeze the loop: reading
// members one after the other costs the same whatever came before them. The
// bound is loose; searching the earlier members for each new one takes
// well over a minute for this size.
TEST(JsonValue, ManyMembersParseInLinearTime) {
    const int n = 100000;
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    // A late repeat of an early name: it has to be found among 100000 members and replaced in
    // place, not appended.
    text += ",\"k7\":\"again\"}";
    auto start = std::chrono::steady_clock::now();
    auto v = JsonValue::parse(text);
    // Only the parse is timed; building the text happens before the clock starts.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(v.has_value());
    EXPECT_LT(seconds, 10.0);
    // Still n, because the repeated k7 adds no member; it stays at position 7 with its new value.
    EXPECT_EQ(v->size(), std::size_t(n));
    EXPECT_EQ(v->members()[7].first, "k7");
    EXPECT_EQ((*v)["k7"].string(), "again");
    EXPECT_EQ((*v)["k99999"].asInt(), 99999);
}

/*
 * Checks how the text of a server reply becomes a typed value or is rejected. Tables of bodies run
 * through the envelope and bare-code parsers, where an empty optional marks a body that must not
 * parse; the later tests feed the other parsers single bodies and read the values back. Statuses
 * and codes are compared as numbers, so a quoted and an unquoted spelling have to give the same
 * result. The tests share no state and can run in any order.
 */
#include "game/data/ReplyForm.h"

#include "game/data/Errors.h"

#include <gtest/gtest.h>

#include <optional>

using game::Errors;
using game::ReplyForm;

namespace {

struct EnvelopeCase {
    const char* body;
    std::optional<double> status; // nothing: not an envelope
    const char* message;
};

TEST(ReplyForm, EnvelopeStatusIsComparedByNumericValue) {
    const EnvelopeCase cases[] = {
        {R"({"status":0,"data":{"a":1}})", 0, ""},
        {R"({"status":"0","data":{}})", 0, ""},
        {R"({"status":"-1032","message":"too poor"})", -1032, "too poor"},
        {R"({"status":-1032})", -1032, ""},
        {R"({"status":" -9999 ","data":null})", -9999, ""},
        {R"({"status":"2"})", 2, ""},
        {R"({"status":1.5})", 1.5, ""},
        {R"({"data":{}})", std::nullopt, ""},
        {R"({"status":"abc"})", std::nullopt, ""},
        {R"({"status":""})", std::nullopt, ""},
        {R"({"status":true})", std::nullopt, ""},
        {R"({"status":null})", std::nullopt, ""},
        {R"({"status":"0x10"})", std::nullopt, ""},
        {R"([0])", std::nullopt, ""},
        {"0", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"<html>502</html>", std::nullopt, ""},
        {R"({"status":0)", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        auto e = ReplyForm::envelope(c.body, &error);
        // Has to stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(e.has_value(), c.status.has_value()) << c.body;
        if (!e) {
            EXPECT_FALSE(error.empty()) << c.body;
            continue;
        }
        EXPECT_EQ(e->status, *c.status) << c.body;
        // Parsing and success are separate: 2 and 1.5 are accepted as envelopes, yet only a status
        // of 0 is ok.
        EXPECT_EQ(e->ok(), *c.status == 0) << c.body;
        EXPECT_EQ(e->message, c.message) << c.body;
    }
    auto funds = ReplyForm::envelope(R"({"status":"-1032"})");
    ASSERT_TRUE(funds);
    EXPECT_TRUE(funds->is(Errors::E_USER_INSUFFICIENT_FUNDS));
}

TEST(ReplyForm, EnvelopeKeepsItsData) {
    // This id is above the signed 64-bit maximum and no double holds it exactly, so its digits
    // survive only if the number's text is kept.
    auto e = ReplyForm::envelope(R"({"status":0,"data":{"userData":{"id":12345678901234567890}}})");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data["userData"]["id"].asText(), "12345678901234567890");
    auto none = ReplyForm::envelope(R"({"status":0})");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->data.isAbsent());
}

struct CodeCase {
    const char* body;
    std::optional<double> code;
};

TEST(ReplyForm, BareCodes) {
    // Blank bodies count as 0 and surrounding whitespace is ignored, but one stray character, as
    // in "1x", rejects the whole body.
    const CodeCase cases[] = {
        {"0", 0.0},        {" -1032\n", -1032.0}, {"", 0.0},          {"  \r\n", 0.0},
        {"-1", -1.0},      {"12", 12.0},          {"abc", std::nullopt}, {"1x", std::nullopt},
        {"0x10", std::nullopt}, {"nan", std::nullopt}, {"1 2", std::nullopt}, {"\"0\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyForm::bareCode(c.body), c.code) << "'" << c.body << "'";
}

TEST(ReplyForm, QuotedTextAndFormReplies) {
    EXPECT_EQ(ReplyForm::quotedText("\"true\""), "true");
    EXPECT_EQ(ReplyForm::quotedText("true"), std::nullopt);
    EXPECT_EQ(ReplyForm::quotedText("\"tr"), std::nullopt);
    // The split on & comes before the percent-decoding; otherwise %26 would cut the note short at
    // "a b".
    auto f = ReplyForm::form("shopping=true&note=a+b%26c");
    EXPECT_EQ(f.valueOr("shopping"), "true");
    EXPECT_EQ(f.valueOr("note"), "a b&c");
}

TEST(ReplyForm, BareJsonAndXml) {
    auto zero = ReplyForm::bareJson("0");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->asText(), "0");
    // The body is a JSON string whose content is JSON again, so the object appears only after the
    // second decode.
    auto twice = ReplyForm::bareJson(R"("{\"id\":12}")");
    ASSERT_TRUE(twice);
    auto inner = twice->decodeAgain();
    ASSERT_TRUE(inner);
    EXPECT_EQ((*inner)["id"].asInt(), 12);
    EXPECT_FALSE(ReplyForm::bareJson("{"));
    auto doc = ReplyForm::xml("<root><DATA/></root>");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->empty());
    // Text without markup yields an empty document, while the mismatched tags below yield none.
    auto noMarkup = ReplyForm::xml("-1");
    ASSERT_TRUE(noMarkup);
    EXPECT_TRUE(noMarkup->empty());
    EXPECT_FALSE(ReplyForm::xml("<root><a></root>"));
}

TEST(Errors, NamesOfCodes) {
    EXPECT_EQ(Errors::nameOf(-1032), "E_USER_INSUFFICIENT_FUNDS");
    EXPECT_EQ(Errors::nameOf(-9999), "E_NO_FB_SESSION");
    EXPECT_EQ(Errors::nameOf(-5), "");
}

} // namespace

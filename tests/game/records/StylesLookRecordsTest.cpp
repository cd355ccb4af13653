// Styles in both wire forms, looks and glamduel pairs, with the server's own
// glamduel reply and hand-made malformed looks.
#include "tests/game/state/LiveReplies.h"

#include "game/data/GlamduelPair.h"
#include "game/data/Look.h"
#include "game/data/ReplyForm.h"
#include "game/data/Styles.h"

#include <gtest/gtest.h>

using game::Constants;
using game::Look;
using game::Styles;

namespace {

// A literal that fails to parse is reported with its text and replaced by a default value.
rt::JsonValue parse(const std::string& text) {
    auto v = rt::JsonValue::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : rt::JsonValue();
}

class StylesLookRecords : public gametest::LiveReplies {};

TEST_F(StylesLookRecords, StyleStringTable) {
    struct Case {
        // A missing string and an empty one differ: a missing one gives the default style, an
        // empty one gives ten zeros.
        std::optional<std::string> in;
        const char* out;
    };
    // A style has ten numbers. Missing places at the end become 0 and places after the tenth are
    // dropped. Each place is read by itself, so "a" and an empty place give 0 and 3.7 gives 3. The
    // bounds only hold values down from above, which is why -2 stays.
    std::vector<Case> cases = {
        {"2,3,4,5,6,7,8,9,10,2", "2,3,4,5,6,7,8,9,10,2"},
        // Skin 12 is held at 9, hair colour 15 at 9, eyebrows 30 at 24; eye colour 25 is not bounded.
        {"1,1,25,15,25,1,12,1,30,1", "1,1,25,9,25,1,9,1,24,1"},
        {"4,5", "4,5,0,0,0,0,0,0,0,0"},
        {"1,2,3,4,5,6,7,8,9,1,99,98", "1,2,3,4,5,6,7,8,9,1"},
        {"a,,3.7,-2,1,1,1,1,1,1", "0,0,3,-2,1,1,1,1,1,1"},
        {"", "0,0,0,0,0,0,0,0,0,0"},
        {std::nullopt, "1,1,25,1,1,1,1,1,1,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Styles::parse_style_string(c.in)->style_string(), c.out) << c.in.value_or("<none>");
}

TEST_F(StylesLookRecords, CopyIsIndependent) {
    auto original = Styles::parse_style_string("2,3,4,5,6,7,8,9,10,2");
    auto copy = original->get_copy();
    EXPECT_EQ(*copy, *original);
    // Both a plain field and one behind a setter are changed on the copy. The original must keep
    // hair 2 and skin 8, the first and seventh numbers of its string.
    copy->hair = 40;
    copy->set_skin(3);
    EXPECT_EQ(original->hair, 2);
    EXPECT_EQ(original->skin(), 8);
}

TEST_F(StylesLookRecords, StyleObjectCopiesNamedKeysThroughTheBounds) {
    // Keys that are not sent keep the defaults 1,1,25,1,1,1,1,1,1,1. The skin "15" is held at 9,
    // and "colour" is no known key, so it changes nothing.
    auto s = Styles::from_style_object(parse(R"({"hair":12,"skin":"15","blush":2,"colour":5,"eyebrows":3})"));
    EXPECT_EQ(s->style_string(), "12,1,25,1,1,1,9,1,3,2");
}

TEST_F(StylesLookRecords, GlamduelPairFromTheServer) {
    auto env = game::ReplyForm::envelope(post(services("create_glamduel.php")));
    ASSERT_TRUE(env && env->ok());
    auto pair = game::GlamduelPair::parse(env->data);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->glamduelId, env->data["glamduelId"].asInt());
    for (int side = 0; side < 2; ++side) {
        const auto& o = env->data["avatars"][side];
        const auto& look = *pair->avatars[side];
        EXPECT_EQ(look.id, o["Avatar_ID"].asInt());
        EXPECT_EQ(look.user_id, o["user_ID"].asText());
        EXPECT_EQ(look.profile_url, Constants::FB_PROFILE_URL + o["user_ID"].asText());
        // The loop indexes both lists by the same number, so a difference in length has to stop
        // the test first.
        ASSERT_EQ(look.items.size(), o["items"].size());
        for (std::size_t i = 0; i < look.items.size(); ++i) {
            EXPECT_EQ(look.items[i]->id, o["items"][i]["id"].asInt());
            EXPECT_EQ(look.items[i]->closet_category, o["items"][i]["Closet_category_ID"].asInt());
        }
        // The record holds the skin at its maximum, so the server's value is capped the same way
        // before the two are compared.
        EXPECT_EQ(look.styles->skin(), std::min<std::int64_t>(o["skintone"].asInt(), Styles::MAX_SKIN));
        EXPECT_EQ(look.styles->blush, o["blush"].asInt());
    }
}

TEST_F(StylesLookRecords, LookObjectTable) {
    struct Case {
        const char* json;
        std::int64_t id;
        bool active;
        std::size_t items;
        const char* styles;
    };
    // The ten numbers are put together from several keys: three from styles, three from colors,
    // then skintone, eyeshade, eyebrows and blush. What is missing becomes 0, not the default
    // style. Entries of items that are not objects are skipped, so [5,{"id":2},null] leaves one
    // item.
    std::vector<Case> cases = {
        {R"({"Avatar_ID":"5","user_ID":"42","team_id":3,"activeBoutique":"1","items":[{"id":1,"Closet_category_ID":"7"}],)"
         R"("styles":"12,3,25","colors":"3,4,5","skintone":2,"eyeshade":9,"eyebrows":3,"blush":2})",
         5, true, 1, "12,3,25,3,4,5,2,9,3,2"},
        {R"({"Avatar_ID":6,"activeBoutique":"0","items":[]})", 6, false, 0, "0,0,0,0,0,0,0,0,0,0"},
        {R"({"Avatar_ID":7,"activeBoutique":true,"items":"none","styles":"4"})", 7, true, 0, "4,0,0,0,0,0,0,0,0,0"},
        {R"({"activeBoutique":1,"items":[5,{"id":2},null]})", 0, true, 1, "0,0,0,0,0,0,0,0,0,0"},
        {R"("a look")", 0, false, 0, "0,0,0,0,0,0,0,0,0,0"},
    };
    for (const auto& c : cases) {
        Look look;
        look.process_json(parse(c.json));
        EXPECT_EQ(look.id, c.id) << c.json;
        EXPECT_EQ(look.activeBoutique, c.active) << c.json;
        EXPECT_EQ(look.items.size(), c.items) << c.json;
        // Even a value that is no object must leave a styles object behind, since it is used here
        // without a null test.
        EXPECT_EQ(look.styles->style_string(), c.styles) << c.json;
    }
    // The first row is read again for the fields the table has no column for.
    Look first;
    first.process_json(parse(cases[0].json));
    EXPECT_EQ(first.user_id, "42");
    EXPECT_EQ(first.team, 3);
    EXPECT_EQ(first.items[0]->closet_category, 7);
}

TEST_F(StylesLookRecords, GlamduelPairNeedsExactlyTwoLooks) {
    // One look, three looks, a second look that is no object, no list, and no object at all: each
    // has to be refused as a whole and not give half a pair.
    for (const char* text : {R"({"glamduelId":1,"avatars":[{}]})", R"({"glamduelId":1,"avatars":[{},{},{}]})",
                             R"({"glamduelId":1,"avatars":[{},"x"]})", R"({"glamduelId":1})", "[]"}) {
        // Declared anew for each text, so a reason found afterwards was written by this very
        // parse.
        std::string why;
        EXPECT_FALSE(game::GlamduelPair::parse(parse(text), &why)) << text;
        EXPECT_FALSE(why.empty());
    }
    // Two objects with nothing but an id are enough for a pair, and their order in the list is
    // kept.
    auto pair = game::GlamduelPair::parse(parse(R"({"glamduelId":"881","avatars":[{"Avatar_ID":1},{"Avatar_ID":2}]})"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->glamduelId, 881);
    EXPECT_EQ(pair->avatars[1]->id, 2);
}

} // namespace

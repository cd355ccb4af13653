// Friends, albums and notices.
#include "tests/game/state/LiveReplies.h"

#include "game/data/Album.h"
#include "game/data/Friend.h"
#include "game/data/NotificationDO.h"

#include <gtest/gtest.h>

using game::Album;
using game::Friend;

namespace {

// Gives a default value after a recorded failure, so a bad literal never leads to reading an empty
// optional.
rt::JsonValue parse(const std::string& text) {
    auto v = rt::JsonValue::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : rt::JsonValue();
}

class SocialRecords : public gametest::LiveReplies {};

TEST_F(SocialRecords, AListEntryTable) {
    struct Case {
        const char* json;
        // User ids are kept as text. An id such as 100200300400500600 is too large for a double to
        // hold every digit, and a numeric 7 is turned into "7".
        const char* user;
        const char* first;
        std::int64_t points;
        bool active;
    };
    // A non-empty first_name wins. An empty one is replaced by the leading run of letters, digits
    // and underscores in the name: "Cleo_9 Hart" gives "Cleo_9", and "-Dee-" gives nothing because
    // it starts with a dash.
    std::vector<Case> cases = {
        {R"({"user_ID":"100200300400500600","name":"Ann Vale","first_name":"Annie","points":"120","activeBoutique":"1"})",
         "100200300400500600", "Annie", 120, true},
        {R"({"user_ID":7,"name":"Bea Moss","first_name":"","activeBoutique":"0"})", "7", "Bea", 0, false},
        {R"({"user_ID":"8","name":"Cleo_9 Hart","first_name":""})", "8", "Cleo_9", 0, false},
        {R"({"user_ID":"9","name":"-Dee-","first_name":""})", "9", "", 0, false},
        // No first_name key: no first name, not taken from the name.
        {R"({"user_ID":"10","name":"Eve Stone","activeBoutique":1})", "10", "", 0, true},
        {R"({"user_ID":null,"name":["x"],"first_name":3,"points":{}})", "", "3", 0, false},
    };
    for (const auto& c : cases) {
        auto f = Friend::parseAListObj(parse(c.json));
        EXPECT_EQ(f->user_id, c.user) << c.json;
        EXPECT_EQ(f->first_name, c.first) << c.json;
        EXPECT_EQ(f->points, c.points) << c.json;
        EXPECT_EQ(f->activeBoutique, c.active) << c.json;
        // These two flags are not in the data; the choice of parse method sets them.
        // parseFBFriendObj sets fb_friend instead.
        EXPECT_TRUE(f->a_list) << c.json;
        EXPECT_FALSE(f->fb_friend) << c.json;
    }
}

TEST_F(SocialRecords, SocialNetworkFriendAndPlainObject) {
    auto f = Friend::parseFBFriendObj(parse(R"({"id":"555","name":"Gia Lo"})"));
    EXPECT_EQ(f->user_id, "555");
    // This form does not derive a first name from "Gia Lo". It stays empty until update_fb_data
    // brings one.
    EXPECT_EQ(f->first_name, "");
    EXPECT_TRUE(f->fb_friend);
    EXPECT_EQ(f->pic_url, game::Constants::fb_pic_for_id("555"));
    EXPECT_EQ(f->pic(), f->pic_url);

    // Here the keys are matched to fields by name. Text and numbers are both converted, 1 and 0
    // become true and false, and the key "unknown" is ignored without an error.
    auto leader = Friend::parseObj(parse(R"({"user_id":"77","votes":"14","looks":3,"a_list":1,"unknown":true,"fb_friend":0})"));
    EXPECT_EQ(leader->user_id, "77");
    EXPECT_EQ(leader->votes, 14);
    EXPECT_EQ(leader->looks, 3);
    EXPECT_TRUE(leader->a_list);
    EXPECT_FALSE(leader->fb_friend);
    EXPECT_EQ(leader->toString(), "77::14");
}

TEST_F(SocialRecords, FirstNameUpdateIsAnnounced) {
    auto f = Friend::parseFBFriendObj(parse(R"({"id":"1","name":"Ivy Moon"})"));
    int heard = 0;
    // The count is checked right after the update with no loop running in between, so the event
    // has to be sent from inside update_fb_data, and just once.
    f->addEventListener(Friend::FIRST_NAME_READY, [&](rt::Event&) { ++heard; });
    f->update_fb_data(parse(R"({"first_name":"Ivy"})"));
    EXPECT_EQ(f->first_name, "Ivy");
    EXPECT_EQ(heard, 1);
}

TEST_F(SocialRecords, HostAndAlbums) {
    auto host = Friend::getTavi();
    EXPECT_EQ(host->name, "Tavi Vennholt");
    EXPECT_EQ(host->first_name, "Tavi");
    EXPECT_TRUE(host->a_list && host->activeBoutique);
    EXPECT_EQ(host->user_id, Friend::host_user_id);

    struct Case {
        const char* type;
        std::optional<std::string> name;
    };
    // Types are matched exactly, capitals included, so "Boutiques" has no name although
    // "boutiques" does. The description of a type is the same text as its name.
    for (const auto& c : std::vector<Case>{{"my_looks", "My Stylvane GlamDuel Looks"},
                                           {"looks", "My Favorite Stylvane GlamDuel Looks"},
                                           {"my_boutique", "My Stylvane GlamDuel Boutique"},
                                           {"boutiques", "My Favorite Stylvane GlamDuel Boutiques"},
                                           {"Boutiques", std::nullopt},
                                           {"", std::nullopt}}) {
        EXPECT_EQ(Album::nameForType(c.type), c.name) << c.type;
        EXPECT_EQ(Album::descriptionForType(c.type), c.name) << c.type;
    }
    Album a("looks", "");
    EXPECT_EQ(a.type, "looks");
    EXPECT_EQ(a.id, "");
    // The second argument is a list of values, here holding just one, so its size must be 1.
    game::NotificationDO notice("level_up", {rt::JsonValue(3)});
    EXPECT_EQ(notice.type, "level_up");
    EXPECT_EQ(notice.args.size(), 1u);
}

} // namespace

// The player's state from the start-up data: balances and what is withheld,
// the tracked-event flags, the loose reading of every key, the closet and
// the saved look, and malformed data that must not stop the processing.
#include "tests/game/state/StateFixture.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/CookieManager.h"
#include "game/data/DataManager.h"
#include "game/data/StartupData.h"
#include "game/main/Main.h"
#include "game/data/LooseRead.h"
#include "game/user_boutique/CleanupController.h"

#include <limits>

using game::DressingRoom;

namespace {

// Feeds start-up data to a fresh UserData and compares its fields, mostly through tables of input
// and expected values. Each start replaces the UserData but not the storage folder, so several
// starts in one test act as successive runs by the same player. The dressing room and the jewel
// count are static and also outlive a start, which some tests rely on and others reset. Where a
// case must be the first start of the day, its data name a player of its own. Tests that need
// another hook than the tracking one install it themselves before the processing, because the
// hooks fire during it.
class UserDataState : public gametest::StateFixture {};

// The two amounts are withheld independently of each other: 2000 of starting cash up to the first
// visit, and 30 for a third day in a row whose reward has not been received. With both, 5000 -
// 2000 - 30 leaves 2970.
TEST_F(UserDataState, ShownBalanceWithholdsStartingCashAndTheThreeDayReward) {
    struct Case {
        const char* extra;  // members added to the data
        std::int64_t fcash; // shown after the first start of the day
    };
    // coins 5000 throughout; visits 3 unless the case says otherwise.
    std::vector<Case> cases = {
        {R"("visits":3)", 5000},
        {R"("visits":1)", 3000},
        {R"("visits":0)", 3000},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3,"receivedReward":false})", 4970},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":"3","receivedReward":0})", 4970},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3,"receivedReward":"0"})", 4970},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3,"receivedReward":""})", 4970},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3,"receivedReward":"false"})", 5000},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3,"receivedReward":true})", 5000},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":3})", 5000},
        {R"("visits":3,"multiDayReward":{"consecutiveDays":2,"receivedReward":false})", 5000},
        {R"("visits":1,"multiDayReward":{"consecutiveDays":3,"receivedReward":false})", 2970},
        {R"("visits":2,"tracks":[{"event":"shopping_welcome","target":"first_time","count":0}])", 3000},
    };
    int player = 0;
    // The received mark is read loosely: 0, "0" and an empty text mean not received, while the
    // text "false" counts as received, and a missing mark withholds nothing. The last case shows
    // that the starting cash is also held back on a second visit while the shopping welcome is
    // still due: 5000 - 2000 = 3000.
    for (const auto& c : cases) {
        // A player of its own, so that every case is the first start of the day.
        std::string data = R"({"third_party_id":"p)" + std::to_string(++player) + R"(","coins":5000,)" + c.extra + "}";
        auto ud = start(data);
        EXPECT_EQ(ud->fcash, c.fcash) << data;
        // The real balance stays whole whatever the shown one withholds.
        EXPECT_EQ(ud->actual_fcash, 5000) << data;
        EXPECT_EQ(ud->visits_today, 1) << data;
    }
}

// Both starts name player t and the clock does not move between them, so the second finds the
// first in the local store. The shown balance is 500 - 30 = 470 and then the full 500, though the
// data still say that the reward is open.
TEST_F(UserDataState, ThreeDayRewardIsWithheldOnlyOnTheFirstStartOfTheDay) {
    const char* data = R"({"third_party_id":"t","coins":500,"visits":4,"multiDayReward":{"consecutiveDays":3,"receivedReward":false}})";
    EXPECT_EQ(start(data)->fcash, 470);
    auto second = start(data);
    EXPECT_EQ(second->visits_today, 2);
    EXPECT_EQ(second->fcash, 500);
    EXPECT_EQ(second->three_day_reward_days, 3);
}

// An event can raise a flag or be sent on through the tracking hook, and the cases stand on both
// sides of each limit. The paris welcome is up at a count of 2 and down at 3. On the second visit
// the shopping welcome needs at least 2000 coins: with 1999 the event is sent instead, and on the
// third visit it is sent however many coins there are.
TEST_F(UserDataState, TrackedEventRules) {
    struct Case {
        const char* tracks;
        std::int64_t visits;
        std::int64_t coins;
        std::vector<std::string> flagsUp; // of paris, request, give, gift, shopping, tutorial, won
        // Names of the events passed to the tracking hook, in order; the target must be
        // "first_time" for each.
        std::vector<std::string> sent;
    };
    std::vector<Case> cases = {
        {R"([{"event":"visit","target":"paris","count":2}])", 3, 5000, {"paris"}, {}},
        {R"([{"event":"visit","target":"paris","count":3}])", 3, 5000, {}, {}},
        {R"([{"event":"daily_request_free_item","target":"","count":"1"}])", 3, 5000, {"request"}, {}},
        {R"([{"event":"request_free_item","count":0}])", 3, 5000, {}, {}},
        // The first rule that matches is the only one applied.
        {R"([{"event":"request_free_item+give_free_item","count":1}])", 3, 5000, {"request"}, {}},
        {R"([{"event":"give_free_item","count":2},{"event":"open_gift_center","count":1}])", 3, 5000, {"give", "gift"}, {}},
        {R"([{"event":"shopping_welcome","target":"first_time","count":0}])", 3, 5000, {}, {"shopping_welcome"}},
        {R"([{"event":"shopping_welcome","target":"first_time","count":0}])", 2, 1999, {}, {"shopping_welcome"}},
        {R"([{"event":"shopping_welcome","target":"first_time","count":0}])", 2, 2000, {"shopping"}, {}},
        {R"([{"event":"shopping_welcome","target":"first_time","count":4}])", 3, 5000, {}, {"shopping_welcome"}},
        {R"([{"event":"tutorial_end","target":"first_time","count":0}])", 2, 5000, {"tutorial"}, {}},
        {R"([{"event":"tutorial_end","target":"first_time","count":0}])", 3, 5000, {}, {"tutorial_end"}},
        {R"([{"event":"win","target":"glamduel","count":1}])", 3, 5000, {"won"}, {}},
        {R"([{"event":"win","target":"glamduel","count":"x"}])", 3, 5000, {}, {}},
        {R"([{"event":"visit"},{"target":"paris"},7,"x",null])", 3, 5000, {}, {}},
        {R"({"event":"visit","target":"paris","count":0})", 3, 5000, {}, {}},
    };
    int player = 0;
    for (const auto& c : cases) {
        // A player of its own keeps what the local store holds for one case out of the next.
        std::string data = R"({"third_party_id":"k)" + std::to_string(++player) + R"(","visits":)" +
                           std::to_string(c.visits) + R"(,"coins":)" + std::to_string(c.coins) + R"(,"tracks":)" +
                           c.tracks + "}";
        auto ud = start(data);
        auto up = [&](const char* f) { return std::find(c.flagsUp.begin(), c.flagsUp.end(), f) != c.flagsUp.end(); };
        // Every flag is compared in every case, so a rule that raises one flag too many fails as
        // well as one that raises too few.
        EXPECT_EQ(ud->paris_welcome, up("paris")) << data;
        EXPECT_EQ(ud->daily_free_request, up("request")) << data;
        EXPECT_EQ(ud->daily_free_give, up("give")) << data;
        EXPECT_EQ(ud->daily_gift_center, up("gift")) << data;
        EXPECT_EQ(ud->shopping_welcome, up("shopping")) << data;
        EXPECT_EQ(ud->show_tutorial_end, up("tutorial")) << data;
        EXPECT_EQ(ud->first_glamduel_won, up("won")) << data;
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // list by the size of the tracked one.
        ASSERT_EQ(tracked.size(), c.sent.size()) << data;
        for (std::size_t i = 0; i < tracked.size(); ++i) {
            EXPECT_EQ(tracked[i].first, c.sent[i]) << data;
            EXPECT_EQ(tracked[i].second, "first_time") << data;
        }
    }
}

// A player stops being a novice only when the stored and the tracked glamduel visits have both
// reached 3. Five tracked visits with nothing stored, or with 2 stored, still leave a novice, and
// so do 3 stored with 2 tracked.
TEST_F(UserDataState, GlamduelNoviceFromTracksAndStore) {
    const char* data = R"({"third_party_id":"g","visits":5,"tracks":[{"event":"visit","target":"glamduel","count":5}]})";
    EXPECT_TRUE(start(data)->new_to_glamduel) << "nothing stored: counted as the first glamduel visit";
    // With enough glamduel visits stored, the tracked visits alone decide.
    game::CookieManager::saveValue(game::CookieManager::GLAMDUEL_VISITS, std::int64_t(3));
    for (auto [count, novice] : std::vector<std::pair<int, bool>>{{0, true}, {2, true}, {3, false}, {9, false}}) {
        auto ud = start(R"({"third_party_id":"g","visits":5,"tracks":[{"event":"visit","target":"glamduel","count":)" +
                        std::to_string(count) + "}]}");
        EXPECT_EQ(ud->new_to_glamduel, novice) << count;
    }
    // Stored anew so that this check does not depend on what the starts in the loop left in the
    // store.
    game::CookieManager::saveValue(game::CookieManager::GLAMDUEL_VISITS, std::int64_t(3));
    EXPECT_FALSE(start(data)->new_to_glamduel);
    game::CookieManager::saveValue(game::CookieManager::GLAMDUEL_VISITS, std::int64_t(2));
    EXPECT_TRUE(start(data)->new_to_glamduel);
    // The stored win is enough to raise the flag, with no win event among the tracks below.
    game::CookieManager::saveValue(game::CookieManager::GLAMDUEL_WON, true);
    game::CookieManager::saveValue(game::CookieManager::SHOPPING_TIP_SEEN, true);
    auto ud = start(R"({"third_party_id":"g","visits":2,"coins":2500,
        "tracks":[{"event":"shopping_welcome","target":"first_time","count":0}]})");
    EXPECT_TRUE(ud->first_glamduel_won);
    EXPECT_FALSE(ud->shopping_welcome) << "the stored tip ends the shopping welcome after the first visit";
    // Without the stored tip, the second visit and 2500 coins would raise the shopping welcome and
    // hold back 2000, showing 500. With the welcome down, nothing is withheld.
    EXPECT_EQ(ud->fcash, 2500);
}

// The keys do not share one rule for truth. An active boutique is recognised by 1 or "1" but not
// by true, whereas hasBoutique and canChangeTeam take any non-empty text as true, even "0". The
// like button is shown unless the data say that it was shown already, so a missing key shows it.
TEST_F(UserDataState, LooseValuesTable) {
    struct Case {
        const char* data;
        std::function<void(const game::UserData&)> check;
    };
    std::vector<Case> cases = {
        {R"({"hasActiveBoutique":1})", [](auto& u) { EXPECT_TRUE(u.has_active_boutique); }},
        {R"({"hasActiveBoutique":"1"})", [](auto& u) { EXPECT_TRUE(u.has_active_boutique); }},
        {R"({"hasActiveBoutique":"0"})", [](auto& u) { EXPECT_FALSE(u.has_active_boutique); }},
        {R"({"hasActiveBoutique":true})", [](auto& u) { EXPECT_FALSE(u.has_active_boutique); }},
        {R"({"like_button_shown":"1"})", [](auto& u) { EXPECT_FALSE(u.show_like_button); }},
        {R"({"like_button_shown":1})", [](auto& u) { EXPECT_FALSE(u.show_like_button); }},
        {R"({"like_button_shown":0})", [](auto& u) { EXPECT_TRUE(u.show_like_button); }},
        {R"({})", [](auto& u) { EXPECT_TRUE(u.show_like_button); }},
        {R"({"hasBoutique":"0","canChangeTeam":"false"})", [](auto& u) {
             EXPECT_TRUE(u.has_boutique) << "the texts \"0\" and \"false\" are true";
             EXPECT_TRUE(u.can_change_team);
         }},
        {R"({"hasBoutique":0,"canChangeTeam":null})", [](auto& u) {
             EXPECT_FALSE(u.has_boutique);
             EXPECT_FALSE(u.can_change_team);
         }},
        {R"({"name":5,"first_name":null,"id":"12345","level":"7.9","mini_level":[2],"points":" 40 ","coins":null,"visits":"3"})",
         [](auto& u) {
             EXPECT_EQ(u.user_name, "5");
             EXPECT_EQ(u.first_name, "");
             EXPECT_EQ(u.uid, 12345);
             // Fractions are cut off and not rounded: "7.9" gives 7, as 4.8 votes give 4 further
             // down.
             EXPECT_EQ(u.level, 7);
             EXPECT_EQ(u.actual_level, 7);
             // An array is not unwrapped to its element, so [2] reads as 0, the same as null or a
             // text that is no number.
             EXPECT_EQ(u.mini_level, 0);
             EXPECT_EQ(u.points, 40);
             EXPECT_EQ(u.actual_fcash, 0);
             EXPECT_EQ(u.visits, 3);
         }},
        {R"({"vip_points":"9","votes":4.8,"dayVotes":"x","prev_team":"6","boutiqueEarnings":"75"})", [](auto& u) {
             EXPECT_EQ(u.vip_points, 9);
             EXPECT_EQ(u.week_votes, 4);
             EXPECT_EQ(u.day_votes, 0);
             EXPECT_EQ(u.prev_team, 6);
             EXPECT_EQ(u.boutique_earnings, 75);
         }},
        {R"({"albums":{"my_looks":"900","boutiques":901}})", [](auto& u) {
             ASSERT_TRUE(u.albums);
             ASSERT_EQ(u.albums->size(), 2u);
             EXPECT_EQ(u.album_lookup["boutiques"].asText(), "901");
             // The order of the albums is left open: each one is found again by its type. Ids are
             // compared as texts, since one arrives as the text "900" and the other as the number
             // 901.
             for (const auto& a : *u.albums) EXPECT_EQ(a.id, u.album_lookup[a.type].asText());
         }},
        {R"({"albums":"none"})", [](auto& u) {
             ASSERT_TRUE(u.albums);
             // Malformed albums still give a list, only an empty one, while the lookup stays null.
             EXPECT_TRUE(u.albums->empty());
             EXPECT_TRUE(u.album_lookup.isNull());
         }},
        {R"({"offline":{"coins":12}})", [](auto& u) { EXPECT_EQ(u.offline_data["coins"].asInt(), 12); }},
        {R"({})", [](auto& u) {
             EXPECT_TRUE(u.offline_data.isNull());
             ASSERT_TRUE(u.closet);
             EXPECT_TRUE(u.closet->empty());
             // Without any reward data the day count is 1, not 0.
             EXPECT_EQ(u.three_day_reward_days, 1);
         }},
    };
    for (const auto& c : cases) {
        auto ud = start(c.data);
        SCOPED_TRACE(c.data);
        c.check(*ud);
    }
}

// Server numbers at or past the 64-bit limits are held within the amounts'
// bound when read, so that what the game withholds, adds or subtracts from
// them never wraps around (a sanitized build reports no overflow either).
TEST_F(UserDataState, NumbersNearTheLimitsAreHeldWhenRead) {
    // The expected values are built from the reader's own bound, so the cases hold for whatever
    // value it has.
    const std::int64_t cap = game::loose::kMaxAmount;
    const std::int64_t jewels = game::CleanupController::total_jewels();
    struct Case {
        const char* data;
        std::function<void(const game::UserData&)> check;
    };
    std::vector<Case> cases = {
        // A first visit withholds the starting cash from the shown balance.
        {R"({"visits":1,"coins":-9223372036854775808})",
         [&](auto& u) {
             EXPECT_EQ(u.actual_fcash, -cap);
             // The bound applies to the number as read, not to the result: the shown balance goes
             // on to fall below -cap by the starting cash, so the bound must leave room for such
             // steps within 64 bits.
             EXPECT_EQ(u.fcash, -cap - game::Constants::STARTING_CASH);
         }},
        {R"({"visits":1,"coins":-1e300})", [&](auto& u) { EXPECT_EQ(u.fcash, -cap - game::Constants::STARTING_CASH); }},
        {R"({"visits":"9223372036854775807","coins":"1e300","points":9.3e18,"level":-9.3e18,"votes":"1e400"})",
         [&](auto& u) {
             // The numbers pass the limit in different ways: 9223372036854775807 is the largest
             // 64-bit value, 9.3e18 lies just beyond it, and 1e400 is too large even for a double.
             // As the visits are held at cap and not wrapped to a negative number, this is no
             // first visit and the coins are shown in full.
             EXPECT_EQ(u.visits, cap);
             EXPECT_EQ(u.fcash, cap);
             EXPECT_EQ(u.points, cap);
             EXPECT_EQ(u.level, -cap);
             EXPECT_EQ(u.week_votes, cap);
         }},
        {R"({"visits":5,"coins":100,"multiDayReward":{"consecutiveDays":-9223372036854775808,"receivedReward":false},
            "tracks":[{"event":"visit","target":"paris","count":-9223372036854775808}]})",
         [&](auto& u) {
             EXPECT_EQ(u.three_day_reward_days, -cap);
             EXPECT_TRUE(u.paris_welcome);
             // A day count of -cap is not 3, so no reward is withheld, and a paris count of -cap
             // is below 3, so that welcome is up.
             EXPECT_EQ(u.fcash, 100);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        c.check(*start(c.data));
    }
    // The jewel count is static, so it is put back to its value from before the cases to give the
    // sum below a known start.
    game::CleanupController::total_jewels() = jewels;
    start(R"({"cleanupRewards":-9223372036854775808})");
    // A negative reward raises the count here, so the sign is turned round on the way. The raw
    // -9223372036854775808 has no positive counterpart in 64 bits; held at -cap first, it can be
    // turned into +cap.
    EXPECT_EQ(game::CleanupController::total_jewels(), jewels + cap);
    // The visit counts kept in the local store are held the same way.
    game::CookieManager::saveValue(game::CookieManager::GLAMDUEL_VISITS, std::numeric_limits<std::int64_t>::max());
    // The last visit has to be today for the stored count of today's visits to be carried on.
    game::CookieManager::saveValue(game::CookieManager::LAST_VISIT, game::UserData::todayText());
    game::CookieManager::saveValue(game::CookieManager::VISITS_TODAY, std::numeric_limits<std::int64_t>::max());
    auto ud = start(R"({"visits":5})");
    // The stored count is held at cap first and then raised by one for this start, so the sum goes
    // past the bound but does not wrap.
    EXPECT_EQ(ud->visits_today, cap + 1);
    EXPECT_FALSE(ud->new_to_glamduel);
}

TEST_F(UserDataState, TeamIsLookedUpInTheTeamList) {
    auto dm = game::DataManager::create(game::Main::getInstance());
    game::Team red, blue;
    red.id = 1;
    red.name = "Red";
    blue.id = 3;
    blue.name = "Blue";
    // The ids differ from the places in the list, so looking up 3 must compare ids: Blue stands at
    // index 1.
    dm->teams = std::vector<game::Team>{red, blue};
    struct Case {
        const char* team;
        const char* name; // "" for no team
    };
    // A number and its text both find a team. An unknown id, 0, an empty text, null and an array
    // all give none, and [3] is not taken for 3.
    for (const auto& c : std::vector<Case>{{"3", "Blue"}, {"\"1\"", "Red"}, {"9", ""}, {"0", ""}, {"\"\"", ""},
                                           {"null", ""}, {"[3]", ""}}) {
        auto ud = start(std::string(R"({"team":)") + c.team + "}");
        EXPECT_EQ(ud->team ? ud->team->name : std::string(), c.name) << c.team;
    }
    dm->teams.reset();
    EXPECT_FALSE(start(R"({"team":3})")->team) << "no team list, no team";
}

// The closet arrives as JSON text inside the data and is parsed a second time. Of its five
// entries, the one without a category (7) and the bare number are dropped, which leaves 5, 6 and 8
// in their order.
TEST_F(UserDataState, ClosetIsDecodedFiledAndMalformedClosetsLeaveItEmpty) {
    auto ud = start(R"({"visits":4,"closet":"[{\"Item_ID\":5,\"Cat_Name\":\"hat\",\"dressuplook_swf\":\"h.svart\"},)"
                    R"({\"Item_ID\":6,\"Cat_Name\":\"Hats\"},{\"Item_ID\":7},{\"Item_ID\":8,\"Cat_Name\":\"shoes\"},3]"})");
    ASSERT_TRUE(ud->closet);
    ASSERT_EQ(ud->closet->size(), 3u);
    EXPECT_EQ((*ud->closet)[0]->id, 5);
    EXPECT_EQ((*ud->closet)[2]->id, 8);
    // "hat" and "Hats" are filed under the same key, so both case and the singular form are evened
    // out before filing.
    const auto& hats = DressingRoom::get_category_data("hats");
    ASSERT_EQ(hats.size(), 2u);
    EXPECT_EQ(hats[0], (*ud->closet)[0]) << "the dressing room holds the closet's own records";
    EXPECT_EQ(hats[1]->id, 6);
    EXPECT_EQ(DressingRoom::closet_count(), 3u);

    struct Case {
        const char* closet;
    };
    // The fourth case holds a proper item, but as a real array; only a text is decoded, so it
    // leaves the closet empty like the broken ones.
    for (const auto& c : std::vector<Case>{{R"("{oops")"}, {R"("{\"a\":1}")"}, {R"("")"}, {R"([{"Item_ID":1,"Cat_Name":"hat"}])"},
                                           {"17"}, {"null"}}) {
        // The dressing room is static and still holds the three items from above, so it is emptied
        // to make a count of 0 mean something.
        DressingRoom::resetForTests();
        std::string data = std::string(R"({"third_party_id":"c","visits":4,"coins":900,"closet":)") + c.closet +
                           R"(,"tracks":[{"event":"win","target":"glamduel","count":1}]})";
        auto u = start(data);
        ASSERT_TRUE(u->closet) << data;
        EXPECT_TRUE(u->closet->empty()) << data;
        EXPECT_EQ(DressingRoom::closet_count(), 0u) << data;
        // The steps after the closet still ran.
        EXPECT_TRUE(u->first_glamduel_won) << data;
        // The cases share player c, so today's count rises from one to the next and only a lower
        // limit can be checked.
        EXPECT_GT(u->visits_today, 0) << data;
        EXPECT_EQ(u->fcash, 900) << data;
    }
}

// The items are sorted by category: pet models go to the single pet slot whatever their case,
// leashes to the pet's accessories, and the others to the clothing. Item 5 has no category and is
// left out, so the clothing holds 1 and 6.
TEST_F(UserDataState, SavedLookGoesToTheDressingRoom) {
    auto ud = start(R"({"defaultAvatar":{"style":"2,3,4,5,6,7,8,9,10,2","items":[
        {"Item_ID":1,"Cat_Name":"dress_short"},{"Item_ID":2,"Cat_Name":"Pet_Models"},{"Item_ID":3,"Cat_Name":"leashes"},
        {"Item_ID":4,"Cat_Name":"pet_models"},{"Item_ID":5},{"Item_ID":6,"Cat_Name":"shoes"}]}})");
    ASSERT_TRUE(DressingRoom::user_default_pet_model());
    EXPECT_EQ(DressingRoom::user_default_pet_model()->id, 4) << "a later pet replaces an earlier one";
    ASSERT_EQ(DressingRoom::user_default_clothing().size(), 2u);
    EXPECT_EQ(DressingRoom::user_default_clothing()[0]->id, 1);
    EXPECT_EQ(DressingRoom::user_default_clothing()[1]->id, 6);
    ASSERT_EQ(DressingRoom::user_default_pet_accessories().size(), 1u);
    EXPECT_EQ(DressingRoom::user_default_pet_accessories()[0]->id, 3);
    EXPECT_EQ(DressingRoom::user_default_styles()->style_string(), "2,3,4,5,6,7,8,9,10,2");

    // An empty or missing item list leaves the saved look as it was, whatever the style says.
    for (const char* look : {R"({"items":[],"style":"9,9,9,9,9,9,9,9,9,9"})", R"({"style":"9,9,9,9,9,9,9,9,9,9"})",
                             R"({"items":"x"})", R"("x")"}) {
        // The dressing room is not reset between these starts, so each is checked against the look
        // saved by the first one.
        start(std::string(R"({"defaultAvatar":)") + look + "}");
        EXPECT_EQ(DressingRoom::user_default_clothing().size(), 2u) << look;
        EXPECT_EQ(DressingRoom::user_default_styles()->style_string(), "2,3,4,5,6,7,8,9,10,2") << look;
    }
    start(R"({"defaultAvatar":{"items":[{"Item_ID":9,"Cat_Name":"hat"}],"style":12}})");
    EXPECT_EQ(DressingRoom::user_default_styles()->style_string(), "1,1,25,1,1,1,1,1,1,1")
        << "a style that is not a text gives the defaults";
    // The new look names no pet, so pet 4 from the first start is gone: a list with items replaces
    // the whole look and is not merged into the old one.
    EXPECT_FALSE(DressingRoom::user_default_pet_model());
}

TEST_F(UserDataState, MessagesGoToTheMessageCenterExceptOnTheFirstVisit) {
    int handed = 0;
    // The start helper installs only the tracking hook and processes at once, so this runs the
    // same steps with the message hook set in between.
    auto run = [&](const char* data) {
        game::UserData::resetForTests();
        auto ud = game::UserData::getInstance();
        ud->hooks.setMessages = [&](const rt::JsonValue& m) {
            ++handed;
            EXPECT_TRUE(m.has("inbox"));
        };
        ud->processStartupData(parse(data));
    };
    run(R"({"visits":1,"messages":{"inbox":[]}})");
    EXPECT_EQ(handed, 0);
    run(R"({"visits":2,"messages":{"inbox":[]}})");
    EXPECT_EQ(handed, 1);
}

// The boutique hook fires on the second visit, or when the player has no boutique. The first run,
// a third visit with a boutique, meets neither condition and leaves the count at 0.
TEST_F(UserDataState, CleanupJewelsAndTheBoutiqueFlagsHook) {
    int flagged = 0;
    auto run = [&](const char* data) {
        game::UserData::resetForTests();
        auto ud = game::UserData::getInstance();
        ud->hooks.setMyBoutiqueFlags = [&] { ++flagged; };
        ud->processStartupData(parse(data));
    };
    run(R"({"cleanupRewards":"5","hasBoutique":true,"visits":3})");
    EXPECT_EQ(game::CleanupController::total_jewels(), 16);
    EXPECT_EQ(flagged, 0);
    run(R"({"hasBoutique":true,"visits":2})");
    EXPECT_EQ(flagged, 1) << "every player on the second visit";
    run(R"({"hasBoutique":false,"visits":7,"cleanupRewards":"many"})");
    EXPECT_EQ(flagged, 2) << "every player without a boutique";
    // A reward that is no number counts as nothing, so the jewels stay at the 16 reached in the
    // first run.
    EXPECT_EQ(game::CleanupController::total_jewels(), 16);
}

// The item count is 0 with no closet and with an empty one, so it cannot tell the two apart; the
// number of closets handed over can.
TEST_F(UserDataState, TheDressingRoomIsToldOfAClosetOnlyWhenTheDataHoldOne) {
    DressingRoom::resetForTests();
    start(R"({"visits":4})");
    EXPECT_EQ(DressingRoom::closets_sorted(), 0u) << "no closet: the dressing room is not told";
    auto ud = start(R"({"visits":4,"closet":"[]"})");
    EXPECT_EQ(DressingRoom::closets_sorted(), 1u) << "an empty closet is handed over all the same";
    ASSERT_TRUE(ud->closet);
    EXPECT_TRUE(ud->closet->empty());
    EXPECT_EQ(DressingRoom::closet_count(), 0u);
}

TEST_F(UserDataState, FirstVisitAndDailyRefresh) {
    auto ud = game::UserData::getInstance();
    // Zero visits count as a first visit just like one, and the change comes between 1 and 2.
    for (auto [visits, first] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}, {40, false}}) {
        ud->set_visits(visits);
        EXPECT_EQ(ud->first_time_visit(), first) << visits;
        // Setting the visits also sets the shopping welcome, before any tracked event is read.
        EXPECT_EQ(ud->shopping_welcome, first) << visits;
    }
    int shown = 0;
    ud->hooks.showFreeItemBtn = [&] { ++shown; };
    // The flags are raised first so that the refresh has something to clear.
    ud->didGetBestDressed = ud->daily_free_request = ud->daily_free_give = ud->daily_sponsored_item = true;
    ud->daily_gift_center = true;
    ud->refresh_daily_vars();
    EXPECT_FALSE(ud->didGetBestDressed || ud->daily_free_request || ud->daily_free_give || ud->daily_sponsored_item);
    // The gift center flag is not among those that the daily refresh clears, despite its name.
    EXPECT_TRUE(ud->daily_gift_center);
    // The refresh also asks for the free item button, once per call.
    EXPECT_EQ(shown, 1);
}

} // namespace

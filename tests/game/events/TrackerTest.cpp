// Tracked events reach "track.php" with their target only when there is
// one; first-time events only on a first visit; the boutique flags.
#include "tests/game/common/GameFixture.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"

#include <gtest/gtest.h>

namespace {

using game::Tracker;

// Sends events through the static Tracker to the fixture's server, which answers track.php with
// "0", and reads the fields of the recorded requests. Requests arrive later than the call, so the
// tests wait for their number first. The flag test needs no server, but resets the static flags
// before and after itself.
class TrackerTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Constants::createMainConstants();
        game::DataManager::user_id = "4242";
        game::DataManager::create(game::Main::getInstance());
        server.reply("/testing/protected/services_ipad/track.php", {200, "0", "text/plain"});
    }
};

TEST_F(TrackerTest, AnEmptyTargetSendsNoTargetField) {
    Tracker::track("startup");
    Tracker::track("visit", "");
    Tracker::track("visit", "paris");
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") == 3; }));
    auto r = requestsTo("track.php");
    std::map<std::string, int> withTarget;
    for (auto& q : r) {
        EXPECT_EQ(field(q, "user_id"), "4242");
        EXPECT_EQ(field(q, "client_key"), "null");
        withTarget[field(q, "event") + "/" + field(q, "target")]++;
    }
    // An empty string and a left-out target give the same request, while "paris" is passed on.
    EXPECT_EQ(withTarget, (std::map<std::string, int>{{"startup/<absent>", 1}, {"visit/<absent>", 1}, {"visit/paris", 1}}));
}

TEST_F(TrackerTest, FirstTimeEventsGoOnlyOnAFirstVisit) {
    auto user = game::UserData::getInstance();
    user->set_visits(2);
    Tracker::track_first_time(Tracker::PLAY_GAME);
    user->set_visits(1);
    Tracker::track_first_time(Tracker::INTRO_COMPLETE);
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") == 1; }));
    // The wait ends at the first request; this pause gives an unwanted second one time to arrive.
    settle(100);
    auto r = requestsTo("track.php");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(field(r[0], "event"), "intro_complete");
    EXPECT_EQ(field(r[0], "target"), "first_time");
}

TEST(TrackerFlags, SetMyBoutiqueFlagsRaisesExactlyTheTwelveBoutiqueFlags) {
    Tracker::resetForTests();
    // The list holds pointers to the live flags, so it also shows the values set later.
    auto flags = Tracker::flags();
    for (auto& [name, flag] : flags) EXPECT_FALSE(*flag) << name;
    Tracker::set_my_boutique_flags();
    int raised = 0;
    for (auto& [name, flag] : flags) {
        // True only when the name starts with the prefix.
        bool boutique = name.rfind("first_time_my_boutique_", 0) == 0;
        EXPECT_EQ(*flag, boutique) << name;
        raised += *flag;
    }
    EXPECT_EQ(raised, 12);
    Tracker::resetForTests();
}

} // namespace

// The page bridge: the top-list pages it opens, the addresses it refuses, the
// hosting page's hooks that only trace, and ids made one component of the
// page addresses that carry them.
#include "rt/core/Loop.h"
#include "game/data/Look.h"
#include "game/main/Constants.h"
#include "game/main/External.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <functional>

using game::External;

namespace {

// Gives each test built addresses and a browser that only records. Nothing leaves the process; a
// test reads the opened list to see what would have been shown.
class PageBridge : public ::testing::Test {
protected:
    // The reset comes first because the settings and the browser hook are then laid over a clean
    // state. The addresses are built after the settings they are made from.
    void SetUp() override {
        game::GameState::resetForTests();
        game::Settings s;
        s.socialAppPage = "apps.example/stylvane";
        s.socialWebHost = "web.example";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        // The hook captures the fixture, so it must not be called once the test object is gone.
        game::Services::getInstance().openBrowser = [this](const std::string& url) { opened.push_back(url); };
    }
    void TearDown() override { game::GameState::resetForTests(); }

    // As a member the loop exists before SetUp, where createMainConstants needs its clock, and it
    // outlives TearDown.
    rt::Loop loop{std::make_shared<rt::ManualClock>()};
    std::vector<std::string> opened;
};

TEST_F(PageBridge, TheTopListPagesOpenInTheBrowserWithTheirTab) {
    struct Case {
        std::function<void()> open;
        const char* tab;
    } cases[] = {
        {External::open_top_page, "10"},
        {External::open_last_weeks_winners, "5"},
        {External::open_user_looks, "3"},
        {External::open_top_daily, "1"},
    };
    for (const auto& c : cases) {
        // Emptied for each row so that the comparison with a one-element list proves exactly one
        // page was opened. For open_top_daily that page ends in "tab=1".
        opened.clear();
        c.open();
        EXPECT_EQ(opened, std::vector<std::string>{std::string("https://apps.example/stylvane/index.php?page=master.php&tab=") +
                                                    c.tab});
    }
}

TEST_F(PageBridge, OnlyHttpAndHttpsPagesWithAHostAreOpened) {
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://host/x", "apps.example/stylvane",
                            "https://", "https:///path", "http://host/a\nb"}) {
        EXPECT_FALSE(External::open_page(bad)) << bad;
    }
    // Refusal means more than a false result: none of the addresses reached the browser hook.
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(External::open_page("HTTP://host.example/page"));
    EXPECT_TRUE(External::open_page("https://host.example/page?tab=1"));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(PageBridge, TheHostingPagesHooksOnlyWriteToTheTraceLog) {
    // Cleared after SetUp, so the log holds only what the hooks below write.
    game::Tracer::resetForTests();
    External::initLikeButton(External::LIKE_BOUTIQUE_LEVEL, "https://apps.example/stylvane/index.php?level=2");
    // A type with no button is not an error for the caller; it only leaves a line naming the type.
    External::initLikeButton("sidebar");
    External::showLikeButton();
    External::hideLikeButton();
    External::showXFBMLLikeButton();
    External::hideXFBMLLikeButton();
    External::showSocialFlex();
    std::string log = game::Tracer::getOutput();
    EXPECT_NE(log.find("initLikeButton : boutiqueLevel for https://apps.example/stylvane/index.php?level=2 at"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("no like button of type \"sidebar\""), std::string::npos) << log;
    for (const char* line : {"showLikeButton", "hideLikeButton", "showXFBMLLikeButton", "hideXFBMLLikeButton",
                             "showSocialFlex"})
        EXPECT_NE(log.find(std::string("External > ") + line), std::string::npos) << line;
    EXPECT_TRUE(opened.empty());
}

// Unescaped, the "&" in this id would start a second tab parameter and the "#" would cut the
// address off as a fragment. Escaping turns &, =, # and / into %26, %3D, %23 and %2F, while the
// dots stay.
TEST_F(PageBridge, AnIdIsOneComponentOfThePageAddressThatCarriesIt) {
    const std::string id = "7&tab=1#top/..";
    const std::string encoded = "7%26tab%3D1%23top%2F..";
    EXPECT_EQ(game::Constants::fb_profile_for_id(id), "https://web.example/profile.php?id=" + encoded);
    // Here the id is a path segment, so its slash must be escaped or it would split into two
    // segments.
    EXPECT_NE(game::Constants::fb_pic_for_id(id).find("/" + encoded + "/picture"), std::string::npos);
    game::Look look;
    // The look builds its profile address from the same FB_PROFILE_URL and must escape the id in
    // the same way.
    look.process_json(*rt::JsonValue::parse(R"({"user_ID":"7&tab=1#top/.."})"));
    EXPECT_EQ(look.profile_url, game::Constants::FB_PROFILE_URL + encoded);
    EXPECT_EQ(game::Constants::fb_profile_for_id("10000012345678901234"),
              "https://web.example/profile.php?id=10000012345678901234");
}

} // namespace

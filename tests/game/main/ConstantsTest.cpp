/*
 * Checks how stored settings become the game's full web addresses. useSettings stores the protocol
 * and hosts, and createMainConstants then fills the static address strings from them, so a test
 * calls them in that order. accountScriptFolder and the per-id social addresses answer from the
 * settings alone. All of this is static state shared by the whole test process, which is why the
 * fixture resets it around each test.
 */
#include "game/main/Constants.h"

#include "rt/core/Loop.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

using game::Constants;
using game::Settings;

namespace {

class ConstantsTest : public ::testing::Test {
protected:
    // The reset before the test drops whatever another suite in the same process left in the
    // static strings, so a test can rely on the empty or default state.
    void SetUp() override {
        Constants::resetForTests();
        game::Tracer::resetForTests();
    }
    void TearDown() override { Constants::resetForTests(); }
    // Each of the game's own loopback hosts has its own port, so an address built from the wrong
    // host shows up as a wrong number: 9000 application, 9001 resource, 9002 picture.
    static Settings local() {
        Settings s;
        s.protocol = "http://";
        s.applicationHost = "127.0.0.1:9000";
        s.resourceHost = "127.0.0.1:9001";
        s.pictureHost = "127.0.0.1:9002";
        s.catalogHost = "catalog.example"; // not loopback: stays https
        s.socialGraphHost = "graph.example";
        s.socialWebHost = "web.example";
        s.socialAppPage = "apps.example/glam";
        s.socialAppLink = "apps.example/glam/link";
        return s;
    }
};

// Storing settings builds nothing by itself. accountScriptFolder works its answer out from the
// settings, and SERVER_JSON is still empty afterwards although it will later hold the same
// address.
TEST_F(ConstantsTest, AddressesAreEmptyUntilBuilt) {
    EXPECT_EQ(Constants::SERVER_JSON, "");
    EXPECT_EQ(Constants::SERVER_SERVICES, "");
    EXPECT_EQ(Constants::SERVER_IMAGES, "");
    // The account scripts and the heartbeat have a folder of their own.
    Constants::useSettings(local());
    EXPECT_EQ(Constants::accountScriptFolder(), "http://127.0.0.1:9000/testing/json/");
    EXPECT_EQ(Constants::SERVER_JSON, "");
}

TEST_F(ConstantsTest, CreateMainConstantsBuildsEveryAddress) {
    Constants::useSettings(local());
    Constants::createMainConstants("/", false);
    // The reference member reads the live static string instead of a copy. That is sound here
    // because the statics outlive the table.
    struct Case {
        const std::string& value;
        const char* expected;
    };
    // The port tells which host an address takes: SERVER_JSON comes from the application host
    // (9000), SERVER_IMAGES from the resource host (9001). UGC_SERVER_IMAGES is an image folder
    // that still belongs to the application host. TOP_PAGE_URL ends in "tab=" so that a tab number
    // can be appended directly.
    const Case cases[] = {
        {Constants::SERVER_SERVICES, "http://127.0.0.1:9000/testing/protected/services_ipad/"},
        {Constants::SERVER_JSON, "http://127.0.0.1:9000/testing/json/"},
        {Constants::SERVER_XML, "http://127.0.0.1:9000/testing/xml/"},
        {Constants::UGC_SERVER_IMAGES, "http://127.0.0.1:9000/testing/images/"},
        {Constants::SERVER_BOUTIQUE_ITEMS, "http://127.0.0.1:9001/stylvane/swf/boutique_items/"},
        {Constants::SERVER_SWF, "/swf/"},
        {Constants::SERVER_MUSIC, "http://127.0.0.1:9001/stylvane/music/"},
        {Constants::SERVER_IMAGES, "http://127.0.0.1:9001/stylvane/images/"},
        {Constants::SERVER_LOOKS, "http://127.0.0.1:9001/stylvane/images/Looks/"},
        {Constants::SERVER_ITEM_IMAGES, "http://127.0.0.1:9001/stylvane/images/product_png/"},
        {Constants::SERVER_DECOR_IMAGES, "http://127.0.0.1:9001/stylvane/images/decor/"},
        {Constants::IMAGE_ADD_FLOOR, "http://127.0.0.1:9001/stylvane/images/add_floor.png"},
        {Constants::TEAM_ICON_SMALL, "http://127.0.0.1:9001/stylvane/images/teams/icons/"},
        {Constants::TEAM_ICON_LARGE, "http://127.0.0.1:9001/stylvane/images/teams/large/"},
        {Constants::SERVER_CATALOG_XML, "https://catalog.example/testing/xml/"},
        {Constants::FACEBOOK_APP_PAGE, "https://apps.example/glam"},
        {Constants::APP_LINK_URL, "https://apps.example/glam/link"},
        {Constants::TOP_PAGE_URL, "https://apps.example/glam/index.php?page=master.php&tab="},
        {Constants::FB_PROFILE_URL, "https://web.example/profile.php?id="},
        {Constants::APP_NAME, "stylvane_glamduel"},
        {Constants::PROTOCOL, "http://"},
    };
    // An expectation, not an assertion, so one run reports every address that differs.
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected);
    Constants::process_paths("/swf/decor/");
    // The resource root ends in "/", so the decor folder holds two slashes.
    EXPECT_EQ(Constants::SERVER_DECOR, "http://127.0.0.1:9001/stylvane//swf/decor/");
    // The picture host, port 9002, is seen in no other address of this test.
    EXPECT_EQ(Constants::defaultPictureUrl(), "http://127.0.0.1:9002/stylvane/images/no_photo.png");
}

TEST_F(ConstantsTest, TheDefaultsReachTheLocalServerAndTheSocialNetworkOverHttps) {
    // No useSettings call comes first, so the strings are built from the default settings that the
    // reset in SetUp leaves. Below, rfind with position 0 can match only at the start, which makes
    // a result of 0 a "starts with" check.
    Constants::createMainConstants();
    // The game's own hosts: the local server where it listens without options.
    for (const std::string* v : {&Constants::SERVER_SERVICES, &Constants::SERVER_JSON, &Constants::SERVER_XML,
                                 &Constants::SERVER_IMAGES, &Constants::SERVER_MUSIC, &Constants::UGC_SERVER_IMAGES,
                                 &Constants::SERVER_CATALOG_XML})
        EXPECT_EQ(v->rfind("http://127.0.0.1:8080/", 0), 0u) << *v;
    EXPECT_EQ(Constants::accountScriptFolder(), "http://127.0.0.1:8080/testing/json/");
    EXPECT_EQ(Constants::defaultPictureUrl(), "http://127.0.0.1:8080/stylvane/images/no_photo.png");
    // Plain http never leaves loopback.
    for (const std::string* v : {&Constants::FB_PROFILE_URL, &Constants::FACEBOOK_APP_PAGE, &Constants::FB_PIC_URL,
                                 &Constants::FB_PROFILE_URL_BASE})
        EXPECT_EQ(v->rfind("https://", 0), 0u) << *v;
    EXPECT_EQ(Constants::webPage("/terms-and-conditions/").rfind("https://", 0), 0u);
}

// The social addresses need only the stored settings; createMainConstants is not called here.
TEST_F(ConstantsTest, SocialTemplatesReplaceTheId) {
    Constants::useSettings(local());
    EXPECT_EQ(Constants::fb_pic_for_id("42"), "https://graph.example/42/picture?type=square");
    // This id is above 9223372036854775807, the largest signed 64-bit value, so it has to stay
    // text all the way; a trip through a signed number would change it.
    EXPECT_EQ(Constants::fb_profile_for_id("10000012345678901234"),
              "https://web.example/profile.php?id=10000012345678901234");
}

// createMainConstants is handed no clock and takes the time from the loop that exists when it
// runs. Each call reads it again: 250 ms later the last digits go from 123456 to 123706.
TEST_F(ConstantsTest, StartTimeComesFromTheLoopClock) {
    auto clock = std::make_shared<rt::ManualClock>(1'700'000'123'456.0);
    rt::Loop loop(clock);
    Constants::createMainConstants();
    EXPECT_DOUBLE_EQ(Constants::START_TIME, 1'700'000'123'456.0);
    loop.advance(250);
    Constants::createMainConstants();
    EXPECT_DOUBLE_EQ(Constants::START_TIME, 1'700'000'123'706.0);
}

TEST_F(ConstantsTest, TheDressingRoomSharesTheBoutiquePackage) {
    EXPECT_EQ(Constants::DRESSING_ROOM_FILENAME, "user_boutique_4_17");
}

} // namespace

// The social-network connector against a scripted extension: nothing for a
// guest, the shares' and invites' texts as the player sees them, friend
// requests answered out of order, ids that must not reach a graph path or a
// profile address, the popups' slots, and the device stand-in's journal.
#include "game/data/Friend.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/DeviceSocialNetwork.h"
#include "game/main/GameState.h"
#include "game/main/HandOver.h"
#include "game/main/Neighbours.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "game/main/SocialNetworkPort.h"
#include "game/social/FacebookConnector.h"
#include "rt/core/Loop.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/device/SocialNetwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using game::Constants;
using game::FacebookConnector;

namespace {

// Takes the place of the network port and keeps what it is given in call order, so a test can read
// back the shares, invites and graph paths. It starts logged in, since most tests play a logged-in
// user; a guest is made by clearing the flag.
class ScriptedSocial : public game::SocialNetworkPort {
public:
    // The defaulted comparison lets a case check all four texts at once, so one wrong field fails
    // the whole share.
    struct Share {
        std::string title, url, image, description;
        bool operator==(const Share&) const = default;
    };
    struct Invite {
        std::string link, message;
        bool operator==(const Invite&) const = default;
    };
    bool loggedIn = true;
    std::vector<Share> shares;
    std::vector<Invite> invites;
    std::vector<std::string> paths;
    // Runs parallel to paths: graph() appends to both, so pending[i] holds the handlers of the
    // request in paths[i]. Neither list is cleared during a test, which keeps the indexes stable.
    std::vector<GraphHandlers> pending;

    void init(const std::string&, const std::string&) override {}
    // The handlers are dropped, so no login callback ever comes from here; the tests set loggedIn
    // directly instead.
    void logInWithReadPermissions(const std::vector<std::string>&, LoginHandlers) override {}
    void logOut() override { loggedIn = false; }
    bool isLoggedIn() const override { return loggedIn; }
    std::string accessToken() const override { return loggedIn ? "tok" : ""; }
    // Only stores the handlers and answers nothing. The test later calls response or error itself,
    // which lets it choose the order and the moment of each answer.
    void graph(const std::string& path, GraphHandlers handlers) override {
        paths.push_back(path);
        pending.push_back(std::move(handlers));
    }
    void shareLink(const std::string& title, const std::string& url, const std::string& image,
                   const std::string& description) override {
        shares.push_back({title, url, image, description});
    }
    void appInvite(const std::string& link, const std::string& message) override { invites.push_back({link, message}); }
    // Counts the three kinds of outgoing call together, so zero means that no share, invite or
    // graph request came through. Opened browser pages are not part of it; those are kept in the
    // fixture's own list.
    std::size_t sent() const { return shares.size() + invites.size() + paths.size(); }
};

// Sets up a logged-in player named Mia at level 8, with the scripted port and a browser that only
// notes addresses. The fixture keeps its own pointer to the port, so a test can still read the
// records after taking the port out of Services.
class Connector : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the rest because the lines below write into shared state (Constants,
        // Services, UserData) that an earlier test may have filled.
        game::GameState::resetForTests();
        game::Settings s;
        s.socialAppPage = "apps.example/glam";
        s.socialAppLink = "apps.example/glam/link";
        // The settings must be in place before the constants are created, or the page and link set
        // above could not be counted on in the expected texts.
        Constants::useSettings(s);
        Constants::createMainConstants();
        social = std::make_shared<ScriptedSocial>();
        game::Services::getInstance().social = social;
        // Captures the fixture, so this function must not be called once the test object is gone;
        // TearDown resets the game state before that.
        game::Services::getInstance().openBrowser = [this](const std::string& url) { opened.push_back(url); };
        user = game::UserData::getInstance();
        user->user_name = "Mia";
        user->level = 8;
    }
    void TearDown() override { game::GameState::resetForTests(); }

    static game::FriendPtr friendWithId(const std::string& id) {
        auto f = std::make_shared<game::Friend>();
        f->user_id = id;
        // A marker value: if it is still there at the end of a test, no answer was written into
        // this friend.
        f->first_name = "unset";
        return f;
    }

    std::shared_ptr<ScriptedSocial> social;
    std::shared_ptr<game::UserData> user;
    std::vector<std::string> opened;
};

TEST_F(Connector, SharesCarryTheirFourTexts) {
    // Read here, after SetUp has created the constants, so the expected picture addresses follow
    // whatever base is in force.
    const std::string images = Constants::SERVER_IMAGES;
    struct Case {
        // Printed with a failed check, since all the cases share the same lines in the loop below.
        const char* name;
        std::int64_t level;
        std::function<void()> run;
        ScriptedSocial::Share want;
    };
    const std::string page = "https://apps.example/glam";
    // Level 8 is even and takes level_a.png, level 9 is odd and takes level_b.png. The heart and
    // the team are handed a complete picture address, which must arrive unchanged, while the other
    // shares add a file name to the image base.
    std::vector<Case> cases = {
        {"an even level", 8, [] { FacebookConnector::share_level(); },
         {"Mia reached Stylvane Level 8", page, images + "level_a.png",
          "Mia has just leveled up in Stylvane GlamDuel and is one step closer to becoming the Ultimate Stylvane!"}},
        {"an odd level", 9, [] { FacebookConnector::share_level(); },
         {"Mia reached Stylvane Level 9", page, images + "level_b.png",
          "Mia has just leveled up in Stylvane GlamDuel and is one step closer to becoming the Ultimate Stylvane!"}},
        {"the birthday", 8, [] { FacebookConnector::share_birthday(); },
         {"Mia got a birthday gift!", page, images + "birthday3.png",
          "Mia just celebrated a birthday on Stylvane GlamDuel with a gift of 250 ZuzadivIder gift and a fabulous "
          "surprise in their closet-  time for a shopping spree!"}},
        {"a new floor", 8, [] { FacebookConnector::share_floor(3); },
         {"Stylvane GlamDuel", page, images + "add_floor.png",
          "Mia just bought BoutiqueLevel 3 and is on their way to building their Didadad Erevoz!"}},
        {"the heart", 8, [] { FacebookConnector::share_heart("https://res.example/images/jewelheart.png"); },
         {"Mia loves fashion!", page, "https://res.example/images/jewelheart.png",
          "Do you love fashion as much as Mia?  They received this beautiful jeweled heart for being a top "
          "stylvane in Stylvane GlamDuel!"}},
        {"the second city", 8, [] { FacebookConnector::share_paris(); },
         {"Mia accessed a new city", page, images + "fpfeed.jpg",
          "Mia just arrived in Dudazaz Oduzu and is one step closer to be becoming the Ultimate Stylvane in "
          "Stylvane GlamDuel!"}},
        {"a team", 8, [] { FacebookConnector::share_team("Sparkle", "https://res.example/large/4.png"); },
         {"Mia has just joined Sparkle", page, "https://res.example/large/4.png",
          "Help their DerizodIzed win by voting for their team's looks in Stylvane GlamDuel!"}},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that shares[0] belongs to the call just made. The level is set
        // before the call because the text and picture are built from the user's data at that
        // time.
        social->shares.clear();
        user->level = c.level;
        c.run();
        // Guards the index on the next line, and also catches an operation that shares twice.
        ASSERT_EQ(social->shares.size(), 1u) << c.name;
        EXPECT_EQ(social->shares[0], c.want) << c.name;
    }
    EXPECT_TRUE(social->invites.empty());
}

TEST_F(Connector, InvitesCarryTheAppLinkAndTheirText) {
    const std::string standard =
        "Let's play Stylvane GlamDuel! Get fabulous clothes, walk the runway and become Stylvane of the Year!";
    auto ivy = friendWithId("101");
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string message;
    };
    // A message of the caller's own replaces the standard text entirely and keeps its double
    // space. The titles "Be a star" and "T" must show up nowhere in the recorded invite.
    std::vector<Case> cases = {
        {"friends", [] { FacebookConnector::invite_friends(); }, standard},
        {"friends with a title, which takes no part", [] { FacebookConnector::invite_friends("Be a star"); },
         standard},
        {"a friend with a message", [&] { FacebookConnector::invite_friend(ivy, "Come  style with me!", "T"); },
         "Come  style with me!"},
        {"a friend without one", [&] { FacebookConnector::invite_friend(ivy); }, standard},
        {"the team", [] { FacebookConnector::invite_team(4, "Sparkle"); },
         "Come play Stylvane GlamDuel with me, where you can join me on Sparkle DerizodIzed! Get fabulous clothes, "
         "walk the runway and help our team win!"},
        {"the A-List", [] { FacebookConnector::invite_a_list(); },
         "Join Mia's A-List! By joining Mia's A-List of fun, fashionable friends, you'll be able to enjoy fun "
         "shopping sprees and fashion shows in Stylvane GlamDuel!"},
        {"the boutique's opening", [] { FacebookConnector::invite_boutique_launch(); },
         "Mia invites you to the grand opening of their boutique in Stylvane GlamDuel"},
        {"a boutique of their own", [] { FacebookConnector::invite_boutique_friends(); },
         "Mia invites you to create a boutique in Stylvane GlamDuel"},
    };
    for (const auto& c : cases) {
        social->invites.clear();
        c.run();
        ASSERT_EQ(social->invites.size(), 1u) << c.name;
        // The extra parentheses are needed: the preprocessor would otherwise take the comma inside
        // the braces as the start of another macro argument.
        EXPECT_EQ(social->invites[0], (ScriptedSocial::Invite{"https://apps.example/glam/link", c.message})) << c.name;
    }
    EXPECT_TRUE(social->shares.empty());
}

TEST_F(Connector, AGuestSendsNothing) {
    auto ivy = friendWithId("101");
    // Holds the operations as functions so that the same list can be run under both conditions
    // below.
    std::vector<std::function<void()>> every = {
        [] { FacebookConnector::share_level(); },
        [] { FacebookConnector::share_birthday(); },
        [] { FacebookConnector::share_floor(2); },
        [] { FacebookConnector::share_heart("https://res.example/h.png"); },
        [] { FacebookConnector::share_paris(); },
        [] { FacebookConnector::share_team("Sparkle", "x.png"); },
        [] { FacebookConnector::invite_friends(); },
        [&] { FacebookConnector::invite_friend(ivy, "hi"); },
        [] { FacebookConnector::invite_team(1, "Sparkle"); },
        [] { FacebookConnector::invite_a_list(); },
        [] { FacebookConnector::invite_boutique_launch(); },
        [] { FacebookConnector::invite_boutique_friends(); },
        [&] { FacebookConnector::get_friend_data(ivy); },
        [] { FacebookConnector::open_profile("101"); },
    };
    // The first pass has a port whose user is not logged in.
    social->loggedIn = false;
    for (const auto& op : every) op();
    // The second pass has no port at all, so each operation must cope with a null one. The
    // fixture's pointer keeps the scripted object alive for the checks that follow.
    game::Services::getInstance().social.reset();
    for (const auto& op : every) op();
    EXPECT_EQ(social->sent(), 0u);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ivy->first_name, "unset");
}

TEST_F(Connector, EachFriendRequestGetsItsOwnAnswer) {
    auto al = friendWithId("101");
    auto bo = friendWithId("202");
    int ready = 0;
    // Both friends raise the same counter, so it tells how many names became ready, not whose; the
    // names are checked separately.
    for (const auto& f : {al, bo}) f->addEventListener(game::Friend::FIRST_NAME_READY, [&](rt::Event&) { ++ready; });
    FacebookConnector::get_friend_data(al);
    FacebookConnector::get_friend_data(bo);
    // Stops the test if a request is missing, because the answers below are picked by index. An id
    // of 101 becomes the path "/101/".
    ASSERT_EQ(social->paths, (std::vector<std::string>{"/101/", "/202/"}));
    // Answered out of order.
    social->pending[1].response(R"({"id":"202","first_name":"Bo"})");
    // Al asked first but is answered last. Handlers that looked up the latest friend, instead of
    // keeping the one they were made for, would put a name on the wrong friend.
    social->pending[0].response(R"({"id":"101","first_name":"Al"})");
    EXPECT_EQ(al->first_name, "Al");
    EXPECT_EQ(bo->first_name, "Bo");
    EXPECT_EQ(ready, 2);

    // An error, an unreadable node and a friend gone by the answer change nothing.
    auto cy = friendWithId("303");
    auto gone = friendWithId("404");
    FacebookConnector::get_friend_data(cy);
    // Cy is asked for twice so that one friend can meet two kinds of failure: the error at
    // pending[2] and the unreadable text at pending[3].
    FacebookConnector::get_friend_data(cy);
    FacebookConnector::get_friend_data(gone);
    // Gives up the test's own reference while the request is still open. The answer at pending[4]
    // must then run without harm, even if the friend no longer exists.
    gone.reset();
    social->pending[2].error(R"({"error":{"type":"GraphMethodException"}})");
    social->pending[3].response("not json");
    social->pending[4].response(R"({"first_name":"Di"})");
    EXPECT_EQ(cy->first_name, "unset");
}

TEST_F(Connector, OnlyDigitIdsReachAPathOrAProfile) {
    // Each value breaks the digits-only rule differently: a slash, a question mark, no characters,
    // dots, and a space between digits. The last shows that digits at the start and the end are
    // not enough.
    for (const char* bad : {"me/feed", "1?x", "", "../1", "12 3"}) {
        FacebookConnector::get_friend_data(friendWithId(bad));
        FacebookConnector::open_profile(bad);
    }
    EXPECT_TRUE(social->paths.empty());
    EXPECT_TRUE(opened.empty());
    // Twenty digits, more than a signed 64-bit integer can hold (its largest value has nineteen),
    // so the id has to be handled as text.
    FacebookConnector::open_profile("10000012345678901234");
    EXPECT_EQ(opened, (std::vector<std::string>{Constants::fb_profile_for_id("10000012345678901234")}));
    // The line above compares with the same helper that may build the address; this one pins the
    // finished text, so a change in the helper is noticed too.
    EXPECT_EQ(opened[0], "https://www.social.example/profile.php?id=10000012345678901234");
}

TEST_F(Connector, GiftSelectorOpensNothing) {
    // Tried with an item and with a null one; in both cases nothing may be sent or opened.
    FacebookConnector::openGiftFriendSelector(std::make_shared<game::Item>(), "item_gift");
    FacebookConnector::openGiftFriendSelector(nullptr, "perfume_gift");
    EXPECT_EQ(social->sent(), 0u);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Connector, PopupSlotsReachTheConnector) {
    // The slots have to be plugged before they are called. The calls then go through Neighbours,
    // so it is the wiring that is tested here.
    game::HandOver::plug(game::Neighbours::get());
    auto& n = game::Neighbours::get();
    n.shareLevel();
    n.shareParis();
    n.shareFloor(4);
    n.inviteFriends();
    n.inviteBoutiqueLaunch();
    // The indexes below follow the order of the calls: level, second city, floor.
    ASSERT_EQ(social->shares.size(), 3u);
    EXPECT_EQ(social->shares[0].title, "Mia reached Stylvane Level 8");
    EXPECT_EQ(social->shares[1].title, "Mia accessed a new city");
    // The space after the 4 matters: without it a text for floor 40 would match as well.
    EXPECT_NE(social->shares[2].description.find("BoutiqueLevel 4 "), std::string::npos);
    ASSERT_EQ(social->invites.size(), 2u);
    EXPECT_EQ(social->invites[0].message, FacebookConnector::invite_friends_text());
    EXPECT_EQ(social->invites[1].message, "Mia invites you to the grand opening of their boutique in Stylvane GlamDuel");
}

TEST_F(Connector, TheDeviceStandInJournalsThemInFull) {
    // Created before the device objects, as their work is run by this loop. The manual clock makes
    // that happen only when the test advances it.
    rt::Loop loop(std::make_shared<rt::ManualClock>(0.0));
    auto journal = std::make_shared<rt::DeviceJournal>();
    auto device = std::make_shared<rt::SocialNetwork>(std::make_shared<rt::DeviceSettings>(), journal);
    auto port = std::make_shared<game::DeviceSocialNetwork>(device);
    game::Services::getInstance().social = port;
    FacebookConnector::share_heart("https://res.example/jewelheart.png");
    // Nobody has logged in on this device, so the connector must hold the share back and the
    // journal must stay without one.
    EXPECT_TRUE(journal->linesStartingWith("social share").empty()) << "not logged in";

    // Logged in through the stand-in, with a token of the test's own.
    auto settings = std::make_shared<rt::DeviceSettings>();
    settings->set("social.accessToken", "tok");
    // A new device is built from settings that already hold the token, but it writes to the same
    // journal, so the checks below cover both devices.
    device = std::make_shared<rt::SocialNetwork>(settings, journal);
    game::Services::getInstance().social = std::make_shared<game::DeviceSocialNetwork>(device);
    device->init("1", "v2.5");
    device->logInWithReadPermissions({}, [](const rt::LoginResult&) {});
    // Advancing by zero moves no time but lets work that is due run; the login is checked only
    // after that.
    loop.advance(0);
    ASSERT_TRUE(device->isLoggedIn());
    FacebookConnector::share_heart("https://res.example/jewelheart.png");
    FacebookConnector::invite_a_list();
    loop.advance(0);
    // Comparing the whole list also proves that there is exactly one share line: the one tried
    // before the login did not turn up later.
    EXPECT_EQ(journal->linesStartingWith("social share title="),
              (std::vector<std::string>{
                  "social share title=Mia loves fashion! url=https://apps.example/glam "
                  "image=https://res.example/jewelheart.png description=Do you love fashion as much as Mia?  They "
                  "received this beautiful jeweled heart for being a top stylvane in Stylvane GlamDuel!"}));
    EXPECT_EQ(journal->linesStartingWith("social invite link="),
              (std::vector<std::string>{"social invite link=https://apps.example/glam/link message=Join Mia's "
                                        "A-List! By joining Mia's A-List of fun, fashionable friends, you'll be able "
                                        "to enjoy fun shopping sprees and fashion shows in Stylvane GlamDuel!"}));
}

} // namespace

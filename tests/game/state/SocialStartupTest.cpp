// The start-up's friends and A-List, as the program hands them over: both
// replies reach the player's state, and the friends who are on the A-List
// are told from the others.
#include "tests/game/common/GameFixture.h"

#include "game/data/DataManager.h"
#include "game/data/PlayerState.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"

namespace {

// A network that is already logged in and holds a token. Its other calls do nothing and never call
// their handlers, so the friends in this test can only come from the server's canned replies.
class LoggedIn : public game::SocialNetworkPort {
public:
    void init(const std::string&, const std::string&) override {}
    void logInWithReadPermissions(const std::vector<std::string>&, LoginHandlers) override {}
    void logOut() override {}
    bool isLoggedIn() const override { return true; }
    std::string accessToken() const override { return "tok-42"; }
    void graph(const std::string&, GraphHandlers) override {}
};

svtest::CannedReply canned(std::string body) {
    svtest::CannedReply r;
    r.status = 200;
    r.body = std::move(body);
    r.contentType = "application/json";
    return r;
}

class SocialStartup : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::PlayerState::resetForTests();
        game::Constants::createMainConstants();
        // The network is put in place before Main and DataManager are fetched or made, so that
        // whatever they read from the services finds a logged-in player.
        game::Services::getInstance().social = std::make_shared<LoggedIn>();
        main = game::Main::getInstance();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "me";
        // Both replies are set before the test asks for anything. "A" is in both lists, "B" only
        // among the friends and "X" only on the A-List, so each outcome of the split occurs once.
        server.reply(json("get_friends.php"),
                     canned(R"({"status":0,"data":{"friends":{"data":[{"id":"A","name":"Ann"},{"id":"B","name":"Bo"}]}}})"));
        server.reply(json("get_a_list.php"),
                     canned(R"({"status":0,"data":{"vip_points":1,"a_list":[{"user_ID":"X","name":"Xu"},)"
                            R"({"user_ID":"A","name":"Ann"}]}})"));
    }
    void TearDown() override {
        game::PlayerState::resetForTests();
        // The fixture's hold on the DataManager is dropped before the base class takes down what
        // it set up.
        dm.reset();
        GameFixture::TearDown();
    }
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::DataManager> dm;
};

TEST_F(SocialStartup, TheFriendsAndTheAListOfTheStartUpAreSplit) {
    // Calling an empty std::function would throw, so a missing hook is reported here as a plain
    // failure.
    ASSERT_TRUE(main->hooks.getStartupData);
    main->hooks.getStartupData(*main);
    auto ud = game::UserData::getInstance();
    // The friends cannot be split until both lists are in, and the two replies may come in either
    // order. The wait is therefore on the result and not on either reply.
    ASSERT_TRUE(waitFor([&] { return ud->app_friends.has_value(); })) << "both lists arrived and were split";
    ASSERT_EQ(ud->app_friends->size(), 1u);
    EXPECT_EQ(ud->app_friends->front()->user_id, "A");
    ASSERT_EQ(ud->non_app_friends->size(), 1u);
    EXPECT_EQ(ud->non_app_friends->front()->user_id, "B");
    ASSERT_EQ(ud->a_list->size(), 2u);
    // The A-List keeps the order of the reply, with "X" first and "A" second. Only "A" is marked
    // as a friend as well.
    EXPECT_FALSE((*ud->a_list)[0]->fb_friend);
    EXPECT_TRUE((*ud->a_list)[1]->fb_friend);
}

} // namespace

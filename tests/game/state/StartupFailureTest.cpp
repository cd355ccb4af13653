// A first request for the start-up data that fails must not open the game
// with an empty state (which would send a returning player down the new
// player's road): the login popup comes back to its choice, and a second
// try that succeeds opens the game for the returning player.
#include "tests/game/main/StartScreenFixture.h"

#include "game/data/DataManager.h"
#include "game/data/PlayerState.h"
#include "game/data/StartupData.h"
#include "game/data/UserData.h"

namespace {

class StartupFailure : public gametest::StartScreenFixture {
protected:
    void SetUp() override {
        StartScreenFixture::SetUp();
        game::PlayerState::resetForTests();
        server.reply(json("orl_get_device_userid.php"), {200, "4711#Ann"});
        server.reply(json("orl_deviceid_insert.php"), {200, "0"});
        server.reply(json("orl_name_update.php"), {200, "1"});
        server.reply(json("orl_user_update.php"), {200, "1"});
        server.reply(json("orlenz.php"), {200, R"({"icons_path":null,"list":[]})"});
        writePrefs(R"({"userid":"4711"})");
    }
    void TearDown() override {
        game::PlayerState::resetForTests();
        StartScreenFixture::TearDown();
    }
    // Each poll advances the loop before it asks the predicate, so game time moves on while the
    // replies arrive in real time.
    bool pump(const std::function<bool()>& pred, double realMs = 5000) {
        return waitFor([&] {
            loop->advance(1);
            return pred();
        }, realMs);
    }
    std::shared_ptr<rt::MovieClip> popup() const { return main->art<rt::MovieClip>("mc_Fb_pop"); }
    bool onChoice() const { return popup()->visible() && popup()->currentFrame() == 1; }
    // Returns once exactly one more request has been counted, not once it has been answered, so
    // the caller must still wait for the outcome. A failed ASSERT leaves this helper but not the
    // test that called it.
    void tryAsGuest() {
        std::size_t before = countOf("load_user_data.php");
        click("mc_Fb_pop.btnPlayguest");
        ASSERT_TRUE(pump([&] { return countOf("load_user_data.php") == before + 1; }));
    }

    std::shared_ptr<game::Main> main;
};

TEST_F(StartupFailure, TheLoginChoiceComesBackAndASecondTryOpensTheGame) {
    struct Case {
        const char* what;
        svtest::CannedReply reply;
    };
    svtest::CannedReply cut{200, std::string(300, 'x')};
    cut.cutHalfway = true;
    std::vector<Case> failures = {{"refused", {200, R"({"status":-1030,"message":"no such user"})"}},
                                  {"no envelope", {200, "<html>busy</html>"}},
                                  {"server error", {500, "oops"}},
                                  {"cut short", cut}};
    main = startMain();
    click("mcEnterApp.btnFB.btnFbLogin");
    ASSERT_TRUE(pump([&] { return onChoice(); }));
    for (auto& f : failures) {
        SCOPED_TRACE(f.what);
        server.reply(json("load_user_data.php"), f.reply);
        tryAsGuest();
        ASSERT_TRUE(pump([&] { return onChoice(); })) << game::Tracer::getOutput();
        // The popup may return before everything the failure set going has run, so the clock moves
        // on before the flags are read.
        loop->advance(100);
        EXPECT_FALSE(game::StartupData::getInstance().bUserDataLoaded);
        EXPECT_FALSE(main->handedOver());
        EXPECT_FALSE(main->bNewUser) << "no new player's road";
        EXPECT_FALSE(main->bGetUserDataCalled);
    }
    // Four visits make Ann a returning player, so her boutique is the first section.
    server.reply(json("load_user_data.php"),
                 {200, R"({"status":0,"data":{"userData":{"id":31,"name":"Ann","visits":4,"third_party_id":"4711"}}})"});
    tryAsGuest();
    ASSERT_TRUE(pump([&] { return main->handedOver(); }));
    EXPECT_FALSE(main->bNewUser);
    EXPECT_EQ(main->first_section, game::Constants::SECTION_MY_BOUTIQUE);
    EXPECT_EQ(game::UserData::getInstance()->user_name, "Ann");
    EXPECT_EQ(game::UserData::getInstance()->visits, 4);
}

} // namespace

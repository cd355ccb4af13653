// End to end, in this process, against the local server (seeded, so that a
// new account gets the house players' welcome messages): a social-network
// player made by the first run through the device stand-in asks for the
// Messages list; the second run gets the same messages with its start-up
// data. Both times the records stand in the order the message center
// shows them: the client-made ones first, then the server's, newest first,
// the A-List add last, every one addressed to this player. The second
// city's welcome popup's share button then reaches the stand-in's share
// dialog with the connector's four texts.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/main/Constants.h"
#include "game/main/DeviceSocialNetwork.h"
#include "game/main/Services.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/Pop_Up.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/SocialNetwork.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kSocialToFirstScreen = {
    "click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnFbLoginGame 5", "click mc_Fb_pop.btnFbLoginGame",
    "wait intro_container.intro_screen.play_btn 10", "click intro_container.intro_screen.play_btn",
    "wait FIRST_SCREEN_READY 15"};

// The welcome messages a new account gets, in the order shown: newest first,
// the A-List add after all others.
const std::vector<std::string> kWelcomeOrder = {"plain_message",     "item_gift",    "decor_gift",
                                                "perfume_gift",      "friend_greeting", "free_item_request",
                                                "item_request",      "decor_request", "friend_joined",
                                                "a_list_add"};

class MessageOrderE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        db = (dir.path() / "server.db").string();
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--seed"}, db);
        ASSERT_TRUE(server->ok()) << server->error();
        // The project's settings with a social profile of the test's own.
        auto graph = dir.path() / "graph.json";
        std::ofstream(graph) << R"({"me": {"id":"10000000000000000042","name":"Mia Lane","first_name":"Mia",
            "email":"mia@example.com","locale":"en_US"}, "me/friends": {"data": []}})";
        std::ifstream in(std::string(SV_SOURCE_DIR) + "/config/settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto at = text.find("\"social.tokenSecret\"");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "\"social.graphFile\": \"" + graph.string() + "\", ");
        settings = dir.path() / "settings.json";
        std::ofstream(settings) << text;
#endif
    }

    bool launch() {
        run.settingsFile = settings;
        return run.launch(server->url(), dir.path() / "xdg" / "stylvane") && run.steps(kSocialToFirstScreen);
    }

    // The client-made records lead with rising ids, the join-team message
    // among them (a new player is on no team); the server's follow in the
    // welcome order, each addressed to this player.
    void expectShownOrder(const std::vector<game::MessagePtr>& list) {
        std::size_t made = 0;
        while (made < list.size() && list[made]->client_generated) {
            if (made) {
                EXPECT_LT(list[made - 1]->id, list[made]->id);
            }
            ++made;
        }
        ASSERT_GE(made, 1u);
        EXPECT_EQ(list[made - 1]->type, "join_team");
        std::vector<std::string> types;
        for (std::size_t i = made; i < list.size(); ++i) {
            types.push_back(list[i]->type);
            EXPECT_EQ(list[i]->receiver, game::DataManager::user_id);
            EXPECT_FALSE(list[i]->client_generated);
            if (i > made && list[i]->type != "a_list_add") {
                EXPECT_GE(list[i - 1]->timestamp, list[i]->timestamp);
            }
        }
        EXPECT_EQ(types, kWelcomeOrder) << game::Tracer::getOutput();
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    fs::path settings;
    std::string db;
    gametest::ClientRun run;
};

TEST_F(MessageOrderE2E, WelcomeMessagesStandInTheOrderShown) {
    // The first run makes the player; its start-up data carries no messages
    // (a first visit), so the Messages list is asked for.
    ASSERT_TRUE(launch());
    EXPECT_EQ(game::DataManager::user_id, "10000000000000000042");
    auto center = game::MessageCenter::getInstance();
    EXPECT_FALSE(center->has_messages);
    game::DataManager::getInstance()->get_messages();
    ASSERT_TRUE(run.until([&] { return center->has_messages; })) << game::Tracer::getOutput();
    expectShownOrder(center->all_messages);
    run.stop();

    // The next run, a later visit, gets them with its start-up data.
    gametest::SqliteFile(db).exec("UPDATE accounts SET last_seen_ms = 0 WHERE user_key = '10000000000000000042'");
    ASSERT_TRUE(launch());
    center = game::MessageCenter::getInstance();
    ASSERT_TRUE(center->has_messages) << game::Tracer::getOutput();
    expectShownOrder(center->all_messages);

    auto port = std::dynamic_pointer_cast<game::DeviceSocialNetwork>(game::Services::getInstance().social);
    ASSERT_TRUE(port);
    const auto& journal = port->device()->journal();
    game::Pop_Up::getInstance()->display_popup("paris_welcome");
    ASSERT_TRUE(run.steps({"wait pop_up_container.paris_welcome.share_mc 5", "click pop_up_container.paris_welcome.share_mc",
                           "frames 2"}));
    EXPECT_EQ(journal->linesStartingWith("social share title="),
              (std::vector<std::string>{
                  "social share title=Mia Lane accessed a new city url=https://apps.social.example/stylvane image=" +
                  game::Constants::SERVER_IMAGES +
                  "fpfeed.jpg description=Mia Lane just arrived in Dudazaz Oduzu and is one step closer to be "
                  "becoming the Ultimate Stylvane in Stylvane GlamDuel!"}))
        << game::Tracer::getOutput();
}

} // namespace

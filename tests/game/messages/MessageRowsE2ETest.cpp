// End to end, in this process against the local server (a database file the
// test reads back) with the built art: a player who signs up through the
// social network's stand-in gets the server's welcome messages in the order
// the message list gives them; their rows, on a layer of the test's own over
// the game, are clicked through the driver: the earrings gift reaches the
// closet, the perfume thanks send the sender a thank-you gift and give the
// player a copy, the A-List add lists the sender and pays 2 ZuzadivIder, and
// the heart is shared once with its picture. The next start of the game no
// longer gets those four. A stack of one row of every kind is drawn into a
// PNG file beside the build.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/DeviceSocialNetwork.h"
#include "game/main/Services.h"
#include "game/messages/MessageCenter.h"
#include "game/messages/MessageDataObject.h"
#include "game/messages/MessageViewController.h"
#include "game/util/Tracer.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/SocialNetwork.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using game::MessageCenter;
using game::MessageViewController;

constexpr const char* kSocialId = "10000000000000000555";

class MessageRowsE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, Strings{"--seed"}, db());
        ASSERT_TRUE(server->ok()) << server->error();
        // The project's settings, with the stand-in's profile of the player.
        auto graph = dir.path() / "graph.json";
        std::ofstream(graph) << R"({"me": {"id":")" << kSocialId
                             << R"(","name":"Mia Rowe","first_name":"Mia","email":"mia@example.com","locale":"en_GB"}})";
        std::ifstream in(std::string(SV_SOURCE_DIR) + "/config/settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto at = text.find("\"social.tokenSecret\"");
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "\"social.graphFile\": \"" + graph.string() + "\", ");
        std::ofstream(settings()) << text;
#endif
    }
    void TearDown() override { run.stop(); }

    std::string db() const { return (dir.path() / "server.db").string(); }
    fs::path settings() const { return dir.path() / "settings.json"; }
    // A start of the game on this device, logged in through the social network, up to its first screen.
    bool launch() {
        run.settingsFile = settings();
        return run.launch(server->url(), dir.path() / "storage") &&
               run.steps({"click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnFbLoginGame 5",
                          "click mc_Fb_pop.btnFbLoginGame", "wait intro_container.intro_screen.play_btn 10",
                          "click intro_container.intro_screen.play_btn", "wait FIRST_SCREEN_READY 15"});
    }
    // The message list as the Messages tab fetches it, filed by set_messages.
    const std::vector<game::MessagePtr>& fetch() {
        auto center = MessageCenter::getInstance();
        center->messages = rt::JsonValue();
        game::DataManager::getInstance()->get_messages();
        EXPECT_TRUE(run.until([&] { return center->messages.isObject(); })) << game::Tracer::getOutput();
        return center->all_messages;
    }
    static Strings types(const std::vector<game::MessagePtr>& list) {
        Strings out;
        for (const auto& m : list) out.push_back(m->type);
        return out;
    }
    bool quiet() {
        return run.until([] { return game::DataManager::getInstance()->inFlight() == 0; });
    }
    std::int64_t number(const std::string& sql) { return gametest::SqliteFile(db()).number(sql); }
    static std::string player() { return std::string("(SELECT id FROM accounts WHERE user_key = '") + kSocialId + "')"; }
    // The test's layer over the game, named so that the driver finds its rows.
    std::shared_ptr<rt::Sprite> layer(const std::string& name) {
        auto l = std::make_shared<rt::Sprite>();
        l->setName(name);
        run.stage->addChild(l);
        return l;
    }
    // The row of `m` on `l` at (x, y), named after its type.
    std::shared_ptr<MessageViewController> place(const game::MessagePtr& m, const std::shared_ptr<rt::Sprite>& l,
                                                 double x, double y) {
        auto row = MessageViewController::make_message(m);
        EXPECT_TRUE(row) << m->type;
        if (!row) return nullptr;
        row->view->setName(m->type);
        row->view->setX(x);
        row->view->setY(y);
        l->addChild(row->view);
        MessageCenter::getInstance()->rows.push_back(row);
        return row;
    }
    std::vector<std::string> shares() const {
        auto social = std::dynamic_pointer_cast<game::DeviceSocialNetwork>(game::Services::getInstance().social);
        return social ? social->device()->journal()->linesStartingWith("social share title=") : Strings{};
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    gametest::ClientRun run;
};

TEST_F(MessageRowsE2E, TheWelcomeMessagesAreAnsweredThroughTheirRowsAndDoNotComeBack) {
    ASSERT_TRUE(launch());
    auto dm = game::DataManager::getInstance();
    ASSERT_TRUE(dm);
    ASSERT_EQ(game::DataManager::user_id, kSocialId);
    ASSERT_TRUE(dm->free_item()) << "today's free item is offered";
    // Client-made first (today's free item, then the invitation to a team: a
    // new player has none), then the server's, newest first (the welcome is
    // sent a minute apart, in this order), the A-List add last.
    const Strings expected = {"daily_free_item", "join_team",       "plain_message",     "item_gift",
                              "decor_gift",      "perfume_gift",    "friend_greeting",   "free_item_request",
                              "item_request",    "decor_request",   "friend_joined",     "a_list_add"};
    auto list = fetch();
    ASSERT_EQ(types(list), expected);

    auto find = [&](const std::string& type) {
        for (const auto& m : MessageCenter::getInstance()->all_messages)
            if (m->type == type) return m;
        return game::MessagePtr();
    };
    auto rows = layer("message_rows");
    const Strings answered = {"item_gift", "perfume_gift", "a_list_add", "friend_greeting"};
    double y = 40;
    for (const auto& type : answered) {
        ASSERT_TRUE(place(find(type), rows, 292, y));
        y += 82;
    }
    auto earrings = std::dynamic_pointer_cast<game::Item>(find("item_gift")->item);
    auto perfume = find("perfume_gift");
    ASSERT_TRUE(earrings && perfume && perfume->item);
    const std::string perfumeSender = perfume->sender;
    const std::string aLister = find("a_list_add")->sender;
    std::int64_t coins = number("SELECT coins FROM accounts WHERE id = " + player());
    ASSERT_EQ(number("SELECT COUNT(*) FROM a_list WHERE owner_id = " + player()), 0);

    ASSERT_TRUE(run.steps({"click message_rows.item_gift.accept_btn", "click message_rows.perfume_gift.thanks_btn",
                           "click message_rows.a_list_add.add_btn", "click message_rows.friend_greeting.share_heart_btn"}));
    // A second press finds the button off: the row itself takes it, and nothing is shared again.
    auto again = run.driver->run("click message_rows.friend_greeting.share_heart_btn");
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.message.find("message_rows.friend_greeting.bg"), std::string::npos) << again.message;
    ASSERT_TRUE(quiet());
    ASSERT_TRUE(run.steps({"ms 700"}));
    ASSERT_TRUE(quiet());

    // The earrings are in the closet on the server.
    EXPECT_EQ(number("SELECT COUNT(*) FROM closet WHERE account_id = " + player() +
                     " AND item_id = " + std::to_string(earrings->id)),
              1);
    // The perfume's sender got a thank-you gift of it, the player a bottle of her own.
    EXPECT_EQ(number("SELECT COUNT(*) FROM messages WHERE type = 'thank_you_gift' AND sender_id = " + player() +
                     " AND receiver_id = (SELECT id FROM accounts WHERE user_key = '" + perfumeSender +
                     "') AND decor_id = " + std::to_string(perfume->item->id)),
              1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM user_decor WHERE account_id = " + player() +
                     " AND decor_id = " + std::to_string(perfume->item->id)),
              1);
    // The sender of the A-List add is on the player's A-List, and the player was paid 2.
    EXPECT_EQ(number("SELECT COUNT(*) FROM a_list WHERE owner_id = " + player() +
                     " AND member_id = (SELECT id FROM accounts WHERE user_key = '" + aLister + "')"),
              1);
    EXPECT_EQ(number("SELECT coins FROM accounts WHERE id = " + player()), coins + 2);
    // The heart, shared once, with its picture.
    auto shared = shares();
    ASSERT_EQ(shared.size(), 1u) << game::Tracer::getOutput();
    EXPECT_NE(shared[0].find("image=" + game::Constants::SERVER_IMAGES + "jewelheart.png"), std::string::npos)
        << shared[0];
    // The four rows are gone from the list and from the layer.
    for (const auto& type : answered) EXPECT_FALSE(find(type)) << type;
    EXPECT_EQ(rows->numChildren(), 0);
    run.stop();

    ASSERT_TRUE(launch());
    Strings left;
    for (const auto& type : expected)
        if (std::find(answered.begin(), answered.end(), type) == answered.end()) left.push_back(type);
    EXPECT_EQ(types(fetch()), left);
}

TEST_F(MessageRowsE2E, OneRowOfEveryKindIsDrawnToAPicture) {
    ASSERT_TRUE(launch());
    auto list = fetch();
    auto dm = game::DataManager::getInstance();
    ASSERT_TRUE(dm->teams && !dm->teams->empty());
    auto take = [&](const std::string& type) {
        for (const auto& m : list)
            if (m->type == type) return m;
        return game::MessagePtr();
    };
    auto gift = take("item_gift");
    auto perfume = take("perfume_gift");
    ASSERT_TRUE(gift && perfume);
    // The kinds the welcome does not send, made as the server or the client would.
    auto made = [&](const std::string& type, const game::MessagePtr& like, const std::string& text) {
        auto m = std::make_shared<game::MessageDataObject>(*like);
        m->type = type;
        m->text = text;
        return m;
    };
    auto earnings = std::make_shared<game::MessageDataObject>();
    earnings->setupBoutiqueEarningsMessage(40);
    auto launchIt = std::make_shared<game::MessageDataObject>();
    launchIt->setupLaunchBoutiqueMessage();
    auto away = std::make_shared<game::MessageDataObject>();
    away->setupDidadadErevozEarningsMessage(120);
    const std::vector<game::MessagePtr> kinds = {
        take("plain_message"), take("a_list_add"), gift, perfume, take("friend_greeting"), take("free_item_request"),
        take("item_request"), take("friend_joined"), take("daily_free_item"), take("join_team"),
        made("friend_purchase", gift, "I bought you these, enjoy!"), made("thank_you_gift", perfume, "Thank you!"),
        made("joined_team", gift, std::to_string(dm->teams->front().id)), earnings, launchIt, away};
    auto sheet = layer("row_sheet");
    sheet->graphics().beginFill(0x3A1F4D, 1);
    sheet->graphics().drawRect(0, 0, 1104, 690);
    sheet->graphics().endFill();
    std::vector<std::shared_ptr<MessageViewController>> shown;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        ASSERT_TRUE(kinds[i]) << i;
        auto row = place(kinds[i], sheet, i < 8 ? 24 : 560, 16 + double(i % 8) * 84);
        ASSERT_TRUE(row) << kinds[i]->type;
        std::dynamic_pointer_cast<rt::MovieClip>(row->view->getChildByName("bg"))->gotoAndStop(int(i % 2) + 1);
        shown.push_back(row);
    }
    auto pictures = [&] {
        int n = 0;
        for (const auto& r : shown)
            if (auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(r->view->getChildByName("sender_pic")))
                n += holder->numChildren() > 0;
        return n;
    };
    run.until([&] { return pictures() == int(shown.size()); }, 5000);
    EXPECT_GE(pictures(), 12) << "most senders' pictures arrive";
    ASSERT_TRUE(run.steps({"frames 2", "shot " + std::string(SV_BINARY_DIR) + "/message_rows.png"}));
}

} // namespace

#pragma once
// The runway's requests against a loopback server, with the shell's screen
// and the program's popups package loaded: a fresh request client and
// player state, a contest id, alerts collected, the popups that open
// recorded by key, and figures dressed by hand (their worn list filled
// directly, no avatar art) whose look picture is a stand-in.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/avatar/AvatarController.h"
#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/runway/GlamduelController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_right.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

class ContestFixture : public ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "u1";
        dm->look_picture = [this](const std::shared_ptr<game::AvatarController>&) {
            return std::string("\x89PNG\r\n\x1a\n look ") + std::to_string(++pictures);
        };
        game::UserData::resetForTests();
        ud = game::UserData::getInstance();
        ud->visits = 5;
        ud->fcash = ud->actual_fcash = 100;
        ud->hooks.makeCashPellet = [](std::int64_t, double) {};
        ud->hooks.makePointsPellet = [](std::int64_t) {};
        ud->hooks.playPelletDrop = [] {};
        ud->hooks.checkUserBalances = [this] { dm->check_user_balances(); };
        auto& n = game::Neighbours::get();
        n.alert = [this](const std::string& t) { alerts.push_back(t); };
        n.displayTip = [this](const std::string& key) { tips.push_back(key); };
        n.glamduelShoppingTip = [this](bool won) { tips.push_back(won ? "glamduel_shopping_tip:won" : "glamduel_shopping_tip:lost"); };
        game::TopMenu_right::contest_id = "7";
        auto popups = game::Pop_Up::getInstance();
        std::string error;
        auto package = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/" +
                                                    game::Constants::POPUPS_FILENAME + game::Constants::ART_EXTENSION,
                                                &error);
        ASSERT_TRUE(package) << error;
        popups->popup_swf_loaded(package);
        popups->addEventListener(game::Pop_Up::POPUP_OPENED, [this, popups](rt::Event&) {
            opened.push_back(popups->popup->name());
        });
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
        server.reply(svc("alert.php"), {200, R"({"status":0})"});
    }
    void TearDown() override {
        game::TopMenu_right::contest_id.reset();
        ShellViewFixture::TearDown();
    }

    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }
    static std::string xml(const std::string& script) { return "/testing/xml/" + script; }
    static svtest::CannedReply envelope(const std::string& status, const std::string& data = "null") {
        return {200, R"({"status":)" + status + R"(,"data":)" + data + R"(,"message":"m"})"};
    }

    static game::ItemPtr item(std::int64_t id, const std::string& category, const std::string& swf) {
        auto i = std::make_shared<game::Item>();
        i->id = id;
        i->category = category;
        i->swf = swf;
        return i;
    }
    // A figure wearing these items (and a pet when given), with skin 3.
    static std::shared_ptr<game::AvatarController> figure(std::vector<game::ItemPtr> items,
                                                          game::ItemPtr pet = nullptr) {
        auto f = game::AvatarController::create();
        f->get_avatar_items() = std::move(items);
        f->pet_model = std::move(pet);
        f->styles->set_skin(3);
        return f;
    }
    static std::shared_ptr<game::AvatarController> dressedFigure() {
        return figure({item(11, "dresses", "http://res/d11.svart"), item(411, "shoes", "http://res/s411.svart")});
    }

    // The picture uploads are answered with `replies` in turn; `start` sends
    // the first. Every reply but the last is held back a little, so that
    // the next reply is in place before the next try arrives.
    void uploadsAnswered(std::vector<svtest::CannedReply> replies, const std::function<void()>& start) {
        for (std::size_t i = 0; i + 1 < replies.size(); ++i) replies[i].delayMs = 100;
        std::size_t before = countOf("png_encoder.php");
        server.reply(svc("png_encoder.php"), replies[0]);
        start();
        for (std::size_t i = 1; i < replies.size(); ++i) {
            ASSERT_TRUE(waitFor([&] { return countOf("png_encoder.php") == before + i; })) << "upload " << i;
            server.reply(svc("png_encoder.php"), replies[i]);
        }
    }
    // Waits until the entry under way has ended.
    void entryEnded() {
        ASSERT_TRUE(waitFor([&] { return !dm->entering(); }));
        settle();
    }

    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> ud;
    std::vector<std::string> alerts, tips, opened;
    // Pictures made of looks.
    int pictures = 0;
};

} // namespace gametest

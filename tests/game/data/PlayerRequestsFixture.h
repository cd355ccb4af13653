#pragma once
// Requests that change the player's money or belongings, against a
// loopback server: a fresh request client, player state and popup manager;
// cash pellets and alerts are collected, popups asked for are read from
// the popup manager's queue (no popups package is loaded).
#include "tests/game/common/GameFixture.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

#include <memory>
#include <string>
#include <vector>

namespace gametest {

class PlayerRequestsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Constants::createMainConstants("/", false);
        main = game::Main::getInstance();
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "u1";
        game::UserData::resetForTests();
        game::Pop_Up::resetForTests();
        ud = game::UserData::getInstance();
        ud->hooks.makeCashPellet = [this](std::int64_t a, double) { cashPellets.push_back(a); };
        ud->hooks.playPelletDrop = [] {};
        game::Neighbours::get().alert = [this](const std::string& t) { alerts.push_back(t); };
    }
    void TearDown() override {
        game::Neighbours::get().resetForTests();
        game::Pop_Up::resetForTests();
        game::UserData::resetForTests();
        GameFixture::TearDown();
    }
    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }
    std::vector<std::string> popups() const {
        std::vector<std::string> keys;
        for (const auto& r : game::Pop_Up::getInstance()->pending_popups) keys.push_back(r.type);
        return keys;
    }

    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> ud;
    std::vector<std::int64_t> cashPellets;
    std::vector<std::string> alerts;
};

} // namespace gametest

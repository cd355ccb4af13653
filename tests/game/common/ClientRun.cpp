/*
 * Starts the client on a real clock, lets a driver play scenario steps against it, and takes
 * everything down again. launch() builds loop, stage, launcher and driver in that order, each
 * resting on the ones before, and stop() undoes them in reverse. The game state is global, so it
 * is reset on both sides of a run.
 */
#include "tests/game/common/ClientRun.h"

#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

namespace gametest {

namespace fs = std::filesystem;

fs::path ClientRun::builtArt() { return fs::path(SV_BINARY_DIR) / "art"; }

// Only the presence of each package is checked, not its contents, and the first one absent gives
// false.
bool ClientRun::firstScreenArtBuilt() {
    for (const char* p : {"preloader_1_20", "intro_4_5", "city_10_26", "user_boutique_4_17", "game_assets_4_13",
                          "topMenu_left", "topMenu_right", "popups_4_18", "popups_intro_2_7", "contestantBar_2_16",
                          "message_center_3_29"})
        if (!fs::exists(builtArt() / (std::string(p) + ".svart"))) return false;
    return true;
}

const std::vector<std::string>& ClientRun::guestToFirstScreen() {
    static const std::vector<std::string> steps = {
        "click mcEnterApp.btnFB.btnFbLogin", "wait mc_Fb_pop.btnPlayguest 5", "click mc_Fb_pop.btnPlayguest",
        "wait intro_container.intro_screen.play_btn 10", "click intro_container.intro_screen.play_btn",
        "wait FIRST_SCREEN_READY 15"};
    return steps;
}

bool ClientRun::launch(const std::string& serverUrl, const fs::path& storage) {
    // Ends a run still held by this object, so launching twice cannot leave an old driver or stage
    // on the new loop.
    stop();
    game::GameState::resetForTests();
    loop = std::make_unique<rt::Loop>(std::make_shared<rt::RealClock>());
    stage = std::make_shared<rt::Stage>();
    stage->attachToLoop();
    game::GameLauncher::Options o;
    o.settingsFile = settingsFile.empty() ? std::string(SV_SOURCE_DIR) + "/config/settings.json" : settingsFile.string();
    o.server = serverUrl;
    o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
    o.storageFolder = storage.string();
    o.artFolder = builtArt().string();
    std::string error;
    main = game::GameLauncher::launch(o, *stage, *loop, error);
    EXPECT_TRUE(main) << error;
    // After a failed launch the driver stays null, which makes steps() answer false at once.
    if (!main) return false;
    driver = std::make_unique<rt::Driver>(stage, *loop);
    return true;
}

bool ClientRun::steps(const std::vector<std::string>& list) {
    if (!driver) return false;
    for (const auto& step : list) {
        auto r = driver->run(step);
        EXPECT_TRUE(r.ok) << step << ": " << r.message << "\n" << game::Tracer::getOutput();
        if (!r.ok) return false;
    }
    return true;
}

// Without a launched loop this is false and pred is not called.
bool ClientRun::until(const std::function<bool()>& pred, double ms) { return loop && loop->runUntil(pred, ms); }

void ClientRun::stop() {
    // The driver was built on the loop and the stage, so it goes first; the game is shut down
    // while main still exists.
    driver.reset();
    if (main) game::GameState::shutdown();
    main.reset();
    stage.reset();
    loop.reset();
    game::GameState::resetForTests();
}

} // namespace gametest

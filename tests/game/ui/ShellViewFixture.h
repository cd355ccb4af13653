#pragma once
// The shell's screen with its layers on a manual clock, the preloader's
// package written by the test, and small art packages made from symbols.
#include "tests/game/common/ArtFolder.h"
#include "tests/game/common/GameFixture.h"

#include "rt/art/ArtPackage.h"
#include "rt/display/InputEvents.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace gametest {

// A package of `symbols` (name -> symbol) with an empty root clip.
inline std::shared_ptr<const rt::ArtPackage> packageOf(nlohmann::json symbols) {
    symbols["main"] = {{"type", "clip"}};
    nlohmann::json pkg = {{"format", "svart"}, {"version", 1}, {"root", "main"}, {"symbols", symbols}};
    std::string error;
    std::string text = pkg.dump();
    auto p = rt::ArtPackage::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), "test", &error);
    EXPECT_TRUE(p) << error;
    return p;
}

class ShellViewFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Services::getInstance().artFolder = art.path();
        game::Constants::createMainConstants();
        art.package("preloader_1_20", "#FF0000", {"preLoaderClip"});
        main = game::Main::getInstance();
        view = game::MainViewController::create(main);
        main->view = view;
        view->init();
        drain();
        view->hide_preloader();
    }
    void drain() {
        for (int i = 0; i < 5; ++i) loop->drain();
    }
    static void tap(const std::shared_ptr<rt::DisplayObject>& o) {
        rt::MouseEvent e(rt::MouseEvent::CLICK, false, 0, 0);
        o->dispatchEvent(e);
    }

    ArtFolder art;
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::MainViewController> view;
};

} // namespace gametest

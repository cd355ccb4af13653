#pragma once
// Figures and mannequins on a manual clock: a stage attached to the loop,
// the avatar package built with the program answered by the game's art
// cache from the art folder (the first request later, the next ones inside
// the call), and item art
// answered from memory by a fetcher that answers at once or holds the
// answers until the test releases them, in any order.
#include "rt/art/Loader.h"
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/AvatarController.h"
#include "rt/core/Loop.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace figuretest {

inline std::string artFolder() { return std::string(SV_BINARY_DIR) + "/art"; }

// An item art package: a rectangle (or, with `round`, an ellipse) in one
// colour, drawn in the figure's coordinates.
inline std::vector<std::uint8_t> itemArt(const std::string& colour, double x, double y, double w, double h,
                                         bool round = false) {
    nlohmann::json g = nlohmann::json::array(
        {{{"op", "beginFill"}, {"color", colour}, {"alpha", 1}},
         {{"op", round ? "ellipse" : "rect"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}},
         {{"op", "endFill"}}});
    nlohmann::json pkg = {
        {"format", "svart"},
        {"version", 1},
        {"root", "asset"},
        {"symbols",
         {{"asset", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "art"}}})}}})}}},
          {"art", {{"type", "shape"}, {"graphics", g}}}}}};
    std::string text = pkg.dump();
    return {text.begin(), text.end()};
}

// Item art by address, answered from memory.
class ArtServer {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool hold = false;
    struct Pending {
        std::string url;
        rt::Loader::FetchDone done;
    };
    std::vector<Pending> pending;
    std::vector<std::string> asked;

    void install() {
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            asked.push_back(url);
            if (hold) pending.push_back({url, std::move(done)});
            else answer(url, done);
        });
    }
    void answer(const std::string& url, const rt::Loader::FetchDone& done) {
        rt::Loader::FetchResult r;
        auto it = files.find(url);
        r.ok = it != files.end();
        if (r.ok) r.bytes = it->second;
        else r.error = "404 " + url;
        done(std::move(r));
    }
    // Answers the held request at that index of `pending` (which keeps its place).
    void release(std::size_t index) {
        auto p = std::move(pending.at(index));
        pending.at(index).done = nullptr;
        if (p.done) answer(p.url, p.done);
    }
};

class FigureFixture : public ::testing::Test {
public:
    // The figure's clip drawn at scale 1 into a transparent 200 by 400 picture.
    static std::shared_ptr<rt::BitmapData> draw(const std::shared_ptr<rt::DisplayObject>& clip) {
        auto bmp = std::make_shared<rt::BitmapData>(200, 400, true, 0u);
        bmp->draw(*clip);
        return bmp;
    }
    static std::string rgb(std::uint32_t argb) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%06X", argb & 0xFFFFFF);
        return buf;
    }

protected:
    void SetUp() override {
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
        loop = std::make_unique<rt::Loop>(clock);
        loop->setFrameRate(24);
        stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::Settings s;
        s.resourceHost = "res.test";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Services::getInstance().artFolder = artFolder();
        art.install();
    }
    void TearDown() override {
        game::GameState::resetForTests();
        stage.reset();
        loop.reset();
    }

    // An item art address on the resource host.
    static std::string itemUrl(const std::string& file) { return game::Constants::SERVER_BOUTIQUE_ITEMS + file; }

    // Asks the art cache for an avatar clip; `got` receives it (inside the
    // call when the package is cached).
    static void requestAvatar(std::function<void(const std::shared_ptr<rt::MovieClip>&)> got) {
        game::AvatarConstants::request_avatar(
            [got = std::move(got)](const std::shared_ptr<rt::MovieClip>& clip, const std::string&) { got(clip); }, {});
    }

    bool until(const std::function<bool()>& pred, int turns = 200) {
        for (int i = 0; i < turns && !pred(); ++i) loop->drain();
        return pred();
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    ArtServer art;
};

// A requester that keeps the clip it is handed.
struct KeepClip : game::AvatarRequester {
    std::shared_ptr<rt::MovieClip> clip;
    int calls = 0;
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& c) override {
        clip = c;
        ++calls;
    }
};

} // namespace figuretest

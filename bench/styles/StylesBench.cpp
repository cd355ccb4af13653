// A figure's style values. BM_SetStyles: 1,000 random style sets, each
// put on a figure with set_styles and followed by a preview and a restore of
// one of its ten values (a pointer over a wardrobe cell and out again).
// BM_BareFrames: the same 1,000 sets and previews as the frame changes they
// make, by hand, on another avatar clip: each style clip to its frame, then
// the new colour clip inside it to its colour. Same loop, same run; seven
// rounds of each, interleaved, compared by their medians.
#include "bench/common/InterleavedMedians.h"

#include "game/avatar/AvatarConstants.h"
#include "game/avatar/AvatarController.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSets = 1000;

// Frames of each value, in the order of the style string.
constexpr int kFrames[10] = {58, 20, 29, 9, 16, 20, 9, 47, 24, 6};

struct Change {
    std::shared_ptr<game::Styles> styles;
    int place;   // the value previewed
    int value;   // the frame it is previewed at
};

struct World {
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    rt::Loop loop{clock};
    std::vector<Change> changes;

    World() {
        game::GameState::resetForTests();
        game::Settings s;
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Services::getInstance().artFolder = std::string(SV_BINARY_DIR) + "/art";
        std::mt19937 random(18);
        for (int i = 0; i < kSets; ++i) {
            auto styles = std::make_shared<game::Styles>();
            for (int place = 0; place < 10; ++place)
                styles->setAt(place, std::uniform_int_distribution<int>(1, kFrames[place])(random));
            int place = std::uniform_int_distribution<int>(0, 9)(random);
            changes.push_back({styles, place, std::uniform_int_distribution<int>(1, kFrames[place])(random)});
        }
    }
    ~World() { game::GameState::resetForTests(); }

    std::shared_ptr<rt::MovieClip> avatar() {
        std::shared_ptr<rt::MovieClip> got;
        game::AvatarConstants::request_avatar([&](const std::shared_ptr<rt::MovieClip>& c, const std::string&) { got = c; },
                                              {});
        for (int i = 0; i < 100 && !got; ++i) loop.drain();
        return got;
    }
};

// Made in main, inside its runtime context.
World* theWorld = nullptr;
World& world() { return *theWorld; }

struct Keep : game::AvatarRequester {
    std::shared_ptr<rt::MovieClip> clip;
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& c) override { clip = c; }
};

void preview(game::AvatarController& f, int place, int v) {
    using F = game::AvatarController;
    static constexpr void (F::*show[10])(int) = {&F::preview_hair,         &F::preview_eyes,          &F::preview_lips,
                                                 &F::show_avatar_haircolor, &F::show_avatar_eyecolor, &F::show_avatar_lipcolor,
                                                 &F::show_avatar_skintone, &F::show_avatar_eyeshade, &F::preview_eyebrows,
                                                 &F::show_avatar_blushcolor};
    static constexpr void (F::*restore[10])(int) = {
        &F::unpreview_hair,         &F::unpreview_eyes,         &F::unpreview_lips,
        &F::remove_avatar_haircolor, &F::remove_avatar_eyecolor, &F::remove_avatar_lipcolor,
        &F::remove_avatar_skintone, &F::remove_avatar_eyeshade, &F::unpreview_eyebrows,
        &F::remove_avatar_blushcolor};
    (f.*show[place])(v);
    (f.*restore[place])(v);
}

void BM_SetStyles(benchmark::State& state) {
    World& w = world();
    auto figure = game::AvatarController::create();
    auto keep = std::make_shared<Keep>();
    figure->mode = game::AvatarController::MODE_DRESSING_ROOM;
    figure->init();
    figure->get_avatar_mc_for(keep);
    for (int i = 0; i < 100 && !keep->clip; ++i) w.loop.drain();
    if (!keep->clip) {
        state.SkipWithError("no avatar clip");
        return;
    }
    for (auto _ : state) {
        for (const Change& c : w.changes) {
            figure->set_styles(c.styles);
            preview(*figure, c.place, c.value);
        }
    }
    state.counters["colour_waits"] = double(figure->colour_waits());
}

// A style clip and, for hair, eyes and lips, its colour clip.
struct Clips {
    std::shared_ptr<rt::MovieClip> style[7];
    static constexpr const char* kNames[7] = {"hair_mc", "eyes_mc", "lips_mc", "skin_mc",
                                              "eyeshades_mc", "eyebrow_mc", "blush_mc"};
    explicit Clips(const rt::MovieClip& avatar) {
        for (int i = 0; i < 7; ++i) style[i] = std::dynamic_pointer_cast<rt::MovieClip>(avatar.getChildByName(kNames[i]));
    }
    // Style clip i to `frame`, then (for a coloured one) its colour clip to `colour`.
    void show(int i, int frame, int colour) {
        style[i]->gotoAndStop(frame);
        if (colour) colourOf(i)->gotoAndStop(colour);
    }
    rt::MovieClip* colourOf(int i) { return static_cast<rt::MovieClip*>(style[i]->getChildAt(0).get()); }
};

void BM_BareFrames(benchmark::State& state) {
    World& w = world();
    auto avatar = w.avatar();
    if (!avatar) {
        state.SkipWithError("no avatar clip");
        return;
    }
    Clips clips(*avatar);
    // Place in the style string of each clip's frame and of its colour (-1: none).
    constexpr int kPlace[7] = {0, 1, 2, 6, 7, 8, 9};
    constexpr int kColour[7] = {3, 4, 5, -1, -1, -1, -1};
    for (auto _ : state) {
        for (const Change& c : w.changes) {
            const game::Styles& s = *c.styles;
            for (int i = 0; i < 7; ++i) clips.show(i, int(s.at(kPlace[i])), kColour[i] < 0 ? 0 : int(s.at(kColour[i])));
            // The preview and the restore of one value.
            for (int i = 0; i < 7; ++i) {
                int colour = kColour[i] < 0 ? 0 : int(s.at(kColour[i]));
                if (kPlace[i] == c.place) {
                    clips.show(i, c.value, colour);
                    clips.show(i, int(s.at(kPlace[i])), colour);
                } else if (kColour[i] == c.place) {
                    clips.colourOf(i)->gotoAndStop(c.value);
                    clips.colourOf(i)->gotoAndStop(colour);
                }
            }
        }
    }
}

BENCHMARK(BM_SetStyles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrames)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    World w;
    theWorld = &w;
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    return svbench::compare(collector, "BM_SetStyles", "BM_BareFrames", 1.5,
                            " for " + std::to_string(kSets) + " style sets");
}

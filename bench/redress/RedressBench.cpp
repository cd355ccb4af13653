// Re-dressing a figure. BM_Redress: a figure wearing one item on each of
// its 22 layers takes everything off and puts on another 22 (remove_all,
// dress_with_items), until items_loaded; the two outfits alternate. The
// item files are answered from memory by the loaders' fetcher.
// BM_BareLoaders: 22 plain rt::Loaders, made anew, load the same files
// into 22 containers, until all 22 are in. Same loop, same run, same files;
// seven rounds of each, interleaved, compared by their medians.
#include "bench/common/InterleavedMedians.h"

#include "rt/art/Loader.h"
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/AvatarController.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One category per layer.
const std::vector<std::string> kCategories = {
    "dress_long", "jacket", "shoes",  "pants",   "hat",           "mask",   "earrings", "necklaces",
    "scarf",      "purse",  "blouses", "ring",   "bracelet",      "tights", "belts",    "gloves",
    "bathing_suits", "tiaras", "wing_coats", "wigs", "leashes",   "cats"};

// Builds the bytes of one item file: a JSON package whose root symbol is a clip of one frame,
// holding one shape. n shifts colour and height together: n = 0 gives 0x203040 at y = 20, n = 1
// gives 0x253341 at y = 35. Up to n = 22, the largest used here, no colour channel carries into
// the next.
std::vector<std::uint8_t> art(int n) {
    nlohmann::json g = nlohmann::json::array();
    g.push_back({{"op", "beginFill"}, {"color", 0x203040 + n * 0x050301}, {"alpha", 1}});
    // Each rect starts 3 further right and is 6 narrower than the one before, so all six are
    // centred on x = 90: the first spans 40 to 140, the last 55 to 125.
    for (int i = 0; i < 6; ++i)
        g.push_back({{"op", "rect"}, {"x", 40 + i * 3}, {"y", 20 + n * 15}, {"width", 100 - i * 6}, {"height", 12}});
    g.push_back({{"op", "endFill"}});
    nlohmann::json pkg = {
        {"format", "svart"},
        {"version", 1},
        {"root", "asset"},
        {"symbols",
         {{"asset", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "art"}, {"name", "art"}}})}}})}}},
          {"art", {{"type", "shape"}, {"graphics", g}}}}}};
    std::string text = pkg.dump();
    return {text.begin(), text.end()};
}

struct World {
    // Has to stand before the loop, which is built from it: members are initialised in the order
    // they are declared.
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    rt::Loop loop{clock};
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::vector<game::ItemPtr>> outfits;

    World() {
        game::GameState::resetForTests();
        game::Settings s;
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        // The avatar package comes through the game's art cache, from the art folder.
        game::Services::getInstance().artFolder = std::string(SV_BINARY_DIR) + "/art";
        // Calls done before it returns, so an item's bytes are there as soon as they are asked
        // for. The map is searched at the time of the call, which is why the fetcher can be set
        // before files is filled; an address not in it is answered with ok false and no bytes. It
        // captures this, so the World must outlive the loads.
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            rt::Loader::FetchResult r;
            auto it = files.find(url);
            r.ok = it != files.end();
            if (r.ok) r.bytes = it->second;
            done(std::move(r));
        });
        for (int outfit = 0; outfit < 2; ++outfit) {
            std::vector<game::ItemPtr> items;
            for (std::size_t i = 0; i < kCategories.size(); ++i) {
                auto item = std::make_shared<game::Item>();
                item->id = std::int64_t(1000 + outfit * 100 + i);
                item->category = kCategories[i];
                // The same string is the key in files, so the fetcher finds it only if the two
                // agree. The outfit number in the name keeps the outfits apart, which makes 44
                // files for 2 times 22 items.
                item->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + kCategories[i] + "_" + std::to_string(outfit) + ".svart";
                files[item->swf] = art(int(i) + outfit);
                items.push_back(item);
            }
            outfits.push_back(items);
        }
    }
    ~World() { game::GameState::resetForTests(); }
};

// Made in main, inside its runtime context.
World* theWorld = nullptr;
World& world() { return *theWorld; }

struct Keep : game::AvatarRequester {
    std::shared_ptr<rt::MovieClip> clip;
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& c) override { clip = c; }
};

void BM_Redress(benchmark::State& state) {
    World& w = world();
    auto figure = game::AvatarController::create();
    auto keep = std::make_shared<Keep>();
    figure->init();
    figure->get_avatar_mc_for(keep);
    // The clip may arrive only after some turns of the loop. The count bounds the wait, so a
    // missing avatar package ends in an error and not in a hang.
    for (int i = 0; i < 100 && !keep->clip; ++i) w.loop.drain();
    if (!keep->clip) {
        state.SkipWithError("no avatar clip");
        return;
    }
    bool loaded = false;
    figure->addEventListener(game::AvatarController::ITEMS_LOADED, [&](rt::Event&) { loaded = true; });
    // The first outfit goes on before timing starts, so the first timed round already has 22 items
    // to take off. That is also why next starts at 1.
    figure->dress_with_items(w.outfits[0]);
    while (!loaded) w.loop.drain();
    std::size_t next = 1;
    for (auto _ : state) {
        // Cleared before the change begins, so an event sent from inside dress_with_items would
        // still be counted.
        loaded = false;
        figure->remove_all();
        figure->dress_with_items(w.outfits[next]);
        while (!loaded) w.loop.drain();
        next ^= 1;
    }
    state.counters["layers_filled"] = double(figure->get_avatar_items().size());
}

void BM_BareLoaders(benchmark::State& state) {
    World& w = world();
    std::vector<std::shared_ptr<rt::Sprite>> containers;
    for (std::size_t i = 0; i < kCategories.size(); ++i) containers.push_back(std::make_shared<rt::Sprite>());
    std::size_t next = 0;
    for (auto _ : state) {
        int done = 0;
        std::vector<std::shared_ptr<rt::Loader>> loaders;
        for (std::size_t i = 0; i < containers.size(); ++i) {
            containers[i]->removeChildren();
            auto loader = std::make_shared<rt::Loader>();
            rt::Sprite* box = containers[i].get();
            rt::Loader* raw = loader.get();
            // Added before load, because the fetcher answers at once. The listener holds a plain
            // pointer, since a shared one would make the loader keep itself alive through its own
            // listener; the loaders vector owns it until all are in.
            loader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, [&done, box, raw](rt::Event&) {
                box->addChild(raw->shared_from_this());
                ++done;
            });
            loader->load(w.outfits[next][i]->swf);
            loaders.push_back(loader);
        }
        while (done < int(containers.size())) w.loop.drain();
        next ^= 1;
    }
}

BENCHMARK(BM_Redress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLoaders)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    // Made after the runtime and so destroyed before it. The benchmarks reach it through theWorld,
    // which must be set before they run.
    World w;
    theWorld = &w;
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    return svbench::compare(collector, "BM_Redress", "BM_BareLoaders", 1.3, "");
}

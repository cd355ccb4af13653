// Paging the wardrobe's closet. BM_ClosetPaging: a panel on the built room
// art, in closet mode on a category of 2,000 items (223 pages with the
// more-items cell), turns through every page with its next button; each
// page is built until its pictures have arrived and are fitted into their
// cells, and the grid is drawn. BM_BareLoaders: for the same pages, plain
// rt::Loaders, made anew, load the same files into a container at the
// cells' places, each fitted as it arrives (visible bounds, shift, scale,
// place), and the container is drawn. The item files are answered from
// memory by the loaders' fetcher. Same loop, same run; seven rounds of
// each, interleaved, compared by their medians.
#include "bench/common/InterleavedMedians.h"
#include "rt/core/RuntimeContext.h"

#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelUIController.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "game/util/Util.h"
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 2000;
constexpr int kPages = (kItems + 1 + 8) / 9; // the more-items cell counts as a cell
const std::string kKey = "dress_short";

// A dress drawn in the figure's coordinates, a little different for each item.
std::vector<std::uint8_t> art(int n) {
    nlohmann::json g = nlohmann::json::array();
    g.push_back({{"op", "beginFill"}, {"color", 0x402030 + (n % 64) * 0x010203}, {"alpha", 1}});
    g.push_back({{"op", "moveTo"}, {"x", 70 + n % 5}, {"y", 120}});
    g.push_back({{"op", "lineTo"}, {"x", 130}, {"y", 120}});
    g.push_back({{"op", "lineTo"}, {"x", 145 + n % 7}, {"y", 250 + n % 11}});
    g.push_back({{"op", "lineTo"}, {"x", 55}, {"y", 250}});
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
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    rt::Loop loop{clock};
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> swfs; // by list index, the order they were filed
    std::shared_ptr<game::Main> main;
    std::shared_ptr<game::MainViewController> shell;
    std::shared_ptr<const rt::ArtPackage> room;
    bool ok = false;

    World() {
        game::GameState::resetForTests();
        game::Settings s;
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Services::getInstance().artFolder = std::string(SV_BINARY_DIR) + "/art";
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            rt::Loader::FetchResult r;
            auto it = files.find(url);
            r.ok = it != files.end();
            if (r.ok) r.bytes = it->second;
            done(std::move(r));
        });
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<game::Item>();
            item->id = 10000 + i;
            item->category = kKey;
            item->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + "dress_" + std::to_string(i) + ".svart";
            files[item->swf] = art(i);
            swfs.push_back(item->swf);
            game::DressingRoom::sort_item(item);
        }
        std::string error;
        auto assets = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/game_assets_4_13.svart", &error);
        room = rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/user_boutique_4_17.svart", &error);
        if (!assets || !room) {
            std::fprintf(stderr, "the art packages are not built: %s\n", error.c_str());
            return;
        }
        main = game::Main::getInstance();
        shell = game::MainViewController::create(main);
        main->view = shell;
        shell->game_assets_loaded(assets);
        ok = true;
    }
    ~World() {
        game::GameState::resetForTests();
    }
};

World& world() {
    static World w;
    return w;
}

// Draws the grid's window: what a frame of the screen would draw of it.
void drawGrid(rt::DisplayObject& grid, rt::BitmapData& into) {
    into.fillRect({0, 0, 360, 369}, 0);
    into.draw(grid);
}

// Every picture of the page has ended its load (a failed one leaves its cell empty).
bool picturesIn(const game::ModelUIController& panel) {
    for (auto& cell : panel.cells()) {
        auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(cell);
        auto holder = box ? box->child<rt::Loader>("holder") : nullptr;
        if (holder && holder->loading()) return false;
    }
    return true;
}

void BM_ClosetPaging(benchmark::State& state) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no art");
        return;
    }
    auto view = w.room->instantiateAs<rt::MovieClip>("asset");
    auto panel = game::ModelUIController::create(view->child<rt::MovieClip>("model_ui"),
                                                 game::ModelUIController::SECTION_BOUTIQUE);
    panel->display_closet();
    auto grid = view->getChildByPath("model_ui.item_container");
    rt::BitmapData frame(360, 369, true, 0u);
    int pages = 0;
    for (auto _ : state) {
        panel->select_closet_category(kKey);
        pages = 1;
        for (;;) {
            while (!picturesIn(*panel)) w.loop.drain();
            drawGrid(*grid, frame);
            if (!panel->next_page) break;
            panel->click_next();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    panel->destroy();
}

void BM_BareLoaders(benchmark::State& state) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("no art");
        return;
    }
    auto container = std::make_shared<rt::Sprite>();
    rt::BitmapData frame(360, 369, true, 0u);
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int first = 0; first <= kItems; first += 9) {
            ++pages;
            container->removeChildren();
            const int end = std::min(first + 9, kItems);
            int done = 0;
            std::vector<std::shared_ptr<rt::Loader>> loaders;
            for (int i = first; i < end; ++i) {
                auto loader = std::make_shared<rt::Loader>();
                const int place = i - first;
                loader->setX(120 * (place % 3));
                loader->setY(123 * (place / 3));
                rt::Loader* raw = loader.get();
                loader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, [&done, raw, place](rt::Event&) {
                    auto content = raw->content();
                    auto b = game::Util::getVisibleBoundingRectForAsset(content);
                    content->setX(-b.x);
                    content->setY(-b.y);
                    auto fit = game::ModelUIController::fit_in_cell(110, 113, b.width, b.height);
                    raw->setScaleX(fit.scale);
                    raw->setScaleY(fit.scale);
                    raw->setX(120 * (place % 3) + fit.x);
                    raw->setY(123 * (place / 3) + fit.y);
                    ++done;
                });
                loader->load(w.swfs[std::size_t(kItems - 1 - i)]);
                container->addChild(loader);
                loaders.push_back(loader);
            }
            while (done < end - first) w.loop.drain();
            drawGrid(*container, frame);
        }
    }
    state.counters["pages"] = pages;
}

BENCHMARK(BM_ClosetPaging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoaders)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    return svbench::compare(collector, "BM_ClosetPaging", "BM_BareLoaders", 1.5, "");
}

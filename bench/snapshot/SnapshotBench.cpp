// The look picture. BM_LookPicture: generate_look_png of a figure wearing
// one item on each of its 22 layers, shown at the dressing room's zoom and
// masked, inside a room of other children (the figure is taken out, drawn
// at scale 1 and put back on every call). BM_CairoDirect: the same avatar
// clip drawn by the renderer into a fresh 200 x 400 Cairo image surface at
// its natural size, its pixels un-premultiplied and encoded with libpng at
// the same compression level. Same loop, same figure, same run; seven
// rounds of each, interleaved, compared by their medians.
#include "rt/art/Loader.h"
#include "game/avatar/AvatarController.h"
#include "game/avatar/PNGGenerator.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/BitmapData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = game::PNGGenerator::LOOK_PNG_WIDTH, kH = game::PNGGenerator::LOOK_PNG_HEIGHT;

// An entry's position gives the item its id and its artwork in World, and the length of the list
// is what the ready check expects the figure to wear.
const std::vector<std::string> kCategories = {
    "dress_long", "jacket", "shoes",  "pants",   "hat",           "mask",   "earrings", "necklaces",
    "scarf",      "purse",  "blouses", "ring",   "bracelet",      "tights", "belts",    "gloves",
    "bathing_suits", "tiaras", "wing_coats", "wigs", "leashes",   "cats"};

// An item: a few overlapping shapes, one of them an ellipse, some half see-through.
std::vector<std::uint8_t> art(int n) {
    nlohmann::json g = nlohmann::json::array();
    // Every third item, starting with 0, gets alpha 0.6, so layers beneath it have to be blended.
    // The colour step carries over no channel: item 21 comes to 0xB3997F.
    g.push_back({{"op", "beginFill"}, {"color", 0x203040 + n * 0x070503}, {"alpha", n % 3 ? 1.0 : 0.6}});
    // Each item sits 17 units lower than the one before. The last, n = 21, starts at y = 367 and
    // ends at 381, still inside a picture 400 high.
    for (int i = 0; i < 4; ++i)
        g.push_back({{"op", "rect"}, {"x", 30 + i * 4}, {"y", 10 + n * 17}, {"width", 140 - i * 8}, {"height", 14}});
    g.push_back({{"op", "ellipse"}, {"x", 60 + n}, {"y", 20 + n * 16}, {"width", 80}, {"height", 30}});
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

// Receives the clip from the controller. The pointer stays null until set_avatar_mc is called, and
// World polls it for that.
struct Keep : game::AvatarRequester {
    std::shared_ptr<rt::MovieClip> clip;
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& c) override { clip = c; }
};

// The dressed figure and everything it hangs on, shared by both benchmarks and by samePicture. The
// clock is declared before the loop because the loop is constructed from it. The fetcher captures
// this, so a World must stay at one address for as long as anything is loaded.
struct World {
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>(1'767'604'023'045.0);
    rt::Loop loop{clock};
    std::shared_ptr<rt::Stage> stage = std::make_shared<rt::Stage>();
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::shared_ptr<game::AvatarController> figure;
    std::shared_ptr<Keep> keep = std::make_shared<Keep>();
    std::shared_ptr<rt::Sprite> room = std::make_shared<rt::Sprite>();
    bool ready = false;

    World() {
        game::GameState::resetForTests();
        loop.setFrameRate(24);
        stage->attachToLoop();
        game::Settings s;
        // The settings go in before createMainConstants, and the item URLs further down are built
        // from SERVER_BOUTIQUE_ITEMS only after both.
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Services::getInstance().artFolder = std::string(SV_BINARY_DIR) + "/art";
        // Answers from the files map within the call itself, with no network involved. A URL that
        // is not in the map gives ok = false and no bytes. The map may be filled later than this,
        // but before dress_with_items asks for the items.
        rt::Loader::setFetcher([this](const std::string& url, rt::Loader::FetchProgress, rt::Loader::FetchDone done) {
            rt::Loader::FetchResult r;
            auto it = files.find(url);
            r.ok = it != files.end();
            if (r.ok) r.bytes = it->second;
            done(std::move(r));
        });
        std::vector<game::ItemPtr> items;
        for (std::size_t i = 0; i < kCategories.size(); ++i) {
            auto item = std::make_shared<game::Item>();
            item->id = std::int64_t(1000 + i);
            item->category = kCategories[i];
            item->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + kCategories[i] + ".svart";
            // The key is the same string as item->swf, since the fetcher looks up the requested
            // URL by exact match.
            files[item->swf] = art(int(i));
            items.push_back(item);
        }
        figure = game::AvatarController::create();
        figure->mode = game::AvatarController::MODE_DRESSING_ROOM;
        figure->init();
        figure->get_avatar_mc_for(keep);
        // The clip arrives through the loop, so it is drained until Keep has it. The limit of 100
        // turns a figure that never comes into ready = false instead of a hang.
        for (int i = 0; i < 100 && !keep->clip; ++i) loop.drain();
        if (!keep->clip) return;
        bool loaded = false;
        // Registered before dressing starts, so that the event is caught even if it fires during
        // dress_with_items.
        figure->addEventListener(game::AvatarController::ITEMS_LOADED, [&](rt::Event&) { loaded = true; });
        figure->dress_with_items(items);
        for (int i = 0; i < 1000 && !loaded; ++i) loop.drain();
        loop.stepFrames(2); // the batch's fade-in
        // Shown in a room between two other children, zoomed and masked.
        auto mask = std::make_shared<rt::Shape>();
        mask->graphics().beginFill(0xFFFFFF, 1);
        mask->graphics().drawRect(0, 0, 300, 500);
        mask->graphics().endFill();
        // The order of these three calls matters: the clip lands at child index 1, and samePicture
        // looks for it there after a picture has been taken.
        room->addChild(std::make_shared<rt::Sprite>());
        room->addChild(keep->clip);
        room->addChild(mask);
        keep->clip->setScaleX(game::AvatarController::DRESSING_ROOM_SCALE);
        keep->clip->setScaleY(game::AvatarController::DRESSING_ROOM_SCALE);
        keep->clip->setX(40);
        keep->clip->setY(-80);
        keep->clip->setMask(mask);
        stage->addChild(room);
        // Alpha 1 shows that the fade-in is over; a figure still fading would be drawn paler. If
        // any part fails, the benchmarks skip with an error and samePicture returns false.
        ready = loaded && keep->clip->alpha() == 1 && figure->get_avatar_items().size() == kCategories.size();
    }
    ~World() { game::GameState::resetForTests(); }
};

// Made and ended in main, while the loop of the thread still stands.
World* theWorld = nullptr;
World& world() { return *theWorld; }

// libpng into memory.
void toMemory(png_structp png, png_bytep data, png_size_t n) {
    // libpng hands over the file in many pieces, so each is appended. The io pointer is the vector
    // given to png_set_write_fn.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void flushNothing(png_structp) {}

// The surface belongs to whoever receives this struct and must be released with
// cairo_surface_destroy, as there is no destructor to do it.
struct Direct {
    cairo_surface_t* surface = nullptr;
    std::vector<std::uint8_t> png;
};

// The avatar clip drawn at its natural size into a fresh surface, then
// encoded: RGBA rows, un-premultiplied, compression level 6.
Direct drawDirect(const rt::DisplayObject& clip) {
    Direct d;
    d.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(d.surface);
    rt::Renderer renderer;
    // The context carries no transform of its own, and the clip stays in the room, zoomed and
    // masked. That this still gives the natural-size picture is what samePicture checks.
    renderer.renderContents(cr, clip);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, or pending drawing could be
    // missing from them.
    cairo_surface_flush(d.surface);
    const unsigned char* data = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    std::vector<std::uint8_t> rgba(std::size_t(kW) * kH * 4);
    std::vector<png_bytep> rows(kH);
    for (int y = 0; y < kH; ++y) {
        // Cairo's rows are stepped by its stride, which may include padding, while the RGBA rows
        // are packed tightly. ARGB32 pixels are native-endian 32-bit words, so the shifts below
        // hold on any byte order.
        const auto* in = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t* out = rgba.data() + std::size_t(y) * kW * 4;
        rows[y] = out;
        for (int x = 0; x < kW; ++x) {
            std::uint32_t p = in[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Alpha 0 is left out to avoid dividing by zero, and 255 needs no change. Adding a / 2
            // rounds to nearest: a = 128, r = 64 gives (16320 + 64) / 128 = 128.
            if (a && a < 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out[0] = std::uint8_t(r), out[1] = std::uint8_t(g), out[2] = std::uint8_t(b), out[3] = std::uint8_t(a);
            out += 4;
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On an error libpng jumps back here with a nonzero value, which skips the writing and goes on
    // to the cleanup. The png vector then holds only what was written so far.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &d.png, toMemory, flushNothing);
        png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 6);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return d;
}

void BM_LookPicture(benchmark::State& state) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no dressed figure");
        return;
    }
    // Keeps the size from the last iteration; the counter lets the output sizes of the two
    // benchmarks be compared next to their times.
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = game::PNGGenerator::generate_look_png(w.figure);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}

void BM_CairoDirect(benchmark::State& state) {
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no dressed figure");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto d = drawDirect(*w.keep->clip);
        bytes = d.png.size();
        benchmark::DoNotOptimize(d.png.data());
        // Freed on every pass, since drawDirect makes a new surface each time. The release is
        // therefore part of the measured time.
        cairo_surface_destroy(d.surface);
    }
    state.counters["png_bytes"] = double(bytes);
}

BENCHMARK(BM_LookPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CairoDirect)->Unit(benchmark::kMicrosecond);

class Collector : public benchmark::ConsoleReporter {
    using Run_ = benchmark::BenchmarkReporter::Run;

public:
    // Microseconds per iteration, one value for each repetition, keyed by the benchmark's function
    // name.
    std::map<std::string, std::vector<double>> perRunUs;
    void ReportRuns(const std::vector<Run_>& runs) override {
        // With repetitions the library also reports aggregates such as mean and stddev; the run
        // type keeps those out of the samples. The accumulated time is in seconds over all
        // iterations, so 0.5 s for 1000 iterations is stored as 500.
        for (const auto& r : runs)
            if (r.run_type == Run_::RT_Iteration && r.iterations > 0)
                perRunUs[r.run_name.function_name].push_back(r.real_accumulated_time * 1e6 / double(r.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
    double median(const std::string& name) {
        // Sorts a copy, so the samples keep their order. Seven values give index 3, the middle
        // one; an even count gives the upper of the two middle ones. A name without samples yields
        // 0, which main treats as a failure.
        auto v = perRunUs[name];
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Both roads give the same picture, and the figure is where the room had it.
bool samePicture() {
    World& w = world();
    if (!w.ready) return false;
    auto look = game::PNGGenerator::generate_look_bitmap(w.figure);
    auto d = drawDirect(*w.keep->clip);
    const unsigned char* data = cairo_image_surface_get_data(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    const auto* ours = cairo_image_surface_get_data(look->surface());
    const int ourStride = cairo_image_surface_get_stride(look->surface());
    int differing = 0, covered = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Whole premultiplied words are compared with no tolerance, so a difference of one
            // step in one channel counts as a differing pixel.
            auto a = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x];
            auto b = reinterpret_cast<const std::uint32_t*>(ours + std::size_t(y) * ourStride)[x];
            differing += a != b;
            // Counts pixels that are not fully transparent, so that two empty pictures cannot pass
            // as equal.
            covered += (a >> 24) != 0;
        }
    auto decoded = rt::BitmapData::decodePNG(d.png.data(), d.png.size());
    cairo_surface_destroy(d.surface);
    // Read after generate_look_bitmap has run, so it shows whether parent, child index, zoom and
    // mask came back.
    const bool restored = w.keep->clip->parent() == w.room.get() && w.room->getChildIndex(w.keep->clip.get()) == 1 &&
                          w.keep->clip->scaleX() == game::AvatarController::DRESSING_ROOM_SCALE && w.keep->clip->mask();
    std::printf("pixels: %d of %d covered, %d differ; figure restored: %s\n", covered, kW * kH, differing,
                restored ? "yes" : "no");
    return differing == 0 && covered > 0 && restored && decoded && decoded->width() == kW;
}

} // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last, after the World on every way out of main.
    rt::RuntimeContext runtime;
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=7", mix = "--benchmark_enable_random_interleaving=true";
    args.push_back(reps.data());
    args.push_back(mix.data());
    // The caller's arguments follow the two defaults, so a repetition count given on the command
    // line takes effect over the seven.
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    auto w = std::make_unique<World>();
    theWorld = w.get();
    // Checked before any timing, because the ratio means something only if both roads do the same
    // work.
    if (!samePicture()) {
        std::printf("the two roads do not give the same picture\n");
        theWorld = nullptr;
        return 1;
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    double look = collector.median("BM_LookPicture"), direct = collector.median("BM_CairoDirect");
    // A median is 0 when a benchmark was filtered out or skipped, and there is then no ratio to
    // judge.
    if (look <= 0 || direct <= 0) {
        theWorld = nullptr;
        return 1;
    }
    double ratio = look / direct;
    std::printf("medians: look picture %.1f us, cairo and libpng directly %.1f us, ratio %.2f (limit 1.30)\n", look,
                direct, ratio);
    theWorld = nullptr;
    w.reset();
    // Exit code 2 means too slow, 1 means no valid measurement. Medians of 1200 and 1000 us give
    // 1.2 and pass; 1400 and 1000 give 1.4 and return 2.
    return ratio > 1.3 ? 2 : 0;
}

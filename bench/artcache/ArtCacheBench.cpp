// 200 distinct art packages served by the local game server from a scratch
// resource folder. BM_ArtCache asks the art cache for them 2,000 times (ten
// requesters per package, interleaved, all asked at once) and waits until
// every requester has its own instance. BM_PlainFetch fetches the same 200
// files with the HTTP client at 5 in flight (the cache's five slots), loads
// each with the bare art loader and makes the same 2,000 instances of its
// "asset" symbol. Seven rounds of both, in the same run; the program
// prints the medians and their ratio and exits 2 when the cache costs more
// than 1.2 times the plain road.
#include "tests/game/common/LocalServer.h"

#include "rt/art/ArtLoader.h"
#include "rt/art/ArtPackage.h"
#include "game/asset/AssetManager.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"
#include "rt/net/HttpClient.h"
#include "rt/net/HttpRequest.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// runPlain makes kRequests / kPackages instances per package and ends when the total equals
// kRequests, so kRequests must stay a whole multiple: 2000 / 200 = 10 each. With 2001 the total
// would stop at 2000 and the wait would run to its limit. The summary line in main spells out
// 2,000 and 200 as text.
constexpr int kPackages = 200;
constexpr int kRequests = 2000;
constexpr int kInFlight = 5;
constexpr int kRepetitions = 7;

namespace fs = std::filesystem;

// A package of some weight: a root and an "asset" clip of 24 shapes and a label.
std::string packageText(int n) {
    using nlohmann::json;
    json kids = json::array();
    json symbols = json::object();
    for (int i = 0; i < 24; ++i) {
        std::string s = "part" + std::to_string(i);
        // The colour varies with package and part, so bodies differ: n = 1, i = 2 gives 7919 +
        // 209458 = 217377. The largest sum, 199 * 7919 + 23 * 104729 = 3984648, fits an int and
        // stays below the modulus.
        symbols[s] = {{"type", "shape"},
                      {"graphics", json::array({{{"op", "beginFill"}, {"color", (n * 7919 + i * 104729) % 0xFFFFFF}},
                                                {{"op", "rect"}, {"x", i * 3}, {"y", i * 2}, {"width", 40}, {"height", 30}},
                                                {{"op", "circle"}, {"x", 20}, {"y", 15}, {"radius", 9}}})}};
        kids.push_back({{"symbol", s}, {"name", "p" + std::to_string(i)}, {"x", i}, {"y", i * 2}});
    }
    json clip = {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
    // The same clip goes in under two names: the root must name a symbol, and runPlain
    // instantiates "asset" by name.
    symbols["main"] = clip;
    symbols["asset"] = clip;
    return json{{"format", "svart"}, {"version", 1}, {"name", "bench_" + std::to_string(n)}, {"root", "main"},
                {"symbols", symbols}}
        .dump();
}

// Owns the scratch folder, server, loop and client that both roads share. Construction order
// matters: files are written before the server starts, the server's address is needed for the
// settings, and the urls are built from the constants derived from those.
struct World {
    fs::path data;
    std::unique_ptr<gametest::LocalServer> server;
    std::shared_ptr<rt::RealClock> clock = std::make_shared<rt::RealClock>();
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::HttpClient> http;
    std::vector<std::string> urls;

    World() {
        std::random_device rd;
        data = fs::temp_directory_path() / ("sv-bench-artcache-" + std::to_string(rd()));
        fs::create_directories(data / "images");
        fs::create_directories(data / "swf" / "decor");
        // Each stream is a temporary that closes at the end of its statement, so every file is
        // complete on disk before the server starts.
        for (int i = 0; i < kPackages; ++i)
            std::ofstream(data / "swf" / "decor" / ("bench_" + std::to_string(i) + ".svart")) << packageText(i);
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, std::vector<std::string>{"--data", data.string()});
        if (!server->ok()) {
            std::fprintf(stderr, "bench_artcache: %s\n", server->error().c_str());
            std::exit(1);
        }
        game::GameState::resetForTests();
        loop = std::make_unique<rt::Loop>(clock);
        http = std::make_shared<rt::HttpClient>(*loop);
        game::Services::getInstance().http = http;
        game::Settings s;
        std::string error;
        s.pointAtServer(server->url(), &error);
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::Constants::process_paths("/swf/decor/");
        game::Constants::DEV_VERBOSE_OUTPUT = false;
        // urls[i] belongs to bench_i; both roads index packages by this order.
        for (int i = 0; i < kPackages; ++i)
            urls.push_back(game::Constants::SERVER_DECOR + "bench_" + std::to_string(i) + ".svart");
    }
    ~World() {
        game::GameState::resetForTests();
        // The client was built on *loop, so its reference is dropped before the loop, and the
        // server stops before its data folder is removed.
        http.reset();
        loop.reset();
        server.reset();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(data, ec);
    }
};

// Made in main, inside its runtime context.
World* theWorld = nullptr;
World& world() { return *theWorld; }

std::vector<double> cacheTimes, plainTimes;

// Returns the milliseconds from the first ask to the last instance served. The manager is reset
// before the clock starts, so the reset is not timed.
double runCache(World& w) {
    game::AssetManager::resetForTests();
    auto& cache = game::AssetManager::getInstance();
    int served = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
        // The modulo spreads the requesters of one package 200 asks apart: requests 3, 203 and 403
        // all ask for bench_3.
        cache.getAssetFor(w.urls[std::size_t(i % kPackages)],
                          game::AssetRequester::make([&](const std::shared_ptr<rt::DisplayObject>& a, const std::string&) {
                              if (a) ++served;
                              if (served == kRequests) w.loop->quit();
                          }, [&](const std::string& url) {
                              std::fprintf(stderr, "bench_artcache: %s failed\n", url.c_str());
                              w.loop->quit();
                          }));
    }
    w.loop->runUntil([&] { return served == kRequests; }, 120'000);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A null asset is not counted and a failure quits the loop early, so a short count ends the
    // program instead of giving a flattering time.
    if (served != kRequests) {
        std::fprintf(stderr, "bench_artcache: only %d of %d served\n", served, kRequests);
        std::exit(1);
    }
    return ms;
}

double runPlain(World& w) {
    int made = 0, next = 0, inFlight = 0;
    // These maps keep each request and loader alive until its listeners have run.
    std::map<int, std::shared_ptr<rt::HttpRequest>> requests;
    std::map<int, std::shared_ptr<rt::ArtLoader>> loaders;
    std::vector<std::shared_ptr<rt::DisplayObject>> instances;
    instances.reserve(kRequests);
    // Declared before it is assigned because the lambda captures it by reference and the loader's
    // listener calls it again.
    std::function<void()> startNext;
    auto start = std::chrono::steady_clock::now();
    startNext = [&] {
        // A slot is held from the start of the fetch until the package is loaded and its instances
        // made, so at most five packages are in either stage.
        while (inFlight < kInFlight && next < kPackages) {
            int i = next++;
            ++inFlight;
            auto req = std::make_shared<rt::HttpRequest>(w.urls[std::size_t(i)]);
            requests[i] = req;
            // i is captured by value because it ends with this pass of the loop; the rest are
            // locals of runPlain that outlive the listeners.
            req->addEventListener(rt::Event::COMPLETE, [&, i](rt::Event&) {
                const std::string& body = requests[i]->body();
                auto loader = std::make_shared<rt::ArtLoader>();
                loaders[i] = loader;
                loader->addEventListener(rt::Event::COMPLETE, [&, i](rt::Event&) {
                    auto pkg = loaders[i]->package();
                    for (int k = 0; k < kRequests / kPackages; ++k) instances.push_back(pkg->instantiate("asset"));
                    made += kRequests / kPackages;
                    --inFlight;
                    // The erase is posted, not done here, because it could destroy the loader
                    // whose listener is still running.
                    rt::Loop::current().post([&, i] {
                        loaders.erase(i);
                        requests.erase(i);
                    });
                    if (made == kRequests) w.loop->quit();
                    startNext();
                });
                loader->loadBytes(std::vector<std::uint8_t>(body.begin(), body.end()), w.urls[std::size_t(i)]);
            });
            req->addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event&) {
                std::fprintf(stderr, "bench_artcache: a plain fetch failed\n");
                std::exit(1);
            });
            w.http->start(req);
        }
    };
    startNext();
    w.loop->runUntil([&] { return made == kRequests; }, 120'000);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Runs the posted erases while the maps they refer to still exist; the time was taken above,
    // so this cleanup is not counted.
    w.loop->drain();
    return ms;
}

// One iteration runs both roads, one after the other, alternating which
// goes first, so that a busy machine weighs on both alike.
void BM_CacheBesidePlain(benchmark::State& state) {
    auto& w = world();
    int round = 0;
    for (auto _ : state) {
        double c, p;
        // Even rounds start with the plain road, so of seven rounds four do and three start with
        // the cache.
        if (round++ % 2 == 0) {
            p = runPlain(w);
            c = runCache(w);
        } else {
            c = runCache(w);
            p = runPlain(w);
        }
        cacheTimes.push_back(c);
        plainTimes.push_back(p);
        // The library wants seconds, hence the division. It reports the sum of both roads; the
        // separate figures come from the two vectors.
        state.SetIterationTime((c + p) / 1000);
    }
}

// Sorts its own copy, so the caller's order stays. Seven values give index 3, the middle one; an
// even count gives the upper of the two middle values, and an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// The fixed iteration count stops the library from choosing its own number of rounds.
BENCHMARK(BM_CacheBesidePlain)->Iterations(kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Declared before the World, so it is destroyed after it.
    rt::RuntimeContext runtime;
    benchmark::Initialize(&argc, argv);
    World w;
    theWorld = &w;
    // A warm-up of each road, outside the figures.
    runPlain(world());
    runCache(world());
    benchmark::RunSpecifiedBenchmarks();
    double c = median(cacheTimes), p = median(plainTimes);
    // If a filter skips the benchmark, both medians are 0 and the ratio becomes 0, which exits 0.
    double ratio = p > 0 ? c / p : 0;
    std::printf("art cache %.1f ms, plain fetch and load %.1f ms (medians of %d rounds, 2,000 instances of 200 "
                "packages each), ratio %.2f\n",
                c, p, kRepetitions, ratio);
    benchmark::Shutdown();
    // 130 ms against 100 ms gives 1.3 and exit code 2; 115 against 100 gives 0. Code 1 is used for
    // failed runs.
    return ratio > 1.2 ? 2 : 0;
}

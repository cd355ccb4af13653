// Start-up data of a large returning player: 2,000 closet items and 500
// tracked events in one reply envelope. BM_PlayerState decodes the envelope
// and turns its start-up data into the player's state (closet decoded and
// filed, saved look, tracked events, balances); BM_BareParse is
// nlohmann-json parsing the same bytes and nothing more. The local store is
// written once before the timed loops (that write is reported on its own);
// inside the loop the store folder cannot be opened, so no disk write is
// timed.
#include "game/avatar/DressingRoom.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "game/data/CookieManager.h"
#include "game/data/PlayerState.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Services.h"
#include "game/main/Settings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int kClosetItems = 2000;
constexpr int kTracks = 500;

// Built once, on the first call, and kept for the life of the process. main asks for its size
// before any benchmark starts, so the building never falls inside a timed loop.
const std::string& body() {
    static const std::string text = [] {
        static const char* categories[] = {"hat",   "blouses", "shoes",    "dress_short", "pants",
                                           "purse", "scarf",   "earrings", "dogs",        "leashes"};
        nlohmann::json closet = nlohmann::json::array();
        // All values follow from i, so every run measures the same bytes. Item 37, for example,
        // has Item_ID 1037, category "earrings" (37 % 10 = 7), Closet_category_ID 2 (1 + 37 % 36),
        // cost 47 and level 2.
        for (int i = 0; i < kClosetItems; ++i)
            closet.push_back({{"Item_ID", 1000 + i},
                              {"Item_Name", "Item number " + std::to_string(i)},
                              {"Item_Desc", "A fine piece for every occasion, number " + std::to_string(i)},
                              {"dressuplook_swf", "item_" + std::to_string(i) + ".svart"},
                              {"Cat_Name", categories[i % 10]},
                              {"Closet_category_ID", 1 + i % 36},
                              {"cost", 10 + i % 90},
                              {"level", i % 7}});
        nlohmann::json tracks = nlohmann::json::array();
        static const char* events[] = {"visit", "purchase", "click_decor", "request_free_item", "win"};
        // Names and targets repeat on purpose of the moduli: five events with or without "_x",
        // times two targets, give 20 different pairs over the 500 entries. Entry 7 is
        // "click_decor_x" for "paris" with count 3.
        for (int i = 0; i < kTracks; ++i)
            tracks.push_back({{"event", std::string(events[i % 5]) + (i % 3 ? "_x" : "")},
                              {"target", i % 2 ? "paris" : "glamduel"},
                              {"count", i % 4}});
        nlohmann::json look = nlohmann::json::array();
        // The look repeats six whole closet records, items 0, 3, 6, 9, 12 and 15, so its Item_IDs
        // 1000 to 1015 also occur in the closet.
        for (int i = 0; i < 6; ++i) look.push_back(closet[i * 3]);
        // The closet goes in as dumped text, JSON inside a JSON string. One parse of the envelope
        // leaves it a plain string, so BM_BareParse never pays for decoding the items, while the
        // player's state needs them decoded. The ratio in main includes that difference.
        nlohmann::json userData = {
            {"name", "Ada Lane"}, {"first_name", "Ada"}, {"id", 4242}, {"ip_address", "127.0.0.1"},
            {"third_party_id", "bench-player"}, {"country", "GB"}, {"level", 9}, {"mini_level", 4},
            {"points", 48000}, {"coins", 12000}, {"vip_points", 7}, {"votes", 40}, {"dayVotes", 6},
            {"visits", 180}, {"hasBoutique", true}, {"hasActiveBoutique", "1"}, {"boutiqueEarnings", 300},
            {"team", 0}, {"canChangeTeam", true}, {"prev_team", 2}, {"like_button_shown", 1},
            {"albums", {{"my_looks", "9001"}, {"boutiques", "9002"}}}, {"cleanupRewards", 4},
            {"closet", closet.dump()}, {"defaultAvatar", {{"items", look}, {"style", "2,3,4,5,6,7,8,9,10,2"}}},
            {"tracks", tracks}, {"multiDayReward", {{"consecutiveDays", 3}, {"receivedReward", false}}},
            {"offline", {{"votes", 3}, {"coins", 0}, {"glamduels_won", 1}}}, {"messages", nlohmann::json::object()}};
        return nlohmann::json{{"status", 0}, {"data", {{"userData", userData}}}, {"message", ""}}.dump();
    }();
    return text;
}

// The surroundings one benchmark needs: a clock, a loop, clean game state and an empty folder. The
// clock must stay declared before the loop, because members are built in declaration order and the
// loop is made from it.
struct Run {
    std::shared_ptr<rt::ManualClock> clock = std::make_shared<rt::ManualClock>();
    rt::Loop loop{clock};
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "sv-bench-startup";
    // The folder name is fixed, so whatever an interrupted run left there is removed before the
    // folder is made again.
    Run() {
        game::GameState::resetForTests();
        game::Constants::useSettings(game::Settings{});
        game::Constants::createMainConstants();
        game::Constants::DEV_VERBOSE_OUTPUT = false;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~Run() {
        game::PlayerState::resetForTests();
        game::GameState::resetForTests();
        std::filesystem::remove_all(folder);
    }
    // One start-up processing; true when the closet came out whole.
    static bool process() {
        // Works on the global singletons rather than on members, which is why it can be static; a
        // Run must be alive around the call to have set them up. An envelope that does not decode
        // gives false before any state is touched.
        auto env = game::ReplyForm::envelope(body());
        if (!env) return false;
        game::UserData::getInstance()->processStartupData(env->data["userData"]);
        auto ud = game::UserData::getInstance();
        // The count must match exactly, so a dropped item fails the check just as an absent closet
        // does.
        return ud->closet && ud->closet->size() == static_cast<std::size_t>(kClosetItems);
    }
};

// The library may call this function several times while it settles on an iteration count. Each
// call makes a new Run, and so repeats the untimed first processing with an empty store.
void BM_PlayerState(benchmark::State& state) {
    Run run;
    // The store write, once and outside the timed loop.
    game::Services::getInstance().storageFolder = run.folder / "device";
    auto t0 = std::chrono::steady_clock::now();
    // After SkipWithError the timed loop below runs no iterations, and the run is reported as an
    // error instead of a time.
    if (!Run::process()) state.SkipWithError("the start-up data did not give the whole closet");
    auto t1 = std::chrono::steady_clock::now();
    // This covers the whole first processing, with envelope decode and state building as well as
    // the store write, so it is not the cost of the write alone.
    state.counters["first_run_with_store_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    // No store can be opened under a plain file: nothing is written in the loop.
    auto blocker = run.folder / "no-store";
    // The temporary stream closes at the end of this statement, so the plain file is in place
    // before the storage folder is pointed at it.
    std::ofstream(blocker) << "x";
    game::Services::getInstance().storageFolder = blocker;
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration has to start without a player, or later ones would measure an update of
        // existing state. The clearing itself is kept off the clock.
        game::PlayerState::resetForTests();
        state.ResumeTiming();
        bool whole = Run::process();
        benchmark::DoNotOptimize(whole);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body().size()));
}

// The parsed document is destroyed at the end of each pass, so its release is part of the measured
// time too.
void BM_BareParse(benchmark::State& state) {
    for (auto _ : state) {
        auto j = nlohmann::json::parse(body());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body().size()));
}

// The two halves of BM_PlayerState, for the record: the envelope decode
// alone, and the state made from data already decoded.
void BM_EnvelopeOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto env = game::ReplyForm::envelope(body());
        benchmark::DoNotOptimize(env);
    }
}

void BM_StateFromDecoded(benchmark::State& state) {
    Run run;
    auto blocker = run.folder / "no-store";
    std::ofstream(blocker) << "x";
    game::Services::getInstance().storageFolder = blocker;
    // Decoded once, before the loop, so that only processStartupData is timed; all iterations read
    // this same envelope.
    auto env = game::ReplyForm::envelope(body());
    for (auto _ : state) {
        state.PauseTiming();
        game::PlayerState::resetForTests();
        state.ResumeTiming();
        game::UserData::getInstance()->processStartupData(env->data["userData"]);
    }
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvelopeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StateFromDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerState)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark for main, then passes the runs on so the usual
// console table still appears.
class Collector : public benchmark::ConsoleReporter {
    using Run_ = benchmark::BenchmarkReporter::Run;

public:
    void ReportRuns(const std::vector<Run_>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run_::RT_Iteration && r.iterations > 0)
                perRunMs[r.benchmark_name()] = r.real_accumulated_time * 1000.0 / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perRunMs;
};

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    std::printf("start-up data: %zu bytes, %d closet items, %d tracked events\n", body().size(), kClosetItems, kTracks);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    double state = 0, bare = 0;
    for (auto& [name, ms] : collector.perRunMs) {
        // Compared as a prefix because the library can append settings to a benchmark's name. A
        // benchmark that did not run leaves its value at 0.
        if (name.find("BM_PlayerState") == 0) state = ms;
        if (name.find("BM_BareParse") == 0) bare = ms;
    }
    if (state <= 0 || bare <= 0) return 0; // a filtered run: nothing to compare
    const double ratio = state / bare;
    std::printf("player state %.3f ms, bare parse %.3f ms, ratio %.2f (limit 2.00)\n", state, bare, ratio);
    // A ratio of exactly 2.0 still passes. For instance, 9 ms against 4 ms gives 2.25 and exit
    // code 2, which lets a script tell a missed limit from success.
    if (ratio > 2.0) {
        std::fprintf(stderr, "FAIL: the player state costs more than twice the bare parse\n");
        return 2;
    }
    return 0;
}

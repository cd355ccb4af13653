// A new guest's start-up, headless, against the local server, in this
// process: launch, start screen, guest login, start-up data, the intro (its
// play button tapped as soon as it shows), the first screen's art and the
// gate, to "FIRST_SCREEN_READY". Ten runs, each on a fresh device folder;
// the median of each phase and of the whole. Beside it, in the same run, the
// floor: the requests the game sent (read from its trace), posted one after
// another with a plain HTTP client, and the art files it read, loaded with
// the bare art loader. Exits non-zero when the start-up costs more than
// twice the floor or more than one second.
#include "tests/game/common/LocalServer.h"

#include "rt/art/ArtPackage.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/main/Constants.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/util/Tracer.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

const char* const kPhases[] = {"start screen", "login", "start-up data", "art", "gate"};
constexpr int kPhaseCount = 5;
constexpr int kRuns = 10;

struct Run {
    bool ok = false;
    std::string why;
    double phase[kPhaseCount] = {};
    double total = 0;
    std::string trace;
};

bool traced(const std::string& what) { return game::Tracer::getOutput().find(what) != std::string::npos; }

Run startOnce(const std::string& url, const fs::path& storage) {
    Run out;
    game::GameState::resetForTests();
    {
        rt::Loop loop(std::make_shared<rt::RealClock>());
        auto stage = std::make_shared<rt::Stage>();
        stage->attachToLoop();
        game::GameLauncher::Options o;
        o.settingsFile = std::string(SV_SOURCE_DIR) + "/config/settings.json";
        o.server = url;
        o.startArt = std::string(SV_BINARY_DIR) + "/art/start_screen.svart";
        o.storageFolder = storage.string();
        o.artFolder = std::string(SV_BINARY_DIR) + "/art";
        auto t0 = Clock::now();
        auto mark = t0;
        int phase = 0;
        auto endPhase = [&] {
            out.phase[phase++] = msSince(mark);
            mark = Clock::now();
        };
        std::string error;
        auto main = game::GameLauncher::launch(o, *stage, loop, error);
        if (!main) {
            out.why = "launch: " + error;
            return out;
        }
        auto driver = std::make_unique<rt::Driver>(stage, loop);
        auto step = [&](const std::string& s) {
            auto r = driver->run(s);
            if (!r.ok) out.why = s + ": " + r.message;
            return r.ok;
        };
        auto until = [&](const char* what, const std::function<bool()>& pred) {
            if (loop.runUntil(pred, 15'000)) return true;
            out.why = std::string("waited for ") + what;
            return false;
        };
        bool ok = step("wait mcEnterApp.btnFB.btnFbLogin 5");
        if (ok) endPhase();
        ok = ok && step("click mcEnterApp.btnFB.btnFbLogin") && step("wait mc_Fb_pop.btnPlayguest 5") &&
             step("click mc_Fb_pop.btnPlayguest") &&
             until("the start-up data request", [] { return traced("send : load_user_data.php"); });
        if (ok) endPhase();
        ok = ok && until("the hand-over", [&] { return main->handedOver(); });
        if (ok) endPhase();
        ok = ok && step("wait intro_container.intro_screen.play_btn 10") &&
             step("click intro_container.intro_screen.play_btn");
        if (ok) endPhase();
        ok = ok && step("wait FIRST_SCREEN_READY 15");
        if (ok) endPhase();
        out.total = msSince(t0);
        out.ok = ok;
        out.trace = game::Tracer::getOutput();
        driver.reset();
        game::GameState::shutdown();
        main.reset();
        stage.reset();
    }
    game::GameState::resetForTests();
    return out;
}

// The requests of a run as its trace lists them: script and form fields.
std::vector<std::pair<std::string, std::string>> requestsOf(const std::string& trace) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::string script, fields;
        if (line.rfind("DataManager > send : ", 0) == 0) {
            std::string rest = line.substr(21);
            auto sp = rest.find(' ');
            script = rest.substr(0, sp);
            fields = sp == std::string::npos ? "" : rest.substr(sp + 1);
        } else if (line.rfind("Main > ", 0) == 0 && line.find(".php : ") != std::string::npos) {
            std::string rest = line.substr(7);
            auto sep = rest.find(" : ");
            script = rest.substr(0, sep);
            fields = rest.substr(sep + 3);
        }
        if (!script.empty() && script.find(".php") != std::string::npos) out.push_back({script, fields});
    }
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

} // namespace

int main() {
    rt::RuntimeContext runtime;
    fs::path scratch = fs::temp_directory_path() / ("bench_first_screen_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    gametest::LocalServer server(SV_SERVER_BIN, {"--seed"}, (scratch / "server.db").string());
    if (!server.ok()) {
        std::fprintf(stderr, "no local server: %s\n", server.error().c_str());
        return 2;
    }
    // One run to warm the server's database and the file cache, not counted.
    startOnce(server.url(), scratch / "warm");
    std::vector<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(startOnce(server.url(), scratch / ("device" + std::to_string(i))));
        if (!runs.back().ok) {
            std::fprintf(stderr, "run %d failed: %s\n%s\n", i, runs.back().why.c_str(), runs.back().trace.c_str());
            fs::remove_all(scratch);
            return 2;
        }
    }

    // The floor: the last run's requests, one after another, and its art files.
    auto requests = requestsOf(runs.back().trace);
    std::vector<std::string> art = {"start_screen", "preloader_1_20", "intro_4_5", "popups_4_18", "game_assets_4_13",
                                    "city_10_26", "message_center_3_29", "topMenu_left", "topMenu_right",
                                    "contestantBar_2_16"};
    // The avatar package a first visit also asks for is not waited for by the
    // gate and is still on its way at "FIRST_SCREEN_READY": not in the floor.
    std::vector<double> httpMs, artMs;
    int httpFailures = 0;
    for (int i = 0; i < kRuns; ++i) {
        httplib::Client client("127.0.0.1", server.port());
        auto t = Clock::now();
        for (const auto& [script, fields] : requests) {
            // The folders the game's constants put each script under.
            std::string folder = script == "track.php"                                ? "/testing/protected/services_ipad/"
                                 : script == "city_data.php" || script == "ClockXML.php" ? "/testing/xml/"
                                                                                           : "/testing/json/";
            auto res = client.Post((folder + script).c_str(), fields, "application/x-www-form-urlencoded");
            if (!res || res->status != 200) {
                ++httpFailures;
                if (i == 0) std::fprintf(stderr, "plain client: %s: %d\n", script.c_str(), res ? res->status : -1);
            }
        }
        httpMs.push_back(msSince(t));
        t = Clock::now();
        for (const auto& name : art) {
            std::string error;
            if (!rt::ArtPackage::fromFile(std::string(SV_BINARY_DIR) + "/art/" + name + ".svart", &error))
                std::fprintf(stderr, "bare loader: %s: %s\n", name.c_str(), error.c_str());
        }
        artMs.push_back(msSince(t));
    }

    std::vector<double> totals;
    for (const auto& r : runs) totals.push_back(r.total);
    std::printf("new guest, launch to FIRST_SCREEN_READY, median of %d runs\n", kRuns);
    for (int p = 0; p < kPhaseCount; ++p) {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.phase[p]);
        std::printf("  %-14s %8.1f ms\n", kPhases[p], median(v));
    }
    double total = median(totals), floor = median(httpMs) + median(artMs);
    std::printf("  %-14s %8.1f ms (min %.1f, max %.1f)\n", "whole",
                total, *std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()));
    std::printf("floor, median of %d: %zu requests one after another %.1f ms (%d failed), %zu art files %.1f ms, "
                "sum %.1f ms\n",
                kRuns, requests.size(), median(httpMs), httpFailures, art.size(), median(artMs), floor);
    std::printf("start-up / floor = %.2f (at most 2), start-up %.1f ms (at most 1000)\n", total / floor, total);
    fs::remove_all(scratch);
    return total <= 2 * floor && total <= 1000 ? 0 : 1;
}

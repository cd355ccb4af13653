#pragma once
// One run of the game client in this process, as the program runs it
// headless: a real-time loop, a stage, the launcher with the project's
// settings, start screen and the built art, and a driver for scenario
// steps. A new ClientRun on the same storage folder and server is the next
// start of the program on the same device.
#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "game/main/Main.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

class ClientRun {
public:
    // The built art folder, and whether it holds every package the first screen needs.
    static std::filesystem::path builtArt();
    static bool firstScreenArtBuilt();
    // The guest road from the start screen to "FIRST_SCREEN_READY".
    static const std::vector<std::string>& guestToFirstScreen();

    ClientRun() = default;
    ~ClientRun() { stop(); }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    // Starts the client against `serverUrl` with its device storage in
    // `storage` (a fresh game state first); false, with a test failure, when it cannot.
    bool launch(const std::string& serverUrl, const std::filesystem::path& storage);
    // Runs the steps in order; the first that fails fails the test (with the trace log) and ends the run.
    bool steps(const std::vector<std::string>& list);
    // Runs the loop in real time until pred() holds; answers pred().
    bool until(const std::function<bool()>& pred, double ms = 10'000);
    // Ends the run as the program ends, and resets the game state.
    void stop();

    // A settings file used in place of the project's when set (before launch).
    std::filesystem::path settingsFile;

    std::shared_ptr<game::Main> main;
    std::unique_ptr<rt::Loop> loop;
    std::shared_ptr<rt::Stage> stage;
    std::unique_ptr<rt::Driver> driver;
};

} // namespace gametest

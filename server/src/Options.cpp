/*
 * Fills an Options from the command line and then settles the values that depend on one another.
 * Options are bound to fields by reference, so what a field holds before parsing is its default,
 * and the steps after parsing only add to what was given. The social secret is taken from the
 * option first, then the environment, then the game's settings file.
 */
#include "server/src/Options.h"

#include "server/src/DataDir.h"
#include "server/src/GameSettings.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace svs {

bool parseOptions(int argc, char** argv, Options& out, int& exitCode) {
    CLI::App app{"stylvane-server: the local game and resource server"};
    ServerConfig& c = out.config;
    app.add_option("--port", out.port, "Port to listen on; 0 picks a free port and prints it")
        ->check(CLI::Range(0, 65535));
    app.add_option("--host", out.host, "Address to listen on")->capture_default_str();
    app.add_option("--db", c.dbPath, "SQLite database file, created and migrated at start; :memory: for tests")
        ->capture_default_str();
    app.add_option("--data", c.dataDir, "Folder of the resource files (default: found beside the executable)");
    app.add_flag("--seed", c.seed, "Seed the catalogue and house players into an empty database");
    // Must run before parsing, so that --social-secret can overwrite it. A variable that is set
    // but empty counts as unset.
    if (const char* secret = std::getenv("STYLVANE_SOCIAL_SECRET"); secret && *secret) c.socialSecret = secret;
    app.add_option("--social-secret", c.socialSecret,
                   "Secret from which the social-network stand-in derives each player's token (default: "
                   "$STYLVANE_SOCIAL_SECRET, else the game's settings file)");
    std::string gameSettings;
#ifdef SV_SERVER_GAME_SETTINGS
    gameSettings = SV_SERVER_GAME_SETTINGS;
#endif
    app.add_option("--game-settings", gameSettings,
                   "The game's settings file, whose device setting social.tokenSecret is the secret when no other "
                   "is given")
        ->capture_default_str();
    app.add_flag("--enable-faults", c.faultsEnabled, "Allow faults on demand (loopback only)");
    app.add_option("--fault", c.faultSpecs, "SCRIPT=MODE[:VALUE][@COUNT], e.g. buy_item.php=status:-1032")
        ->type_name("SPEC");
    app.add_option("--threads", c.threads, "Worker threads")->check(CLI::Range(2, 256));
    app.add_flag("--log-requests", c.logRequests, "Print one line per request (method, path, status)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help by throwing a ParseError; exit() prints the help or the error
        // and returns the matching code, 0 for help.
        exitCode = app.exit(e);
        return false;
    }
    // Giving a fault is enough to enable faults, without the separate flag.
    if (!c.faultSpecs.empty()) c.faultsEnabled = true;
    if (c.socialSecret.empty() && !gameSettings.empty()) c.socialSecret = secretFromGameSettings(gameSettings);
    if (c.dataDir.empty()) c.dataDir = findDataDir(argc > 0 ? argv[0] : "");
    return true;
}

} // namespace svs

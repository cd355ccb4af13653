/*
 * Picks what goes on the stage at start-up and connects the optional game library to the rest of
 * the program. startContent shows the package named by --art or the demo through startDemo, and
 * launches the game when it is compiled in and its start art is found. Default files are looked
 * for around the executable's own folder, with a build-time path as the last resort for art.
 * Without SV_APP_WITH_GAME, gameHttp gives nullptr and windowActivation does nothing.
 */
#include "app/Content.h"

#include "rt/art/ArtLoader.h"
#include "rt/display/MovieClip.h"
#if SV_APP_WITH_GAME
#include "game/main/GameLauncher.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "rt/system/Lifecycle.h"
#endif

#include "rt/sound/AudioBackend.h"

#include <cstdio>
#include <filesystem>

namespace app {

namespace {

namespace fs = std::filesystem;

// /proc/self/exe is Linux's link to the running binary. A failed read gives an empty path, which
// findUp and artFolder both take as no folder to search.
fs::path exeFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// `relative` in the executable's folder or one of the folders above it
// (an installed program, or a build tree inside the source tree).
[[maybe_unused]] std::string findUp(const fs::path& relative) {
    fs::path dir = exeFolder();
    std::error_code ec;
    // For /a/b/bin/app the tries are /a/b/bin, /a/b, /a and /. The parent of the root is the root
    // itself, so there the count ends the walk, not the empty test.
    for (int i = 0; i < 5 && !dir.empty(); ++i, dir = dir.parent_path())
        if (fs::is_regular_file(dir / relative, ec)) return (dir / relative).string();
    return "";
}

// The start screen's art package: built beside the other packages, or its source.
[[maybe_unused]] std::string startArt() {
    std::error_code ec;
    fs::path built = fs::path(artFolder()) / "start_screen.svart";
    if (fs::is_regular_file(built, ec)) return built.string();
    return findUp("art/packages/start_screen/start_screen.json");
}

std::shared_ptr<rt::DisplayObject> startDemo(const Options& opts, rt::Stage& stage, rt::Loop& loop,
                                             std::string& error) {
    std::string path = opts.art.empty() ? artFolder() + "/demo.svart" : opts.art;
    auto loader = std::make_shared<rt::ArtLoader>();
    bool done = false;
    // Both outcomes set `done`, so the wait below ends on a failure as well.
    loader->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { done = true; });
    loader->addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event& e) {
        done = true;
        if (auto* err = dynamic_cast<rt::ErrorEvent*>(&e)) error = err->text;
    });
    if (!loader->load(path)) {
        error = "cannot load " + path + ": " + loader->error();
        return nullptr;
    }
    loop.runUntil([&] { return done; }, 30'000);
    auto root = loader->content();
    // The content decides success, not `done`. An empty `error` here means that neither listener
    // left a reason, which is reported as a timeout.
    if (!root) {
        if (error.empty()) error = "timed out";
        error = "cannot load " + path + ": " + error;
        return nullptr;
    }
    root->setName("root");
    stage.addChild(root);
    return root;
}

} // namespace

std::string artFolder() {
    std::error_code ec;
    fs::path exe = exeFolder();
    if (!exe.empty()) {
        // A folder counts only if it holds demo.svart. For /usr/bin/app the tries are
        // /usr/bin/art, /usr/art and /usr/share/stylvane/art.
        for (auto dir : {exe / "art", exe.parent_path() / "art", exe.parent_path() / "share" / "stylvane" / "art"})
            if (fs::exists(dir / "demo.svart", ec)) return dir.string();
    }
    return SV_BUILD_ART_DIR;
}

std::shared_ptr<rt::DisplayObject> startContent(const Options& opts, rt::Stage& stage, rt::Loop& loop,
                                                std::string& error, std::shared_ptr<rt::AudioBackend> audio) {
    // --art shows that package instead of the game.
    if (!opts.art.empty()) return startDemo(opts, stage, loop, error);
#if SV_APP_WITH_GAME
    game::GameLauncher::Options game;
    game.startArt = startArt();
    if (game.startArt.empty()) {
        std::fprintf(stderr, "stylvane: the start screen's art is missing; showing the demo\n");
        return startDemo(opts, stage, loop, error);
    }
    // A file named by the user is passed on unchecked, while the default may be an empty string
    // when the search finds nothing.
    game.settingsFile = opts.settingsFile.empty() ? findUp("config/settings.json") : opts.settingsFile;
    game.server = opts.server;
    game.artFolder = artFolder();
    game.audio = std::move(audio);
    auto main = game::GameLauncher::launch(game, stage, loop, error);
    if (!main) return nullptr;
    return main;
#else
    // The program is built without the game library: the demo only.
    return startDemo(opts, stage, loop, error);
#endif
}

std::shared_ptr<rt::HttpClient> gameHttp() {
#if SV_APP_WITH_GAME
    return game::Services::getInstance().http;
#else
    return nullptr;
#endif
}

void windowActivation(bool active) {
#if SV_APP_WITH_GAME
    // The window opens before the game is launched, so a focus event may find no lifecycle here
    // and is then dropped.
    if (auto life = game::Services::getInstance().lifecycle) {
        if (active) life->activate();
        else life->deactivate();
    }
#else
    (void)active;
#endif
}

} // namespace app

// The photo save in the game as the program starts it: the launcher's own
// save dialog (answered by the device settings) and gallery, and the
// desktop folder the runtime finds ($XDG_DESKTOP_DIR).
#include "tests/game/photos/PhotoFixture.h"

#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "game/main/GameLauncher.h"
#include "game/main/GameState.h"
#include "game/main/Main.h"
#include "game/ui/PhotoSave.h"
#include "game/util/Tracer.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// Points the desktop variable at a scratch folder before the test body and restores the previous
// environment afterwards. The test launches the game once per dialog answer, hands a picture to
// the save, pumps the loop by hand and then looks for the PNG on disk. Game state is reset around
// the test and again before each launch, because both passes share one process.
class LaunchedSave : public ::testing::Test {
protected:
    void SetUp() override {
        game::GameState::resetForTests();
        // Copied into a string before setenv, which may invalidate the pointer getenv returned; an
        // unset variable leaves the optional empty, so TearDown unsets it again.
        if (const char* old = std::getenv("XDG_DESKTOP_DIR")) oldDesktop = old;
        ::setenv("XDG_DESKTOP_DIR", desktop.path().c_str(), 1);
    }
    void TearDown() override {
        game::GameState::resetForTests();
        if (oldDesktop) ::setenv("XDG_DESKTOP_DIR", oldDesktop->c_str(), 1);
        else ::unsetenv("XDG_DESKTOP_DIR");
    }
    gametest::ScratchFolder desktop, dir;
    std::optional<std::string> oldDesktop;
};

} // namespace

TEST_F(LaunchedSave, TheProgramsDialogAndGallerySaveUnderTheDesktopFolder) {
    // Cancel must come first: both passes share the desktop folder and expect the same file name,
    // so a file left by accept would fail the cancel check.
    for (const char* answer : {"cancel", "accept"}) {
        SCOPED_TRACE(answer);
        game::GameState::resetForTests();
        rt::Loop loop(std::make_shared<rt::ManualClock>(1'767'604'023'045.0));
        auto stage = std::make_shared<rt::Stage>();
        game::GameLauncher::Options o;
        o.startArt = std::string(SV_SOURCE_DIR) + "/art/packages/start_screen/start_screen.json";
        o.storageFolder = (dir.path() / "storage").string();
        o.settingsFile = (dir.path() / "settings.json").string();
        // The temporary stream closes at the end of this statement, so the settings are on disk
        // before launch.
        std::ofstream(o.settingsFile) << R"({"device": {"saveDialog": {"answer": ")" << answer << R"("}}})";
        std::string error;
        auto main = game::GameLauncher::launch(o, *stage, loop, error);
        ASSERT_TRUE(main) << error;

        auto picture = std::make_shared<rt::BitmapData>(200, 400, true, 0u);
        picture->fillRect({0, 0, 50, 50}, 0xFF2550C0);
        game::PhotoSave::getInstance()->save(picture, game::PhotoSave::LOOK_PREFIX);
        // Time stands still here; repeated passes let work queued by one drain run in the next.
        for (int i = 0; i < 8; ++i) {
            loop.advance(0);
            loop.drain();
        }
        const auto file = desktop.path() / "Stylvane" / "SG_look_1767604023045.png";
        const bool accepted = std::string(answer) == "accept";
        ASSERT_EQ(std::filesystem::exists(file), accepted);
        EXPECT_EQ(game::Tracer::getOutput().find("no gallery"), std::string::npos);
        if (accepted) {
            auto bytes = rt::Files::read(file);
            ASSERT_TRUE(bytes);
            auto decoded = rt::BitmapData::decodePNG(bytes->data(), bytes->size());
            ASSERT_TRUE(decoded);
            // (10, 10) lies inside the 50 by 50 opaque square; the rest of the picture is
            // transparent.
            EXPECT_EQ(decoded->getPixel32(10, 10), 0xFF2550C0u);
            EXPECT_NE(game::Tracer::getOutput().find("wrote " + file.string()), std::string::npos);
        }
        main.reset();
        stage.reset();
    }
}

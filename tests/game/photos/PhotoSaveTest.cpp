// The device photo save: the fixed place and name, the question before
// writing, the picture of the moment of the request, no overwrite, the
// gallery told, and saves that wait their turn.
#include "tests/game/photos/PhotoFixture.h"

#include "rt/core/Loop.h"
#include "game/main/GameState.h"
#include "game/ui/PhotoSave.h"
#include "game/util/Tracer.h"

#include <fstream>

using game::PhotoSave;

namespace {

// 5 January 2026 09:07:03.045 UTC.
constexpr double kNow = 1'767'604'023'045.0;

class PhotoSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GameState::resetForTests();
        clock = std::make_shared<rt::ManualClock>(kNow + 0.75); // whole milliseconds are kept
        loop = std::make_unique<rt::Loop>(clock);
        device.install();
    }
    void TearDown() override {
        game::GameState::resetForTests();
        loop.reset();
    }
    // A 200 by 400 picture: transparent, with one opaque 10 by 10 square.
    static std::shared_ptr<rt::BitmapData> picture(std::uint32_t colour) {
        auto p = std::make_shared<rt::BitmapData>(200, 400, true, 0u);
        p->fillRect({20, 30, 10, 10}, colour);
        return p;
    }
    // Lets the dialog answer (on a timer of no delay) and the save run.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            loop->advance(0);
            loop->drain();
        }
    }
    std::string absolute(const std::string& name) const {
        return std::filesystem::absolute(device.folder() / name).string();
    }

    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::Loop> loop;
    phototest::Device device;
};

} // namespace

// Confirmed: "Stylvane/SG_look_<ms>.png" under the desktop folder, made
// when missing, holds the picture as it was when the save was asked for
// (changed afterwards), with its alpha; the gallery is asked to refresh it
// by its full path.
TEST_F(PhotoSaveTest, AConfirmedSaveWritesThePictureOfTheRequestAndRefreshesTheGallery) {
    auto p = picture(0xFFC0143C);
    PhotoSave::getInstance()->save(p, PhotoSave::LOOK_PREFIX);
    p->fillRect({0, 0, 200, 400}, 0xFF00FF00);
    const std::string name = "SG_look_1767604023045.png";
    EXPECT_EQ(device.questions(), std::vector<std::string>{"save-dialog ask " + (device.folder() / name).string()});
    EXPECT_FALSE(std::filesystem::exists(device.folder())) << "nothing is written before the answer";

    settle();
    ASSERT_EQ(device.saved(), std::vector<std::string>{name});
    auto file = device.read(name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width(), 200);
    EXPECT_EQ(file->height(), 400);
    EXPECT_EQ(file->getPixel32(25, 35), 0xFFC0143Cu);
    EXPECT_EQ(file->getPixel32(100, 200), 0u) << "transparency is kept";
    EXPECT_EQ(device.refreshes(), std::vector<std::string>{"gallery refresh " + absolute(name)});
}

// Cancelled: no folder, no file, no refresh. Another place picked in the
// dialog: the picture still goes to the fixed place, nothing to the other.
TEST_F(PhotoSaveTest, TheAnswerDecidesWhetherButNotWhere) {
    struct Case {
        std::string answer;
        std::size_t files;
    };
    const auto elsewhere = (device.desktop.path() / "elsewhere.png").string();
    for (const auto& c : {Case{"cancel", 0}, Case{elsewhere, 1}}) {
        SCOPED_TRACE(c.answer);
        device.answer(c.answer);
        std::filesystem::remove_all(device.folder());
        device.journal->clear();
        PhotoSave::getInstance()->save(picture(0xFF2550C0), PhotoSave::MY_BOUTIQUE_PREFIX);
        settle();
        EXPECT_EQ(device.saved().size(), c.files);
        EXPECT_EQ(device.refreshes().size(), c.files);
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        if (c.files) {
            EXPECT_EQ(device.saved()[0], "SG_boutique_1767604023045.png");
        }
    }
}

// Two saves in the same millisecond are asked one after the other and land
// in two files, the second on the next millisecond; a file already there
// is left as it was and the save takes the next free name.
TEST_F(PhotoSaveTest, AnExistingFileIsNeverOverwritten) {
    std::filesystem::create_directories(device.folder());
    std::ofstream(device.folder() / "SG_Boutique_1767604023045.png") << "the player's own file";
    auto saver = PhotoSave::getInstance();
    saver->save(picture(0xFF111111), PhotoSave::LOOK_PREFIX);
    saver->save(picture(0xFF222222), PhotoSave::LOOK_PREFIX);
    saver->save(picture(0xFF333333), PhotoSave::BOUTIQUE_VISIT_PREFIX);
    EXPECT_EQ(device.questions().size(), 1u) << "one question at a time";
    EXPECT_EQ(saver->waiting(), 3u);
    settle();
    EXPECT_EQ(saver->waiting(), 0u);
    EXPECT_EQ(device.questions().size(), 3u);
    EXPECT_EQ(device.saved(), (std::vector<std::string>{"SG_Boutique_1767604023045.png", "SG_Boutique_1767604023046.png",
                                                        "SG_look_1767604023045.png", "SG_look_1767604023046.png"}));
    EXPECT_EQ(*rt::Files::readText(device.folder() / "SG_Boutique_1767604023045.png"), "the player's own file");
    EXPECT_EQ(device.read("SG_look_1767604023045.png")->getPixel32(25, 35), 0xFF111111u);
    EXPECT_EQ(device.read("SG_look_1767604023046.png")->getPixel32(25, 35), 0xFF222222u);
    EXPECT_EQ(device.read("SG_Boutique_1767604023046.png")->getPixel32(25, 35), 0xFF333333u);
    EXPECT_EQ(device.refreshes().size(), 3u);
}

// The name comes only from the game's own prefixes: anything else is
// refused before the player is asked; so are a missing picture and a
// device without a save dialog.
TEST_F(PhotoSaveTest, OnlyTheGamesOwnPrefixesAndARealPictureAreSaved) {
    for (const char* prefix : {"", "../", "SG_look_/../../x", "/tmp/SG_look_", "SG_photo_", "sg_look_"}) {
        SCOPED_TRACE(prefix);
        PhotoSave::getInstance()->save(picture(0xFF111111), prefix);
    }
    PhotoSave::getInstance()->save(nullptr, PhotoSave::LOOK_PREFIX);
    game::Services::getInstance().saveDialog.reset();
    PhotoSave::getInstance()->save(picture(0xFF111111), PhotoSave::LOOK_PREFIX);
    settle();
    EXPECT_TRUE(device.questions().empty());
    EXPECT_TRUE(device.saved().empty());
    EXPECT_NE(game::Tracer::getOutput().find("refused the file-name prefix \"../\""), std::string::npos);
}

// A folder that cannot be made (the desktop is a file): nothing is written,
// the gallery is not asked, the game goes on and the next save still works.
TEST_F(PhotoSaveTest, AFailedWriteEndsQuietlyWithoutARefresh) {
    const auto blocked = device.desktop.path() / "not-a-folder";
    std::ofstream(blocked) << "x";
    game::Services::getInstance().desktopFolder = blocked;
    PhotoSave::getInstance()->save(picture(0xFF111111), PhotoSave::LOOK_PREFIX);
    settle();
    EXPECT_TRUE(device.refreshes().empty());
    EXPECT_NE(game::Tracer::getOutput().find("PhotoSave > save : "), std::string::npos);

    game::Services::getInstance().desktopFolder = device.desktop.path();
    PhotoSave::getInstance()->save(picture(0xFF111111), PhotoSave::LOOK_PREFIX);
    settle();
    EXPECT_EQ(device.saved().size(), 1u);
    EXPECT_EQ(device.refreshes().size(), 1u);
}

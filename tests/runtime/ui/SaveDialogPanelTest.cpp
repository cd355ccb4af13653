// The window's own "Save As" panel, driven by path as a scenario would.
#include "rt/device/DeviceSettings.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "rt/driver/Driver.h"
#include "rt/fs/SaveDialog.h"
#include "rt/ui/SaveDialogPanel.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// Keeps the answers as text in order of arrival, so one comparison checks which events came, how
// many and with what path.
struct SavePanel : svtest::DrivenStageTest {
    std::vector<std::string> answers;
    // The default presenter is shared by all dialogs, so it is set again before each test to use
    // that test's own stage.
    void SetUp() override { SaveDialog::setDefaultPresenter(SaveDialogPanel::presenterFor(stage)); }
    // Call it before `browseForSave`, so that no answer can be missed. The test's `answers` must
    // outlive the dialog's listeners.
    void listen(SaveDialog& d) {
        d.addEventListener(Event::SELECT, [this](Event& e) { answers.push_back("select " + *e.dataAs<std::string>()); });
        d.addEventListener(Event::CANCEL, [this](Event&) { answers.push_back("cancel"); });
    }
};

} // namespace

TEST_F(SavePanel, SaveAnswersWithThePathAsEdited) {
    SaveDialog dialog(std::make_shared<DeviceSettings>());
    listen(dialog);
    ASSERT_TRUE(dialog.browseForSave("Save the look", "/home/ann/Desktop/Stylvane/look_1.png"));
    auto r = driver.run("wait save_dialog.box.path_txt 1");
    ASSERT_TRUE(r.ok) << r.message;
    auto path = std::dynamic_pointer_cast<TextField>(driver.find("save_dialog.box.path_txt"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text(), "/home/ann/Desktop/Stylvane/look_1.png");
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(driver.find("save_dialog.box.title_txt"))->text(), "Save the look");
    // The veil keeps the game underneath from the pointer while the question is open.
    EXPECT_FALSE(driver.run("click root").ok);
    // The field has the focus: keys go straight to it, at the caret.
    EXPECT_EQ(stage->focus(), path.get());
    // Four characters from the end is just before ".png", so typing "_b" turns look_1.png into
    // look_1_b.png.
    path->setSelection(path->length() - 4, path->length() - 4);
    for (char ch : std::string("_b")) stage->keyDown(std::uint32_t(ch), Keyboard::codeForChar(std::uint32_t(ch)));
    ASSERT_TRUE(driver.run("click save_dialog.box.save_btn").ok);
    // The loop is drained before `answers` is read, so an answer still queued there has arrived.
    loop.drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"select /home/ann/Desktop/Stylvane/look_1_b.png"}));
    EXPECT_FALSE(driver.find("save_dialog")) << "the panel takes itself away";
    EXPECT_FALSE(dialog.isOpen());
}

TEST_F(SavePanel, CancelAndEscapeAnswerNothing) {
    SaveDialog dialog(std::make_shared<DeviceSettings>());
    listen(dialog);
    dialog.browseForSave("Save", "/tmp/a.png");
    ASSERT_TRUE(driver.run("click save_dialog.box.cancel_btn").ok);
    loop.drain();
    // The same dialog can be opened again once its first question has been answered.
    dialog.browseForSave("Save", "/tmp/b.png");
    loop.drain();
    // Character code 0 means no text is typed; the key code alone carries Escape.
    stage->keyDown(0, Keyboard::ESCAPE); // the path field has the focus
    loop.drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel", "cancel"}));
    EXPECT_FALSE(driver.find("save_dialog"));
}

TEST_F(SavePanel, WithTheWindowGoneTheQuestionIsCancelled) {
    auto window = std::make_shared<Stage>();
    auto presenter = SaveDialogPanel::presenterFor(window);
    // Drops the test's one reference to the window. The presenter must not keep it alive, and must
    // still answer, or the caller would wait for ever.
    window.reset();
    // Takes the place of the presenter from `SetUp`, whose stage still exists.
    SaveDialog::setDefaultPresenter(presenter);
    SaveDialog dialog(std::make_shared<DeviceSettings>());
    listen(dialog);
    dialog.browseForSave("Save", "/tmp/c.png");
    loop.drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"cancel"}));
}

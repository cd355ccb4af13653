/*
 * Puts questions to a save dialog on a loop the test steps by hand, and checks when and in what
 * form the answer comes out. The answer is taken from settings, with an optional delay, or from a
 * presenter callback, and reaches the listeners as a SELECT or CANCEL event. Because no event may
 * arrive inside browseForSave(), a test can ask, look at the still empty record, and then turn the
 * loop.
 */
#include "rt/fs/SaveDialog.h"

#include "rt/core/Loop.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

namespace {

using rt::Event;
using rt::SaveDialog;

struct Outcome {
    std::vector<std::string> events;   // "select <path>" or "cancel"
    // The listeners keep a pointer to this Outcome, so it must stay where it is for as long as the
    // dialog can still send events.
    void listen(SaveDialog& d) {
        d.addEventListener(Event::SELECT, [this](Event& e) { events.push_back("select " + *e.dataAs<std::string>()); });
        d.addEventListener(Event::CANCEL, [this](Event&) { events.push_back("cancel"); });
    }
};

class SaveDialogTest : public svtest::ManualLoopTest {
protected:
    std::shared_ptr<rt::DeviceSettings> settings = std::make_shared<rt::DeviceSettings>();
    std::shared_ptr<rt::DeviceJournal> journal = std::make_shared<rt::DeviceJournal>();
};

TEST_F(SaveDialogTest, HeadlessAnswersComeFromTheSettingOnALaterTurn) {
    struct Case {
        const char* setting;   // nullptr: not set
        std::string want;
    } cases[] = {
        {nullptr, "select /home/p/Desktop/look.png"},
        {"accept", "select /home/p/Desktop/look.png"},
        {"cancel", "cancel"},
        {"/tmp/chosen.png", "select /tmp/chosen.png"},
        {"relative.png", "cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        // The settings object is shared by the cases, so the unset case removes the key instead of
        // relying on its place in the table.
        if (c.setting) settings->set("saveDialog.answer", c.setting);
        else settings->erase("saveDialog.answer");
        SaveDialog d(settings, journal);
        Outcome out;
        out.listen(d);
        ASSERT_TRUE(d.browseForSave("Save your look", "/home/p/Desktop/look.png"));
        EXPECT_TRUE(out.events.empty());   // never inside the call
        // Time moves by 0 ms here, so with no delay set the answer needs further loop turns but no
        // waiting.
        loop.drain();
        loop.advance(0);
        loop.drain();
        EXPECT_EQ(out.events, std::vector<std::string>{c.want});
        EXPECT_FALSE(d.isOpen());
    }
}

TEST_F(SaveDialogTest, DelayAndOneQuestionAtATime) {
    settings->set("saveDialog.delayMs", "300");
    SaveDialog d(settings, journal);
    Outcome out;
    out.listen(d);
    ASSERT_TRUE(d.browseForSave("t", "/x/a.png"));
    // A second question is refused while the first is open, and the journal below shows no ask
    // line for the refused one.
    EXPECT_FALSE(d.browseForSave("t", "/x/b.png"));
    // 299 + 1 ms reaches the delay of 300 exactly, so an answer one millisecond early would be
    // caught.
    loop.advance(299);
    EXPECT_TRUE(out.events.empty());
    loop.advance(1);
    loop.drain();
    EXPECT_EQ(out.events, std::vector<std::string>{"select /x/a.png"});
    EXPECT_EQ(d.selectedPath(), "/x/a.png");
    EXPECT_TRUE(d.browseForSave("t", "/x/b.png"));
    EXPECT_EQ(journal->lines(), (std::vector<std::string>{"save-dialog ask /x/a.png", "save-dialog select /x/a.png",
                                                         "save-dialog ask /x/b.png"}));
}

TEST_F(SaveDialogTest, APresenterAnsweringAtOnceIsStillAnsweredLaterAndOnlyOnce) {
    SaveDialog d(settings);
    Outcome out;
    out.listen(d);
    // The callback answers before browseForSave() has returned, which is the case where an event
    // could slip out inside the call.
    d.setPresenter([](const std::string&, const std::filesystem::path&, SaveDialog::Answer answer) {
        answer(std::filesystem::path("/picked.png"));
        answer(std::nullopt);   // a second answer is ignored
    });
    ASSERT_TRUE(d.browseForSave("t", "/x.png"));
    EXPECT_TRUE(out.events.empty());
    loop.drain();
    EXPECT_EQ(out.events, std::vector<std::string>{"select /picked.png"});
}

TEST_F(SaveDialogTest, AnAnswerAfterTheDialogIsGoneIsDropped) {
    // Declared outside the block so that the callback outlives the dialog it belongs to.
    SaveDialog::Answer kept;
    {
        SaveDialog d(settings);
        d.setPresenter([&](const std::string&, const std::filesystem::path&, SaveDialog::Answer a) { kept = a; });
        ASSERT_TRUE(d.browseForSave("t", "/x.png"));
    }
    kept(std::filesystem::path("/late.png"));
    loop.drain();   // must not reach the destroyed dialog
    SUCCEED();
}

} // namespace

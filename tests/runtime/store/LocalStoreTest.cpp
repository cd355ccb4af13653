/*
 * Tests a store of typed values that is kept as one JSON file per name, here inside a scratch
 * folder. Values stay in memory until a flush or the closing of the store writes them. A flush
 * beyond the allowed size returns Pending and asks; the answer comes back as a STATUS event on the
 * loop, so a test has to drain or advance it. A file that cannot be read is moved aside under a
 * new name, and the store then starts empty.
 */
#include "rt/store/LocalStore.h"

#include "rt/core/Loop.h"
#include "rt/fs/Files.h"
#include "tests/runtime/store/ScratchDir.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using rt::FlushStatus;
using rt::LocalStore;

class LocalStoreTest : public svtest::ManualLoopTest {
protected:
    // A fixture member, so the folder outlives the stores that a test body holds as locals, which
    // may still write when they close.
    svtest::ScratchDir dir;

    std::shared_ptr<LocalStore> open(const std::string& name, LocalStore::Options o = {}) {
        std::string error;
        auto s = LocalStore::open(dir.path(), name, std::move(o), &error);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(s) << error;
        return s;
    }
    // Counts every entry in the folder, so a leftover temporary file would show up.
    std::size_t filesIn() const {
        std::size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
        return n;
    }
};

TEST_F(LocalStoreTest, ValuesKeepTheirTypeAcrossAReopen) {
    {
        // The inner block closes this store before the second one reads the file.
        auto s = open("prefs");
        s->setText("name", "Zoë \"quoted\"\n");
        s->setInt("level", 7);
        s->setInt("big", std::numeric_limits<std::int64_t>::min());
        s->setDouble("ratio", 0.1);
        // JSON has no literal for NaN or infinity, so the store needs its own way to write these
        // two.
        s->setDouble("nan", std::nan(""));
        s->setDouble("inf", -HUGE_VAL);
        s->setBool("muted", true);
        s->setBool("tips", false);
        s->setText("empty", "");
        ASSERT_EQ(s->flush(), FlushStatus::Flushed);
    }
    auto s = open("prefs");
    EXPECT_TRUE(s->corruptCopy().empty());
    EXPECT_EQ(s->getText("name"), "Zoë \"quoted\"\n");
    EXPECT_EQ(s->getInt("level"), 7);
    EXPECT_EQ(s->getInt("big"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(s->getDouble("ratio"), 0.1);
    // Must hold before the next line dereferences the optional. That line uses isnan because NaN
    // does not equal itself.
    ASSERT_TRUE(s->getDouble("nan"));
    EXPECT_TRUE(std::isnan(*s->getDouble("nan")));
    EXPECT_EQ(s->getDouble("inf"), -HUGE_VAL);
    EXPECT_EQ(s->getBool("muted"), true);
    EXPECT_EQ(s->getBool("tips"), false);
    EXPECT_EQ(s->getText("empty"), "");

    // A value is only read back as the type it was stored with.
    EXPECT_FALSE(s->getText("level"));
    // There is no conversion between number types: an int is not read as a double, nor a double as
    // an int.
    EXPECT_FALSE(s->getDouble("level"));
    EXPECT_FALSE(s->getInt("ratio"));
    EXPECT_FALSE(s->getBool("empty"));
    EXPECT_FALSE(s->get("missing"));
    EXPECT_FALSE(s->has("missing"));
}

TEST_F(LocalStoreTest, KeysAreListedInOrderAndFollowRemoval) {
    auto s = open("prefs");
    s->setInt("b", 1);
    s->setInt("a", 2);
    s->setText("c", "x");
    s->setInt("a", 3);   // replaces, does not add
    // Sorted by key, not in the order they were set.
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(s->remove("b"));
    EXPECT_FALSE(s->remove("b"));
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"a", "c"}));
    s->clear();
    EXPECT_TRUE(s->keys().empty());
}

TEST_F(LocalStoreTest, FlushReplacesTheFileAndLeavesNothingElse) {
    auto s = open("prefs");
    s->setInt("n", 1);
    ASSERT_EQ(s->flush(), FlushStatus::Flushed);
    s->setInt("n", 2);
    ASSERT_EQ(s->flush(), FlushStatus::Flushed);
    EXPECT_EQ(filesIn(), 1u);
    EXPECT_EQ(s->path().parent_path(), dir.path());
    // Reads through a second store while the first is still open, so the 2 must come from the
    // flushed file.
    EXPECT_EQ(open("prefs")->getInt("n"), 2);
}

TEST_F(LocalStoreTest, OutsideNamesStayInTheFolder) {
    auto s = open("../../escape");
    s->setInt("n", 1);
    ASSERT_EQ(s->flush(), FlushStatus::Flushed);
    // The slashes and dots in the name must not lead out of the folder.
    EXPECT_EQ(s->path().parent_path(), dir.path());
    EXPECT_EQ(filesIn(), 1u);
    EXPECT_EQ(open("../../escape")->getInt("n"), 1);
    // A plain name that resembles a cleaned one must not open the same file.
    EXPECT_FALSE(open("_._escape")->has("n"));
}

TEST_F(LocalStoreTest, UnflushedValuesThatFitAreWrittenOnClose) {
    // The temporary store closes at the end of this statement, and closing writes the value that
    // was never flushed.
    open("prefs")->setText("k", "v");
    EXPECT_EQ(open("prefs")->getText("k"), "v");
}

TEST_F(LocalStoreTest, ALargerFlushAsksAndTheAnswerComesLater) {
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        // A name for each pass, so the refused case does not find the file of the granted one.
        std::string name = granted ? "granted" : "refused";
        LocalStore::Options o;
        o.allowedBytes = 1000;
        o.asker = LocalStore::answerLater(granted, 500);
        auto s = open(name, o);
        std::vector<std::pair<bool, std::string>> answers;
        s->addEventListener(LocalStore::STATUS, [&](rt::Event& e) {
            auto& st = dynamic_cast<rt::StoreStatusEvent&>(e);
            answers.emplace_back(st.granted, st.message);
        });
        s->setInt("n", 5);
        // The stored value is tiny, but the 5000 bytes asked for exceed the allowed 1000, so the
        // requested size counts and not just the data.
        ASSERT_EQ(s->flush(5000), FlushStatus::Pending);
        EXPECT_EQ(s->flush(), FlushStatus::Pending);   // the question is still out
        loop.drain();
        // One millisecond short of the 500 ms answer: no event and no file yet.
        loop.advance(499);
        EXPECT_TRUE(answers.empty());
        EXPECT_FALSE(rt::Files::exists(s->path()));
        loop.advance(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].first, granted);
        // A grant completes the pending write without another flush. A refusal leaves no file.
        EXPECT_EQ(rt::Files::exists(s->path()), granted);
        if (granted) {
            // The allowance rises to the 5000 asked for, so 4000 fits without a new question.
            EXPECT_EQ(s->allowedBytes(), 5000u);
            EXPECT_EQ(s->flush(4000), FlushStatus::Flushed);   // now within the grant
        } else {
            EXPECT_NE(answers[0].second.find("5000"), std::string::npos);
        }
    }
}

TEST_F(LocalStoreTest, AnAnswerGivenInsideTheQuestionStillArrivesLater) {
    LocalStore::Options o;
    // Ten bytes are fewer than the file's format header alone, so even one small value goes over.
    o.allowedBytes = 10;
    // Answers while flush() is still running. The caller must still see Pending first and the
    // event only from the loop, as with a slow answer.
    o.asker = [](std::size_t, std::function<void(bool)> answer) { answer(true); };
    auto s = open("prefs", o);
    int events = 0;
    s->addEventListener(LocalStore::STATUS, [&](rt::Event&) { ++events; });
    s->setInt("n", 1);
    EXPECT_EQ(s->flush(), FlushStatus::Pending);
    EXPECT_EQ(events, 0);
    loop.drain();
    EXPECT_EQ(events, 1);
}

TEST_F(LocalStoreTest, AnAnswerForAClosedStoreIsDropped) {
    LocalStore::Options o;
    o.allowedBytes = 10;
    o.asker = LocalStore::answerLater(true, 100);
    auto s = open("prefs", o);
    s->setInt("n", 1);
    ASSERT_EQ(s->flush(), FlushStatus::Pending);
    // Closes with the question still out. Closing does not write the value either, since it does
    // not fit the allowance.
    s.reset();
    loop.advance(200);   // must not touch the closed store
    EXPECT_FALSE(rt::Files::exists(dir / "prefs.store"));
}

TEST_F(LocalStoreTest, WithoutAnAskerALargerFlushIsRefused) {
    LocalStore::Options o;
    o.allowedBytes = 10;
    auto s = open("prefs", o);
    s->setText("k", "more than ten bytes of text");
    // With nobody to ask, the result is final at once and not Pending.
    EXPECT_EQ(s->flush(), FlushStatus::Refused);
    EXPECT_FALSE(s->lastError().empty());
    EXPECT_FALSE(rt::Files::exists(s->path()));
}

TEST_F(LocalStoreTest, AWriteFailureIsRefusedNotFlushed) {
    auto s = open("prefs");
    // A folder in the way makes the write fail even for a user whom file permissions would not
    // stop.
    std::filesystem::create_directory(s->path());   // a folder where the file should go
    s->setInt("n", 1);
    EXPECT_EQ(s->flush(), FlushStatus::Refused);
    EXPECT_FALSE(s->lastError().empty());
}

// The cases break the file at different levels: raw bytes, JSON syntax, format name, version,
// value type and the shape of the values. A file of a newer version is also kept aside, so its
// data is not overwritten.
TEST_F(LocalStoreTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string good = LocalStore::open(dir.path(), "x")->serialize();
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "\x01\x02garbage"},
        {"cut short", R"({"format":"stylvane-store","version":1,"values":{"a":{"type":"int","val)"},
        {"another format", R"({"values":{}})"},
        {"a newer version", R"({"format":"stylvane-store","version":2,"values":{}})"},
        {"a value of the wrong type", R"({"format":"stylvane-store","version":1,"values":{"a":{"type":"int","value":"7"}}})"},
        {"an unknown type", R"({"format":"stylvane-store","version":1,"values":{"a":{"type":"date","value":1}}})"},
        {"values not an object", R"({"format":"stylvane-store","version":1,"values":[1]})"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / "prefs.store";
        ASSERT_TRUE(rt::Files::write(file, c.text));
        auto s = open("prefs");
        EXPECT_TRUE(s->keys().empty());
        auto aside = dir / "prefs.store.corrupt-1700000000000";
        // The file is moved, not just copied: the same text is under the new name and nothing is
        // left at the old one.
        EXPECT_EQ(s->corruptCopy(), aside);
        EXPECT_EQ(rt::Files::readText(aside), c.text);
        EXPECT_FALSE(rt::Files::exists(file));
        // The next flush writes a good file again.
        s->setInt("n", 1);
        EXPECT_EQ(s->flush(), FlushStatus::Flushed);
        s.reset();
        EXPECT_EQ(open("prefs")->getInt("n"), 1);
        // The next case expects the same name, which it would not get while this copy exists.
        std::filesystem::remove(aside);
        std::filesystem::remove(file);
    }
    // Sanity: the good text of an empty store is not taken as corrupt.
    ASSERT_TRUE(rt::Files::write(dir / "x.store", good));
    EXPECT_TRUE(open("x")->corruptCopy().empty());
}

TEST_F(LocalStoreTest, ASecondCorruptionOnTheSameInstantGetsItsOwnCopy) {
    auto file = dir / "prefs.store";
    ASSERT_TRUE(rt::Files::write(file, "bad one"));
    // Opening is enough to move the bad file aside; no flush is needed.
    open("prefs").reset();
    ASSERT_TRUE(rt::Files::write(file, "bad two"));
    auto s = open("prefs");
    // The first copy must keep its text, so the second needs another name, which only
    // corruptCopy() tells.
    EXPECT_EQ(rt::Files::readText(dir / "prefs.store.corrupt-1700000000000"), "bad one");
    EXPECT_EQ(rt::Files::readText(s->corruptCopy()), "bad two");
}

} // namespace

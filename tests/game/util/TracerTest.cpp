/*
 * Checks the text log that Tracer builds up through static calls. A line passes the verbose
 * switch, has its secrets replaced, is cut if too long, and is then appended with a leading line
 * break and copied to an attached field. The tests read the result back through getOutput, or
 * through redact for text that is not logged. Since the log, the secrets and the switch are shared
 * by the whole process, the fixture resets them around each test.
 */
#include "game/util/Tracer.h"

#include "rt/display/TextField.h"
#include "game/main/Constants.h"

#include <gtest/gtest.h>

using game::Tracer;

namespace {

class TracerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tracer::resetForTests();
        game::Constants::resetForTests();
    }
    void TearDown() override {
        Tracer::resetForTests();
        game::Constants::resetForTests();
    }
};

TEST_F(TracerTest, EachLineStartsWithALineBreak) {
    Tracer::out("a");
    Tracer::out("b");
    EXPECT_EQ(Tracer::getOutput(), "\na\nb");
}

// The second argument of out marks a line as verbose and defaults to true, so only "always", sent
// with false, gets past the closed switch. A dropped line is not kept for later: turning the
// switch on brings back nothing.
TEST_F(TracerTest, VerboseLinesAreDroppedWhileVerboseOutputIsOff) {
    game::Constants::DEV_VERBOSE_OUTPUT = false;
    Tracer::out("verbose");
    Tracer::out("always", false);
    EXPECT_EQ(Tracer::getOutput(), "\nalways");
    game::Constants::DEV_VERBOSE_OUTPUT = true;
    Tracer::out("verbose again");
    EXPECT_EQ(Tracer::getOutput(), "\nalways\nverbose again");
}

// The sample holds a slash and a plus sign because these change in a form body, to %2F and %2B; a
// search for the raw text alone would miss the second line.
TEST_F(TracerTest, SecretsNeverReachTheLogRawOrFormEncoded) {
    Tracer::addSecret("tok/en+1234");
    Tracer::out("session=tok/en+1234&x=1");
    Tracer::out("body user_id=7&session=tok%2Fen%2B1234");
    EXPECT_EQ(Tracer::getOutput(), "\nsession=[redacted]&x=1\nbody user_id=7&session=[redacted]");
    // The tail is the same in both spellings, so this also catches a secret replaced only in part.
    EXPECT_EQ(Tracer::getOutput().find("1234"), std::string::npos);
}

TEST_F(TracerTest, ShortSecretsAreIgnoredSoOrdinaryTextSurvives) {
    Tracer::addSecret("abc");
    Tracer::out("abc");
    EXPECT_EQ(Tracer::getOutput(), "\nabc");
}

TEST_F(TracerTest, TheLogIsCappedByDroppingTheOldestWholeLines) {
    std::string filler(1000, 'x');
    for (int i = 0; i < 400; ++i) Tracer::out("line" + std::to_string(i) + " " + filler);
    const std::string& log = Tracer::getOutput();
    EXPECT_LE(log.size(), Tracer::kMaxBytes);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), '\n');
    EXPECT_EQ(log.find("line0 "), std::string::npos);
    // The newest line is kept whole at the end.
    std::string last = "\nline399 " + filler;
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    // Every kept line is whole: each starts with "line".
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
        EXPECT_EQ(log.compare(at + 1, 4, "line"), 0) << at;
}

// The marker comes on top of the limit, so a cut line is stored with kMaxLineBytes bytes of text
// plus " [cut]".
TEST_F(TracerTest, AnOverlongLineIsCut) {
    Tracer::out(std::string(Tracer::kMaxLineBytes + 500, 'y'));
    EXPECT_EQ(Tracer::getOutput(), "\n" + std::string(Tracer::kMaxLineBytes, 'y') + " [cut]");
}

TEST_F(TracerTest, AnAttachedFieldGetsEachLineAndADroppedFieldNothing) {
    auto field = std::make_shared<rt::TextField>();
    Tracer::setOutput(field);
    Tracer::addSecret("secret-token-1");
    Tracer::out("one secret-token-1");
    EXPECT_EQ(field->text(), "\none [redacted]");
    field.reset();
    Tracer::out("two");
    EXPECT_EQ(Tracer::getOutput(), "\none [redacted]\ntwo");
}

TEST_F(TracerTest, RedactAppliesToAnyText) {
    Tracer::addSecret("secret-token-1");
    Tracer::addSecret("secret-token-12"); // holds the first: replaced whole
    // Replacing the shorter secret first would turn the longer one into "[redacted]2" and leave
    // its last character in the log.
    EXPECT_EQ(Tracer::redact("a secret-token-12 b secret-token-1"), "a [redacted] b [redacted]");
}

} // namespace

/*
 * Checks the identity a guest keeps on the device: how an id is made, which strings pass as one,
 * and how id and secret are stored together in a small JSON file. DeviceId::make joins the pieces
 * of the local time to 16 digits taken from a random number. PrefsFile applies the validity rules
 * both when writing and when reading, so a bad value is refused on the way in and reads as an
 * empty string on the way out.
 */
#include "game/main/ClientKey.h"
#include "game/main/DeviceId.h"
#include "game/main/PrefsFile.h"

#include "tests/game/common/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using game::ClientKey;
using game::DeviceId;
using game::PrefsFile;

namespace {

// Months count from 0, so January is 0 and December 11. The year is left at its default because no
// piece of the id comes from it.
rt::LocalDate dateOf(int date, int month, int h, int m, int s, int ms) {
    rt::LocalDate d;
    d.date = date;
    d.month = month;
    d.hours = h;
    d.minutes = m;
    d.seconds = s;
    d.milliseconds = ms;
    return d;
}

struct IdCase {
    rt::LocalDate when;
    std::uint64_t random;
    const char* id;
};

TEST(DeviceId, TimePiecesWithoutLeadingZerosThenRandomDigits) {
    // The random part is the number modulo 10^16, padded with zeros to 16 digits:
    // 18446744073709551615 loses its leading 1844 and leaves 6744073709551615. A zero time piece
    // still gives one digit, so midnight on 1 January is "100000". The longest time part has 13
    // digits, which makes 29 in all and stays within the 32 that isValid accepts.
    const IdCase cases[] = {
        // 5 January 09:07:03.045: pieces 5, 0, 9, 7, 3, 45.
        {dateOf(5, 0, 9, 7, 3, 45), 123, "5097345" "0000000000000123"},
        {dateOf(31, 11, 23, 59, 59, 999), 0, "3111235959999" "0000000000000000"},
        {dateOf(1, 0, 0, 0, 0, 0), 18446744073709551615ull, "100000" "6744073709551615"},
    };
    for (const auto& c : cases) {
        std::string id = DeviceId::make(c.when, c.random);
        EXPECT_EQ(id, c.id);
        EXPECT_TRUE(DeviceId::isValid(id)) << id;
    }
}

TEST(DeviceId, TwoDevicesInTheSameMillisecondGetDifferentIds) {
    // Both clocks stand at the same millisecond and differ only in their second argument, so the
    // time part of the ids is identical.
    rt::ManualClock a(1'700'000'000'000.0, 1), b(1'700'000'000'000.0, 2);
    // The third id comes from the first clock again without advancing it; a set of three shows
    // that each call draws a new random part.
    std::set<std::string> ids{DeviceId::make(a), DeviceId::make(b), DeviceId::make(a)};
    EXPECT_EQ(ids.size(), 3u);
    for (const auto& id : ids) EXPECT_LE(id.size(), DeviceId::kMaxLength);
}

// An id is 1 to 32 decimal digits and nothing else: 32 nines pass, 33 ones do not, and neither a
// sign nor a leading space is tolerated.
TEST(DeviceId, Validity) {
    EXPECT_TRUE(DeviceId::isValid("0"));
    EXPECT_TRUE(DeviceId::isValid(std::string(32, '9')));
    for (const std::string& bad : {std::string(), std::string("12a"), std::string(" 12"), std::string(33, '1'),
                                  std::string("-12"), std::string("null")})
        EXPECT_FALSE(DeviceId::isValid(bad)) << bad;
}

class PrefsFileTest : public ::testing::Test {
protected:
    gametest::ScratchFolder dir;
    // Plants the file's raw bytes, replacing earlier content. The temporary stream closes at the
    // end of the statement, so the text is on disk before a reader opens it.
    void put(const std::string& text) {
        std::ofstream(dir.path() / "prefs.conf", std::ios::binary) << text;
    }
};

// A missing file and a missing folder give the same answer, an empty id, so a first start needs no
// special case.
TEST_F(PrefsFileTest, MissingFileHasNoId) {
    EXPECT_EQ(PrefsFile(dir.path()).readDeviceId(), "");
    EXPECT_EQ(PrefsFile(dir.path() / "not-made-yet").readDeviceId(), "");
}

TEST_F(PrefsFileTest, WrittenIdReadsBack) {
    // The storage folder does not exist yet, so the first write has to create it.
    PrefsFile prefs(dir.path() / "storage");
    std::string error;
    ASSERT_TRUE(prefs.writeDeviceId("50973450000000000000123", &error)) << error;
    EXPECT_EQ(prefs.readDeviceId(), "50973450000000000000123");
    ASSERT_TRUE(prefs.writeDeviceId("42", &error));
    EXPECT_EQ(prefs.readDeviceId(), "42");
}

TEST_F(PrefsFileTest, UntrustworthyFilesCountAsAbsent) {
    // The file is taken whole or not at all. A number in place of a string, an unknown extra key,
    // an id of 40 digits, or a valid object followed by 2000 spaces each make it read as having no
    // id.
    const std::string cases[] = {
        "",
        "garbage",
        "{\"userid\":",
        "{\"userid\":123}",
        "{\"userid\":\"12a\"}",
        "{\"userid\":\"\"}",
        "{\"userid\":\"1\",\"other\":2}",
        "[\"1\"]",
        "{\"userid\":\"" + std::string(40, '1') + "\"}",
        "{\"userid\":\"1\"}" + std::string(2000, ' '),
    };
    for (const auto& text : cases) {
        put(text);
        EXPECT_EQ(PrefsFile(dir.path()).readDeviceId(), "") << text;
    }
}

// Writing does not depend on the old content being readable, so a damaged file cannot block a new
// id.
TEST_F(PrefsFileTest, AWriteReplacesAnUnreadableFile) {
    put("\x01\x02 not json");
    PrefsFile prefs(dir.path());
    ASSERT_TRUE(prefs.writeDeviceId("777"));
    EXPECT_EQ(prefs.readDeviceId(), "777");
}

// The guest's secret is kept beside the id: a rewrite of the id keeps it,
// a file from before secrets were kept has none, and one that is not 32 hex
// digits counts as none while the id stays.
TEST_F(PrefsFileTest, TheGuestsSecretIsKeptBesideTheId) {
    rt::ManualClock clock;
    std::string key = ClientKey::make(clock), other = ClientKey::make(clock);
    EXPECT_TRUE(ClientKey::isValid(key));
    EXPECT_NE(key, other);
    PrefsFile prefs(dir.path());
    std::string error;
    ASSERT_TRUE(prefs.write("42", key, &error)) << error;
    EXPECT_EQ(prefs.readDeviceId(), "42");
    EXPECT_EQ(prefs.readClientKey(), key);
    ASSERT_TRUE(prefs.writeDeviceId("43"));
    EXPECT_EQ(prefs.readClientKey(), key) << "a new id keeps the secret";
    // A refused secret refuses the whole write: the id stays 43 and does not become 44.
    EXPECT_FALSE(prefs.write("44", "not-a-key", &error));
    EXPECT_EQ(prefs.readDeviceId(), "43");
    // A secret of 31 digits, one with a letter beyond F, or a number costs only the secret. A
    // missing id or an unknown key voids the file, so even a good secret reads as empty.
    struct Case {
        std::string text, id, key;
    } cases[] = {
        {"{\"userid\":\"7\"}", "7", ""},
        {"{\"userid\":\"7\",\"client_key\":\"" + key + "\"}", "7", key},
        {"{\"userid\":\"7\",\"client_key\":\"" + key.substr(1) + "\"}", "7", ""},
        {"{\"userid\":\"7\",\"client_key\":\"" + std::string(32, 'G') + "\"}", "7", ""},
        {"{\"userid\":\"7\",\"client_key\":5}", "7", ""},
        {"{\"client_key\":\"" + key + "\"}", "", ""},
        {"{\"userid\":\"7\",\"client_key\":\"" + key + "\",\"x\":1}", "", ""},
    };
    // One PrefsFile object serves all the rows, so each read must go back to the file and not to a
    // remembered value.
    for (const auto& c : cases) {
        put(c.text);
        EXPECT_EQ(prefs.readDeviceId(), c.id) << c.text;
        EXPECT_EQ(prefs.readClientKey(), c.key) << c.text;
    }
}

TEST_F(PrefsFileTest, InvalidIdsAreNeverWritten) {
    PrefsFile prefs(dir.path());
    std::string error;
    EXPECT_FALSE(prefs.writeDeviceId("12; rm", &error));
    EXPECT_FALSE(error.empty());
    // The id is checked before the file is touched, so a refusal leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(prefs.path()));
}

} // namespace

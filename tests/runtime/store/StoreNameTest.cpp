/*
 * Checks SHA-256 against known digests, then the mapping from store names to file names. A short
 * name of allowed characters is kept as it is. Others are cleaned, cut if too long, and given a
 * tilde and the first 32 hex digits of their digest, so that different names get different files.
 */
#include "rt/store/Sha256.h"
#include "rt/store/StoreName.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using rt::StoreName;

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string in;
        std::string hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::Sha256::hex(c.in), c.hex) << '"' << c.in << '"';
    // The second argument counts bytes: 4 bytes give 8 hex digits.
    EXPECT_EQ(rt::Sha256::hex("abc", 4), "ba7816bf");
}

// Bytes are replaced one by one, so the two-byte character becomes two underscores. 64 characters
// are still kept whole, while 100 are cut to 64 and hashed.
TEST(StoreName, SafeFileNames) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"prefs", "prefs"},
        {"user_12.v2-a", "user_12.v2-a"},
        {"a/b", "a_b~c14cddc033f64b9dea80ea675cf280a0"},
        {"a\nb", "a_b~7e18f737311b2dc3b2f269dd78396b03"},
        {"../etc/passwd", "_._etc_passwd~7fef78f53440346c04dac510d59620d4"},
        {"..", "_.~5ec1f7e700f37c3d0b2981d04855fc34"},
        {"", "_~e3b0c44298fc1c149afbf4c8996fb924"},
        {"\xc3\xa9", "__~4a99557e4033c3539de2eb65472017ca"},
        {std::string(100, 'a'), std::string(64, 'a') + "~2816597888e4a0d3a36b82b83316ab32"},
        {std::string(64, 'b'), std::string(64, 'b')},
    };
    for (const auto& c : cases) EXPECT_EQ(StoreName::safeFileName(c.in), c.out) << '"' << c.in << '"';
}

TEST(StoreName, HostileNamesStayInsideTheFolder) {
    // The explicit length 5 keeps the NUL byte and the x after it in the string.
    const std::string names[] = {"/", "/abs/path", "a/../../b", "...", ".hidden", "x...y", "tab\there",
                                 std::string("nul\0x", 5), "\x7f", "back\\slash", std::string(300, '.'),
                                 "dir/", "a b", "~tilde"};
    std::set<std::string> seen;
    for (const auto& n : names) {
        std::string s = StoreName::safeFileName(n);
        SCOPED_TRACE(s);
        EXPECT_EQ(s.find('/'), std::string::npos);
        EXPECT_EQ(s.find(".."), std::string::npos);
        EXPECT_NE(s.front(), '.');
        for (unsigned char c : s) EXPECT_TRUE(c > 0x20 && c < 0x7f);
        EXPECT_LE(s.size(), StoreName::MAX_BASE + 1 + StoreName::HASH_HEX);
        EXPECT_TRUE(seen.insert(s).second) << "collision for " << n;
    }
}

TEST(StoreName, NamesThatLookAlikeAfterCleaningStayApart) {
    // Each of these cleans to "a_b"; the kept one must not meet the changed ones.
    const std::string names[] = {"a_b", "a/b", "a b", "a\\b", "a:b", "a\x01" "b"};
    std::set<std::string> files;
    for (const auto& n : names) files.insert(StoreName::safeFileName(n));
    EXPECT_EQ(files.size(), std::size(names));
    // Nor may a name that was kept equal the cleaned form of another.
    EXPECT_NE(StoreName::safeFileName("a_b~c14cddc033f64b9dea80ea675cf280a0"), StoreName::safeFileName("a/b"));
}

} // namespace

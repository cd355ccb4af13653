// Today's visits in the per-player local store: counting across runs and
// days, one store per player under a safe file name, and stores that cannot
// be opened or read.
#include "tests/game/state/StateFixture.h"

#include "game/data/CookieManager.h"
#include "rt/store/StoreName.h"

#include <fstream>

using game::CookieManager;

namespace {

class VisitStore : public gametest::StateFixture {
protected:
    std::filesystem::path folder() const { return game::Services::getInstance().storageFolder; }
    std::string text(const std::string& key) {
        auto v = CookieManager::getValue(key);
        auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
        return s ? *s : "<none>";
    }
};

TEST_F(VisitStore, VisitsAreCountedPerDayAcrossRuns) {
    // The server's own visit count stays at 5 in every step, so the changing figures for today can
    // only come from the local store.
    const char* data = R"({"third_party_id":"fb123","visits":5})";
    struct Step {
        double wallMs;
        std::int64_t today;
        const char* lastVisit;
    };
    // The hours within 7 March count up to 3, and the next day starts again at 1. Twenty-five days
    // after 7 March is 1 April, which also shows that months count from 1 and carry no leading
    // zero.
    std::vector<Step> steps = {
        {kDay1, 1, "2014_3_7"},
        {kDay1 + 3600000, 2, "2014_3_7"},
        {kDay1 + 7200000, 3, "2014_3_7"},
        {kDay1 + kDayMs, 1, "2014_3_8"},
        {kDay1 + 25 * kDayMs, 1, "2014_4_1"},
        {kDay1 + 25 * kDayMs + 60000, 2, "2014_4_1"},
    };
    for (const auto& s : steps) {
        // The time is set before start(), which compares today's date with the stored one.
        clock->setWallTime(s.wallMs);
        auto ud = start(data);
        EXPECT_EQ(ud->visits_today, s.today) << s.lastVisit;
        EXPECT_EQ(text(CookieManager::LAST_VISIT), s.lastVisit);
        EXPECT_EQ(CookieManager::store()->getInt(CookieManager::VISITS_TODAY), s.today);
    }
}

TEST_F(VisitStore, EachPlayerHasAStoreOfHisOwn) {
    start(R"({"third_party_id":"ann","visits":5})");
    start(R"({"third_party_id":"ann","visits":5})");
    EXPECT_EQ(start(R"({"third_party_id":"bea","visits":5})")->visits_today, 1);
    // The third start for "ann" gives 3: the start for "bea" in between neither added to her count
    // nor reset it.
    EXPECT_EQ(start(R"({"third_party_id":"ann","visits":5})")->visits_today, 3);
    EXPECT_TRUE(std::filesystem::exists(folder() / "stylvane_glamduelann.store"));
    EXPECT_TRUE(std::filesystem::exists(folder() / "stylvane_glamduelbea.store"));
}

TEST_F(VisitStore, StoreNamesFromTheServerStayInsideTheFolder) {
    struct Case {
        const char* id;
        const char* json;
    };
    // A missing id and a null id both count as empty, which leaves the bare prefix as the name. In
    // the last case JSON's doubled backslash stands for one, the same as in the C++ literal beside
    // it.
    for (const auto& c : std::vector<Case>{{"", R"({"visits":5})"},
                                           {"", R"({"third_party_id":null,"visits":5})"},
                                           {"../../outside", R"({"third_party_id":"../../outside","visits":5})"},
                                           {"/etc/passwd", R"({"third_party_id":"/etc/passwd","visits":5})"},
                                           {"a\\b:c*?", R"({"third_party_id":"a\\b:c*?","visits":5})"}}) {
        start(c.json);
        ASSERT_TRUE(CookieManager::store()) << c.json;
        std::string name = "stylvane_glamduel" + std::string(c.id);
        // The store's name keeps the id as the server sent it. Only the file name is made safe, so
        // the two are checked separately.
        EXPECT_EQ(CookieManager::storeName(), name);
        auto path = CookieManager::store()->path();
        EXPECT_EQ(path.parent_path(), folder()) << c.json;
        EXPECT_EQ(path.filename().string(), rt::StoreName::safeFileName(name) + ".store") << c.json;
        EXPECT_TRUE(std::filesystem::exists(path)) << c.json;
    }
    EXPECT_FALSE(std::filesystem::exists(storage.path() / "outside.store"));
}

TEST_F(VisitStore, AStoreThatCannotBeOpenedCostsOnlyPersistence) {
    // The storage folder is a plain file: no store can be made there.
    std::filesystem::create_directories(storage.path());
    auto blocker = storage.path() / "blocked";
    // The temporary stream is closed at the end of the statement, so the file exists before the
    // first start tries to use it as a folder.
    std::ofstream(blocker) << "x";
    game::Services::getInstance().storageFolder = blocker;
    for (int run = 0; run < 2; ++run) {
        auto ud = start(R"({"third_party_id":"p","visits":5,"coins":100,"multiDayReward":{"consecutiveDays":3,"receivedReward":false}})");
        EXPECT_FALSE(CookieManager::store());
        EXPECT_EQ(ud->visits_today, 1) << "counted from nothing stored";
        // The third day's reward of 30 is held back from the 100 coins on the day's first visit.
        // With nothing stored, the second run counts as a first visit too and shows the same 70.
        EXPECT_EQ(ud->fcash, 70);
    }
}

TEST_F(VisitStore, AnUnreadableStoreStartsAfresh) {
    start(R"({"third_party_id":"z","visits":5})");
    start(R"({"third_party_id":"z","visits":5})");
    auto path = CookieManager::store()->path();
    // The manager is reset before the file is overwritten, so that the next start reads the
    // damaged text from disk and does not go on with the store it had open. Two starts were
    // counted, yet the next one gives 1, not 3.
    game::CookieManager::resetForTests();
    std::ofstream(path, std::ios::trunc) << "{ not a store";
    auto ud = start(R"({"third_party_id":"z","visits":5})");
    EXPECT_EQ(ud->visits_today, 1);
    EXPECT_FALSE(CookieManager::store()->corruptCopy().empty());
}

TEST_F(VisitStore, StoredValuesOfAnotherTypeReadLoosely) {
    start(R"({"third_party_id":"w","visits":5})");
    CookieManager::saveValue(CookieManager::VISITS_TODAY, std::string("4"));
    // The text "4" is read as the number 4, so this start makes it 5.
    EXPECT_EQ(start(R"({"third_party_id":"w","visits":5})")->visits_today, 5);
    CookieManager::saveValue(CookieManager::LAST_VISIT, std::int64_t(2014));
    EXPECT_EQ(start(R"({"third_party_id":"w","visits":5})")->visits_today, 1) << "a last visit that is no text is no day";
    EXPECT_EQ(CookieManager::getValue("never stored"), std::nullopt);
}

} // namespace

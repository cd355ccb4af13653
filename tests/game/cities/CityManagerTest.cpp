// The city list: the server's own list, then hand-made lists for the rules
// of order, shared shops, levels and the dropped gift store.
#include "tests/game/state/LiveReplies.h"

#include "game/cities/CityManager.h"
#include "game/data/LooseRead.h"
#include "game/data/ReplyForm.h"

#include <gtest/gtest.h>

using game::CityManager;

namespace {

// Adds to the live server access a way to feed hand-written XML to a fresh manager. Tests then
// compare shops by id, in order.
class CityList : public gametest::LiveReplies {
protected:
    // The listener is added before the data is handed over, because the announcement comes during
    // that call. Text that doesn't parse fails the test but still returns a manager, one that was
    // given no data.
    std::shared_ptr<CityManager> read(const std::string& text) {
        auto doc = rt::XmlDocument::parse(text);
        EXPECT_TRUE(doc) << text;
        auto m = std::make_shared<CityManager>();
        m->addEventListener(CityManager::DATA_RECEIVED, [this](rt::Event&) { ++received; });
        if (doc) m->loaded_cities_data(*doc);
        return m;
    }
    static std::vector<std::int64_t> ids(const std::vector<game::BoutiqueDataPtr>& shops) {
        std::vector<std::int64_t> out;
        for (const auto& s : shops) out.push_back(s->id);
        return out;
    }
    // Counts announcements from every manager made by read() within one test, so two lists read
    // give 2.
    int received = 0;
};

TEST_F(CityList, TheServersListIsReadWhole) {
    auto doc = game::ReplyForm::xml(post(xml("city_data.php?str=5")));
    ASSERT_TRUE(doc);
    CityManager m;
    m.loaded_cities_data(*doc);
    auto cities = doc->root().children();
    EXPECT_EQ(m.num_cities, static_cast<std::int64_t>(cities.size()));
    // The expected total is worked out from the same reply: every shop under every city counts
    // once, except the gift store. Shops shared between cities must therefore not be repeated in
    // the manager's overall list.
    std::size_t kept = 0;
    for (const auto& c : cities) {
        std::int64_t id = std::stoll(c.attributeOr("ID", "0"));
        ASSERT_TRUE(m.cities.count(id));
        EXPECT_EQ(m.get_city_name(id), c.childText("NAME"));
        EXPECT_EQ(m.get_city_music(id), c.childText("MUSIC"));
        for (const auto& b : c.child("BOUTIQUES").children())
            if (game::loose::lower(b.childText("NAME")) != "the gift store") ++kept;
    }
    EXPECT_EQ(m.boutiques.size(), kept);
    // Equal orders are allowed, so shops may tie.
    for (std::size_t i = 1; i < m.boutiques.size(); ++i) EXPECT_LE(m.boutiques[i - 1]->order, m.boutiques[i]->order);
    EXPECT_TRUE(m.loaded());
}

// City 0's shops are added after each other city's own, and the gift store is dropped whatever its
// letter case. A city's list keeps the order of the document: 10 stays before 12 although their
// orders are 3 and 1.5.
TEST_F(CityList, OrderSharedShopsAndTheGiftStore) {
    auto m = read(R"(<list>
      <CITY ID="0"><NAME>Everywhere</NAME><BOUTIQUES>
        <BOUTIQUE ID="10"><NAME>A</NAME><ORDER>3</ORDER></BOUTIQUE>
        <BOUTIQUE ID="11"><NAME>tHe GiFt StOrE</NAME><ORDER>0</ORDER></BOUTIQUE>
        <BOUTIQUE ID="12"><NAME>B</NAME><ORDER>1.5</ORDER></BOUTIQUE></BOUTIQUES></CITY>
      <CITY ID="1"><NAME>New York</NAME><LEVEL>0</LEVEL><MUSIC>ny.mp3</MUSIC><BOUTIQUES>
        <BOUTIQUE ID="20"><NAME>C</NAME><ORDER>2</ORDER></BOUTIQUE>
        <BOUTIQUE ID="21"><NAME>D</NAME></BOUTIQUE></BOUTIQUES></CITY>
      <CITY ID="2"><NAME>Paris</NAME><LEVEL>3</LEVEL><POINTS>x</POINTS><BOUTIQUES>
        <BOUTIQUE ID="30"><NAME>E</NAME><ORDER>-1</ORDER></BOUTIQUE></BOUTIQUES></CITY>
    </list>)");
    EXPECT_EQ(received, 1);
    EXPECT_EQ(m->num_cities, 3);
    EXPECT_EQ(ids(m->cities[0]->boutiques), (std::vector<std::int64_t>{10, 12}));
    EXPECT_EQ(ids(m->cities[1]->boutiques), (std::vector<std::int64_t>{20, 21, 10, 12}));
    EXPECT_EQ(ids(m->cities[2]->boutiques), (std::vector<std::int64_t>{30, 10, 12}));
    EXPECT_EQ(m->cities[1]->boutiques[2], m->cities[0]->boutiques[0]) << "shared shops are the same records";
    // Only the overall list is sorted by order: 30 at -1, 21 with no order and so read as 0, 12 at
    // 1.5, 20 at 2 and 10 at 3. Each shared shop appears once.
    EXPECT_EQ(ids(m->boutiques), (std::vector<std::int64_t>{30, 21, 12, 20, 10}));
    EXPECT_EQ(m->cities[2]->level, 3);
    // The text "x" is not a number and reads as 0.
    EXPECT_EQ(m->cities[2]->points, 0);
    EXPECT_EQ(m->cities[0]->boutiques[0]->city_id, 0);
    EXPECT_EQ(m->cities[1]->boutiques[0]->city_id, 1);
    EXPECT_EQ(m->get_current_city_name(), "New York");
    EXPECT_EQ(m->get_city_name(7), "");
}

// For the mini level an empty element differs from a missing one: empty gives -1, missing gives 0.
// Fractions are cut, so 1.9 becomes 1, and a level of "two" reads as 0. Of the values tried, only
// "1" opens a shop; "0", "yes" and a missing element leave it closed.
TEST_F(CityList, ShopFieldTable) {
    struct Case {
        const char* shop;
        std::int64_t level, mini;
        bool open;
    };
    std::vector<Case> cases = {
        {"<MINILEVEL></MINILEVEL><IS_OPEN>1</IS_OPEN>", 0, -1, true},
        {"<MINILEVEL>3</MINILEVEL><LEVEL>4</LEVEL><IS_OPEN>0</IS_OPEN>", 4, 3, false},
        {"<LEVEL>two</LEVEL>", 0, 0, false},
        {"<MINILEVEL>1.9</MINILEVEL><IS_OPEN>yes</IS_OPEN>", 0, 1, false},
    };
    for (const auto& c : cases) {
        auto m = read(std::string(R"(<r><CITY ID="1"><BOUTIQUES><BOUTIQUE ID="5"><NAME>S</NAME><SHORT_NAME>s</SHORT_NAME>)") +
                      c.shop + "</BOUTIQUE></BOUTIQUES></CITY></r>");
        ASSERT_EQ(m->boutiques.size(), 1u) << c.shop;
        const auto& s = *m->boutiques[0];
        EXPECT_EQ(s.level, c.level) << c.shop;
        EXPECT_EQ(s.mini_level, c.mini) << c.shop;
        EXPECT_EQ(s.isOpen, c.open) << c.shop;
        EXPECT_EQ(s.short_name, "s");
    }
}

TEST_F(CityList, ListsWithGapsOrNothingStillAnnounceThemselves) {
    auto gaps = read(R"(<r><CITY ID="0"><BOUTIQUES><BOUTIQUE ID="1"><NAME>A</NAME></BOUTIQUE></BOUTIQUES></CITY><CITY ID="5"/></r>)");
    // Counts the cities present, not the highest id, so ids 0 and 5 give 2.
    EXPECT_EQ(gaps->num_cities, 2);
    EXPECT_EQ(gaps->cities[5]->boutiques.size(), 0u) << "city 1 is missing, so no city gets the shared shops";
    auto empty = read("<r/>");
    EXPECT_EQ(empty->num_cities, 0);
    EXPECT_TRUE(empty->boutiques.empty());
    EXPECT_EQ(received, 2);
}

} // namespace

// Sending the saved look: when it goes, and what it carries.
#include "game/avatar/DressingRoom.h"
#include "tests/game/avatar/TestItems.h"
#include "tests/game/common/GameFixture.h"
#include "game/data/DataManager.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"

using game::DressingRoom;
using game::Item;
using game::ItemPtr;
using figuretest::item;

namespace {

// Runs the save against a local test server and reads back the requests it received.
class SavedLook : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        game::Constants::createMainConstants("/", false);
        dm = game::DataManager::create(game::Main::getInstance());
        game::DataManager::user_id = "7001";
        // The default clothing, the pet and the current instance are static, so they are cleared
        // before and after each test to keep one test's look out of the next.
        DressingRoom::resetForTests();
        server.reply("/testing/protected/services_ipad/save_user_avatar.php", {200, R"({"status":0,"data":{}})"});
    }
    void TearDown() override {
        DressingRoom::resetForTests();
        GameFixture::TearDown();
    }
    std::shared_ptr<game::DataManager> dm;
};

} // namespace

TEST_F(SavedLook, TheGateAndWhatIsSent) {
    struct Case {
        const char* name;
        std::vector<ItemPtr> clothing;
        bool dressingRoom;
        ItemPtr pet;
        // The fields sent, or nothing.
        std::optional<std::map<std::string, std::string>> sent;
    };
    // The placeholder case also has a pet and a dressing room, so only the clothing can be what
    // holds the request back.
    auto placeholder = DressingRoom::get_default_clothing();
    // The style string starts from the default 1,1,25,1,1,1,1,1,1,1. Hair 3 changes the first
    // value and skin 2 the seventh, giving 3,1,25,1,1,1,2,1,1,1.
    std::vector<Case> cases = {
        {"empty look", {}, true, nullptr, std::nullopt},
        {"placeholder first", placeholder, true, item(31, "dogs"), std::nullopt},
        {"no dressing room this run", {item(7, "dress_long"), item(411, "shoes")}, false, nullptr, std::nullopt},
        {"a pet", {item(7, "dress_long"), item(411, "shoes")}, true, item(31, "dogs"),
         std::map<std::string, std::string>{{"items", "7,411"}, {"style", "3,1,25,1,1,1,2,1,1,1"}, {"pet_items", "31"}}},
        {"no pet", {item(8, "dress_short")}, true, nullptr,
         std::map<std::string, std::string>{{"items", "8"}, {"style", "3,1,25,1,1,1,2,1,1,1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the previous case's instance, without which the case with no dressing room
        // would still find one.
        DressingRoom::resetForTests();
        DressingRoom::user_default_clothing() = c.clothing;
        DressingRoom::user_default_pet_model() = c.pet;
        if (c.dressingRoom) {
            // The local pointer is gone before the save, which takes no arguments, so the model is
            // reached only through the instance DressingRoom keeps.
            auto room = DressingRoom::getNewInstance();
            room->model = std::make_shared<game::UserBoutiqueModel>();
            // The wardrobe keeps the model wearing what the figure wears.
            room->model->items = c.clothing;
            auto styles = std::make_shared<game::Styles>();
            styles->hair = 3;
            styles->set_skin(2);
            room->model->style_obj = styles;
        }
        // The server's requests add up over the cases, so each case compares with the count taken
        // just before its save.
        std::size_t before = countOf("save_user_avatar.php");
        DressingRoom::save_user_defaults();
        // When nothing should be sent, the longer settle gives an unwanted request time to show
        // up; otherwise the wait below does the waiting.
        settle(c.sent ? 0 : 100);
        if (!c.sent) {
            EXPECT_EQ(countOf("save_user_avatar.php"), before);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return countOf("save_user_avatar.php") == before + 1; }));
        auto r = requestsTo("save_user_avatar.php").back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(field(r, "user_id"), "7001");
        for (const auto& [name, value] : *c.sent) EXPECT_EQ(field(r, name), value) << name;
        // Without a pet the field must be absent altogether, which comparing the expected fields
        // alone would not notice.
        EXPECT_EQ(hasField(r, "pet_items"), c.sent->count("pet_items") == 1);
    }
}

TEST_F(SavedLook, AModelWearingThePlaceholderSendsNoIds) {
    game::UserBoutiqueModel model;
    // The item with id 0 comes second, yet it empties the whole list rather than being left out of
    // it. The same category with id 8 is sent in the test above.
    model.items = {item(411, "shoes"), item(0, "dress_short")};
    EXPECT_EQ(model.item_ids(), "");
    model.items = {item(411, "shoes"), item(12, "hat")};
    EXPECT_EQ(model.item_ids(), "411,12");
    // The default styles: lips 25, every other value 1.
    EXPECT_EQ(game::UserBoutiqueModel().styles(), "1,1,25,1,1,1,1,1,1,1");
    EXPECT_FALSE(DressingRoom::getCurrentInstance());
    auto first = DressingRoom::getNewInstance();
    EXPECT_EQ(DressingRoom::getCurrentInstance(), first);
    // Each call replaces the current instance; first is still held here, so the new one cannot
    // reuse its address.
    EXPECT_NE(DressingRoom::getNewInstance(), first);
}

// Item records from every wire form: the server's own replies, then tables
// of hand-made ones with wrong types and missing keys.
#include "tests/game/state/LiveReplies.h"

#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/LooseRead.h"
#include "game/data/ReplyForm.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "rt/data/XmlDocument.h"

#include <gtest/gtest.h>

using game::Constants;
using game::Item;

namespace {

// A bad literal in a test counts as a failure but does not stop the test, which goes on with a
// default value.
rt::JsonValue parse(const std::string& text) {
    auto v = rt::JsonValue::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : rt::JsonValue();
}

class ItemRecords : public gametest::LiveReplies {};

TEST_F(ItemRecords, CategoryItemsFromTheServerReadAsItemObjects) {
    auto env = game::ReplyForm::envelope(post(json("load_item_category.php"), {{"category_id", "4"}}));
    ASSERT_TRUE(env && env->ok());
    const auto& items = env->data["items"].elements();
    // Without this an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(items.empty());
    for (const auto& o : items) {
        Item item;
        item.parseServerJSON(o);
        EXPECT_GT(item.id, 0);
        // The request asked for category 4, so each item has to carry that number together with
        // its name, "hat".
        EXPECT_EQ(item.category, "hat");
        EXPECT_EQ(item.closet_category, 4);
        // The server sends a bare file name here, and the record puts the item folder in front of
        // it.
        EXPECT_EQ(item.swf, Constants::SERVER_BOUTIQUE_ITEMS + o["swf"].string());
        EXPECT_EQ(item.price, item.cost_fcash);
        EXPECT_FALSE(item.restrictions) << "null restrictions are none";
    }
}

TEST_F(ItemRecords, CatalogXmlFromTheServerReadsEveryItemElement) {
    auto doc = game::ReplyForm::xml(post(xml("boutique_items.php?boutique_id=100")));
    ASSERT_TRUE(doc);
    auto elements = doc->root().children("ITEM");
    ASSERT_FALSE(elements.empty());
    for (const auto& x : elements) {
        Item item;
        item.parseServerXML(x);
        // Numbers are compared in their text form, so the parsed value must print exactly as the
        // server wrote it. A number that fell back to 0 would not match its element.
        EXPECT_EQ(std::to_string(item.id), x.childText("ID"));
        EXPECT_EQ(item.swf, Constants::SERVER_BOUTIQUE_ITEMS + x.childText("SWF"));
        EXPECT_EQ(std::to_string(item.price), x.childText("PRICE"));
        EXPECT_FALSE(item.category.empty());
    }
}

TEST_F(ItemRecords, ItemObjectTable) {
    const std::string root = "http://res.example/";
    struct Case {
        const char* json;
        std::int64_t id;
        const char* name;
        const char* category;
        std::string swf; // "" means prefix + the given file
        std::int64_t price;
        std::int64_t level;
        // An empty optional means no restrictions at all, which the record keeps apart from a list
        // of codes.
        std::optional<std::vector<std::string>> codes;
    };
    const std::string prefix = Constants::SERVER_BOUTIQUE_ITEMS;
    // The art address depends on the value. A file name gets the folder in front, a full http
    // address is kept whole, the number 5 is read as the name "5", and a missing key gives no
    // address. Prices are cut to whole numbers, so 7.9 becomes 7, and "abc" becomes 0. The codes
    // "1,2" are split at the comma.
    std::vector<Case> cases = {
        {R"({"id":5,"title":"Tee","category":"Pet_Models","swf":"t.svart","closet_category":3,"price":"120","level":2,"restrictions":"1,2"})",
         5, "Tee", "pet_models", prefix + "t.svart", 120, 2, std::vector<std::string>{"1", "2"}},
        {R"({"id":"6","swf":"http://cdn.example/a.svart","price":7.9,"restrictions":null})", 6, "", "",
         "http://cdn.example/a.svart", 7, 0, std::nullopt},
        // Wrong types: every field falls back to its default.
        {R"({"id":[1],"title":{},"category":true,"swf":5,"price":"abc","level":null,"restrictions":[1]})", 0, "", "",
         prefix + "5", 0, 0, std::nullopt},
        // Missing keys: no art address at all rather than the bare folder.
        {R"({})", 0, "", "", "", 0, 0, std::nullopt},
        {R"({"restrictions":"2"})", 0, "", "", "", 0, 0, std::vector<std::string>{"2"}},
    };
    for (const auto& c : cases) {
        // A fresh item for each row, so a field the parser leaves alone shows its default and not
        // the value of the row before.
        Item item;
        item.parseServerJSON(parse(c.json));
        EXPECT_EQ(item.id, c.id) << c.json;
        EXPECT_EQ(item.name, c.name) << c.json;
        EXPECT_EQ(item.category, c.category) << c.json;
        EXPECT_EQ(item.swf, c.swf) << c.json;
        EXPECT_EQ(item.price, c.price) << c.json;
        EXPECT_EQ(item.cost_fcash, c.price) << c.json;
        EXPECT_EQ(item.level, c.level) << c.json;
        EXPECT_EQ(item.restrictions, c.codes) << c.json;
    }
}

TEST_F(ItemRecords, RestrictionCodesAnswerHasRestriction) {
    Item both, none;
    both.parseServerJSON(parse(R"({"restrictions":"1,2"})"));
    // An item without the key answers false for a code, the same as one whose list does not hold
    // that code.
    none.parseServerJSON(parse(R"({"id":1})"));
    EXPECT_TRUE(both.hasRestriction("1"));
    EXPECT_TRUE(both.hasRestriction("2"));
    EXPECT_FALSE(both.hasRestriction("3"));
    EXPECT_FALSE(none.hasRestriction("1"));
}

TEST_F(ItemRecords, ClosetItemTable) {
    const std::string prefix = Constants::SERVER_BOUTIQUE_ITEMS;
    struct Case {
        const char* json;
        // What parseServerItem must return. An object is accepted only when Cat_Name is a
        // non-empty text; missing, null, empty and array values are all refused.
        bool accepted;
        std::int64_t id;
        const char* category;
        std::string swf;
        std::int64_t closet;
    };
    // The first row sends a cost of 50, which must not reach the price. Its category is lowered
    // from "HAT" to "hat", while the file name is used as it came.
    std::vector<Case> cases = {
        {R"({"Item_ID":77,"Item_Name":"Hat","Cat_Name":"HAT","dressuplook_swf":"h.svart","Closet_category_ID":"4","cost":50})",
         true, 77, "hat", prefix + "h.svart", 4},
        // A full address is still prefixed: closet art is always a file name.
        {R"({"Item_ID":"78","Cat_Name":"shoes","dressuplook_swf":"http://x/s.svart"})", true, 78, "shoes",
         prefix + "http://x/s.svart", 0},
        {R"({"Item_ID":79,"dressuplook_swf":"h.svart"})", false, 0, "", "", 0},
        {R"({"Item_ID":80,"Cat_Name":null})", false, 0, "", "", 0},
        {R"({"Item_ID":81,"Cat_Name":""})", false, 0, "", "", 0},
        {R"({"Item_ID":82,"Cat_Name":["hat"]})", false, 0, "", "", 0},
        {R"("not an object")", false, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        Item item;
        EXPECT_EQ(item.parseServerItem(parse(c.json)), c.accepted) << c.json;
        // A refused entry must leave the item untouched. The row with Item_ID 79 still expects id
        // 0, so the category has to be checked before any field is written.
        EXPECT_EQ(item.id, c.id) << c.json;
        EXPECT_EQ(item.category, c.category) << c.json;
        EXPECT_EQ(item.swf, c.swf) << c.json;
        EXPECT_EQ(item.closet_category, c.closet) << c.json;
        EXPECT_EQ(item.price, 0) << "owned items carry no price: " << c.json;
    }
}

TEST_F(ItemRecords, RunwayItemElements) {
    // The first element is complete. The second has an id that is no number, a price in words and
    // no category, to show that each field falls back by itself while its full art address is
    // still read.
    auto doc = rt::XmlDocument::parse(
        R"(<r><AVATAR><item id="411"><swf>Sh31.svart</swf><category>SHOES</category><closet_category_id>8</closet_category_id>)"
        R"(<title>Pumps</title><description>d</description><price>120</price><level>3</level></item>)"
        R"(<item id="x"><swf>http://cdn/a.svart</swf><price>lots</price></item></AVATAR></r>)");
    ASSERT_TRUE(doc);
    auto items = doc->root().child("AVATAR").children("item");
    // Both elements are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(items.size(), 2u);
    Item a, b;
    a.parseRunwayXML(items[0]);
    b.parseRunwayXML(items[1]);
    EXPECT_EQ(a.id, 411);
    EXPECT_EQ(a.category, "shoes");
    // Only the category is lowered; the file name keeps its capital, "Sh31.svart".
    EXPECT_EQ(a.swf, Constants::SERVER_BOUTIQUE_ITEMS + "Sh31.svart");
    EXPECT_EQ(a.closet_category, 8);
    EXPECT_EQ(a.name, "Pumps");
    EXPECT_EQ(a.price, 120);
    EXPECT_EQ(a.cost_fcash, 120);
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(b.id, 0);
    EXPECT_EQ(b.swf, "http://cdn/a.svart");
    EXPECT_EQ(b.price, 0);
    EXPECT_EQ(b.category, "");
}

TEST_F(ItemRecords, BoutiqueModelEntriesAndGiftCompletion) {
    // Item_Name decides how much of an entry is read. Without it the cost of 40 is ignored and the
    // price stays 0; with it, as in the next entry, "40" is read into both price fields.
    auto bare = Item::parseUserBoutiqueModelItem(parse(R"({"Item_ID":9,"Cat_Name":"Dress_Long","dressuplook_swf":"d.svart","cost":40})"));
    EXPECT_EQ(bare->id, 9);
    EXPECT_EQ(bare->category, "dress_long");
    EXPECT_EQ(bare->swf, Constants::SERVER_BOUTIQUE_ITEMS + "d.svart");
    EXPECT_EQ(bare->price, 0) << "without Item_Name only id, category and art are read";
    EXPECT_EQ(bare->level, 0);
    auto full = Item::parseUserBoutiqueModelItem(
        parse(R"({"Item_ID":9,"Item_Name":"Gown","Item_Desc":"long","Cat_Name":"x","cost":"40","level":2})"));
    EXPECT_EQ(full->name, "Gown");
    EXPECT_EQ(full->description, "long");
    EXPECT_EQ(full->price, 40);
    EXPECT_EQ(full->cost_fcash, 40);
    EXPECT_EQ(full->level, 2);

    Item gift;
    gift.parseMessageItem(parse(R"({"Item_ID":"17","Item_Name":"Ring","cost":15,"Item_Desc":"gold"})"));
    // The second step adds category, art and closet number to what the message set. Name, price
    // and description are not in this reply and must survive it.
    gift.addAcceptGiftParams(parse(R"({"Cat_Name":"RING","dressuplook_swf":"r.svart","Closet_category_ID":"17"})"));
    EXPECT_EQ(gift.id, 17);
    EXPECT_EQ(gift.name, "Ring");
    EXPECT_EQ(gift.price, 15);
    EXPECT_EQ(gift.description, "gold");
    EXPECT_EQ(gift.category, "ring");
    EXPECT_EQ(gift.swf, Constants::SERVER_BOUTIQUE_ITEMS + "r.svart");
    EXPECT_EQ(gift.closet_category, 17);
}

TEST_F(ItemRecords, FreeOfferFromTheServerIsDecodedTwice) {
    // The reply is a JSON string whose content is JSON again. freeOfferText removes the outer
    // layer and gives the inner text, which is parsed here a second time to get the expected
    // values.
    auto text = game::StartupRequests::freeOfferText(server().post(json("orl_freeoffer.php"), {{"user_id", kGuest}}));
    ASSERT_TRUE(text);
    auto inner = rt::JsonValue::parse(*text);
    ASSERT_TRUE(inner && inner->isObject()) << *text;
    // The item is not returned but kept by StartupRequests, where free_item() finds it. The same
    // call also sets the daily_sponsored_item flag on the shared user data.
    game::StartupRequests::process_free_item(*text);
    auto item = game::StartupRequests::free_item();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, (*inner)["id"].asInt());
    EXPECT_EQ(item->name, (*inner)["title"].string());
    EXPECT_EQ(item->category, game::loose::lower((*inner)["Cat_Name"].string()));
    EXPECT_EQ(item->swf, Constants::SERVER_BOUTIQUE_ITEMS + (*inner)["dressuplook_swf"].string());
    // One picture name feeds two addresses in different folders, one for model_png_url and one for
    // png.
    EXPECT_EQ(item->model_png_url, Constants::SERVER_IMAGES + "free_offer_items/" + (*inner)["png"].string());
    EXPECT_EQ(item->png, Constants::SERVER_IMAGES + "product_png/" + (*inner)["png"].string());
    EXPECT_TRUE(game::UserData::getInstance()->daily_sponsored_item);
}

TEST_F(ItemRecords, FreeOfferRepliesThatHoldNoItem) {
    struct Case {
        const char* body;
        // Having a text and having an offer are separate things. The body "" in quotes gives a
        // text that is present but empty, while a bare array or object gives no text at all.
        bool anyText; // freeOfferText gives a text at all
    };
    // 0 and "0": no offer. An object sent once-encoded, an array, a text
    // that is not JSON, and a body that is not JSON all leave no offer.
    std::vector<Case> cases = {{"0", true},           {"\"0\"", true},        {"\"\"", true},
                               {R"({"id":3})", false}, {"[1,2]", false},       {"\"{not json\"", true},
                               {"\"[1]\"", true},      {"<html>", false},      {"", false}};
    for (const auto& c : cases) {
        // Each row starts from reset player state, so a flag or item found afterwards can only
        // come from this row's body.
        game::PlayerState::resetForTests();
        auto text = game::StartupRequests::freeOfferText(c.body);
        EXPECT_EQ(bool(text), c.anyText) << c.body;
        // Where there is a text it still has to be refused by process_free_item: "0" and "[1]" are
        // valid JSON but not objects, and "{not json" does not parse.
        if (text) game::StartupRequests::process_free_item(*text);
        EXPECT_FALSE(game::StartupRequests::free_item()) << c.body;
        EXPECT_FALSE(game::UserData::getInstance()->daily_sponsored_item) << c.body;
    }
}

TEST_F(ItemRecords, FreeOfferItemWithMissingAndWrongKeys) {
    // This starts at the second step, with the outer layer already removed. An object is enough to
    // make an offer: the title 3 is read as "3", the closet number "x" becomes 0, and the missing
    // art and picture names leave their addresses empty.
    game::StartupRequests::process_free_item(R"({"id":"12","title":3,"Closet_category_ID":"x"})");
    auto item = game::StartupRequests::free_item();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, 12);
    EXPECT_EQ(item->name, "3");
    EXPECT_EQ(item->closet_category, 0);
    EXPECT_EQ(item->swf, "");
    EXPECT_EQ(item->png, "") << "no picture name, no picture address";
    EXPECT_EQ(item->model_png_url, "");
}

} // namespace

// Decor records and the decor categories: the server's decor lists, then
// hand-made objects for the rules the server's own data never exercise.
#include "tests/game/state/LiveReplies.h"

#include "game/data/Decor.h"
#include "game/data/DecorCategories.h"
#include "game/data/ReplyForm.h"
#include "game/data/UserDecor.h"
#include "game/data/LooseRead.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>

using game::Constants;
using game::Decor;
using game::DecorCategories;
using game::UserDecor;

namespace {

// A literal that does not parse is recorded as a non-fatal failure with its text, and the caller
// gets a default value instead of an empty optional being dereferenced. Expectations that fail
// after it may only be its consequences.
rt::JsonValue parse(const std::string& text) {
    auto v = rt::JsonValue::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : rt::JsonValue();
}

class DecorRecords : public gametest::LiveReplies {};

TEST_F(DecorRecords, ShopDecorFromTheServer) {
    // The first shop that sells decor.
    rt::JsonValue list;
    // Shops 1 to 39 are asked in turn until one gives a non-empty array. A reply that is not bare
    // JSON, or not an array, leaves the list empty and moves on to the next shop; if none sells
    // decor the size check below ends the test.
    for (int shop = 1; shop < 40 && list.size() == 0; ++shop) {
        auto v = game::ReplyForm::bareJson(post(json("boutique_decor.php?boutique_id=" + std::to_string(shop))));
        if (v && v->isArray()) list = *v;
    }
    ASSERT_GT(list.size(), 0u);
    for (const auto& o : list.elements()) {
        auto d = Decor::parseServerData(o);
        // The record lower-cases the file name before it builds both addresses, so the expected
        // name is lowered the same way: "Rug_Red01" is looked for as "rug_red01".
        std::string file = game::loose::lower(o["filename"].asText());
        EXPECT_EQ(d->id, o["decorId"].asInt());
        EXPECT_EQ(d->swf, Constants::SERVER_DECOR + file + Constants::ART_EXTENSION);
        EXPECT_EQ(d->png, Constants::SERVER_IMAGES + "decor/" + file + ".png");
        EXPECT_EQ(d->price, o["cost_fcash"].asInt());
        EXPECT_EQ(d->available, o["available"].asText() == "1");
        // Parsing an article never makes it owned. That takes at least one piece listed through
        // addInstance, as the floor-counting test shows.
        EXPECT_FALSE(d->owned());
    }
}

TEST_F(DecorRecords, CategoryListFromTheServer) {
    auto env = game::ReplyForm::envelope(post(json("load_decor_category_data.php")));
    ASSERT_TRUE(env && env->ok());
    // The lookups below are static and read the lists filed by this call, so it has to come first.
    DecorCategories::parseData(env->data);
    for (const auto& c : env->data["categories"].elements()) {
        // The round trip from name to id and back holds only while names are unique in the
        // server's list, because a repeated name keeps just its last id.
        EXPECT_EQ(DecorCategories::category_id_for_name(c["name"].asText()), c["id"].asInt());
        EXPECT_EQ(DecorCategories::category_name_for_id(c["id"].asInt()), c["name"].asText());
    }
    for (const auto& s : env->data["subcategories"].elements()) {
        std::string name = s["name"].asText();
        // The two directions use different spellings. A subcategory is found by its name with
        // blanks, but the name given back for an id has underscores: "wall lamps" is filed under
        // its id as "wall_lamps".
        std::string underscored = name;
        std::replace(underscored.begin(), underscored.end(), ' ', '_');
        EXPECT_EQ(DecorCategories::subcategory_id_for_name(name), s["id"].asInt());
        EXPECT_EQ(DecorCategories::subcategory_name_for_id(s["id"].asInt()), underscored);
        EXPECT_EQ(DecorCategories::category_id_for_subcategory(s["id"].asInt()), s["decor_category_id"].asInt());
    }
    // The two kinds of miss differ: an unknown name gives the number 0, while an unknown id gives
    // an empty optional.
    EXPECT_EQ(DecorCategories::category_id_for_name("no such category"), 0);
    EXPECT_EQ(DecorCategories::category_name_for_id(999), std::nullopt);
}

TEST_F(DecorRecords, CategoryListsMalformedAndRepeated) {
    // The name "lights" comes twice, with the text id "4" and then the number 5. The name leads to
    // 5, the last one read, yet id 4 still leads back to "lights", since each id keeps its own
    // entry. The bare 7 and "x" are passed over without stopping the read.
    DecorCategories::parseData(parse(
        R"({"categories":[{"id":"4","name":"lights"},{"id":5,"name":"lights"},7,{"name":"nameless"}],)"
        R"("subcategories":[{"id":2,"name":"wall lamps","decor_category_id":"4"},"x"]})"));
    EXPECT_EQ(DecorCategories::category_id_for_name("lights"), 5) << "a later entry replaces an earlier one";
    EXPECT_EQ(DecorCategories::category_name_for_id(4), "lights");
    EXPECT_EQ(DecorCategories::category_id_for_name("nameless"), 0) << "an entry without id files id 0";
    EXPECT_EQ(DecorCategories::subcategory_name_for_id(2), "wall_lamps");
    EXPECT_EQ(DecorCategories::subcategory_id_for_name("wall lamps"), 2);
    EXPECT_EQ(DecorCategories::category_id_for_subcategory(2), 4);
    // Not an object at all: every lookup empty, nothing thrown.
    DecorCategories::parseData(parse("[]"));
    // "lights" was known before the last call, so a 0 here proves that parseData drops the earlier
    // lists even when the new data holds none.
    EXPECT_EQ(DecorCategories::category_id_for_name("lights"), 0);
}

TEST_F(DecorRecords, DecorObjectTable) {
    // One row is an object as it might arrive and what the article must hold afterwards. The price
    // is checked against two fields, price and cost_fcash, which both come from the one key.
    struct Case {
        const char* json;
        std::int64_t id;
        const char* file; // lower-cased art name, "" for none
        // An empty optional stands for no subcategory, and an empty "subcategoryName" gives the
        // same result as a missing one.
        std::optional<std::string> sub;
        bool available;
        std::int64_t price;
    };
    // The fourth row shows the fallbacks: the array [9] gives id 0, the object gives no file name
    // and "lots" gives price 0. Availability takes "1" or the number 1, but the boolean true
    // counts as not available.
    std::vector<Case> cases = {
        {R"({"decorId":"7","filename":"Rug_Red01","subcategoryName":"wall lamps","available":"1","cost_fcash":"30"})", 7,
         "rug_red01", "wall_lamps", true, 30},
        {R"({"decorId":8,"filename":"a","subcategoryName":"","available":"0"})", 8, "a", std::nullopt, false, 0},
        {R"({"decorId":9,"available":1})", 9, "", std::nullopt, true, 0},
        {R"({"decorId":[9],"filename":{},"available":true,"cost_fcash":"lots"})", 0, "", std::nullopt, false, 0},
        // Only letters, digits, "_" and "-" reach an address: no folder, dot, query or blank.
        {R"({"decorId":10,"filename":"Seat-01_b"})", 10, "seat-01_b", std::nullopt, false, 0},
        {R"({"decorId":11,"filename":"../../swf/avatar_3_22"})", 11, "", std::nullopt, false, 0},
        {R"({"decorId":12,"filename":"rug01.svart?x=1"})", 12, "", std::nullopt, false, 0},
        {R"({"decorId":13,"filename":"rug 01"})", 13, "", std::nullopt, false, 0},
        {R"({"decorId":14,"filename":"tàble"})", 14, "", std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        auto d = Decor::parseServerData(parse(c.json));
        EXPECT_EQ(d->id, c.id) << c.json;
        std::string file = c.file;
        // A missing or refused file name leaves both addresses empty. An address made of only the
        // folder and the extension would be requested as if it were art.
        EXPECT_EQ(d->swf, file.empty() ? "" : Constants::SERVER_DECOR + file + Constants::ART_EXTENSION) << c.json;
        EXPECT_EQ(d->png, file.empty() ? "" : Constants::SERVER_IMAGES + "decor/" + file + ".png") << c.json;
        EXPECT_EQ(d->subcategory, c.sub) << c.json;
        EXPECT_EQ(d->available, c.available) << c.json;
        EXPECT_EQ(d->price, c.price) << c.json;
        EXPECT_EQ(d->cost_fcash, c.price) << c.json;
    }
}

TEST_F(DecorRecords, InstanceKeysStayOffTheArticleAndExtrasStayOn) {
    auto d = Decor::parseServerData(parse(
        R"({"decorId":3,"userDecorId":41,"floor":2,"x_pos":10,"y_pos":20,"z_pos":4,"scale":null,"mood":"calm","restrictions":"1"})"));
    // The object mixes keys of the article with keys of one placed piece. Those that belong to the
    // piece, such as its id, floor and x position, must not end up in the article's extras, while
    // z_pos and mood do stay there.
    EXPECT_FALSE(d->extras.has("userDecorId"));
    EXPECT_FALSE(d->extras.has("floor"));
    EXPECT_FALSE(d->extras.has("x_pos"));
    EXPECT_EQ(d->extras["z_pos"].asInt(), 4);
    EXPECT_EQ(d->extras["mood"].asText(), "calm");
    EXPECT_TRUE(d->hasRestriction("1"));

    // The same piece keys read through UserDecor fill its own fields, and a number sent as text
    // counts: "10.5" becomes 10.5.
    auto piece = UserDecor::parseServerData(parse(R"({"userDecorId":41,"floor":2,"x_pos":"10.5","y_pos":20,"z_pos":4,"scale":null})"));
    EXPECT_EQ(piece->id, 41);
    EXPECT_EQ(piece->floor, 2);
    EXPECT_DOUBLE_EQ(piece->x_pos, 10.5);
    EXPECT_DOUBLE_EQ(piece->z_pos, 4);
    EXPECT_DOUBLE_EQ(piece->scale, 1) << "a null scale is 1";
    // The fallbacks differ by field: an unreadable id becomes 0, a missing position becomes NaN,
    // and a negative scale is kept as it is. NaN is unequal even to itself, so the position has to
    // be tested with isnan.
    auto bare = UserDecor::parseServerData(parse(R"({"userDecorId":"x","scale":-2})"));
    EXPECT_EQ(bare->id, 0);
    EXPECT_TRUE(std::isnan(bare->x_pos)) << "an unset position is not a number";
    EXPECT_DOUBLE_EQ(bare->scale, -2);
}

// Every key without a field of its own goes to the extras: a record with
// very many of them costs its size, not its size squared (which takes well
// over ten seconds here).
TEST_F(DecorRecords, ARecordWithManyExtraKeysParsesInLinearTime) {
    const int n = 100000;
    std::string text = R"({"decorId":3,"filename":"Rug01")";
    // The keys x0 to x99999 are all distinct and each value equals its own index, so looking up
    // x77777 must give 77777 if no entry was lost or mixed up.
    for (int i = 0; i < n; ++i) text += ",\"x" + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    auto o = parse(text);
    // The clock starts after the text has been parsed, so only the building of the record is
    // timed. A steady clock is not moved by changes to the system time.
    auto start = std::chrono::steady_clock::now();
    auto d = Decor::parseServerData(o);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The limit sits well under the ten seconds and more of a quadratic read, and leaves room for
    // a slow machine.
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(d->id, 3);
    // decorId and filename have fields of their own, so exactly the n generated keys remain as
    // extras.
    EXPECT_EQ(d->extras.size(), std::size_t(n));
    EXPECT_EQ(d->extras["x77777"].asInt(), 77777);
}

TEST_F(DecorRecords, OwnedPiecesAreCountedByFloor) {
    auto d = Decor::parseServerData(parse(R"({"decorId":3})"));
    // Floor 0 means the piece is not placed. The floors 1, 0, 2 therefore give two placed pieces
    // and one available, and the available one sits at index 1, so returning simply the first
    // piece would fail.
    for (int floor : {1, 0, 2}) {
        auto p = std::make_shared<UserDecor>();
        p->floor = floor;
        // Besides listing the piece, addInstance sets its link back to the article, which is what
        // decor() answers below.
        d->addInstance(p);
    }
    EXPECT_TRUE(d->owned());
    EXPECT_EQ(d->decorsPlaced(), 2u);
    EXPECT_EQ(d->decorsAvailable(), 1u);
    ASSERT_TRUE(d->getAvailableUserDecor());
    EXPECT_EQ(d->getAvailableUserDecor(), d->userDecors[1]);
    EXPECT_EQ(d->userDecors[0]->decor(), d);
    // The listed pieces do not keep their article alive.
    std::weak_ptr<Decor> weak = d;
    // The piece is taken out before the article goes, because the list of pieces dies with it.
    // Were the link back an owning one, article and piece would keep each other alive and the weak
    // pointer would not expire.
    auto piece = d->userDecors[0];
    d.reset();
    EXPECT_TRUE(weak.expired());
    // A piece that outlives its article answers null, so callers have to test decor() before using
    // it.
    EXPECT_EQ(piece->decor(), nullptr);
}

TEST_F(DecorRecords, DefaultWallAndFloorPiecesHoldTheirArticle) {
    // No variable here holds the article itself, so the piece must lead back to it. A listed
    // piece, by contrast, loses its article once the last outside owner lets go.
    auto wallPiece = Decor::getDefaultWall()->newInstance();
    auto wall = wallPiece->decor();
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->id, 48);
    EXPECT_EQ(wall->swf, Constants::SERVER_DECOR + "wall01" + Constants::ART_EXTENSION);
    EXPECT_TRUE(wall->isWallFloor());
    EXPECT_FALSE(wall->owned()) << "a new instance is not listed";
    auto floor = Decor::getDefaultFloor();
    EXPECT_EQ(floor->id, 33);
    EXPECT_EQ(floor->png, Constants::SERVER_IMAGES + "decor/floor08.png");
    EXPECT_EQ(floor->category, DecorCategories::FLOORS);
    // Being a wall or a floor is decided by the category, and any ordinary one such as "rugs"
    // answers false.
    EXPECT_FALSE(Decor::parseServerData(parse(R"({"categoryName":"rugs"})"))->isWallFloor());
}

TEST_F(DecorRecords, GiftAndPurchaseCompletion) {
    // A gift is put together in steps. The message brings id, name, price and text under its own
    // key names, but neither category nor file name, so the art address can only be set by the
    // accept reply that follows.
    auto gift = Decor::parseMessageItem(parse(R"({"Item_ID":"17","Item_Name":"Lamp","cost":"25","Item_Desc":"warm"})"));
    gift->addAcceptGiftParams(parse(R"({"categoryName":"lights","filename":"Lamp_02"})"));
    EXPECT_EQ(gift->id, 17);
    EXPECT_EQ(gift->price, 25);
    EXPECT_EQ(gift->category, "lights");
    EXPECT_EQ(gift->swf, Constants::SERVER_DECOR + "lamp_02" + Constants::ART_EXTENSION);
    auto shop = Decor::parseServerData(parse(R"({"decorId":17,"name":"Lamp","cost_fcash":40,"level":3,"description":"d"})"));
    // Purchase data overwrites what the message set: the price goes from 25 to 40 and the
    // description from "warm" to "d".
    gift->addPurchaseData(*shop);
    EXPECT_EQ(gift->price, 40);
    EXPECT_EQ(gift->cost_fcash, 40);
    EXPECT_EQ(gift->level, 3);
    EXPECT_EQ(gift->description, "d");
}

} // namespace

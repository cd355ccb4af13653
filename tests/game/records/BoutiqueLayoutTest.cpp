// The boutique layout and its records: first loads, floor loads, and layouts
// that name floors the boutique has not, carry unset positions or hold the
// wrong types. Every value below is worked out by hand from the layout text.
#include "game/data/Decor.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserDecor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using game::UserBoutique;
using game::UserBoutiqueModel;
using game::UserDecor;

namespace {

// Each literal goes through here before it reaches the record. A text that isn't valid JSON is
// reported with its contents, then a default value is handed back so the caller can run on. The
// check is an EXPECT because gtest's ASSERT macros return without a value and so can't be used in
// a function that returns one.
rt::JsonValue parse(const std::string& text) {
    auto v = rt::JsonValue::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : rt::JsonValue();
}

// Order is preserved, so the comparisons built on this check the stacking or arrival order as well
// as which pieces are there.
std::vector<std::int64_t> idsOf(const std::vector<std::shared_ptr<UserDecor>>& pieces) {
    std::vector<std::int64_t> ids;
    for (const auto& p : pieces) ids.push_back(p->id);
    return ids;
}

std::vector<std::int64_t> idsOf(const std::vector<game::UserBoutiqueModelPtr>& models) {
    std::vector<std::int64_t> ids;
    for (const auto& m : models) ids.push_back(m->id);
    return ids;
}

// A decor entry: an article's keys and the owned piece's.
std::string piece(int decorId, const char* category, int userDecorId, int floor, const std::string& extra = "") {
    // `extra` is pasted in raw just before the closing brace, so it must be empty or start with a
    // comma. Left empty, the entry has no x_pos, y_pos, z_pos or scale key at all, which is a
    // different input from a key holding null.
    return R"({"decorId":)" + std::to_string(decorId) + R"(,"filename":"Art)" + std::to_string(decorId) +
           R"(","categoryName":")" + category + R"(","name":"N","cost_fcash":30,"level":0,"userDecorId":)" +
           std::to_string(userDecorId) + R"(,"floor":)" + std::to_string(floor) + extra + "}";
}

// Shared by the first two tests, so changing a value here shifts the expectations in both. It
// deliberately mixes quoted and bare numbers, nulls and the text "null". Its pieces lie on floors
// 2, 0, 2 and 1 while the entry floor is 2, so the inventory and the floor list must come out
// different.
const std::string kFirstLoad = R"({"visited":0,"firstVisitAnyBoutique":"1","boutique":{
    "id":"77","user_id":"4400","active":1,"visits":"12","daily_visits":3,"entry_floor":2,"floors":3,
    "decor":[)" + piece(48, "walls", 501, 2, R"(,"x_pos":0,"y_pos":0,"z_pos":0,"scale":null)") + "," +
                              piece(120, "rugs", 502, 0) + "," + piece(120, "rugs", 503, 2, R"(,"z_pos":5,"scale":-1.5)") + "," +
                              piece(131, "lights", 504, 1, R"(,"x_pos":10,"y_pos":20,"z_pos":1)") + R"(],
    "models":[
      {"id":31,"floor":2,"placed":"1","timestamp":"1700","items":null,"styles":"3,4,5,6,7,8,9,10,11,2","x_pos":400,"y_pos":260,"z_pos":5,"scale":null},
      {"id":32,"floor":2,"placed":"0","timestamp":0,"items":[{"Item_ID":1000,"Cat_Name":"DRESS_LONG","dressuplook_swf":"d.svart"},{"Item_ID":1008,"Cat_Name":"shoes","dressuplook_swf":"s.svart"}],"styles":null,"x_pos":"120.5","y_pos":250,"z_pos":2,"scale":-1.25},
      {"id":33,"floor":2,"placed":1,"timestamp":0,"items":"null","styles":null,"x_pos":600,"y_pos":250,"z_pos":9,"scale":2}
    ]}})";

TEST(BoutiqueLayout, AFirstLoadFillsTheHeadTheInventoryAndTheEntryFloorOnly) {
    UserBoutique b;
    b.parseServerData(parse(kFirstLoad));
    EXPECT_EQ(b.id, 77);
    EXPECT_EQ(b.user_id, "4400");
    EXPECT_TRUE(b.active) << "the number 1 counts as \"1\"";
    EXPECT_EQ(b.visits, 12);
    EXPECT_EQ(b.daily_visits, 3);
    EXPECT_FALSE(b.visited);
    EXPECT_TRUE(b.firstVisitAnyBoutique);
    EXPECT_TRUE(b.username.empty());

    // Floors 3, entry 2: slot 2 only.
    EXPECT_EQ(b.floorCount(), 3);
    EXPECT_EQ(b.entry_floor, 2);
    // The vector is indexed by floor number and slot 0 stands for no floor, so three floors need 3
    // + 1 = 4 slots.
    EXPECT_EQ(b.floors.size(), 4u);
    // Floor 0 and floor -1 are asked too: the query has to answer false for a number outside the
    // record instead of indexing with it.
    for (int f : {0, 1, 3, 4, -1}) EXPECT_FALSE(b.floor_loaded(f)) << f;
    ASSERT_TRUE(b.floor_loaded(2));

    // Two entries of decor 120 are one article with both pieces; the lamp of
    // floor 1 (not loaded) stays in the inventory only.
    ASSERT_TRUE(b.decors);
    // Four decor entries (48, 120, 120, 131) become three articles, because entries are grouped by
    // decorId while the pieces stay apart by userDecorId.
    ASSERT_EQ(b.decors->size(), 3u);
    auto rug = b.decors->at(120);
    ASSERT_EQ(rug->userDecors.size(), 2u);
    EXPECT_EQ(idsOf(rug->userDecors), (std::vector<std::int64_t>{502, 503}));
    // Compares pointers: the piece must lead back to the very article object that the inventory
    // holds, not to an equal copy.
    EXPECT_EQ(rug->userDecors[0]->decor(), rug);
    EXPECT_EQ(rug->category, "rugs");
    EXPECT_EQ(rug->userDecors[0]->floor, 0);
    EXPECT_EQ(b.decors->at(131)->userDecors[0]->floor, 1) << "kept as the server has it";
    // Piece 502 belongs to the same article as 503 but has floor 0, so it is missing here although
    // the inventory lists it.
    EXPECT_EQ(idsOf(b.get_decor_for_floor(2)), (std::vector<std::int64_t>{501, 503})) << "z 0, then z 5";
    EXPECT_EQ(b.decors->at(48)->userDecors[0]->scale, 1) << "a null scale is 1";
    EXPECT_EQ(rug->userDecors[1]->scale, -1.5);
    // Tested with isnan because NaN never equals itself, so an EXPECT_EQ against NaN would fail
    // even when the value is right.
    EXPECT_TRUE(std::isnan(rug->userDecors[0]->x_pos)) << "an unset position stays unset";

    // z 5, 2, 9 come out as 2, 5, 9 and are renumbered 0, 1, 2.
    auto models = b.get_models_for_floor(2);
    ASSERT_EQ(idsOf(models), (std::vector<std::int64_t>{32, 31, 33}));
    for (std::size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i]->z_pos, double(i));
    auto m32 = models[0], m31 = models[1], m33 = models[2];
    EXPECT_FALSE(m32->placed);
    EXPECT_TRUE(m33->placed) << "placed 1 counts as \"1\"";
    EXPECT_EQ(m32->item_ids(), "1000,1008");
    // The text says "DRESS_LONG"; the category is lower-cased while reading.
    EXPECT_EQ(m32->items[0]->category, "dress_long");
    EXPECT_EQ(m32->x_pos, 120.5);
    EXPECT_EQ(m32->scale, -1.25);
    EXPECT_EQ(m32->styles(), "1,1,25,1,1,1,1,1,1,1") << "null styles keep the default";
    EXPECT_EQ(m31->item_ids(), "") << "null items: the placeholder outfit";
    // The outfit holds two items although item_ids() is empty, so an empty id list must not be
    // taken to mean that there are no items.
    EXPECT_EQ(m31->items.size(), 2u);
    EXPECT_EQ(m31->styles(), "3,4,5,6,7,8,9,10,11,2");
    EXPECT_EQ(m31->scale, 1) << "a null scale is 1";
    EXPECT_EQ(m31->timestamp, 1700);
    EXPECT_EQ(m33->item_ids(), "") << "\"null\" items: the placeholder outfit";
    EXPECT_TRUE(b.floors[2]->both_models_visible() == false) << "the first model is set aside";
}

TEST(BoutiqueLayout, AFloorLoadFillsThatFloorAndAnEmptyModelListGivesOneDefaultModel) {
    UserBoutique b;
    b.parseServerData(parse(kFirstLoad));
    // Floor 3: its own rug, a piece of floor 1 that does not belong here, the
    // known piece 502 arriving again, and no models.
    const std::string floor3 = R"({"decor":[)" + piece(120, "rugs", 505, 3, R"(,"z_pos":1)") + "," +
                               piece(131, "lights", 506, 1) + "," + piece(120, "rugs", 502, 3, R"(,"z_pos":0)") +
                               R"(],"models":[]})";
    // The first load already counted floor 3 without filling it. This call fills that slot and
    // merges the pieces into the inventory the first load built.
    ASSERT_TRUE(b.add_floor_data(parse(floor3), 3));
    EXPECT_TRUE(b.floor_loaded(3));
    EXPECT_FALSE(b.floor_loaded(1));
    // Piece 502 was on floor 0 after the first load. The reply moves the known piece to floor 3,
    // where its z 0 puts it ahead of 505 with z 1, though 505 came first in the text.
    EXPECT_EQ(idsOf(b.get_decor_for_floor(3)), (std::vector<std::int64_t>{502, 505}));
    // 502 keeps its old place in the article's list and 505 is appended, so a repeated piece does
    // not reorder the inventory.
    EXPECT_EQ(idsOf(b.decors->at(120)->userDecors), (std::vector<std::int64_t>{502, 503, 505}))
        << "a piece sent twice is held once";
    // Piece 506 names floor 1, so it joins 504 in the inventory but is not put on floor 3, even
    // though it came in that floor's reply.
    EXPECT_EQ(b.decors->at(131)->userDecors.size(), 2u);
    EXPECT_EQ(b.decors->at(131)->userDecors[1]->floor, 1);

    auto models = b.get_models_for_floor(3);
    ASSERT_EQ(models.size(), 1u);
    const auto& m = *models[0];
    EXPECT_EQ(m.floor, 3);
    EXPECT_TRUE(m.placed);
    EXPECT_EQ(m.x_pos, 175);
    EXPECT_EQ(m.y_pos, 250);
    EXPECT_EQ(m.z_pos, 0);
    EXPECT_EQ(m.scale, 1.25);
    EXPECT_EQ(m.item_ids(), "");
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_EQ(m.items[0]->id, 0);
    EXPECT_EQ(m.items[1]->id, 411);
    EXPECT_EQ(m.styles(), "1,1,25,1,1,1,1,1,1,1");
    EXPECT_EQ(m.id, 0);

    // Floor 1 the same way, with a reply that has no decor key at all.
    ASSERT_TRUE(b.add_floor_data(parse(R"({"models":[{"id":9,"floor":1,"placed":"1","z_pos":0}]})"), 1));
    // A missing decor list leaves the floor empty of pieces. Piece 504, known since the first load
    // as standing on floor 1, is not placed by this reply either.
    EXPECT_TRUE(b.get_decor_for_floor(1).empty());
    EXPECT_EQ(idsOf(b.get_models_for_floor(1)), (std::vector<std::int64_t>{9}));
}

// Layouts that name floors out of range, or carry the wrong types: read
// without a crash, and the record never names a floor it has not.
TEST(BoutiqueLayout, MalformedLayoutsAreReadWithinTheFloorsTheBoutiqueHas) {
    struct Case {
        const char* why;
        std::string boutique; // the "boutique" object of a first load
        std::int64_t floors, entry;
    };
    // The last two columns follow from clamping: the floor count is held between 1 and MAX_FLOORS,
    // then the entry floor between 1 and that count. With 3 floors, entry 7 becomes 3 and entry 0
    // becomes 1; with 0 floors the count is raised to 1 and entry 1 fits.
    const Case cases[] = {
        {"entry floor past the top", R"({"floors":3,"entry_floor":7,"models":[]})", 3, 3},
        {"entry floor 0", R"({"floors":3,"entry_floor":0,"models":[]})", 3, 1},
        {"negative entry floor", R"({"floors":2,"entry_floor":-4,"models":[]})", 2, 1},
        {"no floors", R"({"floors":0,"entry_floor":1,"models":[]})", 1, 1},
        {"floors as text", R"({"floors":"two","entry_floor":"1","models":[]})", 1, 1},
        {"a billion floors", R"({"floors":1000000000,"entry_floor":5,"models":[]})", UserBoutique::MAX_FLOORS, 5},
        {"no models key", R"({"floors":2,"entry_floor":2})", 2, 2},
        {"models and decor of the wrong types", R"({"floors":2,"entry_floor":1,"models":{"id":3},"decor":"x"})", 2, 1},
        {"entries that are no objects", R"({"floors":1,"entry_floor":1,"models":[5,null],"decor":[7,"x",null]})", 1, 1},
        {"no boutique at all", "null", 1, 1},
    };
    for (const auto& c : cases) {
        UserBoutique b;
        b.parseServerData(parse(R"({"boutique":)" + c.boutique + "}"));
        EXPECT_EQ(b.floorCount(), c.floors) << c.why;
        EXPECT_EQ(b.entry_floor, c.entry) << c.why;
        // An ASSERT, since the lines below index into the models of this floor. A failure here
        // ends the whole test, so the later cases are not run.
        ASSERT_TRUE(b.floor_loaded(c.entry)) << c.why;
        auto models = b.get_models_for_floor(c.entry);
        // A missing models key, a wrong type and a list without a single object all end like an
        // empty list: one default model.
        ASSERT_EQ(models.size(), 1u) << c.why;
        EXPECT_EQ(models[0]->floor, c.entry) << c.why << ": the default model stands on the loaded floor";
        // The inventory exists and is empty even when there was no boutique object. That differs
        // from a null inventory, which is what the starting boutique has.
        EXPECT_TRUE(b.decors && b.decors->empty()) << c.why;
    }
}

TEST(BoutiqueLayout, EveryFloorIndexIsChecked) {
    UserBoutique b;
    b.parseServerData(parse(R"({"boutique":{"floors":2,"entry_floor":1,"decor":[)" +
                            piece(120, "rugs", 1, -3) + "," + piece(120, "rugs", 2, 9) + R"(],"models":[]}})"));
    auto rug = b.decors->at(120);
    EXPECT_EQ(rug->userDecors[0]->floor, 0) << "a negative floor is no floor: the piece is not placed";
    EXPECT_EQ(rug->userDecors[1]->floor, 9) << "kept, placed on no floor the record has";
    EXPECT_TRUE(b.get_decor_for_floor(1).empty());

    // Floor replies, models and pieces for floors the boutique has not.
    for (std::int64_t f : {0LL, 3LL, -1LL, 1'000'000'000'000LL})
        EXPECT_FALSE(b.add_floor_data(parse(R"({"decor":[],"models":[]})"), f)) << f;
    // Refused replies must not stretch the floor list to reach the number they name.
    EXPECT_EQ(b.floorCount(), 2);
    EXPECT_FALSE(b.floor_loaded(2));
    // Floor 2 is the case to watch: the boutique has it, but it was never loaded. Adding a model
    // needs a loaded floor, not just a number within the count.
    for (std::int64_t f : {0LL, 2LL, 3LL, -7LL}) {
        EXPECT_TRUE(b.get_decor_for_floor(f).empty()) << f;
        EXPECT_TRUE(b.get_models_for_floor(f).empty()) << f;
        EXPECT_FALSE(b.add_model(f)) << f;
    }
    auto stray = std::make_shared<UserDecor>();
    stray->floor = 5;
    // Floor 5 does not exist, so the add has nowhere to put the piece. The removal that follows
    // must cope with the same number, and the piece ends on floor 0.
    b.add_decor_to_floor(stray);
    b.remove_decor_from_floor(stray);
    EXPECT_EQ(stray->floor, 0);
    auto lost = std::make_shared<UserBoutiqueModel>();
    lost->floor = 2;
    // Updating a model on a floor that isn't loaded must not create the floor as a side effect, or
    // it would look loaded without its real contents.
    b.update_model(lost);
    EXPECT_FALSE(b.floor_loaded(2));
    // A record never read holds no floor until it gets one.
    UserBoutique empty;
    EXPECT_TRUE(empty.get_decor_for_floor(1).empty());
    // Even floor 1 is refused: a record that was only constructed has no floor slots until a first
    // load makes them.
    EXPECT_FALSE(empty.add_floor_data(parse("{}"), 1));
}

TEST(BoutiqueLayout, UnsetStackingOrdersSortAsZeroAndEqualOnesKeepTheirOrder) {
    UserBoutique b;
    b.parseServerData(parse(R"({"boutique":{"floors":1,"entry_floor":1,"decor":[)" +
                            piece(120, "rugs", 1, 1, R"(,"z_pos":2)") + "," + piece(120, "rugs", 2, 1) + "," +
                            piece(120, "rugs", 3, 1, R"(,"z_pos":-1)") + "," + piece(120, "rugs", 4, 1, R"(,"z_pos":null)") +
                            R"(],"models":[{"id":1,"z_pos":3},{"id":2},{"id":3,"z_pos":null},{"id":4,"z_pos":"x"}]}})"));
    // The orders are 2, unset, -1 and null for pieces 1 to 4, read as 2, 0, -1 and 0. Sorted, that
    // gives 3, then 2 and 4 in their order of arrival, then 1.
    EXPECT_EQ(idsOf(b.get_decor_for_floor(1)), (std::vector<std::int64_t>{3, 2, 4, 1}));
    // Models without a stacking order keep the new model's 0.
    EXPECT_EQ(idsOf(b.get_models_for_floor(1)), (std::vector<std::int64_t>{2, 3, 4, 1}));
    std::vector<game::UserBoutiqueModelPtr> list;
    // NaN compares false with everything, which breaks the ordering a standard sort requires, so
    // it has to count as 0. Ids 1, 2, 3 then carry 0, 1, -2 and come out as 3, 1, 2.
    for (double z : {std::nan(""), 1.0, -2.0}) {
        list.push_back(std::make_shared<UserBoutiqueModel>());
        list.back()->id = static_cast<std::int64_t>(list.size());
        list.back()->z_pos = z;
    }
    UserBoutique::sortModelsByZPos(list);
    EXPECT_EQ(idsOf(list), (std::vector<std::int64_t>{3, 1, 2}));
    // Sorting also renumbers: model 2 went in with z 1.0 and leaves with its index, 2.
    EXPECT_EQ(list[2]->z_pos, 2);
}

TEST(BoutiqueLayout, PiecesModelsAndFloorsChangeInPlace) {
    UserBoutique b;
    b.parseServerData(parse(R"({"boutique":{"floors":2,"entry_floor":2,"decor":[)" + piece(120, "rugs", 1, 2) + "," +
                            piece(120, "rugs", 2, 2) + R"(],"models":[{"id":5,"floor":2,"placed":"1"}]}})"));
    auto rug = b.decors->at(120);
    auto one = rug->userDecors[0], two = rug->userDecors[1];
    b.remove_decor_from_floor(two);
    EXPECT_EQ(idsOf(b.get_decor_for_floor(2)), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(two->floor, 0);
    EXPECT_EQ(rug->userDecors.size(), 2u) << "still one of the article's instances";
    // Removing the piece again, now that its floor is 0, must leave the floor's other piece alone.
    b.remove_decor_from_floor(two);
    EXPECT_EQ(idsOf(b.get_decor_for_floor(2)), (std::vector<std::int64_t>{1}));
    // The piece's own floor field tells add_decor_to_floor where to put it. Removal reset that
    // field to 0, so it has to be set before the add.
    two->floor = 2;
    b.add_decor_to_floor(two);
    b.add_decor_to_floor(two);
    EXPECT_EQ(idsOf(b.get_decor_for_floor(2)), (std::vector<std::int64_t>{1, 2}));

    // A second model, and a model saved from elsewhere, each on the floor once.
    auto floor = b.floors[2];
    EXPECT_FALSE(floor->second_model());
    // The new model is already on the floor when it is returned; initAsSecondModel then only gives
    // it its place beside the first.
    auto second = b.add_model(2);
    ASSERT_TRUE(second);
    second->initAsSecondModel();
    EXPECT_EQ(floor->second_model(), second);
    EXPECT_EQ(second->x_pos, 550);
    EXPECT_EQ(second->z_pos, 1);
    EXPECT_EQ(second->scale, 1.25);
    EXPECT_TRUE(floor->both_models_visible());
    // The floor shares this object, so the change shows at once, before update_model is called.
    second->placed = false;
    EXPECT_FALSE(floor->both_models_visible());
    b.update_model(second);
    auto saved = std::make_shared<UserBoutiqueModel>();
    saved->floor = 2;
    b.update_model(saved);
    b.update_model(saved);
    // The loaded model, the added one and `saved`. Updating a model that is already there, as done
    // with `second` and the second time with `saved`, adds no entry.
    EXPECT_EQ(floor->models.size(), 3u);
    game::UserBoutiqueFloor bare;
    EXPECT_FALSE(bare.both_models_visible());
    // The floor has no model yet, so the one set as second lands at index 0 and answers as the
    // first.
    bare.set_second_model(saved);
    EXPECT_EQ(bare.model(), saved) << "written past the end, it is appended";

    // Another floor on a boutique of two: floor 3 with one model standing on it.
    b.add_floor();
    EXPECT_EQ(b.floorCount(), 3);
    // A floor added this way counts as loaded immediately and gets its default model, so no floor
    // reply is needed before using it.
    ASSERT_TRUE(b.floor_loaded(3));
    auto models = b.get_models_for_floor(3);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0]->floor, 3);
    EXPECT_EQ(models[0]->item_ids(), "");

    // The starting boutique: one empty floor, no inventory.
    auto start = UserBoutique::get_starting_boutique();
    EXPECT_EQ(start->floorCount(), 1);
    EXPECT_TRUE(start->floor_loaded(1));
    // Unlike an added floor or an empty models list in a reply, the starting floor gets no default
    // model.
    EXPECT_TRUE(start->floors[1]->models.empty());
    // The inventory pointer is null here, so code that may be given a starting boutique must test
    // it before looking up an article.
    EXPECT_FALSE(start->decors);
}

} // namespace

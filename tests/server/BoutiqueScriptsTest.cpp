// Player boutiques: layouts, floors, decor, models, launch, visits.

#include "tests/server/TestServer.h"

namespace svs::test {
namespace {

// GoogleTest builds a new fixture object for each test, so every test has its own TestServer
// member and registers Zoe again in SetUp. The helpers take the caller separately from the owner,
// which lets one test act as owner, visitor and stranger in turn.
class BoutiqueScripts : public ::testing::Test {
protected:
    void SetUp() override { s.guest(p, "Zoe"); }
    // A caller that passes its own extra fields replaces the default map as a whole, so
    // initial_load must then be named again. The owner is written last and wins over an owner_id
    // in extra.
    json layout(const std::string& who, const std::string& owner, Form extra = {{"initial_load", "true"}}) {
        extra["owner_id"] = owner;
        return s.envelope(S("get_user_boutique.php"), s.with(who, extra));
    }
    // The body is the raw picture and not a form, so the entry floor and the caller's identity
    // travel in the query string.
    httplib::Result launch(const std::string& who, const std::string& floor, const std::string& body) {
        return s.client->Post(("/testing/protected/services_ipad/launch_my_boutique.php?entry_floor=" + floor + "&" +
                               s.identQuery(who))
                                  .c_str(),
                              body, "application/octet-stream");
    }
    // Returns the id as text because form fields are strings. If the purchase is refused and no id
    // comes back, get<int>() throws on the null value and the test fails here, before a wrong id
    // can be used.
    std::string piece(const std::string& who, const std::string& decor = "100") {
        json r = s.envelope(S("buy_decor.php"), s.with(who, {{"decor_id", decor}}));
        return std::to_string(r["data"]["userDecorIds"][0].get<int>());
    }
    TestServer s;
    // The same string identifies the caller and serves as owner_id, so layout(p, p) is a player
    // loading its own boutique.
    std::string p = "8080";
    std::string house = "100000000001001"; // three floors
};

TEST_F(BoutiqueScripts, OwnBoutiqueIsMadeWhenFirstOpened) {
    EXPECT_EQ(s.userData(p)["hasBoutique"], false);
    // Loading the layout is what creates the boutique: hasBoutique turns from false to true with
    // no other call in between. Several tests below call layout(p, p) just for this effect.
    json d = layout(p, p);
    ASSERT_EQ(d["status"], 0);
    json b = d["data"]["boutique"];
    EXPECT_EQ(b["floors"], 1);
    EXPECT_EQ(b["entry_floor"], 1);
    // The flag is text here, while hasBoutique is a JSON boolean. The JSON comparison is strict
    // about types, so a number 0 would not match.
    EXPECT_EQ(b["active"], "0");
    EXPECT_EQ(b["user_id"], p);
    // A JSON null also counts as empty(), so is_array() is needed to tell an empty list from a
    // missing one.
    EXPECT_TRUE(b["models"].is_array() && b["models"].empty());
    EXPECT_EQ(s.userData(p)["hasBoutique"], true);
}

TEST_F(BoutiqueScripts, VisitingAnotherPlayersBoutique) {
    json first = layout(p, house);
    ASSERT_EQ(first["status"], 0);
    EXPECT_EQ(first["data"]["visited"], false);
    EXPECT_EQ(first["data"]["firstVisitAnyBoutique"], true);
    json b = first["data"]["boutique"];
    EXPECT_EQ(b["floors"], 3);
    EXPECT_EQ(b["active"], "1");
    // An initial load mixes two sets of decor: the inventory, marked as floor 0, and the pieces
    // standing on the entry floor. The flag shows that at least one inventory piece was in the
    // list.
    bool inventory = false;
    for (const auto& d : b["decor"]) {
        EXPECT_TRUE(d["floor"] == 0 || d["floor"] == 1);
        inventory |= d["floor"] == 0;
        for (const char* key : {"decorId", "filename", "categoryName", "userDecorId", "x_pos", "y_pos", "z_pos", "scale"})
            EXPECT_TRUE(d.contains(key)) << key;
    }
    EXPECT_TRUE(inventory);
    ASSERT_EQ(b["models"].size(), 1u);
    for (const char* key : {"id", "floor", "placed", "timestamp", "items", "styles", "x_pos", "y_pos", "z_pos", "scale"})
        EXPECT_TRUE(b["models"][0].contains(key)) << key;
    EXPECT_EQ(b["models"][0]["placed"], "1");
    EXPECT_TRUE(b["models"][0]["items"][0].contains("Cat_Name"));

    // The first load was remembered for this visitor, so both flags flip on the second.
    json again = layout(p, house);
    EXPECT_EQ(again["data"]["visited"], true);
    EXPECT_EQ(again["data"]["firstVisitAnyBoutique"], false);

    // A load of a single floor returns that floor's decor without the inventory, and it leaves out
    // the visit flags of an initial load.
    json floor2 = layout(p, house, {{"initial_load", "false"}, {"level", "2"}});
    ASSERT_EQ(floor2["status"], 0);
    EXPECT_FALSE(floor2["data"].contains("visited"));
    for (const auto& d : floor2["data"]["boutique"]["decor"]) EXPECT_EQ(d["floor"], 2);
    EXPECT_EQ(floor2["data"]["boutique"]["models"][0]["floor"], 2);

    // The house has three floors, so level 4 is out of range. Leaving level out of a floor load is
    // a malformed request, and an unknown owner has a status of its own.
    EXPECT_EQ(layout(p, house, {{"initial_load", "false"}, {"level", "4"}})["status"], -1084);
    EXPECT_EQ(layout(p, house, {{"initial_load", "false"}})["status"], -1);
    EXPECT_EQ(layout(p, "nobody")["status"], -1030);
    // This player exists but has not loaded its own layout. A visitor's load does not create the
    // boutique on the owner's behalf.
    s.guest("8181");
    EXPECT_EQ(layout(p, "8181")["status"], -1085) << "that player never opened a boutique";
}

TEST_F(BoutiqueScripts, BuyingFloors) {
    EXPECT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), -1085);
    layout(p, p);
    EXPECT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), 0);
    EXPECT_EQ(layout(p, p)["data"]["boutique"]["floors"], 2);
    // The guest starts with 2000 coins and a floor costs 500, so one purchase leaves 1500 and the
    // next three bring the balance to 0.
    EXPECT_EQ(s.coins(p), 1500);
    ASSERT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), 0);
    ASSERT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), 0);
    ASSERT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), 0);
    EXPECT_EQ(s.status(S("buy_my_boutique_floor.php"), s.ident(p)), -1032) << "four floors took all 2000";
    // One floor from creation plus four bought makes five; the refused purchase added none.
    EXPECT_EQ(layout(p, p)["data"]["boutique"]["floors"], 5);
}

TEST_F(BoutiqueScripts, PlacingDecor) {
    layout(p, p);
    // The layout call above gave the player one floor, so floor 1 is valid below and floor 2 is
    // not. The other guest buys a piece without having opened a boutique.
    std::string mine = piece(p);
    std::string theirs = piece(s.guest("8282"));
    // y_pos is "NaN" in every call, so the one accepted call also shows how a coordinate that is
    // not a number is stored.
    auto position = [&](const std::string& id, const std::string& floor, const std::string& scale) {
        return s.status(S("position_decor.php"), s.with(p, {{"user_decor_id", id}, {"floor", floor}, {"scale", scale},
                                                           {"x_pos", "120.5"}, {"y_pos", "NaN"}, {"z_pos", "3"}}));
    };
    // Each refused call has one thing wrong: the piece's owner, then the floor, then the scale.
    // Zero and non-numeric scales are refused, but a negative one is accepted.
    EXPECT_EQ(position(theirs, "1", "1"), -1083);
    EXPECT_EQ(position(mine, "2", "1"), -1084);
    EXPECT_EQ(position(mine, "1", "0"), -1);
    EXPECT_EQ(position(mine, "1", "abc"), -1);
    EXPECT_EQ(position(mine, "1", "-1.25"), 0);
    // placed starts as null and stays so if the piece is not in the list, which the assertion
    // below catches before its fields are read.
    json placed, own = layout(p, p);
    for (const auto& d : own["data"]["boutique"]["decor"])
        if (std::to_string(d["userDecorId"].get<int>()) == mine) placed = d;
    ASSERT_FALSE(placed.is_null());
    EXPECT_EQ(placed["floor"], 1);
    EXPECT_EQ(placed["scale"], -1.25);
    EXPECT_EQ(placed["x_pos"], 120.5);
    // "NaN" is accepted as "no value" and comes back as null instead of failing the request.
    EXPECT_TRUE(placed["y_pos"].is_null());
    EXPECT_EQ(s.status(S("remove_decor.php"), s.with(p, {{"user_decor_id", theirs}})), -1083);
    EXPECT_EQ(s.status(S("remove_decor.php"), s.with(p, {{"user_decor_id", mine}})), 0);
    // A floor load leaves out the inventory, so an empty list means that the piece no longer
    // stands on floor 1.
    json floor1 = layout(p, p, {{"initial_load", "false"}, {"level", "1"}})["data"]["boutique"];
    EXPECT_TRUE(floor1["decor"].empty());
}

TEST_F(BoutiqueScripts, SavingModels) {
    // The default styles hold ten values; a shorter list is refused below. Model id "0" asks for a
    // new record, any other id names a stored one.
    auto save = [&](const std::string& model, const std::string& floor, const std::string& items,
                    const std::string& styles = "1,1,25,1,1,1,1,1,1,1") {
        return s.envelope(S("update_my_boutique_model.php"),
                          s.with(p, {{"model_id", model}, {"floor", floor}, {"placed", "1"}, {"scale", "1.25"},
                                     {"x_pos", "175"}, {"y_pos", "250"}, {"z_pos", "0"}, {"items", items},
                                     {"styles", styles}}));
    };
    json created = save("0", "1", "");
    ASSERT_EQ(created["status"], 0) << "saved from the dressing room before any layout load";
    std::string id = std::to_string(created["data"]["newModelId"].get<int>());
    EXPECT_EQ(save(id, "1", "1000,1008,1200")["status"], 0);
    // An update returns no newModelId. It also replaces the outfit: the three items saved before
    // are now just item 1000, which the size check below relies on.
    EXPECT_FALSE(save(id, "1", "1000")["data"].contains("newModelId"));
    EXPECT_EQ(save(id, "2", "1000")["status"], -1084);
    EXPECT_EQ(save("1", "1", "1000")["status"], -1082) << "a house player's model";
    // A list with a non-number, an item id that does not exist and a styles list of two values are
    // all refused as malformed fields.
    EXPECT_EQ(save(id, "1", "1000,x")["status"], -1);
    EXPECT_EQ(save(id, "1", "999999")["status"], -1);
    EXPECT_EQ(save(id, "1", "1000", "1,2")["status"], -1);
    json models = layout(p, p)["data"]["boutique"]["models"];
    // The refused saves neither added a model nor touched this one.
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(std::to_string(models[0]["id"].get<int>()), id);
    ASSERT_EQ(models[0]["items"].size(), 1u);
    EXPECT_EQ(save(id, "1", "")["status"], 0);
    // An empty items field is a valid save and reads back as null, not as an empty list.
    EXPECT_TRUE(layout(p, p)["data"]["boutique"]["models"][0]["items"].is_null()) << "the placeholder outfit";
}

// The dressing room sends its model, a new record without a floor, after
// every change: it is answered without an error and stands in no boutique;
// a model of the boutique still needs a floor the player owns.
TEST_F(BoutiqueScripts, TheDressingRoomsModelIsAnsweredAndStoredNowhere) {
    auto save = [&](const std::string& model, const std::string& floor, const std::string& items) {
        return s.envelope(S("update_my_boutique_model.php"),
                          s.with(p, {{"model_id", model}, {"floor", floor}, {"placed", "1"}, {"scale", "1.25"},
                                     {"x_pos", "175"}, {"y_pos", "250"}, {"z_pos", "0"}, {"items", items},
                                     {"styles", "3,1,25,1,1,1,2,1,1,1"}}));
    };
    json answer = save("0", "0", "1000,411");
    EXPECT_EQ(answer["status"], 0);
    EXPECT_FALSE(answer["data"].contains("newModelId")) << "it stays a record of the dressing room";
    EXPECT_EQ(save("0", "0", "")["status"], 0) << "the placeholder outfit";
    EXPECT_EQ(save("0", "0", "999999")["status"], -1) << "items are still checked";
    // Two saves were accepted above, yet neither left a model behind.
    EXPECT_TRUE(layout(p, p)["data"]["boutique"]["models"].empty());
    // The id is still "0"; floor 1 is what makes the server store the model and return its id.
    // Floor 0 is accepted only together with id 0, as the next check shows.
    json made = save("0", "1", "1000");
    ASSERT_EQ(made["status"], 0);
    EXPECT_EQ(save(std::to_string(made["data"]["newModelId"].get<int>()), "0", "1000")["status"], -1084)
        << "a boutique model taken to floor 0";
    EXPECT_EQ(layout(p, p)["data"]["boutique"]["models"].size(), 1u);
}

TEST_F(BoutiqueScripts, LaunchingAndOpening) {
    EXPECT_EQ(json::parse(launch(p, "1", tinyPng(120, 77))->body)["status"], -1085);
    layout(p, p);
    // The new boutique has one floor, so it cannot be entered on floor 2.
    EXPECT_EQ(json::parse(launch(p, "2", tinyPng(120, 77))->body)["status"], -1084);
    EXPECT_EQ(json::parse(launch(p, "1", "garbage")->body)["status"], -1);
    // The refused attempts did not use up the launch. The same request sent again gets -1081,
    // because a boutique is launched once.
    EXPECT_EQ(json::parse(launch(p, "1", tinyPng(120, 77))->body)["status"], 0);
    EXPECT_EQ(json::parse(launch(p, "1", tinyPng(120, 77))->body)["status"], -1081);
    EXPECT_EQ(layout(p, p)["data"]["boutique"]["active"], "1");
    EXPECT_EQ(s.userData(p)["hasActiveBoutique"], "1");
    // The picture is served under the player's key with exactly the bytes that were uploaded.
    EXPECT_EQ(s.get("/testing/images/my_boutique_thumbs/" + p + ".png")->body, tinyPng(120, 77));
    EXPECT_EQ(s.get("/testing/images/my_boutique_thumbs/nobody.png")->status, 404);

    s.guest("8383");
    EXPECT_EQ(s.status(S("set_boutique_active.php"), s.ident("8383")), -1085);
    layout("8383", "8383");
    // This is a second way to become active, without a picture. It too needs the boutique to exist
    // first.
    EXPECT_EQ(s.status(S("set_boutique_active.php"), s.ident("8383")), 0);
    EXPECT_EQ(s.userData("8383")["hasActiveBoutique"], "1");
}

TEST_F(BoutiqueScripts, FloorVisitsAreCounted) {
    auto visit = [&](const std::string& who, const std::string& owner, const std::string& level) {
        return s.envelope(S("visit_my_boutique_level.php"), s.with(who, {{"owner_id", owner}, {"level", level}}));
    };
    // The answer is the count for one floor, not for the boutique. The same visitor counts again
    // on each call, so floor 1 goes to 2 while floor 2 starts at 1.
    EXPECT_EQ(visit(p, house, "1")["data"]["visits"], 1);
    EXPECT_EQ(visit(p, house, "1")["data"]["visits"], 2);
    EXPECT_EQ(visit(p, house, "2")["data"]["visits"], 1);
    EXPECT_EQ(visit(house, house, "1")["data"]["visits"], 2) << "the owner's own views are not visits";
    EXPECT_EQ(visit(p, house, "4")["status"], -1084);
    // An unknown owner gets -1085 here, where the layout script answers -1030.
    EXPECT_EQ(visit(p, "nobody", "1")["status"], -1085);
    // Two visits to floor 1 and one to floor 2 make 3. Loading the layout adds nothing: the second
    // load still reports 3.
    EXPECT_EQ(layout(p, house)["data"]["boutique"]["visits"], 3);
    EXPECT_EQ(layout(p, house)["data"]["boutique"]["daily_visits"], 3);
    // The caller has visited others but never opened a boutique of its own.
    EXPECT_EQ(s.status(S("get_boutique_earnings.php"), s.ident(p)), -1085);
}

// The ids a caller sends name its own decor and models; another player's
// are refused and left as they were. Reading another's boutique is a visit.
TEST_F(BoutiqueScripts, PeerIdsAreCheckedAgainstTheCallersOwnData) {
    std::string other = s.guest("8282", "Ada");
    // Both boutiques must exist with a floor 1. Otherwise the refusals below could come from a
    // missing boutique and not from the id.
    layout(p, p);
    layout(other, other);
    std::string theirs = piece(other);
    ASSERT_EQ(s.status(S("position_decor.php"), s.with(other, {{"user_decor_id", theirs}, {"floor", "1"}, {"scale", "1"},
                                                              {"x_pos", "10"}, {"y_pos", "20"}, {"z_pos", "0"}})),
              0);
    json made = s.envelope(S("update_my_boutique_model.php"),
                           s.with(other, {{"model_id", "0"}, {"floor", "1"}, {"placed", "1"}, {"scale", "1.25"},
                                          {"x_pos", "175"}, {"y_pos", "250"}, {"z_pos", "0"}, {"items", "1000"},
                                          {"styles", "1,1,25,1,1,1,1,1,1,1"}}));
    ASSERT_EQ(made["status"], 0);
    std::string theirModel = std::to_string(made["data"]["newModelId"].get<int>());
    // Read by the owner once a piece and a model are in place. It covers the visit counts too, so
    // the later comparison also shows that refused calls count no visit.
    json before = layout(other, other)["data"]["boutique"];

    struct Case {
        const char* script;
        Form fields;
        int status;
    };
    // The changes sent differ from what is stored, such as scale 2 against 1 and styles of all 2,
    // so a write that slipped through would show. An owner id that is well formed but unknown gets
    // -1030; one with quotes or slashes is refused as a field with -1.
    const std::vector<Case> refused = {
        {"position_decor.php",
         {{"user_decor_id", theirs}, {"floor", "0"}, {"scale", "2"}, {"x_pos", "1"}, {"y_pos", "1"}, {"z_pos", "1"}},
         -1083},
        {"remove_decor.php", {{"user_decor_id", theirs}}, -1083},
        {"update_my_boutique_model.php",
         {{"model_id", theirModel}, {"floor", "1"}, {"placed", "0"}, {"scale", "3"}, {"x_pos", "1"}, {"y_pos", "1"},
          {"z_pos", "1"}, {"items", ""}, {"styles", "2,2,2,2,2,2,2,2,2,2"}},
         -1082},
        {"get_user_boutique.php", {{"owner_id", "nobody"}, {"initial_load", "true"}}, -1030},
        {"get_user_boutique.php", {{"owner_id", "8282' OR '1'='1"}, {"initial_load", "true"}}, -1},
        {"visit_my_boutique_level.php", {{"owner_id", "../8282"}, {"level", "1"}}, -1},
    };
    for (const auto& c : refused) EXPECT_EQ(s.status(S(c.script), s.with(p, c.fields)), c.status) << c.script;
    EXPECT_EQ(layout(other, other)["data"]["boutique"], before) << "the other player's boutique is as it was";

    // A new model goes into the caller's own boutique only.
    json mine = s.envelope(S("update_my_boutique_model.php"),
                           s.with(p, {{"model_id", "0"}, {"floor", "1"}, {"placed", "1"}, {"scale", "1.25"},
                                      {"x_pos", "175"}, {"y_pos", "250"}, {"z_pos", "0"}, {"items", ""},
                                      {"styles", "1,1,25,1,1,1,1,1,1,1"}}));
    ASSERT_EQ(mine["status"], 0);
    EXPECT_EQ(layout(p, p)["data"]["boutique"]["models"].size(), 1u);
    EXPECT_EQ(layout(other, other)["data"]["boutique"]["models"], before["models"]);

    // Reading another's boutique and a floor of it is allowed and changes nothing of theirs but its visits.
    json visit = layout(p, other);
    ASSERT_EQ(visit["status"], 0);
    // The decor alone is compared because visits may change. A visitor sees the same list as the
    // owner.
    EXPECT_EQ(visit["data"]["boutique"]["decor"], before["decor"]);
    EXPECT_EQ(layout(p, other, {{"initial_load", "false"}, {"level", "1"}})["status"], 0);
    // The count is 1, so the two layout loads before it did not count as visits to the floor.
    EXPECT_EQ(s.envelope(S("visit_my_boutique_level.php"), s.with(p, {{"owner_id", other}, {"level", "1"}}))["data"]["visits"], 1);
    EXPECT_EQ(layout(other, other)["data"]["boutique"]["decor"], before["decor"]);
}

} // namespace
} // namespace svs::test

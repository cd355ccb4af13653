// The boutique requests against a loopback server: what each posts, and
// what each of its replies leaves in the player's state, the records and
// the alerts. Alerts that name an id or a floor name the one sent.
#include "tests/game/data/PlayerRequestsFixture.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/Errors.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserData.h"
#include "rt/display/BitmapData.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"

#include <cmath>
#include <functional>
#include <optional>

using game::Constants;
using game::DataManager;
using game::UserBoutique;

namespace {

// The alert expected wherever a case below pairs status -9999 with an alert.
const std::string kSession = game::Errors::SESSION_EXPIRED_TEXT;

// A first load of the player's own boutique: two floors, floor 1 loaded
// with a rug placed on it and a lamp in the inventory.
const char* kLayout = R"({"status":0,"data":{"visited":true,"firstVisitAnyBoutique":false,"boutique":{
    "id":5,"user_id":"u1","active":"0","visits":4,"daily_visits":1,"entry_floor":1,"floors":2,
    "decor":[{"decorId":120,"filename":"Rug01","categoryName":"rugs","userDecorId":41,"floor":1,"x_pos":300,"y_pos":400,"z_pos":0,"scale":1},
             {"decorId":131,"filename":"light04","categoryName":"lights","userDecorId":42,"floor":0,"x_pos":null,"y_pos":null,"z_pos":null,"scale":null}],
    "models":[{"id":8,"floor":1,"placed":"1","timestamp":0,"items":null,"styles":null,"x_pos":175,"y_pos":250,"z_pos":0,"scale":1.25}]}}})";

// Gives the tests one step that sets a reply, sends a request and waits for it to be handled, so
// each case can check fields, state and alerts straight afterwards.
class BoutiqueRequests : public gametest::PlayerRequestsFixture {
protected:
    void SetUp() override {
        PlayerRequestsFixture::SetUp();
        // Some replies make the client ask for its balances. This answer carries no figures, so
        // the tests can count those requests without new balances coming in.
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
    }
    // Sends one request and waits until the server has seen it and its reply was handled.
    void answered(const std::string& script, const std::string& reply, const std::function<void()>& send) {
        // The reply is in place before the request goes out, and it stays for later requests to
        // the same script until another is set.
        server.reply(svc(script), {200, reply});
        std::size_t before = countOf(script);
        // Leaves only the alerts of this request for the caller to compare.
        alerts.clear();
        send();
        ASSERT_TRUE(waitFor([&] { return countOf(script) == before + 1; })) << script;
        // The count rises when the server sees the request, which is before the client has handled
        // the reply, so the loop runs on a little.
        settle();
    }
    // Needs at least one recorded request for the script, since back() on an empty list is
    // undefined.
    svtest::RecordedRequest last(const std::string& script) const { return requestsTo(script).back(); }
    game::UserBoutiquePtr ownLayout() {
        game::UserBoutiquePtr got;
        answered("get_user_boutique.php", kLayout, [&] {
            dm->get_user_boutique(true, [&](const game::UserBoutiquePtr& b) { got = b; });
        });
        // Stays null when the success callback did not run, which is why callers assert it before
        // use.
        return got;
    }
};

// Goes through the three uses of one script: the player's own layout replaces the one held, a
// visit only hands its layout to the caller, and a floor load fills the boutique object passed in.
TEST_F(BoutiqueRequests, LayoutsOfTheOwnBoutiqueOfAVisitAndOfOneMoreFloor) {
    // The player's own: kept with its inventory, then handed on.
    auto own = ownLayout();
    ASSERT_TRUE(own);
    auto first = last("get_user_boutique.php");
    EXPECT_EQ(field(first, "owner_id"), "u1");
    EXPECT_EQ(field(first, "initial_load"), "true");
    EXPECT_EQ(ud->boutique, own);
    // 131 is the lamp, which has no position in the layout but is owned all the same.
    EXPECT_TRUE(ud->owns_decor_id(131));
    // The inventory is keyed by decorId (120), not by the piece's userDecorId (41), and shares its
    // entry with the layout.
    EXPECT_EQ(ud->decor_inventory.at(120), own->decors->at(120));

    // A visit: always a first load; the player's own stays.
    game::UserBoutiquePtr visited;
    answered("get_user_boutique.php", kLayout, [&] {
        dm->visit_user_boutique("friend 9&x", [&](const game::UserBoutiquePtr& b) { visited = b; });
    });
    ASSERT_TRUE(visited);
    EXPECT_NE(visited, own);
    EXPECT_EQ(ud->boutique, own);
    // The space and the ampersand show that the id comes through the request's encoding unchanged.
    EXPECT_EQ(field(last("get_user_boutique.php"), "owner_id"), "friend 9&x");
    EXPECT_EQ(field(last("get_user_boutique.php"), "initial_load"), "true");

    // One more floor, and the replies that fill none.
    struct Case {
        std::int64_t level;
        const char* reply;
        // success says which callback is expected, loaded whether floor 2 counts as loaded
        // afterwards.
        bool success, loaded;
    };
    // The second case has status 0 but asks for floor 3 of a boutique with two floors, so it must
    // end in the failure callback.
    const Case cases[] = {
        {2, R"({"status":0,"data":{"boutique":{"decor":[],"models":[]}}})", true, true},
        {3, R"({"status":0,"data":{"boutique":{"decor":[],"models":[]}}})", false, false},
        {2, R"({"status":-1084,"message":"no such floor"})", false, false},
        {2, R"({"status":-9999})", false, false},
    };
    for (const auto& c : cases) {
        // A new boutique for each case, so a floor filled by the first cannot pass for loaded in
        // the later ones.
        auto b = std::make_shared<UserBoutique>();
        b->parseServerData(rt::JsonValue::parse(R"({"boutique":{"floors":2,"entry_floor":1,"models":[]}})").value());
        int ok = 0, failed = 0;
        answered("get_user_boutique.php", c.reply, [&] {
            dm->load_user_boutique_floor("u1", c.level, b, [&] { ++ok; }, [&] { ++failed; });
        });
        auto r = last("get_user_boutique.php");
        EXPECT_EQ(field(r, "initial_load"), "false");
        EXPECT_EQ(field(r, "level"), std::to_string(c.level));
        EXPECT_EQ(ok, c.success ? 1 : 0) << c.reply;
        EXPECT_EQ(failed, c.success ? 0 : 1) << c.reply;
        EXPECT_EQ(b->floor_loaded(2), c.loaded) << c.reply;
        // Even the expired session, status -9999, raises no alert when a floor is loaded.
        EXPECT_TRUE(alerts.empty()) << c.reply;
    }

    // A refused first load: the failure only, the layout held stays.
    int failed = 0;
    answered("get_user_boutique.php", R"({"status":-1085})", [&] { dm->get_user_boutique(true, {}, [&] { ++failed; }); });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ud->boutique, own);
}

// Only status 0 runs the acceptance callback. The balances are asked for after a purchase and also
// after -1032, where the player is told to get more cash, but not after the other failures.
TEST_F(BoutiqueRequests, AnotherFloorIsAcceptedOnlyByTheServer) {
    struct Case {
        const char* reply;
        int accepted;
        std::vector<std::string> popups, alerts;
        std::size_t balanceRequests;
    };
    const std::vector<Case> cases = {
        {R"({"status":0,"data":{"floors":2}})", 1, {}, {}, 1},
        {R"({"status":-1032})", 0, {"need_more_cash"}, {}, 1},
        {R"({"status":-9999})", 0, {}, {kSession}, 0},
        {R"({"status":-1084})", 0, {}, {}, 0},
        {"<html>", 0, {}, {}, 0},
    };
    for (const auto& c : cases) {
        game::Pop_Up::resetForTests();
        int accepted = 0;
        std::size_t balances = countOf("get_user_balances.php");
        answered("buy_my_boutique_floor.php", c.reply, [&] { dm->buy_my_boutique_floor([&] { ++accepted; }); });
        // The balance request starts only after the purchase reply has been handled, so it gets
        // time of its own to reach the server.
        settle();
        EXPECT_EQ(accepted, c.accepted) << c.reply;
        EXPECT_EQ(popups(), c.popups) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        EXPECT_EQ(countOf("get_user_balances.php") - balances, c.balanceRequests) << c.reply;
        // Every answer, the unreadable one included, must clear this flag, or the player could not
        // try again.
        EXPECT_FALSE(dm->buyingFloor());
    }
    // A second tap while the first is on its way sends nothing.
    server.reply(svc("buy_my_boutique_floor.php"), {200, R"({"status":0})", "text/plain", 200});
    std::size_t sent = countOf("buy_my_boutique_floor.php");
    int accepted = 0;
    dm->buy_my_boutique_floor([&] { ++accepted; });
    dm->buy_my_boutique_floor([&] { ++accepted; });
    ASSERT_TRUE(waitFor([&] { return accepted > 0; }));
    // The longer wait gives a second request time to show up, which the two counts below would
    // then reveal.
    settle(400);
    EXPECT_EQ(countOf("buy_my_boutique_floor.php"), sent + 1);
    EXPECT_EQ(accepted, 1);
}

// Position saves are built from the piece as it stands in memory, so the test changes the rug and
// the lamp locally and reads the posted fields. Removal works the other way round: the piece
// changes only after the server has agreed.
TEST_F(BoutiqueRequests, DecorSavesSendTheirPieceAndNeverNaN) {
    auto own = ownLayout();
    ASSERT_TRUE(own);
    // decors is keyed by decorId, and each entry holds the player's own pieces of that decor.
    auto rug = own->decors->at(120)->userDecors[0];
    rug->floor = 2;
    rug->scale = -1.25;
    rug->x_pos = 120.5;
    rug->z_pos = 3;
    answered("position_decor.php", R"({"status":0})", [&] { dm->position_decor(rug); });
    auto r = last("position_decor.php");
    // The piece is named by its userDecorId, 41, since a player may own several of decor 120.
    EXPECT_EQ(field(r, "user_decor_id"), "41");
    EXPECT_EQ(field(r, "floor"), "2");
    EXPECT_EQ(field(r, "scale"), "-1.25");
    EXPECT_EQ(field(r, "x_pos"), "120.5");
    // y_pos was not touched above, so this is the 400 of the layout.
    EXPECT_EQ(field(r, "y_pos"), "400");
    EXPECT_EQ(field(r, "z_pos"), "3");
    // The lamp's position was never set: it goes as 0.
    auto lamp = own->decors->at(131)->userDecors[0];
    lamp->floor = 1;
    answered("position_decor.php", R"({"status":0})", [&] { dm->position_decor(lamp); });
    r = last("position_decor.php");
    for (const char* f : {"x_pos", "y_pos", "z_pos"}) EXPECT_EQ(field(r, f), "0") << f;
    // The lamp's scale was null in the layout and goes as 1, unlike its coordinates, which go as
    // 0.
    EXPECT_EQ(field(r, "scale"), "1");
    EXPECT_EQ(r.body.find("NaN"), std::string::npos) << r.body;

    struct Case {
        const char* reply;
        std::vector<std::string> alerts;
    };
    // An expired session is told to the player, while -1083 passes silently.
    for (const auto& c : std::vector<Case>{{R"({"status":-9999})", {kSession}}, {R"({"status":-1083})", {}}}) {
        answered("position_decor.php", c.reply, [&] { dm->position_decor(lamp); });
        EXPECT_EQ(alerts, c.alerts) << c.reply;
    }

    // A removal takes the piece off its floor only once the server has done it.
    rug->floor = 1;
    rug->z_pos = 0;
    own->add_decor_to_floor(rug);
    // Still one piece, although the layout had already put the rug on floor 1 before it was added
    // here.
    ASSERT_EQ(own->get_decor_for_floor(1).size(), 1u);
    for (const auto& c : std::vector<Case>{{R"({"status":-9999})", {kSession}}, {R"({"status":-1083})", {}}}) {
        answered("remove_decor.php", c.reply, [&] { dm->remove_decor(rug); });
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        // After a refusal the piece keeps its floor, so the screen still agrees with the server.
        EXPECT_EQ(rug->floor, 1) << c.reply;
    }
    answered("remove_decor.php", R"({"status":0})", [&] { dm->remove_decor(rug); });
    EXPECT_EQ(field(last("remove_decor.php"), "user_decor_id"), "41");
    EXPECT_EQ(rug->floor, 0);
    EXPECT_TRUE(own->get_decor_for_floor(1).empty());
    EXPECT_EQ(own->decors->at(120)->userDecors.size(), 1u) << "still owned";
}

// Follows one model from its first save, where the server gives it an id, through changes of
// outfit and the loaded layout to refused saves. The steps build on each other: the id 77 and the
// model's place on floor 1 carry over.
TEST_F(BoutiqueRequests, ModelSaves) {
    // Before any layout is loaded (the dressing room): saved, and known by the server's id from then on.
    auto model = std::make_shared<game::UserBoutiqueModel>();
    model->floor = 1;
    answered("update_my_boutique_model.php", R"({"status":0,"data":{"newModelId":77}})",
             [&] { dm->update_my_boutique_model(model); });
    auto r = last("update_my_boutique_model.php");
    // A model the server does not know yet goes with id 0; the other values checked here, apart
    // from the floor, are those of a newly made model.
    EXPECT_EQ(field(r, "model_id"), "0");
    EXPECT_EQ(field(r, "floor"), "1");
    EXPECT_EQ(field(r, "placed"), "1");
    EXPECT_EQ(field(r, "scale"), "1.25");
    EXPECT_EQ(field(r, "x_pos"), "175");
    EXPECT_EQ(field(r, "y_pos"), "250");
    EXPECT_EQ(field(r, "z_pos"), "0");
    EXPECT_EQ(field(r, "items"), "") << "the placeholder outfit";
    EXPECT_EQ(field(r, "styles"), "1,1,25,1,1,1,1,1,1,1");
    EXPECT_EQ(model->id, 77);
    // Saving must not create a layout when none has been loaded.
    EXPECT_FALSE(ud->boutique);

    // What it wears, with and without its pet.
    auto pet = std::make_shared<game::Item>();
    pet->id = 12;
    auto dress = std::make_shared<game::Item>();
    dress->id = 1000;
    struct Case {
        std::vector<game::ItemPtr> items;
        game::ItemPtr pet;
        const char* sent;
    };
    // The default clothing adds no ids of its own, so the first case sends only the pet; otherwise
    // the pet's id follows the clothes, as in "1000,12".
    const Case cases[] = {
        {game::DressingRoom::get_default_clothing(), pet, "12"},
        {{dress}, pet, "1000,12"},
        {{dress}, nullptr, "1000"},
    };
    for (const auto& c : cases) {
        model->items = c.items;
        model->pet = c.pet;
        model->placed = false;
        // This reply has no newModelId, so the model must keep the 77 it got from its first save.
        answered("update_my_boutique_model.php", R"({"status":0,"data":{}})", [&] { dm->update_my_boutique_model(model); });
        r = last("update_my_boutique_model.php");
        EXPECT_EQ(field(r, "items"), c.sent);
        EXPECT_EQ(field(r, "model_id"), "77");
        EXPECT_EQ(field(r, "placed"), "0");
    }
    EXPECT_EQ(model->id, 77);

    // With the layout loaded, a saved model joins its floor once.
    auto own = ownLayout();
    ASSERT_TRUE(own);
    model->pet.reset();
    answered("update_my_boutique_model.php", R"({"status":0})", [&] { dm->update_my_boutique_model(model); });
    answered("update_my_boutique_model.php", R"({"status":0})", [&] { dm->update_my_boutique_model(model); });
    // Floor 1 came with model 8; two saves of model 77 bring the total to two, not three.
    EXPECT_EQ(own->floors[1]->models.size(), 2u);
    EXPECT_EQ(own->floors[1]->models[1], model);

    // Refusals: the floor in the alert is the one sent, whatever the model says by the time it answers.
    struct Refusal {
        const char* reply;
        std::vector<std::string> alerts;
    };
    model->floor = 4;
    for (const auto& c : std::vector<Refusal>{
             {R"({"status":-1084})", {"Oops!  You don't yet own floor 4.  Please reload the page."}},
             {R"({"status":-9999})", {kSession}},
             {R"({"status":-1082})", {}}}) {
        answered("update_my_boutique_model.php", c.reply, [&] {
            dm->update_my_boutique_model(model);
            // Changed after the request has gone but before its reply is handled, so an alert
            // built from the model would wrongly say floor 1.
            model->floor = 1;
        });
        // Puts floor 4 back, so the next case sends it again.
        model->floor = 4;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
    }
    // The refused saves neither added the model again nor took it off floor 1.
    EXPECT_EQ(own->floors[1]->models.size(), 2u);
}

// The body is taken up by the raw PNG, so the fields have to travel in the query. The id and the
// key contain characters that need escaping there.
TEST_F(BoutiqueRequests, LaunchSendsTheThumbnailAsItsBodyAndItsFieldsInTheQuery) {
    game::DataManager::user_id = "u 1&2";
    dm->client_key = "k/ey";
    rt::BitmapData thumb(120, 77, false, 0xFF336699);
    auto png = thumb.encodePNG();
    struct Case {
        const char* reply;
        int successes;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {R"({"status":-1081})", 0, {"DEV: You've already launched your boutique - to be fixed"}},
        {R"({"status":-9999})", 0, {kSession}},
        {R"({"status":-1084})", 0, {"Failed"}},
        {R"({"status":-1})", 0, {"Failed"}},
        {R"({"status":0})", 1, {}},
    };
    for (const auto& c : cases) {
        // A marker value: after a successful launch it must have changed, after a refusal it must
        // still be 1.
        Constants::START_TIME = 1;
        int ok = 0;
        answered("launch_my_boutique.php", c.reply, [&] { dm->launch_boutique(png, 3, [&] { ++ok; }); });
        auto r = last("launch_my_boutique.php");
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("content-type"), "application/octet-stream");
        EXPECT_EQ(r.body, std::string(png.begin(), png.end()));
        // Compared as raw text, so the order of the fields counts too: "u 1&2" becomes "u+1%262"
        // and "k/ey" becomes "k%2Fey".
        EXPECT_EQ(r.query, "client_key=k%2Fey&session=null&entry_floor=3&user_id=u+1%262");
        EXPECT_EQ(field(r, "user_id"), "u 1&2");
        EXPECT_EQ(ok, c.successes) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        EXPECT_EQ(Constants::START_TIME != 1, c.successes == 1) << "thumbnail addresses are fetched afresh";
    }

    // The tutorial's end tip comes with the first launch after the tutorial, once.
    std::vector<std::string> tips;
    game::Neighbours::get().displayTip = [&](const std::string& key) { tips.push_back(key); };
    ud->show_tutorial_end = true;
    // Cleared together with setting show_tutorial_end, so that the tip is still due when the first
    // launch succeeds.
    game::Tracker::first_time_tutorial_end = false;
    answered("launch_my_boutique.php", R"({"status":0})", [&] { dm->launch_boutique(png, 1); });
    answered("launch_my_boutique.php", R"({"status":0})", [&] { dm->launch_boutique(png, 1); });
    // Two launches succeeded but the tip came once, because the first of them cleared
    // show_tutorial_end.
    EXPECT_EQ(tips, std::vector<std::string>{"tutorial_end"});
    EXPECT_FALSE(ud->show_tutorial_end);
}

// Runs three separate requests on one loaded layout. Each table pairs a reply with the callback,
// the alerts and the state it must leave.
TEST_F(BoutiqueRequests, OpeningFromAMessageVisitCountsAndEarnings) {
    // Opening from a message.
    int invites = 0;
    game::Neighbours::get().inviteBoutiqueLaunch = [&] { ++invites; };
    auto own = ownLayout();
    ASSERT_TRUE(own);
    struct Open {
        const char* reply;
        int ok, failed;
        std::vector<std::string> alerts;
        bool active;
    };
    // The success comes last because it opens the boutique for good; the layout starts with active
    // "0", so the refusals before it can show that nothing changed.
    for (const auto& c : std::vector<Open>{{R"({"status":-9999})", 0, 1, {kSession}, false},
                                           {R"({"status":-1085})", 0, 1, {}, false},
                                           {R"({"status":0})", 1, 0, {}, true}}) {
        int ok = 0, failed = 0;
        answered("set_boutique_active.php", c.reply, [&] { dm->set_boutique_active([&] { ++ok; }, [&] { ++failed; }); });
        EXPECT_EQ(ok, c.ok) << c.reply;
        EXPECT_EQ(failed, c.failed) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        EXPECT_EQ(own->active, c.active) << c.reply;
        EXPECT_EQ(ud->has_active_boutique, c.active) << c.reply;
    }
    // Counted over all three replies, so only the successful one sent out the launch invitation.
    EXPECT_EQ(invites, 1);

    // The visit count of a floor; the alert names the owner sent.
    struct Visit {
        const char* reply;
        std::optional<std::int64_t> visits;
        std::vector<std::string> alerts;
    };
    // The visit count arrives as the text "17" and must reach the callback as a number.
    for (const auto& c : std::vector<Visit>{{R"({"status":0,"data":{"visits":"17"}})", 17, {}},
                                            {R"({"status":-1085})", {}, {"Oops!  Boutique for user friend9 doesn't exist!"}},
                                            {R"({"status":-9999})", {}, {kSession}},
                                            {R"({"status":-1084})", {}, {}}}) {
        // Stays empty when the callback does not run, which is what each refusal expects.
        std::optional<std::int64_t> got;
        answered("visit_my_boutique_level.php", c.reply,
                 [&] { dm->visit_my_boutique_level("friend9", 2, [&](std::int64_t n) { got = n; }); });
        auto r = last("visit_my_boutique_level.php");
        EXPECT_EQ(field(r, "owner_id"), "friend9");
        EXPECT_EQ(field(r, "level"), "2");
        EXPECT_EQ(got, c.visits) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
    }

    // Earnings: the reply's figure is paid out; every failure calls back after its alert.
    std::vector<std::int64_t> grown;
    game::Neighbours::get().messageCenterUpdateFCash = [&](std::int64_t n) { grown.push_back(n); };
    struct Earn {
        const char* reply;
        int ok, failed;
        std::vector<std::string> alerts;
        std::int64_t pending;
    };
    for (const auto& c : std::vector<Earn>{
             {R"({"status":0,"data":{"boutiqueEarnings":250}})", 1, 0, {}, 250},
             {R"({"status":-9999})", 0, 1, {kSession}, 0},
             {R"({"status":-1085})", 0, 1, {"Oops!  Boutique for user u1 doesn't exist!"}, 0},
             {R"({"status":-1})", 0, 1, {}, 0},
             {"<html>busy</html>", 0, 1, {}, 0}}) {
        // A success adds its earnings here, so the amount is set back to 0 before each case.
        ud->pending_fcash_reward = 0;
        std::size_t balances = countOf("get_user_balances.php");
        int ok = 0, failed = 0;
        answered("get_boutique_earnings.php", c.reply,
                 [&] { dm->get_boutique_earnings([&] { ++ok; }, [&] { ++failed; }); });
        // Lets the balance request that follows paid earnings reach the server before it is
        // counted.
        settle();
        EXPECT_EQ(ok, c.ok) << c.reply;
        EXPECT_EQ(failed, c.failed) << c.reply;
        EXPECT_EQ(alerts, c.alerts) << c.reply;
        EXPECT_EQ(ud->pending_fcash_reward, c.pending) << c.reply;
        EXPECT_EQ(countOf("get_user_balances.php") - balances, c.ok ? 1u : 0u) << c.reply;
    }
    // The message center heard of the 250 once, and of none of the failures.
    EXPECT_EQ(grown, std::vector<std::int64_t>{250});

    // The album's id.
    server.reply(svc("save_album.php"), {200, R"({"status":0})"});
    dm->save_album(game::Album("my_boutique", "alb 7"));
    // save_album is given no callback, so the test waits for the server to have seen the request.
    ASSERT_TRUE(waitFor([&] { return countOf("save_album.php") == 1; }));
    EXPECT_EQ(field(last("save_album.php"), "album_type"), "my_boutique");
    EXPECT_EQ(field(last("save_album.php"), "album_id"), "alb 7");
}

// Numbers go in their short decimal form. Negative zero loses its sign, and NaN and both
// infinities become "0", which keeps words such as NaN out of the posted fields.
TEST_F(BoutiqueRequests, NumbersGoAsTheScriptsReadThem) {
    const std::pair<double, const char*> cases[] = {
        {1.25, "1.25"}, {-2, "-2"}, {0.1, "0.1"}, {120.5, "120.5"}, {-0.0, "0"},
        {std::nan(""), "0"}, {HUGE_VAL, "0"}, {-HUGE_VAL, "0"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(DataManager::number_text(v), text) << v;
}

} // namespace

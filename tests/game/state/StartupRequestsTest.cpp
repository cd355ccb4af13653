// The fetches that follow the start-up data, against canned replies: each
// reply reaches its record or handler, failures end the A-List wait, the
// friends are used only with a social-network login, and replies that
// arrive after their receiver is gone are dropped.
#include "tests/game/common/GameFixture.h"

#include "game/cities/CityManager.h"
#include "game/data/DataManager.h"
#include "game/data/DecorCategories.h"
#include "game/data/PlayerState.h"
#include "game/data/StartupRequests.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"

namespace {

// Runs the start-up fetches against canned replies and checks what reaches the handlers and the
// static records. The fake network answers every login question from one flag, and the fixture
// shares that object with Services, so a test switches the login by writing to the flag. The
// fixture's handlers count their calls, and the data manager's in-flight count tells when the
// replies are in. Tests therefore usually wait for that count to reach zero before they read the
// counters.
class FakeSocial : public game::SocialNetworkPort {
public:
    bool loggedIn = false;
    void init(const std::string&, const std::string&) override {}
    void logInWithReadPermissions(const std::vector<std::string>&, LoginHandlers) override {}
    void logOut() override { loggedIn = false; }
    bool isLoggedIn() const override { return loggedIn; }
    std::string accessToken() const override { return loggedIn ? "tok-123456" : ""; }
    void graph(const std::string&, GraphHandlers) override {}
};

svtest::CannedReply canned(std::string body, int status = 200) {
    svtest::CannedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "application/json";
    return r;
}

// The one boutique stands under the city with ID 0, and New York lists none of its own. A count of
// one boutique in New York after loading thus shows that the shared one was added to it.
const char* kCities =
    R"(<c><CITY ID="0"><NAME>All</NAME><BOUTIQUES><BOUTIQUE ID="9"><NAME>Shared</NAME></BOUTIQUE></BOUTIQUES></CITY>)"
    R"(<CITY ID="1"><NAME>New York</NAME><BOUTIQUES/></CITY></c>)";

class StartupFetches : public gametest::GameFixture {
protected:
    // Shared state is cleared before the fake network and the data manager go in, because the
    // fetches take neither as an argument and have to find them through statics.
    void SetUp() override {
        GameFixture::SetUp();
        game::PlayerState::resetForTests();
        game::Constants::createMainConstants();
        social = std::make_shared<FakeSocial>();
        game::Services::getInstance().social = social;
        dm = game::DataManager::create(game::Main::getInstance());
        game::DataManager::user_id = "guest-42";
        server.reply("/testing/xml/city_data.php", canned(kCities));
        server.reply(json("get_friends.php"), canned(R"({"status":0,"data":{"friends":{"data":[{"id":"5","name":"Jo"}]}}})"));
        server.reply(json("get_a_list.php"), canned(R"({"status":"0","data":{"vip_points":3,"a_list":[]}})"));
        server.reply(json("load_decor_category_data.php"),
                     canned(R"({"status":0,"data":{"categories":[{"id":8,"name":"walls"}],"subcategories":[]}})"));
    }
    void TearDown() override {
        game::PlayerState::resetForTests();
        dm.reset();
        GameFixture::TearDown();
    }

    std::shared_ptr<FakeSocial> social;
    std::shared_ptr<game::DataManager> dm;
    int cities = 0, aLists = 0, aListEnds = 0, friends = 0;
    rt::JsonValue roster;

    game::StartupRequests::Handlers handlers() {
        game::StartupRequests::Handlers h;
        h.cityDataReceived = [this] { ++cities; };
        h.aListArrived = [this](const rt::JsonValue& r) {
            ++aLists;
            roster = r;
        };
        h.aListEnded = [this] { ++aListEnds; };
        h.friendsArrived = [this](const rt::JsonValue& f) {
            ++friends;
            EXPECT_EQ(f.size(), 1u);
        };
        return h;
    }
    // Failed fetches leave the in-flight count as well, so the failure tests can wait on it too.
    bool settled() { return waitFor([this] { return dm->inFlight() == 0; }); }
};

TEST_F(StartupFetches, EveryReplyReachesItsRecord) {
    social->loggedIn = true;
    game::StartupRequests::get_startup_data(handlers());
    ASSERT_TRUE(settled());
    EXPECT_EQ(cities, 1);
    auto manager = game::CityManager::existing();
    ASSERT_TRUE(manager && manager->loaded());
    EXPECT_EQ(manager->cities[1]->boutiques.size(), 1u);
    EXPECT_EQ(aLists, 1);
    EXPECT_EQ(roster["vip_points"].asInt(), 3);
    EXPECT_EQ(aListEnds, 1);
    EXPECT_EQ(friends, 1);
    EXPECT_EQ(game::DecorCategories::category_id_for_name("walls"), 8);
    for (const char* script : {"city_data.php", "get_friends.php", "get_a_list.php", "load_decor_category_data.php"}) {
        auto seen = requestsTo(script);
        ASSERT_EQ(seen.size(), 1u) << script;
        EXPECT_EQ(field(seen[0], "user_id"), "guest-42") << script;
        // With no secret held for the guest the field is still sent, as the text null instead of
        // being left out.
        EXPECT_EQ(field(seen[0], "client_key"), "null") << script;
    }
    EXPECT_TRUE(hasField(requestsTo("city_data.php")[0], "str"));
    EXPECT_TRUE(hasField(requestsTo("get_a_list.php")[0], "time"));
    // A second call asks for no second city list and tells at once.
    game::StartupRequests::get_startup_data(handlers());
    // The count is read before any wait, so the handler must have run inside the call itself. One
    // call from the first round and one now make 2; a subscription added twice would make it 3.
    EXPECT_EQ(cities, 2) << "told at once; the same subscription is not added twice";
    ASSERT_TRUE(settled());
    EXPECT_EQ(countOf("city_data.php"), 1u);
}

// The fake network starts logged out. The request goes out all the same, and the login decides
// only whether the reply is handed on: one request is counted and no delivery.
TEST_F(StartupFetches, FriendsAreUsedOnlyWithALogin) {
    game::StartupRequests::get_friends([this](const rt::JsonValue&) { ++friends; });
    ASSERT_TRUE(settled());
    EXPECT_EQ(friends, 0);
    EXPECT_EQ(countOf("get_friends.php"), 1u);
}

// The end handler runs after a failure just as after a success, so a caller can tie the end of its
// wait to that handler alone.
TEST_F(StartupFetches, AListFailuresStillEndTheWait) {
    struct Case {
        svtest::CannedReply reply;
        const char* what;
    };
    // The failures sit at three levels: a well-formed envelope with its own error status under
    // HTTP 200, a body that is no envelope at all, and an HTTP error with an empty body.
    std::vector<Case> cases = {{canned(R"({"status":-1030,"message":"no such user"})"), "error status"},
                               {canned("<html>oops</html>"), "not an envelope"},
                               {canned("", 500), "HTTP 500"}};
    for (auto& c : cases) {
        server.reply(json("get_a_list.php"), c.reply);
        int ok = 0, failed = 0, ended = 0;
        game::StartupRequests::get_a_list([&](const rt::JsonValue&) { ++ok; }, [&] { ++failed; }, [&] { ++ended; });
        ASSERT_TRUE(settled()) << c.what;
        EXPECT_EQ(ok, 0) << c.what;
        EXPECT_EQ(failed, 1) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
    }
}

TEST_F(StartupFetches, FreeOfferOverTheWire) {
    // The body is a JSON text that itself holds JSON, so it takes two parses to reach the item:
    // the first gives the inner text, the second the record with id 12.
    server.reply(json("orl_freeoffer.php"),
                 canned(R"("{\"id\":12,\"title\":\"Scarf\",\"dressuplook_swf\":\"s.svart\",\"Cat_Name\":\"Scarf\",\"png\":\"s.png\"}")"));
    EXPECT_EQ(game::StartupRequests::GetFree_Items(), "");
    ASSERT_TRUE(settled());
    auto offer = requestsTo("orl_freeoffer.php");
    ASSERT_EQ(offer.size(), 1u);
    EXPECT_EQ(field(offer[0], "user_id"), "guest-42");
    EXPECT_EQ(field(offer[0], "client_key"), "null") << "user_id and the guest's secret (none here)";
    EXPECT_FALSE(hasField(offer[0], "session"));
    ASSERT_TRUE(game::StartupRequests::free_item());
    // The category is kept in lower case, so "Scarf" from the server is found as "scarf".
    EXPECT_EQ(game::StartupRequests::free_item()->category, "scarf");
    EXPECT_TRUE(game::UserData::getInstance()->daily_sponsored_item);

    // From a reset player state, a bare 0 as the reply means that there is no offer: no item is
    // stored and the sponsored flag stays down.
    game::PlayerState::resetForTests();
    server.reply(json("orl_freeoffer.php"), canned("0"));
    game::StartupRequests::GetFree_Items();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(game::StartupRequests::free_item());
    EXPECT_FALSE(game::UserData::getInstance()->daily_sponsored_item);
}

TEST_F(StartupFetches, LateRepliesToGoneReceiversAreDropped) {
    auto slow = canned(kCities);
    // The delay leaves time to remove the receiver while the request is still out, and the 400 ms
    // wait below outlasts it, so the reply has come in when the checks run.
    slow.delayMs = 200;
    server.reply("/testing/xml/city_data.php", slow);
    game::StartupRequests::get_startup_data(handlers());
    // The city manager goes before its list arrives.
    game::CityManager::resetForTests();
    settle(400);
    EXPECT_EQ(cities, 0);
    // The late list must not bring the manager back either.
    EXPECT_FALSE(game::CityManager::existing());

    auto slowList = canned(R"({"status":0,"data":{}})");
    slowList.delayMs = 200;
    ASSERT_TRUE(settled());
    // The start-up call above fetched an A-List too, so its calls are wiped from the counters
    // before the second half begins.
    aLists = aListEnds = 0;
    server.reply(json("get_a_list.php"), slowList);
    game::StartupRequests::get_a_list([this](const rt::JsonValue&) { ++aLists; }, {}, [this] { ++aListEnds; });
    // The fixture's own shared pointer has to go as well, since it would keep the manager alive by
    // itself.
    dm.reset();
    game::DataManager::resetForTests();
    // Only a timed wait works here, because settled() reads dm, which is now null.
    settle(400);
    EXPECT_EQ(aLists, 0);
    EXPECT_EQ(aListEnds, 0);
}

} // namespace

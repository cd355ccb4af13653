// Start-up and account scripts over HTTP.

#include "server/src/Database.h"
#include "tests/server/TestServer.h"

namespace svs::test {
namespace {

// The server is a member, and the test framework builds a new fixture for each test, so accounts,
// coins and clock changes never carry over.
class AccountScripts : public ::testing::Test {
protected:
    TestServer s;
};

TEST_F(AccountScripts, GuestRoadRegistersRenamesAndFindsTheDevice) {
    // "0" is the answer for a device without an account, and is used throughout to prove that a
    // refused request made none.
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=5091045"))->body, "0");
    const std::string key = "&client_key=" + TestServer::keyFor("5091045");
    EXPECT_EQ(s.get(J("orl_deviceid_insert.php?device_id=5091045&name=Zoe%20%26%20Co" + key))->body, "1");
    // The second registration is turned down and also leaves the name alone: the next lookup still
    // gives the first one, decoded from its percent form.
    EXPECT_EQ(s.get(J("orl_deviceid_insert.php?device_id=5091045&name=Zoe" + key))->body, "0") << "an existing account";
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=5091045"))->body, "5091045#Zoe & Co");
    EXPECT_EQ(s.get(J("orl_name_update.php?user_id=5091045&name=%20" + key))->body, "1");
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=5091045"))->body, "5091045#Guest")
        << "a single blank counts as no nickname";
}

TEST_F(AccountScripts, NamesAreCountedInCharactersUpToTheNicknameFieldsLimit) {
    std::string wide;
    // One character of three UTF-8 bytes. A limit counted in bytes would refuse this name, though
    // it has just the 32 characters allowed.
    for (int i = 0; i < 32; ++i) wide += "%E5%90%8D"; // 32 characters, 96 bytes
    const std::string key = "&client_key=" + TestServer::keyFor("5091046");
    EXPECT_EQ(s.get(J("orl_deviceid_insert.php?device_id=5091046&name=" + wide + key))->body, "1");
    EXPECT_EQ(s.get(J("orl_name_update.php?user_id=5091046&name=" + std::string(32, 'a') + key))->body, "1");
    // One character too many is refused outright, not cut short, and the name stored before stays.
    auto r = s.get(J("orl_name_update.php?user_id=5091046&name=" + std::string(33, 'a') + key));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=5091046"))->body, "5091046#" + std::string(32, 'a'));
    // Sent without a secret, yet the answer is 400 and not -9999: the length is checked before the
    // secret is.
    r = s.get(J("orl_deviceid_insert.php?device_id=5091047&name=" + wide + "%E5%90%8D"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=5091047"))->body, "0");
}

TEST_F(AccountScripts, AccountScriptsRefuseBadInputWithoutMakingAnAccount) {
    // The cases cover an id with path characters, an empty id, a picture address with a script
    // scheme, a parameter given twice, and e-mail lookups that match nobody. Bad input gives -1,
    // while a lookup that finds nothing gives 0.
    struct Case {
        const char* path;
        const char* body;
    } cases[] = {
        {"orl_deviceid_insert.php?device_id=../etc&name=x", "-1"},
        {"orl_deviceid_insert.php?device_id=&name=x", "-1"},
        {"orl_deviceid_insert.php?device_id=123&name=x&profile_pic=javascript:alert(1)", "-1"},
        {"orl_deviceid_insert.php?device_id=123&device_id=456", "-1"},
        {"orl_userid.php?email=null", "0"},
        {"orl_userid.php?email=nobody@example.com", "0"},
    };
    for (const auto& c : cases) {
        auto r = s.get(J(c.path));
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->body, c.body) << c.path;
    }
    // Two of the refused requests named device 123; neither may have left an account behind.
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=123"))->body, "0");
}

TEST_F(AccountScripts, SignUpNeedsTheSocialTokenAndKeepsLongIdsWhole) {
    // At 21 digits this is too long for a 64-bit integer, so it has to stay text all the way. That
    // is why the lookup below answers with the id in quotes.
    const std::string id = "123456789012345678901";
    Form f = {{"user_id", id}, {"session", "stolen"}, {"sessionKey", "stolen"}, {"name", "Ann"},
              {"email", "ann@example.com"}};
    EXPECT_EQ(s.status(J("orl_user_ios.php"), f), -9999);
    // The refused sign-up must not have stored the e-mail either.
    EXPECT_EQ(s.get(J("orl_userid.php?email=ann%40example.com"))->body, "0");
    // `sessionKey` keeps its wrong value and the sign-up now passes, so `session` is the field
    // that decides.
    f["session"] = tokenOf(id);
    EXPECT_EQ(s.status(J("orl_user_ios.php"), f), 0);
    EXPECT_EQ(s.get(J("orl_userid.php?email=ann%40example.com"))->body, "\"" + id + "\"");
}

TEST_F(AccountScripts, UpgradeTurnsTheDevicesGuestIntoTheSocialAccount) {
    s.guest("777001", "Mia");
    // The server's own number for the account. Finding it again after the upgrade shows that the
    // same account was changed, not a new one made beside it.
    std::int64_t guestId = s.userData("777001")["id"];
    // Something bought as a guest, to be looked for in the closet after the upgrade.
    ASSERT_EQ(s.body(S("buy_item.php"), s.with("777001", {{"itemid", "1000"}})), "shopping=true");
    Form f = {{"user_id", "555000111222333"}, {"session", tokenOf("555000111222333")}, {"name", "Mia Rose"}, {"device_id", "777001"},
              {"client_key", TestServer::keyFor("777001")}};
    EXPECT_EQ(s.status(J("orl_user_fb_update.php"), f), 0);
    s.socialIds.insert("555000111222333");
    json data = s.userData("555000111222333");
    EXPECT_EQ(data["id"], guestId);
    EXPECT_EQ(data["name"], "Mia Rose");
    EXPECT_NE(data["closet"].get<std::string>().find("\"Item_ID\":1000"), std::string::npos);
    // The device now leads to the social id, so a start from the same device finds the upgraded
    // account.
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=777001"))->body, "555000111222333#Mia Rose");
    EXPECT_EQ(s.status(J("load_user_data.php"), s.ident("777001")), -1030) << "the device id names no account now";
}

TEST_F(AccountScripts, StartUpDataOfANewPlayer) {
    s.guest("424242", "Zoe");
    json d = s.userData("424242");
    EXPECT_GT(d["id"].get<std::int64_t>(), 0);
    EXPECT_EQ(d["name"], "Zoe");
    EXPECT_EQ(d["visits"], 1);
    EXPECT_EQ(d["coins"], 2000);
    EXPECT_EQ(d["level"], 1);
    // The reply mixes types on purpose of these checks: `hasBoutique` is a boolean,
    // `hasActiveBoutique` the string "0", and `closet` a string holding JSON rather than an array.
    // A change of type fails here even if the meaning stays the same.
    EXPECT_EQ(d["hasBoutique"], false);
    EXPECT_EQ(d["hasActiveBoutique"], "0");
    EXPECT_EQ(d["team"], 0);
    EXPECT_EQ(d["canChangeTeam"], true);
    EXPECT_EQ(d["closet"], "[]");
    EXPECT_EQ(d["defaultAvatar"]["style"], "1,1,25,1,1,1,1,1,1,1");
    ASSERT_TRUE(d["messages"]["inbox"].is_array());
    EXPECT_GE(d["messages"]["inbox"].size(), 5u) << "the house players greet a new player";
}

TEST_F(AccountScripts, IdentityErrors) {
    s.social("900000000000001", "Ann");
    // Three kinds of refusal: -9999 when the account exists but the session does not prove it,
    // -1030 when a well-formed id names no account, and -1 when the id is missing or malformed. A
    // social account cannot be used with the "null" session that guests send.
    struct Case {
        Form fields;
        int status;
    } cases[] = {
        {{{"user_id", "900000000000001"}, {"session", "wrong"}}, -9999},
        {{{"user_id", "900000000000001"}, {"session", "null"}}, -9999},
        {{{"user_id", "no-such-player"}, {"session", "null"}}, -1030},
        {{{"session", "null"}}, -1},
        {{{"user_id", "bad key!"}, {"session", "null"}}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(s.status(J("load_user_data.php"), c.fields), c.status);
}

TEST_F(AccountScripts, VisitsCountAfterAQuietSpellAndTheThirdDayPays) {
    s.guest("31337");
    EXPECT_EQ(s.userData("31337")["visits"], 1) << "a second load in the same visit";
    // The test moves the server's clock itself, so whole days pass without waiting.
    s.clock.advance(kMsPerDay);
    json day2 = s.userData("31337");
    EXPECT_EQ(day2["visits"], 2);
    EXPECT_EQ(day2["multiDayReward"]["consecutiveDays"], 2);
    s.clock.advance(kMsPerDay);
    json day3 = s.userData("31337");
    EXPECT_EQ(day3["multiDayReward"]["consecutiveDays"], 3);
    // Still false in the very reply whose balance already holds the reward.
    EXPECT_EQ(day3["multiDayReward"]["receivedReward"], false);
    // The third day in a row adds 30 to the starting 2000.
    EXPECT_EQ(day3["coins"], 2000 + 30);
    // Three days on, the run is broken: the count goes back to 1 and the coins stay at 2030.
    s.clock.advance(3 * kMsPerDay);
    json later = s.userData("31337");
    EXPECT_EQ(later["multiDayReward"]["consecutiveDays"], 1) << "a missed day starts again";
    EXPECT_EQ(later["coins"], 2030);
}

TEST_F(AccountScripts, BalanceReportsMiniLevelUpsOnce) {
    s.guest("1212");
    ASSERT_EQ(s.body(S("buy_points.php"), s.with("1212", {{"points", "250"}})), "0");
    json b = s.balances("1212");
    // 250 points cost 250 coins and pass two mini levels, each paying 10: 2000 - 250 + 20 = 1770.
    EXPECT_EQ(b["points"], 250);
    EXPECT_EQ(b["mini_level_ups"], 2);
    EXPECT_EQ(b["coins"], 2000 - 250 + 2 * 10) << "each mini level pays 10";
    // Asking for the balance also uses up the report, so a second call has no level-ups to tell.
    EXPECT_EQ(s.balances("1212")["mini_level_ups"], 0);
}

TEST_F(AccountScripts, FriendsAreThoseOfTheSocialNetwork) {
    s.social("900000000000002", "Bea");
    s.guest("5555");
    // The list lies two levels down, under "friends" and then "data". A guest gets the same
    // structure with an empty list, so a reader needs no special case.
    auto social = s.envelope(J("get_friends.php"), s.ident("900000000000002"))["data"]["friends"]["data"];
    EXPECT_GE(social.size(), 8u);
    EXPECT_TRUE(social[0].contains("first_name"));
    EXPECT_TRUE(s.envelope(J("get_friends.php"), s.ident("5555"))["data"]["friends"]["data"].empty());
}

TEST_F(AccountScripts, TeamListAndFreeOffer) {
    // The team list is answered even for a `user_id` that names no account.
    json teams = json::parse(s.body(J("orlenz.php"), {{"user_id", "x"}}));
    ASSERT_EQ(teams["list"].size(), 4u);
    EXPECT_TRUE(teams["icons_path"].is_null());
    for (const auto& t : teams["list"]) {
        EXPECT_EQ(t["members"], 2);
        EXPECT_GT(t["votes"].get<int>(), 0);
        EXPECT_FALSE(t["leader_id"].get<std::string>().empty());
    }

    s.guest("6060");
    json offer = json::parse(s.body(J("orl_freeoffer.php"), {{"user_id", "6060"}}));
    ASSERT_TRUE(offer.is_string()) << "the item is encoded twice";
    // The first parse yields a string, and this second one the item itself.
    json item = json::parse(offer.get<std::string>());
    for (const char* key : {"id", "title", "dressuplook_swf", "Cat_Name", "Closet_category_ID", "png"})
        EXPECT_TRUE(item.contains(key)) << key;
    // The id is a number in the offer but is sent back as text in a form field.
    std::string id = std::to_string(item["id"].get<std::int64_t>());
    EXPECT_EQ(s.status(S("reward_free_offer_item.php"), s.with("6060", {{"item_id", id}})), 0);
    EXPECT_EQ(s.body(J("orl_freeoffer.php"), {{"user_id", "6060"}}), "0") << "taken today";
}

TEST_F(AccountScripts, HeartbeatAnswersGetAndPost) {
    // Both request methods have to be answered; the content is not fixed, only that there is some.
    EXPECT_FALSE(s.get(J("orlenz_heartbeat.php"))->body.empty());
    EXPECT_FALSE(s.body(J("orlenz_heartbeat.php"), {{"user_id", "1"}}).empty());
}

} // namespace
} // namespace svs::test

namespace svs::test {
namespace {

// A guest is who holds its secret: a request with a wrong, missing or
// another guest's secret is refused and changes nothing, in the form
// fields, the account scripts and the upload's query alike.
TEST(GuestSecret, OnlyTheGuestsOwnSecretActsAsIt) {
    TestServer s;
    // Both guests live through all the cases on one server. The right secret comes first, so the
    // refusals after it are tried on an account already in use.
    s.guest("610001", "Ann");
    s.guest("610002", "Bob");
    const std::string own = TestServer::keyFor("610001");
    struct Key {
        const char* name;
        std::string key;
        bool ok;
    } keys[] = {
        {"its own", own, true},
        {"a wrong one", std::string(32, 'f'), false},
        {"another guest's", TestServer::keyFor("610002"), false},
        {"none", "", false},
        {"null", "null", false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        Form id = {{"user_id", "610001"}, {"session", "null"}};
        // An empty key leaves the field out altogether, which is a different case from sending the
        // word "null".
        if (!k.key.empty()) id["client_key"] = k.key;
        std::string query = "user_id=610001&session=null" + (k.key.empty() ? "" : "&client_key=" + k.key);
        // Read again for each key, because the first case really spends 40 coins.
        std::int64_t before = s.coins("610001");
        Form buy = id;
        buy["itemid"] = "1000";
        EXPECT_EQ(s.body(S("buy_item.php"), buy), k.ok ? "shopping=true" : "-9999");
        EXPECT_EQ(s.coins("610001"), k.ok ? before - 40 : before);
        EXPECT_EQ(s.status(J("load_user_data.php"), id), k.ok ? 0 : -9999);
        // Renames to the first letter of the case's name. Just "its own" may succeed, so the name
        // at the end must be "i"; an "a" or "n" would show that a refused request got through.
        EXPECT_EQ(s.get(J("orl_name_update.php?" + query + "&name=" + k.name[0]))->body, k.ok ? "1" : "-9999");
        EXPECT_EQ(s.body(J("orl_user_update.php"), id), k.ok ? "1" : "-9999");
        // The body is the raw picture, so the identity has to travel in the query.
        auto png = s.client->Post(S("png_encoder.php?" + query).c_str(), tinyPng(200, 400), "application/octet-stream");
        ASSERT_TRUE(png);
        EXPECT_EQ(json::parse(png->body)["status"], k.ok ? 0 : -9999);
        Form looks = id;
        // Asks for another player's looks, where the caller still has to prove who it is.
        looks["owner_id"] = "100000000001001";
        // Compares two truths: the reply starts with the look list exactly when the key is right.
        EXPECT_EQ(s.body(X("get_user_looks.php"), looks).rfind("<looks", 0) == 0, k.ok);
    }
    EXPECT_EQ(s.userData("610001")["name"], "i") << "only the renames with its own secret";
}

// The upgrade to a social-network account takes the guest's account over
// for good: it needs the guest's secret as well as the social token.
TEST(GuestSecret, AnUpgradeNeedsTheGuestsSecret) {
    TestServer s;
    s.guest("620001", "Mia");
    Form f = {{"user_id", "555000111222444"}, {"session", tokenOf("555000111222444")}, {"name", "Mia Rose"}, {"device_id", "620001"}};
    // No secret, the word "null", and the secret of another device. The social token is right each
    // time, so the refusal comes from the guest's side.
    for (const std::string& key : {std::string(), std::string("null"), TestServer::keyFor("620002")}) {
        Form attempt = f;
        if (!key.empty()) attempt["client_key"] = key;
        EXPECT_EQ(s.status(J("orl_user_fb_update.php"), attempt), -9999) << key;
        EXPECT_EQ(s.userData("620001")["name"], "Mia") << "still the device's guest";
    }
    // The upgrade form has no e-mail, and nothing may be found under the word "null" because of
    // that.
    EXPECT_EQ(s.get(J("orl_userid.php?email=null"))->body, "0");
    // The same form with the right secret added, showing that nothing else in it was at fault.
    f["client_key"] = TestServer::keyFor("620001");
    EXPECT_EQ(s.status(J("orl_user_fb_update.php"), f), 0);
    s.socialIds.insert("555000111222444");
    EXPECT_EQ(s.userData("555000111222444")["name"], "Mia Rose");
}

// A database of guests made before secrets were kept keeps working: the
// first request with a secret makes it the guest's; without one, or with
// another one after that, the guest is refused.
TEST(GuestSecret, AnOlderGuestsFirstSecretBecomesItsOwn) {
    TestServer s;
    auto keyless = s.get(J("orl_deviceid_insert.php?device_id=630001&name=Old"));
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->body, "-9999") << "a registration without a secret";
    EXPECT_EQ(s.get(J("orl_get_device_userid.php?device_id=630001"))->body, "0");
    // A guest as the server kept it before: no secret stored.
    s.server->database().transaction([](Tx& tx) {
        // Written straight into the table, since the script refuses to register a guest without a
        // secret.
        tx.exec("INSERT INTO accounts (user_key, kind, device_id, name, coins, created_ms) "
                "VALUES ('630001', 'guest', '630001', 'Old', 2000, 0)");
    });
    Form none = {{"user_id", "630001"}, {"session", "null"}};
    // A request without a secret is refused and leaves the place open for the first real one.
    EXPECT_EQ(s.status(J("get_user_balances.php"), none), -9999);
    Form first = none, second = none, tooShort = none;
    first["client_key"] = TestServer::keyFor("630001");
    second["client_key"] = std::string(40, 'b');
    tooShort["client_key"] = "abc";
    // Comes before the good secret on purpose of order: a malformed one gets 400 and must not
    // become the guest's, or the next request would fail.
    EXPECT_EQ(s.post(J("get_user_balances.php"), tooShort)->status, 400);
    EXPECT_EQ(s.status(J("get_a_list.php"), first), 0) << "a read sets it too";
    EXPECT_EQ(s.status(J("get_user_balances.php"), first), 0);
    // Well formed at 40 characters, but the guest's secret is set by now and is not replaced.
    EXPECT_EQ(s.status(J("get_user_balances.php"), second), -9999);
    EXPECT_EQ(s.status(J("get_user_balances.php"), none), -9999);
}

// A look list of another player names that player in a field of its own;
// `user_id` is the caller, checked like everywhere else.
TEST(GuestSecret, AnotherPlayersLooksByOwnerId) {
    TestServer s;
    s.guest("640001");
    const std::string house = "100000000001002";
    std::string theirs = s.body(X("get_user_looks.php"), s.with("640001", {{"owner_id", house}}));
    EXPECT_NE(theirs.find("UID=\"" + house + "\""), std::string::npos) << theirs;
    // The new guest has no looks, and the answer is an empty list, not an error code.
    EXPECT_EQ(s.body(X("get_user_looks.php"), s.with("640001", {})), "<looks/>") << "the caller's own";
    Form named = s.ident("640001");
    // Keeps the guest's own secret while claiming to be the other player, which is refused with
    // -1.
    named["user_id"] = house;
    EXPECT_EQ(s.body(X("get_user_looks.php"), named), "-1") << "user_id names the caller only";
    // An owner that does not exist gives -2, so a caller can tell it from a refusal of its own
    // identity.
    EXPECT_EQ(s.body(X("get_user_looks.php"), s.with("640001", {{"owner_id", "nobody"}})), "-2");
}

} // namespace
} // namespace svs::test

namespace svs::test {
namespace {

// Each social player has a token of its own: another player's token, or the
// one token the stand-in once gave everyone, acts as nobody else.
TEST(SocialToken, ATokenActsOnlyForTheIdItWasIssuedTo) {
    // The stand-in in runtime/ derives its tokens the same way.
    EXPECT_EQ(socialTokenFor("local-secret", "100000000001001"),
              "7eeaedc7da5238c28d3f0d9eee9c213ccb946d54a793de1120132a64e2da475e");
    TestServer s;
    const std::string house = "100000000001001", other = "100000000001002";
    s.guest("650001");
    struct Case {
        const char* name;
        std::string session;
        bool ok;
    } cases[] = {
        {"its own", tokenOf(house), true},
        {"another player's", tokenOf(other), false},
        {"a guest's", "null", false},
        {"the old shared token", "stylvane-local-social-token", false},
        {"under another secret", socialTokenFor("other-secret", house), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read for each case, since the one accepted purchase changes the balance for those after
        // it.
        std::int64_t before = s.coins(house);
        Form f = {{"user_id", house}, {"session", c.session}, {"points", "10"}};
        std::string reply = s.body(S("buy_points.php"), f);
        // The reply is the refusal code exactly when the token is wrong, and the next check holds
        // the coins to the same rule: they stay put only for a refused purchase.
        EXPECT_EQ(reply == "-9999", !c.ok) << reply;
        EXPECT_EQ(s.coins(house) == before, !c.ok);
        // Turning the guest into that social player needs its token too.
        Form up = {{"user_id", house + "9"}, {"session", c.session}, {"sessionKey", c.session},
                   {"device_id", "650001"}, {"client_key", TestServer::keyFor("650001")}};
        if (!c.ok) {
            EXPECT_EQ(s.status(J("orl_user_fb_update.php"), up), -9999);
        }
        // A sign-up under an unused id must be refused as well, so a wrong token cannot make a new
        // account either.
        Form signUp = {{"user_id", "777000111"}, {"session", c.session}, {"name", "New"}};
        if (!c.ok) {
            EXPECT_EQ(s.status(J("orl_user_ios.php"), signUp), -9999);
        }
    }
    // "Guest" is the name of a guest made without one, so finding it shows that no upgrade went
    // through.
    EXPECT_EQ(s.userData("650001")["name"], "Guest") << "the guest was not taken over";
}

} // namespace
} // namespace svs::test

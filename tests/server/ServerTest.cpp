// The server as a whole: faults on demand, resource files, hostile fields,
// a kept database, the executable and its command line, the request log.

#include "server/src/Database.h"
#include "server/src/ScriptTable.h"
#include "server/src/GameSettings.h"
#include "server/src/StoredText.h"
#include "server/src/Utf8.h"
#include "tests/server/TestServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the server
// started by the command line test inherits the environment of the test run.
extern char** environ;

namespace svs::test {
namespace {

namespace fs = std::filesystem;

// Encodes every byte, plain letters too, so that bytes which are not valid text can travel in a
// URL unchanged. The loop variable is unsigned because a negative char would index before the
// start of the digit table.
std::string percentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += '%';
        // The high four bits give the first digit and the low four the second: 0xf5 becomes %F5.
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Returns a new, empty folder. The process id keeps test runs that go on at the same time apart,
// and remove_all clears what an earlier run with the same id may have left. The caller removes the
// folder when done.
fs::path tempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("sv_server_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(ServerFaults, EachModeOnDemand) {
    TestServer s(Options{.faults = true});
    s.guest("1");
    // Sets a fault through the server's own route. An ASSERT inside a lambda leaves the lambda
    // alone, so the test goes on after a failure here.
    auto fault = [&](const std::string& script, const std::string& desc) {
        auto r = s.post("/__faults", {{"script", script}, {"fault", desc}});
        ASSERT_TRUE(r && r->status == 200) << desc;
    };
    // The number after @ is how many answers the fault spoils; after that the script answers
    // normally again.
    fault("buy_item.php", "status:-1032@1");
    EXPECT_EQ(s.body(S("buy_item.php"), s.with("1", {{"itemid", "1000"}})), "-1032");
    EXPECT_EQ(s.body(S("buy_item.php"), s.with("1", {{"itemid", "1000"}})), "shopping=true") << "one answer only";

    // A dropped reply: the purchase is stored, the buyer hears nothing.
    std::int64_t before = s.coins("1");
    // The script runs to its end and just its answer is withheld, which is the case a client must
    // survive when it retries a purchase.
    fault("buy_item.php", "drop@1");
    auto lost = s.post(S("buy_item.php"), s.with("1", {{"itemid", "1001"}}));
    EXPECT_FALSE(lost) << "no answer at all, not even a status line";
    EXPECT_LT(s.coins("1"), before) << "the price was taken";
    EXPECT_EQ(s.body(S("buy_item.php"), s.with("1", {{"itemid", "1001"}})), "-6") << "and the item is owned";

    fault("load_user_data.php", "status:-9999@1");
    EXPECT_EQ(s.status(J("load_user_data.php"), s.ident("1")), -9999) << "in the script's own reply form";

    fault("get_a_list.php", "http:503@1");
    EXPECT_EQ(s.post(J("get_a_list.php"), s.ident("1"))->status, 503);

    fault("city_data.php", "garbage@1");
    std::string garbage = s.body(X("city_data.php"), s.ident("1"));
    // With exceptions turned off, the parser returns a discarded value for bad input instead of
    // throwing, so the check can ask for exactly that.
    EXPECT_TRUE(json::parse(garbage, nullptr, false).is_discarded());
    EXPECT_EQ(garbage.find("<cities"), std::string::npos);

    fault("orlenz.php", "close@1");
    auto closed = s.post(J("orlenz.php"), {{"user_id", "1"}});
    // Depending on when the break reaches the client, it reports no result or hands over a short
    // piece of the body; both count as a broken transfer.
    EXPECT_TRUE(!closed || closed->body.size() < 64) << "the transfer breaks off";

    fault("track.php", "delay:300@1");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.body(S("track.php"), s.with("1", {{"event", "e"}})), "0");
    // Only a lower bound is checked, so a busy machine cannot make this fail. The steady clock is
    // not moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    // Without an @ count the fault stays in force until it is cleared by name.
    fault("track.php", "status:-1");
    EXPECT_EQ(s.body(S("track.php"), s.with("1", {{"event", "e"}})), "-1");
    ASSERT_EQ(s.post("/__faults", {{"script", "track.php"}, {"fault", "clear"}})->status, 200);
    EXPECT_EQ(s.body(S("track.php"), s.with("1", {{"event", "e"}})), "0");
    EXPECT_EQ(s.post("/__faults", {{"script", "track.php"}, {"fault", "boom"}})->status, 400);
}

// A misspelled script name is refused rather than set and never fired; the
// resource and upload routes fail on demand by path prefix.
TEST(ServerFaults, UnknownScriptsAreRefusedAndRoutesFailByPrefix) {
    // The files are put in place before the server starts, so the same paths can be fetched with
    // and without a fault on them.
    fs::path data = tempDir("faultdata");
    fs::create_directories(data / "images" / "decor");
    fs::create_directories(data / "swf" / "decor");
    std::ofstream(data / "images" / "decor" / "wall01.png") << "PNGDATA";
    std::ofstream(data / "swf" / "decor" / "wall01.svart") << "{}";
    TestServer s(Options{.seed = false, .faults = true, .dataDir = data.string()});
    // A prefix and a fault are judged together: /stylvane/ is refused here with a status fault,
    // yet the same prefix takes http:503 further down. /testing/json/ is not accepted as a prefix
    // for close, although /testing/images/ is.
    struct Refused {
        const char* script;
        const char* fault;
    } refused[] = {
        {"buy_itme.php", "status:-1032"}, {"", "close"},          {"/etc/", "http:503"},
        {"/stylvane/", "status:-1"},       {"/testing/json/", "close"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(s.post("/__faults", {{"script", r.script}, {"fault", r.fault}})->status, 400) << r.script;
    // The list of faults is still empty, so a refused request left nothing half set.
    EXPECT_EQ(s.get("/__faults")->body, "{}");

    auto fault = [&](const std::string& where, const std::string& desc) {
        ASSERT_EQ(s.post("/__faults", {{"script", where}, {"fault", desc}})->status, 200) << where;
    };
    // Both prefixes match the svart file. The longer one answers first, with garbage and status
    // 200, and its @1 uses it up. The next request falls through to the shorter one, which has no
    // count and so goes on answering 503.
    fault("/stylvane/", "http:503");
    fault("/stylvane/swf/decor/", "garbage@1");
    auto art = s.get("/stylvane/swf/decor/wall01.svart");
    EXPECT_EQ(art->status, 200);
    EXPECT_NE(art->body, "{}") << "the longer prefix wins";
    EXPECT_EQ(s.get("/stylvane/swf/decor/wall01.svart")->status, 503) << "then the shorter one";
    EXPECT_EQ(s.get("/stylvane/images/decor/wall01.png")->status, 503);
    fault("/stylvane/", "clear");
    // With the prefix cleared the real file comes through again, so the fault never touched the
    // data itself.
    EXPECT_EQ(s.get("/stylvane/images/decor/wall01.png")->body, "PNGDATA");
    fault("/testing/images/looks/", "http:500@1");
    EXPECT_EQ(s.get("/testing/images/looks/look_1_1.png")->status, 500);
    // No such look exists, so 404 is the ordinary answer and shows that normal handling is back.
    EXPECT_EQ(s.get("/testing/images/looks/look_1_1.png")->status, 404) << "one answer only";
    fault("/testing/images/", "close");
    auto closed = s.get("/testing/images/my_boutique_thumbs/1.png");
    EXPECT_TRUE(!closed || closed->body.size() < 64);
    fs::remove_all(data);
}

TEST(ServerFaults, OffUnlessEnabledAndOnlyOnLoopback) {
    // Default options leave faults off, and then the route itself answers as if it did not exist.
    TestServer s;
    EXPECT_EQ(s.post("/__faults", {{"script", "track.php"}, {"fault", "close"}})->status, 404);
    ServerConfig config;
    config.socialSecret = kSecret;
    config.faultsEnabled = true;
    Server exposed(config);
    // The constructor takes the configuration, and the refusal comes from start, where the address
    // is first known. Port 0 asks the system for a free port.
    EXPECT_THROW(exposed.start("0.0.0.0", 0), std::runtime_error);
}

TEST(ServerFaults, LoopbackMeansALoopbackAddress) {
    // A name that merely starts like a loopback address may resolve anywhere.
    struct Case {
        const char* host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},         {"127.4.5.6", true},       {"::1", true},
        {"localhost", true},         {"127.evil.example", false}, {"127.0.0.1.example", false},
        {"1270.0.0.1", false},       {"0.0.0.0", false},        {"10.0.0.1", false},
        {"::", false},               {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
    ServerConfig config;
    config.socialSecret = kSecret;
    config.faultsEnabled = true;
    Server named(config);
    // The same rule has to hold on the way through start, not just in the helper tested above.
    EXPECT_THROW(named.start("127.evil.example", 0), std::runtime_error);
}

TEST(ServerIdentity, AnEmptyOrPlaceholderSecretIsRefusedAtStart) {
    // Anyone could derive every player's token from either.
    for (const char* secret : {"", "null"}) {
        ServerConfig config;
        config.socialSecret = secret;
        // The refusal comes from the constructor, before a port is opened.
        EXPECT_THROW(Server{config}, std::invalid_argument) << '"' << secret << '"';
    }
    ServerConfig config;
    config.socialSecret = "t";
    // A single letter passes, so the check concerns the particular values above and not the
    // length.
    EXPECT_NO_THROW(Server{config});
}

TEST(ServerResources, FilesFromTheDataFolderOnly) {
    fs::path data = tempDir("data");
    fs::create_directories(data / "images" / "decor");
    fs::create_directories(data / "swf" / "decor");
    std::ofstream(data / "images" / "decor" / "wall01.png") << "PNGDATA";
    std::ofstream(data / "swf" / "decor" / "wall01.svart") << "{}";
    // This lies beside the data folder, one step up, so that both the links and the dotted paths
    // below have a real file to reach. A 404 for them is then a refusal and not just a missing
    // file.
    std::ofstream(data.parent_path() / "secret.txt") << "secret";
    // Three links: a file link leading out, a folder link leading out, and a file link that stays
    // inside. What counts is where the link ends, so links as such remain usable.
    fs::create_symlink(data.parent_path() / "secret.txt", data / "images" / "decor" / "out.png");
    fs::create_symlink(data.parent_path(), data / "swf" / "up");
    fs::create_symlink(data / "images" / "decor" / "wall01.png", data / "images" / "decor" / "in.png");
    TestServer s(Options{.seed = false, .dataDir = data.string()});
    EXPECT_EQ(s.get("/stylvane/images/decor/in.png")->body, "PNGDATA") << "a link that stays inside";
    for (const char* out : {"/stylvane/images/decor/out.png", "/stylvane/swf/up/secret.txt"})
        EXPECT_EQ(s.get(out)->status, 404) << "a link out of the data folder: " << out;
    auto ok = s.get("/stylvane/images/decor/wall01.png");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "PNGDATA");
    EXPECT_EQ(ok->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(s.get("/stylvane//swf/decor/wall01.svart")->status, 200) << "the decor folder's double slash";
    // The parent step is tried both plain and percent-encoded, as a check made before decoding
    // would miss the second. The last entry is a folder, which must not be listed or served.
    for (const char* bad : {"/stylvane/../secret.txt", "/stylvane/images/%2e%2e/%2e%2e/secret.txt",
                            "/stylvane/images/.hidden", "/stylvane/images/decor/missing.png", "/stylvane/images"})
        EXPECT_EQ(s.get(bad)->status, 404) << bad;
    fs::remove_all(data);
}

// Every script, with hostile values in every field it might read: an answer
// in its form, never a crash, a server error or a changed table.
TEST(ServerFields, HostileFieldsNeverBreakAScript) {
    TestServer s;
    s.guest("9090");
    // The scripts come from the server's own registration, so a newly added script is tested here
    // without a change to this test.
    ScriptTable table;
    addAllScripts(table);
    const char* names[] = {"itemid", "decor_id", "item_id", "message_id", "message_ids", "target_id", "sender_id",
                           "friend_id", "recipient_id", "owner_id", "team_id", "contestid", "avatar_id", "value",
                           "glamduel_id", "include_id", "user_decor_id", "model_id", "floor", "level", "scale",
                           "x_pos", "y_pos", "z_pos", "items", "styles", "style", "itemids", "colors", "skintone",
                           "points", "code", "reason", "credit_amount", "event", "target", "category_id",
                           "boutique_id", "id", "count", "direction", "lastViewed", "png_name", "type", "won",
                           "placed", "initial_load", "buy", "friends", "album_type", "album_id", "message", "email",
                           "name", "device_id", "gift_id", "entry_floor"};
    // The values aim at different handling: quoting in SQL, numbers far too long to fit an
    // integer, a negative number with an exponent, control bytes, and a list of thirty ids.
    const std::string hostile[] = {"'; DROP TABLE accounts; --", std::string(5000, '9'), "-1e308", "\x01\x02",
                                   "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30"};
    for (const auto& script : table.scripts()) {
        for (const auto& value : hostile) {
            Form f = s.ident("9090");
            // The identity fields user_id, session and client_key are not among the names, so they
            // keep the values from ident and the hostile values travel with a known player.
            for (const char* n : names) f[n] = value;
            auto r = s.post(script.folder + script.name, f);
            ASSERT_TRUE(r) << script.name;
            // A refusal such as 400 is a fine answer here. Status 500 would mean that an error
            // escaped from the script.
            EXPECT_NE(r->status, 500) << script.name << " " << value.substr(0, 20);
            EXPECT_FALSE(r->body.empty()) << script.name << " http " << r->status;
        }
    }
    // These last two reads come after all the hostile posts: one needs the player's own row, the
    // other the city list.
    EXPECT_EQ(s.status(J("load_user_data.php"), s.ident("9090")), 0) << "the accounts table is intact";
    EXPECT_NE(s.body(X("city_data.php"), s.ident("9090")).find("New York"), std::string::npos);
}

TEST(ServerFields, AMultipartBodyIsABadRequestInTheScriptsForm) {
    // The scripts take form-encoded fields; a multipart body is the
    // caller's mistake, not a server failure nor a body too large.
    TestServer s;
    s.guest("9191");
    // Each part is given as name, content, file name and content type. Three kinds of multipart
    // follow: well-formed parts, a body cut short after its boundary, and a header that names no
    // boundary.
    httplib::MultipartFormDataItems parts = {{"user_id", "9191", "", ""}, {"event", "e", "", ""}};
    auto code = s.client->Post(S("track.php").c_str(), parts);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->status, 400);
    EXPECT_EQ(code->body, "-1");
    auto env = s.client->Post(S("credit_user.php").c_str(), "--x\r\n", "multipart/form-data; boundary=x");
    ASSERT_TRUE(env);
    EXPECT_EQ(env->status, 400);
    // This script replies with a JSON envelope, so the refusal is wrapped in one, where track.php
    // sends the bare number.
    EXPECT_EQ(json::parse(env->body)["status"], -1);
    auto noBoundary = s.client->Post(S("track.php").c_str(), "xx", "multipart/form-data");
    ASSERT_TRUE(noBoundary);
    EXPECT_EQ(noBoundary->status, 400);
    EXPECT_EQ(noBoundary->body, "-1");
    // The unread body must not be taken for the next request on the connection.
    httplib::Client kept("127.0.0.1", s.port);
    // Keep-alive puts both posts on one connection, which is needed for leftover bytes of the
    // first body to be able to spoil the second request.
    kept.set_keep_alive(true);
    ASSERT_TRUE(kept.Post(S("track.php").c_str(), parts));
    auto next = kept.Post(S("track.php").c_str(), httplib::Params{{"user_id", "9191"}, {"session", "null"}, {"client_key", TestServer::keyFor("9191")}, {"event", "e"}});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "0");
}

// Three different ways to be ill-formed. The first starts with 0xf5, a byte that would lead past
// U+10FFFF; the second is an overlong form of the slash; the third encodes the surrogate U+D800.
const std::string kBadText[] = {"Ev\xf5\x80\x80\x80il", "Ev\xc0\xafil", "Ev\xed\xa0\x80il"};

// Text that is not well-formed UTF-8 never gets in: the fields named in the
// report, then every text field of every script (nothing ill-formed is
// stored afterwards), and a long trace log cut on a character boundary.
TEST(ServerText, IllFormedUtf8IsRefusedAtEveryTextField) {
    TestServer s;
    s.guest("4141", "Eve");
    const std::string social = s.social("66600011", "Sam");
    for (const auto& bad : kBadText) {
        SCOPED_TRACE(bad);
        // The name goes into a URL here, so it must be percent-encoded; the posts below carry the
        // same bytes in their form bodies.
        auto renamed = s.get(J("orl_name_update.php?user_id=4141&name=" + percentEncoded(bad)));
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->status, 400);
        EXPECT_EQ(s.post(S("track.php"), s.with("4141", {{"event", bad}}))->status, 400);
        EXPECT_EQ(s.status(S("alert.php"), s.with("4141", {{"message", "m"}, {"content", bad}})), -1);
        EXPECT_EQ(s.status(J("orl_user_fb_update.php"), s.with(social, {{"sessionKey", tokenOf(social)}, {"name", bad}})), -1);
    }
    // A refused update must leave the old names standing, for the guest and for the social account
    // alike.
    EXPECT_EQ(s.userData("4141")["name"], "Eve");
    EXPECT_EQ(s.userData(social)["name"], "Sam");

    ScriptTable table;
    addAllScripts(table);
    const char* textFields[] = {"name", "first_name", "event", "target", "message", "content", "email", "gender",
                                "birthday", "language", "country", "currency", "third_party_id", "reason",
                                "album_type", "album_id", "styles", "items", "style", "png_name"};
    for (const auto& script : table.scripts())
        for (const auto& bad : kBadText) {
            Form f = s.ident("4141");
            // All text fields are bad at once, so a script that checks one field but stores
            // another is still found by the count after the loop.
            for (const char* n : textFields) f[n] = bad;
            auto r = s.post(script.folder + script.name, f);
            ASSERT_TRUE(r) << script.name;
            EXPECT_NE(r->status, 500) << script.name;
        }
    // The call returns how many texts it had to mend. Zero therefore says that nothing ill-formed
    // was stored, which makes the repair routine serve as a detector.
    EXPECT_EQ(mendStoredText(s.server->database()), 0) << "ill-formed text was stored";

    // The filler is 65535 bytes long, so the two-byte character that follows sits across the 65536
    // mark. A cut made by bytes alone would keep 0xc3 and lose 0xab.
    std::string log = std::string(64 * 1024 - 1, 'a') + "\xc3\xab" + "tail";
    EXPECT_EQ(s.status(S("alert.php"), s.with("4141", {{"message", "long"}, {"content", log}})), 0);
    EXPECT_EQ(mendStoredText(s.server->database()), 0) << "the cut split a character";
}

// A database written before the rule held, with ill-formed names, messages
// and events (and a name with bidirectional controls): mended at start, and
// every reader of that text answers.
TEST(ServerText, StoredIllFormedTextIsMendedAtStart) {
    fs::path dir = tempDir("utf8");
    std::string db = (dir / "game.db").string();
    {
        // The inner block ends this server before the second one opens the same file, as the
        // mending under test happens when a server starts.
        TestServer s(Options{.dbPath = db});
        s.guest("5151", "Victim");
        s.guest("5252", "Evil");
        ASSERT_EQ(s.status(S("add_to_a_list.php"), s.with("5151", {{"target_id", "5252"}})), 0);
        ASSERT_EQ(s.status(S("add_to_a_list.php"), s.with("5151", {{"target_id", "100000000001001"}})), 0);
        ASSERT_EQ(s.body(S("track.php"), s.with("5151", {{"event", "visit"}, {"target", "paris"}})), "0");
        // The text is written with SQL because the scripts would refuse it. The updates of
        // messages and tracks have no WHERE, so all rows present are spoilt.
        s.server->database().transaction([](Tx& tx) {
            tx.exec("UPDATE accounts SET name = ?, first_name = ? WHERE user_key = '5252'", kBadText[0], kBadText[1]);
            // The bytes e2 80 ae are U+202E, the right-to-left override. This name thus has a
            // well-formed but unwanted character as well as an ill-formed one.
            tx.exec("UPDATE accounts SET name = ? WHERE user_key = '100000000001001'",
                    std::string("Ann \xe2\x80\xae") + kBadText[2]);
            tx.exec("UPDATE messages SET text = ?", kBadText[1]);
            tx.exec("UPDATE tracks SET target = ?", kBadText[2]);
            tx.exec("UPDATE teams SET name = ? WHERE id = 1", kBadText[0]);
        });
    }
    TestServer s(Options{.dbPath = db});
    // This TestServer did not register the guest itself, so it has to be given the key before it
    // can sign requests for 5151.
    s.keys["5151"] = TestServer::keyFor("5151");
    struct Reader {
        std::string path;
        Form extra;
    } readers[] = {
        {J("load_user_data.php"), {}},
        {J("load_message_center.php"), {}},
        {J("get_a_list.php"), {}},
        {J("get_runway_contestant_bar_data.php"), {}},
        {J("orlenz.php"), {}},
        {J("get_friends.php"), {}},
        {S("create_glamduel.php"), {}},
        {X("get_top_looks.php"), {{"count", "50"}}},
        {X("get_user_looks.php"), {{"friends", "true"}}},
    };
    // The readers cover JSON and XML replies, reached through all three script folders, as stored
    // text passes through a different writer in each form.
    for (const auto& r : readers) {
        auto reply = s.post(r.path, s.with("5151", r.extra));
        ASSERT_TRUE(reply) << r.path;
        EXPECT_EQ(reply->status, 200) << r.path;
        EXPECT_TRUE(validUtf8(reply->body)) << r.path;
    }
    json roster = s.envelope(J("get_a_list.php"), s.ident("5151"))["data"]["a_list"];
    // The names are gathered in a set so that the order of the roster and any further members do
    // not matter.
    std::set<std::string> names;
    for (const auto& m : roster) names.insert(m["name"].get<std::string>());
    // The bytes ef bf bd are U+FFFD, the replacement character. The four bad bytes f5 80 80 80
    // became a single one, not four.
    EXPECT_TRUE(names.count("Ev\xef\xbf\xbdil")) << roster.dump();
    EXPECT_TRUE(names.count("Ann Ev\xef\xbf\xbdil")) << "the bidirectional control is gone";
    // Nothing is left to mend, so a further start would change no text.
    EXPECT_EQ(mendStoredText(s.server->database()), 0);
    fs::remove_all(dir);
}

TEST(ServerSeed, AKeptDatabaseKeepsItsDataAndIsSeededOnce) {
    fs::path dir = tempDir("seed");
    std::string db = (dir / "game.db").string();
    std::int64_t items = 0;
    {
        TestServer s(Options{.seed = true, .dbPath = db});
        s.guest("1111", "Kept");
        ASSERT_EQ(s.body(S("buy_item.php"), s.with("1111", {{"itemid", "1000"}})), "shopping=true");
        // The count is taken after the first seeding and compared with the one after the second
        // start, so the test needs no fixed number of items.
        items = s.server->database().transaction([](Tx& tx) { return tx.count("SELECT COUNT(*) FROM items"); });
    }
    TestServer again(Options{.seed = true, .dbPath = db});
    again.keys["1111"] = TestServer::keyFor("1111");
    EXPECT_EQ(again.userData("1111")["name"], "Kept");
    // The guest began with 2000 coins and item 1000 cost 40. A second seeding that reset accounts
    // would bring back 2000.
    EXPECT_EQ(again.coins("1111"), 1960);
    EXPECT_EQ(again.server->database().transaction([](Tx& tx) { return tx.count("SELECT COUNT(*) FROM items"); }),
              items);
    // Seeding twice would show up here as more than eight house accounts.
    EXPECT_EQ(again.server->database().transaction(
                  [](Tx& tx) { return tx.count("SELECT COUNT(*) FROM accounts WHERE npc = 1"); }),
              8);
    fs::remove_all(dir);
}

// The boutique directory's host has a boutique to visit, and every house
// boutique that is launched shows its thumbnail.
TEST(ServerSeed, TheDirectorysHostAndTheHouseThumbnails) {
    TestServer s;
    s.guest("3131");
    const std::string host = "100000000000002";
    json boutique = s.envelope(S("get_user_boutique.php"), s.with("3131", {{"owner_id", host}, {"initial_load", "true"}}));
    ASSERT_EQ(boutique["status"], 0) << boutique.dump();
    EXPECT_EQ(s.envelope(S("visit_my_boutique_level.php"), s.with("3131", {{"owner_id", host}, {"level", "1"}}))["status"], 0);
    std::vector<std::string> owners = {host};
    // Eleven fixed digits plus the four of n give the fifteen-digit ids 100000000001001 to
    // 100000000001008.
    for (int n = 1001; n <= 1008; ++n) owners.push_back("10000000000" + std::to_string(n));
    for (const auto& owner : owners) {
        auto thumb = s.get("/testing/images/my_boutique_thumbs/" + owner + ".png");
        ASSERT_TRUE(thumb) << owner;
        EXPECT_EQ(thumb->status, 200) << owner;
        EXPECT_EQ(thumb->get_header_value("Content-Type"), "image/png");
        // This must stop the test when it fails, because the checks below read up to byte 24 and
        // substr throws when its start lies past the end.
        ASSERT_GT(thumb->body.size(), 24u);
        EXPECT_EQ(thumb->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // In a PNG, bytes 16 to 23 hold width and height, four bytes each with the highest first:
        // 0x78 is 120 and 0x4d is 77. The length 8 is given because the text starts with a zero
        // byte, where a plain C string would end.
        EXPECT_EQ(thumb->body.substr(16, 8), std::string("\0\0\0\x78\0\0\0\x4d", 8)) << "120 x 77";
    }
}

TEST(ServerLog, PathsOnlyNeverTheToken) {
    ::testing::internal::CaptureStderr();
    {
        // The server lives inside the block so that it is stopped, and has written its log, before
        // the captured text is read.
        ServerConfig config;
        config.socialSecret = kSecret;
        config.logRequests = true;
        Server server(config);
        int port = server.start("127.0.0.1", 0);
        httplib::Client client("127.0.0.1", port);
        // The token is sent in the query and in the body. The upload below takes another route
        // with a raw body, where the token is in the query alone. The replies do not matter here,
        // just what is logged.
        client.Post(("/testing/json/load_user_data.php?session=" + tokenOf("x")).c_str(),
                    httplib::Params{{"user_id", "x"}, {"session", tokenOf("x")}});
        client.Post(("/testing/protected/services_ipad/png_encoder.php?client_key=null&session=" + tokenOf("x") +
                     "&user_id=x")
                        .c_str(),
                    "body", "application/octet-stream");
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    // This shows that logging was really on; with an empty log the next check would pass without
    // proving anything.
    EXPECT_NE(log.find("/testing/json/load_user_data.php"), std::string::npos);
    EXPECT_EQ(log.find(tokenOf("x")), std::string::npos) << log;
}

// The executable: --port 0 prints the chosen port, SIGTERM stops it, and a
// fault flag off loopback is refused.
TEST(ServerExecutable, CommandLine) {
    fs::path dir = tempDir("exe");
    std::string out = (dir / "out.txt").string();
    std::string db = (dir / "game.db").string();
    // Starts the server program with its standard output going to out.txt and returns the process
    // id, which the caller must wait for. The file is truncated on each start, so output of an
    // earlier run cannot be mistaken for the new one.
    auto spawn = [&](std::vector<std::string> args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        // By convention the first argument is the program itself. The pointers collected below
        // point into args, so it must not change after this line, and posix_spawn needs the null
        // pointer at the end of the list.
        args.insert(args.begin(), SV_SERVER_EXE);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // EXPECT is used because an ASSERT can appear only in a function that returns void, and
        // this lambda returns the process id.
        EXPECT_EQ(posix_spawn(&pid, SV_SERVER_EXE, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    pid_t pid = spawn({"--port", "0", "--db", db, "--seed"});
    int port = 0;
    // The port is known to the child alone until it prints it, so the file is read again every 25
    // ms, for at most 200 tries or about five seconds.
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(out);
        std::string line;
        std::getline(in, line);
        // The address has two colons, so the last one is searched for: the port is what follows
        // it.
        auto colon = line.rfind(':');
        if (line.find("listening on http://127.0.0.1:") != std::string::npos && colon != std::string::npos)
            port = std::stoi(line.substr(colon + 1));
    }
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto r = client.Post("/testing/xml/city_data.php", httplib::Params{{"user_id", "x"}});
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find("New York"), std::string::npos);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // WIFEXITED is false for a process killed by a signal, so this proves that the program handled
    // SIGTERM and ended by itself with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(db));

    pid = spawn({"--port", "0", "--host", "0.0.0.0", "--enable-faults"});
    // No signal is sent this time. The wait returns because the program gives up on its own over
    // the combination of flags.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    pid = spawn({"--port", "0", "--fault", "buy_itme.php=close"});
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "a misspelled fault at start";
    fs::remove_all(dir);
}

} // namespace
} // namespace svs::test

// This test stands outside the svs::test namespace, which is why it spells out svs:: and declares
// the fs alias again.
TEST(ServerIdentity, TheSecretFromTheGamesSettingsFile) {
    namespace fs = std::filesystem;
    auto dir = fs::temp_directory_path() / ("sv-game-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes a file and returns its path, so that the table below can create its files while it is
    // being filled.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    // The secret is found under a dotted key or in nested objects. The other rows are files with
    // no usable value: the key is absent, another key is used, the value is a number, the JSON
    // breaks off, or there is no file. None of these may throw, and the number is not turned into
    // text.
    struct Case { std::string file; std::string expected; };
    const Case cases[] = {
        {write("flat.json", R"({"device": {"social.tokenSecret": "sec-flat"}})"), "sec-flat"},
        {write("nested.json", R"({"device": {"social": {"tokenSecret": "sec-nested"}}})"), "sec-nested"},
        {write("none.json", R"({"device": {}})"), ""},
        {write("token.json", R"({"device": {"social.accessToken": "tok"}})"), ""},
        {write("number.json", R"({"device": {"social.tokenSecret": 12}})"), ""},
        {write("broken.json", R"({"device": )"), ""},
        {(dir / "missing.json").string(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(svs::secretFromGameSettings(c.file), c.expected) << c.file;
    // The program's own settings file holds the local secret, so the server needs no built-in one.
    EXPECT_FALSE(svs::secretFromGameSettings(std::string(SV_SOURCE_DIR) + "/config/settings.json").empty());
    fs::remove_all(dir);
}

namespace svs::test {
namespace {

// Opens a bare TCP connection to the server on this machine, since an HTTP client could not send
// half a request or stay silent. Returns -1 on failure with the socket already closed; otherwise
// the caller must close it.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL matters because the tests go on writing to connections that the server has closed.
// Without it such a write would raise SIGPIPE and end the whole test program. The result is
// ignored for the same reason.
void sendText(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// True once the server has closed the connection (within the wait).
bool closedByServer(int fd, std::chrono::milliseconds wait) {
    pollfd p{fd, POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + wait;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        // Waiting in slices of 50 ms lets the loop notice when its time is up even if nothing
        // arrives.
        if (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            // Zero means an orderly close and a negative result a reset; both count as closed.
            // Data that comes first, such as the answer to an earlier request, is read and
            // dropped.
            if (n <= 0) return true;
        }
    }
    return false;
}

// A cap on the fields of a request: half a million fields in a body are
// refused in the script's own form, not parsed into memory.
TEST(ServerLimits, TooManyFieldsAreABadRequest) {
    TestServer s;
    s.guest("2121");
    Form many = s.ident("2121");
    many["event"] = "e";
    // The loop stops on the size of the form, so the identity fields and the event count towards
    // the 256 too.
    for (int i = 0; many.size() < 256; ++i) many["f" + std::to_string(i)] = "1";
    EXPECT_EQ(s.body(S("track.php"), many), "0") << "256 fields";
    many["one_more"] = "1";
    auto refused = s.post(S("track.php"), many);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->body, "-1");
    std::string huge;
    // Half a million pairs of four bytes make a body of 2 MB. All have the same name, so a limit
    // on distinct names would see just one; the fields themselves must be counted.
    for (int i = 0; i < 500000; ++i) huge += "a=1&";
    auto flood = s.client->Post(J("load_user_data.php").c_str(), huge, "application/x-www-form-urlencoded");
    ASSERT_TRUE(flood);
    EXPECT_EQ(flood->status, 400);
    EXPECT_EQ(json::parse(flood->body)["status"], -1);
    std::string query = "/testing/json/orl_get_device_userid.php?device_id=2121";
    // With device_id that makes 301 parameters, which shows that the cap holds for the query of a
    // GET as well.
    for (int i = 0; i < 300; ++i) query += "&q" + std::to_string(i) + "=1";
    EXPECT_EQ(s.get(query)->status, 400);
}

// Idle keep-alive connections and slow senders hold no worker: with the
// default thread count a heartbeat still answers at once beside 40 of each,
// and both are closed within a few seconds.
TEST(ServerLimits, IdleAndSlowConnectionsHoldNoWorker) {
    // The thread count is taken from a default ServerConfig, so the test measures the server as it
    // runs with its own default.
    TestServer s(Options{.threads = ServerConfig{}.threads});
    std::vector<int> idle, slow;
    for (int i = 0; i < 40; ++i) {
        int fd = connectTo(s.port);
        ASSERT_GE(fd, 0);
        sendText(fd, "GET /testing/json/orlenz_heartbeat.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        idle.push_back(fd); // kept alive after its answer, then idle
        int slowFd = connectTo(s.port);
        ASSERT_GE(slowFd, 0);
        // The header announces 500 bytes but just the eight of user_id= follow, which leaves the
        // server waiting for 492 more.
        sendText(slowFd, "POST /testing/json/orlenz_heartbeat.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\n\r\nuser_id=");
        slow.push_back(slowFd);
    }
    std::atomic<bool> done{false};
    // One byte goes to each slow connection about every 100 ms. The missing 492 bytes would take
    // some 49 seconds, so these requests stay unfinished during the measurement while never
    // falling silent.
    std::thread trickle([&] {
        while (!done) {
            for (int fd : slow) sendText(fd, "1");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // This gives the server time to take in all 80 connections, so the heartbeats below really
    // compete with them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    httplib::Client fresh("127.0.0.1", s.port);
    for (int i = 0; i < 10; ++i) {
        auto start = std::chrono::steady_clock::now();
        auto beat = fresh.Get("/testing/json/orlenz_heartbeat.php");
        auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(beat);
        EXPECT_EQ(beat->body, "1");
        // If waiting connections held the workers, a heartbeat would have to wait for one of them
        // to end, far longer than 100 ms.
        EXPECT_LT(took, std::chrono::milliseconds(100)) << "heartbeat " << i;
    }
    // The thread must be joined before the sockets are closed. Otherwise it could write to a
    // descriptor number that has already been closed or given to another connection.
    done = true;
    trickle.join();
    for (int fd : idle) ::close(fd);
    for (int fd : slow) ::close(fd);

    // The same with short limits, to see them close.
    TestServer quick(Options{.idleMs = 300, .requestMs = 300});
    int idleFd = connectTo(quick.port), slowFd = connectTo(quick.port), silentFd = connectTo(quick.port);
    sendText(idleFd, "GET /testing/json/orlenz_heartbeat.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The request line has no end yet. The thread below adds a byte every 100 ms for about 1.2
    // seconds, so the pauses stay under the 300 ms idle limit and it is the limit on the whole
    // request that has to act.
    sendText(slowFd, "GET /testing/json/orlenz_heart");
    std::thread slowSender([&] {
        for (int i = 0; i < 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            sendText(slowFd, "b");
        }
    });
    EXPECT_TRUE(closedByServer(idleFd, std::chrono::seconds(2))) << "an idle keep-alive connection";
    EXPECT_TRUE(closedByServer(slowFd, std::chrono::seconds(2))) << "a slow sender";
    EXPECT_TRUE(closedByServer(silentFd, std::chrono::seconds(2))) << "a connection that never sends";
    // As above, the sender is joined first so that it cannot write to a closed descriptor.
    slowSender.join();
    for (int fd : {idleFd, slowFd, silentFd}) ::close(fd);
}

// Pictures and developer alerts have a daily byte cap per account.
TEST(ServerLimits, PicturesAndAlertsHaveADailyByteCap) {
    TestServer s;
    s.guest("2323");
    // The padding stops 200 bytes short of 4 MB to leave room for the picture in front of it.
    // Eight uploads of about 4 MB then fill the 32 MB allowance.
    std::string big = tinyPng(200, 400) + std::string(4 * 1024 * 1024 - 200, '\0');
    int stored = 0, status = 0;
    // Twelve rounds are more than the cap allows, so the loop should end by the break on the ninth
    // upload, with status holding the reason.
    for (int i = 0; i < 12; ++i) {
        auto r = s.client->Post(S("png_encoder.php?" + s.identQuery("2323")).c_str(), big, "application/octet-stream");
        ASSERT_TRUE(r);
        status = json::parse(r->body)["status"];
        if (status != 0) break;
        ++stored;
    }
    EXPECT_EQ(stored, 8) << "32 MB a day";
    EXPECT_EQ(status, -1002);
    std::string log(60 * 1024, 'x');
    int alerts = 0;
    // Each log is 61440 bytes. Seventeen of them make 1044480, just under the 1048576 of 1 MB, and
    // an eighteenth would go over. The bound of 30 ends the loop if no refusal comes.
    for (int i = 0; i < 30 && s.status(S("alert.php"), s.with("2323", {{"message", "m"}, {"content", log}})) == 0; ++i)
        ++alerts;
    EXPECT_EQ(alerts, 17) << "1 MB a day";
    // The allowance belongs to a day of the server's clock, so moving that clock is enough and the
    // test does not wait.
    s.clock.advance(kMsPerDay);
    EXPECT_EQ(s.status(S("alert.php"), s.with("2323", {{"message", "m"}, {"content", log}})), 0) << "a new day";
}

} // namespace
} // namespace svs::test

// Fifty clients, two hundred mixed requests each (buy, vote, enter a look,
// position decor), on loopback against one server: every balance and count
// must add up exactly, no request may fail for a busy database, and the
// latencies are reported.

#include "server/src/Catalog.h"
#include "tests/server/TestServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

namespace svs::test {
namespace {

// Predicts the server's final state from its replies and compares the two once the threads have
// finished. Set-up runs on one thread: it collects what can be bought, creates the guests and
// gives each a piece of decor. Then one thread per client sends its requests, keeping its own
// coins and decor position in a ledger and adding votes, looks and earnings to shared totals.
// After the join the test reads balances, earnings, vote counts and positions back through the
// scripts.
constexpr int kClients = 50;
constexpr int kRequests = 200;
const std::string kReseller = "100000000001001";

// One per client and written by that client's thread alone, so it needs no lock; the main thread
// reads it after the join.
struct ClientLedger {
    std::string key;
    std::int64_t coins = 0; // what the replies say the balance must be
    int lastX = -1, lastFloor = 0;
    std::string piece;
    std::vector<double> latenciesMs;
    int failures = 0; // replies that were not a game answer
};

TEST(ServerLoad, FiftyClientsAddUpExactly) {
    // Fifty keep-alive connections are open at once; 58 threads leave eight beyond them.
    TestServer s(Options{.threads = kClients + 8});
    auto catalogue = catalog::build();
    std::vector<std::pair<std::int64_t, std::int64_t>> buyable; // id, price
    // The filter leaves items a new guest may buy, so that the replies accepted further down, -6
    // and -1032, are the only refusals to expect.
    for (const auto& i : catalogue.items)
        if (i.level == 0 && !i.restrictions && i.category != "backgrounds") buyable.emplace_back(i.id, i.price);
    // The reseller earns only on what its boutique's models wear.
    std::set<std::int64_t> worn;
    for (const auto& player : catalogue.players)
        if (player.key == kReseller)
            for (const auto& model : player.models) worn.insert(model.items.begin(), model.items.end());
    ASSERT_FALSE(worn.empty());

    std::string xml = s.body(X("ClockXML.php"), {});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("<CONTESTID>(\\d+)</CONTESTID>")));
    const std::string contest = m[1];

    std::vector<ClientLedger> ledgers(kClients);
    for (int c = 0; c < kClients; ++c) {
        // The vector got its full size beforehand, so references to its elements stay valid in the
        // threads.
        auto& l = ledgers[static_cast<std::size_t>(c)];
        l.key = s.guest(std::to_string(900000 + c));
        ASSERT_EQ(s.status(S("get_user_boutique.php"), s.with(l.key, {{"owner_id", l.key}, {"initial_load", "true"}})), 0);
        // Each client moves a piece of its own, so its last accepted move is the position to
        // expect. The piece costs 20, which leaves a ledger of 1980.
        json d = s.envelope(S("buy_decor.php"), s.with(l.key, {{"decor_id", "100"}}));
        l.piece = std::to_string(d["data"]["userDecorIds"][0].get<int>());
        l.coins = 2000 - 20;
    }

    // Guards pool, expectedVotes and expectedEarnings, which the client threads share; entered is
    // atomic and needs no lock.
    std::mutex poolMutex;
    std::vector<std::int64_t> pool;                 // looks entered during the run
    std::map<std::int64_t, std::int64_t> expectedVotes;
    std::int64_t expectedEarnings = 0;
    std::atomic<int> entered{0};

    auto run = [&](int c) {
        auto& l = ledgers[static_cast<std::size_t>(c)];
        // A client per thread, because one httplib client handles its requests one after another
        // and the load would no longer be parallel.
        httplib::Client client("127.0.0.1", s.port);
        client.set_read_timeout(30, 0);
        client.set_keep_alive(true);
        // Without this, small packets could be held back by the TCP stack and show up as server
        // latency.
        client.set_tcp_nodelay(true);
        // Uploaded once, outside the timed loop; the client's entries reuse the name.
        auto png = client.Post(("/testing/protected/services_ipad/png_encoder.php?" + s.identQuery(l.key)).c_str(),
                               tinyPng(200, 400), "application/octet-stream");
        std::string pngName = json::parse(png->body)["data"]["filename"];
        // A small generator seeded by the client number: each client draws the same numbers in
        // every run, though what the votes hit still depends on thread timing. Unsigned arithmetic
        // wraps, so overflow is well defined.
        std::uint32_t seed = static_cast<std::uint32_t>(c) * 2654435761u + 1;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int k = 0; k < kRequests; ++k) {
            Form f = s.ident(l.key);
            std::string path;
            // The four kinds take turns, 50 of each per client, apart from votes that become
            // moves. The last turn, k = 199, is a move to x 199 on floor 1.
            int kind = k % 4;
            std::int64_t voteLook = 0, value = 0, price = 0, boughtId = 0;
            if (kind == 0) {
                auto [id, p] = buyable[next() % buyable.size()];
                price = p;
                boughtId = id;
                path = S("buy_item.php");
                f["itemid"] = std::to_string(id);
                f["reseller_id"] = kReseller;
            } else if (kind == 1) {
                // The lock covers just the choice of a look and is released before the request
                // goes out; held longer, it would make the clients wait for each other.
                std::lock_guard lock(poolMutex);
                if (pool.empty()) {
                    kind = 3; // nothing to vote on yet: move the decor instead
                } else {
                    voteLook = pool[next() % pool.size()];
                    value = 1 + next() % 5;
                }
            }
            // A new if, not an else, because the block above may have turned a vote into a move.
            if (kind == 1) {
                path = S("avatar_vote.php");
                f["contestid"] = contest;
                f["avatar_id"] = std::to_string(voteLook);
                f["value"] = std::to_string(value);
                f["buy"] = "false";
            } else if (kind == 2) {
                path = S("enter_contest.php");
                // Style and item vary with k, so a client's entries differ and are not refused as
                // duplicates: k = 2 gives item 1010 and style 3, k = 6 gives item 1014 and style
                // 7.
                f["itemids"] = "1000," + std::to_string(1008 + k % 8);
                f["styles"] = std::to_string(1 + k) + ",1,25";
                f["colors"] = "1,2,3";
                f["skintone"] = "1";
                f["eyeshade"] = "1";
                f["eyebrows"] = "1";
                f["blush"] = "1";
                f["contestid"] = contest;
                f["buy"] = "false";
                f["png_name"] = pngName;
            } else if (kind == 3) {
                path = S("position_decor.php");
                f["user_decor_id"] = l.piece;
                f["floor"] = std::to_string(k % 2);
                f["scale"] = "1";
                f["x_pos"] = std::to_string(k);
                f["y_pos"] = "10";
                f["z_pos"] = "0";
            }
            auto start = std::chrono::steady_clock::now();
            auto r = client.Post(path.c_str(), httplib::Params(f.begin(), f.end()));
            // Recorded before the reply is examined, so failed requests count too and the sample
            // count checked below comes out at 10000.
            l.latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!r || r->status != 200) {
                ++l.failures;
                continue;
            }
            if (kind == 0) {
                // This script answers in plain text, so its replies are handled before the JSON
                // parsing. The two codes accepted besides success leave the ledger as it is.
                if (r->body == "shopping=true") {
                    l.coins -= price;
                    std::lock_guard lock(poolMutex);
                    // A tenth of the price in whole coins, but at least 1: 40 earns 4, 25 earns 2,
                    // 5 would round to 0 and earns 1. A free item earns nothing.
                    if (price > 0 && worn.count(boughtId))
                        expectedEarnings += std::max<std::int64_t>(1, price * 10 / 100);
                } else if (r->body != "-6" && r->body != "-1032") {
                    ++l.failures;
                }
                continue;
            }
            // Parsing without exceptions: one that escaped a thread would end the whole process
            // instead of counting as a failure.
            json reply = json::parse(r->body, nullptr, false);
            if (reply.is_discarded()) {
                ++l.failures;
                continue;
            }
            int status = reply["status"];
            if (kind == 1) {
                if (status == 0) {
                    l.coins += 1;
                    std::lock_guard lock(poolMutex);
                    // Adds the value of the vote, not 1, since the total on a look is a sum of
                    // values.
                    expectedVotes[voteLook] += value;
                } else if (status != 1 && status != -1) { // voted already; own look
                    ++l.failures;
                }
            } else if (kind == 2) {
                if (status == 0) {
                    l.coins += 5;
                    ++entered;
                    // A look joins the pool after the server has accepted it, so other clients
                    // cannot vote for a number that does not exist yet.
                    std::lock_guard lock(poolMutex);
                    pool.push_back(reply["data"]["avatar_id"]);
                } else if (status != -2) { // five a day
                    ++l.failures;
                }
            } else if (status == 0) {
                l.lastX = k;
                l.lastFloor = k % 2;
            } else {
                ++l.failures;
            }
        }
    };
    std::vector<std::thread> threads;
    auto wall = std::chrono::steady_clock::now();
    for (int c = 0; c < kClients; ++c) threads.emplace_back(run, c);
    // From here on the ledgers and shared totals are read without a lock.
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();

    std::vector<double> all;
    int failures = 0;
    for (const auto& l : ledgers) {
        all.insert(all.end(), l.latenciesMs.begin(), l.latenciesMs.end());
        failures += l.failures;
    }
    EXPECT_EQ(failures, 0) << "requests that got no game answer";
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kClients * kRequests));
    std::sort(all.begin(), all.end());
    // With 10000 sorted samples these are the elements at 5000 and 9900; the size check above
    // keeps the indices valid.
    double p50 = all[all.size() / 2], p99 = all[all.size() * 99 / 100];
    std::printf("load: %d requests in %.2f s, p50 %.2f ms, p99 %.2f ms\n", kClients * kRequests, seconds, p50, p99);
    ::testing::Test::RecordProperty("p50_ms", std::to_string(p50));
    ::testing::Test::RecordProperty("p99_ms", std::to_string(p99));

    EXPECT_EQ(entered.load(), kClients * 5) << "five free entries each";
    for (const auto& l : ledgers) EXPECT_EQ(s.coins(l.key), l.coins) << l.key;

    json layouts = s.envelope(S("get_boutique_earnings.php"), s.ident(kReseller));
    EXPECT_EQ(layouts["data"]["boutiqueEarnings"], expectedEarnings);

    // Every vote counted on its look.
    std::map<std::int64_t, std::int64_t> counted;
    std::string last;
    // Pages through the contest: the first request names no position, later ones continue from the
    // last look seen, and an empty page ends the loop.
    for (;;) {
        Form f = {{"user_id", ledgers[0].key}, {"session", "null"}, {"contestid", contest}};
        if (!last.empty()) {
            f["direction"] = "forward";
            f["lastViewed"] = last;
        }
        std::string page = s.body(X("participating_avatars.php"), f);
        std::regex look("<AVATAR ID=\"(\\d+)\" UID=\"[^\"]*\" NAME=\"[^\"]*\" VOTES=\"(\\d+)\"");
        int n = 0;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), look); it != std::sregex_iterator(); ++it, ++n) {
            counted[std::stoll((*it)[1])] = std::stoll((*it)[2]);
            last = (*it)[1];
        }
        if (n == 0) break;
    }
    // 16 seeded looks plus 250 entered ones make 266.
    EXPECT_EQ(counted.size(), 16u + static_cast<std::size_t>(entered.load()));
    // Covers the looks entered in this run. One that got no vote is missing from expectedVotes,
    // and the lookup then yields 0.
    for (auto id : pool) EXPECT_EQ(counted[id], expectedVotes[id]) << "look " << id;

    for (const auto& l : ledgers) {
        json b = s.envelope(S("get_user_boutique.php"), s.with(l.key, {{"owner_id", l.key}, {"initial_load", "true"}}));
        for (const auto& d : b["data"]["boutique"]["decor"])
            if (std::to_string(d["userDecorId"].get<int>()) == l.piece) {
                EXPECT_EQ(d["floor"], l.lastFloor);
                EXPECT_EQ(d["x_pos"], l.lastX);
            }
    }
}

} // namespace
} // namespace svs::test

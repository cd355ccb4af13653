// Helpers of the server benchmark:
//   bench_server_tool bare PORT     a bare cpp-httplib server answering "1" at
//                                   the heartbeat's path (the baseline)
//   bench_server_tool prepare DB    a seeded database with the benchmark's
//                                   guest, rich enough to buy points all run

#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Schema.h"
#include "server/src/Seed.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr const char* kGuest = "4242424242";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

int bare(int port) {
    httplib::Server server;
    // As many workers as the largest run has connections, and more.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_tcp_nodelay(true);
    server.Get("/testing/json/orlenz_heartbeat.php",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("1", "text/plain"); });
    if (!server.bind_to_port("127.0.0.1", port)) {
        std::fprintf(stderr, "cannot bind %d\n", port);
        return 1;
    }
    std::printf("bare listening on %d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}

int prepare(const std::string& path) {
    svs::Database db(path);
    svs::migrate(db);
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    svs::seedIfEmpty(db, now);
    db.transaction([&](svs::Tx& tx) {
        tx.exec("INSERT INTO accounts (user_key, kind, device_id, name, coins, client_key_hash, created_ms) "
                "VALUES (?, 'guest', ?, 'Bench', 1000000000000, ?, ?)",
                kGuest, kGuest, svs::clientKeyHash(kKey), now);
    });
    std::printf("user_id=%s&session=null&client_key=%s\n", kGuest, kKey);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "bare" && argc == 3) return bare(std::stoi(argv[2]));
    if (what == "prepare" && argc == 3) return prepare(argv[2]);
    std::fprintf(stderr, "usage: %s bare PORT | prepare DB\n", argv[0]);
    return 2;
}

#pragma once
// A server started in-process on a free loopback port, with a manual clock
// and a private in-memory database, plus small request helpers.

#include "server/src/Clock.h"
#include "server/src/Identity.h"
#include "server/src/Server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace svs::test {

using json = nlohmann::json;
using Form = std::map<std::string, std::string>;

// 2030-01-07 12:00:00 UTC, a Monday noon.
inline constexpr std::int64_t kStartMs = 1894017600000;

inline constexpr const char* kSecret = "test-social-secret";
// The token the social-network stand-in issues to that player.
inline std::string tokenOf(const std::string& socialId) { return socialTokenFor(kSecret, socialId); }

// Script addresses by folder.
inline std::string J(const std::string& script) { return "/testing/json/" + script; }
inline std::string X(const std::string& script) { return "/testing/xml/" + script; }
inline std::string S(const std::string& script) { return "/testing/protected/services_ipad/" + script; }

struct Options {
    bool seed = true;
    bool faults = false;
    std::string dbPath = ":memory:";
    std::string dataDir;
    int threads = 8;
    int idleMs = 5000;
    int requestMs = 5000;
};

class TestServer {
public:
    explicit TestServer(Options options = {}) : clock(kStartMs) {
        ServerConfig config;
        config.dbPath = options.dbPath;
        config.seed = options.seed;
        config.faultsEnabled = options.faults;
        config.socialSecret = kSecret;
        config.clock = &clock;
        config.dataDir = options.dataDir;
        config.threads = options.threads;
        config.idleMs = options.idleMs;
        config.requestMs = options.requestMs;
        server = std::make_unique<Server>(config);
        port = server->start("127.0.0.1", 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(10, 0);
        client->set_tcp_nodelay(true);
    }

    httplib::Result post(const std::string& path, const Form& fields) {
        httplib::Params params(fields.begin(), fields.end());
        return client->Post(path.c_str(), params);
    }
    httplib::Result get(const std::string& path) { return client->Get(path.c_str()); }

    // The body of a POST, with the script's path built from its folder.
    std::string body(const std::string& path, const Form& fields) {
        auto r = post(path, fields);
        EXPECT_TRUE(r) << path;
        return r ? r->body : std::string();
    }
    json envelope(const std::string& path, const Form& fields) {
        std::string text = body(path, fields);
        json j = json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << path << ": " << text;
        return j;
    }
    int status(const std::string& path, const Form& fields) {
        json j = envelope(path, fields);
        return j.is_object() && j.contains("status") ? j["status"].get<int>() : 99999;
    }

    // The secret the client keeps for a guest of this device.
    static std::string keyFor(const std::string& device) {
        std::string key = "k0" + device;
        while (key.size() < 32) key += std::to_string(key.size() % 10);
        return key;
    }
    // A new guest; returns its device id (its user id).
    std::string guest(const std::string& device, const std::string& name = "Guest") {
        auto r = get("/testing/json/orl_deviceid_insert.php?device_id=" + device + "&name=" + name +
                     "&client_key=" + keyFor(device));
        EXPECT_TRUE(r && r->body == "1") << (r ? r->body : "no reply");
        keys[device] = keyFor(device);
        // The first load of the start-up data counts the visit.
        envelope(J("load_user_data.php"), ident(device));
        return device;
    }
    // A new social-network player.
    std::string social(const std::string& id, const std::string& name, const std::string& email = "") {
        Form f = {{"user_id", id}, {"session", tokenOf(id)}, {"sessionKey", tokenOf(id)}, {"name", name}};
        if (!email.empty()) f["email"] = email;
        EXPECT_EQ(status(J("orl_user_ios.php"), f), 0);
        socialIds.insert(id);
        envelope(J("load_user_data.php"), ident(id));
        return id;
    }

    Form ident(const std::string& user) const {
        bool social = socialIds.count(user) > 0 || user.rfind("1000000000", 0) == 0; // house players too
        auto key = keys.find(user);
        return {{"user_id", user},
                {"client_key", key == keys.end() ? "null" : key->second},
                {"session", social ? tokenOf(user) : "null"}};
    }
    // The identity fields as a query (the raw uploads).
    std::string identQuery(const std::string& user) const {
        Form f = ident(user);
        return "client_key=" + f["client_key"] + "&session=" + f["session"] + "&user_id=" + user;
    }
    Form with(const std::string& user, const Form& extra) const {
        Form f = ident(user);
        for (const auto& [k, v] : extra) f[k] = v;
        return f;
    }

    json balances(const std::string& user) { return envelope(J("get_user_balances.php"), ident(user))["data"]; }
    std::int64_t coins(const std::string& user) { return balances(user)["coins"].get<std::int64_t>(); }
    json userData(const std::string& user) {
        return envelope(J("load_user_data.php"), ident(user))["data"]["userData"];
    }

    std::set<std::string> socialIds;
    std::map<std::string, std::string> keys; // guest -> its secret
    ManualClock clock;
    std::unique_ptr<Server> server;
    int port = 0;
    std::unique_ptr<httplib::Client> client;
};

// A minimal valid PNG of the given size (signature, IHDR, IDAT, IEND; the
// server only checks the header).
std::string tinyPng(std::uint32_t width, std::uint32_t height);

} // namespace svs::test

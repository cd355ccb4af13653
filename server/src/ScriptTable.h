#pragma once
// The table of game scripts: where each one lives, its reply form and its
// handler.

#include "server/src/Fields.h"
#include "server/src/Reply.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace svs {

class Clock;
class Database;
struct ServerConfig;

// Folders of the application root.
namespace folder {
constexpr const char* kJson = "/testing/json/";
constexpr const char* kXml = "/testing/xml/";
constexpr const char* kServices = "/testing/protected/services_ipad/";
} // namespace folder

// What a handler gets for one request.
struct ScriptContext {
    const httplib::Request& request;
    const Fields& fields;
    Database& db;
    const ServerConfig& config;
    std::int64_t now; // milliseconds, fixed for the request
    std::string host; // "host:port" the client addressed
    const std::string& payload; // the request body

    // "http://host/stylvane/": the resource root.
    std::string resourceRoot() const;
    // The raw request body (uploads).
    const std::string& body() const;
    std::string remoteAddr() const;
};

using ScriptHandler = std::function<Reply(ScriptContext&)>;

enum Methods : unsigned { kPost = 1, kGet = 2, kGetOrPost = 3 };

struct ScriptSpec {
    std::string folder;
    std::string name;
    ReplyForm form;
    unsigned methods;
    ScriptHandler handler;
};

class ScriptTable {
public:
    void add(std::string folder, std::string name, ReplyForm form, unsigned methods, ScriptHandler handler);
    const std::vector<ScriptSpec>& scripts() const { return scripts_; }

private:
    std::vector<ScriptSpec> scripts_;
};

// Registration of every script group.
void addAccountScripts(ScriptTable& table);
void addRewardScripts(ScriptTable& table);
void addShopScripts(ScriptTable& table);
void addMessageScripts(ScriptTable& table);
void addSocialScripts(ScriptTable& table);
void addLookScripts(ScriptTable& table);
void addGlamduelScripts(ScriptTable& table);
void addBoutiqueScripts(ScriptTable& table);

inline void addAllScripts(ScriptTable& table) {
    addAccountScripts(table);
    addRewardScripts(table);
    addShopScripts(table);
    addMessageScripts(table);
    addSocialScripts(table);
    addLookScripts(table);
    addGlamduelScripts(table);
    addBoutiqueScripts(table);
}

} // namespace svs

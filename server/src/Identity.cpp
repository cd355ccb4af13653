#include "Identity.h"

#include "Database.h"
#include "Fields.h"
#include "Reply.h"
#include "ScriptTable.h"
#include "ServerConfig.h"

namespace svs {

namespace {
constexpr std::size_t kMaxKey = 64;
constexpr std::size_t kMaxSession = 1024;
} // namespace

std::string readUserKey(const Fields& fields, std::string_view name) {
    std::string key = fields.text(name, kMaxKey, TextKind::Key);
    if (key.empty()) throw FieldError(std::string(name), "empty");
    return key;
}

std::optional<std::string> readOptUserKey(const Fields& fields, std::string_view name) {
    auto key = fields.optText(name, kMaxKey, TextKind::Key);
    if (key && key->empty()) throw FieldError(std::string(name), "empty");
    return key;
}

std::optional<std::int64_t> findAccount(const Tx& tx, std::string_view key) {
    return tx.queryInt("SELECT id FROM accounts WHERE user_key = ?", key);
}

std::int64_t requireAccount(const Tx& tx, std::string_view key) {
    auto id = findAccount(tx, key);
    if (!id) throw ScriptError(code::kNoSuchUser, "no such user");
    return *id;
}

std::string accountKey(const Tx& tx, std::int64_t id) {
    return tx.queryText("SELECT user_key FROM accounts WHERE id = ?", id).value_or("");
}

bool sameSecret(std::string_view a, std::string_view b) {
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^
                                                       static_cast<unsigned char>(b.empty() ? 0 : b[i % b.size()]);
    return diff == 0;
}

Caller requireCaller(const Tx& tx, const ScriptContext& c) {
    Caller caller;
    caller.key = readUserKey(c.fields);
    std::string session = c.fields.optText("session", kMaxSession).value_or("null");
    auto s = tx.prepare("SELECT id, kind FROM accounts WHERE user_key = ?");
    s.bindAll(caller.key);
    if (!s.step()) throw ScriptError(code::kNoSuchUser, "no such user");
    caller.id = s.i64(0);
    caller.guest = s.text(1) == "guest";
    if (!caller.guest && !sameSecret(session, c.config.socialToken))
        throw ScriptError(code::kNoSession, "social-network session is not valid");
    return caller;
}

} // namespace svs

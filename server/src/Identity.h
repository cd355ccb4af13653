#pragma once
// Who is asking: the account named by `user_id`, with its `session` checked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svs {

class Fields;
class Tx;
struct ScriptContext;

struct Caller {
    std::int64_t id = 0;  // the account's own numeric id
    std::string key;      // the id the client uses: social id or device id
    bool guest = true;
};

// Reads a user id field (social id or device id).
std::string readUserKey(const Fields& fields, std::string_view name = "user_id");
std::optional<std::string> readOptUserKey(const Fields& fields, std::string_view name);

std::optional<std::int64_t> findAccount(const Tx& tx, std::string_view key);
// The account with that key, or ScriptError -1030.
std::int64_t requireAccount(const Tx& tx, std::string_view key);
std::string accountKey(const Tx& tx, std::int64_t id);

// The caller, from `user_id` and `session`: -1030 for an unknown account,
// -9999 for a social-network player whose session is not the token.
Caller requireCaller(const Tx& tx, const ScriptContext& c);

// Compares without an early exit, so the token does not leak through timing.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace svs

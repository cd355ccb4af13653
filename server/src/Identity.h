#pragma once
// Who is asking: the account named by `user_id`, with its `session` checked
// for a social-network player and its `client_key` for a guest.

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
// -9999 for a social-network player whose session is not its own token, or for
// a guest whose `client_key` is not its own (see checkGuestKey).
Caller requireCaller(const Tx& tx, const ScriptContext& c);

// A guest's secret, `client_key`: absent, empty or "null" is none; else 32
// to 128 letters, digits, '_', '-' or '.' (FieldError otherwise).
std::optional<std::string> readClientKey(const Fields& fields);
// What is stored of a guest's secret: its SHA-256, in hex.
std::string clientKeyHash(std::string_view key);
// ScriptError -9999 unless the request carries the guest's own secret. A
// guest made before secrets were kept has none stored: its first request
// with one sets it.
void checkGuestKey(const Tx& tx, const ScriptContext& c, std::int64_t account);

// The token the social-network stand-in issues to the player with that
// social id: the hex HMAC-SHA256 of "social-token:" + id under the secret.
std::string socialTokenFor(std::string_view secret, std::string_view socialId);

// Compares without an early exit, so the token does not leak through timing.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace svs

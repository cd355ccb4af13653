/*
 * Works out which account a request speaks for and whether it has proved that. requireCaller ties
 * the parts together: it reads the user key, loads the account's row, and then branches on its
 * kind. A guest's client key is hashed and compared with the stored hash, while other kinds must
 * send the token recomputed here from the server's secret. Refusals leave as exceptions, so a
 * Caller that is returned has passed its check. A guest with no stored hash needs a transaction
 * that can write.
 */
#include "server/src/Identity.h"

#include "server/src/Database.h"
#include "server/src/Fields.h"
#include "server/src/Reply.h"
#include "server/src/ScriptTable.h"
#include "server/src/ServerConfig.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace svs {

namespace {
constexpr std::size_t kMaxKey = 64;
constexpr std::size_t kMaxSession = 1024;
constexpr std::size_t kMinClientKey = 32;
constexpr std::size_t kMaxClientKey = 128;

// Two digits a byte, high half first, so 0xAF gives "af".
std::string hex(const unsigned char* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
} // namespace

std::string readUserKey(const Fields& fields, std::string_view name) {
    std::string key = fields.text(name, kMaxKey, TextKind::Key);
    if (key.empty()) throw FieldError(std::string(name), "empty");
    return key;
}

// An absent field is returned as nullopt, but one that is present and empty is an error.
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

// When the query yields nothing the result is an empty string, not an exception, so callers must
// allow for it.
std::string accountKey(const Tx& tx, std::int64_t id) {
    return tx.queryText("SELECT user_key FROM accounts WHERE id = ?", id).value_or("");
}

bool sameSecret(std::string_view a, std::string_view b) {
    // Unequal lengths must set a bit up front, because b is repeated to cover a: "abab" against
    // "ab" has no differing byte and only this bit makes it fail.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^
                                                       static_cast<unsigned char>(b.empty() ? 0 : b[i % b.size()]);
    return diff == 0;
}

std::string socialTokenFor(std::string_view secret, std::string_view socialId) {
    std::string message = "social-token:" + std::string(socialId);
    // The buffer fits the largest digest; n receives the real length, 32 for SHA-256, so the token
    // has 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &n))
        throw std::runtime_error("HMAC-SHA256 failed");
    return hex(digest, n);
}

std::optional<std::string> readClientKey(const Fields& fields) {
    auto key = fields.optText("client_key", kMaxClientKey, TextKind::Key);
    // This comes before the length test, otherwise the four letters of "null" would be refused as
    // too short instead of counting as no key.
    if (!key || key->empty() || *key == "null") return std::nullopt;
    if (key->size() < kMinClientKey) throw FieldError("client_key", "too short");
    return key;
}

std::string clientKeyHash(std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &n, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, n);
}

void checkGuestKey(const Tx& tx, const ScriptContext& c, std::int64_t account) {
    auto key = readClientKey(c.fields);
    if (!key) throw ScriptError(code::kNoSession, "the guest's secret is missing");
    std::string hash = clientKeyHash(*key);
    auto stored = tx.queryText("SELECT client_key_hash FROM accounts WHERE id = ?", account);
    if (stored) {
        if (!sameSecret(hash, *stored)) throw ScriptError(code::kNoSession, "not the guest's secret");
        return;
    }
    // A guest from before secrets were kept: the first secret it sends is
    // its own. The read that finds it is done again as a write.
    if (tx.readOnly()) throw NeedsWrite();
    // The IS NULL condition keeps this from replacing a hash that is already stored.
    tx.exec("UPDATE accounts SET client_key_hash = ? WHERE id = ? AND client_key_hash IS NULL", hash, account);
}

Caller requireCaller(const Tx& tx, const ScriptContext& c) {
    Caller caller;
    caller.key = readUserKey(c.fields);
    // A missing session becomes "null", which cannot equal a token of 64 hex digits. For a guest
    // the value is read but not compared.
    std::string session = c.fields.optText("session", kMaxSession).value_or("null");
    auto s = tx.prepare("SELECT id, kind FROM accounts WHERE user_key = ?");
    s.bindAll(caller.key);
    if (!s.step()) throw ScriptError(code::kNoSuchUser, "no such user");
    caller.id = s.i64(0);
    caller.guest = s.text(1) == "guest";
    if (caller.guest) checkGuestKey(tx, c, caller.id);
    else if (!sameSecret(session, socialTokenFor(c.config.socialSecret, caller.key)))
        throw ScriptError(code::kNoSession, "social-network session is not valid");
    return caller;
}

} // namespace svs

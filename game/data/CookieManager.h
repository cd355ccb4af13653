#pragma once
// The per-player local store: a few values kept on the device between runs,
// separately for each player (the day of the last visit, the visits on that
// day, and three flags about the shopping tip and the glamduel).
//
// The store is named APP_NAME followed by the player's third_party_id from
// the start-up data. That name comes from the server, so the platform store
// turns it into a safe file name (letters, digits, '.', '_' and '-', with a
// hash added whenever it had to change); a name can never reach outside the
// storage folder. Every outcome of a write is a trace line only: a store
// that cannot be written costs persistence, never the run.
#include "rt/store/LocalStore.h"

#include <memory>
#include <optional>
#include <string>

namespace game {

class CookieManager {
public:
    static inline const std::string LAST_VISIT = "last_visit";
    static inline const std::string VISITS_TODAY = "visits_today";
    static inline const std::string SHOPPING_TIP_SEEN = "shopping_tip_seen";
    static inline const std::string GLAMDUEL_WON = "glamduel_won";
    static inline const std::string GLAMDUEL_VISITS = "glamduel_visits";
    static constexpr std::size_t kMinFlushBytes = 1000;

    // Opens the store of the current player (third_party_id of UserData)
    // under the storage folder of Services and traces every stored value.
    // A second call opens the same store again.
    static void init();
    // The name the store is opened under (before it is made a file name).
    static std::string storeName();
    // The stored value, or nothing when the key is not stored or no store is open.
    static std::optional<rt::StoreValue> getValue(const std::string& key);
    // Stores the value and asks for an immediate write of at least 1000
    // bytes; refused or pending writes end in trace lines.
    static void saveValue(const std::string& key, rt::StoreValue value);

    // The open store (nullptr before init or when it could not be opened).
    static std::shared_ptr<rt::LocalStore> store();
    // Asked when a write needs more room than allowed; none: such writes are refused.
    static void setPermissionAsker(rt::LocalStore::PermissionAsker asker);
    static void resetForTests();

    static std::string describe(const rt::StoreValue& v);
};

} // namespace game

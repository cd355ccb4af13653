/*
 * Maps a status code back to the name of its constant by a linear search through a fixed table.
 * Codes without a row, the success code 0 among them, give an empty string.
 */
#include "game/data/Errors.h"

#include <utility>

namespace game {

// The wide parameter lets a large code be compared in full; narrowed to int, it could match a row
// by accident.
std::string Errors::nameOf(long long code) {
    // Each constant in Errors has its row here. The names are separate literals, so a constant
    // that is added or renamed needs its row changed by hand, or nameOf() answers "" or the old
    // name.
    static const std::pair<int, const char*> kNames[] = {
        {E_NO_FB_SESSION, "E_NO_FB_SESSION"},
        {E_DAILY_LIMIT_EXCEEDED, "E_DAILY_LIMIT_EXCEEDED"},
        {E_ALREADY_ON_A_LIST, "E_ALREADY_ON_A_LIST"},
        {E_MAX_A_LIST_ADDITIONS, "E_MAX_A_LIST_ADDITIONS"},
        {E_NO_SUCH_A_LIST_ENTRY, "E_NO_SUCH_A_LIST_ENTRY"},
        {E_NO_SUCH_MESSAGE, "E_NO_SUCH_MESSAGE"},
        {E_NO_SUCH_USER, "E_NO_SUCH_USER"},
        {E_USER_INSUFFICIENT_FUNDS, "E_USER_INSUFFICIENT_FUNDS"},
        {E_USER_ON_TEAM, "E_USER_ON_TEAM"},
        {E_INVALID_AVATAR, "E_INVALID_AVATAR"},
        {E_WINNER_ASSIGNED, "E_WINNER_ASSIGNED"},
        {E_TOO_FEW_AVATARS, "E_TOO_FEW_AVATARS"},
        {E_NO_ITEMS_FOR_LOOK, "E_NO_ITEMS_FOR_LOOK"},
        {E_NO_SUCH_DECOR_ITEM, "E_NO_SUCH_DECOR_ITEM"},
        {E_DECOR_NOT_IN_BOUTIQUE, "E_DECOR_NOT_IN_BOUTIQUE"},
        {E_LAUNCH_BOUTIQUE, "E_LAUNCH_BOUTIQUE"},
        {E_AVATAR_NOT_IN_BOUTIQUE, "E_AVATAR_NOT_IN_BOUTIQUE"},
        {E_INVALID_USER_DECOR_ID, "E_INVALID_USER_DECOR_ID"},
        {E_INVALID_BOUTIQUE_FLOOR, "E_INVALID_BOUTIQUE_FLOOR"},
        {E_NO_SUCH_BOUTIQUE, "E_NO_SUCH_BOUTIQUE"},
        {E_INVALID_REWARD_CODE, "E_INVALID_REWARD_CODE"},
        {E_ALREADY_REWARDED, "E_ALREADY_REWARDED"},
        {E_SERVICE_USER_CREDIT_INVALID_REASON, "E_SERVICE_USER_CREDIT_INVALID_REASON"},
    };
    for (const auto& [value, name] : kNames)
        if (value == code) return name;
    return "";
}

} // namespace game

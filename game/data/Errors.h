/*
 * Gives names to the numeric status codes that game-server replies carry, so callers compare
 * against constants and can turn a code into text for a trace. The values are part of the exchange
 * with the server, so renumbering one here alone would stop it from matching.
 */
#pragma once
// The game server's status codes.
#include <string>

namespace game {

// Has only static members, so no object is needed. The codes are all negative and distinct, which
// keeps them apart from the success status 0. Envelope::is() compares them as double, which is
// exact for ints of this size.
class Errors {
public:
    static constexpr int E_NO_FB_SESSION = -9999;
    static constexpr int E_DAILY_LIMIT_EXCEEDED = -1002;
    static constexpr int E_ALREADY_ON_A_LIST = -1010;
    static constexpr int E_MAX_A_LIST_ADDITIONS = -1011;
    static constexpr int E_NO_SUCH_A_LIST_ENTRY = -1012;
    static constexpr int E_NO_SUCH_MESSAGE = -1020;
    static constexpr int E_NO_SUCH_USER = -1030;
    static constexpr int E_USER_INSUFFICIENT_FUNDS = -1032;
    static constexpr int E_USER_ON_TEAM = -1040;
    static constexpr int E_INVALID_AVATAR = -1050;
    static constexpr int E_WINNER_ASSIGNED = -1051;
    static constexpr int E_TOO_FEW_AVATARS = -1052;
    static constexpr int E_NO_ITEMS_FOR_LOOK = -1060;
    static constexpr int E_NO_SUCH_DECOR_ITEM = -1070;
    static constexpr int E_DECOR_NOT_IN_BOUTIQUE = -1080;
    static constexpr int E_LAUNCH_BOUTIQUE = -1081;
    static constexpr int E_AVATAR_NOT_IN_BOUTIQUE = -1082;
    static constexpr int E_INVALID_USER_DECOR_ID = -1083;
    static constexpr int E_INVALID_BOUTIQUE_FLOOR = -1084;
    static constexpr int E_NO_SUCH_BOUTIQUE = -1085;
    static constexpr int E_INVALID_REWARD_CODE = -1090;
    static constexpr int E_ALREADY_REWARDED = -1091;
    // Like E_NO_FB_SESSION, this lies outside the -1002 to -1091 range of the other codes.
    static constexpr int E_SERVICE_USER_CREDIT_INVALID_REASON = -10000;

    // The alert shown for E_NO_FB_SESSION.
    static inline const std::string SESSION_EXPIRED_TEXT =
        "Oops!  Facebook Session has expired.  Please reload the page.";

    // "E_USER_INSUFFICIENT_FUNDS" for -1032; "" for a code that is not one of these.
    static std::string nameOf(long long code);
};

} // namespace game

#include "game/data/SignUpProfile.h"

#include "game/main/Constants.h"
#include "game/util/Text.h"

namespace game {

namespace {

// A profile value as text; arrays, objects and null give "".
std::string textOf(const rt::JsonValue& v) {
    if (v.isString() || v.isNumber() || v.isBool()) return v.asText();
    return "";
}

} // namespace

SignUpProfile SignUpProfile::fromProfile(const rt::JsonValue& user, const std::string& accessToken,
                                         const std::string& deviceId) {
    SignUpProfile p;
    // Names as long as the server takes them, counted in characters as the nickname field counts.
    p.name = capChars(textOf(user["name"]), Constants::NAME_MAX_CHARS);
    p.first_name = capChars(textOf(user["first_name"]), Constants::NAME_MAX_CHARS);
    std::string email = textOf(user["email"]);
    if (!email.empty()) p.email = email;
    p.gender = textOf(user["gender"]);
    p.birthday = textOf(user["birthday"]);
    std::string locale = textOf(user["locale"]);
    auto cut = locale.find('_');
    p.language = locale.substr(0, cut);
    p.country = cut == std::string::npos ? "" : locale.substr(cut + 1);
    std::string id = textOf(user["id"]);
    p.profile_pic = id.empty() ? "" : Constants::fb_pic_for_id(id);
    p.url = textOf(user["link"]);
    p.third_party_id = "";
    // The social network's currency record names the player's currency in `user_currency`.
    const rt::JsonValue& currency = user["currency"];
    p.currency = currency.isObject() ? textOf(currency["user_currency"]) : textOf(currency);
    p.sessionKey = accessToken;
    p.device_id = deviceId;
    return p;
}

void SignUpProfile::addTo(rt::FormFields& f) const {
    f.add("name", name);
    f.add("third_party_id", third_party_id);
    f.add("first_name", first_name);
    if (email) f.add("email", *email);
    f.add("birthday", birthday);
    f.add("gender", gender);
    f.add("language", language);
    f.add("country", country);
    f.add("profile_pic", profile_pic);
    f.add("url", url);
    f.add("currency", currency);
    f.add("sessionKey", sessionKey);
    f.add("device_id", device_id);
}

} // namespace game

#pragma once
// The sign-up record the social road sends when it creates or upgrades an
// account, built from the social network's profile. Missing profile texts
// are sent empty; a profile without an e-mail address leaves the field out.
#include "rt/data/FormFields.h"
#include "rt/data/JsonValue.h"

#include <optional>
#include <string>

namespace game {

class SignUpProfile {
public:
    std::string name;
    std::string third_party_id;
    std::string first_name;
    std::optional<std::string> email;
    std::string birthday;
    std::string gender;
    std::string language;
    std::string country;
    std::string profile_pic;
    std::string url;
    std::string currency;
    std::string sessionKey;
    std::string device_id;

    // `user` is the decoded profile (the graph response).
    static SignUpProfile fromProfile(const rt::JsonValue& user, const std::string& accessToken,
                                     const std::string& deviceId);
    // The thirteen fields in their order (email only when present).
    void addTo(rt::FormFields& fields) const;
};

} // namespace game

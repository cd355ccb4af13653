#pragma once
// One of the player's photo albums on the social network, with the album
// types and their fixed names (each type's description is its name).
#include <optional>
#include <string>

namespace game {

class Album {
public:
    static inline const std::string TYPE_MY_LOOKS = "my_looks";
    static inline const std::string TYPE_LOOKS = "looks";
    static inline const std::string TYPE_MY_BOUTIQUE = "my_boutique";
    static inline const std::string TYPE_BOUTIQUES = "boutiques";

    std::string id;
    std::string type;

    Album() = default;
    // Each is set only when not empty.
    Album(const std::string& type_, const std::string& id_);

    static std::optional<std::string> nameForType(const std::string& type);
    static std::optional<std::string> descriptionForType(const std::string& type) { return nameForType(type); }
};

} // namespace game

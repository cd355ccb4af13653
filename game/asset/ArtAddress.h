#pragma once
// Where art may come from, and where a given address is read. Three places
// only: the program's own art folder (addresses under SERVER_SWF, "/swf/",
// read from the art folder the program was given), the configured resource
// host, and the picture hosts (the picture host, the social network's
// picture host, and the application host's folder of player pictures).
// Addresses that come with server data (decor art, item pictures, profile
// pictures) are checked here before anything is fetched.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {
class ArtPackage;
}

namespace game {

class ArtAddress {
public:
    struct Place {
        bool file = false;   // a file of the art folder
        std::string where;   // its path, or the http(s) address itself
    };
    // Where the address is read, or nothing (with the reason) when it is
    // not one of the three places.
    static std::optional<Place> resolve(const std::string& url, std::string* why = nullptr);

    // Loads the art package at the address on a loader of its own; `done`
    // gets the package, or nullptr and the reason. Never inside the call.
    static void loadPackage(const std::string& url,
                            std::function<void(std::shared_ptr<const rt::ArtPackage>, const std::string& error)> done);
};

} // namespace game

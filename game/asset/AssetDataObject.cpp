/*
 * Splits an address at its last slash and dots: "art/hat.v2.png" gives the name "hat.v2.png" and
 * the format "v2", and leaves the other fields alone.
 */
#include "game/asset/AssetDataObject.h"

namespace game {

void AssetDataObject::parseURL(const std::string& address) {
    url = address;
    auto slash = url.rfind('/');
    name = slash == std::string::npos ? url : url.substr(slash + 1);
    auto first = name.find('.');
    if (first == std::string::npos) {
        format.clear();
        return;
    }
    auto second = name.find('.', first + 1);
    format = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace game

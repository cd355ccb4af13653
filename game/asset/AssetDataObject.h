#pragma once
// The description of one file asked of the art cache: its full address (the
// cache's key, query included), its file name and its type.
#include <string>

namespace game {

class AssetDataObject {
public:
    std::string url;
    // The text after the last "/" of url.
    std::string name;
    std::string assetType = "assets";
    std::string category;
    int index = 0;
    // The text between the first and the second "." of name ("png" for
    // "join_team.png"); a query behind the name stays attached; "" without a ".".
    std::string format = "swf";

    void parseURL(const std::string& address);
};

} // namespace game

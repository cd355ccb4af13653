#pragma once
// The art cache: each address is loaded once for the whole run, whoever
// asks, and kept; every requester gets its own instance (a new instance of
// a package's "asset" symbol, or a new picture over its own copy of the
// pixels). A cached address answers inside getAssetFor; requesters of an
// address on its way are called in the order they asked.
//
// The cache is in place before anybody is called back: a request made from
// inside a call-back is served (at once when it asks for the same address),
// and a call-back that throws is written to the trace log without keeping
// the others from their art. A failed load reaches every waiting requester
// that answers loadFailed; nothing is kept, so the next request loads again.
#include "game/asset/AssetDataObject.h"
#include "game/asset/AssetRequester.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class ArtPackage;
class BitmapData;
} // namespace rt

namespace game {

class AssetLoader;

class AssetManager {
public:
    static AssetManager& getInstance();
    static void resetForTests();

    AssetManager();
    ~AssetManager();

    void getAssetFor(const AssetDataObject& request, const std::shared_ptr<AssetRequester>& requester);
    // The same for an address.
    void getAssetFor(const std::string& url, const std::shared_ptr<AssetRequester>& requester);

    // The loader's reports.
    void swfAssetLoaded(const std::shared_ptr<const rt::ArtPackage>& package, const std::string& url);
    void bitmapAssetLoaded(const std::shared_ptr<rt::BitmapData>& picture, const std::string& url);
    void loadFailed(const std::string& url);

    bool isCached(const std::string& url) const { return cache_.count(url) != 0; }
    bool isWaiting(const std::string& url) const { return waiting_.count(url) != 0; }
    std::size_t cachedCount() const { return cache_.size(); }
    AssetLoader& loader() { return *loader_; }

    // The symbol every package asked of the cache exports.
    static inline const std::string ASSET_SYMBOL = "asset";

private:
    struct Art {
        std::shared_ptr<const rt::ArtPackage> package;
        std::shared_ptr<rt::BitmapData> picture;
    };
    static std::shared_ptr<rt::DisplayObject> instanceOf(const Art& art);
    void serve(const Art& art, const std::string& url, const std::vector<std::shared_ptr<AssetRequester>>& requesters);

    std::map<std::string, Art> cache_;
    std::map<std::string, std::vector<std::shared_ptr<AssetRequester>>> waiting_;
    std::unique_ptr<AssetLoader> loader_;
};

} // namespace game

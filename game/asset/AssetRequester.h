#pragma once
// Whoever asks the art cache for a file: called back with assetLoaded (its
// own new instance of the art) on success, and with loadFailed only when it
// answers it. The cache holds a requester only while it waits; a requester
// made on the spot should hold its owner weakly, so that art arriving after
// the owner has gone reaches nobody.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
}

namespace game {

class AssetRequester {
public:
    using Loaded = std::function<void(const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url)>;
    using Failed = std::function<void(const std::string& url)>;

    virtual ~AssetRequester() = default;
    virtual void assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url) = 0;
    // Whether this requester hears of a failed load at all.
    virtual bool hasLoadFailed() const { return false; }
    virtual void loadFailed(const std::string& /*url*/) {}

    // A requester made of functions; without `failed` it hears nothing of a failure.
    static std::shared_ptr<AssetRequester> make(Loaded loaded, Failed failed = {});
};

} // namespace game

/*
 * Hands out art by address, using one map for art that has arrived and one for the requesters
 * still waiting. getAssetFor serves from the first, or joins or opens a list in the second;
 * opening a list is what starts a load. The loader reports back by address, and each report takes
 * the list out of waiting_ before calling anybody, so call-backs may freely make new requests.
 */
#include "game/asset/AssetManager.h"

#include "rt/art/ArtPackage.h"
#include "game/asset/AssetLoader.h"
#include "rt/display/Bitmap.h"
#include "rt/display/BitmapData.h"
#include "game/util/Tracer.h"

#include <exception>

namespace game {

namespace {

// The instance sits in a resettable pointer, so that after resetForTests the next getInstance
// builds a new, empty cache.
std::unique_ptr<AssetManager>& slot() {
    static std::unique_ptr<AssetManager> instance;
    return instance;
}

// Adapts two functions to the requester interface. hasLoadFailed follows from whether a failure
// function was given, which lets the manager pass over those without one.
class FunctionRequester : public AssetRequester {
public:
    FunctionRequester(Loaded loaded, Failed failed) : loaded_(std::move(loaded)), failed_(std::move(failed)) {}
    void assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url) override {
        if (loaded_) loaded_(asset, url);
    }
    bool hasLoadFailed() const override { return bool(failed_); }
    void loadFailed(const std::string& url) override {
        if (failed_) failed_(url);
    }

private:
    Loaded loaded_;
    Failed failed_;
};

} // namespace

std::shared_ptr<AssetRequester> AssetRequester::make(Loaded loaded, Failed failed) {
    return std::make_shared<FunctionRequester>(std::move(loaded), std::move(failed));
}

AssetManager& AssetManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<AssetManager>();
    return *s;
}

void AssetManager::resetForTests() { slot().reset(); }

AssetManager::AssetManager() : loader_(std::make_unique<AssetLoader>(*this)) {}
// loader_ is declared last and so destroyed first, while the maps it reports into still exist.
AssetManager::~AssetManager() = default;

void AssetManager::getAssetFor(const std::string& url, const std::shared_ptr<AssetRequester>& requester) {
    AssetDataObject request;
    request.parseURL(url);
    getAssetFor(request, requester);
}

void AssetManager::getAssetFor(const AssetDataObject& request, const std::shared_ptr<AssetRequester>& requester) {
    const std::string& key = request.url;
    if (auto it = cache_.find(key); it != cache_.end()) {
        // The copy shares ownership of the art, so it stays alive whatever the requester does to
        // the cache.
        Art art = it->second;
        serve(art, key, {requester});
        return;
    }
    auto waiting = waiting_.find(key);
    if (waiting == waiting_.end()) {
        // The requester is listed before the load starts, so that any report finds it waiting.
        waiting_[key].push_back(requester);
        loader_->loadAsset(request);
        return;
    }
    // Three requests for one address before it arrives therefore cost one load and give three
    // calls.
    waiting->second.push_back(requester);
}

// Returns null when the package yields no instance, when there is neither package nor picture, or
// when the pixels cannot be cloned.
std::shared_ptr<rt::DisplayObject> AssetManager::instanceOf(const Art& art) {
    if (art.package) return art.package->instantiate(ASSET_SYMBOL);
    if (!art.picture) return nullptr;
    auto copy = art.picture->clone();
    return copy ? std::make_shared<rt::Bitmap>(copy, false) : nullptr;
}

void AssetManager::serve(const Art& art, const std::string& url,
                         const std::vector<std::shared_ptr<AssetRequester>>& requesters) {
    for (const auto& requester : requesters) {
        if (!requester) continue;
        // Made inside the loop because a display object has one parent at a time; requesters
        // sharing one would take it from each other.
        auto instance = instanceOf(art);
        if (!instance) {
            Tracer::out("AssetManager > serve : no instance could be made of " + url);
            continue;
        }
        try {
            requester->assetLoaded(instance, url);
        } catch (const std::exception& e) {
            Tracer::out("AssetManager > serve : a requester of " + url + " failed: " + e.what());
        } catch (...) {
            Tracer::out("AssetManager > serve : a requester of " + url + " failed");
        }
    }
}

void AssetManager::swfAssetLoaded(const std::shared_ptr<const rt::ArtPackage>& package, const std::string& url) {
    Art art{package, nullptr};
    // Cached first, then the list taken out: a request made inside a
    // call-back for this address is served from the cache at once.
    cache_[url] = art;
    std::vector<std::shared_ptr<AssetRequester>> list;
    if (auto it = waiting_.find(url); it != waiting_.end()) {
        // The address must equal the requested one character for character, since it is the key of
        // both maps. Art nobody waits for is still cached, and serve then gets an empty list.
        list = std::move(it->second);
        waiting_.erase(it);
    }
    serve(art, url, list);
}

void AssetManager::bitmapAssetLoaded(const std::shared_ptr<rt::BitmapData>& picture, const std::string& url) {
    Art art{nullptr, picture};
    cache_[url] = art;
    std::vector<std::shared_ptr<AssetRequester>> list;
    if (auto it = waiting_.find(url); it != waiting_.end()) {
        list = std::move(it->second);
        waiting_.erase(it);
    }
    serve(art, url, list);
}

void AssetManager::loadFailed(const std::string& url) {
    auto it = waiting_.find(url);
    if (it == waiting_.end()) return;
    auto list = std::move(it->second);
    // Erased before the calls, so that a retry made inside loadFailed opens a new list and starts
    // a new load instead of joining this one.
    waiting_.erase(it);
    for (const auto& requester : list) {
        if (!requester || !requester->hasLoadFailed()) continue;
        try {
            requester->loadFailed(url);
        } catch (const std::exception& e) {
            Tracer::out("AssetManager > loadFailed : a requester of " + url + " failed: " + e.what());
        } catch (...) {
            Tracer::out("AssetManager > loadFailed : a requester of " + url + " failed");
        }
    }
}

} // namespace game

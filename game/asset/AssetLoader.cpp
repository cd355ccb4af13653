/*
 * Moves requests from the queue into slots and reports how each load ended. loadNextAsset gives a
 * slot a fetch and two listeners; the fetch's answer arrives in completed or failed, which copy
 * what they need, release the slot, tell the manager and start the next request in the queue.
 * Because the manager calls foreign code, a weak copy of alive_ shows afterwards whether this
 * object still exists.
 */
#include "game/asset/AssetLoader.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "game/asset/AssetManager.h"
#include "rt/core/Loop.h"
#include "rt/display/Bitmap.h"
#include "game/util/Tracer.h"

namespace game {

AssetLoader::AssetLoader(AssetManager& manager) : manager_(manager) {
    for (auto& s : slots_) s.fetch = std::make_unique<ArtFetch>();
}

// Defined here, where ArtFetch is a complete type, because the slots delete it through unique_ptr.
AssetLoader::~AssetLoader() = default;

std::string AssetLoader::slotUrl(int i) const {
    return i >= 0 && i < MAX_SIMULTANEOUS ? slots_[std::size_t(i)].url : std::string();
}

void AssetLoader::loadAsset(const AssetDataObject& request) {
    queue_.push_back(request);
    if (running_ < MAX_SIMULTANEOUS) loadNextAsset();
}

void AssetLoader::loadNextAsset() {
    if (queue_.empty()) return;
    int free = -1;
    for (int i = 0; i < MAX_SIMULTANEOUS; ++i)
        if (slots_[std::size_t(i)].free) {
            free = i;
            break;
        }
    // With every slot busy the request stays queued until an ending load calls this method again.
    if (free < 0) return;
    AssetDataObject request = queue_.front();
    queue_.pop_front();
    ++running_;
    Slot& slot = slots_[std::size_t(free)];
    slot.free = false;
    slot.url = request.url;
    // A fresh fetch per load: nothing of the previous one can answer.
    slot.fetch = std::make_unique<ArtFetch>();
    auto& info = slot.fetch->loader()->contentLoaderInfo();
    // The listeners capture a bare this; once alive_ has gone with the loader they must not touch
    // it.
    std::weak_ptr<int> alive = alive_;
    info.addEventListener(rt::Event::COMPLETE, [this, alive, free](rt::Event&) {
        if (!alive.expired()) completed(free);
    });
    info.addEventListener(rt::IOEvents::IO_ERROR, [this, alive, free](rt::Event& e) {
        if (alive.expired()) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        failed(free, err ? err->text : std::string("the load failed"));
    });
    // Started last, with the slot marked and both listeners attached, so that no answer can be
    // missed.
    slot.fetch->start(request.url);
}

// Undoes the marks set in loadNextAsset, which keeps running_ equal to the number of slots in use.
void AssetLoader::release(int i) {
    Slot& slot = slots_[std::size_t(i)];
    slot.free = true;
    slot.url.clear();
    --running_;
}

void AssetLoader::completed(int i) {
    Slot& slot = slots_[std::size_t(i)];
    // Copied because release clears the slot's address before the manager needs it.
    std::string url = slot.url;
    auto loader = slot.fetch->loader();
    auto package = loader->package();
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(loader->content());
    std::shared_ptr<rt::BitmapData> picture = bitmap ? bitmap->bitmapData() : nullptr;
    // The fetch that answered is let go on a later turn, after its own dispatch.
    auto done = std::shared_ptr<ArtFetch>(std::move(slot.fetch));
    slot.fetch = std::make_unique<ArtFetch>();
    rt::Loop::current().post([done] {});
    // With five loads running, this drops running_ to 4, so a loadAsset call made by a requester
    // passes its check.
    release(i);
    std::weak_ptr<int> alive = alive_;
    // A package without the symbol counts as a failure, even if its content is a bitmap.
    if (package && package->hasSymbol(AssetManager::ASSET_SYMBOL)) {
        manager_.swfAssetLoaded(package, url);
    } else if (!package && picture) {
        manager_.bitmapAssetLoaded(picture, url);
    } else {
        Tracer::out("AssetLoader > completed : " + url + " exports no symbol \"" + AssetManager::ASSET_SYMBOL + "\"");
        manager_.loadFailed(url);
    }
    // A requester may have destroyed the manager, and this loader with it, during the report.
    if (!alive.expired()) loadNextAsset();
}

void AssetLoader::failed(int i, const std::string& why) {
    Slot& slot = slots_[std::size_t(i)];
    std::string url = slot.url;
    Tracer::out("AssetLoader > loadFailed : " + url + " : " + why);
    auto done = std::shared_ptr<ArtFetch>(std::move(slot.fetch));
    slot.fetch = std::make_unique<ArtFetch>();
    rt::Loop::current().post([done] {});
    release(i);
    std::weak_ptr<int> alive = alive_;
    // Here the queue moves on before the report, so the address passed on must be the local copy.
    loadNextAsset();
    if (!alive.expired()) manager_.loadFailed(url);
}

} // namespace game

#pragma once
// The art cache's load queue: first in, first out, over five loader slots.
// The lowest-numbered free slot takes the next request. A completed slot
// reports the address as it was requested, and is free again before the
// cache calls anybody back, so that neither a request made from inside a
// call-back nor a call-back that fails can hold a slot.
#include "game/asset/AssetDataObject.h"
#include "rt/core/EventDispatcher.h"

#include <array>
#include <deque>
#include <memory>
#include <string>

namespace game {

class ArtFetch;
class AssetManager;

class AssetLoader : public rt::EventDispatcher {
public:
    static constexpr int MAX_SIMULTANEOUS = 5;

    explicit AssetLoader(AssetManager& manager);
    ~AssetLoader() override;

    void loadAsset(const AssetDataObject& request);

    int running() const { return running_; }
    std::size_t queued() const { return queue_.size(); }
    // The address slot i is loading, "" while free.
    std::string slotUrl(int i) const;

private:
    struct Slot {
        std::unique_ptr<ArtFetch> fetch;
        bool free = true;
        std::string url;
    };
    void loadNextAsset();
    void completed(int slot);
    void failed(int slot, const std::string& why);
    void release(int slot);

    AssetManager& manager_;
    std::array<Slot, MAX_SIMULTANEOUS> slots_;
    std::deque<AssetDataObject> queue_;
    int running_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace game

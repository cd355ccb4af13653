#pragma once
// Puts one picture from the art cache into a container: fitted into a box
// when one is given (then moved by the offsets), added on top of the
// container's children. The container is held weakly: a picture that
// arrives after its container has gone is dropped. A failed load leaves the
// container as it was.
#include "game/asset/AssetRequester.h"

#include <memory>
#include <string>

namespace rt {
class DisplayObjectContainer;
}

namespace game {

class ImageLoader : public AssetRequester, public std::enable_shared_from_this<ImageLoader> {
public:
    // Asks the cache at once; callers keep no reference (the cache holds it while it waits).
    static std::shared_ptr<ImageLoader> create(const std::string& url,
                                               const std::shared_ptr<rt::DisplayObjectContainer>& container,
                                               double target_height = 0, double target_width = 0,
                                               double x_offset = 0, double y_offset = 0);

    ImageLoader(std::string url, std::weak_ptr<rt::DisplayObjectContainer> container, double target_height,
                double target_width, double x_offset, double y_offset);

    void assetLoaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string& url) override;
    bool hasLoadFailed() const override { return true; }
    void loadFailed(const std::string& url) override;

    std::string url;
    std::weak_ptr<rt::DisplayObjectContainer> container;
    double target_height = 0, target_width = 0, x_offset = 0, y_offset = 0;
};

} // namespace game

/*
 * Fetches a picture by its address through the asset manager and places it in a display container.
 * create makes the loader, parses the address into a request and submits both; the answer comes
 * back through assetLoaded or loadFailed.
 */
#include "game/ui/ImageLoader.h"

#include "game/asset/AssetManager.h"
#include "rt/display/DisplayObjectContainer.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

std::shared_ptr<ImageLoader> ImageLoader::create(const std::string& url,
                                                 const std::shared_ptr<rt::DisplayObjectContainer>& container,
                                                 double target_height, double target_width, double x_offset,
                                                 double y_offset) {
    auto loader = std::make_shared<ImageLoader>(url, container, target_height, target_width, x_offset, y_offset);
    AssetDataObject request;
    request.parseURL(url);
    // The loader is passed as the requester only once it is complete, so it can take an answer at
    // any moment from here on.
    AssetManager::getInstance().getAssetFor(request, loader);
    return loader;
}

ImageLoader::ImageLoader(std::string u, std::weak_ptr<rt::DisplayObjectContainer> c, double th, double tw, double xo,
                         double yo)
    : url(std::move(u)), container(std::move(c)), target_height(th), target_width(tw), x_offset(xo), y_offset(yo) {}

void ImageLoader::assetLoaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string& u) {
    Tracer::out("ImageLoader > assetLoaded : " + u);
    if (!picture) return;
    // The height alone decides whether there is a box. At its default of 0 the picture keeps its
    // own size and place, and the width and offsets are ignored.
    if (target_height > 0) {
        Util::scaleAndCenterDisplayObject(picture, target_height, target_width);
        // The offsets come after the fitting, which sets the position itself: a picture centred at
        // x = 5 with an offset of 10 ends at 15.
        picture->setX(picture->x() + x_offset);
        picture->setY(picture->y() + y_offset);
    }
    if (auto c = container.lock()) c->addChild(picture);
}

void ImageLoader::loadFailed(const std::string& u) { Tracer::out("ImageLoader > loadFailed : " + u); }

} // namespace game

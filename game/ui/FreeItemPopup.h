#pragma once
// Today's free item on offer: a popup from the game-assets package with the
// text "FREE! " + the item's name + "." and the item's model picture, and
// one button that takes it. The popup is built at its first opening and
// shown again at every later one; it goes on top of the popup layer, with
// the popup blocker, placed by its own registration. It has no close button:
// it leaves by its accept button or when a section change empties the
// popup layer. One for the run.
#include "game/data/Item.h"

#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class MovieClip;
} // namespace rt

namespace game {

class FreeItemPopup : public std::enable_shared_from_this<FreeItemPopup> {
public:
    static inline const std::string SYMBOL = "free_item_popup";
    // The picture is fitted into the frame's inner square.
    static constexpr double IMAGE_BOX = 162;

    static std::shared_ptr<FreeItemPopup> getInstance();
    static void resetForTests();

    // The offer being shown, taken from the request client at each opening.
    ItemPtr free_item;
    // Built at the first opening with an offer; nothing before.
    std::shared_ptr<rt::MovieClip> popup;

    // Shows today's offer; nothing when there is none (or before the
    // game-assets package has arrived).
    void open_popup();
    // The art cache's answers for the item's picture.
    void item_image_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string& url);
    void item_image_load_failed(const std::string& url);
    // The accept button: the popup layer is emptied and the offer taken.
    void show_offer();

private:
    bool build();
};

} // namespace game

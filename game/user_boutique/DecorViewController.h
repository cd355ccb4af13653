#pragma once
// The view of one piece of decor on a boutique floor. Its art (the decor's
// art package, from the art cache) arrives through loadAsset: decor art is
// centred on the view at the piece's scale, with a pressable but invisible
// rectangle of the art's size over it (so a press between a table's legs
// still reaches the view; mirrored with the art); the art of walls and
// floor coverings becomes the holder, at the view's origin, stretched 1.15
// wide and 1.25 high (1.7 high in the dressing room), whatever the piece's
// scale.
//
// "EVENT_DECOR_LOADED" is sent on the view when the art is set up, and also
// when it could not be loaded (then the view shows nothing and has no
// holder), so that no preloader waits for it. Art arriving after the view
// is gone, destroyed or asked again is dropped.
#include "game/data/UserDecor.h"
#include "game/user_boutique/UserBoutiqueObjectViewController.h"

#include <memory>
#include <string>

namespace game {

class DecorViewController : public UserBoutiqueObjectViewController {
public:
    static constexpr double MIN_SCALE = 0.1, MAX_SCALE = 10;
    static constexpr double WALL_STRETCH_X = 1.15, WALL_STRETCH_Y = 1.25, DRESSING_ROOM_WALL_STRETCH_Y = 1.7;

    static std::shared_ptr<DecorViewController> create(const std::shared_ptr<UserDecor>& piece);
    explicit DecorViewController(const std::shared_ptr<UserDecor>& piece);

    // Asks the art cache for the decor's art package (a cached one answers
    // before this returns: listen for "EVENT_DECOR_LOADED" first).
    void loadAsset();
    void assetLoaded(const std::shared_ptr<rt::DisplayObject>& art, const std::string& url);
    void loadFailed(const std::string& url);

    // The record's scale becomes the holder's horizontal scale; the piece
    // is saved (position_decor).
    void setScale() override;

    const std::shared_ptr<UserDecor>& data() const { return piece_; }
    // The decor's category, "" without an article.
    std::string category() const;
    bool artArrived() const { return bool(asset); }

private:
    void setup_decor(const std::shared_ptr<rt::DisplayObject>& art);
    void setup_wall(const std::shared_ptr<rt::DisplayObject>& art);
    void loaded();

    std::shared_ptr<UserDecor> piece_;
};

} // namespace game

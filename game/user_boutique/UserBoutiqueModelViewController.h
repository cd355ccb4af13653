#pragma once
// The view of one boutique model (the dressing room's model too), with a
// dress-up figure of its own. init_avatar starts the figure; its clip
// arrives in set_avatar_mc (inside init_avatar when the avatar package is
// cached: listen for "AVATAR_READY" first), at alpha 0 (the figure fades it
// in once its items have loaded), centred in a new holder at the record's
// scale. Clips arriving after the view is gone or destroyed are dropped.
//
// Placements: the dressing room's dress-up spot (100, 200), the boutique's
// dress-up overlay (100, 185), the default spot (200, 265, written into the
// record) and back to the record's place and scale. Zooming tweens the
// holder's scale and the view's position over 0.4 s by the spot the view
// stands in (or last stood in); it never changes the record.
#include "game/avatar/AvatarController.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/user_boutique/UserBoutiqueObjectViewController.h"

#include <memory>
#include <string>

namespace rt {
class Event;
class MovieClip;
} // namespace rt

namespace game {

class UserBoutiqueModelViewController : public UserBoutiqueObjectViewController {
public:
    static inline const std::string AVATAR_READY = "AVATAR_READY";
    static constexpr double MIN_SCALE = 0.5, MAX_SCALE = 5;
    static constexpr double DRESSUP_X = 200, DRESSUP_Y = 265;
    // The dress-up spots and the zoom targets.
    static constexpr double DRESSING_ROOM_X = 100, DRESSING_ROOM_Y = 200;
    static constexpr double OVERLAY_X = 100, OVERLAY_Y = 185;
    static constexpr double ZOOM_TIME = 0.4;
    static constexpr double DRESSING_ROOM_ZOOM = 2, DRESSING_ROOM_ZOOM_X = 30, DRESSING_ROOM_ZOOM_Y = 525;
    static constexpr double OVERLAY_ZOOM = 3, OVERLAY_ZOOM_X = 30, OVERLAY_ZOOM_Y = 510;
    static constexpr double FLOOR_ZOOM = 4, FLOOR_ZOOM_X = 200, FLOOR_ZOOM_Y = 790;
    static inline const std::string ZOOM_EASING = "none";

    static std::shared_ptr<UserBoutiqueModelViewController> create(const UserBoutiqueModelPtr& model);
    explicit UserBoutiqueModelViewController(const UserBoutiqueModelPtr& model);

    // The view stands in the dressing room's dress-up spot / the boutique's
    // dress-up overlay (set by the placements, cleared by destroy).
    bool bDRESS_Container = false;
    bool bDECORE_Container = false;
    // The view's own figure; others dress, style and make inert the model through it.
    std::shared_ptr<AvatarController> avatar_controller;
    // When set, the worn items are made inert once the first batch has loaded.
    bool initial_dressup = false;

    // Starts the figure in the given mode (AvatarController::MODE_*).
    void init_avatar(int mode, bool initialDressup = false);
    // The figure's clip (the figure's requester call-back).
    void set_avatar_mc(const std::shared_ptr<rt::MovieClip>& clip);
    // The avatar clip (the holder's first child), or nullptr.
    std::shared_ptr<rt::MovieClip> get_avatar_mc() const;

    void to_dressup_position();
    void to_dressup_position_ReDerezira();
    void to_default_position();
    void revert_position();
    // The default spot and the placeholder outfit; nothing is saved.
    void reset();

    void zoom_in();
    void zoom_out();
    // The holder's horizontal scale is above 1.
    bool zoomed_in() const;

    // The record's scale becomes the holder's horizontal scale; the model
    // is saved (update_my_boutique_model).
    void setScale() override;

    const UserBoutiqueModelPtr& data() const { return model_; }
    void setData(const UserBoutiqueModelPtr& model);

    // Stops listening to the figure, clears both spot flags, drops clips
    // and tweens still on their way.
    void destroy() override;

private:
    class ClipRequester;
    void onItemsLoaded(rt::Event& e);
    void place(double holderScaleX, double holderScaleY, double x, double y);
    void zoomTo(double scale, double x, double y);

    UserBoutiqueModelPtr model_;
    // Handed to the figure as its requester; replaced by every init_avatar
    // and dropped by destroy, so a late clip reaches nobody.
    std::shared_ptr<ClipRequester> requester_;
};

} // namespace game

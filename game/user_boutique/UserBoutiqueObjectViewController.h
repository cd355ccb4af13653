#pragma once
// The on-screen node of one thing standing on a boutique floor (a piece of
// decor or a boutique model). It stands at the record's position (room
// coordinates: every layer of a boutique room shares the top-left of the
// 804 by 555 play field; a record without a position leaves it at 0, 0)
// and shows the thing's art in an art holder, its child, centred on the
// view's origin. The holder carries the scale: horizontally the record's
// signed scale (negative mirrors), vertically its size. The view's own
// scale is left alone.
//
// The record belongs to the boutique layout, which outlives the view; the
// view changes it in place. The holder is there only once the art (decor)
// or the figure's clip (model) has arrived: the view sends
// "EVENT_DECOR_LOADED" or "AVATAR_READY" then, and getAsset() is nullptr
// before. Whoever measures the holder asks for it again at each measure.
//
// Scales never leave the kind's limits and are never 0 or not finite: a
// factor that is not finite changes nothing, an exact 0 takes the record's
// sign (positive for a record of 0).
#include "game/data/TransformableObject.h"
#include "rt/display/Geom.h"
#include "rt/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace game {

class UserBoutiqueObjectViewController : public rt::Sprite {
public:
    // Event names (plain events sent on the view).
    static inline const std::string CHANGED = "changed";
    // Sent by the room editor at every pointer move of a drag.
    static inline const std::string CHANGED_POSITION = "changedPosition";
    static inline const std::string CHANGED_ROTATION = "changedRotation";
    static inline const std::string CHANGED_BOUNDS = "changedBounds";
    static inline const std::string DESTROY = "destroy";
    static inline const std::string SELECTION_TOGGLED = "selectionToggle";

    // The record is the thing's own (it belongs to the boutique layout).
    explicit UserBoutiqueObjectViewController(std::shared_ptr<TransformableObject> record);
    ~UserBoutiqueObjectViewController() override;

    // The art holder; nullptr until the art has arrived (and after destroy).
    std::shared_ptr<rt::Sprite> getAsset() const { return asset; }
    // artWidth / artHeight of the art as it was set up; 0 without art.
    double getRatio() const { return ratio; }
    // The view's origin in stage coordinates.
    rt::Point getOrigin() const;
    // The record shown.
    const std::shared_ptr<TransformableObject>& record() const { return _data; }

    // Shows a scale relative to the record's, without writing the record:
    // horizontally the sign of (record x fx) times its size held within the
    // limits, vertically the size of (record x fy) held within the limits.
    // Without a holder nothing happens.
    void adjustAssetScale(double fx, double fy);
    // v held within scale_min and scale_max (not a number: 1, so held).
    double constrain_scale(double v) const;
    // Commits the holder's horizontal scale to the record and saves the
    // record (the subclasses; the base does nothing). Without a holder
    // nothing is written or sent.
    virtual void setScale() {}
    // Scale 1, position and stacking order 0 (a piece taken off the floor).
    void reset_data();

    // Stops the tweens of the view and its holder and drops every answer
    // still on its way (art, clips): none reaches the view after this, until
    // it is asked for its art again.
    virtual void destroy();
    bool destroyed() const { return destroyed_; }

    double scaleMin() const { return scale_min; }
    double scaleMax() const { return scale_max; }

    // The grab point of a drag in the view's own coordinates (the room editor's).
    double x_offset = 0, y_offset = 0;

protected:
    // A new holder with the art centred on its origin, at the record's
    // scale (held within the limits), replacing any holder before it.
    void centre_in_holder(const std::shared_ptr<rt::DisplayObject>& art);
    // Puts the holder in place of the one shown.
    void setHolder(const std::shared_ptr<rt::Sprite>& holder);
    // The record's scale as shown: finite, not 0, within the limits.
    double shownScale() const;
    // Raised by destroy and by every new request: an answer carries the
    // number it was asked under and is dropped when that is no longer current.
    std::uint64_t nextRequest() {
        destroyed_ = false;
        return ++request_;
    }
    bool current(std::uint64_t request) const { return request == request_; }

    std::shared_ptr<TransformableObject> _data;
    std::shared_ptr<rt::Sprite> asset;
    double artWidth = 0, artHeight = 0, ratio = 0;
    double scale_min = 0, scale_max = 0;

private:
    std::uint64_t request_ = 0;
    bool destroyed_ = false;
};

} // namespace game

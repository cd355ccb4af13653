// The figure's style values and its previews: each value is a frame of a
// style clip (hair, eyes and lips also carry a colour clip, child 0 of their
// frame), set for good, shown for a moment or shown again as stored; and an
// item's art tried on its layer and taken back.
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/AvatarController.h"
#include "game/avatar/ItemArtLoad.h"

#include "rt/art/Loader.h"
#include "rt/core/Loop.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

// Places in the style string.
constexpr int kHair = 0, kEyes = 1, kLips = 2, kHairColour = 3, kEyeColour = 4, kLipColour = 5, kSkin = 6,
              kEyeShade = 7, kEyebrows = 8, kBlush = 9;

const std::string kHairClip = "hair_mc", kEyesClip = "eyes_mc", kLipsClip = "lips_mc", kEyebrowClip = "eyebrow_mc",
                  kSkinClip = "skin_mc", kEyeShadeClip = "eyeshades_mc", kBlushClip = "blush_mc";

int frameOf(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

rt::ListenerId waitId(const AvatarController* f, const std::string& clip) {
    return rt::ListenerId::keyed(f, "colour wait " + clip);
}

} // namespace

// --- a whole set ---

void AvatarController::set_styles(const StylesPtr& s) {
    if (!s) {
        Tracer::out("AvatarController > set_styles : no styles given; the figure keeps its own");
        return;
    }
    styles = s;
    const Styles values = *s;
    // The colours come first: they are in the record already, and each
    // coloured style's set below shows its colour on the colour clip of its
    // new frame (the clip that frame replaces would show it in vain).
    set_hair(frameOf(values.hair));
    set_eyes(frameOf(values.eyes));
    set_lips(frameOf(values.lips));
    set_avatar_skintone(frameOf(values.skin()));
    set_avatar_eyeshade(frameOf(values.eye_shade));
    set_eyebrows(frameOf(values.eyebrows()));
    set_avatar_blushcolor(frameOf(values.blush));
    if (auto hair = style_clip(kHairClip)) {
        std::weak_ptr<AvatarController> self = weak_from_this();
        if (mode == MODE_DRESSING_ROOM || mode == MODE_MY_BOUTIQUE)
            hair->addEventListener(rt::MouseEvent::CLICK, self, &AvatarController::onRemoveHair);
        else
            hair->removeEventListener(rt::MouseEvent::CLICK, this, &AvatarController::onRemoveHair);
    }
}

void AvatarController::set_styles(const rt::JsonValue& o) { set_styles(Styles::from_style_object(o)); }

void AvatarController::onRemoveHair(rt::Event&) { set_hair(AvatarConstants::HAIR_NONE_FRAME); }

// --- clips ---

std::shared_ptr<rt::MovieClip> AvatarController::style_clip(const std::string& name) const {
    if (!avatar_mc_) return nullptr;
    return std::dynamic_pointer_cast<rt::MovieClip>(avatar_mc_->getChildByName(name));
}

std::shared_ptr<rt::MovieClip> AvatarController::colour_clip(const std::string& styleClip) const {
    auto clip = style_clip(styleClip);
    if (!clip || clip->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<rt::MovieClip>(clip->getChildAt(0));
}

void AvatarController::show_style(const std::string& clip, std::int64_t frame) {
    if (auto c = style_clip(clip)) c->gotoAndStop(frameOf(frame));
}

void AvatarController::show_colour(const std::string& clip, std::int64_t n) {
    if (auto colour = colour_clip(clip)) colour->gotoAndStop(frameOf(n));
}

void AvatarController::set_colour(const std::string& clip, int place, std::int64_t n) {
    styles->setAt(place, n);
    // A newer set replaces a wait for the same clip.
    end_colour_wait(clip, nullptr);
    if (auto colour = colour_clip(clip)) {
        colour->gotoAndStop(frameOf(n));
        return;
    }
    if (!style_clip(clip)) return;
    // The style clip's new frame brings its colour clip later: look on each frame.
    colour_waits_[clip] = ColourWait{0, avatar_mc_};
    std::weak_ptr<AvatarController> self = weak_from_this();
    std::weak_ptr<rt::MovieClip> avatar = avatar_mc_;
    avatar_mc_->addEventListener(rt::Event::ENTER_FRAME, waitId(this, clip), [self, clip, place, avatar](rt::Event&) {
        if (auto s = self.lock()) s->colour_wait_step(clip, place, avatar);
    });
}

void AvatarController::colour_wait_step(const std::string& clip, int place, const std::weak_ptr<rt::MovieClip>& avatar) {
    auto on = avatar.lock();
    auto it = colour_waits_.find(clip);
    if (!on || it == colour_waits_.end()) return;
    auto style = std::dynamic_pointer_cast<rt::MovieClip>(on->getChildByName(clip));
    auto colour = style && style->numChildren() ? std::dynamic_pointer_cast<rt::MovieClip>(style->getChildAt(0)) : nullptr;
    if (colour) {
        colour->gotoAndStop(frameOf(styles->at(place)));
        end_colour_wait(clip, on);
        return;
    }
    if (++it->second.frames >= COLOUR_WAIT_FRAMES) {
        Tracer::out("AvatarController > " + clip + " got no colour clip in " + std::to_string(COLOUR_WAIT_FRAMES) +
                    " frames; its colour is not shown");
        end_colour_wait(clip, on);
    }
}

void AvatarController::end_colour_wait(const std::string& clip, const std::shared_ptr<rt::MovieClip>& avatar) {
    auto it = colour_waits_.find(clip);
    if (it == colour_waits_.end()) return;
    auto on = avatar ? avatar : it->second.on.lock();
    if (on) on->removeEventListener(rt::Event::ENTER_FRAME, waitId(this, clip));
    colour_waits_.erase(it);
}

// --- hair, eyes and lips: a style clip with a colour clip ---

void AvatarController::set_hair(int n) {
    styles->hair = n;
    show_style(kHairClip, n);
    set_avatar_haircolor(frameOf(styles->hair_color()));
}
void AvatarController::preview_hair(int n) {
    show_style(kHairClip, n);
    set_avatar_haircolor(frameOf(styles->hair_color()));
}
void AvatarController::unpreview_hair(int) {
    show_style(kHairClip, styles->hair);
    set_avatar_haircolor(frameOf(styles->hair_color()));
}

void AvatarController::set_eyes(int n) {
    styles->eyes = n;
    show_style(kEyesClip, n);
    set_avatar_eyecolor(frameOf(styles->eye_color));
}
void AvatarController::preview_eyes(int n) {
    show_style(kEyesClip, n);
    set_avatar_eyecolor(frameOf(styles->eye_color));
}
void AvatarController::unpreview_eyes(int) {
    show_style(kEyesClip, styles->eyes);
    set_avatar_eyecolor(frameOf(styles->eye_color));
}

void AvatarController::set_lips(int n) {
    styles->lips = n;
    show_style(kLipsClip, n);
    set_avatar_lipcolor(frameOf(styles->lip_color));
}
void AvatarController::preview_lips(int n) {
    show_style(kLipsClip, n);
    set_avatar_lipcolor(frameOf(styles->lip_color));
}
void AvatarController::unpreview_lips(int) {
    show_style(kLipsClip, styles->lips);
    set_avatar_lipcolor(frameOf(styles->lip_color));
}

// --- style clips without colour ---

void AvatarController::set_eyebrows(int n) {
    styles->setAt(kEyebrows, n);
    show_style(kEyebrowClip, n);
}
void AvatarController::preview_eyebrows(int n) { show_style(kEyebrowClip, n); }
void AvatarController::unpreview_eyebrows(int) { show_style(kEyebrowClip, styles->eyebrows()); }

void AvatarController::set_avatar_skintone(int n) {
    styles->setAt(kSkin, n);
    show_style(kSkinClip, n);
}
void AvatarController::show_avatar_skintone(int n) { show_style(kSkinClip, n); }
void AvatarController::remove_avatar_skintone(int) { show_style(kSkinClip, styles->skin()); }

void AvatarController::set_avatar_eyeshade(int n) {
    styles->setAt(kEyeShade, n);
    show_style(kEyeShadeClip, n);
}
void AvatarController::show_avatar_eyeshade(int n) { show_style(kEyeShadeClip, n); }
void AvatarController::remove_avatar_eyeshade(int) { show_style(kEyeShadeClip, styles->eye_shade); }

void AvatarController::set_avatar_blushcolor(int n) {
    styles->setAt(kBlush, n);
    show_style(kBlushClip, n);
}
void AvatarController::show_avatar_blushcolor(int n) { show_style(kBlushClip, n); }
void AvatarController::remove_avatar_blushcolor(int) { show_style(kBlushClip, styles->blush); }

// --- colours ---

void AvatarController::set_avatar_haircolor(int n) { set_colour(kHairClip, kHairColour, n); }
void AvatarController::show_avatar_haircolor(int n) { show_colour(kHairClip, n); }
void AvatarController::remove_avatar_haircolor(int) { show_colour(kHairClip, styles->hair_color()); }

void AvatarController::set_avatar_eyecolor(int n) { set_colour(kEyesClip, kEyeColour, n); }
void AvatarController::show_avatar_eyecolor(int n) { show_colour(kEyesClip, n); }
void AvatarController::remove_avatar_eyecolor(int) { show_colour(kEyesClip, styles->eye_color); }

void AvatarController::set_avatar_lipcolor(int n) { set_colour(kLipsClip, kLipColour, n); }
void AvatarController::show_avatar_lipcolor(int n) { show_colour(kLipsClip, n); }
void AvatarController::remove_avatar_lipcolor(int) { show_colour(kLipsClip, styles->lip_color); }

// --- item previews ---

void AvatarController::preview_item(const ItemPtr& item) {
    if (!item) return;
    // A preview never ended (a pointer that left without saying so) ends
    // first, so that what goes back is what the figure wears.
    if (preview_item_container.lock() || preview_load_) unpreview_item();
    current_preview_item_id = item->id;
    auto layer = layer_for(item->category);
    if (!layer) {
        Tracer::out("AvatarController > preview_item : no layer for the category " + item->category);
        return;
    }
    preview_item_container = layer;
    unpreview_item_mc = layer->numChildren() > 0 ? layer->getChildAt(0) : nullptr;
    std::uint64_t serial = ++next_serial_;
    preview_serial_ = serial;
    std::weak_ptr<AvatarController> self = weak_from_this();
    preview_load_ = ItemArtLoad::start(leashed(item->swf), [self, serial](const std::shared_ptr<rt::Loader>&, bool ok) {
        if (auto s = self.lock()) s->preview_landed(serial, ok);
    });
}

void AvatarController::preview_landed(std::uint64_t serial, bool ok) {
    if (serial != preview_serial_ || !preview_load_) return;
    auto loader = std::move(preview_load_);
    preview_serial_ = 0;
    // The loader is inside its own event: let it go on the next turn.
    rt::Loop::current().post([keep = loader] {});
    auto layer = preview_item_container.lock();
    // Art that did not load leaves the layer's own art in place.
    if (!ok || !layer) return;
    layer->removeChildren();
    layer->addChild(loader);
}

void AvatarController::unpreview_item(const ItemPtr&) {
    current_preview_item_id = -1;
    preview_load_.reset();
    preview_serial_ = 0;
    if (auto layer = preview_item_container.lock()) {
        layer->removeChildren();
        if (unpreview_item_mc) layer->addChild(unpreview_item_mc);
    }
    unpreview_item_mc.reset();
    preview_item_container.reset();
}

} // namespace game

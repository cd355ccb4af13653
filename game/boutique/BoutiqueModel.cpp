/*
 * Dresses and reveals one avatar clip. The request stores who asked, and assetLoaded keeps the
 * clip and hands it over; the requester can then set styles and call display_item for each item.
 * Each item that ends raises a counter, and reaching the expected total starts a fade that
 * finishes with MODEL_READY. Colours sit one level deeper than styles, on a child of the style
 * clip, so they are remembered and retried each frame until that child exists. Listeners and load
 * callbacks hold the model weakly, so a late one does nothing once the model is gone.
 */
#include "game/boutique/BoutiqueModel.h"

#include "rt/art/Loader.h"
#include "game/avatar/AvatarConstants.h"
#include "game/avatar/ItemArtLoad.h"
#include "rt/core/Event.h"
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

// Indexed by Colour, so the order must stay HAIR, EYES, LIPS.
const char* const kColourClip[] = {"hair_mc", "eyes_mc", "lips_mc"};

// Clamps while the value is still 64 bits wide, so the cast to int cannot overflow: 0 gives frame
// 1, 250000 gives frame 100000.
int frameOf(std::int64_t n) { return n < 1 ? 1 : n > 100000 ? 100000 : int(n); }

} // namespace

void BoutiqueModel::get_boutique_model_for(const std::weak_ptr<BoutiqueModelRequester>& requester,
                                           const std::shared_ptr<BoutiqueModelDataObject>& record) {
    // Stored before the request, because a cached clip arrives inside it and assetLoaded reads
    // both fields.
    requester_ = requester;
    record_ = record;
    std::weak_ptr<BoutiqueModel> self = weak_from_this();
    AvatarConstants::request_avatar(
        [self](const std::shared_ptr<rt::MovieClip>& clip, const std::string& url) {
            if (auto s = self.lock()) s->assetLoaded(clip, url);
        },
        [self](const std::string& url) {
            if (auto s = self.lock()) s->loadFailed(url);
        });
}

void BoutiqueModel::assetLoaded(const std::shared_ptr<rt::MovieClip>& clip, const std::string& /*url*/) {
    clip_ = clip;
    if (auto requester = requester_.lock()) requester->set_boutique_model(clip, record_, shared_from_this());
}

void BoutiqueModel::loadFailed(const std::string& url) {
    Tracer::out("BoutiqueModel > the avatar art failed to load : " + url);
}

// Each style setter puts the old colour back first, and the colour setter after it then replaces
// that. With hair 4 and hair_color 2, the hair clip goes to frame 4, gets the previous colour,
// then colour 2.
void BoutiqueModel::set_styles(const BoutiqueModelDataObject::StyleObject& style) {
    auto v = [&](const char* key) { return BoutiqueModelDataObject::style_value(style, key); };
    set_avatar_hairstyle(v("hair"));
    set_avatar_haircolor(v("hair_color"));
    set_avatar_eyestyle(v("eyes"));
    set_avatar_eyecolor(v("eye_color"));
    set_avatar_lipstyle(v("lips"));
    set_avatar_lipcolor(v("lip_color"));
    set_avatar_skintone(v("skin"));
    set_avatar_eyeshade(v("eye_shade"));
    set_avatar_eyebrows(v("eyebrows"));
    set_avatar_blushcolor(v("blush"));
}

// Does nothing when the clip or the named child is absent; the setters still store their value.
void BoutiqueModel::show_frame(const std::string& name, std::int64_t n) {
    if (!clip_) return;
    if (auto style = std::dynamic_pointer_cast<rt::MovieClip>(clip_->getChildByName(name)))
        style->gotoAndStop(frameOf(n));
}

void BoutiqueModel::set_avatar_hairstyle(std::int64_t n) {
    show_frame("hair_mc", n);
    hair_ = n;
    // Another style frame can bring a different colour clip, which would show its own frame unless
    // the remembered colour is applied again.
    set_avatar_haircolor(hair_color_);
}

void BoutiqueModel::set_avatar_eyestyle(std::int64_t n) {
    show_frame("eyes_mc", n);
    eyes_ = n;
    set_avatar_eyecolor(eye_color_);
}

void BoutiqueModel::set_avatar_lipstyle(std::int64_t n) {
    show_frame("lips_mc", n);
    lips_ = n;
    set_avatar_lipcolor(lip_color_);
}

void BoutiqueModel::set_avatar_eyebrows(std::int64_t n) {
    show_frame("eyebrow_mc", n);
    eyebrows_ = n;
}

void BoutiqueModel::set_avatar_skintone(std::int64_t n) {
    show_frame("skin_mc", n);
    skin_ = n;
}

void BoutiqueModel::set_avatar_eyeshade(std::int64_t n) {
    show_frame("eyeshades_mc", n);
    eye_shade_ = n;
}

void BoutiqueModel::set_avatar_blushcolor(std::int64_t n) {
    show_frame("blush_mc", n);
    blush_ = n;
}

void BoutiqueModel::set_avatar_haircolor(std::int64_t n) {
    // Stored first, because apply_colour reads the number from the field, now or on a later frame.
    hair_color_ = n;
    apply_colour(HAIR);
}

void BoutiqueModel::set_avatar_eyecolor(std::int64_t n) {
    eye_color_ = n;
    apply_colour(EYES);
}

void BoutiqueModel::set_avatar_lipcolor(std::int64_t n) {
    lip_color_ = n;
    apply_colour(LIPS);
}

void BoutiqueModel::apply_colour(Colour which) {
    if (!clip_) return;
    auto style = std::dynamic_pointer_cast<rt::MovieClip>(clip_->getChildByName(kColourClip[which]));
    if (!style) return;
    // The colour clip is taken to be the style clip's first child.
    auto colour = style->numChildren() ? std::dynamic_pointer_cast<rt::MovieClip>(style->getChildAt(0)) : nullptr;
    if (colour) {
        std::int64_t n = which == HAIR ? hair_color_ : which == EYES ? eye_color_ : lip_color_;
        colour->gotoAndStop(frameOf(n));
        colour_waiting_[which] = false;
        return;
    }
    // All three colours share one listener key, which check_colours uses to remove the listener
    // once no colour is waiting.
    colour_waiting_[which] = true;
    std::weak_ptr<BoutiqueModel> self = weak_from_this();
    clip_->addEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "colour_wait"), [self](rt::Event&) {
        if (auto s = self.lock()) s->check_colours();
    });
}

void BoutiqueModel::check_colours() {
    bool waiting = false;
    for (int c = HAIR; c <= LIPS; ++c) {
        if (!colour_waiting_[c]) continue;
        auto style = std::dynamic_pointer_cast<rt::MovieClip>(clip_->getChildByName(kColourClip[c]));
        // Tests for the colour clip before calling apply_colour, which would otherwise add the
        // listener again from inside its own event. A successful call clears the flag that the
        // next line reads.
        if (style && style->numChildren() && std::dynamic_pointer_cast<rt::MovieClip>(style->getChildAt(0)))
            apply_colour(Colour(c));
        waiting = waiting || colour_waiting_[c];
    }
    if (!waiting) clip_->removeEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "colour_wait"));
}

void BoutiqueModel::display_item(const std::string& category, const std::string& swf, int total) {
    expected_ = total;
    auto layer = clip_ ? AvatarConstants::layer_of(*clip_, category) : nullptr;
    std::weak_ptr<BoutiqueModel> self = weak_from_this();
    if (!layer) {
        // Nothing can show it, but the requester counted it.
        Tracer::out("BoutiqueModel > display_item : no layer for the category " + category);
        // Counted on a later turn, not inside this call, so the total cannot be reached while the
        // requester is still going through its items.
        rt::Loop::current().post([self] {
            if (auto s = self.lock()) s->item_loaded();
        });
        return;
    }
    // The success flag is ignored: a failed load counts like a good one.
    auto loader = ItemArtLoad::start(swf, [self](const std::shared_ptr<rt::Loader>&, bool) {
        if (auto s = self.lock()) s->item_loaded();
    });
    // Only the newest item of a layer is shown.
    layer->removeChildren();
    layer->addChild(loader);
    // Keeps a reference to the loader even after a newer item has pushed it off the layer.
    loaders_.push_back(loader);
}

void BoutiqueModel::item_loaded() {
    ++loaded_;
    // Only the exact total starts the fade: with 3 expected, the third end does and a fourth would
    // not. The counter therefore has to be reset before another outfit is loaded into the same
    // model.
    if (loaded_ == expected_) start_fade();
}

void BoutiqueModel::show_undressed() {
    expected_ = 0;
    if (!clip_) return;
    clip_->setAlpha(1);
    clip_->setVisible(true);
    dispatchEvent(MODEL_READY);
}

void BoutiqueModel::start_fade() {
    // A second start during a fade would throw the alpha back to 0.
    if (!clip_ || fading_) return;
    fading_ = true;
    clip_->setAlpha(0);
    clip_->setVisible(true);
    std::weak_ptr<BoutiqueModel> self = weak_from_this();
    clip_->addEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "fade"), [self](rt::Event&) {
        if (auto s = self.lock()) s->fade_in_avatar();
    });
}

void BoutiqueModel::fade_in_avatar() {
    // With a step of 0.6 the alpha goes 0, 0.6, then 1.2, which is set to 1, so the fade takes two
    // frames.
    double alpha = clip_->alpha() + FADE_STEP;
    if (alpha < 1) {
        clip_->setAlpha(alpha);
        return;
    }
    clip_->setAlpha(1);
    // The listener and the flag are cleared before the dispatch, so a listener of MODEL_READY can
    // start another fade.
    clip_->removeEventListener(rt::Event::ENTER_FRAME, rt::ListenerId::keyed(this, "fade"));
    fading_ = false;
    rt::Event ready(MODEL_READY);
    dispatchEvent(ready);
}

} // namespace game

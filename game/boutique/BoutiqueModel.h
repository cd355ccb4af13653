#pragma once
// A shop mannequin: fetches one avatar clip for whoever asks, sets its ten
// style values as frames, loads each item's art file into the item's layer,
// and once every file has ended fades the figure in and dispatches
// "model_ready". It keeps no worn list and takes no taps.
//
// A layer shows only the item requested for it last, so a record with two
// dresses draws one. A file that fails to load, or whose address is
// refused, counts as ended (traced), so the figure still appears.
#include "game/boutique/BoutiqueModelDataObject.h"
#include "rt/core/EventDispatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Loader;
class MovieClip;
} // namespace rt

namespace game {

class BoutiqueModel;

// Whoever asks for a mannequin: told once the avatar clip is there.
class BoutiqueModelRequester {
public:
    virtual ~BoutiqueModelRequester() = default;
    virtual void set_boutique_model(const std::shared_ptr<rt::MovieClip>& clip,
                                    const std::shared_ptr<BoutiqueModelDataObject>& record,
                                    const std::shared_ptr<BoutiqueModel>& model) = 0;
};

class BoutiqueModel : public rt::EventDispatcher, public std::enable_shared_from_this<BoutiqueModel> {
public:
    static inline const std::string MODEL_READY = "model_ready";
    static constexpr double FADE_STEP = 0.6;

    void init() { loaded_ = 0; }
    // Asks the art cache for a new avatar clip; set_boutique_model is called
    // on the requester when it comes (inside this call when cached). A
    // requester that is gone by then is not called.
    void get_boutique_model_for(const std::weak_ptr<BoutiqueModelRequester>& requester,
                                const std::shared_ptr<BoutiqueModelDataObject>& record);
    void assetLoaded(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void loadFailed(const std::string& url);

    // The ten values, hair style and colour first.
    void set_styles(const BoutiqueModelDataObject::StyleObject& style);
    void reset_item_counter() { loaded_ = 0; }
    // Loads one item into its layer; `total` is the number of items expected.
    void display_item(const std::string& category, const std::string& swf, int total);
    // For a record without items: shows the figure at once and dispatches
    // "model_ready" (no item load would ever do it).
    void show_undressed();

    void set_avatar_hairstyle(std::int64_t n);
    void set_avatar_eyestyle(std::int64_t n);
    void set_avatar_lipstyle(std::int64_t n);
    void set_avatar_eyebrows(std::int64_t n);
    void set_avatar_skintone(std::int64_t n);
    void set_avatar_haircolor(std::int64_t n);
    void set_avatar_eyecolor(std::int64_t n);
    void set_avatar_lipcolor(std::int64_t n);
    void set_avatar_eyeshade(std::int64_t n);
    void set_avatar_blushcolor(std::int64_t n);

    std::shared_ptr<rt::MovieClip> avatar_clip() const { return clip_; }
    int items_loaded() const { return loaded_; }
    int items_expected() const { return expected_; }

private:
    enum Colour { HAIR, EYES, LIPS };
    void item_loaded();
    void start_fade();
    void fade_in_avatar();
    // Shows frame n of the named style clip.
    void show_frame(const std::string& clip, std::int64_t n);
    // Puts the remembered colour on the style clip's colour clip, now or on
    // the first frame at which it exists.
    void apply_colour(Colour which);
    void check_colours();

    std::shared_ptr<rt::MovieClip> clip_;
    int loaded_ = 0;
    int expected_ = 0;
    std::int64_t hair_ = 1, hair_color_ = 1, lips_ = 1, lip_color_ = 1, eyes_ = 1, eye_color_ = 1, skin_ = 1,
                 eye_shade_ = 1, eyebrows_ = 1, blush_ = 1;
    bool colour_waiting_[3] = {false, false, false};
    bool fading_ = false;
    std::weak_ptr<BoutiqueModelRequester> requester_;
    std::shared_ptr<BoutiqueModelDataObject> record_;
    std::vector<std::shared_ptr<rt::Loader>> loaders_;
};

} // namespace game

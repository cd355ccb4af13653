/*
 * Holds the tables that tie item categories to layers of the avatar clip, and measures a clip
 * against them. A category goes through layer_for to a layer name, and layer_of looks that name up
 * among the clip's children. request_avatar gets the clip from the art cache and narrows it to a
 * MovieClip before passing it on. The tables are built on first use and handed out by reference,
 * so callers share one copy.
 */
#include "game/avatar/AvatarConstants.h"

#include "game/asset/AssetManager.h"
#include "rt/display/MovieClip.h"
#include "game/main/Constants.h"

namespace game {

std::string AvatarConstants::avatar_url() { return Constants::SERVER_SWF + Constants::AVATAR_SWF; }

void AvatarConstants::request_avatar(Loaded loaded, Failed failed) {
    // Both lambdas below may need to report a failure, so they share one copy of the function. It
    // may be empty, as in a mere preload, and is tested before each call.
    auto shared = std::make_shared<Failed>(std::move(failed));
    auto requester = AssetRequester::make(
        [loaded = std::move(loaded), shared](const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url) {
            // The cache also serves plain pictures. Such art loads well but fails this cast, and
            // is then reported as a failure.
            if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(asset)) {
                if (loaded) loaded(clip, url);
            } else if (*shared) {
                (*shared)(url);
            }
        },
        [shared](const std::string& url) {
            if (*shared) (*shared)(url);
        });
    AssetManager::getInstance().getAssetFor(avatar_url(), requester);
}

// Each layer named in container_dict is listed here too. A new layer must go into both, because
// AvatarController::remove_all walks this list alone.
const std::vector<std::string>& AvatarConstants::container_list() {
    static const std::vector<std::string> list = {
        "dress_mc",    "jacket_mc", "shoes_mc",  "bottom_mc",       "hat_mc",   "mask_mc",       "earring_mc",
        "necklaces_mc", "scarves_mc", "purse_mc", "tops_mc",        "ring_mc",  "bracelet_mc",   "tights_mc",
        "belt1_mc",    "gloves_mc", "bathing_suit_mc", "tiara_mc",  "wing_coats_mc", "wigs_mc",  "leash_mc",
        "pet_mc"};
    return list;
}

// Several categories may share a layer, and then exclude each other on a figure: "jacket" and
// "coats" both lead to jacket_mc, so putting on a coat replaces the jacket.
const std::map<std::string, std::string>& AvatarConstants::container_dict() {
    static const std::map<std::string, std::string> dict = {
        {"dress_long", "dress_mc"},   {"dress_short", "dress_mc"},     {"jacket", "jacket_mc"},
        {"coats", "jacket_mc"},       {"shoes", "shoes_mc"},           {"pants", "bottom_mc"},
        {"skirts", "bottom_mc"},      {"shorts", "bottom_mc"},         {"hat", "hat_mc"},
        {"mask", "mask_mc"},          {"glasses", "mask_mc"},          {"earrings", "earring_mc"},
        {"necklaces", "necklaces_mc"}, {"scarf", "scarves_mc"},        {"purse", "purse_mc"},
        {"blouses", "tops_mc"},       {"ring", "ring_mc"},             {"bracelet", "bracelet_mc"},
        {"tights", "tights_mc"},      {"belts", "belt1_mc"},           {"gloves", "gloves_mc"},
        {"bathing_suits", "bathing_suit_mc"}, {"tiaras", "tiara_mc"},  {"wing_coats", "wing_coats_mc"},
        {"wigs", "wigs_mc"},          {"leashes", "leash_mc"},         {"dogs", "pet_mc"},
        {"cats", "pet_mc"},           {"exotics", "pet_mc"}};
    return dict;
}

std::string AvatarConstants::layer_for(const std::string& category) {
    // Answered ahead of the table, so code that reads container_dict directly does not find this
    // category.
    if (category == "pet_models") return "pet_mc";
    auto it = container_dict().find(category);
    return it == container_dict().end() ? std::string() : it->second;
}

std::shared_ptr<rt::DisplayObjectContainer> AvatarConstants::layer_of(const rt::MovieClip& avatar,
                                                                      const std::string& category) {
    std::string name = layer_for(category);
    if (name.empty()) return nullptr;
    // A child of that name that is not a container gives nullptr, just like a missing child.
    return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(avatar.getChildByName(name));
}

// Each row reads name, frames, colours: eyes_mc needs 21 frames, and on each of them a colour clip
// of at least 16 frames.
const std::vector<AvatarConstants::StyleClip>& AvatarConstants::style_clips() {
    static const std::vector<StyleClip> clips = {{"hair_mc", HAIR_NONE_FRAME, 9}, {"eyes_mc", 21, 16},
                                                 {"lips_mc", 29, 20},            {"eyebrow_mc", 24, 0},
                                                 {"skin_mc", 9, 0},              {"eyeshades_mc", 47, 0},
                                                 {"blush_mc", 6, 0}};
    return clips;
}

// Collects every fault instead of stopping at the first; a null clip ends the check with a single
// line.
std::vector<std::string> AvatarConstants::check_art(const std::shared_ptr<rt::MovieClip>& avatar) {
    std::vector<std::string> faults;
    if (!avatar) return {"no avatar clip"};
    for (const auto& name : container_list()) {
        auto layer = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(avatar->getChildByName(name));
        if (!layer) faults.push_back("item layer " + name + " is missing");
        else if (layer->numChildren() != 0) faults.push_back("item layer " + name + " is not empty");
    }
    for (const auto& style : style_clips()) {
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(avatar->getChildByName(style.name));
        if (!clip) {
            faults.push_back("style clip " + style.name + " is missing");
            continue;
        }
        // More frames than needed are accepted. With fewer, the walk below would ask for frames
        // the clip does not have, so the clip is reported and left.
        if (clip->totalFrames() < style.frames) {
            faults.push_back(style.name + " has " + std::to_string(clip->totalFrames()) + " frames, needs " +
                             std::to_string(style.frames));
            continue;
        }
        // Without colour clips the frame count is all there is to check, and the clip is not
        // moved.
        if (style.colours == 0) continue;
        const rt::DisplayObject* previous = nullptr;
        for (int frame = 1; frame <= style.frames; ++frame) {
            clip->gotoAndStop(frame);
            // An empty frame and a first child of another type both give null here and are
            // reported alike.
            auto colour = clip->numChildren() ? std::dynamic_pointer_cast<rt::MovieClip>(clip->getChildAt(0)) : nullptr;
            std::string where = style.name + " frame " + std::to_string(frame);
            if (!colour) faults.push_back(where + " has no colour clip as its first child");
            else if (colour->totalFrames() < style.colours)
                faults.push_back(where + ": the colour clip has " + std::to_string(colour->totalFrames()) +
                                 " frames, needs " + std::to_string(style.colours));
            else if (colour.get() == previous) faults.push_back(where + " keeps the colour clip of the frame before");
            previous = colour.get();
        }
        clip->gotoAndStop(1);
    }
    return faults;
}

} // namespace game

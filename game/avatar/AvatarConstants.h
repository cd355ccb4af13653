#pragma once
// What the code expects of the avatar art package: the 22 item layers in
// the order figures empty them, which layer holds an item of each category,
// and the style clips whose frame N shows style value N (the hair, eye and
// lip clips carry a colour clip as their first child, made anew on every
// frame). Every dressed figure, mannequin and still model reads these tables.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class DisplayObjectContainer;
class MovieClip;
} // namespace rt

namespace game {

class AvatarConstants {
public:
    // The address of the avatar art package in the program's art folder
    // (SERVER_SWF + AVATAR_SWF), as the art cache is asked for it.
    static std::string avatar_url();
    // Asks the art cache (AssetManager) for a new avatar clip: `loaded` gets
    // it, inside this call when the package is cached; `failed` gets the
    // address when the load fails or the package's "asset" is not a clip.
    // The cache holds both until it answers, so they should hold their
    // owner weakly.
    using Loaded = std::function<void(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url)>;
    using Failed = std::function<void(const std::string& url)>;
    static void request_avatar(Loaded loaded, Failed failed);

    // The item layers, in the order in which a figure empties them.
    static const std::vector<std::string>& container_list();
    // Item category -> item layer (29 rows).
    static const std::map<std::string, std::string>& container_dict();
    // The layer of a category: container_dict, and pet_mc for "pet_models"
    // (the saved look's pet); "" for any other category (the style
    // categories among them), which has no layer.
    static std::string layer_for(const std::string& category);
    // The layer child of an avatar clip for a category, or nullptr.
    static std::shared_ptr<rt::DisplayObjectContainer> layer_of(const rt::MovieClip& avatar, const std::string& category);

    // A style clip and the number of frames it must have.
    struct StyleClip {
        std::string name;
        int frames;
        // Frames of its colour clip (child 0 of every frame); 0 for none.
        int colours;
    };
    static const std::vector<StyleClip>& style_clips();
    static constexpr int HAIR_NONE_FRAME = 59;

    // What an avatar clip lacks of the contract, one line per fault; empty
    // when it holds every layer and style clip, each colour clip on every
    // frame a new object. Moves the style clips through their frames and
    // leaves them on frame 1.
    static std::vector<std::string> check_art(const std::shared_ptr<rt::MovieClip>& avatar);
};

} // namespace game

#pragma once
// What figures and mannequins take from the screen shell: a new avatar clip
// from the art cache, the shell's fade-in, and the removal of a tooltip.
//
// The art cache is a function installed by the program (and by tests). It
// must answer inside the call when the package is cached and later
// otherwise, with a new clip for every request; a failure calls `failed`.
// Without one a request fails (traced). `PackageCache` is such a cache for
// the program's own packages.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class MovieClip;
} // namespace rt

namespace game {

class FigureShell {
public:
    using Delivered = std::function<void(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url)>;
    using Failed = std::function<void(const std::string& url)>;
    using Cache = std::function<void(const std::string& url, Delivered delivered, Failed failed)>;

    // SERVER_SWF + AVATAR_SWF.
    static std::string avatar_url();
    // Asks the art cache for a new avatar clip.
    static void request_avatar(Delivered delivered, Failed failed = {});
    static void set_cache(Cache cache);

    // Stops the object's tweens; a hidden object is shown at opacity 0; then
    // its opacity goes to 1 over 0.3 s.
    static void fadeIn(const std::shared_ptr<rt::DisplayObject>& object);
    // Destroys the tooltip attached to the object, if any.
    static void remove_tooltip(const std::shared_ptr<rt::DisplayObject>& object);

    static void resetForTests();
};

} // namespace game

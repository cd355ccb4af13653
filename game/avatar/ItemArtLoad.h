#pragma once
// The load of one item art file for a figure or a mannequin: a plain loader
// (not the art cache) whose end, good or bad, is reported once and never
// inside start(). Item art addresses come from the server, so only
// addresses on the configured resource host are loaded; anything else (a
// path, file://, another host) is refused, traced, and reported as a
// failed load.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class Loader;
} // namespace rt

namespace game {

class ItemArtLoad {
public:
    // ok: the loader holds the art. Called on a later turn of the loop.
    using Done = std::function<void(const std::shared_ptr<rt::Loader>& loader, bool ok)>;

    // Whether an item art address may be loaded.
    static bool allowed(const std::string& url);
    // Starts loading `url`; `done` runs once unless the returned loader is
    // dropped first (its callbacks are then dropped too).
    static std::shared_ptr<rt::Loader> start(const std::string& url, Done done);
};

} // namespace game

#pragma once
// A display object that loads a PNG, a JPEG or an art package from an
// address and shows it as its only child: a Bitmap for a picture, the root
// movie for a package. A local path (or file:// address) is read from disk;
// http(s) addresses go through the fetcher the application installs.
// The bytes go to an ArtLoader of its own, which reads files, decodes
// pictures and reads packages on the loop's worker pool (inline under a
// ManualClock); decoded pictures count against the art in memory
// (ArtMemory).
//
// Events come from contentLoaderInfo(), on the loop and never inside load():
// PROGRESS (at least one), INIT (the content is the child, not yet shown),
// COMPLETE; or IO_ERROR with the reason. A load still running when the
// Loader is destroyed, unloaded or asked to load again is dropped.
#include "rt/art/ArtLoader.h"
#include "rt/core/EventDispatcher.h"
#include "rt/display/DisplayObjectContainer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class ArtPackage;

class Loader : public DisplayObjectContainer {
public:
    struct FetchResult {
        bool ok = false;
        std::vector<std::uint8_t> bytes;
        std::string error; // when !ok
    };
    using FetchProgress = std::function<void(double loaded, double total)>;
    using FetchDone = std::function<void(FetchResult result)>;
    // Starts fetching `url`; calls progress any number of times and done once,
    // on the loop's thread, now or later.
    using Fetcher = std::function<void(const std::string& url, FetchProgress progress, FetchDone done)>;
    // The current runtime context's (the HTTP client is one per program);
    // empty to remove.
    static void setFetcher(Fetcher fetcher);

    Loader();
    ~Loader() override;
    std::string className() const override { return "Loader"; }

    // False (with error()) only when there is no loop to run on.
    bool load(const std::string& url);
    bool loadBytes(std::vector<std::uint8_t> bytes, const std::string& name);
    // Drops a running load.
    void close();
    // Drops a running load and removes the content.
    void unload();

    EventDispatcher& contentLoaderInfo() { return art_; }
    std::shared_ptr<DisplayObject> content() const { return content_; }
    // The package when the content came from one.
    std::shared_ptr<const ArtPackage> package() const { return package_; }
    const std::string& url() const { return art_.url(); }
    const std::string& error() const { return art_.error(); }
    bool loading() const { return art_.loading(); }

private:
    // What the art loader made, put in place of the content before INIT.
    void show(std::shared_ptr<DisplayObject> made, std::shared_ptr<const ArtPackage> pkg);

    ArtLoader art_;
    std::shared_ptr<DisplayObject> content_;
    std::shared_ptr<const ArtPackage> package_;
};

} // namespace rt

#include "Content.h"

#include "art/ArtLoader.h"
#include "display/MovieClip.h"

#include <filesystem>

namespace app {

std::string artFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir : {exe.parent_path() / "art", exe.parent_path().parent_path() / "art",
                         exe.parent_path().parent_path() / "share" / "stylvane" / "art"})
            if (fs::exists(dir / "demo.svart", ec)) return dir.string();
    }
    return SV_BUILD_ART_DIR;
}

std::shared_ptr<rt::DisplayObject> startContent(const Options& opts, rt::Stage& stage, rt::Loop& loop,
                                                std::string& error) {
    std::string path = opts.art.empty() ? artFolder() + "/demo.svart" : opts.art;
    auto loader = std::make_shared<rt::ArtLoader>();
    bool done = false;
    loader->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { done = true; });
    loader->addEventListener(rt::IOEvents::IO_ERROR, [&](rt::Event& e) {
        done = true;
        if (auto* err = dynamic_cast<rt::ErrorEvent*>(&e)) error = err->text;
    });
    if (!loader->load(path)) {
        error = "cannot load " + path + ": " + loader->error();
        return nullptr;
    }
    loop.runUntil([&] { return done; }, 30'000);
    auto root = loader->content();
    if (!root) {
        if (error.empty()) error = "timed out";
        error = "cannot load " + path + ": " + error;
        return nullptr;
    }
    root->setName("root");
    stage.addChild(root);
    return root;
}

} // namespace app

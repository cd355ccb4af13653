#include "Content.h"

#include "display/Sprite.h"

#include <filesystem>
#include <unistd.h>

namespace app {

std::string artFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir : {exe.parent_path() / "art", exe.parent_path().parent_path() / "art",
                         exe.parent_path().parent_path() / "share" / "stylvane" / "art"})
            if (fs::is_directory(dir, ec)) return dir.string();
    }
    return SV_BUILD_ART_DIR;
}

std::shared_ptr<rt::DisplayObject> startContent(const Options&, rt::Stage& stage, rt::Loop&, std::string&) {
    auto root = std::make_shared<rt::Sprite>();
    root->setName("root");
    root->graphics().beginFill(0x202830);
    root->graphics().drawRect(0, 0, stage.stageWidth(), stage.stageHeight());
    stage.addChild(root);
    return root;
}

} // namespace app

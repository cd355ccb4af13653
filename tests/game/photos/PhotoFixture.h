#pragma once
// Saving pictures on a manual clock: the desktop folder is a scratch
// folder, and the "Save As" question and the gallery are the device
// stand-ins, answering as `answer` says and journalling what they are asked.
#include "tests/game/common/ScratchFolder.h"

#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/device/Gallery.h"
#include "rt/display/BitmapData.h"
#include "rt/fs/Files.h"
#include "rt/fs/SaveDialog.h"
#include "game/main/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace phototest {

// Installs the stand-ins into the game's services.
struct Device {
    gametest::ScratchFolder desktop;
    std::shared_ptr<rt::DeviceSettings> settings = std::make_shared<rt::DeviceSettings>();
    std::shared_ptr<rt::DeviceJournal> journal = std::make_shared<rt::DeviceJournal>();

    void install() {
        auto& services = game::Services::getInstance();
        services.desktopFolder = desktop.path();
        services.saveDialog = std::make_shared<rt::SaveDialog>(settings, journal);
        services.gallery = std::make_shared<rt::Gallery>(journal);
    }
    // "accept", "cancel" or an absolute path.
    void answer(const std::string& how) { settings->set("saveDialog.answer", how); }
    std::filesystem::path folder() const { return desktop.path() / "Stylvane"; }
    // The files in the picture folder, by name.
    std::vector<std::string> saved() const {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory(folder())) return names;
        for (auto& e : std::filesystem::directory_iterator(folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::shared_ptr<rt::BitmapData> read(const std::string& name) const {
        auto bytes = rt::Files::read(folder() / name);
        if (!bytes) return nullptr;
        return rt::BitmapData::decodePNG(bytes->data(), bytes->size());
    }
    std::vector<std::string> refreshes() const { return journal->linesStartingWith("gallery refresh "); }
    std::vector<std::string> questions() const { return journal->linesStartingWith("save-dialog ask "); }
};

} // namespace phototest

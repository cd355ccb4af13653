#pragma once
// The photo gallery stand-in: the desktop has no gallery to refresh, so a
// refresh of a saved picture is journalled ("gallery refresh <path>").
#include <memory>
#include <string>

namespace rt {

class DeviceJournal;

class Gallery {
public:
    explicit Gallery(std::shared_ptr<DeviceJournal> journal);
    // The gallery extension's call: `action` is "refresh".
    void call(const std::string& action, const std::string& path);
    void refresh(const std::string& path) { call("refresh", path); }

private:
    std::shared_ptr<DeviceJournal> journal_;
};

} // namespace rt

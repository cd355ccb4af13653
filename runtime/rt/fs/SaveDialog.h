#pragma once
// The "Save As" question. The answer is an Event::SELECT (data: the chosen
// path as std::string, also selectedPath()) or an Event::CANCEL, always on a
// later turn of the loop, never inside browseForSave. A window run may
// install a presenter (its own dialog); otherwise the answer comes from the
// settings: saveDialog.answer = "accept" (the suggested path, the default),
// "cancel", or an absolute path; saveDialog.delayMs delays it.
#include "rt/core/EventDispatcher.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class DeviceJournal;
class DeviceSettings;

class SaveDialog : public EventDispatcher {
public:
    using Answer = std::function<void(std::optional<std::filesystem::path> chosen)>;
    using Presenter = std::function<void(const std::string& title, const std::filesystem::path& suggested,
                                         Answer answer)>;

    explicit SaveDialog(std::shared_ptr<const DeviceSettings> settings,
                        std::shared_ptr<DeviceJournal> journal = nullptr);
    ~SaveDialog() override;

    void setPresenter(Presenter p) { presenter_ = std::move(p); }
    // The presenter every dialog made afterwards starts with (the window's
    // own dialog); empty for the settings' answer. The runtime context's.
    static void setDefaultPresenter(Presenter p);

    // Asks; false (and nothing happens) while a question is already open.
    bool browseForSave(const std::string& title, const std::filesystem::path& suggested);
    bool isOpen() const { return open_; }
    const std::filesystem::path& selectedPath() const { return selected_; }

private:
    void finish(std::optional<std::filesystem::path> chosen);

    std::shared_ptr<const DeviceSettings> settings_;
    std::shared_ptr<DeviceJournal> journal_;
    Presenter presenter_;
    bool open_ = false;
    std::uint64_t question_ = 0;
    std::filesystem::path selected_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt

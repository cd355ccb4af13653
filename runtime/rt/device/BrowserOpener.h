#pragma once
// Opens an address in the user's browser: the program (xdg-open, or the
// setting browser.program) is started with posix_spawnp and the address as
// its one argument, no shell. Only http and https addresses with a host are
// accepted; anything else is refused and journalled. browser.journalOnly
// journals without starting anything (headless runs and tests).
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace rt {

class DeviceJournal;
class DeviceSettings;

enum class OpenResult { Opened, Journalled, Refused, Failed };

class BrowserOpener {
public:
    static constexpr std::size_t MAX_URL = 8192;

    BrowserOpener(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal);
    ~BrowserOpener();
    BrowserOpener(const BrowserOpener&) = delete;
    BrowserOpener& operator=(const BrowserOpener&) = delete;

    // `target` ("_blank", "_newtab") is journalled; every address opens in the browser's own way.
    OpenResult open(const std::string& url, const std::string& target = "_blank");
    const std::string& lastError() const { return lastError_; }

    // Whether `url` may be opened; `why` tells why not.
    static bool acceptable(const std::string& url, std::string* why = nullptr);

    // Collects the programs started before that have ended.
    void reap();

private:
    std::shared_ptr<const DeviceSettings> settings_;
    std::shared_ptr<DeviceJournal> journal_;
    std::vector<pid_t> children_;
    std::string lastError_;
};

} // namespace rt

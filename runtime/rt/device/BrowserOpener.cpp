/*
 * Checks an address, journals the request and starts a browser program for it without waiting.
 * open() first collects finished children, then runs acceptable(), then looks at the journal-only
 * setting, so a bad address is refused even when nothing would be started. Started processes are
 * kept by pid in children_ until reap() finds them ended.
 */
#include "rt/device/BrowserOpener.h"

#include "rt/data/Text.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// The spawned program inherits this process's environment through it.
extern char** environ;

namespace rt {

namespace {

// Journal lines stay one line whatever the address holds.
std::string printable(const std::string& s) {
    // A text of 350 bytes becomes its first 300 plus "...".
    std::string out = s.substr(0, 300);
    for (auto& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (s.size() > 300) out += "...";
    return out;
}

} // namespace

// A null pointer is replaced by a default object, so the methods can use both members without
// checking.
BrowserOpener::BrowserOpener(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal)
    : settings_(settings ? std::move(settings) : std::make_shared<DeviceSettings>()),
      journal_(journal ? std::move(journal) : std::make_shared<DeviceJournal>()) {}

// Does not wait: a program still running is left to go on.
BrowserOpener::~BrowserOpener() { reap(); }

bool BrowserOpener::acceptable(const std::string& url, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.size() > MAX_URL) return refuse("address too long");
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return refuse("control character in the address");
    auto colon = url.find(':');
    if (colon == std::string::npos) return refuse("no scheme");
    std::string scheme = toLower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return refuse("only http and https are opened");
    if (url.compare(colon + 1, 2, "//") != 0) return refuse("no host");
    std::size_t hostStart = colon + 3;
    std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    std::string host = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    if (host.empty() || host[0] == ':') return refuse("no host");
    if (host.find(' ') != std::string::npos) return refuse("space in the host");
    return true;
}

void BrowserOpener::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // WNOHANG answers 0 for a child still running, which stays in the list. An ended child is
        // collected here, since it would otherwise remain a zombie, and a pid that can't be waited
        // for is dropped.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

OpenResult BrowserOpener::open(const std::string& url, const std::string& target) {
    reap();
    std::string why;
    if (!acceptable(url, &why)) {
        lastError_ = why;
        // The refused address may be overlong or hold control characters, so it goes through
        // printable(); an accepted one has been checked for both and is journalled whole.
        journal_->add("browser refused " + printable(url) + " (" + why + ")");
        return OpenResult::Refused;
    }
    if (settings_->getBool("browser.journalOnly", false)) {
        journal_->add("browser open " + url + " target=" + printable(target) + " (journal only)");
        return OpenResult::Journalled;
    }
    std::string program = settings_->get("browser.program", "xdg-open");
    // Covers a setting that is present but empty.
    if (program.empty()) program = "xdg-open";
    // argv takes writable, terminated strings, so both texts are copied into buffers. The address
    // has no NUL inside, as acceptable() refuses control characters.
    std::vector<char> prog(program.begin(), program.end());
    prog.push_back('\0');
    std::vector<char> arg(url.begin(), url.end());
    arg.push_back('\0');
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, prog.data(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so strerror() gets rc and not errno.
    if (rc != 0) {
        lastError_ = "cannot start " + program + ": " + std::strerror(rc);
        journal_->add("browser failed " + url + " (" + printable(lastError_) + ")");
        return OpenResult::Failed;
    }
    children_.push_back(pid);
    journal_->add("browser open " + url + " target=" + printable(target));
    // Opened means the program was started; its exit status is not looked at.
    return OpenResult::Opened;
}

} // namespace rt

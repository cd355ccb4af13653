/*
 * Checks which addresses may be handed to a browser program and what opening one leaves behind. A
 * static check judges the address; open then refuses it, journals it or starts the program named
 * in the settings, and each outcome seen here adds one journal line. The run tests put a small
 * script in the browser's place, which writes what it received to a scratch directory, so that a
 * test can wait for the file or find it missing.
 */
#include "rt/device/BrowserOpener.h"

#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/fs/Files.h"
#include "tests/runtime/store/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using rt::BrowserOpener;
using rt::OpenResult;

TEST(BrowserOpener, OnlyHttpAndHttpsAddressesWithAHostAreAccepted) {
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.com/a b", true},
        {"http://127.0.0.1:8080/top?tab=5", true},
        {"HTTPS://Example.COM", true},
        {"https://user@example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(document.cookie)", false},
        {"JavaScript://example.com/%0Aalert(1)", false},
        {"data:text/html,<script>1</script>", false},
        {"ftp://example.com/x", false},
        {"https:example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/x", false},
        {"https://:80/x", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\nsecond line", false},
        {"https://example.com/\x7f", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"", false},
        {"https://example.com/" + std::string(BrowserOpener::MAX_URL, 'a'), false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(BrowserOpener::acceptable(c.url, &why), c.ok) << c.url.substr(0, 60);
        EXPECT_EQ(why.empty(), c.ok) << c.url.substr(0, 60);
    }
}

class BrowserOpenerRun : public ::testing::Test {
protected:
    svtest::ScratchDir dir;
    std::shared_ptr<rt::DeviceSettings> settings = std::make_shared<rt::DeviceSettings>();
    std::shared_ptr<rt::DeviceJournal> journal = std::make_shared<rt::DeviceJournal>();

    // A stand-in browser that writes its argument count and arguments to args.txt.
    std::filesystem::path fakeBrowser() {
        auto script = dir / "browser.sh";
        auto out = dir / "args.txt";
        // The script writes under a temporary name and then renames it, so a reader polling for
        // args.txt never sees half of it.
        EXPECT_TRUE(rt::Files::write(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out.string() + ".tmp'\n"
                                             "mv '" + out.string() + ".tmp' '" + out.string() + "'\n"));
        ::chmod(script.c_str(), 0755);
        return script;
    }
    // Polls up to 500 times, 10 ms apart, so about five seconds, and gives nullopt when the file
    // does not appear.
    std::optional<std::string> waitForArgs() {
        for (int i = 0; i < 500; ++i) {
            if (auto text = rt::Files::readText(dir / "args.txt")) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
};

TEST_F(BrowserOpenerRun, TheAddressIsOneArgumentAndNoShellSeesIt) {
    settings->set("browser.program", fakeBrowser().string());
    BrowserOpener opener(settings, journal);
    // A shell parsing this would run touch and create pwned; the blanks, quotes and "&" would also
    // split or alter the address.
    const std::string url = "https://example.com/a b?q=$(touch " + (dir / "pwned").string() + ");x=`id`&y='z'";
    ASSERT_EQ(opener.open(url, "_newtab"), OpenResult::Opened) << opener.lastError();
    auto args = waitForArgs();
    ASSERT_TRUE(args);
    // The leading 1 is the argument count: the blank in the address did not split it.
    EXPECT_EQ(*args, "1\n" + url + "\n");
    EXPECT_FALSE(rt::Files::exists(dir / "pwned"));
    EXPECT_EQ(journal->lines(), std::vector<std::string>{"browser open " + url + " target=_newtab"});
}

TEST_F(BrowserOpenerRun, RefusedAddressesStartNothingAndAreJournalled) {
    settings->set("browser.program", fakeBrowser().string());
    BrowserOpener opener(settings, journal);
    EXPECT_EQ(opener.open("file:///etc/passwd"), OpenResult::Refused);
    EXPECT_EQ(opener.open("javascript:alert(1)"), OpenResult::Refused);
    EXPECT_EQ(opener.open("https://x.test/\r\nInjected: yes"), OpenResult::Refused);
    // Gives a program started by mistake time to write its file before the check that there is
    // none.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(rt::Files::exists(dir / "args.txt"));
    EXPECT_EQ(journal->lines(),
              (std::vector<std::string>{"browser refused file:///etc/passwd (only http and https are opened)",
                                        "browser refused javascript:alert(1) (only http and https are opened)",
                                        "browser refused https://x.test/??Injected: yes (control character in the address)"}));
}

TEST_F(BrowserOpenerRun, JournalOnlyAndAMissingProgram) {
    settings->set("browser.journalOnly", "true");
    // A working program is set, so the missing args.txt comes from journalOnly and not from a
    // failed start.
    settings->set("browser.program", fakeBrowser().string());
    BrowserOpener opener(settings, journal);
    EXPECT_EQ(opener.open("https://example.com/"), OpenResult::Journalled);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(rt::Files::exists(dir / "args.txt"));

    settings->set("browser.journalOnly", "false");
    settings->set("browser.program", (dir / "no-such-browser").string());
    EXPECT_EQ(opener.open("https://example.com/"), OpenResult::Failed);
    EXPECT_NE(opener.lastError().find("no-such-browser"), std::string::npos);
    EXPECT_EQ(journal->lines().size(), 2u);
    // rfind with position 0 is a prefix test; the rest of the reason for the failure is left open.
    EXPECT_EQ(journal->lines()[1].rfind("browser failed https://example.com/ (cannot start", 0), 0u);
}

} // namespace

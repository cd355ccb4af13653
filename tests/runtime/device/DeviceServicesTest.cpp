/*
 * Checks the small device services that settings drive and journals record. Settings are text
 * values under dotted keys, read back as typed values with a fallback; the push test changes them
 * between calls and sees the answers follow. Push and gallery calls leave lines in a journal
 * shared with the test, which compares them in full. The lifecycle tests listen for events and
 * read that object's own journal instead.
 */
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/device/Gallery.h"
#include "rt/device/PushNotifications.h"
#include "rt/system/Lifecycle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DeviceSettings, TypedReadsAndFallbacks) {
    rt::DeviceSettings s;
    struct Case {
        const char* value;
        bool asBool;        // with fallback false
        double asDouble;    // with fallback -1
    } cases[] = {
        {"true", true, -1}, {"YES", true, -1}, {"1", true, 1},     {"on", true, -1},   {"false", false, -1},
        {"0", false, 0},    {"maybe", false, -1}, {"2.5", false, 2.5}, {"2.5x", false, -1}, {"", false, -1},
    };
    // Text that is not understood gives the fallback: "2.5x" is no number because of its tail,
    // while "YES" shows that case does not matter for booleans.
    for (const auto& c : cases) {
        s.set("k", c.value);
        EXPECT_EQ(s.getBool("k", false), c.asBool) << c.value;
        EXPECT_EQ(s.getDouble("k", -1), c.asDouble) << c.value;
    }
    s.set("k", "maybe");
    EXPECT_TRUE(s.getBool("k", true));   // not understood: the fallback
    s.set("n", "1500");
    EXPECT_EQ(s.getInt("n", 0), 1500);
    s.set("n", "15.5");
    // A fraction is not cut down to 15; the read gives the fallback 7.
    EXPECT_EQ(s.getInt("n", 7), 7);
    EXPECT_EQ(s.get("absent", "dflt"), "dflt");
}

TEST(DeviceSettings, JsonIsFlattenedToDottedKeys) {
    rt::DeviceSettings s;
    std::string error;
    ASSERT_TRUE(s.mergeJson(R"({"social": {"loginResult": "cancel", "graphDelayMs": 250,
                               "graphError": {"me": "OAuthException"}}, "push": {"supported": true},
                               "browser": {"program": null}})", &error)) << error;
    EXPECT_EQ(s.get("social.loginResult"), "cancel");
    EXPECT_EQ(s.getDouble("social.graphDelayMs", 0), 250);
    EXPECT_EQ(s.get("social.graphError.me"), "OAuthException");
    EXPECT_TRUE(s.getBool("push.supported", false));
    // A JSON null stores the key with empty text, so the fallback "x" is not used.
    EXPECT_EQ(s.get("browser.program", "x"), "");
    EXPECT_FALSE(s.mergeJson("[1,2]", &error));
    EXPECT_FALSE(s.mergeJson("{broken", &error));
    EXPECT_EQ(s.get("social.loginResult"), "cancel");   // unchanged by a failed merge
    // Split at the first "=", so later ones belong to the value; an assignment with no key or no
    // "=" is refused.
    EXPECT_TRUE(s.mergeAssignment("social.loginResult=error=really"));
    EXPECT_EQ(s.get("social.loginResult"), "error=really");
    EXPECT_FALSE(s.mergeAssignment("=x"));
    EXPECT_FALSE(s.mergeAssignment("novalue"));
}

TEST(DeviceJournal, KeepsTheNewestLines) {
    rt::DeviceJournal j;
    for (std::size_t i = 0; i < rt::DeviceJournal::MAX_LINES + 5; ++i) j.add("line " + std::to_string(i));
    EXPECT_EQ(j.size(), rt::DeviceJournal::MAX_LINES);
    EXPECT_EQ(j.lines().front(), "line 5");
    EXPECT_EQ(j.lines().back(), "line " + std::to_string(rt::DeviceJournal::MAX_LINES + 4));
    EXPECT_EQ(rt::DeviceJournal::redacted("abc"), "(redacted)");
}

TEST(PushNotifications, SupportAndRegistrationFollowTheSettings) {
    auto settings = std::make_shared<rt::DeviceSettings>();
    auto journal = std::make_shared<rt::DeviceJournal>();
    rt::PushNotifications push(settings, journal);
    EXPECT_FALSE(push.isSupported());
    // Push is not supported by default, so this is refused, yet it still leaves a journal line
    // marked as refused.
    EXPECT_FALSE(push.registerApp("air.com.example.app", "123456789"));
    EXPECT_FALSE(push.registered());
    settings->set("push.supported", "true");
    EXPECT_TRUE(push.notificationsAvailable());
    // Turns off availability alone; registration goes by push.supported and still succeeds.
    settings->set("push.available", "false");
    EXPECT_FALSE(push.notificationsAvailable());
    EXPECT_TRUE(push.registerApp("air.com.example.app", "123456789"));
    EXPECT_TRUE(push.registered());
    EXPECT_EQ(journal->lines(), (std::vector<std::string>{
                                    "push register app=air.com.example.app sender=123456789 (refused: not supported)",
                                    "push register app=air.com.example.app sender=123456789"}));
}

TEST(Gallery, RefreshIsJournalled) {
    auto journal = std::make_shared<rt::DeviceJournal>();
    rt::Gallery g(journal);
    g.call("refresh", "/home/p/Desktop/Stylvane/look 1.png");
    EXPECT_EQ(journal->lines(), std::vector<std::string>{"gallery refresh /home/p/Desktop/Stylvane/look 1.png"});
}

TEST(Lifecycle, EventsOnlyOnChangesAndInvokeCarriesItsArguments) {
    rt::Lifecycle life;
    std::vector<std::string> seen;
    for (const auto& type : {rt::Event::ACTIVATE, rt::Event::DEACTIVATE})
        life.addEventListener(type, [&](rt::Event& e) { seen.push_back(e.type()); });
    life.addEventListener(rt::Lifecycle::INVOKE, [&](rt::Event& e) {
        // The reference cast throws if the event is not an InvokeEvent, so a wrong type cannot
        // pass unnoticed.
        auto& inv = dynamic_cast<rt::InvokeEvent&>(e);
        std::string line = "invoke";
        for (auto& a : inv.arguments) line += "|" + a;
        seen.push_back(line + "@" + inv.currentDirectory);
    });
    life.activate();
    // Repeats a state already held and must send no event: the five calls give three events. The
    // first call does send one, so a new Lifecycle starts inactive.
    life.activate();
    life.deactivate();
    life.deactivate();
    life.activate();
    life.invoke({"--level", "two words"}, "/home/p");
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "deactivate", "activate", "invoke|--level|two words@/home/p"}));
    EXPECT_TRUE(life.active());
}

TEST(Lifecycle, KeepAwakeIsRecordedWithoutVideo) {
    rt::Lifecycle life;
    life.setKeepAwake(true);
    EXPECT_TRUE(life.keepAwake());
    life.setKeepAwake(false);
    EXPECT_FALSE(life.keepAwake());
    EXPECT_EQ(life.journal(), (std::vector<std::string>{"keep-awake on (recorded)", "keep-awake off (recorded)"}));
}

} // namespace

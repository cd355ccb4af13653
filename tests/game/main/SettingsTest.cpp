/*
 * Pins down what game::Settings accepts, what it refuses and what it falls back to. The tests need
 * no fixture: they work on a Settings that is built by default or comes from parse() or load(),
 * which report a refusal through an error string. pointAtServer() instead changes an existing
 * object, and must leave it as it was when it refuses. One rule runs through the file: plain http
 * is for loopback hosts, and schemeFor() applies it host by host.
 */
#include "game/main/Settings.h"

#include <gtest/gtest.h>

using game::Settings;

namespace {

struct HostCase {
    const char* host;
    bool loopback;
};

TEST(Settings, LoopbackHostsAreOnlyTheLoopbackRange) {
    const HostCase cases[] = {
        {"127.0.0.1", true},        {"127.0.0.1:8080", true},    {"127.255.1.2", true},
        {"localhost", true},        {"LocalHost:80", true},      {"[::1]", true},
        {"[::1]:9000", true},       {"128.0.0.1", false},        {"10.0.0.1", false},
        {"127.0.0", false},         {"127.0.0.1.5", false},      {"127.0.0.256", false},
        {"localhost.example", false}, {"127.0.0.1:0", false},    {"127.0.0.1:70000", false},
        {"", false},                {"127.0.0.1:", false},       {"app.example", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Settings::isLoopback(c.host), c.loopback) << c.host;
}

// A host is a bare name or address with an optional port. A scheme, a path, a user part or a
// second port makes it invalid, and an IPv6 address needs closed brackets with something between
// them.
TEST(Settings, HostSyntax) {
    for (const char* good : {"app.example", "app.example:443", "a-b.c", "[::1]:1", "127.0.0.1:65535"})
        EXPECT_TRUE(Settings::isValidHost(good)) << good;
    for (const char* bad : {"app example", "http://app", "app/path", "-app", ".app", "app:", "app:x", "app:123456",
                            "[::1", "[]", "a@b", "app:8080:1"})
        EXPECT_FALSE(Settings::isValidHost(bad)) << bad;
}

// protocol and host are what the settings must hold after an accepted url; for a refused one they
// stay empty and are not read.
struct ServerCase {
    const char* url;
    bool ok;
    const char* protocol;
    const char* host;
};

TEST(Settings, PointAtServerSetsEveryHostOrRefuses) {
    const ServerCase cases[] = {
        {"http://127.0.0.1:8080", true, "http://", "127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", true, "http://", "127.0.0.1:8080"},
        {"http://localhost:9", true, "http://", "localhost:9"},
        {"https://games.example", true, "https://", "games.example"},
        {"http://games.example:80", false, "", ""},   // plain http off loopback
        {"http://10.1.2.3:80", false, "", ""},
        {"ftp://127.0.0.1:21", false, "", ""},
        {"127.0.0.1:8080", false, "", ""},
        {"http://127.0.0.1:8080/testing", false, "", ""},
        {"http://127.0.0.1:0", false, "", ""},
    };
    for (const auto& c : cases) {
        Settings s;
        std::string error;
        bool ok = s.pointAtServer(c.url, &error);
        EXPECT_EQ(ok, c.ok) << c.url;
        if (ok) {
            EXPECT_EQ(s.protocol, c.protocol) << c.url;
            // One address serves the four hosts, so each of them must have been overwritten.
            for (const auto* h : {&s.applicationHost, &s.resourceHost, &s.pictureHost, &s.catalogHost})
                EXPECT_EQ(*h, c.host) << c.url;
        } else {
            EXPECT_FALSE(error.empty()) << c.url;
            // A refused address changes nothing.
            EXPECT_EQ(s.protocol, Settings{}.protocol) << c.url;
            EXPECT_EQ(s.applicationHost, Settings{}.applicationHost) << c.url;
        }
    }
}

// The choice is made per host, not once for the settings. With protocol http, the loopback
// application host gets http while catalog.example is raised to https. It does not work the other
// way: with protocol https, a loopback host stays on https.
TEST(Settings, HttpProtocolIsHonouredOnlyForLoopbackHosts) {
    auto s = Settings::parse(R"({"protocol": "http://", "hosts": {"application": "127.0.0.1:7000",
                                 "catalog": "catalog.example"}})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->schemeFor(s->applicationHost), "http://");
    EXPECT_EQ(s->schemeFor(s->catalogHost), "https://");
    Settings secure;
    secure.protocol = "https://";
    EXPECT_EQ(secure.schemeFor("127.0.0.1:7000"), "https://");
}

TEST(Settings, ParseReadsEverySection) {
    auto s = Settings::parse(R"({
        "protocol": "https://",
        "hosts": {"application": "a.example", "resource": "r.example:8443", "picture": "p.example",
                  "catalog": "c.example"},
        "social": {"app_id": "123456", "graph_host": "g.example", "web_host": "w.example",
                   "app_page": "apps.example/glam", "app_link": "apps.example/glam/link"},
        "push": {"app_id": "0f8fad5b-d9cb-469f-a165-70867728950e", "project_number": "998877"},
        "web": {"site": "https://www.example/glam"},
        "mute_ids": ["100", "200"],
        "device": {"social": {"login": "success"}}
    })");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->resourceHost, "r.example:8443");
    EXPECT_EQ(s->socialAppId, "123456");
    EXPECT_EQ(s->socialAppPage, "apps.example/glam");
    EXPECT_EQ(s->socialAppLink, "apps.example/glam/link");
    EXPECT_EQ(s->pushAppId, "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(s->pushProjectNumber, "998877");
    EXPECT_EQ(s->webSite, "https://www.example/glam");
    EXPECT_EQ(s->muteIds, (std::vector<std::string>{"100", "200"}));
    // The device section is handed on as JSON text, written compactly: the blanks after the colons
    // in the input are gone.
    EXPECT_EQ(s->deviceJson, R"({"social":{"login":"success"}})");
}

// A section may be given in part: with just hosts.application present, the other hosts keep their
// defaults.
TEST(Settings, MembersLeftOutKeepTheirDefaults) {
    auto s = Settings::parse(R"({"hosts": {"application": "only.example"}})");
    ASSERT_TRUE(s);
    Settings d;
    EXPECT_EQ(s->applicationHost, "only.example");
    EXPECT_EQ(s->resourceHost, d.resourceHost);
    EXPECT_EQ(s->protocol, "http://");
    // A host that is not loopback is reached over https all the same.
    EXPECT_EQ(s->schemeFor(s->applicationHost), "https://");
    EXPECT_EQ(s->schemeFor(s->resourceHost), "http://");
    // A device section that is left out becomes an empty object, so the text is still valid JSON.
    EXPECT_EQ(s->deviceJson, "{}");
}

// mentions is a piece of text the error must contain, usually the dotted path of the member at
// fault.
struct BadCase {
    const char* text;
    const char* mentions;
};

// One bad member refuses the whole text. Among the rules shown: a social app_id with letters
// fails, app_link carries no scheme, web.site must be https without a trailing slash, and a single
// number among the mute_ids strings spoils the list.
TEST(Settings, BadSettingsAreRefusedWithTheReason) {
    const BadCase cases[] = {
        {"", "JSON object"},
        {"[1, 2]", "JSON object"},
        {"{\"hosts\": 3}", "hosts"},
        {"{\"hosts\": {\"application\": 12}}", "hosts.application"},
        {"{\"hosts\": {\"application\": \"a b\"}}", "hosts.application"},
        {"{\"hosts\": {\"resource\": \"http://r.example\"}}", "hosts.resource"},
        {"{\"protocol\": \"ftp://\"}", "protocol"},
        {"{\"social\": {\"app_id\": \"12ab\"}}", "social.app_id"},
        {"{\"social\": {\"app_link\": \"https://apps.example/link\"}}", "social.app_link"},
        {"{\"push\": {\"app_id\": \"not-a-uuid\"}}", "push.app_id"},
        {"{\"push\": {\"project_number\": \"\"}}", "push.project_number"},
        {"{\"web\": {\"site\": \"http://www.example\"}}", "web.site"},
        {"{\"web\": {\"site\": \"https://www.example/\"}}", "web.site"},
        {"{\"web\": {\"site\": \"javascript:alert(1)\"}}", "web.site"},
        {"{\"mute_ids\": [\"12\", 13]}", "mute_ids"},
        {"{\"mute_ids\": \"12\"}", "mute_ids"},
        {"{\"device\": []}", "device"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Settings::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(Settings, LoadReportsAMissingFile) {
    std::string error;
    EXPECT_FALSE(Settings::load("/nonexistent/settings.json", &error));
    EXPECT_NE(error.find("/nonexistent/settings.json"), std::string::npos);
}

// Reads the real config/settings.json from the source tree, so an edit that breaks that file fails
// here and not first in the running game.
TEST(Settings, TheShippedDefaultFileIsValid) {
    std::string error;
    auto s = Settings::load(std::string(SV_SOURCE_DIR) + "/config/settings.json", &error);
    ASSERT_TRUE(s) << error;
    // Out of the box the game looks for the local server where it listens without options.
    for (const auto* host : {&s->applicationHost, &s->resourceHost, &s->pictureHost, &s->catalogHost}) {
        EXPECT_EQ(*host, "127.0.0.1:8080");
        EXPECT_EQ(s->schemeFor(*host), "http://");
    }
}

} // namespace

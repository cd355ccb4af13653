/*
 * Checks which URLs the client may contact and which hosts count as this machine.
 * UrlPolicy::check() returns a target for an allowed URL and otherwise fills in a reason, while
 * isLoopbackHost() judges a bare host name.
 */
#include "rt/net/UrlPolicy.h"

#include <gtest/gtest.h>

namespace {

// The loopback value is compared only for allowed URLs, since a refused one yields no target to
// ask.
struct PolicyCase {
    std::string url;
    bool allowed;
    bool loopback;
};

TEST(UrlPolicyTest, HttpsAnywhereHttpOnlyToLoopback) {
    const PolicyCase cases[] = {
        {"https://cdn.example.com/a.png", true, false},
        {"https://127.0.0.1:8443/", true, true},
        {"http://127.0.0.1:8080/x.php", true, true},
        {"http://127.8.9.10/", true, true},
        {"http://localhost:1/", true, true},
        {"http://LOCALHOST/", true, true},
        {"http://[::1]:9000/", true, true},
        {"HTTP://127.0.0.1/", true, true},
        {"http://example.com/", false, false},
        {"http://128.0.0.1/", false, false},
        {"http://127.0.0.1.nip.example/", false, false},
        {"http://[::2]/", false, false},
        {"ftp://127.0.0.1/", false, true},
        {"file:///etc/passwd", false, false},
        {"gopher://localhost/", false, true},
        {"//127.0.0.1/", false, false},
        {"127.0.0.1/x", false, false},
    };
    for (const auto& c : cases) {
        std::string reason;
        auto target = rt::UrlPolicy::check(c.url, &reason);
        EXPECT_EQ(target.has_value(), c.allowed) << c.url << " " << reason;
        if (target) {
            EXPECT_EQ(target->loopback, c.loopback) << c.url;
        } else {
            EXPECT_FALSE(reason.empty()) << c.url;
        }
    }
}

TEST(UrlPolicyTest, LoopbackHosts) {
    // The match is strict: four parts from 0 to 255, no leading zero, no trailing dot, no port,
    // and IPv6 in its brackets.
    const std::pair<std::string, bool> cases[] = {
        {"localhost", true},   {"127.0.0.1", true},  {"127.255.255.255", true}, {"[::1]", true},
        {"127.0.0", false},    {"127.0.0.256", false}, {"127.0.0.1.", false},   {"127..0.1", false},
        {"0127.0.0.1", false}, {"localhost.", false}, {"127.0.0.1:80", false},  {"", false},
    };
    for (const auto& [host, loopback] : cases) EXPECT_EQ(rt::UrlPolicy::isLoopbackHost(host), loopback) << host;
}

} // namespace

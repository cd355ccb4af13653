#pragma once
// Which addresses requests may go to: https anywhere (certificates checked),
// plain http only to the loopback host (127.0.0.0/8, ::1, localhost), no
// other scheme.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class UrlPolicy {
public:
    struct Target {
        std::string scheme; // "http" or "https"
        std::string host;   // as the URL parser normalised it ("[::1]" for IPv6)
        bool loopback = false;
    };

    // The parsed target, or the reason the address is refused in *reason.
    static std::optional<Target> check(const std::string& url, std::string* reason = nullptr);
    static bool isLoopbackHost(std::string_view host);
};

} // namespace rt

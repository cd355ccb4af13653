#pragma once
// Which addresses requests may go to: https anywhere (certificates checked),
// plain http only to the loopback host (127.0.0.0/8, ::1, localhost), no
// other scheme.
#include <curl/curl.h>

#include <memory>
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
        struct UrlFree {
            void operator()(CURLU* u) const { curl_url_cleanup(u); }
        };
        // The parsed address, handed to curl as it is, so what was checked is what is fetched.
        std::unique_ptr<CURLU, UrlFree> parsed;
    };

    // The parsed target, or the reason the address is refused in *reason.
    static std::optional<Target> check(const std::string& url, std::string* reason = nullptr);
    static bool isLoopbackHost(std::string_view host);
};

} // namespace rt

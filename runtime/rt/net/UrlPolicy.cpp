/*
 * Decides whether an address may be fetched by parsing it with libcurl's URL API and testing the
 * parsed scheme and host, not the raw text.
 */
#include "rt/net/UrlPolicy.h"

#include "rt/data/Text.h"

#include <curl/curl.h>

#include <memory>

namespace rt {

namespace {

// Copies one URL component and frees curl's string; a missing component gives an empty string.
std::string part(CURLU* u, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, 0) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

// The three-digit limit keeps v at 999 or less, so it cannot overflow; leading zeros pass.
bool isDecimalOctet(std::string_view s) {
    if (s.empty() || s.size() > 3) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v <= 255;
}

} // namespace

bool UrlPolicy::isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // A dotted IPv4 literal in 127.0.0.0/8.
    if (host.substr(0, 4) != "127.") return false;
    auto octets = splitViews(host, '.');
    for (auto octet : octets)
        if (!isDecimalOctet(octet)) return false;
    return octets.size() == 4;
}

std::optional<UrlPolicy::Target> UrlPolicy::check(const std::string& url, std::string* reason) {
    auto refuse = [&](std::string why) -> std::optional<Target> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    Target t;
    t.parsed.reset(curl_url());
    CURLU* u = t.parsed.get();
    if (!u) return refuse("out of memory");
    // The flag lets the parser accept schemes curl does not support, so these reach the scheme
    // test below and get its message.
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return refuse(std::string("bad URL: ") + curl_url_strerror(rc));
    t.scheme = part(u, CURLUPART_SCHEME);
    if (t.scheme != "http" && t.scheme != "https") return refuse("scheme \"" + t.scheme + "\" is not allowed");
    // Host names are not case-sensitive.
    t.host = toLower(part(u, CURLUPART_HOST));
    if (t.host.empty()) return refuse("bad URL: no host");
    t.loopback = isLoopbackHost(t.host);
    if (t.scheme == "http" && !t.loopback)
        return refuse("plain http is only allowed to the loopback host, not " + t.host);
    // Moves the target out, since its parsed handle has a single owner.
    return t;
}

} // namespace rt

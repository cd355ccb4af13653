/*
 * Turns a JSON settings text into a checked Settings value. load() reads a bounded file and hands
 * the text to parse(), which starts from the default values, lets a Reader overwrite the ones that
 * are present and valid, and returns nothing if a check failed. pointAtServer() later redirects an
 * existing value to one server. The host and loopback checks are shared by these paths, and
 * schemeFor() uses the loopback check again when a scheme is chosen.
 */
#include "game/main/Settings.h"

#include "rt/data/Text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>

namespace game {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kMaxValue = 512;
constexpr std::size_t kMaxMuteIds = 1000;

bool allDigits(const std::string& s) {
    // The limit of 32 bounds the length, not the numeric value, so callers that convert the digits
    // need a tighter limit of their own first.
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12; both letter cases
        // pass as hex digits.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// "host[:port]" followed by an optional path of safe characters ("apps.example/stylvane").
bool isHostWithPath(const std::string& s) {
    auto slash = s.find('/');
    // Without a slash, find gives npos and substr takes the whole text, so a bare host is checked
    // the same way. A query, a percent escape or a space in the path is refused below.
    if (!Settings::isValidHost(s.substr(0, slash))) return false;
    if (slash == std::string::npos) return true;
    for (char c : s.substr(slash))
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

// Collects the outcome of many checks over one document. It refers to the document without copying
// it, so the document must outlive the reader.
struct Reader {
    const json& doc;
    std::string* error;
    bool ok = true;

    bool fail(const std::string& why) {
        // Only the first failure is reported; later ones leave its message in place, and ok never
        // returns to true.
        if (ok && error) *error = why;
        ok = false;
        return false;
    }
    const json* member(const json& obj, const char* section, const char* key) {
        // Null means either absent, which is no error, or refused, which fail() has already
        // recorded. Callers can therefore just stop in both cases.
        if (!obj.contains(key)) return nullptr;
        const json& v = obj.at(key);
        if (!v.is_string()) {
            fail(std::string(section) + key + ": expected a text");
            return nullptr;
        }
        if (v.get_ref<const std::string&>().size() > kMaxValue) {
            fail(std::string(section) + key + ": too long");
            return nullptr;
        }
        return &v;
    }
    // Assigns only after the check passes, so an absent or refused key leaves the default in out.
    template <class Check>
    void text(const json& obj, const char* section, const char* key, std::string& out, Check check,
              const char* what) {
        const json* v = member(obj, section, key);
        if (!v) return;
        const std::string& s = v->get_ref<const std::string&>();
        if (!check(s)) {
            fail(std::string(section) + key + ": expected " + what);
            return;
        }
        out = s;
    }
    const json* section(const char* key) {
        if (!doc.contains(key)) return nullptr;
        const json& v = doc.at(key);
        if (!v.is_object()) {
            fail(std::string(key) + ": expected an object");
            return nullptr;
        }
        return &v;
    }
};

bool validWebSite(const std::string& s) {
    std::string rest;
    if (s.rfind("https://", 0) == 0) rest = s.substr(8);
    else if (s.rfind("http://", 0) == 0) rest = s.substr(7);
    else return false;
    if (!rest.empty() && rest.back() == '/') return false;
    if (!isHostWithPath(rest)) return false;
    // Plain http only to a loopback site.
    return s.rfind("https://", 0) == 0 || Settings::isLoopback(rest.substr(0, rest.find('/')));
}

} // namespace

// Accepts a name, a dotted address or a bracketed IPv6 address, each with an optional port. The
// limit of 253 covers the whole text, port included.
bool Settings::isValidHost(const std::string& hp) {
    if (hp.empty() || hp.size() > 253) return false;
    std::string host = hp, port;
    if (hp.front() == '[') {
        auto close = hp.find(']');
        // At least two characters must stand between the brackets: "[::]" closes at index 3 and
        // passes, "[:]" closes at 2 and fails.
        if (close == std::string::npos || close < 3) return false;
        for (char c : hp.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        host = hp.substr(0, close + 1);
        std::string rest = hp.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
    } else {
        // The split is at the first colon, so an unbracketed "::1" has an empty host and is
        // refused, and "a:1:2" leaves "1:2" as a port that is not all digits.
        auto colon = hp.find(':');
        if (colon != std::string::npos) {
            host = hp.substr(0, colon);
            port = hp.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    }
    if (!port.empty()) {
        // Five digits at most keep stol within range; the range check then refuses 0 and values
        // such as 70000.
        if (port.size() > 5 || !allDigits(port)) return false;
        long n = std::stol(port);
        if (n < 1 || n > 65535) return false;
    }
    return true;
}

bool Settings::isLoopback(const std::string& hp) {
    if (!isValidHost(hp)) return false;
    std::string host;
    // The port and brackets come off before comparing, so "[::1]:8080" gives "::1" and
    // "LOCALHOST:80" gives "localhost" once lowered.
    if (hp.front() == '[') host = hp.substr(1, hp.find(']') - 1);
    else host = hp.substr(0, hp.find(':'));
    std::string lower = rt::toLower(host);
    if (lower == "localhost" || lower == "::1") return true;
    // 127.x.y.z: four decimal parts of at most 255, the first 127.
    auto parts = rt::split(lower, '.');
    for (const auto& part : parts)
        if (!allDigits(part) || part.size() > 3 || std::stoi(part) > 255) return false;
    return parts.size() == 4 && std::stoi(parts[0]) == 127;
}

std::string Settings::schemeFor(const std::string& host) const {
    return protocol == "http://" && isLoopback(host) ? "http://" : "https://";
}

std::optional<Settings> Settings::parse(const std::string& text, std::string* error) {
    // The false argument makes bad JSON come back as a discarded value instead of an exception.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = "the settings are not a JSON object";
        return std::nullopt;
    }
    Settings s;
    Reader r{doc, error};
    if (doc.contains("protocol")) {
        const json* v = r.member(doc, "", "protocol");
        if (v) {
            const std::string& p = v->get_ref<const std::string&>();
            if (p != "https://" && p != "http://") r.fail("protocol: expected \"https://\" or \"http://\"");
            else s.protocol = p;
        }
    }
    auto host = [](const std::string& v) { return isValidHost(v); };
    if (const json* h = r.section("hosts")) {
        r.text(*h, "hosts.", "application", s.applicationHost, host, "a host[:port]");
        r.text(*h, "hosts.", "resource", s.resourceHost, host, "a host[:port]");
        r.text(*h, "hosts.", "picture", s.pictureHost, host, "a host[:port]");
        r.text(*h, "hosts.", "catalog", s.catalogHost, host, "a host[:port]");
    }
    if (const json* h = r.section("social")) {
        r.text(*h, "social.", "app_id", s.socialAppId, allDigits, "digits");
        r.text(*h, "social.", "graph_host", s.socialGraphHost, host, "a host[:port]");
        r.text(*h, "social.", "web_host", s.socialWebHost, host, "a host[:port]");
        r.text(*h, "social.", "app_page", s.socialAppPage, isHostWithPath, "a host with an optional path");
        r.text(*h, "social.", "app_link", s.socialAppLink, isHostWithPath, "a host with an optional path");
    }
    if (const json* h = r.section("push")) {
        r.text(*h, "push.", "app_id", s.pushAppId, isUuid, "a UUID");
        r.text(*h, "push.", "project_number", s.pushProjectNumber, allDigits, "digits");
    }
    if (const json* h = r.section("web")) r.text(*h, "web.", "site", s.webSite, validWebSite,
                                                   "an https address (http for loopback only) without a trailing slash");
    if (doc.contains("mute_ids")) {
        const json& m = doc.at("mute_ids");
        if (!m.is_array() || m.size() > kMaxMuteIds) r.fail("mute_ids: expected a list of digit texts");
        else
            for (const auto& id : m) {
                // Stops at the first bad entry. Ids already added do no harm, since the failed
                // reader makes parse() discard the whole result.
                if (!id.is_string() || !allDigits(id.get<std::string>())) {
                    r.fail("mute_ids: expected a list of digit texts");
                    break;
                }
                s.muteIds.push_back(id.get<std::string>());
            }
    }
    // The device section is kept as JSON text; nothing inside it is checked here beyond its being
    // an object.
    if (const json* d = r.section("device")) s.deviceJson = d->dump();
    // Checking once at the end lets the steps above carry on after a failure without a partly
    // filled value getting out.
    if (!r.ok) return std::nullopt;
    return s;
}

std::optional<Settings> Settings::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the settings file " + path;
        return std::nullopt;
    }
    std::string text;
    // One byte more than the limit is requested, so a file of exactly 65536 bytes passes and a
    // larger one shows itself without being read in full.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    // A short read is normal here; gcount gives the bytes that arrived and trims the unused rest.
    text.resize(std::size_t(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        if (error) *error = "the settings file " + path + " is larger than 64 KiB";
        return std::nullopt;
    }
    std::string why;
    auto s = parse(text, &why);
    if (!s && error) *error = path + ": " + why;
    return s;
}

// Every check comes before the first assignment, so a refused address leaves the settings as they
// were.
bool Settings::pointAtServer(const std::string& url, std::string* error) {
    std::string scheme, rest;
    if (url.rfind("http://", 0) == 0) {
        scheme = "http://";
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        scheme = "https://";
        rest = url.substr(8);
    } else {
        if (error) *error = "--server: expected http://HOST:PORT or https://HOST[:PORT], found '" + url + "'";
        return false;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (!isValidHost(rest)) {
        if (error) *error = "--server: '" + url + "' does not name a host[:port] (no path allowed)";
        return false;
    }
    if (scheme == "http://" && !isLoopback(rest)) {
        if (error) *error = "--server: plain http is accepted only for a loopback host; use https for '" + rest + "'";
        return false;
    }
    protocol = scheme;
    // One server takes over the four game hosts; the social, push and web settings keep their
    // values.
    applicationHost = resourceHost = pictureHost = catalogHost = rest;
    return true;
}

} // namespace game

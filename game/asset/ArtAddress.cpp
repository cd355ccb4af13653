/*
 * Decides whether an art address may be read and from where, and loads packages from the addresses
 * that pass. An address under the art prefix becomes a path in the art folder, and anything else
 * must be http or https on a configured host. The package loader does not call the check itself:
 * it hands the address to an ArtFetch, which does, so a refusal comes back through the same error
 * event as a failed load.
 */
#include "game/asset/ArtAddress.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "rt/core/Event.h"
#include "rt/data/Text.h"
#include "game/main/Constants.h"
#include "game/main/Services.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

// Refusing a leading dot rules out ".", ".." and hidden files in one test. The lambda takes
// unsigned char because isalnum is undefined for negative values, which plain char can hold for
// non-ASCII bytes.
bool safeSegment(const std::string& s) {
    if (s.empty() || s.size() > 128 || s[0] == '.') return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// "a/b/c.svart": every segment plain, none of them "." or "..".
bool safeRelativePath(const std::string& rel) {
    if (rel.empty() || rel.size() > 512) return false;
    auto segments = rt::split(rel, '/');
    return std::all_of(segments.begin(), segments.end(), safeSegment);
}

// Callers that pass no `why` only lose the reason; the outcome is the same.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

} // namespace

std::optional<ArtAddress::Place> ArtAddress::resolve(const std::string& url, std::string* why) {
    // Runs before anything else, so the later messages that quote the address cannot carry line
    // breaks or other control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) {
            fail(why, "the address holds a control character");
            return std::nullopt;
        }
    // With an empty SERVER_SWF the default prefix applies. The conditional yields a temporary
    // string, which this reference keeps alive until the function returns.
    const std::string& swf = Constants::SERVER_SWF.empty() ? std::string("/swf/") : Constants::SERVER_SWF;
    if (url.rfind(swf, 0) == 0) {
        // With the prefix "/swf/", "/swf/hats/a.svart" leaves "hats/a.svart", which is then joined
        // to the art folder.
        std::string rel = url.substr(swf.size());
        if (!safeRelativePath(rel)) {
            fail(why, "not a file name of the art folder: " + url);
            return std::nullopt;
        }
        const auto& folder = Services::getInstance().artFolder;
        if (folder.empty()) {
            fail(why, "the program has no art folder");
            return std::nullopt;
        }
        return Place{true, (folder / rel).string()};
    }
    auto scheme = url.find("://");
    std::string proto = scheme == std::string::npos ? "" : rt::toLower(url.substr(0, scheme));
    // An address without "://" has an empty proto and leaves here, so `scheme` is a real position
    // when hostStart is computed from it.
    if (proto != "http" && proto != "https") {
        fail(why, "art comes only from the art folder or over http(s): " + url);
        return std::nullopt;
    }
    std::size_t hostStart = scheme + 3;
    std::size_t pathStart = url.find_first_of("/?#", hostStart);
    std::string host = rt::toLower(url.substr(hostStart, pathStart == std::string::npos ? std::string::npos
                                                                                 : pathStart - hostStart));
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (host.find('@') != std::string::npos) {
        fail(why, "an address with user information is not art: " + url);
        return std::nullopt;
    }
    const Settings& s = Constants::settings();
    // Hosts are compared whole and in lower case, never by suffix, so a longer name that merely
    // ends in a configured host does not match. The application host counts only for paths under
    // its picture folder.
    bool allowed = host == rt::toLower(s.resourceHost) || host == rt::toLower(s.pictureHost) ||
                   host == rt::toLower(s.socialGraphHost) ||
                   (host == rt::toLower(s.applicationHost) && path.rfind("/testing/images/", 0) == 0);
    if (!allowed) {
        fail(why, "not a resource or picture host: " + host);
        return std::nullopt;
    }
    if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos) {
        fail(why, "a path that climbs out of its folder: " + url);
        return std::nullopt;
    }
    return Place{false, url};
}

void ArtAddress::loadPackage(const std::string& url,
                             std::function<void(std::shared_ptr<const rt::ArtPackage>, const std::string&)> done) {
    auto fetch = std::make_shared<ArtFetch>();
    auto finish = std::make_shared<std::function<void(std::shared_ptr<const rt::ArtPackage>, const std::string&)>>(
        std::move(done));
    auto& info = fetch->loader()->contentLoaderInfo();
    // The fetch keeps itself alive until it has answered.
    auto holder = std::make_shared<std::shared_ptr<ArtFetch>>(fetch);
    info.addEventListener(rt::Event::COMPLETE, [holder, finish](rt::Event&) {
        // The local copy keeps the fetch alive while its own event is still being dispatched.
        // Emptying the holder first means a second event finds nothing, so `done` is called at
        // most once.
        auto f = *holder;
        holder->reset();
        if (!f) return;
        auto pkg = f->loader()->package();
        if (*finish) (*finish)(pkg, pkg ? "" : "not an art package");
    });
    info.addEventListener(rt::IOEvents::IO_ERROR, [holder, finish](rt::Event& e) {
        auto f = *holder;
        holder->reset();
        if (!f) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        if (*finish) (*finish)(nullptr, err ? err->text : "the load failed");
    });
    fetch->start(url);
}

} // namespace game

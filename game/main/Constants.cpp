/*
 * Builds the game's addresses by joining the hosts in one held Settings value with fixed paths.
 * useSettings stores that value and rebuilds only the social templates, so it has to come before
 * createMainConstants, which computes the remaining addresses as plain strings that do not follow
 * later changes. The functions that return a whole address put it together on each call. The
 * values are class-wide and unlocked, so they are shared by everything that reads them.
 */
#include "game/main/Constants.h"

#include "rt/core/Loop.h"
#include "rt/data/FormFields.h"
#include "game/util/Tracer.h"

#include <chrono>

namespace game {

namespace {

// The settings the addresses are built from; replaced by useSettings.
Settings& held() {
    // Built on first use with the default Settings, so a caller that comes before useSettings
    // reads defaults.
    static Settings s;
    return s;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so an id that itself contains "ID" is not
    // expanded again: "xID" put into "/ID/p" gives "/xID/p" and stops. The searched text must not
    // be empty, since an empty one matches at every position and the loop would not end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string resourceRoot() {
    const Settings& s = held();
    return s.schemeFor(s.resourceHost) + s.resourceHost + "/stylvane/";
}

void buildSocialTemplates() {
    const Settings& s = held();
    // The social network is never a loopback host: its addresses are https.
    Constants::FB_PIC_URL = "https://" + s.socialGraphHost + "/ID/picture?type=square";
    // "ID" stays in the text as a placeholder, which fb_profile_for_id replaces.
    Constants::FB_PROFILE_URL_BASE = "https://" + s.socialWebHost + "/profile.php?id=ID";
    Constants::MUTE_IDS = s.muteIds;
}

} // namespace

void Constants::useSettings(const Settings& s) {
    // Stored first, because buildSocialTemplates reads the held copy and not the argument.
    held() = s;
    buildSocialTemplates();
}

const Settings& Constants::settings() { return held(); }

void Constants::createMainConstants(const std::string& /*basePath*/, bool /*production*/) {
    const Settings& s = held();
    LOCAL = true;
    PROTOCOL = s.protocol;
    Tracer::out("Constants > createMainConstants : protocol " + PROTOCOL);
    Tracer::out("Constants > createMainConstants : application host " + s.applicationHost);
    FACEBOOK_APP_PAGE = "https://" + s.socialAppPage;
    APP_LINK_URL = "https://" + s.socialAppLink;
    APP_NAME = "stylvane_glamduel";
    std::string app = s.schemeFor(s.applicationHost) + s.applicationHost;
    std::string appRoot = app + "/testing/";
    std::string res = resourceRoot();
    // Built from FACEBOOK_APP_PAGE, which must be set by now; the tab number is appended by the
    // caller.
    TOP_PAGE_URL = FACEBOOK_APP_PAGE + "/index.php?page=master.php&tab=";
    SERVER_SERVICES = app + "/" + "testing/protected/services_ipad/";
    SERVER_JSON = appRoot + "json/";
    SERVER_XML = appRoot + "xml/";
    SERVER_BOUTIQUE_ITEMS = res + "swf/boutique_items/";
    SERVER_SWF = "/swf/";
    SERVER_MUSIC = res + "music/";
    SERVER_IMAGES = res + "images/";
    // This and the next three lines extend SERVER_IMAGES, so they have to stay below its
    // assignment.
    SERVER_LOOKS = SERVER_IMAGES + "Looks/";
    SERVER_ITEM_IMAGES = SERVER_IMAGES + "product_png/";
    SERVER_DECOR_IMAGES = SERVER_IMAGES + "decor/";
    IMAGE_ADD_FLOOR = SERVER_IMAGES + "add_floor.png";
    UGC_SERVER_IMAGES = appRoot + "images/";
    FB_PROFILE_URL = "https://" + s.socialWebHost + "/profile.php?id=";
    TEAM_ICON_SMALL = res + "images/teams/icons/";
    TEAM_ICON_LARGE = res + "images/teams/large/";
    SERVER_CATALOG_XML = s.schemeFor(s.catalogHost) + s.catalogHost + "/testing/xml/";
    buildSocialTemplates();
    update_start_time();
}

// The folder is appended as given, with no slash added; SERVER_DECOR is empty until this is
// called, as createMainConstants does not set it.
void Constants::process_paths(const std::string& folder) { SERVER_DECOR = resourceRoot() + folder; }

void Constants::update_start_time() {
    // The loop's clock comes first, so the start time agrees with the time the loop runs on;
    // without a loop it is the system clock in milliseconds.
    if (auto* loop = rt::Loop::currentOrNull()) {
        START_TIME = loop->clock().wallTime();
        return;
    }
    START_TIME = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

std::string Constants::fb_pic_for_id(const std::string& id) {
    // Lets the call work before any settings are handed over: an empty template is built from the
    // held ones. Id 12 then gives the graph host followed by "/12/picture?type=square".
    if (FB_PIC_URL.empty()) buildSocialTemplates();
    // The id is one component of the address, whatever it holds.
    return replaceAll(FB_PIC_URL, "ID", rt::FormFields::escape(id));
}

std::string Constants::fb_profile_for_id(const std::string& id) {
    if (FB_PROFILE_URL_BASE.empty()) buildSocialTemplates();
    return replaceAll(FB_PROFILE_URL_BASE, "ID", rt::FormFields::escape(id));
}

std::string Constants::accountScriptFolder() {
    const Settings& s = held();
    return s.schemeFor(s.applicationHost) + s.applicationHost + "/testing/json/";
}

std::string Constants::defaultPictureUrl() {
    const Settings& s = held();
    return s.schemeFor(s.pictureHost) + s.pictureHost + "/stylvane/images/no_photo.png";
}

std::string Constants::webPage(const std::string& path) { return held().webSite + path; }

void Constants::resetForTests() {
    held() = Settings{};
    LOCAL = true;
    PROTOCOL = "https://";
    // A new start-up string has to be added to this list, or its value leaks from one test into
    // the next. The two templates are emptied too, and are rebuilt from the default settings when
    // next asked for.
    for (std::string* m : {&FACEBOOK_APP_PAGE, &APP_LINK_URL, &APP_NAME, &TOP_PAGE_URL, &SERVER_SERVICES, &SERVER_JSON, &SERVER_XML,
                           &SERVER_BOUTIQUE_ITEMS, &SERVER_SWF, &SERVER_MUSIC, &SERVER_IMAGES, &SERVER_LOOKS,
                           &SERVER_ITEM_IMAGES, &SERVER_DECOR_IMAGES, &IMAGE_ADD_FLOOR, &UGC_SERVER_IMAGES,
                           &FB_PROFILE_URL, &TEAM_ICON_SMALL, &TEAM_ICON_LARGE, &SERVER_DECOR, &SERVER_CATALOG_XML,
                           &FB_PIC_URL, &FB_PROFILE_URL_BASE})
        m->clear();
    MUTE_IDS.clear();
    START_TIME = 0;
    GAME_CENTER_WIDTH = 150;
    DEV_VERBOSE_OUTPUT = true;
}

} // namespace game

#pragma once
// Small stand-ins for the tips package, the popups package and the dressing
// room's clip, with the names the tips and the chains use.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/display/MovieClip.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace tipart {

using nlohmann::json;

inline json dot() {
    return {{"type", "shape"},
            {"graphics", json::array({{{"op", "beginFill"}, {"color", "#CC3366"}},
                                      {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}};
}

inline json clipOf(const std::vector<std::pair<std::string, std::string>>& namedChildren) {
    json kids = json::array({{{"symbol", "dot"}}});
    for (const auto& [symbol, name] : namedChildren) kids.push_back({{"symbol", symbol}, {"name", name}});
    return {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
}

// Every tip key with the button its set-up wires; the glamduel tip's
// message_txt has two frames.
inline json tipSymbols() {
    json s = {{"dot", dot()}, {"btn", clipOf({})}};
    s["two_frames"] = {{"type", "clip"},
                       {"frames", json::array({{{"children", json::array({{{"symbol", "dot"}}})}},
                                               {{"children", json::array({{{"symbol", "dot"}}})}}})}};
    const std::map<std::string, std::string> buttons = {
        {"welcome1", "next_btn"},     {"welcome5", "ok_btn"},         {"shopping_tip", "ok_btn"},
        {"my_boutique_start", "next_btn"}, {"my_boutique_tip", "enter_btn"}, {"boutique_visit_tip", "enter_btn"},
        {"tutorial_end", "ok_btn"}};
    for (const auto& [key, button] : buttons) s[key] = clipOf({{"btn", button}});
    s["glamduel_shopping_tip"] = clipOf({{"btn", "ok_btn"}, {"two_frames", "message_txt"}});
    return s;
}

inline std::shared_ptr<const rt::ArtPackage> tips() { return gametest::packageOf(tipSymbols()); }

// The same as a package file's text.
inline std::string tipsText() {
    json s = tipSymbols();
    s["main"] = {{"type", "clip"}};
    return json({{"format", "svart"}, {"version", 1}, {"root", "main"}, {"symbols", s}}).dump();
}

// Ordinary popups, each closed by its close_mc.
inline std::shared_ptr<const rt::ArtPackage> popups(const std::vector<std::string>& keys) {
    json s = {{"dot", dot()}, {"btn", clipOf({})}};
    for (const auto& k : keys) s[k] = clipOf({{"btn", "close_mc"}, {"btn", "ok_btn"}});
    return gametest::packageOf(s);
}

// The boutique room as the dressing room uses it: its tips (shown, as the
// art may leave them), the wardrobe with its enter-look button, the
// boutique controls, the decor containers and the preloader.
inline std::shared_ptr<rt::MovieClip> room() {
    json s = {{"dot", dot()}, {"btn", clipOf({})}};
    s["wardrobe"] = clipOf({{"btn", "enter_look_btn"}});
    std::vector<std::pair<std::string, std::string>> kids;
    for (const char* c : {"wallContainer", "floorContainer", "rugContainer", "mirrorContainer", "decorContainer",
                          "lightsContainer", "visits_ui", "a_list_btn", "floor_ui", "star_btn", "heart_btn",
                          "decorate_btn", "befriend_btn", "directory", "preloader", "tip1", "tip2", "makeup_tip",
                          "tip3", "enter_contest_tip", "floor_tip"})
        kids.push_back({"btn", c});
    kids.push_back({"wardrobe", "model_ui"});
    s["asset"] = clipOf(kids);
    auto pkg = gametest::packageOf(s);
    return pkg ? pkg->instantiateAs<rt::MovieClip>("asset") : nullptr;
}

inline const std::vector<std::string>& roomTips() {
    static const std::vector<std::string> names = {"tip1", "tip2", "makeup_tip", "tip3", "enter_contest_tip"};
    return names;
}

} // namespace tipart

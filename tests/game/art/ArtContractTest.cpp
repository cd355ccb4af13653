// The art contract: every package the screen shell and the screens load holds
// the symbols, named children, frames and labels that the code asks of it.
// Reads the packages as built into the program's art folder, under the file
// names the code builds from Constants.
#include "rt/art/ArtPackage.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "rt/core/Event.h"
#include "game/main/Constants.h"
#include "rt/render/FontRegistry.h"
#include "rt/render/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using game::Constants;

namespace {

// Constants in one file are initialised from top to bottom, so this must stay above the package
// paths built from it.
const std::string kArtDir = std::string(SV_BINARY_DIR) + "/art/";

// For constants that hold a bare package name. Those that already hold a whole file name, such as
// PRELOADER_SWF, are joined to kArtDir directly.
std::string file(const std::string& packageName) { return kArtDir + packageName + Constants::ART_EXTENSION; }

// Each package once per run: they are read whole and several tests use them.
std::shared_ptr<const rt::ArtPackage> package(const std::string& path) {
    // Keyed by full path and kept until the program ends. A failed load is stored as null too: the
    // error is reported once, and later callers get null without another try. That is why each
    // test asserts the pointer before using it.
    static std::map<std::string, std::shared_ptr<const rt::ArtPackage>> loaded;
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    std::string error;
    auto pkg = rt::ArtPackage::fromFile(path, &error);
    EXPECT_TRUE(pkg) << path << ": " << error;
    loaded[path] = pkg;
    return pkg;
}

const std::string kPreloader = kArtDir + Constants::PRELOADER_SWF;
const std::string kIntro = file(Constants::INTRO_FILENAME);
const std::string kGameAssets = file(Constants::GAME_ASSETS_FILENAME);
const std::string kCity = file(Constants::CITY_FILENAME);
const std::string kParis = file(Constants::PARIS_FILENAME);
const std::string kParisZoom = file(Constants::PARIS_ZOOM_FILENAME);
const std::string kBoutique = file(Constants::BOUTIQUE_FILENAME);
const std::string kRunway = file(Constants::RUNWAY_FILENAME);
const std::string kRoom = file(Constants::USER_BOUTIQUE_FILENAME);
const std::string kPopups = file(Constants::POPUPS_FILENAME);
const std::string kTips = file(Constants::POPUPS_INTRO_FILENAME);
const std::string kNotices = file(Constants::NOTIFICATION_FILENAME);
const std::string kMessageCenter = file(Constants::MESSAGE_CENTER_FILENAME);
const std::string kTopLeft = kArtDir + Constants::TOP_MENU_SWF_LEFT;
const std::string kTopRight = kArtDir + Constants::TOP_MENU_SWF_RIGHT;

// A need of the code: in `package`, the symbol `symbol` ("" for the root
// movie) has each of `paths`. A path is a dotted child path, optionally
// followed by "#N" (a clip of at least N frames), "@label" (a clip with
// that frame label), "=text" (a text field) or "=input" (an editable one).
struct Need {
    // A full path such as kCity, not a bare package name, since it goes straight to the loader.
    std::string package;
    std::string symbol;
    // May be empty. The test then checks just that the symbol exists and can be made as a
    // container.
    std::vector<std::string> paths;
};

// Joins the three parts as they are, so the caller supplies the dot: "city." with "pets" gives
// "city.pets". The suffix comes last, where checkPath looks for it.
std::vector<std::string> prefixed(const std::string& prefix, const std::vector<std::string>& names,
                                  const std::string& suffix = "") {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(prefix + n + suffix);
    return out;
}

// Both ends are included: 10 to 15 gives six names. If from is greater than to, the list is empty.
std::vector<std::string> numbered(const std::string& stem, int from, int to, const std::string& suffix = "") {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(stem + std::to_string(k) + suffix);
    return out;
}

// Lets needs() chain path lists. The left side is taken by value, so the caller's list stays
// unchanged. A bare braced list cannot be an operand of +, which is why lists written in place
// spell out their vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The directory panel, in the shops and in the player boutique room.
std::vector<std::string> directoryPaths(const std::string& at) {
    // Unlike the other helpers this one adds the dot itself, so pass "directory" and not
    // "directory.".
    return prefixed(at + ".", {"out_tab", "ui", "ui.in_tab", "ui.boutiques_btn", "ui.a_list_btn",
                               "ui.boutique_highlight", "ui.a_list_highlight", "ui.up_btn", "ui.down_btn",
                               "ui.directory_mask", "ui.container"});
}

// The prefix needs its own trailing dot, or may be empty when the names are already complete, as
// for the left side bar.
std::vector<std::string> threeFrameButtons(const std::string& at, const std::vector<std::string>& names) {
    return prefixed(at, names, "#3");
}

// Builds the whole table of demands that the first test walks through. When code starts to use
// another child, frame count or label, add it here, under the package that holds it.
std::vector<Need> needs() {
    std::vector<Need> out;
    // The shell's own packages.
    out.push_back({kPreloader, "", {"preLoaderClip", "preLoaderClip.pre_txt"}});
    out.push_back({kIntro, "", {"play_btn", "test_btn", "mc_test#2", "vText"}});
    // An entry with no paths still demands something: the symbol must exist and be a display
    // container, because the test casts the new object to one.
    out.push_back({kGameAssets, "pellet_fcash", {}});
    out.push_back({kGameAssets, "pellet_xp", {}});
    out.push_back({kGameAssets, "plus_one", {}});
    out.push_back({kGameAssets, "free_item_popup", {"item_txt", "item_image", "accept_btn"}});
    out.push_back({kGameAssets, "friend_img_loader", {}});
    out.push_back({kGameAssets, "boutique_box",
                   {"pic", "boutique_name_tip", "boutique_name_tip.name_txt", "highlight", "lock", "mc_click",
                    "mc_click.txtShortname"}});
    for (const char* s : {"launch_boutique_thumb", "design_boutique_thumb", "see_more_boutiques_thumb",
                          "arrow_left_blinking", "arrow_right_blinking", "closet_item_outline", "premium_star",
                          "transformer_handle", "delete_btn", "reset_btn", "scale_cursor", "decor_outline",
                          "decor_corners"})
        out.push_back({kGameAssets, s, {}});
    out.push_back({kGameAssets, "decor_badge", {"label"}});
    // The eye thumbnails are listed in three ranges because 9 and 16 are not asked for. Together
    // the ranges give 130 symbols: 58 hair, 19 eye, 29 lips and 24 eyebrows.
    auto thumbs = numbered("thumb_hair_", 1, 58) + numbered("thumb_eye_", 1, 8) + numbered("thumb_eye_", 10, 15) +
                  numbered("thumb_eye_", 17, 21) + numbered("thumb_lips_", 1, 29) + numbered("thumb_eyebrows_", 1, 24);
    for (const auto& t : thumbs) out.push_back({kGameAssets, t, {}});

    // The New York street and Dudazaz Oduzu.
    std::vector<std::string> nyShops = {"dresses", "separates", "emporio", "jewelry", "accessories", "pets",
                                        "shoes", "coming_soon", "gift_store", "perfumerie", "dressing_room",
                                        "my_boutique"};
    // The shops are children of the city clip, while the runway, plane and free gift buttons sit
    // beside it, directly under the asset.
    out.push_back({kCity, "asset",
                   prefixed("city.", nyShops) + std::vector<std::string>{"city", "city.vip_button", "runway_mc",
                                                                          "plane_btn", "free_cash_btn",
                                                                          "free_item_btn"}});
    // These lists differ from New York in more than shop names: here the runway is inside the city
    // clip, and the dressing room and player boutique each need both a "_btn" and a "_mc" child.
    std::vector<std::string> parisShops = {"giorgios", "resort", "couture", "gift_store", "perfumerie"};
    out.push_back({kParis, "asset",
                   prefixed("city.", parisShops + std::vector<std::string>{"dressing_room_btn", "my_boutique_btn",
                                                                           "dressing_room_mc", "my_boutique_mc",
                                                                           "runway_mc"}) +
                       std::vector<std::string>{"fireworks", "sky"}});
    // No child is asked for; the frames and the finishing event of this clip have a test of their
    // own further down.
    out.push_back({kParisZoom, "asset", {}});

    // The catalog shop.
    std::vector<std::string> shopTips = {"tip1", "tip1.name_txt", "tip1_alt", "tip1_alt.name_txt", "tip2", "tip3",
                                         "tip4", "nav_tip", "catalog_tip", "model_tip", "gift_tip1",
                                         "gift_tip1.ok_btn", "gift_tip2", "gift_tip3"};
    // Menus sit one level below their panel, giving paths such as "item_ui.tops_menu.blouses#3".
    // The pet buttons are the exception and hang directly from pets_ui.
    auto menus = threeFrameButtons("item_ui.jewelry_menu.", {"earrings", "bracelets", "rings", "necklaces", "tiaras"}) +
                 threeFrameButtons("item_ui.accessories_menu.",
                                   {"purses", "hats", "scarves", "belts", "gloves", "glasses", "masks"}) +
                 threeFrameButtons("item_ui.resort_menu.", {"bathing_suits", "glasses", "scarves", "shoes",
                                                            "bracelets", "earrings", "necklaces", "coats", "hats",
                                                            "rings"}) +
                 threeFrameButtons("item_ui.separates_menu.", {"tops", "bottoms"}) +
                 threeFrameButtons("item_ui.emporio_menu.", {"tops", "bottoms", "accessories", "shoes", "jewelry"}) +
                 threeFrameButtons("item_ui.tops_menu.", {"blouses", "coats", "jackets", "bathing_suits"}) +
                 threeFrameButtons("item_ui.bottoms_menu.", {"pants", "skirts", "tights", "shorts"}) +
                 threeFrameButtons("look_ui.dresses_menu.", {"long", "short"}) +
                 threeFrameButtons("pets_ui.", {"dogs", "cats", "exotics"});
    // The item and look panels have previous and next clips with at least two frames. The gift and
    // pet panels are asked for just a close button and a mask.
    auto panels = prefixed("item_ui.", {"close_mc", "prev_mc#2", "next_mc#2", "mask_mc"}) +
                  prefixed("look_ui.", {"close_mc", "prev_mc#2", "next_mc#2", "mask_mc"}) +
                  prefixed("gift_ui.", {"close_mc", "mask_mc"}) + prefixed("pets_ui.", {"close_mc", "mask_mc"});
    // One entry holds the whole shop screen. The suffixes travel with the names through each join,
    // so plain children and clips with a frame demand can share a list.
    out.push_back({kBoutique, "asset",
                   std::vector<std::string>{"shop_btn#21", "shop_arrow", "city_btn", "city_btn.tip",
                                            "city_btn.tip.city_txt", "dressing_room_btn", "dressing_room_btn.tip"} +
                       shopTips + directoryPaths("directory") + panels + menus});
    out.push_back({kBoutique, "item_outline", {"mc_Box"}});
    out.push_back({kBoutique, "look_outline", {}});
    out.push_back({kBoutique, "dressing_room_bubble", {}});
    out.push_back({kBoutique, "gift_outline", {"outline", "mc_Box", "gift_txt"}});

    // The runway.
    std::vector<std::string> runway = {
        "welcome_mc.vote_btn", "welcome_mc.enter_btn", "welcome_mc.content_text", "welcome_mc.timer.timer_txt",
        "welcome_mc.timer_week.timer_txt", "challange_mc.ok_btn", "challange_mc.content_text",
        "challange_mc.timer.timer_txt", "challange_mc.timer_week.timer_txt", "contest_tip.contest_txt", "timer",
        "buy_tip", "tray.out_tab", "tray.ui.in_tab", "bg.top", "bg.logo", "btn_seeChallenge", "daily_btn",
        "ui.next_btn", "ui.prev_btn", "ui.photo_btn", "ui.name_btn", "ui.info_mc.name_txt", "ui.info_mc.vote_txt",
        "ui.info_mc.team_icon", "ui.info_mc.vote_display.today_txt", "ui.info_mc.vote_display.week_txt",
        "ui.info_mc.top_vote_display.today_txt", "ui.a_list_btn#2", "ui.visit_btn", "ui.rank_mc.rank_txt",
        "ui.zoom_btn#2", "glamduel_ui.left_look_btn#3", "glamduel_ui.right_look_btn#3",
        "glamduel_ui.glamduel_choose_tip"};
    // The tray's buttons need three frames. Its "tray.ui.a_list_btn" is another child than the
    // "ui.a_list_btn" above, which needs two.
    runway = runway + threeFrameButtons("tray.ui.", {"a_list_btn", "top_btn", "all_btn", "your_btn", "team_btn",
                                                      "glamduel_btn"});
    // Five stars with a gold clip and a number each, from "ui.star1.gold_mc" to
    // "ui.star5.num_txt": ten paths.
    for (int k = 1; k <= 5; ++k)
        runway = runway + prefixed("ui.star" + std::to_string(k) + ".", {"gold_mc", "num_txt"});
    // Both sides of the duel must offer the same six children, so a change to one side's list
    // changes the other's too.
    for (const char* side : {"glamduel_ui.left_avatar_ui.", "glamduel_ui.right_avatar_ui."})
        runway = runway + prefixed(side, {"photo_btn", "name_btn", "team_icon.pic", "a_list_btn#2", "visit_btn",
                                          "name_txt"});
    out.push_back({kRunway, "asset", runway});

    // The player boutique room, which is also the dressing room.
    std::vector<std::string> room = {
        "floorContainer", "wallContainer", "mirrorContainer", "rugContainer", "decorContainer", "lightsContainer",
        "preloader", "visits_ui.all_visits_txt", "visits_tip", "a_list_btn#2", "floor_ui.floor_txt",
        "floor_ui.up_btn@on", "floor_ui.down_btn@on", "floor_tip.tip_txt", "star_btn", "heart_btn.glow",
        "tip_heart", "decorate_btn", "decorate_btn_tip", "photo_btn", "befriend_btn", "tip_befriend",
        "deal_spot_container", "tip1", "tip2", "makeup_tip", "tip3", "enter_contest_tip"};
    // The room asks for the same directory panel as the shop, so both take their paths from one
    // helper and cannot drift apart.
    room = room + directoryPaths("directory");
    // Names in this list are relative to model_ui. The prefix is put on in one go after the list
    // is complete, so leave it out of new entries.
    std::vector<std::string> ui = {"closet_btn#3", "makeup_btn#3", "shop_btn#3", "item_container", "closet_mask",
                                   "closet_bg#2", "close_btn", "prev_btn.glow", "next_btn.glow", "more_btn",
                                   "info_bubble.name_txt", "info_bubble.cost_txt", "enter_look_btn", "zoom_btn",
                                   "camera_btn", "reset_btn", "fcity_btn", "paris_btn"};
    // Each category needs a clip with a three-frame background and, next to it and not inside it,
    // a tip: "closet_menu.pets.bg#3" and "closet_menu.tip_pets".
    for (const char* m : {"dresses", "tops", "bottoms", "accessories", "shoes", "jewelry", "pets"})
        ui = ui + std::vector<std::string>{std::string("closet_menu.") + m + ".bg#3",
                                           std::string("closet_menu.tip_") + m};
    // The second level of the closet. Shoes are missing because no submenu is asked for them,
    // though they have a button on the first level.
    std::vector<std::pair<std::string, std::vector<std::string>>> subMenus = {
        {"dresses_menu", {"dress_short", "dress_long"}},
        {"tops_menu", {"blouses", "coats", "jackets", "bathing_suits", "wing_coats"}},
        {"bottoms_menu", {"pants", "skirts", "tights", "shorts"}},
        {"accessories_menu", {"purses", "hats", "scarves", "belts", "gloves", "glasses", "masks", "wigs"}},
        {"jewelry_menu", {"earrings", "necklaces", "rings", "bracelets", "tiaras"}},
        {"pets_menu", {"dogs", "cats", "exotics"}}};
    // Follows the same pattern one level down: "pants" gives "closet_menu.bottoms_menu.pants.bg#3"
    // and "closet_menu.bottoms_menu.tip_pants".
    for (const auto& [menu, keys] : subMenus)
        for (const auto& key : keys)
            ui = ui + std::vector<std::string>{"closet_menu." + menu + "." + key + ".bg#3",
                                               "closet_menu." + menu + ".tip_" + key};
    // The makeup buttons have the same three-frame backgrounds as the closet's, but no tips are
    // asked for.
    for (const char* m : {"hair", "eyes", "lips", "eyebrows", "colors"})
        ui.push_back(std::string("makeup_menu.") + m + ".bg#3");
    // Group clip, header clip and number of swatches. Swatches are named from mc_1 upward without
    // gaps, so a new colour in the art means raising the count here.
    std::vector<std::tuple<std::string, std::string, int>> groups = {
        {"skin_tone_colors", "mc_SkinHeader", 9}, {"hair_colors", "mc_HairHeader", 9},
        {"eye_colors", "mc_EyeHeader", 16},       {"eye_shades", "mc_EyeShadowHeader", 47},
        {"lip_colors", "mc_LipHeader", 20},       {"blush_colors", "mc_BlushHeader", 6}};
    // Adds the header and the highlighter to each group's swatches: eye_shades comes to 47 + 2 =
    // 49 paths, all below "colors_mc.eye_shades.".
    for (const auto& [group, header, count] : groups)
        ui = ui + prefixed("colors_mc." + group + ".", numbered("mc_", 1, count) +
                                                            std::vector<std::string>{header, "high_lighter_mc"});
    // Turns "closet_btn#3" into "model_ui.closet_btn#3" and so on, then asks for model_ui itself.
    room = room + prefixed("model_ui.", ui) + std::vector<std::string>{"model_ui"};
    out.push_back({kRoom, "asset", room});

    // Popups: one symbol per popup key, with what its set-up takes.
    std::vector<std::pair<std::string, std::vector<std::string>>> popups = {
        {"a_list_limit", {"continue_mc"}},
        {"add_floor", {"buy_btn"}},
        {"add_floor_confirm", {"share_mc", "floor_txt=text"}},
        {"alert", {"content_text=text", "ok_mc", "close_mc"}},
        {"already_own", {"skip_mc", "buy_for_friend"}},
        {"already_voted", {"return_mc"}},
        {"best_dressed_list", {"look_btn"}},
        {"birthday_dress", {"skip_mc"}},
        {"buy_item", {"close_mc", "header_text=text", "content_text=text", "buy_fcash_btn",
                      "buy_fcash_btn.price_txt=text", "buy_fcash_tip", "own_txt", "mc_Added", "swfContainer"}},
        {"duplicate_look", {"continue_btn"}},
        {"enter_look_confirm", {"close_btn", "model_container"}},
        {"enter_look_confirm_mb", {"close_btn", "model_container", "runway_btn"}},
        {"glamduel_intro", {"ok_btn"}},
        {"first_glamduel_win", {"ok_btn", "close_mc"}},
        {"friend_already_has", {"ok_btn"}},
        {"friend_buy_confirm", {"ok_btn"}},
        {"friend_buy", {"header_text=text", "swfContainer", "list_box", "buy_fcash_btn",
                        "buy_fcash_btn.price_txt=text"}},
        {"friend_message_buy", {"close_mc", "header_text=text", "image", "buy_fcash_btn",
                                "buy_fcash_btn.price_txt=text"}},
        {"how_to_play", {"close_mc"}},
        {"need_more_cash", {"close_mc"}},
        {"level_too_low", {"skip_btn", "buy_fast_pass", "points_txt=text", "level_txt#1"}},
        {"level_too_low_first_time", {"ok_btn", "level_txt=text"}},
        {"level_up", {"share_mc", "skip_mc", "close_mc", "level_txt=text", "thanks_txt", "congratulations_mc",
                      "welcome_mc", "bottom_text#4"}},
        {"like_stylvane", {"show_btn"}},
        {"like_container", {"close_mc"}},
        {"looks_limit", {"runway_mc", "continue_mc", "city_mc"}},
        {"make_me_a_star", {"okBtn"}},
        {"my_boutique_decorate", {"decorate_btn"}},
        {"my_boutique_dress_up", {"dress_btn"}},
        {"my_boutique_welcome_back", {"earningsTxt=text", "ok_btn"}},
        {"paris_insufficient_level", {"buy_fast_pass", "points_txt=text", "close_mc"}},
        {"paris_welcome", {"share_mc", "skip_mc", "close_mc"}},
        {"paris_intro_1", {"ok_btn"}},
        {"paris_intro_2", {"ok_btn"}},
        {"reset_my_boutique_confirm", {"continue_mc", "skip_mc"}},
        {"select_model", {"fashion_show_btn", "my_boutique_btn", "add_model_btn", "highlight1", "highlight2",
                          "highlight3", "container1", "container2", "container3", "firstModelBtn",
                          "secondModelBtn"}},
        {"three_day_reward", {"bg#3", "text#3", "ok_btn"}},
        {"vote_limit", {"return_mc", "continue_voting"}},
        {"weekly_challenge", {"txt=text", "close_mc"}},
    };
    // Seven popups, level_3 to level_9, share one set-up. The Paris one has no number and is added
    // after the loop.
    for (int level = 3; level <= 9; ++level)
        popups.push_back({"level_" + std::to_string(level), {"share_mc", "skip_mc"}});
    popups.push_back({"level_paris", {"share_mc", "skip_mc"}});
    // The popups for an empty list of looks differ in key alone: all five need a button to go on
    // and one to skip.
    for (const char* key : {"no_looks", "no_my_looks", "no_a_list_looks", "no_a_lister_looks", "no_team_looks"})
        popups.push_back({key, {"continue_mc", "skip_mc"}});
    // A caption is typed by the player, so "=input" demands an editable field here; a plain text
    // field would fail the check.
    for (const char* key : {"photo_caption_look", "photo_caption_runway", "photo_caption_my_boutique",
                            "photo_caption_user_boutique"})
        popups.push_back({key, {"message_txt=input", "share_btn", "close_mc"}});
    // The board of shops: a clip per open shop but the dressing room, each with its lock.
    std::vector<std::string> board;
    // Eleven shops with two clips each, such as "pets" and "pets_lock", make 22 paths directly
    // under the board.
    for (const char* shop : {"dresses", "separates", "emporio", "jewelry", "accessories", "pets", "shoes",
                             "perfumerie", "giorgios", "resort", "couture"})
        board = board + std::vector<std::string>{shop, std::string(shop) + "_lock"};
    popups.push_back({"boutique_directory", board});
    // Held by the package, opened by nothing.
    for (const char* key : {"birthday_popup", "buy_decor", "coming_soon", "empty_closet", "free_item_request_confirm",
                            "friend_request", "friend_request_confirm", "judge_brackwell", "judge_tavi",
                            "judge_mirsa", "judge_odalie", "publish_look_confirm"})
        popups.push_back({key, {"close_mc"}});
    // Turns the collected pairs into needs, so popups must be added above this line. In
    // level_too_low the "#1" just makes sure that level_txt is a movie clip, while
    // level_too_low_first_time wants a text field under the same name.
    for (const auto& [key, paths] : popups) out.push_back({kPopups, key, paths});

    // Tutorial tips and notices.
    for (const auto& [key, paths] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"welcome1", {"next_btn"}}, {"welcome2", {}}, {"welcome3", {}}, {"welcome4", {}},
             {"welcome5", {"ok_btn"}}, {"shopping_tip", {"ok_btn"}},
             {"glamduel_shopping_tip", {"ok_btn", "message_txt#2"}}, {"my_boutique_start", {"next_btn"}},
             {"my_boutique_tip", {"enter_btn"}}, {"boutique_visit_tip", {"enter_btn"}}, {"tutorial_end", {"ok_btn"}}})
        out.push_back({kTips, key, paths});
    // The resize and drag notices need no child by name. The other three are filled in with text,
    // so their fields are checked for type.
    for (const auto& [type, paths] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"my_boutique_resize", {}}, {"my_boutique_drag", {}},
             {"my_boutique_visit_welcome", {"name_txt=text"}}, {"notice", {"message_txt=text"}},
             {"small_notice", {"message_txt=text"}}})
        out.push_back({kNotices, type, paths});

    // The message center: the welcome center, one row per kind of message, the busy overlay.
    out.push_back({kMessageCenter, "welcome_messages",
                   {"close_mc", "votes_txt=text", "fcash_txt=text", "glamduels_txt=text", "username_txt=text",
                    "no_messages", "messageContainer", "mask_mc"}});
    // Pairs a row symbol with its main button, whose name differs by kind of message. An empty
    // button name means that the row needs none.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a_list_add", "add_btn"},         {"boutique_earnings", "accept_btn"}, {"daily_free_item", "accept_btn"},
        {"item_request", "buy_btn"},       {"free_item", "accept_btn"},         {"free_item_request", "give_btn"},
        {"friend_greeting", "share_heart_btn"}, {"friend_joined", "greet_btn"}, {"friend_purchase", "accept_btn"},
        {"perfume_gift", "thanks_btn"},    {"join_team", "join_btn"},           {"joined_team", "share_btn"},
        {"launch_boutique", "launch_btn"}, {"plain_message", ""},               {"fashion_earnings", "okay_btn"},
        {"thank_you_gift", "accept_btn"}};
    // Rows without an item name and picture. A new kind of message gets both demands unless it is
    // listed here.
    const std::vector<std::string> noLine = {"boutique_earnings", "join_team", "launch_boutique", "plain_message",
                                             "fashion_earnings"};
    // All rows share five paths, then the button and the item line are added as needed. free_item
    // ends with eight paths, join_team with six, and plain_message with the shared five.
    for (const auto& [symbol, button] : rows) {
        std::vector<std::string> paths = {"name_txt=text", "message_txt=text", "sender_pic", "delete_btn#3", "bg#2"};
        if (!button.empty()) paths.push_back(button + "#3");
        if (std::find(noLine.begin(), noLine.end(), symbol) == noLine.end())
            paths = paths + std::vector<std::string>{"item_name_txt=text", "item_pic"};
        out.push_back({kMessageCenter, symbol, paths});
    }
    out.push_back({kMessageCenter, "sending_ol", {}});

    // The two side bars.
    out.push_back({kTopLeft, "asset",
                   std::vector<std::string>{"city_mc", "dress_mc", "runway_mc", "rederezira_mc"} +
                       threeFrameButtons("", {"city_mc.bg", "dress_mc.bg", "runway_mc.bg", "rederezira_mc.bg"})});
    // The fields of the bar and of its challenge tip are checked as plain text, so making one
    // editable in the art would fail here.
    out.push_back({kTopRight, "asset",
                   {"cash_mc.cash_txt=text", "points_mc.points_text=text", "points_mc.level_text=text", "timer_txt=text",
                    "challenge_mc", "challenge_mc.pink_mask", "challenge_tip", "challenge_tip.challenge_txt=text",
                    "challenge_tip.timer_week.timer_txt=text", "challenge_tip.timer.timer_txt=text",
                    "challenge_tip.Close_btn", "how_to_play#3", "winner_last_week#3", "speaker_mc_nav",
                    "speaker_mc_nav.speakerX", "speaker_mc_nav.speakerFX"}});
    return out;
}

// The clip at `path`, with its "#N" or "@label" demand checked.
void checkPath(const rt::ArtPackage& pkg, const rt::DisplayObjectContainer& holder, const std::string& want) {
    // Works on a copy, which is cut down to the bare path while the demand is split off.
    std::string path = want;
    int frames = 0;
    std::string label, kind;
    // One suffix is read for each path, so demands cannot be combined. "shop_btn#21" becomes the
    // path "shop_btn" with 21 frames, and "floor_ui.up_btn@on" the path "floor_ui.up_btn" with the
    // label "on".
    if (auto eq = path.find('='); eq != std::string::npos) {
        // The text after the sign has to be saved first, because erase() removes everything from
        // the sign to the end.
        kind = path.substr(eq + 1);
        path.erase(eq);
    } else if (auto hash = path.find('#'); hash != std::string::npos) {
        // std::stoi throws when no number follows the "#", so a mistyped entry in the table ends
        // the test with an exception.
        frames = std::stoi(path.substr(hash + 1));
        path.erase(hash);
    } else if (auto at = path.find('@'); at != std::string::npos) {
        label = path.substr(at + 1);
        path.erase(at);
    }
    auto child = holder.getChildByPath(path);
    // A failed ASSERT leaves this function but not the loop that calls it, so the other paths of
    // the symbol are still checked and one run can list several gaps.
    ASSERT_TRUE(child) << pkg.name() << ": no " << path;
    if (!kind.empty()) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(child);
        ASSERT_TRUE(field) << pkg.name() << ": " << path << " is not a text field";
        // Compares two yes-or-no answers, so it is strict both ways: "=text" fails on an editable
        // field just as "=input" fails on a plain one.
        EXPECT_EQ(field->type() == rt::TextFieldType::Input, kind == "input") << pkg.name() << ": " << path;
        return;
    }
    // Without a demand, being found is enough and the child may be of any type.
    if (!frames && label.empty()) return;
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(child);
    ASSERT_TRUE(clip) << pkg.name() << ": " << path << " is not a clip";
    if (frames) {
        // The number is a minimum: art with extra frames still passes.
        EXPECT_GE(clip->totalFrames(), frames) << pkg.name() << ": " << path;
    }
    if (!label.empty()) {
        // Moves the clip to the label and reads the label back. This changes the clip's current
        // frame, so checks that depend on its starting frame should not follow on the same object.
        clip->gotoAndStop(label);
        EXPECT_EQ(clip->currentFrameLabel(), label) << pkg.name() << ": " << path << " has no label " << label;
    }
}

// Takes the needs one by one: loads the package, makes the symbol or takes the root movie, and
// checks each path below it. A package that fails to load or a symbol that is absent ends the
// whole test; a missing child does not.
TEST(ArtContract, EveryPackageHoldsWhatTheCodeAsksOfIt) {
    for (const auto& need : needs()) {
        // Adds the package path and symbol to failures below. The messages in checkPath name the
        // package but not the symbol.
        SCOPED_TRACE(need.package + " " + (need.symbol.empty() ? "(root)" : need.symbol));
        auto pkg = package(need.package);
        ASSERT_TRUE(pkg);
        std::shared_ptr<rt::DisplayObjectContainer> holder;
        if (need.symbol.empty()) {
            holder = pkg->root();
        } else {
            // Asked before the object is made, so that an absent symbol gets a clearer message
            // than one that exists but is not a container.
            ASSERT_TRUE(pkg->hasSymbol(need.symbol)) << "no symbol " << need.symbol;
            // The cast gives null for an object that cannot hold children, which the next
            // assertion reports.
            holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(pkg->instantiate(need.symbol));
        }
        ASSERT_TRUE(holder) << "cannot instantiate";
        for (const auto& path : need.paths) checkPath(*pkg, *holder, path);
    }
}

TEST(ArtContract, PackagesAreMadeForTheStageOrTheGameArea) {
    struct Case {
        std::string package;
        int width, height;
        // Left empty where the name of the root movie does not matter; the check is then skipped.
        std::string root;
    };
    // The widths depend on each other: the game area's 804 plus two bars of 150 make the stage's
    // 1104. Changing one size means changing the others.
    const std::vector<Case> cases = {
        {kPreloader, 1104, 690, ""}, {kIntro, 1104, 690, ""},        {kGameAssets, 1104, 690, ""},
        {kCity, 804, 555, "asset"},  {kParis, 804, 555, "asset"},    {kParisZoom, 804, 555, "asset"},
        {kBoutique, 804, 555, "asset"}, {kRunway, 804, 555, "asset"}, {kRoom, 804, 555, "asset"},
        {kPopups, 1104, 690, ""},    {kTips, 1104, 690, ""},         {kNotices, 1104, 690, ""},
        {kMessageCenter, 804, 555, "asset"},
        // The side bars fill the bands beside the game area, the full height of the stage.
        {kTopLeft, 150, 690, "asset"}, {kTopRight, 150, 690, "asset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        auto pkg = package(c.package);
        ASSERT_TRUE(pkg);
        // Sizes are expected and not asserted, so one wrong package does not hide the results of
        // those after it.
        EXPECT_EQ(pkg->stage().width, c.width);
        EXPECT_EQ(pkg->stage().height, c.height);
        // Packages served through the art cache give their "asset" symbol, which is also their root movie.
        if (!c.root.empty()) {
            EXPECT_EQ(pkg->rootName(), c.root);
        }
    }
}

TEST(ArtContract, TheIntroHasItsSoundAndItsPreloaderTextIsAField) {
    auto intro = package(kIntro);
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->soundIds().empty());
    auto preloader = package(kPreloader);
    ASSERT_TRUE(preloader);
    // The table of needs asks just that this child exists. Here its type matters too:
    // child<rt::TextField> has to find a text field at that path.
    EXPECT_TRUE(preloader->root()->child<rt::TextField>("preLoaderClip.pre_txt"));
}

// Follows the fonts through both ways of resolving a name: first the registry, after the package
// has registered its fonts, and then the fixed table behind mapFontName.
TEST(ArtContract, GameAssetsBringTheFiveFontsAndTheTooltipClass) {
    auto pkg = package(kGameAssets);
    ASSERT_TRUE(pkg);
    std::vector<std::string> names;
    for (const auto& f : pkg->fonts()) names.push_back(f.name);
    // Compares the whole list, so an extra font or a changed order fails as well as a missing one.
    EXPECT_EQ(names, (std::vector<std::string>{"frankfurter", "agent_orange", "arial_narrow_bold", "gill_sans_bold",
                                               "gill_sans_light"}));
    ASSERT_TRUE(pkg->hasSymbol("Tooltip"));
    EXPECT_EQ(pkg->instantiate("Tooltip")->className(), "Tooltip");
    // Each name resolves to one of the faces shipped with the program, by the
    // package's own registration and by the font table alike.
    auto& registry = rt::FontRegistry::instance();
    std::string error;
    // Has to come before the lookups below, which test what the registry answers once this
    // package's names are in it.
    ASSERT_TRUE(pkg->registerFonts(&error)) << error;
    for (const auto& name : names) {
        auto family = registry.resolvedFamily(name, false, false);
        // rfind with position 0 can match just at the start, so this accepts any family whose name
        // begins with one of the two prefixes, "Liberation Sans Narrow" for example.
        EXPECT_TRUE(family.rfind("Liberation", 0) == 0 || family.rfind("DejaVu", 0) == 0) << name << ": " << family;
    }
    // These calls do not go through the registry, so each name's weight, width or family has to be
    // right in the table by itself.
    EXPECT_EQ(rt::mapFontName("frankfurter").weight, rt::FontWeight::Bold);
    EXPECT_TRUE(rt::mapFontName("agent_orange").condensed);
    EXPECT_EQ(rt::mapFontName("arial_narrow_bold").family, "Liberation Sans Narrow");
    EXPECT_EQ(rt::mapFontName("gill_sans_bold").weight, rt::FontWeight::Bold);
    EXPECT_EQ(rt::mapFontName("gill_sans_light").weight, rt::FontWeight::Light);
}

TEST(ArtContract, TheFlyInStopsOnItsLastFrameAndSaysSo) {
    auto pkg = package(kParisZoom);
    ASSERT_TRUE(pkg);
    auto zoom = pkg->root();
    ASSERT_GE(zoom->totalFrames(), 73);
    int completes = 0;
    // Added before playback starts, and it counts calls instead of setting a flag, so that a
    // second event would show up.
    zoom->addEventListener("zoom_complete", [&](rt::Event&) { ++completes; });
    zoom->play();
    // From frame 1, 71 advances lead to frame 72, one short of the end, where the event must not
    // have been sent yet.
    for (int i = 0; i < 71; ++i) zoom->advanceFrame();
    EXPECT_EQ(zoom->currentFrame(), 72);
    EXPECT_EQ(completes, 0);
    // The first of these ten advances reaches frame 73. The other nine show that the clip stays
    // there and does not send the event again.
    for (int i = 0; i < 10; ++i) zoom->advanceFrame();
    EXPECT_EQ(zoom->currentFrame(), 73);
    EXPECT_EQ(completes, 1);
}

TEST(ArtContract, ButtonShinesStopOnTheirFlags) {
    // The same behaviour is checked on two classes from different packages, each with its own copy
    // of the animation.
    for (const auto& [path, cls] : {std::pair{kBoutique, "buttonshine_22"}, std::pair{kRoom, "buttonshine_90"}}) {
        SCOPED_TRACE(cls);
        auto pkg = package(path);
        ASSERT_TRUE(pkg);
        auto shine = pkg->instantiateAs<rt::MovieClip>(cls);
        ASSERT_TRUE(shine);
        EXPECT_EQ(shine->className(), cls);
        EXPECT_EQ(shine->totalFrames(), 105);
        // With do_not_repeat it stops on frame 105 and, once round again, on frame 1.
        shine->props().setFlag("do_not_repeat", true);
        shine->play();
        // Reaching frame 105 takes 104 advances, and the six extra ones prove the stop: a clip
        // that kept looping would be on frame 6 by now.
        for (int i = 0; i < 110; ++i) shine->advanceFrame();
        EXPECT_EQ(shine->currentFrame(), 105);
        shine->gotoAndPlay(1);
        // The flag is still set, so the clip must hold on frame 1 even though it was told to play.
        // Without the stop, this advance would take it to frame 2.
        shine->advanceFrame();
        EXPECT_EQ(shine->currentFrame(), 1);
    }
}

} // namespace

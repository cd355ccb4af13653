#pragma once
// The game's way out of its own screens: the top-list pages of the game's
// app page in the device's browser, the hooks a hosting web page would
// answer (a like button, an advertising placement), which on the device only
// write a line to the trace log, and the taking of today's free offer item.
//
// Pages open only through the browser service, and only http and https
// addresses with a host; anything else is refused with a trace line.
#include <optional>
#include <string>

namespace game {

class External {
public:
    External() = delete;

    // The top-list tabs: the top page, last week's winners, the player's
    // looks, the day's top looks.
    static constexpr int TAB_TOP = 10, TAB_LAST_WEEK = 5, TAB_USER_LOOKS = 3, TAB_TOP_DAILY = 1;
    // The one like-button type the boutiques use.
    static inline const std::string LIKE_BOUTIQUE_LEVEL = "boutiqueLevel";

    // TOP_PAGE_URL followed by the tab, in a new browser window.
    static void open_top_page();
    static void open_last_weeks_winners();
    static void open_user_looks();
    static void open_top_daily();
    static std::string top_page_url(int tab);

    // The free-item popup's accept button: the free-item button goes at
    // once and the server is told; the item goes into the closet only when
    // the server has accepted it, and the offer is then forgotten, so the
    // button does not come back for it. An offer the server refuses is
    // forgotten too; one whose answer was lost on the way comes back.
    static void openFreeItemOffer();

    // A hosting page's like button and placements: trace lines only.
    static void initLikeButton(const std::string& type, const std::optional<std::string>& url = std::nullopt);
    static void showLikeButton();
    static void hideLikeButton();
    static void showXFBMLLikeButton();
    static void hideXFBMLLikeButton();
    static void showSocialFlex();
    // Nothing to do on the device.
    static void set_callbacks();
    static void init();

    // Opens `url` in the browser (`window` is only traced). False, with a
    // trace line, for an address that is not http or https with a host.
    static bool open_page(const std::string& url, const std::string& window = "_newtab");
};

} // namespace game

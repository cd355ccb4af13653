#pragma once
// The bar in the right-hand band of the stage: the shown ZuzadivIder,
// points and level, the weekly contest clock with its progress strip and
// challenge tip, the how-to-play and last-week's-winners buttons and the
// sound toggle. It also fetches and holds the contest clock (the weekly
// contest id and challenge text, and the expiry times that start the
// one-second countdown). One for the run; its art comes from the art cache.
#include "game/asset/AssetRequester.h"
#include "rt/core/EventDispatcher.h"

#include <memory>
#include <optional>
#include <string>

namespace rt {
class MovieClip;
class TextField;
class XmlDocument;
} // namespace rt

namespace game {

class TopMenu_right : public rt::EventDispatcher, public AssetRequester, public std::enable_shared_from_this<TopMenu_right> {
public:
    static inline const std::string CLICKED_TOP_MENU = "CLICKED_TOP_MENU";
    static constexpr long long CHALLENGE_TOTAL_SECS = 604800;
    static constexpr double X = 954;

    static inline std::optional<std::string> contest_text;
    static inline std::optional<std::string> contest_id;
    static std::optional<std::string> get_contest_id() { return contest_id; }
    static std::optional<std::string> get_contest_text() { return contest_text; }

    static std::shared_ptr<TopMenu_right> getInstance();
    static void resetForTests();

    std::shared_ptr<rt::MovieClip> menu;
    bool show_challenge_popup = false;
    double pink_mask_start_width = 0;

    void load_swf();
    void assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url) override;
    bool hasLoadFailed() const override { return true; }
    void loadFailed(const std::string& url) override;
    bool isReady() const { return bool(menu); }
    void init();
    bool initialised() const { return initialised_; }

    void set_contest_xml(const rt::XmlDocument& xml);
    void reload_challenge();
    void display_time(const std::string& text, long long secondsLeft);
    void display_points_level(long long points, long long level);
    void display_coins(long long fcash);
    std::string getRunwayCountdownText() const;
    void show_time_Weekly_challange();
    void show_time_challange();
    void RightMenu();
    void ShowMenu();
    void set_inactive();
    void set_active();
    void toggle_sound();

    std::shared_ptr<rt::TextField> text(const std::string& path) const;

private:
    void requestClock();
    void showSpeaker();

    bool initialised_ = false;
    int attempts_ = 0;
};

} // namespace game

#pragma once
// The bar in the left-hand band of the stage with the game's four main
// destinations: the city, the dressing room, the runway and the player's
// boutique. The button of the section on show is marked selected and cannot
// be pressed again. One for the run; its art comes from the art cache.
#include "game/asset/AssetRequester.h"
#include "rt/core/EventDispatcher.h"

#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class TopMenu_left : public rt::EventDispatcher, public AssetRequester, public std::enable_shared_from_this<TopMenu_left> {
public:
    static inline const std::string CLICKED_TOP_MENU = "CLICKED_TOP_MENU";

    static std::shared_ptr<TopMenu_left> getInstance();
    static void resetForTests();

    std::shared_ptr<rt::MovieClip> menu;
    // The button last marked selected.
    std::shared_ptr<rt::MovieClip> selected;

    void load_swf();
    void assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string& url) override;
    bool hasLoadFailed() const override { return true; }
    void loadFailed(const std::string& url) override;
    bool isReady() const { return bool(menu); }
    void init();
    // A section name, or "" for none.
    void set_selected(const std::string& section);
    void set_inactive();
    void set_active();
    void HideTopLeft();
    void ShowTopLeft();

    // The button of a section ("" when it has none).
    static std::string buttonFor(const std::string& section);

private:
    void select(const std::shared_ptr<rt::MovieClip>& button);
    void released(const std::string& button);

    int attempts_ = 0;
};

} // namespace game

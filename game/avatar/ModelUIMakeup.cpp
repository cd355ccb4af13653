// The wardrobe panel's make-up part: the thumbnail categories, the colour
// accordion, the markers and the premium styles of the style boutique.
// Until that part is built here, its entry points only write to the trace
// log; the panel around them (the make-up mode, its menu, paging and
// cycling) already calls them where they belong.
#include "game/avatar/ModelUIController.h"

#include "game/util/Tracer.h"

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

} // namespace

void ModelUIController::load_item_data() { trace("load_item_data : the style boutique is not asked for yet"); }

void ModelUIController::load_makeup_assets(const std::string& category) {
    // A category build clears a pending last-page request, as every load does.
    last_page = false;
    trace("load_makeup_assets : the make-up category " + category + " is not built yet");
}

void ModelUIController::update_highlights() { trace("update_highlights : no colour markers yet"); }

void ModelUIController::style_item_purchased(std::int64_t id) {
    user_style_purchases.push_back(id);
    trace("style_item_purchased : style " + std::to_string(id) + " bought; no thumbnail to show it yet");
}

} // namespace game

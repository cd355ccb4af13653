// The wardrobe's make-up mode: the thumbnail strips and their pages, the
// colour accordion and its markers, and the premium styles of the style
// boutique, starred until bought, through the real hit test.
#include "tests/game/avatar/WardrobeFixture.h"

#include "game/data/Styles.h"
#include "game/main/HandOver.h"
#include "rt/data/XmlDocument.h"
#include "rt/ui/Tooltip.h"

#include <gtest/gtest.h>

namespace {

using game::DressingRoom;
using game::ModelUIController;
using wardrobetest::WardrobeFixture;

struct StyleItem {
    std::int64_t id;
    int closetCategory;
    std::string art; // art file name without extension
    std::string title;
    std::int64_t price = 10, level = 0;
};

class WardrobeMakeup : public WardrobeFixture {
protected:
    // The style boutique as the local server lists it (a sample of it).
    static std::vector<StyleItem> styleBoutique() {
        std::vector<StyleItem> list;
        std::int64_t id = 5000;
        for (int n = 34; n <= 58; ++n)
            list.push_back({id++, 6, "hair" + std::to_string(n), "Hair Style " + std::to_string(n), 25, n >= 50 ? 3 : 0});
        for (int n = 17; n <= 21; ++n) list.push_back({id++, 7, "eyes" + std::to_string(n), "Eyes " + std::to_string(n), 15});
        for (int n = 27; n <= 29; ++n) list.push_back({id++, 8, "lips" + std::to_string(n), "Lips " + std::to_string(n), 15});
        for (int n = 7; n <= 9; ++n)
            list.push_back({id++, 10, "hairColor" + std::to_string(n), "Hair Colour " + std::to_string(n), 10});
        for (int n = 37; n <= 47; ++n)
            list.push_back({id++, 10, "eyeshadow_" + std::to_string(n), "Eye Shadow " + std::to_string(n), 10});
        list.push_back({id++, 18, "necklace1", "Not a style", 10}); // another closet category: dropped
        return list;
    }
    static std::string categoryOf(int closetCategory) {
        switch (closetCategory) {
        case 6: return "hair_styles";
        case 7: return "eyes";
        case 8: return "lips";
        case 10: return "colors";
        default: return "necklaces";
        }
    }
    static std::string styleXml(const std::vector<StyleItem>& list) {
        std::string x = "<ITEMS>";
        for (const auto& s : list)
            x += "<ITEM><ID>" + std::to_string(s.id) + "</ID><TITLE>" + s.title + "</TITLE><SWF>" + s.art +
                 game::Constants::ART_EXTENSION + "</SWF><CLOSET_CATEGORY_ID>" + std::to_string(s.closetCategory) +
                 "</CLOSET_CATEGORY_ID><NAME>" + categoryOf(s.closetCategory) + "</NAME><PRICE>" + std::to_string(s.price) + "</PRICE><LEVEL>" +
                 std::to_string(s.level) + "</LEVEL></ITEM>";
        return x + "</ITEMS>";
    }
    static std::int64_t idOf(const std::string& art) {
        for (const auto& s : styleBoutique())
            if (s.art == art) return s.id;
        return 0;
    }
    // The style boutique's reply reaches the panel.
    void answerStyles(ModelUIController& p, const std::vector<StyleItem>& list = styleBoutique()) {
        auto xml = rt::XmlDocument::parse(styleXml(list));
        ASSERT_TRUE(xml);
        p.boutique_data_loaded(*xml);
    }
    // A dressing-room panel with a model in make-up mode, on the category.
    std::shared_ptr<ModelUIController> makeupPanel(const std::string& category = "hair") {
        auto p = makePanel();
        attachModel(p);
        p->display_hair_makeup();
        if (category != "hair") {
            EXPECT_TRUE(tap("makeup_menu." + category));
        }
        return p;
    }
    std::shared_ptr<rt::DisplayObject> cell(const ModelUIController& p, int n) const {
        for (auto& c : p.cells())
            if (c->name() == std::to_string(n)) return c;
        return nullptr;
    }
    std::shared_ptr<rt::DisplayObject> swatch(const std::string& group, int n) const {
        return part("colors_mc." + group + ".mc_" + std::to_string(n));
    }
    static bool starred(const std::shared_ptr<rt::DisplayObject>& o) {
        auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o);
        return c && c->getChildByName("premium_star") != nullptr;
    }
    game::StylesPtr recordStyles() const { return dressingRoom->model->style_obj; }
    int frameOf(const std::string& styleClip) const {
        auto mc = std::dynamic_pointer_cast<rt::MovieClip>(model()->get_avatar_mc()->getChildByName(styleClip));
        return mc ? mc->currentFrame() : -1;
    }
    std::shared_ptr<game::UserBoutiqueModelViewController> model() const {
        auto p = ModelUIController::current_instance();
        return p ? p->model_vc : nullptr;
    }
    void dropPopups() {
        game::Pop_Up::getInstance()->pending_popups.clear();
        shell->pop_up_container->removeChildren();
    }
};

// Each thumbnail category: how many thumbnails, in which order, where the
// strip puts them, and how many pages the next button turns through.
TEST_F(WardrobeMakeup, ThumbnailStripsAndTheirPages) {
    struct Case {
        std::string category;
        std::vector<int> firstTen;
        int count, pages;
    };
    const std::vector<Case> cases = {
        {"hair", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 58, 7},
        {"eyes", {21, 1, 2, 3, 4, 5, 6, 7, 8, 10}, 19, 3},
        {"lips", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 29, 4},
        {"eyebrows", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 24, 3},
    };
    auto p = makeupPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        if (c.category != "hair") {
            ASSERT_TRUE(tap("makeup_menu." + c.category));
        }
        std::vector<std::string> names;
        for (auto& cell : p->cells()) names.push_back(cell->name());
        ASSERT_EQ(int(names.size()), c.count);
        for (std::size_t k = 0; k < c.firstTen.size(); ++k) EXPECT_EQ(names[k], std::to_string(c.firstTen[k]));
        EXPECT_EQ(p->total_data, c.count);
        const double gridX = part("item_container")->x();
        int pages = 1;
        while (p->next_page) {
            ASSERT_TRUE(tap("next_btn"));
            ++pages;
            EXPECT_DOUBLE_EQ(part("item_container")->x(), gridX - (pages - 1) * 360);
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(p->selected_makeup(), c.category);
        // Back to the first page for the next category's tap.
        while (p->prev_page) ASSERT_TRUE(tap("prev_btn"));
    }
    ASSERT_TRUE(tap("makeup_menu.eyes"));
    auto names = [&] {
        std::vector<std::string> v;
        for (auto& c : p->cells()) v.push_back(c->name());
        return v;
    }();
    EXPECT_EQ(std::count(names.begin(), names.end(), "9"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "16"), 0);
    EXPECT_EQ(cell(*p, 10)->x(), 360);
    EXPECT_EQ(cell(*p, 10)->y(), 0);
    EXPECT_EQ(cell(*p, 20)->x(), 720);
    EXPECT_EQ(cell(*p, 20)->y(), 0);
    EXPECT_EQ(cell(*p, 8)->x(), 240);
    EXPECT_EQ(cell(*p, 8)->y(), 246);
}

// Back from the first page of eyes: hair on its last page, the strip slid
// six pages, showing 55 to 58; the colours have no pages.
TEST_F(WardrobeMakeup, BackFromEyesOpensHairOnItsLastPage) {
    auto p = makeupPanel("eyes");
    const double gridX = part("item_container")->x();
    ASSERT_TRUE(tap("prev_btn"));
    EXPECT_EQ(p->selected_makeup(), "hair");
    EXPECT_DOUBLE_EQ(part("item_container")->x(), gridX - 2160);
    EXPECT_EQ(p->current_count, 54);
    EXPECT_FALSE(p->next_page);
    EXPECT_TRUE(p->prev_page);
    EXPECT_FALSE(p->last_page);
    std::vector<std::string> inView;
    for (auto& c : p->cells())
        if (c->x() >= 2160 && c->x() < 2520) inView.push_back(c->name());
    EXPECT_EQ(inView, (std::vector<std::string>{"55", "56", "57", "58"}));
    // Back again from hair's first page: colours, no thumbnails, no pages.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(tap("prev_btn"));
    ASSERT_TRUE(tap("prev_btn"));
    EXPECT_EQ(p->selected_makeup(), "colors");
    EXPECT_TRUE(p->cells().empty());
    EXPECT_TRUE(shown("colors_mc"));
    EXPECT_FALSE(p->next_page || p->prev_page || p->last_page);
    ASSERT_TRUE(tap("next_btn"));
    EXPECT_EQ(p->selected_makeup(), "hair");
    EXPECT_FALSE(shown("colors_mc"));
    EXPECT_DOUBLE_EQ(part("item_container")->x(), gridX);
}

// The last free value and the first premium one of each kind: the free one
// sets at a tap, the premium one carries a star and a tap opens the purchase.
TEST_F(WardrobeMakeup, FreeAndPremiumValuesOfEachKind) {
    struct Case {
        std::string category, group; // a thumbnail category, or the accordion group
        int free, premium, place;
    };
    const std::vector<Case> cases = {
        {"hair", "", 33, 34, 0},       {"eyes", "", 15, 17, 1},
        {"lips", "", 26, 27, 2},       {"colors", "hair_colors", 6, 7, 3},
        {"colors", "eye_shades", 36, 37, 7},
    };
    auto p = makeupPanel();
    answerStyles(*p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category + " " + c.group);
        if (p->selected_makeup() != c.category) {
            ASSERT_TRUE(tap("makeup_menu." + c.category));
        }
        if (!c.group.empty()) p->open_color_group(c.group == "hair_colors" ? 1 : 3);
        auto at = [&](int n) { return c.group.empty() ? cell(*p, n) : swatch(c.group, n); };
        auto show = [&](int n) {
            // Thumbnails stand on pages: slide the strip to the value's page.
            while (c.group.empty() && at(n)->x() >= (p->current_count / 9 + 1) * 360 && p->next_page)
                ASSERT_TRUE(tap("next_btn"));
        };
        show(c.free);
        ASSERT_TRUE(at(c.free));
        EXPECT_FALSE(starred(at(c.free)));
        dropPopups();
        const auto before = sent("update_my_boutique_model.php");
        ASSERT_TRUE(tap(at(c.free)));
        EXPECT_EQ(recordStyles()->at(c.place), c.free);
        EXPECT_TRUE(until([&] { return sent("update_my_boutique_model.php") == before + 1; })) << "the record is sent";
        EXPECT_TRUE(popups().empty());

        show(c.premium);
        ASSERT_TRUE(at(c.premium));
        EXPECT_TRUE(starred(at(c.premium)));
        ASSERT_TRUE(tap(at(c.premium)));
        EXPECT_EQ(recordStyles()->at(c.place), c.free) << "a premium value is not set before it is bought";
        EXPECT_EQ(popups(), std::vector<std::string>{game::Pop_Up::BUY_ITEM});
        EXPECT_EQ(user->pending_purchase ? user->pending_purchase->id : 0, idOf(c.group.empty()
                                                                                     ? (c.category == "eyes" ? "eyes" : c.category) + std::to_string(c.premium)
                                                                                     : (c.group == "hair_colors" ? "hairColor" : "eyeshadow_") + std::to_string(c.premium)));
        dropPopups();
        while (p->prev_page) ASSERT_TRUE(tap("prev_btn"));
    }
}

// The closet store decides what is owned: an item of art "hair35" makes
// thumbnail 35 live and no other.
TEST_F(WardrobeMakeup, AStyleInTheClosetIsLiveWithoutAStar) {
    auto owned = article(7035, "hair_styles");
    owned->swf = game::Constants::SERVER_BOUTIQUE_ITEMS + "hair35" + game::Constants::ART_EXTENSION;
    DressingRoom::sort_item(owned);
    auto p = makeupPanel();
    answerStyles(*p);
    ASSERT_TRUE(tap("makeup_menu.eyes"));
    ASSERT_TRUE(tap("makeup_menu.hair"));
    for (int n : {34, 36, 58}) EXPECT_TRUE(starred(cell(*p, n))) << n;
    EXPECT_FALSE(starred(cell(*p, 35)));
    p->current_count = 27;
    part("item_container")->setX(part("item_container")->x() - 3 * 360);
    ASSERT_TRUE(tap(cell(*p, 35)));
    EXPECT_EQ(recordStyles()->hair, 35);
    EXPECT_EQ(frameOf("hair_mc"), 35);
    EXPECT_TRUE(popups().empty());
}

// Pointing at a starred hair colour: its name and price in the bubble, the
// colour on the figure; leaving hides the bubble and restores the model's;
// a premium value above the player's level says so.
TEST_F(WardrobeMakeup, PointingAtPremiumValuesShowsNamePriceAndLevel) {
    user->level = 2;
    auto p = makeupPanel("colors");
    answerStyles(*p);
    p->open_color_group(1);
    auto hairColour = [&] {
        auto hair = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(model()->get_avatar_mc()->getChildByName("hair_mc"));
        auto colour = hair && hair->numChildren() ? std::dynamic_pointer_cast<rt::MovieClip>(hair->getChildAt(0)) : nullptr;
        return colour ? colour->currentFrame() : -1;
    };
    ASSERT_TRUE(until([&] { return hairColour() == 1; }));
    ASSERT_TRUE(over(swatch("hair_colors", 8)));
    EXPECT_TRUE(shown("info_bubble"));
    EXPECT_EQ(std::dynamic_pointer_cast<rt::TextField>(part("info_bubble.name_txt"))->text(), "Hair Colour 8");
    EXPECT_EQ(std::dynamic_pointer_cast<rt::TextField>(part("info_bubble.cost_txt"))->text(), "10 ZuzadivIder");
    EXPECT_EQ(hairColour(), 8);
    away();
    EXPECT_FALSE(shown("info_bubble"));
    EXPECT_EQ(hairColour(), 1);
    EXPECT_EQ(recordStyles()->hair_color(), 1);

    // A free swatch only previews; the stored blush changes at a tap.
    p->open_color_group(5);
    ASSERT_TRUE(over(swatch("blush_colors", 4)));
    EXPECT_EQ(recordStyles()->blush, 1);
    EXPECT_FALSE(shown("info_bubble"));
    away();
    ASSERT_TRUE(tap(swatch("blush_colors", 4)));
    EXPECT_EQ(recordStyles()->blush, 4);

    // Hair 50 and up asks for level 3.
    ASSERT_TRUE(tap("makeup_menu.hair"));
    std::vector<std::string> levelled;
    for (auto& c : p->cells())
        if (auto* t = c->props().get<std::weak_ptr<rt::Tooltip>>("tooltip"); t && t->lock())
            if (t->lock()->text() == "LEVEL 3 ITEM") levelled.push_back(c->name());
    EXPECT_EQ(levelled, (std::vector<std::string>{"50", "51", "52", "53", "54", "55", "56", "57", "58"}));
}

// Before the style boutique answers, premium values are starred and do
// nothing, swatches and headers too; the reply makes them buyable.
TEST_F(WardrobeMakeup, PremiumValuesWaitForTheStyleBoutique) {
    auto p = makeupPanel();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tap("next_btn"));
    auto hair34 = cell(*p, 34);
    ASSERT_TRUE(hair34);
    EXPECT_TRUE(starred(hair34));
    ASSERT_TRUE(over(hair34));
    EXPECT_NE(frameOf("hair_mc"), 34) << "no preview without its item";
    ASSERT_TRUE(tap(hair34));
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(recordStyles()->hair, 1);
    away();

    // A reply that lacks hair 34 leaves it inert; the others become buyable.
    auto list = styleBoutique();
    std::erase_if(list, [](const StyleItem& s) { return s.art == "hair34"; });
    answerStyles(*p, list);
    EXPECT_TRUE(starred(cell(*p, 34)));
    ASSERT_TRUE(tap(cell(*p, 34)));
    EXPECT_TRUE(popups().empty());
    ASSERT_TRUE(tap(cell(*p, 35)));
    EXPECT_EQ(popups(), std::vector<std::string>{game::Pop_Up::BUY_ITEM});
    auto c35 = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(cell(*p, 35));
    int stars = 0;
    for (auto& child : c35->children()) stars += child->name() == "premium_star";
    EXPECT_EQ(stars, 1) << "one star after the reply";
}

// The accordion opens on skin once the reply is in; opening a group puts
// the groups above it at 30 px steps and those below after the open one.
TEST_F(WardrobeMakeup, TheAccordionOpensOneGroupAtATime) {
    const std::vector<std::string> groups = {"skin_tone_colors", "hair_colors", "eye_colors",
                                             "eye_shades",       "lip_colors",  "blush_colors"};
    const std::vector<std::string> headers = {"mc_SkinHeader",      "mc_HairHeader", "mc_EyeHeader",
                                              "mc_EyeShadowHeader", "mc_LipHeader",  "mc_BlushHeader"};
    auto ys = [&] {
        std::vector<double> v;
        for (auto& g : groups) v.push_back(part("colors_mc." + g)->y());
        return v;
    };
    auto p = makeupPanel("colors");
    const auto before = ys();
    ASSERT_TRUE(tap("colors_mc.lip_colors.mc_LipHeader"));
    EXPECT_EQ(ys(), before) << "headers do nothing before the reply";
    ASSERT_TRUE(tap(swatch("skin_tone_colors", 3)));
    EXPECT_EQ(recordStyles()->skin(), 1) << "nor do swatches";

    answerStyles(*p);
    EXPECT_EQ(ys(), (std::vector<double>{0, 244, 274, 304, 334, 364}));
    ASSERT_TRUE(tap("colors_mc.lip_colors.mc_LipHeader"));
    EXPECT_EQ(ys(), (std::vector<double>{0, 30, 60, 90, 120, 364}));
    for (std::size_t k = 0; k < headers.size(); ++k)
        EXPECT_EQ(part("colors_mc." + groups[k] + "." + headers[k])->useHandCursor(), k != 4) << headers[k];
    ASSERT_TRUE(tap("colors_mc.lip_colors.mc_LipHeader"));
    EXPECT_EQ(ys(), (std::vector<double>{0, 30, 60, 90, 120, 364}));
    ASSERT_TRUE(tap(swatch("lip_colors", 12)));
    EXPECT_EQ(recordStyles()->lip_color, 12);
    EXPECT_EQ(part("colors_mc.lip_colors.high_lighter_mc")->x(), swatch("lip_colors", 12)->x());
    EXPECT_EQ(part("colors_mc.lip_colors.high_lighter_mc")->y(), swatch("lip_colors", 12)->y());
}

// The markers stand on the model's values; a value without a swatch hides its marker.
TEST_F(WardrobeMakeup, MarkersFollowTheModelAndHideWithoutASwatch) {
    auto p = makePanel();
    auto mv = attachModel(p);
    auto s = mv->data()->style_obj;
    s->set_skin(4);
    s->eye_color = 17;
    s->eye_shade = 40;
    p->update_highlights();
    p->display_hair_makeup();
    ASSERT_TRUE(tap("makeup_menu.colors"));
    EXPECT_EQ(part("colors_mc.skin_tone_colors.high_lighter_mc")->x(), swatch("skin_tone_colors", 4)->x());
    EXPECT_TRUE(part("colors_mc.skin_tone_colors.high_lighter_mc")->visible());
    EXPECT_EQ(part("colors_mc.eye_shades.high_lighter_mc")->x(), swatch("eye_shades", 40)->x());
    EXPECT_EQ(part("colors_mc.eye_shades.high_lighter_mc")->y(), swatch("eye_shades", 40)->y());
    EXPECT_FALSE(part("colors_mc.eye_colors.high_lighter_mc")->visible()) << "no swatch 17";
    EXPECT_NE(game::Tracer::getOutput().find("eye_colors has no swatch for 17"), std::string::npos);
    answerStyles(*p);
    ASSERT_TRUE(tap("colors_mc.eye_colors.mc_EyeHeader"));
    ASSERT_TRUE(tap(swatch("eye_colors", 5)));
    EXPECT_TRUE(part("colors_mc.eye_colors.high_lighter_mc")->visible());
    EXPECT_EQ(s->eye_color, 5);
}

// A style bought while the panel is current is live at once, and a later
// panel shows it live through the closet store.
TEST_F(WardrobeMakeup, ABoughtStyleIsLiveAtOnceAndInTheNextPanel) {
    auto p = makeupPanel("colors");
    answerStyles(*p);
    p->open_color_group(1);
    ASSERT_TRUE(tap(swatch("hair_colors", 7)));
    ASSERT_TRUE(user->pending_purchase);
    auto bought = std::dynamic_pointer_cast<game::Item>(user->pending_purchase);
    ASSERT_TRUE(bought);
    dropPopups();
    game::HandOver::plug(user->hooks);
    user->do_item_purchase(bought);
    EXPECT_FALSE(starred(swatch("hair_colors", 7)));
    EXPECT_TRUE(starred(swatch("hair_colors", 8)));
    ASSERT_TRUE(tap(swatch("hair_colors", 7)));
    EXPECT_EQ(recordStyles()->hair_color(), 7);
    EXPECT_TRUE(popups().empty());

    p->destroy();
    auto next = makePanel();
    attachModel(next);
    next->display_hair_makeup();
    answerStyles(*next);
    ASSERT_TRUE(tap("makeup_menu.colors"));
    EXPECT_FALSE(starred(swatch("hair_colors", 7)));
    EXPECT_TRUE(starred(swatch("hair_colors", 9)));
}

// In the dressing room the saved look keeps the model's styles after a
// reset to it, so make-up after the reset reaches the saved look.
TEST_F(WardrobeMakeup, MakeUpAfterTheSavedLookIsPutOnStaysInIt) {
    auto p = makePanel();
    attachModel(p);
    DressingRoom::user_default_styles() = std::make_shared<game::Styles>();
    p->show_dressing_room_default();
    p->display_hair_makeup();
    answerStyles(*p);
    ASSERT_TRUE(tap("makeup_menu.colors"));
    ASSERT_TRUE(tap(swatch("skin_tone_colors", 6)));
    EXPECT_EQ(DressingRoom::user_default_styles()->skin(), 6);
    ASSERT_TRUE(tap("makeup_menu.lips"));
    ASSERT_TRUE(tap(cell(*p, 3)));
    EXPECT_EQ(DressingRoom::user_default_styles()->lips, 3);
    EXPECT_EQ(model()->avatar_controller->styles, DressingRoom::user_default_styles());
}

// The style boutique's reply for a panel already destroyed reaches nobody.
TEST_F(WardrobeMakeup, AStyleReplyForADestroyedPanelIsDropped) {
    server.reply("/testing/xml/boutique_items.php", {200, styleXml(styleBoutique()), "text/xml"});
    auto p = makeupPanel("colors");
    p->load_item_data();
    p->destroy();
    auto next = makePanel();
    attachModel(next);
    next->display_hair_makeup();
    ASSERT_TRUE(tap("makeup_menu.colors"));
    ASSERT_TRUE(until([&] { return sent("boutique_items.php") == 1; }));
    for (int i = 0; i < 60; ++i) {
        loop->drain();
        loop->advance(10);
    }
    EXPECT_FALSE(p->colors_wired());
    EXPECT_FALSE(next->colors_wired());
    EXPECT_FALSE(ModelUIController::boutique_hairs.has_value());
    next->load_item_data();
    ASSERT_TRUE(until([&] { return next->colors_wired(); }, 4000));
    EXPECT_EQ(ModelUIController::boutique_hairs->size(), 25u);
}

} // namespace

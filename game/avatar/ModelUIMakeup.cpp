// The wardrobe panel's make-up part: the four thumbnail categories, the
// colour accordion with its markers, and the premium styles of the style
// boutique (catalog "100"), starred until bought.
//
// A premium thumbnail or swatch whose style item is not known (the style
// boutique has not answered yet, or its list lacks that value) carries its
// star and does nothing; when the reply comes, the thumbnails in view are
// tested again and become live or buyable.
#include "game/avatar/ModelUIController.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/data/XmlDocument.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "rt/ui/Tooltip.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("ModelUIController > " + text); }

using FigureOp = void (AvatarController::*)(int);
using StyleList = std::optional<std::vector<ItemPtr>>;

// What a thumbnail or swatch does to the figure and the record: preview,
// restore, set, and the place of its value in the style string.
struct Ops {
    // Pointers to AvatarController members that take one int. All three share one signature, so a
    // single set of wiring helpers serves every category and colour group.
    FigureOp preview = nullptr, restore = nullptr, set = nullptr;
    int place = 0;
    // Accordion group of a swatch, -1 for a thumbnail.
    int group = -1;
    // Pointing fills the info bubble (premium hair colours and eye shadows).
    bool bubble = false;
};

// Places in the style string.
constexpr int kHair = 0, kEyes = 1, kLips = 2, kHairColour = 3, kEyeColour = 4, kLipColour = 5, kSkin = 6,
              kEyeShade = 7, kEyebrows = 8, kBlush = 9;

// One row per thumbnail category. The entries of numbers give the order of the cells, and each
// number serves at once as the symbol's suffix, the cell's name, the art name's suffix and the
// value written to the style string.
struct ThumbCategory {
    const char* name;
    const char* symbol;
    std::vector<int> numbers;
    int premiumFrom; // 0: none premium
    const char* closetKey;
    const char* artPrefix;
    // Points at the shared optional itself, not at a copy, so a table built before the style
    // boutique answers still sees the items once they arrive. Null for eyebrows, which have no
    // premium styles.
    StyleList* list;
    Ops ops;
};

// The table is built at the first call and kept for the life of the program, so pointers to its
// rows stay valid.
const std::vector<ThumbCategory>& thumbCategories() {
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int n = from; n <= to; ++n) v.push_back(n);
        return v;
    };
    static const std::vector<ThumbCategory> list = [&] {
        // Eyes are not in numeric order: 21 comes first, then 1 to 20 without 9 and 16, which
        // makes 19 cells. With premium styles starting at 17, the very first cell is already a
        // premium one.
        std::vector<int> eyes{ModelUIController::EYES_COUNT};
        for (int n = 1; n <= 20; ++n)
            if (n != 9 && n != 16) eyes.push_back(n);
        using AC = AvatarController;
        return std::vector<ThumbCategory>{
            {"hair", "thumb_hair_", range(1, ModelUIController::HAIRS_COUNT), ModelUIController::HAIR_PREMIUM_START,
             "hair_styles", "hair", &ModelUIController::boutique_hairs,
             {&AC::preview_hair, &AC::unpreview_hair, &AC::set_hair, kHair}},
            {"eyes", "thumb_eye_", eyes, ModelUIController::EYES_PREMIUM_START, "eyes", "eyes",
             &ModelUIController::boutique_eyes, {&AC::preview_eyes, &AC::unpreview_eyes, &AC::set_eyes, kEyes}},
            {"lips", "thumb_lips_", range(1, ModelUIController::LIPS_COUNT), ModelUIController::LIPS_PREMIUM_START,
             "lips", "lips", &ModelUIController::boutique_lips,
             {&AC::preview_lips, &AC::unpreview_lips, &AC::set_lips, kLips}},
            {"eyebrows", "thumb_eyebrows_", range(1, ModelUIController::EYEBROWS_COUNT), 0, "", "", nullptr,
             {&AC::preview_eyebrows, &AC::unpreview_eyebrows, &AC::set_eyebrows, kEyebrows}},
        };
    }();
    return list;
}

// One row per accordion group. Its swatches are the children "mc_1" to "mc_<count>", and the
// number in the name is the colour's value in the style string.
struct ColourGroup {
    const char* clip;
    const char* header;
    int count;
    int premiumFrom; // 0: none premium
    const char* artPrefix;
    Ops ops;
};

const std::vector<ColourGroup>& colourGroups() {
    using AC = AvatarController;
    // The order of the rows is the accordion's order from top to bottom, because open_color_group
    // places each group by its index. The last number of each Ops repeats that index. The bubble
    // flag stays off here; setup_colors_clip turns it on for premium swatches.
    static const std::vector<ColourGroup> list = {
        {"skin_tone_colors", "mc_SkinHeader", Styles::MAX_SKIN, 0, "",
         {&AC::show_avatar_skintone, &AC::remove_avatar_skintone, &AC::set_avatar_skintone, kSkin, 0}},
        {"hair_colors", "mc_HairHeader", Styles::MAX_HAIR_COLOR, 7, "hairColor",
         {&AC::show_avatar_haircolor, &AC::remove_avatar_haircolor, &AC::set_avatar_haircolor, kHairColour, 1}},
        {"eye_colors", "mc_EyeHeader", Styles::MAX_EYE_COLOR, 0, "",
         {&AC::show_avatar_eyecolor, &AC::remove_avatar_eyecolor, &AC::set_avatar_eyecolor, kEyeColour, 2}},
        {"eye_shades", "mc_EyeShadowHeader", Styles::MAX_EYE_SHADE, ModelUIController::EYESHADOW_PREMIUM_START + 1,
         "eyeshadow_", {&AC::show_avatar_eyeshade, &AC::remove_avatar_eyeshade, &AC::set_avatar_eyeshade, kEyeShade, 3}},
        {"lip_colors", "mc_LipHeader", Styles::MAX_LIP_COLOR, 0, "",
         {&AC::show_avatar_lipcolor, &AC::remove_avatar_lipcolor, &AC::set_avatar_lipcolor, kLipColour, 4}},
        {"blush_colors", "mc_BlushHeader", Styles::MAX_BLUSH, 0, "",
         {&AC::show_avatar_blushcolor, &AC::remove_avatar_blushcolor, &AC::set_avatar_blushcolor, kBlush, 5}},
    };
    return list;
}

// The accordion's geometry: the height of a closed group and of an open one's body.
constexpr double kGroupStep = 30, kOpenBody = 214;

// Kept on a premium thumbnail or swatch: its style item (none when the
// style boutique has not named it) and its star.
struct Premium {
    ItemPtr item;
    // Weak, so this record does not keep a star alive once it has been taken off its clip.
    std::weak_ptr<rt::DisplayObject> star;
    // The art name, closet key, list and ops are the arguments of the premium test, kept so that
    // retest_waiting_thumbnails can run the same test again later.
    std::string artName;
    std::string closetKey;
    const StyleList* list = nullptr;
    Ops ops;
};
using PremiumPtr = std::shared_ptr<Premium>;
const char* const kPremiumKey = "premium";

// Accepts null, so the result of locking an expired weak pointer can be passed straight in.
PremiumPtr premiumOf(const std::shared_ptr<rt::DisplayObject>& clip) {
    return clip ? clip->props().value<PremiumPtr>(kPremiumKey) : nullptr;
}

// The art file named, matched with the art files' extension added (or bare).
bool namesArt(const std::string& address, const std::string& artName) {
    // The part after the last slash must match as a whole. A search for "hair3" therefore does not
    // match an address that ends in "hair34".
    const auto slash = address.find_last_of('/');
    const std::string last = slash == std::string::npos ? address : address.substr(slash + 1);
    return last == artName + Constants::ART_EXTENSION || last == artName;
}

// The number after the last "_" of a name ("mc_12" -> 12), 0 when none.
int numberOf(const std::string& name) {
    // A name without an underscore is read whole, which is how grid cells work: they are named by
    // the bare number, so "34" gives 34.
    const auto at = name.find_last_of('_');
    const std::string digits = at == std::string::npos ? name : name.substr(at + 1);
    // The limit of six digits keeps std::stoi from overflowing. An empty tail or one with other
    // characters, such as the "mc" of "high_lighter_mc", gives 0, which is no swatch's number.
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return 0;
    return std::stoi(digits);
}

} // namespace

// The helpers that reach the panel's own wiring.
struct ModelUIController::Makeup {
    // Returns the record's own Styles, creating them when the record has none, so a value set
    // through the result lands in the record. Null when no model view is attached or it has no
    // record.
    static StylesPtr record_styles(ModelUIController& p) {
        auto record = p.model_vc ? p.model_vc->data() : nullptr;
        if (!record) return nullptr;
        if (!record->style_obj) record->style_obj = std::make_shared<Styles>();
        return record->style_obj;
    }

    static void show_bubble(ModelUIController& p, const ItemPtr& item) {
        auto bubble = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p.part("info_bubble"));
        if (!bubble || !item) return;
        if (auto name = std::dynamic_pointer_cast<rt::TextField>(bubble->getChildByName("name_txt"))) name->setText(item->name);
        if (auto cost = std::dynamic_pointer_cast<rt::TextField>(bubble->getChildByName("cost_txt")))
            cost->setText(std::to_string(item->price) + PRICE_SUFFIX);
        bubble->setVisible(true);
    }

    static void hide_bubble(ModelUIController& p) {
        if (auto bubble = p.part("info_bubble")) bubble->setVisible(false);
    }

    // A thumbnail's tap: the record's value and the figure's.
    static void set_style(ModelUIController& p, const Ops& ops, int n) {
        // Both the figure and the record are needed before anything changes, so a tap without a
        // model cannot leave one updated and the other not.
        auto f = p.figure();
        auto s = record_styles(p);
        if (!f || !s) {
            trace("set_style : no model attached; value " + std::to_string(n) + " is not set");
            return;
        }
        s->setAt(ops.place, n);
        (f.get()->*ops.set)(n);
        // Comes last, when the record and the figure already hold the same value.
        p.styles_updated();
    }

    // A swatch's tap: the marker onto it, the figure's and the record's value.
    static void set_colour(ModelUIController& p, const Ops& ops, const std::shared_ptr<rt::DisplayObject>& swatch) {
        // The swatch comes from a weak pointer and may be null by the time of the tap; nothing is
        // set then.
        auto f = p.figure();
        auto s = record_styles(p);
        if (!f || !s || !swatch) {
            trace("set_colour : no model attached");
            return;
        }
        // The marker is a child of the same group as the swatch, so the swatch's coordinates can
        // be copied without conversion.
        if (auto group = swatch->parent())
            if (auto marker = group->getChildByName("high_lighter_mc")) {
                marker->setX(swatch->x());
                marker->setY(swatch->y());
                marker->setVisible(true);
            }
        const int n = numberOf(swatch->name());
        (f.get()->*ops.set)(n);
        s->setAt(ops.place, n);
        p.styles_updated();
    }

    // Pointer over previews, pointer out restores the model's value.
    static void wire_hover(ModelUIController& p, const std::shared_ptr<rt::DisplayObject>& clip, const Ops& ops, int n,
                           const ItemPtr& bubbleItem) {
        // The handlers take the panel as an argument and look up its figure at the time of the
        // event, so swatches wired before a model is attached, or before it is exchanged, act on
        // the current one.
        p.on_hover(
            clip,
            [ops, n, bubbleItem](ModelUIController& q) {
                if (auto f = q.figure()) (f.get()->*ops.preview)(n);
                if (bubbleItem) show_bubble(q, bubbleItem);
            },
            [ops, bubbleItem](ModelUIController& q) {
                // Restoring is passed 0 and not n: the shared signature demands an argument, and
                // the previewed number is not the one to go back to.
                if (auto f = q.figure()) (f.get()->*ops.restore)(0);
                if (bubbleItem) hide_bubble(q);
            });
    }

    static void wire_set(ModelUIController& p, const std::shared_ptr<rt::DisplayObject>& clip, const Ops& ops, int n) {
        // Held weakly so that the tap handler does not prolong the swatch's life.
        std::weak_ptr<rt::DisplayObject> weak = clip;
        // A swatch's tap needs the clip itself, to move the marker onto it, and reads the value
        // from its name. A thumbnail has no marker, so its number is enough.
        if (ops.group >= 0) {
            p.on_tap(clip, [ops, weak](ModelUIController& q) { set_colour(q, ops, weak.lock()); });
        } else {
            p.on_tap(clip, [ops, n](ModelUIController& q) { set_style(q, ops, n); });
        }
    }

    static void wire_live(ModelUIController& p, const std::shared_ptr<rt::DisplayObject>& clip, const Ops& ops, int n,
                          const ItemPtr& bubbleItem = nullptr) {
        // The item is passed on just for clips with the bubble flag. A thumbnail bought through
        // this panel has an item too, but pointing at it leaves the bubble alone.
        wire_hover(p, clip, ops, n, ops.bubble ? bubbleItem : nullptr);
        wire_set(p, clip, ops, n);
    }

    // The premium test of one thumbnail or swatch.
    static void check_purchase(ModelUIController& p, const std::shared_ptr<rt::DisplayObjectContainer>& clip,
                               const std::string& artName, const std::string& closetKey, const StyleList* list,
                               const Ops& ops) {
        // The test has four outcomes, tried in this order: owned in the closet, live; bought while
        // this panel lives, live; no style item known, starred and inert; otherwise starred, with
        // a tap that buys and a pointer that previews.
        if (!clip) return;
        const int n = numberOf(clip->name());
        const bool swatch = ops.group >= 0;
        for (const auto& owned : DressingRoom::get_category_data(closetKey))
            if (owned && namesArt(owned->swf, artName)) {
                wire_live(p, clip, ops, n);
                return;
            }
        ItemPtr item;
        // Two different tests: the pointer is null for a category without a list, while the
        // optional is empty until the style boutique's first reply. Either way the item stays
        // null.
        if (list && *list)
            for (const auto& candidate : **list)
                if (candidate && namesArt(candidate->swf, artName)) {
                    item = candidate;
                    break;
                }
        // Purchases are remembered by item id, so this test can succeed only after the item has
        // been found by its art name.
        if (item && std::find(p.user_style_purchases.begin(), p.user_style_purchases.end(), item->id) !=
                        p.user_style_purchases.end()) {
            wire_live(p, clip, ops, n, item);
            return;
        }
        // Made before the check for a missing item, because a cell still waiting for its item
        // needs this record to be tested again.
        auto premium = std::make_shared<Premium>();
        premium->item = item;
        premium->artName = artName;
        premium->closetKey = closetKey;
        premium->list = list;
        premium->ops = ops;
        auto shell = MainViewController::getInstance();
        if (auto star = shell ? shell->get_game_asset("premium_star") : nullptr) {
            star->setName("premium_star");
            clip->addChild(star);
            premium->star = star;
        } else {
            trace("check_purchase : no premium_star in the game assets");
        }
        // The clip's properties own the record; the tap handler below holds it weakly, so it does
        // nothing once the record is gone.
        clip->props().set(kPremiumKey, premium);
        if (!item) {
            // Nothing to buy yet: starred, and a tap or a pointer does nothing.
            trace("check_purchase : no style item for " + artName + (list && *list ? " in the style boutique" : " yet") +
                  "; shown starred and inert");
            return;
        }
        // A level above the player's adds a tooltip and blocks nothing here: the tap and the
        // preview are wired all the same.
        if (item->level > UserData::getInstance()->level) level_tooltip(p, clip, item->level);
        std::weak_ptr<Premium> weakPremium = premium;
        p.on_tap(clip, [weakPremium](ModelUIController&) {
            if (auto pr = weakPremium.lock()) q_buy(pr->item);
        });
        // A style can be tried on before it is bought. The clip then joins the list that
        // style_item_purchased searches; swatches have their own list because load_makeup_assets
        // clears the thumbnails' list at each build, while swatches stay.
        wire_hover(p, clip, ops, n, ops.bubble ? item : nullptr);
        (swatch ? p.purchasable_color_clips : p.purchasable_item_clips).push_back(clip);
    }

    // The panel keeps one tooltip per text: every clip of that level shows it.
    static void level_tooltip(ModelUIController& p, const std::shared_ptr<rt::DisplayObject>& clip, std::int64_t level) {
        const std::string text = "LEVEL " + std::to_string(level) + " ITEM";
        Util::create_tooltip(text, p.ui, "right", "bottom", clip);
        // When the clip already has a tooltip there is nothing left to bind. Otherwise the panel's
        // tooltips are searched by text, so two clips of level 12 both end up with the one reading
        // "LEVEL 12 ITEM".
        if (!p.ui || clip->props().has("tooltip")) return;
        const int count = p.ui->props().value<int>("tooltip_index", 0);
        for (int i = 0; i < count; ++i) {
            auto* made = p.ui->props().get<std::shared_ptr<rt::Tooltip>>("tooltip" + std::to_string(i));
            if (made && *made && (*made)->text() == text) {
                // Stored weakly; the panel clip's properties hold the strong pointer.
                clip->props().set("tooltip", std::weak_ptr<rt::Tooltip>(*made));
                return;
            }
        }
    }

    static void q_buy(const ItemPtr& item) {
        if (item) UserData::getInstance()->buy_item(item);
    }

    // The premium cells of the grid whose item was unknown are tested again.
    static void retest_waiting_thumbnails(ModelUIController& p) {
        for (const auto& cell : p.cells()) {
            auto premium = premiumOf(cell);
            auto container = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(cell);
            // Cells without a premium record are live already, and those with an item are already
            // buyable; neither needs another test.
            if (!premium || premium->item || !container) continue;
            // The old star must go first, since the test adds a new one when the style is still
            // not owned, and the cell would then carry two.
            if (auto star = premium->star.lock()) container->removeChild(star);
            // Erased before the test because the live outcomes store no record. A cell that became
            // live would otherwise still look as if it were waiting and be tested again at the
            // next reply.
            cell->props().erase(kPremiumKey);
            check_purchase(p, container, premium->artName, premium->closetKey, premium->list, premium->ops);
        }
    }

    // Builds the path from the table, for example "colors_mc.hair_colors" for k = 1. The index is
    // not checked, so callers must keep it within the table.
    static std::shared_ptr<rt::DisplayObjectContainer> group_clip(const ModelUIController& p, int k) {
        return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(
            p.part(std::string("colors_mc.") + colourGroups()[static_cast<std::size_t>(k)].clip));
    }

    static void setup_colors_clip(ModelUIController& p) {
        for (int k = 0; k < static_cast<int>(colourGroups().size()); ++k) {
            const auto& g = colourGroups()[static_cast<std::size_t>(k)];
            auto group = group_clip(p, k);
            if (!group) {
                trace(std::string("setup_colors_clip : the accordion has no ") + g.clip);
                continue;
            }
            for (int n = 1; n <= g.count; ++n) {
                auto swatch =
                    std::dynamic_pointer_cast<rt::DisplayObjectContainer>(group->getChildByName("mc_" + std::to_string(n)));
                if (!swatch) continue;
                swatch->setButtonMode(true);
                swatch->setUseHandCursor(true);
                // Pointer events then go to the swatch itself and not to its children, among them
                // a star added later.
                swatch->setMouseChildren(false);
                // Hair colour 6 is live, while 7 is tested under the art name "hairColor7". For
                // eye shadows the first tested swatch is 37, as "eyeshadow_37".
                if (g.premiumFrom > 0 && n >= g.premiumFrom) {
                    // A copy, since the table row is constant and shared by every panel.
                    Ops ops = g.ops;
                    ops.bubble = true;
                    check_purchase(p, swatch, g.artPrefix + std::to_string(n), "colors", &ModelUIController::boutique_colors,
                                   ops);
                } else {
                    wire_live(p, swatch, g.ops, n);
                }
            }
            if (auto header = group->getChildByName(g.header))
                p.on_tap(header, [k](ModelUIController& q) { q.open_color_group(k); });
        }
        // Set even when groups or swatches were absent, so a later reply does not wire the same
        // swatches and headers a second time.
        p.colorsWired_ = true;
    }

    static void set_highlights(ModelUIController& p) {
        // Reads the record, not the figure, and unlike record_styles creates nothing: without
        // styles the markers stay as they are.
        auto s = p.model_vc && p.model_vc->data() ? p.model_vc->data()->style_obj : nullptr;
        if (!s) return;
        for (int k = 0; k < static_cast<int>(colourGroups().size()); ++k) {
            const auto& g = colourGroups()[static_cast<std::size_t>(k)];
            auto group = group_clip(p, k);
            auto marker = group ? group->getChildByName("high_lighter_mc") : nullptr;
            if (!marker) continue;
            // The range is checked before a name is built from the value, so 0 or a number above
            // the group's count takes the same path as a swatch the art lacks.
            const std::int64_t value = s->at(g.ops.place);
            auto swatch = value >= 1 && value <= g.count ? group->getChildByName("mc_" + std::to_string(value)) : nullptr;
            if (!swatch) {
                // A value the group has no swatch for marks nothing.
                marker->setVisible(false);
                trace(std::string("set_highlights : ") + g.clip + " has no swatch for " + std::to_string(value) +
                      "; its marker is hidden");
                continue;
            }
            marker->setX(swatch->x());
            marker->setY(swatch->y());
            marker->setVisible(true);
        }
    }
};

void ModelUIController::load_item_data() {
    auto dm = DataManager::getInstance();
    if (!dm) {
        trace("load_item_data : no server client");
        return;
    }
    std::weak_ptr<ModelUIController> weak = weak_from_this();
    dm->get_items_xml(STYLE_BOUTIQUE_ID, weak, [weak](const rt::XmlDocument& xml) {
        auto self = weak.lock();
        // The flag is tested as well as the pointer, because a panel that has been torn down may
        // still be held by someone else.
        if (self && !self->destroyed_) self->boutique_data_loaded(xml);
    });
}

void ModelUIController::boutique_data_loaded(const rt::XmlDocument& xml) {
    if (destroyed_) return;
    // Each list becomes present but empty, which tells "answered, without such items" from "not
    // answered yet". It also drops the items of an earlier reply, so nothing is listed twice.
    boutique_hairs.emplace();
    boutique_eyes.emplace();
    boutique_lips.emplace();
    boutique_colors.emplace();
    for (const auto& element : xml.root().children("ITEM")) {
        auto item = std::make_shared<Item>();
        item->parseServerXML(element);
        switch (item->closet_category) {
        case 6: boutique_hairs->push_back(item); break;
        case 7: boutique_eyes->push_back(item); break;
        case 8: boutique_lips->push_back(item); break;
        case 10: boutique_colors->push_back(item); break;
        default: break;
        }
    }
    // Must follow the filling of the lists. Swatches are tested while being wired, and the later
    // retest covers just the grid's cells, so a swatch wired too early would stay inert.
    if (!colorsWired_) {
        Makeup::setup_colors_clip(*this);
        open_color_group(0);
    }
    // In the other modes the grid holds closet or shop cells, which have no style to test.
    if (mode == MODE_MAKEUP) Makeup::retest_waiting_thumbnails(*this);
}

void ModelUIController::open_color_group(int k) {
    const int count = static_cast<int>(colourGroups().size());
    auto colors = part("colors_mc");
    if (k < 0 || k >= count || !colors) return;
    // The open group is remembered on the clip. Tapping the open header again changes nothing; the
    // group does not fold up.
    if (colors->props().value<int>("open_group", -1) == k) return;
    colors->props().set("open_group", k);
    for (int j = 0; j < count; ++j) {
        auto group = Makeup::group_clip(*this, j);
        if (!group) continue;
        // Groups up to the open one are stacked 30 apart, and those after it are pushed down by
        // the open body. With k = 1, groups 0 and 1 stand at 0 and 30, group 2 at 214 + 60 = 274
        // and group 5 at 364.
        group->setY(j <= k ? kGroupStep * j : kOpenBody + kGroupStep * j);
        if (auto header = group->getChildByName(colourGroups()[static_cast<std::size_t>(j)].header)) {
            header->setButtonMode(j != k);
            header->setUseHandCursor(j != k);
        }
    }
}

void ModelUIController::load_makeup_assets(const std::string& category) {
    ++makeupBuild_;
    // Forgets the previous category's thumbnails, which open_makeup_category has removed from the
    // grid. The swatches' list is left alone, as they are wired once and outlive every build.
    purchasable_item_clips.clear();
    if (category == "colors") {
        // The colours have no pages, so with both flags down next and previous move on to another
        // category. The request for a last page is used up here too, or it would affect the next
        // category opened.
        next_page = prev_page = false;
        last_page = false;
        if (auto colors = part("colors_mc")) colors->setVisible(true);
        Makeup::set_highlights(*this);
        return;
    }
    const ThumbCategory* cat = nullptr;
    for (const auto& c : thumbCategories())
        if (category == c.name) cat = &c;
    if (!cat) {
        last_page = false;
        trace("load_makeup_assets : no make-up category " + category);
        return;
    }
    total_data = static_cast<int>(cat->numbers.size());
    // Rounds up: 58 hairs give 66 / 9 = 7 pages, and 19 eyes give 27 / 9 = 3.
    const int pages = (total_data + ITEMS_PER_PAGE - 1) / ITEMS_PER_PAGE;
    if (last_page) {
        last_page = false;
        current_count = (pages - 1) * ITEMS_PER_PAGE;
        // The shift is relative, so the grid must stand at its first x, where empty_grid puts it.
        // For hair it moves 6 * 360 = 2160 to the left, and the page's first cell is at list
        // position 54.
        if (auto g = grid()) g->setX(g->x() - (pages - 1) * PAGE_WIDTH);
        prev_page = pages > 1;
        next_page = false;
    } else {
        current_count = 0;
        next_page = pages > 1;
        prev_page = false;
    }
    auto shell = MainViewController::getInstance();
    // All pages are built at once, side by side, so no cells need to be made when a page is
    // turned.
    for (int k = 0; k < total_data; ++k) {
        const int n = cat->numbers[static_cast<std::size_t>(k)];
        auto cell = new_cell(std::to_string(n), k % ITEMS_PER_PAGE);
        if (!cell) break;
        // new_cell places the cell within a page, and this moves it to its own page. For k = 10
        // the position is 1, and the cell moves one page width, 360, to the right.
        cell->setX(cell->x() + PAGE_WIDTH * (k / ITEMS_PER_PAGE));
        const std::string symbol = cat->symbol + std::to_string(n);
        // A missing picture is traced, but the cell is still wired below and its style can be
        // chosen.
        if (auto thumb = shell ? shell->get_game_asset(symbol) : nullptr) {
            thumb->setX(BORDER);
            thumb->setY(BORDER);
            cell->addChild(thumb);
        } else {
            trace("load_makeup_assets : no " + symbol + " in the game assets");
        }
        // Compares the style's number, not its position in the grid, so eyes 21 counts as premium
        // although it is the first cell.
        if (cat->premiumFrom > 0 && n >= cat->premiumFrom)
            Makeup::check_purchase(*this, cell, cat->artPrefix + std::to_string(n), cat->closetKey, cat->list, cat->ops);
        else
            Makeup::wire_live(*this, cell, cat->ops, n);
    }
}

void ModelUIController::update_highlights() { Makeup::set_highlights(*this); }

void ModelUIController::style_item_purchased(std::int64_t id) {
    if (destroyed_) return;
    // Recorded before the clips are searched, and kept even when none matches, so a category built
    // later finds the style bought and makes it live.
    user_style_purchases.push_back(id);
    for (auto* list : {&purchasable_item_clips, &purchasable_color_clips}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            auto clip = it->lock();
            auto premium = premiumOf(clip);
            // Skips clips that no longer exist, for which the record is null, as well as those of
            // other items.
            if (!premium || !premium->item || premium->item->id != id) continue;
            auto container = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip);
            if (auto star = premium->star.lock(); star && container) container->removeChild(star);
            // Only the tap is wired here, because the preview was already wired when the clip
            // became buyable.
            Makeup::wire_set(*this, clip, premium->ops, numberOf(clip->name()));
            // Erasing invalidates the iterator, so the loop must stop here. At most one clip per
            // list is released for a purchase.
            list->erase(it);
            break;
        }
    }
}

} // namespace game

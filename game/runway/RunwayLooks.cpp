// The runway's look lists: what each list reply does to the list shown,
// the all-looks list loaded in chunks, the looks the player entered during
// the run put in front of it, stepping through a list, and the vote counts
// a successful vote raises.
#include "game/runway/Runway.h"

#include "game/avatar/AvatarController.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/data/Text.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <charconv>

namespace game {

namespace {

// A whole number from a text ("" and anything else read as 0).
std::int64_t wholeNumber(const std::string& text) {
    // from_chars reads the leading number and stops at the first other character, so "12abc" gives
    // 12. Text that starts with a space or a plus sign, or a number too large for 64 bits, gives
    // 0.
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

void hidePreloader() {
    if (auto view = MainViewController::getInstance()) view->hide_preloader();
}

// Adds to a number kept as text, with a missing attribute counting as 0: "7" and a value of 5
// become "12".
void addTo(rt::XmlElement& node, const char* attribute, int value) {
    node.setAttribute(attribute, std::to_string(wholeNumber(node.attributeOr(attribute, "0")) + value));
}

void setText(const std::shared_ptr<rt::DisplayObject>& field, const std::string& text) {
    if (auto t = std::dynamic_pointer_cast<rt::TextField>(field)) t->setText(text);
}

} // namespace

// The elements refer into avatar_looks, so writing to one changes the list itself; add_votes
// relies on this.
std::vector<rt::XmlElement> Runway::looks() const { return avatar_looks.root().children(); }

void Runway::emptyFigure() {
    if (!runway) return;
    auto figure = AvatarController::getInstance();
    if (figure->get_avatar_mc()) figure->remove_all();
}

void Runway::showFirstLook(const std::string& emptyPopup) {
    if (total_looks > 0) load_contestant_avatar();
    else Pop_Up::getInstance()->display_popup(emptyPopup);
}

void Runway::set_looks_xml(const rt::XmlDocument& list, const std::string& emptyPopup) {
    emptyFigure();
    counter = 0;
    // A copy, because votes are later written into this list and must not reach the document the
    // caller holds.
    avatar_looks = list.copy();
    total_looks = static_cast<int>(avatar_looks.root().childCount());
    showFirstLook(emptyPopup);
}

void Runway::set_top_looks_xml(const rt::XmlDocument& list) {
    // The preloader goes even when the mode has changed and the list is dropped. set_team_looks
    // differs: it leaves the preloader alone when its reply is no longer wanted.
    hidePreloader();
    if (mode == TOP_LOOKS) set_looks_xml(list, Pop_Up::NO_LOOKS);
}

void Runway::set_friends_looks_xml(const rt::XmlDocument& list) {
    hidePreloader();
    if (mode == A_LIST_LOOKS) set_looks_xml(list, Pop_Up::NO_A_LIST_LOOKS);
}

void Runway::set_user_looks(const rt::XmlDocument& list) {
    hidePreloader();
    if (mode == MY_LOOKS) set_looks_xml(list, Pop_Up::NO_MY_LOOKS);
}

void Runway::set_team_looks(const rt::XmlDocument& list) {
    if (mode != TEAM_LOOKS) return;
    hidePreloader();
    set_looks_xml(list, Pop_Up::NO_TEAM_LOOKS);
}

// Builds the all-looks list in a fixed order: cut the reply to its first chunk, put the player's
// new looks in front, then count. Cutting after the new looks went in would count them towards the
// chunk.
void Runway::set_runway_avatar_xml(const rt::XmlDocument& list) {
    if (mode != ALL_LOOKS) return;
    // A new first list starts the chunks over, whatever became of one asked
    // for earlier.
    loading_chunk = false;
    hidePreloader();
    emptyFigure();
    counter = 0;
    // An empty reply still gets a root, since the player's own looks may have to be added to it.
    avatar_looks = list.empty() ? *rt::XmlDocument::withRoot("looks") : list.copy();
    auto root = avatar_looks.root();
    all_looks_count = wholeNumber(root.attributeOr("TOTAL", "0"));
    // Only a total above 20 is loaded in chunks. With TOTAL 50 and 30 nodes received, nodes 10 to
    // 29 are removed and show_next asks for them again as the player nears the end; with TOTAL 20
    // the reply stays whole.
    if (all_looks_count > 2 * INITIAL_CHUNK_SIZE) {
        auto nodes = root.children();
        for (std::size_t i = INITIAL_CHUNK_SIZE; i < nodes.size(); ++i) nodes[i].remove();
    }
    if (!user_looks.empty()) {
        auto nodes = root.children();
        // An entered look is taken as missing from the reply when its id is higher than that of
        // the first look listed. If that is 120 and user_looks holds 125, 123 and 118, then 123
        // and 125 go in front, giving 125, 123, 120, and 118 is dropped from user_looks. With
        // nothing listed the limit is 0, so any positive id goes in.
        std::int64_t firstId = all_looks_count == 0 || nodes.empty() ? 0 : wholeNumber(nodes[0].attributeOr("ID", "0"));
        // Oldest first, so that the newest ends up in front.
        std::vector<EnteredLook> kept;
        for (auto it = user_looks.rbegin(); it != user_looks.rend(); ++it) {
            if (wholeNumber(it->id) > firstId) {
                root.prependChild(avatar_node_from_object(*it).root());
                kept.insert(kept.begin(), *it);
            }
            // Any other the server lists by now.
        }
        user_looks = std::move(kept);
    }
    total_looks = static_cast<int>(root.childCount());
    showFirstLook(Pop_Up::NO_LOOKS);
}

void Runway::add_forward_chunk(const rt::XmlDocument& list) {
    // Cleared before the mode check: a chunk that arrives after the player changed lists must
    // still free the flag, or show_next could not ask again.
    loading_chunk = false;
    if (mode != ALL_LOOKS) return;
    if (avatar_looks.empty()) avatar_looks = *rt::XmlDocument::withRoot("looks");
    auto root = avatar_looks.root();
    for (const auto& node : list.root().children()) root.appendChild(node);
    total_looks = static_cast<int>(root.childCount());
}

void Runway::forward_chunk_lost() { loading_chunk = false; }

void Runway::addUserLook(const EnteredLook& look, std::int64_t id) {
    EnteredLook entry = look.copy();
    entry.id = std::to_string(id);
    // Put in front to keep user_looks newest first, the order set_runway_avatar_xml counts on when
    // it walks the list from the back.
    user_looks.insert(user_looks.begin(), std::move(entry));
}

// Gives an entered look the same attributes the list code reads from received nodes. VOTES belongs
// to the look and starts at 0, while DAY and WEEK are the player's own counts from UserData.
rt::XmlDocument Runway::avatar_node_from_object(const EnteredLook& look) {
    auto doc = *rt::XmlDocument::withRoot("AVATAR");
    auto node = doc.root();
    auto user = UserData::getInstance();
    node.setAttribute("UID", DataManager::user_id);
    node.setAttribute("NAME", user->user_name);
    node.setAttribute("VOTES", "0");
    node.setAttribute("WEEK", std::to_string(user->week_votes));
    node.setAttribute("DAY", std::to_string(user->day_votes));
    node.setAttribute("ID", look.id);
    node.setAttribute("URL", Constants::FB_PROFILE_URL + DataManager::user_id);
    node.setAttribute("TEAM", user->team ? std::to_string(user->team->id) : std::string());
    auto addItem = [&node](const std::string& id, const std::string& swf, const std::string& category) {
        auto item = node.appendElement("item");
        item.setAttribute("id", id);
        item.appendElement("swf").setText(swf);
        item.appendElement("category").setText(rt::toUpper(category));
    };
    auto ids = rt::split(look.itemids, ',');
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The ids lead and the items follow by position. For itemids "4,9" with only one item, 9
        // still gets its node, with empty swf and category; a null item is treated the same way.
        const ItemPtr item = i < look.items.size() ? look.items[i] : nullptr;
        addItem(ids[i], item ? item->swf : "", item ? item->category : "");
    }
    if (look.pet_items) {
        auto pets = rt::split(*look.pet_items, ',');
        for (std::size_t i = 0; i < pets.size(); ++i) {
            // Swfs and categories are each optional and may be shorter than the pet ids; a missing
            // entry becomes an empty text.
            auto at = [i](const std::optional<std::vector<std::string>>& list) {
                return list && i < list->size() ? (*list)[i] : std::string();
            };
            addItem(pets[i], at(look.pet_swfs), at(look.pet_categories));
        }
    }
    const std::pair<const char*, std::string> styles[] = {
        {"STYLES", look.styles},
        {"COLORS", look.colors},
        {"SKINTONE", std::to_string(look.skintone)},
        {"EYESHADE", std::to_string(look.eyeshade)},
        {"EYEBROWS", std::to_string(look.eyebrows)},
        {"BLUSH", std::to_string(look.blush)}};
    for (const auto& [name, text] : styles) {
        auto swf = node.appendElement("SWF");
        swf.setAttribute("NAME", name);
        swf.setText(text);
    }
    return doc;
}

// VOTES goes up on the look voted for, DAY and WEEK on each listed look of its owner. A vote of 5
// for look 12, whose owner also has look 15 in the list, adds 5 to all three counts of 12 but only
// to DAY and WEEK of 15.
void Runway::add_votes(const std::string& id, int value, const std::string& uid) {
    for (auto& node : looks()) {
        if (node.attributeOr("ID") == id) addTo(node, "VOTES", value);
        if (node.attributeOr("UID") == uid) {
            addTo(node, "DAY", value);
            addTo(node, "WEEK", value);
        }
    }
    if (uid == DataManager::user_id) {
        auto user = UserData::getInstance();
        // Raised here as well, so that nodes avatar_node_from_object builds later start from the
        // new counts.
        user->day_votes += value;
        user->week_votes += value;
    }
    auto nodes = looks();
    if (counter < 0 || counter >= static_cast<int>(nodes.size())) return;
    // The look on show may be another one of the same owner; its total is then left alone and only
    // the day and week texts are written.
    showCounts(nodes[counter], nodes[counter].attributeOr("ID") == id);
}

void Runway::showCounts(const rt::XmlElement& node, bool votes) {
    auto panel = runway ? runway->child<rt::DisplayObjectContainer>("ui.info_mc") : nullptr;
    if (!panel) return;
    if (votes) setText(panel->getChildByName("vote_txt"), node.attributeOr("VOTES", "0"));
    // The top looks have a display of their own, in which only today's count is written.
    if (auto d = panel->child<rt::DisplayObjectContainer>(mode == TOP_LOOKS ? "top_vote_display" : "vote_display")) {
        setText(d->getChildByName("today_txt"), node.attributeOr("DAY", "0"));
        if (mode != TOP_LOOKS) setText(d->getChildByName("week_txt"), node.attributeOr("WEEK", "0"));
    }
}

void Runway::show_next() {
    if (total_looks <= 0) return;
    if (mode == ALL_LOOKS && !loading_chunk) {
        int i = counter + THRESHOLD;
        // A chunk is due when the look THRESHOLD steps ahead is not loaded but the server's total
        // says it exists. With 10 looks loaded of 50, counter 4 looks at index 9 and asks for
        // nothing; counter 5 looks at index 10 and asks for what follows the look at index 9.
        if (i < all_looks_count && i >= total_looks) {
            auto nodes = looks();
            // The last look loaded before the gap.
            int before = std::min(i, total_looks) - 1;
            // Set before the request, so that a reply arriving during the call can clear it and
            // further steps do not ask for the same chunk.
            loading_chunk = true;
            if (auto dm = DataManager::getInstance())
                dm->get_runway_avatar_xml(shared_from_this(), std::string("forward"),
                                          wholeNumber(nodes[before].attributeOr("ID", "0")));
        }
    }
    navi = "next";
    // Wraps to the first look after the last one loaded, even while a chunk is still on its way.
    if (++counter >= total_looks) counter = 0;
    if (UserData::getInstance()->shopping_welcome)
        Neighbours::call(Neighbours::get().displayTip, "the tip popups", std::string("shopping_tip"));
    load_contestant_avatar();
}

void Runway::show_previous() {
    if (total_looks <= 0) return;
    navi = "previous";
    if (--counter < 0) counter = total_looks - 1;
    load_contestant_avatar();
}

void Runway::load_contestant_avatar() {
    auto nodes = looks();
    // Covers an empty list as well as a counter left outside it.
    if (counter < 0 || counter >= static_cast<int>(nodes.size())) return;
    const auto& node = nodes[counter];
    Tracer::out("Runway > load_contestant_avatar : look " + node.attributeOr("ID") + " (" +
                    std::to_string(counter + 1) + " of " + std::to_string(total_looks) + ")",
                false);
    if (!runway) return;
    setText(runway->getChildByPath("ui.info_mc.name_txt"), node.attributeOr("NAME"));
    showCounts(node, true);
    // The rank counts down through the list: of 10 looks the first is shown as #10 and the last as
    // #1.
    if (mode == TOP_LOOKS || mode == TEAM_LOOKS)
        setText(runway->getChildByPath("ui.rank_mc.rank_txt"), "#" + std::to_string(total_looks - counter));
}

} // namespace game

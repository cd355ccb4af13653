#pragma once
// The runway's controller, one for the run and the screen controller of the
// section "runway". This build holds the way onto the runway (the section
// change and its art, swapped in by the shell) and the screen's start and
// end: the cover taken away, the runway music, and the four contest clocks
// kept in step with the one-second clock. RunwayLooks.cpp holds the look
// lists: the setters the request client hands each list to, the all-looks
// list loaded in chunks, the looks entered during the run, stepping through
// a list and the votes it raises. Dressing the runway figure in the look
// shown, the look panel's buttons and the glamduel view are added to the
// same class elsewhere.
#include "game/data/EnteredLook.h"
#include "rt/data/XmlDocument.h"
#include "game/main/ScreenController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class MovieClip;
}

namespace game {

class Runway : public ScreenController, public std::enable_shared_from_this<Runway> {
public:
    static constexpr int ALL_LOOKS = 0;
    static constexpr int TOP_LOOKS = 1;
    static constexpr int A_LIST_LOOKS = 2;
    static constexpr int MY_LOOKS = 3;
    static constexpr int A_LISTER_LOOKS = 4;
    static constexpr int A_LISTER_PREVIEW = 5;
    static constexpr int FROM_DRESSING_ROOM = 6;
    static constexpr int SHOW_WELCOME = 7;
    static constexpr int GLAMDUEL = 8;
    static constexpr int TEAM_LOOKS = 9;

    static std::shared_ptr<Runway> getInstance();
    static void resetForTests();

    int mode = -1;
    // The runway clip of this visit.
    std::shared_ptr<rt::MovieClip> runway;

    void load(int newMode = -1);
    void loaded_runway(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void init() override;
    void destroy() override;

    // The glamduel: its panel bound and shown, and the next duel fetched.
    // The runway opened from a look entry (FROM_DRESSING_ROOM) starts on it.
    void load_glamduel();

    // The four clock panels: welcome and challenge, each daily and weekly.
    static constexpr int CLOCKS = 4;
    bool clocksRunning() const;

    // --- the look lists (RunwayLooks.cpp) ---
    static constexpr int THRESHOLD = 5;
    static constexpr int INITIAL_CHUNK_SIZE = 10;
    // The list shown (a copy of the one received), and how many looks it holds.
    rt::XmlDocument avatar_looks;
    int total_looks = 0;
    // TOTAL of the last first all-looks reply.
    std::int64_t all_looks_count = 0;
    // The index of the look shown.
    int counter = 0;
    // A forward chunk is on its way.
    bool loading_chunk = false;
    // The looks entered during the run, newest first; kept for the whole run.
    std::vector<EnteredLook> user_looks;
    // The direction of the last step: "next" or "previous".
    std::string navi = "next";
    // One A-Lister's looks, written by whoever shows them.
    std::optional<rt::XmlDocument> a_lister_xml;

    // The setters of the look-list replies, each ignored unless the runway
    // is still in the mode that asked.
    void set_runway_avatar_xml(const rt::XmlDocument& list);
    void add_forward_chunk(const rt::XmlDocument& list);
    // The forward chunk asked for will not come: another may be asked for.
    void forward_chunk_lost();
    void set_top_looks_xml(const rt::XmlDocument& list);
    void set_friends_looks_xml(const rt::XmlDocument& list);
    void set_user_looks(const rt::XmlDocument& list);
    void set_team_looks(const rt::XmlDocument& list);
    // Replaces the list shown; an empty one opens `emptyPopup`.
    void set_looks_xml(const rt::XmlDocument& list, const std::string& emptyPopup);
    // A successful entry with the id the server gave it: first in user_looks.
    void addUserLook(const EnteredLook& look, std::int64_t id);
    // The look node of an entered look, as the look scripts write one.
    static rt::XmlDocument avatar_node_from_object(const EnteredLook& look);
    // A vote the server took: the look's VOTES, and DAY and WEEK of every
    // look of its owner (the player's own counts too when the owner is the player).
    void add_votes(const std::string& id, int value, const std::string& uid);
    // Steps through the list; forward, the next chunk is asked for when the
    // player comes within THRESHOLD looks of the end of what is loaded.
    void show_next();
    void show_previous();
    // The look nodes of the list shown.
    std::vector<rt::XmlElement> looks() const;
    // Shows the look at the counter: the look panel's texts. Dressing the
    // runway figure in it comes with the look display.
    void load_contestant_avatar();

private:
    void showClock(int which);
    // Empties the runway figure of the look shown so far.
    void emptyFigure();
    void showFirstLook(const std::string& emptyPopup);
    // The look panel's vote counts for `node` (its total too when `votes`).
    void showCounts(const rt::XmlElement& node, bool votes);
};

} // namespace game

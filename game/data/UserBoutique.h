#pragma once
// A boutique's layout: its head (id, owner, launched, visits, the floor a
// visit starts on), its floors by number and the owner's decor inventory,
// each article once with the owner's pieces of it as its instances.
//
// Slot 0 of `floors` is always empty; slots 1 to floorCount() are the floors,
// and a slot stays empty until that floor's layout is loaded. Every operation
// that names a floor checks it: a floor outside 1 to floorCount(), or one not
// loaded, is left alone with a trace line. The floor count read from a
// layout is held within 1 to MAX_FLOORS and the entry floor within the
// floors, so that no layout can make the record name a floor it has not.
//
// The layout is read loosely: a key of the wrong type counts as absent.
// Unset positions stay not a number in the records (what the requests send
// for them, and how stacking orders sort them, is theirs to say: they count
// as 0).
#include "game/data/Decor.h"
#include "rt/data/JsonValue.h"
#include "game/data/UserBoutiqueFloor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class UserBoutique {
public:
    // The most floors a record holds, whatever a layout says.
    static constexpr std::int64_t MAX_FLOORS = 100;

    std::int64_t id = 0;
    bool active = false;
    std::string user_id;
    // The owner's name; the visit screen sets it, the parser does not.
    std::string username;
    std::vector<UserBoutiqueFloorPtr> floors;
    // Decor id -> article; nothing until a layout was read.
    std::optional<std::map<std::int64_t, DecorPtr>> decors;
    std::int64_t visits = 0;
    std::int64_t daily_visits = 0;
    std::int64_t entry_floor = 0;
    bool visited = false;
    bool firstVisitAnyBoutique = false;

    // A boutique of one empty floor and no inventory (the dressing room's
    // backdrop on the player's first visit).
    static std::shared_ptr<UserBoutique> get_starting_boutique();

    // Fills the record from the data of a first load: the head, the
    // inventory, and floor `level` (0: the entry floor) with its decor and
    // models.
    void parseServerData(const rt::JsonValue& o, std::int64_t level = 0);
    // Fills floor `level` from the `boutique` of a floor reply's data;
    // false (and nothing filled) for a floor outside 1 to floorCount().
    bool add_floor_data(const rt::JsonValue& o, std::int64_t level);

    // The number of floors the boutique has.
    std::int64_t floorCount() const { return floors.empty() ? 0 : static_cast<std::int64_t>(floors.size()) - 1; }
    // Whether floor f's slot holds a floor; false outside 0 to floorCount().
    bool floor_loaded(std::int64_t f) const;
    // The floor record, or nullptr when f is not a loaded floor.
    UserBoutiqueFloorPtr floor(std::int64_t f) const;

    // Floor f's pieces, sorted in place by z_pos (lowest first; an unset
    // z_pos counts as 0; equal ones keep their order); empty for a floor not loaded.
    std::vector<std::shared_ptr<UserDecor>> get_decor_for_floor(std::int64_t f);
    // Onto the list of the floor the piece names (traced when not loaded).
    void add_decor_to_floor(const std::shared_ptr<UserDecor>& ud);
    // Off the list of its floor (that very piece, once), and back to floor 0.
    void remove_decor_from_floor(const std::shared_ptr<UserDecor>& ud);

    // Floor f's models sorted and renumbered by z_pos; empty for a floor not loaded.
    std::vector<UserBoutiqueModelPtr> get_models_for_floor(std::int64_t f);
    // A new model standing on floor f, appended to its models; nullptr
    // when f is not a loaded floor.
    UserBoutiqueModelPtr add_model(std::int64_t f);
    // Floor floorCount() + 1 at the end, with a new model standing on it
    // (in the placeholder outfit) as its first model. Nothing past MAX_FLOORS.
    void add_floor();
    // Adds the model to the floor it names, unless it is there already or
    // that floor is not loaded.
    void update_model(const UserBoutiqueModelPtr& m);

    // Ascending z_pos (an unset one counts as 0; equal ones keep their
    // order), then z_pos 0, 1, 2 ... in the new order.
    static void sortModelsByZPos(std::vector<UserBoutiqueModelPtr>& models);

private:
    // The article of a decor entry (the one already filed under its decorId,
    // else a new one filed now) and the owned piece it lists. A piece whose
    // id the article lists already is that piece, refreshed: a floor that is
    // read twice holds each of its pieces once.
    std::shared_ptr<UserDecor> fileDecorEntry(const rt::JsonValue& entry);
    // The floor's models from a list of model entries (one new model when
    // the list is empty), sorted and renumbered.
    void fillModels(std::int64_t f, const rt::JsonValue& entries);
    // A floor within 1 to floorCount(); traced otherwise.
    bool inRange(std::int64_t f, const char* what) const;
};

using UserBoutiquePtr = std::shared_ptr<UserBoutique>;

} // namespace game

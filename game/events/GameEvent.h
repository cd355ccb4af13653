#pragma once
// A game event of the dressing room, relayed by Main to the first-visit tip
// chain: the type "GAME_EVENT", a code and, when given, a value. Each
// relay dispatches a copy with the same code and value.
#include "rt/core/Event.h"

#include <any>
#include <string>

namespace game {

class GameEvent : public rt::Event {
public:
    static inline const std::string GAME_EVENT = "GAME_EVENT";
    static inline const std::string DRESSING_ROOM_DISPLAY_CLOSET = "DRESSING_ROOM_DISPLAY_CLOSET";
    static inline const std::string DRESSING_ROOM_DISPLAY_MAKEUP = "DRESSING_ROOM_DISPLAY_MAKEUP";
    static inline const std::string DRESSING_ROOM_ADD_ITEM = "DRESSING_ROOM_ADD_ITEM";
    static inline const std::string DRESSING_ROOM_ENTERED_CONTEST = "DRESSING_ROOM_ENTERED_CONTEST";
    static inline const std::string DRESSING_ROOM_DESTROY = "DRESSING_ROOM_DESTROY";

    // `data` is the event's value (data()), empty unless given.
    explicit GameEvent(std::string code_, std::any data = {}) : rt::Event(GAME_EVENT), code(std::move(code_)) {
        setData(std::move(data));
    }
    std::unique_ptr<rt::Event> clone() const override {
        auto e = std::make_unique<GameEvent>(*this);
        e->resetDispatchState();
        return e;
    }

    std::string code;
};

} // namespace game

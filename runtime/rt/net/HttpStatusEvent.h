#pragma once
// IOEvents::HTTP_STATUS: the status code of a reply, sent before its
// completion or I/O error.
#include "rt/core/Event.h"

namespace rt {

class HttpStatusEvent : public Event {
public:
    explicit HttpStatusEvent(int code) : Event(IOEvents::HTTP_STATUS), status(code) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<HttpStatusEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    int status = 0;
};

} // namespace rt

/*
 * Holds the one shared set of slots, created on first use, and traces calls to empty ones.
 */
#include "game/main/Neighbours.h"

#include "game/util/Tracer.h"

namespace game {

Neighbours& Neighbours::get() {
    static Neighbours instance;
    return instance;
}

void Neighbours::missing(const char* what) {
    Tracer::out(std::string("Neighbours : ") + what + " is not part of this build yet");
}

} // namespace game

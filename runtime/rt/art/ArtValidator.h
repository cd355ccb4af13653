#pragma once
// Checks that a parsed package holds what it names: placed symbols, goto
// targets, frame sounds, bitmaps, the root; and that symbols neither contain
// themselves nor nest too deeply or grow too large when instantiated.
#include "rt/art/ArtDefs.h"

namespace rt {

class ArtValidator {
public:
    // Throws ArtError naming the first fault found.
    static void validate(const ArtContents& c);
};

} // namespace rt

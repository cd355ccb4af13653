/*
 * Converts the pointer's stage position to the current target's space, else the target's, else
 * leaves it in stage coordinates.
 */
#include "rt/display/InputEvents.h"

#include "rt/display/DisplayObject.h"

namespace rt {

Point MouseEvent::local() const {
    if (auto* o = dynamic_cast<DisplayObject*>(currentTarget())) return o->globalToLocal({stageX, stageY});
    if (auto* o = dynamic_cast<DisplayObject*>(target())) return o->globalToLocal({stageX, stageY});
    return {stageX, stageY};
}

} // namespace rt

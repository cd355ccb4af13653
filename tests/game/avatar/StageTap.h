#pragma once
// Pointer work on an object through the stage's real hit test, for objects
// that no dotted path reaches (screens whose clips carry no name): the
// pointer moves to the object's centre, and presses and releases there.
// It fails, as the scenario driver does, when the object is not shown or
// something else would take the press.
#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace wardrobetest {

enum class Pointer { Over, Tap };

inline ::testing::AssertionResult pointAt(rt::Stage& stage, rt::Loop& loop, const std::shared_ptr<rt::DisplayObject>& o,
                                          Pointer what = Pointer::Tap) {
    if (!o) return ::testing::AssertionFailure() << "no object";
    if (!rt::Driver::isShown(*o)) return ::testing::AssertionFailure() << rt::Driver::pathOf(o.get()) << " is not shown";
    rt::Rectangle b = o->getBounds(&stage);
    if (b.isEmpty()) return ::testing::AssertionFailure() << rt::Driver::pathOf(o.get()) << " has no size";
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    bool inside = false;
    auto target = stage.hitTarget(x, y);
    for (const rt::DisplayObject* p = target.get(); p; p = p->parent())
        if (p == o.get()) inside = true;
    if (!inside)
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") the press goes to "
                                             << (target ? rt::Driver::pathOf(target.get()) : std::string("nothing"))
                                             << ", not " << rt::Driver::pathOf(o.get());
    stage.pointerMove(x, y);
    if (what == Pointer::Tap) {
        stage.pointerDown(x, y);
        stage.pointerUp(x, y);
    }
    loop.drain();
    return ::testing::AssertionSuccess();
}

// The pointer leaves for a corner of the stage where nothing takes it.
inline void pointAway(rt::Stage& stage, rt::Loop& loop) {
    stage.pointerMove(1, stage.stageHeight() - 1);
    loop.drain();
}

} // namespace wardrobetest

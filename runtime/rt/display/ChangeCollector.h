#pragma once
// Turns the change marks of a stage's tree into the region to draw again.
//
// Every object keeps the stage rectangle it covered when last drawn (its
// subtree included, clipped by its mask, grown by its filters' reach). A
// marked object adds that old rectangle and its new one; an object moved
// (or shown, or given a new parent) has its whole subtree measured anew;
// containers above a change re-unite their children's rectangles. Removed
// objects left their old rectangle with the stage as they went. Marks are
// cleared, so a frame with no change since the last collection gives an
// empty region.
#include "rt/display/ChangeRegion.h"

namespace rt {

class DisplayObject;
class Stage;

class ChangeCollector {
public:
    // Fills `region` (reset to the stage's size) with what changed since the
    // last call for this stage; false when nothing did.
    static bool collect(Stage& stage, ChangeRegion& region);

private:
    // The stage rectangle `o` and its subtree cover drawn through `m` (its
    // matrix to stage space), measured afresh and stored on every object of the
    // subtree.
    static Rectangle measure(DisplayObject& o, const Matrix& m);
    static void visit(DisplayObject& o, const Matrix& m, ChangeRegion& region);
    static Rectangle compose(DisplayObject& o, const Matrix& m);
};

} // namespace rt

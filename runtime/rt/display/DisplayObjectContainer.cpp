/*
 * Keeps a container's ordered child list, where index 0 lies at the bottom and the last child on
 * top. The public methods check their arguments and run listeners, while attach and detach edit
 * the list silently and leave the change marks; an insertion goes through checkInsertable, removal
 * of the child from its old parent and attach before its events, and a removal runs its events
 * before detach. Listeners may change the tree at each event, so parents and indices are looked up
 * again after every dispatch. Bounds, hit tests, stage notices and frame ticks recurse through the
 * same list.
 */
#include "rt/display/DisplayObjectContainer.h"

#include "rt/data/Text.h"
#include "rt/display/Stage.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children held elsewhere must not point at a dead parent.
    for (auto& c : children_)
        if (c && c->parent() == this) c->setParentInternal(nullptr);
}

std::string DisplayObjectContainer::className() const {
    return boundClassName().empty() ? "DisplayObjectContainer" : boundClassName();
}

// Throws before the list is touched. addChildAt calls it twice, since a check made before the
// removal events may no longer hold after them.
void DisplayObjectContainer::checkInsertable(const DisplayObjectPtr& child) const {
    if (!child) throw std::invalid_argument("addChild: the child is null");
    if (dynamic_cast<const Stage*>(child.get())) throw std::invalid_argument("addChild: a stage cannot be a child");
    // The walk starts at this container, so adding it to itself is caught too. A cycle would leave
    // walks up the parents, such as contains(), without an end.
    for (const DisplayObject* p = this; p; p = p->parent())
        if (p == child.get())
            throw std::invalid_argument("addChild: '" + child->name() +
                                        "' is this container or one of its ancestors");
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    checkInsertable(child);
    // The list does not grow for a child already here. With three children, an own child goes to
    // index 2 and a new one to index 3.
    int index = child->parent() == this ? numChildren() - 1 : numChildren();
    return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    checkInsertable(child);
    int n = numChildren();
    if (child->parent() == this) {
        if (index < 0 || index > n) throw std::out_of_range("addChildAt: index " + std::to_string(index) + " out of range");
        // Index n is accepted for an own child and lowered to the last slot: with three children,
        // 3 becomes 2.
        setChildIndex(child, std::min(index, n - 1));
        return child;
    }
    if (index < 0 || index > n) throw std::out_of_range("addChildAt: index " + std::to_string(index) + " out of range");
    // Holds this container while listeners run, as one of them may drop the last outside
    // reference. lock() gives null instead of throwing when no shared_ptr owns the object.
    auto self = weak_from_this().lock();
    if (auto old = child->parentPtr()) old->removeChild(child);
    else if (child->parent()) child->parent()->removeChild(child.get());
    // Removal listeners may have changed the tree meanwhile, even made this
    // container a descendant of the child.
    checkInsertable(child);
    // Limited again, because removal listeners may have shortened the list since the range check.
    attach(child, std::min(index, numChildren()));
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    // An ADDED listener may already have taken the child out again, and then it gets no stage
    // notice from here.
    if (child->parent() == this && onStage()) child->notifyStageChange(true);
    return child;
}

// The child is taken by value: callers pass an element of children_, and that slot is erased
// before the return.
DisplayObjectPtr DisplayObjectContainer::removeWithEvents(DisplayObjectPtr child) {
    if (child->removingInternal()) {
        // Asked again from one of its own removal listeners: take it out now.
        int i = getChildIndex(child.get());
        if (i >= 0) detach(i);
        return child;
    }
    auto self = weak_from_this().lock();
    // Marks the removal as under way, so that a listener removing the same child again takes the
    // short path above and does not fire the events a second time.
    child->setRemovingInternal(true);
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (child->parent() == this && onStage()) child->notifyStageChange(false);
    child->setRemovingInternal(false);
    // The index is looked up only now, since listeners may have reordered the list. It is -1 when
    // one of them has already taken the child out.
    int i = getChildIndex(child.get());
    if (i >= 0) detach(i);
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) {
    if (!child || child->parent() != this) return nullptr;
    return removeWithEvents(child);
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) return nullptr;
    return removeWithEvents(children_[i]);
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren())
        throw std::out_of_range("removeChildAt: index " + std::to_string(index) + " out of range");
    return removeWithEvents(children_[index]);
}

// Both ends are inclusive and end is cut to the last index: with five children, 1..3 removes three
// and 1..99 removes four.
void DisplayObjectContainer::removeChildren(int begin, int end) {
    int n = numChildren();
    // Clearing an empty container is no error; without this line end would become -1 and the range
    // check would throw.
    if (n == 0 && begin == 0) return;
    end = std::min(end, n - 1);
    if (begin < 0 || begin > end)
        throw std::out_of_range("removeChildren: range " + std::to_string(begin) + ".." + std::to_string(end) +
                                " out of range");
    // Works on a copy, because each removal shifts the indices and listeners may remove some of
    // the others first.
    std::vector<DisplayObjectPtr> doomed(children_.begin() + begin, children_.begin() + end + 1);
    for (auto& c : doomed)
        if (c->parent() == this) removeWithEvents(c);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

// Reads the child's parent pointer first, so the child must still be alive; a stranger is turned
// away without a search.
int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    if (!child || child->parent() != this) return -1;
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObjectPtr& child, int index) {
    int from = getChildIndex(child.get());
    if (from < 0) throw std::invalid_argument("setChildIndex: not a child of this container");
    if (index < 0 || index >= numChildren())
        throw std::out_of_range("setChildIndex: index " + std::to_string(index) + " out of range");
    if (from == index) return;
    auto keep = children_[from];
    // Erasing before inserting makes index the final position: moving A to 2 in A B C D gives B C
    // A D.
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(keep));
    child->markChanged();
}

void DisplayObjectContainer::swapChildren(const DisplayObjectPtr& a, const DisplayObjectPtr& b) {
    // Both are looked up before the swap, so a stranger throws with the order unchanged.
    int ia = getChildIndex(a.get()), ib = getChildIndex(b.get());
    if (ia < 0 || ib < 0) throw std::invalid_argument("swapChildren: not a child of this container");
    std::swap(children_[ia], children_[ib]);
    a->markChanged();
    b->markChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
    for (const DisplayObject* p = o; p; p = p->parent())
        if (p == this) return true;
    return false;
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

DisplayObjectPtr DisplayObjectContainer::getChildByPath(const std::string& path) const {
    const DisplayObjectContainer* at = this;
    DisplayObjectPtr found;
    for (std::string_view part : splitViews(path, '.')) {
        if (part.empty() || !at) return nullptr;
        found = at->getChildByName(std::string(part));
        if (!found) return nullptr;
        // Null when the object found holds no children. That is fine for the last name, but a
        // further name then answers nullptr.
        at = dynamic_cast<const DisplayObjectContainer*>(found.get());
    }
    return found;
}

Rectangle DisplayObjectContainer::localBounds() const { return boundsThrough(Matrix{}); }

Rectangle DisplayObjectContainer::childBoundsThrough(const Matrix& m) const {
    Rectangle r;
    for (auto& c : children_) {
        if (c->isMask()) continue; // a mask clips, it is not content
        // The matrices are joined before measuring, so a rotated child is boxed once in the target
        // space and not boxed again from a box.
        r = r.united(c->boundsThrough(m * c->matrix()));
    }
    return r;
}

bool DisplayObjectContainer::hitTestChildren(Point local, Point global) const {
    // From the top down, so the search can stop at the uppermost child that is hit.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto& c = *it;
        if (c->isMask()) continue;
        Matrix m = c->matrix();
        // A child scaled to nothing has no inverse. The zero matrix that inverted() returns would
        // send every point to the child's origin and could report a false hit.
        if (m.determinant() == 0) continue;
        if (c->hitTestShape(m.inverted().apply(local), global)) return true;
    }
    return false;
}

void DisplayObjectContainer::notifyStageChange(bool added) {
    auto self = weak_from_this().lock();
    DisplayObject::notifyStageChange(added);
    // Parent first, then the subtree; listeners may have changed it meanwhile,
    // so only those still here (and, when added, still on the stage) hear it.
    auto snapshot = children_;
    for (auto& c : snapshot) {
        if (c->parent() != this) continue;
        if (added && !c->onStage()) continue;
        c->notifyStageChange(added);
    }
}

void DisplayObjectContainer::advanceFrame() {
    auto self = weak_from_this().lock();
    // A child added to this container during the pass is not in the copy and waits for the next
    // one; a child taken out meanwhile is skipped.
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent() == this) c->advanceFrame();
}

// Unlike addChildAt, this fires no events and does no cycle check beyond refusing the container
// itself.
void DisplayObjectContainer::attach(const DisplayObjectPtr& child, int index) {
    if (!child || child.get() == this) return;
    if (auto* old = child->parent()) {
        if (old == this) {
            auto it = std::find(children_.begin(), children_.end(), child);
            if (it != children_.end()) children_.erase(it);
        } else {
            int i = old->getChildIndex(child.get());
            if (i >= 0) old->detach(i);
        }
    }
    // Clamped after the child has left its old slot, when this list may be one shorter.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->setParentInternal(this);
    child->markMoved();
}

void DisplayObjectContainer::detach(int index) {
    if (index < 0 || index >= numChildren()) return;
    // Keeps the child alive past the erase, which may drop the last other reference.
    auto child = children_[index];
    // What the child covered on the stage is drawn again without it.
    if (child->drawnValidInternal())
        if (Stage* s = stage()) s->addChangedArea(child->drawnBoundsInternal());
    // The old rectangle has been handed over, so it must not count as still drawn.
    child->setDrawnBoundsInternal({}, false);
    children_.erase(children_.begin() + index);
    if (child->parent() == this) child->setParentInternal(nullptr);
    child->markMoved(); // drawn afresh wherever it goes next; a mask changes what it clipped
}

} // namespace rt

#pragma once
#include "rt/display/DisplayObject.h"

#include <vector>

namespace rt {

// Index arguments out of range and children that would make a cycle (the
// container itself, an ancestor of it, a stage) throw std::out_of_range and
// std::invalid_argument with a message; lookups answer nullptr or -1.
// ADDED (bubbling) and ADDED_TO_STAGE follow an insertion; REMOVED and
// REMOVED_FROM_STAGE come before the removal, while the child is still in place.
// Listeners may change the tree while these run.
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    ~DisplayObjectContainer() override;
    std::string className() const override;
    bool isContainer() const override { return true; }
    bool isInteractive() const override { return true; }

    // Adding a child that has another parent moves it; adding an own child
    // again moves it to the top (or the index).
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(const DisplayObjectPtr& child);
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren(int begin = 0, int end = 0x7fffffff);
    DisplayObjectPtr getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const; // -1 when not a child
    void setChildIndex(const DisplayObjectPtr& child, int index);
    void swapChildren(const DisplayObjectPtr& a, const DisplayObjectPtr& b);
    int numChildren() const { return static_cast<int>(children_.size()); }
    bool contains(const DisplayObject* o) const; // self or descendant
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    // Direct child by name (the first), or nullptr.
    DisplayObjectPtr getChildByName(const std::string& name) const;
    // A dotted path of names ("view.model_ui.enter_look_btn"), or nullptr.
    DisplayObjectPtr getChildByPath(const std::string& path) const;
    template <class T> std::shared_ptr<T> child(const std::string& pathOrName) const {
        return std::dynamic_pointer_cast<T>(getChildByPath(pathOrName));
    }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool tabChildren() const { return tabChildren_; }

    Rectangle localBounds() const override;
    void notifyStageChange(bool added) override;
    void advanceFrame() override;

protected:
    Rectangle childBoundsThrough(const Matrix& m) const override;
    bool hitTestChildren(Point local, Point global) const override;
    // Insertion and removal without any event (index clamped; a child with
    // another parent is taken from it silently).
    std::vector<DisplayObjectPtr>& mutableChildren() { return children_; }
    void attach(const DisplayObjectPtr& child, int index);
    void detach(int index);

private:
    void checkInsertable(const DisplayObjectPtr& child) const;
    // Runs the removal events of children_[index], then takes it out; returns
    // it, or nullptr when a listener already moved it elsewhere.
    DisplayObjectPtr removeWithEvents(DisplayObjectPtr child);
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

} // namespace rt

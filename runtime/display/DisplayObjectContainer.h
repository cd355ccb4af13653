#pragma once
#include "display/DisplayObject.h"

#include <vector>

namespace rt {

class DisplayObjectContainer : public DisplayObject {
public:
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
    // Timeline-managed insertion that skips the ADDED events' re-entrancy concerns.
    std::vector<DisplayObjectPtr>& mutableChildren() { return children_; }
    void attach(const DisplayObjectPtr& child, int index);
    void detach(int index);

private:
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

} // namespace rt

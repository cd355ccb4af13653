#pragma once
// The base of the display tree. Objects are held by std::shared_ptr; the
// parent pointer is non-owning and cleared on removal.
#include "rt/core/EventDispatcher.h"
#include "rt/display/Filters.h"
#include "rt/display/Geom.h"
#include "rt/display/InputEvents.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace rt {

class DisplayObjectContainer;
class Stage;

// Free-form values attached to an object by the game ("controller", "startX", ...).
class PropertyBag {
public:
    bool has(const std::string& k) const { return values_.count(k) != 0; }
    void set(const std::string& k, std::any v) { values_[k] = std::move(v); }
    void erase(const std::string& k) { values_.erase(k); }
    const std::any* find(const std::string& k) const {
        auto it = values_.find(k);
        return it == values_.end() ? nullptr : &it->second;
    }
    template <class T> const T* get(const std::string& k) const {
        auto* v = find(k);
        return v ? std::any_cast<T>(v) : nullptr;
    }
    template <class T> T value(const std::string& k, T fallback = T{}) const {
        auto* v = get<T>(k);
        return v ? *v : fallback;
    }
    // Flags used by timeline actions.
    bool flag(const std::string& k) const { return value<bool>(k, false); }
    void setFlag(const std::string& k, bool v) { set(k, v); }
    const std::map<std::string, std::any>& all() const { return values_; }

private:
    std::map<std::string, std::any> values_;
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Kind name used by forTypeIn-style lookups and traces ("Sprite", "MovieClip", ...,
    // or the behaviour class name bound by an art package).
    virtual std::string className() const { return className_.empty() ? "DisplayObject" : className_; }
    void setClassName(std::string n) { className_ = std::move(n); }
    // The kind and the name: "MovieClip 'play_btn'".
    std::string describe() const override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Non-finite values are ignored (they would poison every matrix below);
    // alpha is kept within [0, 1].
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v) { if (std::isfinite(v) && v != x_) x_ = v, markMoved(); }
    void setY(double v) { if (std::isfinite(v) && v != y_) y_ = v, markMoved(); }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v) { if (std::isfinite(v) && v != scaleX_) scaleX_ = v, markMoved(); }
    void setScaleY(double v) { if (std::isfinite(v) && v != scaleY_) scaleY_ = v, markMoved(); }
    double rotation() const { return rotation_; }
    void setRotation(double deg); // normalised to (-180, 180]
    double alpha() const { return alpha_; }
    void setAlpha(double a) {
        if (std::isnan(a) || std::clamp(a, 0.0, 1.0) == alpha_) return;
        alpha_ = std::clamp(a, 0.0, 1.0);
        markChanged();
    }
    bool visible() const { return visible_; }
    void setVisible(bool v) { if (v != visible_) visible_ = v, markMoved(); }

    // Size of the bounds in the parent's space; setting rescales.
    double width() const;
    double height() const;
    // Text fields resize their box instead of scaling.
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // The transform from local space to the parent's.
    Matrix matrix() const;
    // Replaces x, y, scale, rotation and skew from a matrix, so that matrix()
    // gives it back (a matrix with non-finite numbers is ignored). Skew, the
    // turn of the y axis apart from the x axis, is set only this way; the
    // other setters keep it.
    void setMatrix(const Matrix& m);
    // Local space to stage (or root) space.
    Matrix concatenatedMatrix() const;
    // Local space to the local space of `target` (nullptr: stage or root space).
    Matrix matrixTo(const DisplayObject* target) const;

    DisplayObjectContainer* parent() const { return parent_; }
    std::shared_ptr<DisplayObjectContainer> parentPtr() const;
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }
    // The topmost ancestor.
    DisplayObject* root();

    // Bounds of this object (content and children) in the space of `target`
    // (nullptr: own space; the stage or any other object otherwise).
    Rectangle getBounds(const DisplayObject* target) const;
    // Bounds of own content and children in own space.
    virtual Rectangle localBounds() const;
    // Bounds of own content only (graphics, bitmap, text), in own space.
    virtual Rectangle contentBounds() const { return {}; }

    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // The pointer position in local space.
    double mouseX() const;
    double mouseY() const;

    // Is the stage point (x, y) over this object? By drawn shape when
    // shapeFlag, else by bounds. Visibility is not considered.
    bool hitTestPoint(double x, double y, bool shapeFlag = true) const;
    // Shape hit of own content at a local point (children not included).
    virtual bool hitTestContent(Point /*local*/) const { return false; }

    // The mask clips drawing and pointer hits of this object; a mask object
    // itself is never drawn as such and never takes the pointer.
    std::shared_ptr<DisplayObject> mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> m);
    bool isMask() const { return maskOwner_ != nullptr; }
    DisplayObject* maskOwner() const { return maskOwner_; }

    const FilterList& filters() const { return filters_; }
    void setFilters(FilterList f);

    PropertyBag& props() { return props_; }
    const PropertyBag& props() const { return props_; }

    // Pointer interaction.
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }
    // Whether the object is a pointer target at all (InteractiveObject in spirit).
    virtual bool isInteractive() const { return false; }

    // Own content drawn in local space (children and effects are the renderer's).
    virtual void drawContent(cairo_t* /*cr*/) const {}
    // True for objects that hold children.
    virtual bool isContainer() const { return false; }

    // Change tracking: what was drawn of this object must be drawn again.
    // markChanged: its own drawing (content, alpha, stacking); markMoved: its
    // place on the stage and so that of its whole subtree (transform,
    // visibility, a new parent). Setters call these; subclasses call them when
    // their content changes. The stage collects the region to redraw from the
    // marks (see ChangeCollector).
    void markChanged() { noteChange(kContentChanged); }
    void markMoved() { noteChange(kMoved); }

    // Capture, target and bubble phases along the parent chain.
    bool dispatchEvent(Event& e) override;
    using EventDispatcher::dispatchEvent;

    // Called by containers; not for game code.
    void setParentInternal(DisplayObjectContainer* p) { parent_ = p; }
    // Set while a container runs this object's removal events.
    bool removingInternal() const { return removing_; }
    void setRemovingInternal(bool v) { removing_ = v; }
    virtual void notifyStageChange(bool added);
    // Ticks this object once per frame (timelines); containers recurse.
    virtual void advanceFrame() {}

    // Visits every object that has an ENTER_FRAME listener (on the stage or
    // not) in the current runtime context.
    static void broadcastEnterFrame();
    // Objects with ENTER_FRAME listeners, in the order they got their first
    // one: one list per runtime context. Entries are removed by the destructor.
    struct FrameList {
        std::vector<DisplayObject*> objects;
    };

    // Change marks and the stage rectangle this object (with its subtree) last
    // covered when drawn; kept by ChangeCollector, not for game code.
    static constexpr std::uint8_t kContentChanged = 1, kMoved = 2, kChildChanged = 4;
    std::uint8_t changeFlagsInternal() const { return changes_; }
    void clearChangeFlagsInternal() { changes_ = 0; }
    const Rectangle& drawnBoundsInternal() const { return drawn_; }
    // Grows with every change of the object or anything in its subtree (so a
    // renderer can tell whether pixels it kept of the subtree still hold).
    std::uint64_t renderSerialInternal() const { return renderSerial_; }
    bool drawnValidInternal() const { return drawnValid_; }
    void setDrawnBoundsInternal(const Rectangle& r, bool valid) { drawn_ = r, drawnValid_ = valid; }
    // Own content's drawn extent in local space (may exceed contentBounds:
    // glyphs past a text box, say).
    virtual Rectangle drawnContentBounds() const { return contentBounds(); }

    // Bounds of content and children after mapping through `m` (local space
    // to some target space), clipped by the mask.
    Rectangle boundsThrough(const Matrix& m) const;
    // Shape hit at a local point: own content or any child's, inside the mask.
    // `global` is the same point in stage space (for masks).
    bool hitTestShape(Point local, Point global) const;

protected:
    void onListenerCountChanged(const std::string& type) override;
    // The class name bound by an art package, or "" (for className overrides).
    const std::string& boundClassName() const { return className_; }
    // Children's part of boundsThrough / hitTestShape (containers).
    virtual Rectangle childBoundsThrough(const Matrix& /*m*/) const { return {}; }
    virtual bool hitTestChildren(Point /*local*/, Point /*global*/) const { return false; }

private:
    std::string className_;
    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    double skew_ = 0; // degrees
    bool visible_ = true;
    DisplayObjectContainer* parent_ = nullptr;
    std::shared_ptr<DisplayObject> mask_;
    DisplayObject* maskOwner_ = nullptr;
    FilterList filters_;
    PropertyBag props_;
    bool mouseEnabled_ = true;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    bool doubleClickEnabled_ = false;
    bool removing_ = false;
    void noteChange(std::uint8_t bits);
    std::uint8_t changes_ = kMoved; // a new object has never been drawn
    bool noting_ = false;            // masks can make marks go round: once is enough
    std::uint64_t renderSerial_ = 0;
    bool drawnValid_ = false;
    Rectangle drawn_;
    // The frame list this object is in while it has ENTER_FRAME listeners.
    std::weak_ptr<FrameList> frameList_;
    // Guards bounds and hit walks against cycles made through masks.
    mutable bool visiting_ = false;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

} // namespace rt

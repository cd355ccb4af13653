#include "rt/display/DisplayObject.h"

#include "rt/core/RuntimeContext.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rt {

namespace {

constexpr double kEpsilon = 1e-12;

// cos and sin of an angle in degrees, with quarter turns exact, so bounds of
// turned objects do not pick up noise.
Point unitOf(double deg) {
    double rad = deg * M_PI / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    if (std::fabs(cs) < kEpsilon) cs = 0;
    if (std::fabs(sn) < kEpsilon) sn = 0;
    return {cs, sn};
}

double normalisedDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r > 180) r -= 360;
    else if (r <= -180) r += 360;
    return r;
}

} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    // A list whose context has ended is gone with it.
    if (auto list = frameList_.lock()) std::erase(list->objects, this);
    if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
}

void DisplayObject::setFilters(FilterList f) {
    if (f.empty() && filters_.empty()) return;
    filters_ = std::move(f);
    markChanged();
}

void DisplayObject::noteChange(std::uint8_t bits) {
    if (noting_) return;
    noting_ = true;
    changes_ |= bits;
    ++renderSerial_;
    // What a mask covers is drawn by the object it clips.
    if (maskOwner_) maskOwner_->markChanged();
    // Ancestors up to the first one already marked learn that something below
    // changed; every ancestor counts the change.
    bool told = false;
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        ++p->renderSerial_;
        // A filter spreads a change inside it over the filter's reach; a mask
        // in a changed subtree changes what it clips.
        if (!p->filters_.empty() && !(p->changes_ & kContentChanged)) p->noteChange(kContentChanged);
        if (p->maskOwner_) p->maskOwner_->markChanged();
        if (told) continue;
        if (p->changes_ & kChildChanged) told = true;
        p->changes_ |= kChildChanged;
    }
    noting_ = false;
}

std::string DisplayObject::describe() const {
    return name_.empty() ? className() : className() + " '" + name_ + "'";
}

void DisplayObject::setRotation(double deg) {
    if (!std::isfinite(deg)) return;
    const double r = normalisedDegrees(deg);
    if (r == rotation_) return;
    rotation_ = r;
    markMoved();
}

// The x axis turned by `rotation`, the y axis by `rotation + skew`.
Matrix DisplayObject::matrix() const {
    Point x = unitOf(rotation_);
    Point y = skew_ == 0 ? x : unitOf(rotation_ + skew_);
    return {scaleX_ * x.x, scaleX_ * x.y, -scaleY_ * y.y, scaleY_ * y.x, x_, y_};
}

void DisplayObject::setMatrix(const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v)) return;
    x_ = m.tx;
    y_ = m.ty;
    double sx = std::hypot(m.a, m.b);
    double sy = std::hypot(m.c, m.d);
    // A mirrored matrix reads as a negative scaleX (art places mirrored
    // children with scaleX -1, and code tests that sign), its rotation taken
    // from the mirrored x axis.
    bool mirrored = m.determinant() < 0;
    skew_ = 0;
    if (sx > 0) {
        setRotation(mirrored ? std::atan2(-m.b, -m.a) * 180.0 / M_PI : std::atan2(m.b, m.a) * 180.0 / M_PI);
        // Whatever turns the y axis apart from the x axis is skew, kept as an angle.
        if (sy > 0) {
            double skew = normalisedDegrees(std::atan2(-m.c, m.d) * 180.0 / M_PI - rotation_);
            if (std::fabs(skew) > 1e-9) skew_ = skew;
        }
    } else if (sy > 0) {
        setRotation(std::atan2(-m.c, m.d) * 180.0 / M_PI);
    } else {
        rotation_ = 0;
    }
    scaleX_ = mirrored ? -sx : sx;
    scaleY_ = sy;
    markMoved();
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = matrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->matrix() * m;
    return m;
}

Matrix DisplayObject::matrixTo(const DisplayObject* target) const {
    if (!target) return concatenatedMatrix();
    // Along the parent chain when the target is an ancestor (or self), so no inverse is needed.
    Matrix m;
    for (const DisplayObject* p = this; p; p = p->parent_) {
        if (p == target) return m;
        m = p->matrix() * m;
    }
    return target->concatenatedMatrix().inverted() * m;
}

std::shared_ptr<DisplayObjectContainer> DisplayObject::parentPtr() const {
    if (!parent_) return nullptr;
    return std::dynamic_pointer_cast<DisplayObjectContainer>(parent_->weak_from_this().lock());
}

DisplayObject* DisplayObject::root() {
    DisplayObject* p = this;
    while (p->parent_) p = p->parent_;
    return p;
}

Stage* DisplayObject::stage() const {
    const DisplayObject* p = this;
    while (p->parent_) p = p->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(p));
}

namespace {
struct VisitGuard {
    bool& flag;
    bool entered;
    explicit VisitGuard(bool& f) : flag(f), entered(!f) { flag = true; }
    ~VisitGuard() {
        if (entered) flag = false;
    }
};
} // namespace

Rectangle DisplayObject::boundsThrough(const Matrix& m) const {
    VisitGuard guard(visiting_);
    if (!guard.entered) return {};
    Rectangle r = m.mapRect(contentBounds()).united(childBoundsThrough(m));
    if (mask_) {
        // The mask sits in its own place in the tree: bring it into our space first.
        Rectangle clip = mask_->boundsThrough(m * mask_->matrixTo(this));
        r = r.intersected(clip);
    }
    return r;
}

Rectangle DisplayObject::localBounds() const { return boundsThrough(Matrix{}); }

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
    if (!target || target == this) return localBounds();
    return boundsThrough(matrixTo(target));
}

double DisplayObject::width() const { return boundsThrough(matrix()).width; }
double DisplayObject::height() const { return boundsThrough(matrix()).height; }

// The size in the parent's space of local bounds (lw, lh) is, for a turned
// and scaled box, |sx||cos|lw + |sy||sin|lh across and |sx||sin|lw + |sy||cos|lh
// down. Setting one solves for the scale that weighs most in it, so a quarter
// turned object changes its y scale when its width is set.
void DisplayObject::setWidth(double w) {
    if (!std::isfinite(w)) return;
    w = std::max(0.0, w);
    Rectangle b = localBounds();
    double rad = rotation_ * M_PI / 180.0;
    double cs = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    if (cs >= sn) {
        if (b.width <= 0 || cs * b.width <= kEpsilon) return;
        double s = std::max(0.0, (w - std::fabs(scaleY_) * sn * b.height) / (cs * b.width));
        setScaleX(scaleX_ < 0 ? -s : s);
    } else {
        if (b.height <= 0) return;
        double s = std::max(0.0, (w - std::fabs(scaleX_) * cs * b.width) / (sn * b.height));
        setScaleY(scaleY_ < 0 ? -s : s);
    }
}

void DisplayObject::setHeight(double h) {
    if (!std::isfinite(h)) return;
    h = std::max(0.0, h);
    Rectangle b = localBounds();
    double rad = rotation_ * M_PI / 180.0;
    double cs = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    if (cs >= sn) {
        if (b.height <= 0 || cs * b.height <= kEpsilon) return;
        double s = std::max(0.0, (h - std::fabs(scaleX_) * sn * b.width) / (cs * b.height));
        setScaleY(scaleY_ < 0 ? -s : s);
    } else {
        if (b.width <= 0) return;
        double s = std::max(0.0, (h - std::fabs(scaleY_) * cs * b.height) / (sn * b.width));
        setScaleX(scaleX_ < 0 ? -s : s);
    }
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }

Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

double DisplayObject::mouseX() const {
    Stage* s = stage();
    return globalToLocal(s ? s->pointer() : Point{}).x;
}

double DisplayObject::mouseY() const {
    Stage* s = stage();
    return globalToLocal(s ? s->pointer() : Point{}).y;
}

bool DisplayObject::hitTestShape(Point local, Point global) const {
    VisitGuard guard(visiting_);
    if (!guard.entered) return false;
    if (mask_ && !mask_->hitTestPoint(global.x, global.y, true)) return false;
    return hitTestContent(local) || hitTestChildren(local, global);
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    Matrix m = concatenatedMatrix();
    if (!shapeFlag) return boundsThrough(m).contains(x, y);
    if (m.determinant() == 0) return false;
    return hitTestShape(m.inverted().apply({x, y}), {x, y});
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
    // An object cannot be clipped by itself, by one of its ancestors or by an
    // object that it clips (directly or through other masks): each would hold
    // the other alive and make bounds go round.
    for (const DisplayObject* p = this; p && m; p = p->parent_)
        if (p == m.get()) return;
    for (const DisplayObject* p = m.get(); p; p = p->mask_.get())
        if (p == this) return;
    if (mask_ == m) return;
    // An object that becomes a mask is no longer drawn as itself, and one
    // released is drawn again.
    if (mask_ && mask_->maskOwner_ == this) {
        mask_->maskOwner_ = nullptr;
        mask_->markMoved();
    }
    if (m && m->maskOwner_ && m->maskOwner_ != this) {
        m->maskOwner_->mask_.reset();
        m->maskOwner_->markChanged();
    }
    mask_ = std::move(m);
    if (mask_) {
        mask_->maskOwner_ = this;
        mask_->markMoved();
    }
    markChanged();
}

bool DisplayObject::dispatchEvent(Event& e) {
    notifyObserver(*this, e);
    // The path is fixed before any listener runs, and every object on it is
    // kept alive until the dispatch ends.
    std::vector<DisplayObject*> path;
    std::vector<std::shared_ptr<DisplayObject>> keep;
    for (DisplayObject* p = this; p; p = p->parent_) {
        path.push_back(p);
        if (auto s = p->weak_from_this().lock()) keep.push_back(std::move(s));
    }
    e.setTarget(this);
    for (std::size_t i = path.size(); i-- > 1 && !e.isPropagationStopped();) {
        e.setPhase(EventPhase::Capturing);
        e.setCurrentTarget(path[i]);
        path[i]->invokeListeners(e, true);
    }
    if (!e.isPropagationStopped()) {
        e.setPhase(EventPhase::AtTarget);
        e.setCurrentTarget(this);
        invokeListeners(e, false);
    }
    if (e.bubbles()) {
        for (std::size_t i = 1; i < path.size() && !e.isPropagationStopped(); ++i) {
            e.setPhase(EventPhase::Bubbling);
            e.setCurrentTarget(path[i]);
            path[i]->invokeListeners(e, false);
        }
    }
    e.setCurrentTarget(nullptr);
    e.setPhase(EventPhase::None);
    return !e.isPropagationStopped();
}

void DisplayObject::notifyStageChange(bool added) {
    Event e(added ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE);
    dispatchEvent(e);
}

void DisplayObject::onListenerCountChanged(const std::string& type) {
    if (type != Event::ENTER_FRAME) return;
    bool has = hasEventListener(Event::ENTER_FRAME);
    auto list = frameList_.lock();
    if (has && !list) {
        // Listening needs a context: the frames that would reach the object come from its list.
        auto& current = RuntimeContext::current("an ENTER_FRAME listener").frameList();
        current->objects.push_back(this);
        frameList_ = current;
    } else if (!has && list) {
        std::erase(list->objects, this);
        frameList_.reset();
    }
}

void DisplayObject::broadcastEnterFrame() {
    auto* context = RuntimeContext::currentOrNull();
    if (!context) return;
    auto reg = context->frameList();
    // Lock everyone first: listeners may remove listeners, objects or themselves.
    std::vector<std::shared_ptr<DisplayObject>> targets;
    targets.reserve(reg->objects.size());
    for (DisplayObject* o : reg->objects)
        if (auto s = o->weak_from_this().lock()) targets.push_back(std::move(s));
    for (auto& t : targets) {
        if (!t->hasEventListener(Event::ENTER_FRAME)) continue;
        Event e(Event::ENTER_FRAME);
        t->EventDispatcher::dispatchEvent(e);
    }
}

} // namespace rt

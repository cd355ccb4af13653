/*
 * Draws a frame around the visible art of one placed object in the boutique room, with a handle on
 * each corner and buttons for deleting or resetting it. The box stands on the object's origin, so
 * its own coordinates are distances from that origin, and both the button placement and the
 * scaling rest on this. A measured frame large enough to use sets hasFrame_, which gates the
 * handles, the buttons, the cursor and the start of a drag. Dragging a corner previews a scale on
 * the view, and only a release commits it. Clicks on the buttons leave the box as events for the
 * editor. The box is made with create, built by init and ended by destroy, after which its
 * handlers do nothing.
 */
#include "game/user_boutique/TransformBox.h"

#include "game/avatar/AvatarController.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserBoutiqueFloor.h"
#include "game/main/MainViewController.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/user_boutique/UserBoutiqueModelViewController.h"
#include "game/user_boutique/UserBoutiqueObjectViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/core/Event.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Filters.h"
#include "rt/display/InputEvents.h"
#include "rt/display/Stage.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using rt::MouseEvent;

// Rejects the NaN and infinity that a division by zero or a degenerate transform can give, before
// they reach the frame or the view's scale.
bool finite(double v) { return std::isfinite(v); }

} // namespace

// Listening needs shared_from_this, which does not work until a shared_ptr owns the box, so it
// cannot be done in the constructor. Making a box without this function leaves it deaf to its
// view.
std::shared_ptr<TransformBox> TransformBox::create(const std::shared_ptr<UserBoutiqueObjectViewController>& view,
                                                   const std::shared_ptr<rt::DisplayObjectContainer>& canvas) {
    auto box = std::make_shared<TransformBox>(view, canvas);
    box->listenOnView(view);
    return box;
}

// A null view is accepted here; ratio then keeps its default, and later measuring finds nothing to
// frame.
TransformBox::TransformBox(const std::shared_ptr<UserBoutiqueObjectViewController>& view,
                           const std::shared_ptr<rt::DisplayObjectContainer>& canvas)
    : view_(view), canvas_(canvas) {
    setName("transform_box");
    if (view) ratio = view->getRatio();
}

TransformBox::~TransformBox() {
    // A box dropped without destroy still gives the pointer back.
    if (auto stage = cursorStage_.lock()) stage->setPointerHidden(false);
    // The cursor is a child of the stage, not of the box, so it would stay on screen if it were
    // not removed here.
    if (scaleCursor)
        if (auto* p = scaleCursor->parent()) p->removeChild(scaleCursor.get());
}

void TransformBox::listenOnView(const std::shared_ptr<UserBoutiqueObjectViewController>& view) {
    std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
    if (view) {
        view->addEventListener(UserBoutiqueObjectViewController::CHANGED_POSITION, self,
                               &TransformBox::onChangedPosition);
        view->addEventListener(UserBoutiqueObjectViewController::CHANGED_BOUNDS, self, &TransformBox::onChangedBounds);
        view->addEventListener(UserBoutiqueObjectViewController::DESTROY, self, &TransformBox::onViewDestroy);
        // The frame is measured again when the art or the figure arrives.
        view->addEventListener(DecorManager::EVENT_DECOR_LOADED, self, &TransformBox::onArtArrived);
        view->addEventListener(UserBoutiqueModelViewController::AVATAR_READY, self, &TransformBox::onArtArrived);
        if (auto model = std::dynamic_pointer_cast<UserBoutiqueModelViewController>(view))
            if (auto figure = model->avatar_controller) {
                figure->addEventListener(AvatarController::ITEMS_LOADED, self, &TransformBox::onArtArrived);
                figure->addEventListener(AvatarController::FADE_IN_COMPLETE, self, &TransformBox::onArtArrived);
                // The figure is remembered so that destroy takes the listeners off this same
                // object, whatever the view's avatar_controller holds by then.
                figure_ = figure;
            }
    }
    addEventListener(rt::Event::REMOVED_FROM_STAGE, self, &TransformBox::onRemovedFromStage);
}

// The child index is the corner: 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right of
// the frame as measured. Returns null before initHandles has run and for an index out of range.
std::shared_ptr<rt::DisplayObject> TransformBox::handle(int i) const {
    if (!scalerSprite || i < 0 || i >= scalerSprite->numChildren()) return nullptr;
    return scalerSprite->getChildAt(i);
}

// Reads back the edge that positionButtonOnscreen stored on the button; a button not placed yet
// counts as BOTTOM.
int TransformBox::lineOf(const rt::DisplayObject& button) { return button.props().value<int>(LINE, BOTTOM); }

// Falls back to the view's stage while the box itself is not on one. Null when neither is, so
// callers must check.
rt::Stage* TransformBox::stageNow() const {
    if (auto* s = stage()) return s;
    if (auto v = view_.lock()) return v->stage();
    return nullptr;
}

// ---------------------------------------------------------------- building

void TransformBox::init() {
    if (destroyed_) return;
    // A repeated init only measures and draws again; a second set of handles would break the link
    // between child index and corner.
    if (!built_) initHandles();
    update();
}

void TransformBox::initHandles() {
    built_ = true;
    std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
    auto shell = MainViewController::getInstance();
    scalerSprite = std::make_shared<rt::Sprite>();
    scalerSprite->setName("scalerSprite");
    for (int i = 0; i < 4; ++i) {
        auto node = std::make_shared<rt::Sprite>();
        node->setName("handle" + std::to_string(i));
        // The square that takes the pointer: opaque black, not shown.
        auto square = std::make_shared<rt::Shape>();
        square->setName("hit_square");
        // The square is centred on the node's origin, so placing the node on a corner centres the
        // hit area there: a size of 10 would span -5 to 5 both ways.
        double half = TRANSFORM_HANDLE_SIZE / 2;
        square->graphics().beginFill(0x000000, 1);
        square->graphics().drawRect(-half, -half, TRANSFORM_HANDLE_SIZE, TRANSFORM_HANDLE_SIZE);
        square->graphics().endFill();
        square->setAlpha(0);
        node->addChild(square);
        // Missing art is only traced. The handle still takes the pointer through its square.
        if (auto art = shell ? shell->get_game_asset(HANDLE_SYMBOL) : nullptr) node->addChild(art);
        else Tracer::out("TransformBox > initHandles : no \"" + HANDLE_SYMBOL + "\" in the game assets");
        scalerSprite->addChild(node);
    }
    scalerSprite->addEventListener(MouseEvent::MOUSE_OVER, self, &TransformBox::showScaleCursor);
    // On a touch screen a press comes without a hover before it.
    scalerSprite->addEventListener(MouseEvent::MOUSE_DOWN, self, &TransformBox::startScale);
    addChild(scalerSprite);

    auto view = view_.lock();
    // Decor gets a delete button only, a model gets reset and sometimes delete. The choice is made
    // once, when the handles are built, and update does not revisit it.
    if (std::dynamic_pointer_cast<DecorViewController>(view)) {
        deleteBtn = makeButton(DELETE_SYMBOL, "delete_btn", &TransformBox::onDelete);
    } else if (std::dynamic_pointer_cast<UserBoutiqueModelViewController>(view)) {
        resetBtn = makeButton(RESET_SYMBOL, "reset_btn", &TransformBox::onReset);
        // A floor always keeps at least one placed model.
        auto editor = DecorManager::getInstance();
        auto floor = editor && editor->boutique ? editor->boutique->floor(editor->currentFloor) : nullptr;
        if (floor && floor->both_models_visible())
            deleteBtn = makeButton(DELETE_SYMBOL, "delete_btn", &TransformBox::onDelete);
    }
}

// Returns null when the symbol is not in the assets, so deleteBtn and resetBtn may be null and
// each use has to test them.
std::shared_ptr<rt::DisplayObject> TransformBox::makeButton(const std::string& symbol, const std::string& name,
                                                            void (TransformBox::*onClick)(rt::Event&)) {
    auto shell = MainViewController::getInstance();
    auto button = shell ? shell->get_game_asset(symbol) : nullptr;
    if (!button) {
        Tracer::out("TransformBox > initHandles : no \"" + symbol + "\" in the game assets");
        return nullptr;
    }
    button->setName(name);
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
    button->addEventListener(MouseEvent::CLICK, self, onClick);
    addChild(button);
    return button;
}

// ---------------------------------------------------------------- measuring and drawing

void TransformBox::update() {
    if (destroyed_) return;
    // The position comes first because drawBox measures in the box's own coordinates; measured
    // before the move, the frame would be off by the distance moved.
    updatePosition();
    drawBox();
}

// Takes two opposite corners of the art through global coordinates into the box's. The result can
// have a negative size: art from -20 to 30 in a mirrored holder gives a.x = 20 and b.x = -30, so x
// is 20 and width -50. The frame may be used only when this returns true.
bool TransformBox::getTransformVisibleBoundsForAsset(rt::Rectangle& frame) const {
    auto view = view_.lock();
    auto holder = view ? view->getAsset() : nullptr;
    if (!holder) return false;
    rt::Rectangle r = Util::getVisibleBoundingRectForAsset(holder);
    if (r.isEmpty()) return false;
    rt::Point a = globalToLocal(holder->localToGlobal({r.x, r.y}));
    rt::Point b = globalToLocal(holder->localToGlobal({r.x + r.width, r.y + r.height}));
    frame = {a.x, a.y, b.x - a.x, b.y - a.y};
    return finite(frame.x) && finite(frame.y) && finite(frame.width) && finite(frame.height);
}

void TransformBox::drawBox() {
    auto& g = graphics();
    g.clear();
    rt::Rectangle frame;
    bool measured = getTransformVisibleBoundsForAsset(frame);
    // Sizes are compared without their sign, since a mirrored view gives a negative width.
    hasFrame_ = measured && std::fabs(frame.width) >= MIN_FRAME && std::fabs(frame.height) >= MIN_FRAME;
    if (measured) transformVisibleBounds = frame;
    // Nothing to frame: no handles, no buttons, no line.
    if (scalerSprite) scalerSprite->setVisible(hasFrame_);
    for (auto* b : {deleteBtn.get(), resetBtn.get()})
        if (b) b->setVisible(hasFrame_);
    if (!hasFrame_) {
        // During a drag the cursor stays even if the frame has become too small, so the user can
        // pull the object larger again in the same gesture.
        if (scaleCursor && !isScaling) hideScaleCursor();
        return;
    }
    double x = frame.x, y = frame.y, w = frame.width, h = frame.height;
    if (scalerSprite) {
        // The order must match the handle indexes. In a mirrored frame x + w lies left of x, so
        // handle 0 is then on the right on screen.
        const rt::Point corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
        for (int i = 0; i < 4; ++i)
            if (auto node = handle(i)) {
                node->setX(corners[i].x);
                node->setY(corners[i].y);
            }
    }
    g.lineStyle(TRANSFORM_BOX_LINE_WEIGHT, TRANSFORM_BOX_LINE_COLOR);
    // The signs are taken out for the rectangle: x = 20 with w = -50 is drawn from -30 with width
    // 50.
    g.drawRect(std::min(x, x + w), std::min(y, y + h), std::fabs(w), std::fabs(h));
    drawButtons();
}

// Moves the box onto the view's origin, converted from global to canvas coordinates. Without a
// view or canvas the box stays where it is.
void TransformBox::updatePosition() {
    auto view = view_.lock();
    auto canvas = canvas_.lock();
    if (!view || !canvas) return;
    rt::Point origin = canvas->globalToLocal(view->getOrigin());
    setX(origin.x);
    setY(origin.y);
    // Where the buttons may go depends on where the view stands.
    if (hasFrame_) drawButtons();
}

// Both buttons are first put on the same spot, then pushed apart when both exist. Since positions
// are set afresh each time, repeated calls do not add up the shifts.
void TransformBox::drawButtons() {
    for (auto* b : {deleteBtn.get(), resetBtn.get()})
        if (b) positionButtonOnscreen(*b);
    if (!deleteBtn || !resetBtn) return;
    // Both buttons went through the same calculation, so the line of one tells that of the other.
    // On the bottom edge they part sideways: at x = 100 with widths of 40, delete goes to 80 and
    // reset to 120. On the other edges they part vertically.
    if (lineOf(*deleteBtn) == BOTTOM) {
        deleteBtn->setX(deleteBtn->x() - deleteBtn->width() / 2);
        resetBtn->setX(resetBtn->x() + resetBtn->width() / 2);
    } else {
        deleteBtn->setY(deleteBtn->y() - deleteBtn->height() / 2);
        resetBtn->setY(resetBtn->y() + resetBtn->height() / 2);
    }
}

void TransformBox::positionButtonOnscreen(rt::DisplayObject& button) const {
    auto first = handle(0), last = handle(3);
    if (!first || !last) return;
    // The box stands on the view's origin in room coordinates.
    const double d = DELETE_BTN_SIZE;
    // The field's limits in box coordinates, inset by half a button. With the box at x = 200, a
    // button of 30 and a field 700 wide, minX is -185 and maxX 485, which is 15 to 685 in the
    // room.
    double minX = -x() + d / 2, maxX = minX + FIELD_WIDTH - d;
    // The margin is half a button at the top but two and a half at the bottom. The field must be
    // at least three buttons high and one wide, or the clamps below would get a lower limit above
    // the upper one.
    double minY = -y() + d / 2, maxY = minY + FIELD_HEIGHT - 3 * d;
    // The edges as measured: for a mirrored view "left" is the one on the right.
    double left = first->x(), top = first->y(), right = last->x(), bottom = last->y();
    double midX = (left + right) / 2, midY = (top + bottom) / 2;
    double px = midX, py = bottom;
    int line = BOTTOM;
    // The first edge that fits wins, in the order bottom, top, left, right. With bottom = 450 and
    // maxY = 400, a top of -10 against a minY of -50 puts the button on the top edge.
    if (bottom <= maxY) {
        px = midX, py = bottom, line = BOTTOM;
    } else if (top >= minY) {
        px = midX, py = top, line = TOP;
    } else if (left >= minX) {
        px = left, py = midY, line = LEFT;
    } else if (right <= maxX) {
        px = right, py = midY, line = RIGHT;
    }
    // No side fits (a frame larger than the field): the middle of the
    // bottom edge, held inside the field like any other spot.
    button.props().set(LINE, line);
    button.setX(std::clamp(px, minX, maxX));
    button.setY(std::clamp(py, minY, maxY));
}

// ---------------------------------------------------------------- events of the view and the buttons

void TransformBox::onChangedPosition(rt::Event&) {
    if (!destroyed_) updatePosition();
}

void TransformBox::onChangedBounds(rt::Event&) {
    if (destroyed_) return;
    drawBox();
    // The ratio is taken only from a usable frame, otherwise the last one stays. A frame of 120 by
    // 80 gives 1.5.
    if (hasFrame_) ratio = std::fabs(transformVisibleBounds.width / transformVisibleBounds.height);
}

void TransformBox::onViewDestroy(rt::Event&) { destroy(); }

void TransformBox::onArtArrived(rt::Event&) {
    // Art that arrives before init needs no answer, because init measures for itself.
    if (destroyed_ || !built_) return;
    update();
}

void TransformBox::onRemovedFromStage(rt::Event& e) {
    // Only the removal of the box itself counts, not an event whose target is another object.
    if (e.target() != this) return;
    // Off the stage nothing of the box can be pointed at any more.
    if (isScaling) endGesture(false);
    if (scaleCursor) hideScaleCursor();
}

void TransformBox::onDelete(rt::Event&) {
    if (destroyed_) return;
    // The kind of view picks the event. Anything that is not a model, including a view that is
    // already gone, is sent as decor.
    sendFromButton(std::dynamic_pointer_cast<UserBoutiqueModelViewController>(view_.lock())
                       ? DecorManager::EVENT_REMOVE_MODEL
                       : DecorManager::EVENT_REMOVE_DECOR);
}

void TransformBox::onReset(rt::Event&) {
    if (!destroyed_) sendFromButton(DecorManager::EVENT_RESET_MODEL);
}

void TransformBox::sendFromButton(const std::string& type) {
    // The editor ends the box while it hears the event.
    auto keep = shared_from_this();
    rt::Event e(type);
    dispatchEvent(e);
}

// ---------------------------------------------------------------- the scale cursor

void TransformBox::showScaleCursor(MouseEvent& e) {
    if (destroyed_ || scaleCursor || !hasFrame_) return;
    auto* stage = stageNow();
    auto shell = MainViewController::getInstance();
    auto cursor = shell ? shell->get_game_asset(CURSOR_SYMBOL) : nullptr;
    if (!stage || !cursor) {
        if (!cursor) Tracer::out("TransformBox > showScaleCursor : no \"" + CURSOR_SYMBOL + "\" in the game assets");
        return;
    }
    auto stagePtr = std::static_pointer_cast<rt::Stage>(stage->shared_from_this());
    std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
    // Moves are heard on the stage, so the cursor also follows the pointer beyond the handles.
    stage->addEventListener(MouseEvent::MOUSE_MOVE, self, &TransformBox::moveScaleCursor);
    // The stage is remembered so that the pointer can be given back on it even after the box has
    // left the stage.
    cursorStage_ = stagePtr;
    stage->setPointerHidden(true);
    cursor->setName("scale_cursor");
    rt::DropShadowFilter shadow;
    shadow.distance = DROP_SHADOW_DISTANCE;
    shadow.angle = DROP_SHADOW_ANGLE;
    shadow.strength = DROP_SHADOW_STRENGTH;
    cursor->setFilters({shadow});
    // The cursor lies on top under the pointer and can take the press meant for the handle, so it
    // starts the scaling too.
    cursor->addEventListener(MouseEvent::MOUSE_DOWN, self, &TransformBox::startScale);
    scaleCursor = cursor;
    stage->addChild(cursor);
    placeCursor(e.stageX, e.stageY);
    // The hover listener is off while the cursor is shown; hideScaleCursor puts it back.
    scalerSprite->removeEventListener(MouseEvent::MOUSE_OVER, this, &TransformBox::showScaleCursor);
}

void TransformBox::moveScaleCursor(MouseEvent& e) {
    if (destroyed_ || !scaleCursor) return;
    placeCursor(e.stageX, e.stageY);
    // Between gestures the cursor goes as soon as the pointer leaves the handles. During one it
    // stays, because the pointer need not be over the corner it drags.
    if (!isScaling && (!hasFrame_ || handleAt(e.stageX, e.stageY) < 0)) hideScaleCursor();
}

void TransformBox::placeCursor(double stageX, double stageY) {
    if (!scaleCursor) return;
    scaleCursor->setX(stageX);
    scaleCursor->setY(stageY);
    // Mirrored in the top-right and bottom-left quadrants around the art's centre.
    auto view = view_.lock();
    rt::Point p = view ? view->globalToLocal({stageX, stageY}) : globalToLocal({stageX, stageY});
    // A negative product means the two coordinates differ in sign: (30, -20) mirrors the cursor,
    // (-30, -20) does not. A point on an axis gives 0 and is left unmirrored.
    scaleCursor->setScaleX(p.x * p.y < 0 ? -1 : 1);
}

// Undoes what showScaleCursor set up, and copes with the stage or the cursor being gone already.
// The cursor pointer is cleared because showScaleCursor refuses to run while it is set.
void TransformBox::hideScaleCursor() {
    if (auto stage = cursorStage_.lock()) {
        stage->removeEventListener(MouseEvent::MOUSE_MOVE, this, &TransformBox::moveScaleCursor);
        stage->setPointerHidden(false);
    }
    cursorStage_.reset();
    if (scaleCursor) {
        scaleCursor->removeEventListener(MouseEvent::MOUSE_DOWN, this, &TransformBox::startScale);
        if (auto* p = scaleCursor->parent()) p->removeChild(scaleCursor.get());
        scaleCursor.reset();
    }
    if (scalerSprite && !destroyed_) {
        std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
        scalerSprite->addEventListener(MouseEvent::MOUSE_OVER, self, &TransformBox::showScaleCursor);
    }
}

// Returns the handle under a stage point, or -1. Where handles overlap in a small frame, the
// highest index wins, which is the one added last.
int TransformBox::handleAt(double stageX, double stageY) const {
    int found = -1;
    for (int i = 0; i < 4; ++i)
        if (auto node = handle(i); node && node->hitTestPoint(stageX, stageY, true)) found = i;
    return found;
}

// ---------------------------------------------------------------- the gesture

void TransformBox::startScale(MouseEvent& e) {
    if (destroyed_ || isScaling || !hasFrame_) return;
    // The corner is found from the pointer's position, not from the event's target, since the
    // press may have come through the scale cursor.
    int i = handleAt(e.stageX, e.stageY);
    auto* stage = stageNow();
    if (i < 0 || !stage) return;
    auto node = handle(i);
    // A corner on an axis through the origin gives no aspect to keep.
    if (node->x() == 0 || node->y() == 0) return;
    // The corner is frozen for the whole gesture. drawBox moves the handles on every step, so
    // measuring against their current place would compound the scale.
    startHandleX = node->x();
    startHandleY = node->y();
    isScaling = true;
    std::weak_ptr<TransformBox> self = std::static_pointer_cast<TransformBox>(shared_from_this());
    // Move and release are heard on the stage, so the drag goes on and ends properly when the
    // pointer is off the handle.
    stage->addEventListener(MouseEvent::MOUSE_MOVE, self, &TransformBox::scaleMove);
    stage->addEventListener(MouseEvent::MOUSE_UP, self, &TransformBox::scaleRelease);
    gestureStage_ = std::static_pointer_cast<rt::Stage>(stage->shared_from_this());
}

void TransformBox::scaleMove(MouseEvent& e) {
    if (destroyed_ || !isScaling) return;
    auto view = view_.lock();
    if (!view) return;
    rt::Point m = globalToLocal({e.stageX, e.stageY});
    double mx = m.x, my = m.y;
    // The point on the pressed corner's diagonal through the pointer's
    // quadrant, at the smaller of the two normalised distances.
    double s = (mx > 0) == (my > 0) ? 1 : -1;
    // With the corner pressed at (60, 40), r is 1.5. A pointer at (90, 80) compares 60 with 80,
    // takes the first branch and gives w = 90, h = 60, a factor of 1.5 both ways. A pointer at
    // (90, 30) compares 60 with 30 and gives w = 45, h = 30, a factor of 0.75.
    double r = std::fabs(startHandleX / startHandleY);
    double w, h;
    if (std::fabs(mx / r) < std::fabs(my)) {
        w = mx;
        h = s * mx / r;
    } else {
        w = s * my * r;
        h = my;
    }
    // The horizontal factor keeps its sign and the vertical one does not, so dragging across the
    // vertical axis mirrors the object, but dragging across the horizontal one never turns it
    // upside down. For the corner (60, 40), a pointer at (-90, 80) gives -1.5 and 1.5.
    double fx = w / startHandleX;
    double fy = std::fabs(h / startHandleY);
    if (!finite(fx) || !finite(fy)) return;
    view->adjustAssetScale(fx, fy);
    drawBox();
    if (auto stage = gestureStage_.lock()) stage->updateAfterEvent();
}

// The one path that commits. Leaving the stage and destroy both end the gesture with false.
void TransformBox::scaleRelease(MouseEvent&) {
    if (destroyed_ || !isScaling) return;
    endGesture(true);
}

void TransformBox::endGesture(bool commit) {
    // Cleared before the view is touched, so a redraw set off by the calls below already treats
    // the gesture as over. The scale cursor is left alone here; the next move hides it if the
    // pointer is off the handles.
    isScaling = false;
    if (auto stage = gestureStage_.lock()) {
        stage->removeEventListener(MouseEvent::MOUSE_MOVE, this, &TransformBox::scaleMove);
        stage->removeEventListener(MouseEvent::MOUSE_UP, this, &TransformBox::scaleRelease);
    }
    gestureStage_.reset();
    auto view = view_.lock();
    // With the view gone there is no scale to settle, but the stage listeners have already been
    // taken off above.
    if (!view) return;
    // Committed, the record takes the scale shown; otherwise the view goes
    // back to the record's, so that what is shown is what is saved.
    if (commit) view->setScale();
    else view->adjustAssetScale(1, 1);
}

// ---------------------------------------------------------------- the end

void TransformBox::destroy() {
    if (destroyed_) return;
    // An unfinished drag is cancelled while the view can still be reached, so it goes back to its
    // recorded scale.
    if (isScaling) endGesture(false);
    if (scaleCursor || cursorStage_.lock()) hideScaleCursor();
    // Set only after the clean-up above. hideScaleCursor has then put the hover listener back on
    // the handles, and the block below must follow to take it off.
    destroyed_ = true;
    if (scalerSprite) {
        scalerSprite->removeEventListener(MouseEvent::MOUSE_OVER, this, &TransformBox::showScaleCursor);
        scalerSprite->removeEventListener(MouseEvent::MOUSE_DOWN, this, &TransformBox::startScale);
    }
    if (auto view = view_.lock()) {
        view->removeEventListener(UserBoutiqueObjectViewController::CHANGED_POSITION, this,
                                  &TransformBox::onChangedPosition);
        view->removeEventListener(UserBoutiqueObjectViewController::CHANGED_BOUNDS, this,
                                  &TransformBox::onChangedBounds);
        view->removeEventListener(UserBoutiqueObjectViewController::DESTROY, this, &TransformBox::onViewDestroy);
        view->removeEventListener(DecorManager::EVENT_DECOR_LOADED, this, &TransformBox::onArtArrived);
        view->removeEventListener(UserBoutiqueModelViewController::AVATAR_READY, this, &TransformBox::onArtArrived);
    }
    if (auto figure = figure_.lock()) {
        figure->removeEventListener(AvatarController::ITEMS_LOADED, this, &TransformBox::onArtArrived);
        figure->removeEventListener(AvatarController::FADE_IN_COMPLETE, this, &TransformBox::onArtArrived);
    }
    // The box is not taken out of its parent here. The buttons keep their click listeners too, but
    // onDelete and onReset return at once from now on.
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, this, &TransformBox::onRemovedFromStage);
}

} // namespace game

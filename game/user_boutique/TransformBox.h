#pragma once
// The selection frame the room editor lays over the one selected thing on
// the player's own floor: a hairline around the thing's visible pixels,
// four corner handles that scale it with its aspect kept (mirroring it when
// a handle is dragged across the centre), a scale cursor in place of the
// system pointer over the handles, and the delete and reset buttons, kept
// inside the play field.
//
// The box stands with its origin on the view's origin, in the coordinates
// of the canvas (the editor's decor layer, which shares the room's origin
// with the layer the box stands in). It reads the view's art holder at each
// measure: without a holder, or while the frame is under a pixel on either
// side, it shows nothing and starts no gesture; it measures again when the
// art or the figure arrives.
//
// A gesture follows the pointer over the whole stage and asks the window to
// show each move at once; the release commits the scale and saves it, once.
// destroy() (and the box leaving the stage) ends a hover or a gesture: the
// scale cursor goes, the system pointer comes back, every stage-wide
// listener stops, and a gesture not released leaves the view at its
// record's scale.
//
// Made with create(), put on the editor's transform layer, then init().
#include "rt/display/Geom.h"
#include "rt/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class DisplayObjectContainer;
class Event;
class MouseEvent;
class Stage;
} // namespace rt

namespace game {

class AvatarController;
class UserBoutiqueObjectViewController;

class TransformBox : public rt::Sprite {
public:
    static constexpr std::uint32_t TRANSFORM_BOX_LINE_COLOR = 0x333333;
    static constexpr double TRANSFORM_BOX_LINE_WEIGHT = 0;
    static constexpr double TRANSFORM_HANDLE_SIZE = 10;
    // The line of a button: along a horizontal edge or along a vertical one.
    static constexpr int BOTTOM = 0, TOP = 0;
    static constexpr int LEFT = 1, RIGHT = 1;
    static constexpr double DELETE_BTN_SIZE = 15;
    static constexpr double DROP_SHADOW_DISTANCE = 1, DROP_SHADOW_ANGLE = 0, DROP_SHADOW_STRENGTH = 0.5;
    // The room's play field, which the buttons stay inside.
    static constexpr double FIELD_WIDTH = 804, FIELD_HEIGHT = 555;
    // A frame under this size on either side shows no box.
    static constexpr double MIN_FRAME = 1;
    // Symbols of the game-assets package.
    static inline const std::string HANDLE_SYMBOL = "transformer_handle";
    static inline const std::string DELETE_SYMBOL = "delete_btn";
    static inline const std::string RESET_SYMBOL = "reset_btn";
    static inline const std::string CURSOR_SYMBOL = "scale_cursor";
    // The property of a button that holds its line.
    static inline const std::string LINE = "line";

    // A box for `view`, placed by `canvas`; it follows the view's moves and
    // ends with it. Nothing is drawn before init().
    static std::shared_ptr<TransformBox> create(const std::shared_ptr<UserBoutiqueObjectViewController>& view,
                                                const std::shared_ptr<rt::DisplayObjectContainer>& canvas);
    // Use create(), which also listens on the view.
    TransformBox(const std::shared_ptr<UserBoutiqueObjectViewController>& view,
                 const std::shared_ptr<rt::DisplayObjectContainer>& canvas);
    ~TransformBox() override;

    // Builds the handles and the buttons, then update().
    void init();
    // Onto the view, measured and drawn again.
    void update();
    // Detaches the box from its view and ends any hover or gesture. Nothing
    // of the box reacts afterwards.
    void destroy();
    bool destroyed() const { return destroyed_; }

    // The view framed (nullptr once it is gone).
    std::shared_ptr<UserBoutiqueObjectViewController> viewController() const { return view_.lock(); }
    // The line written on a button by its placement (BOTTOM/TOP or LEFT/RIGHT).
    static int lineOf(const rt::DisplayObject& button);
    // Whether the box shows a frame (and so takes a gesture).
    bool hasFrame() const { return hasFrame_; }
    // Handle i (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, as measured).
    std::shared_ptr<rt::DisplayObject> handle(int i) const;

    // The group of the four handles, children 0 to 3.
    std::shared_ptr<rt::Sprite> scalerSprite;
    // The scale cursor while it is shown, else nullptr.
    std::shared_ptr<rt::DisplayObject> scaleCursor;
    // Present only when the view's kind gets them.
    std::shared_ptr<rt::DisplayObject> deleteBtn, resetBtn;
    bool isScaling = false;
    // The handle pressed at the start of the gesture, in the box's coordinates.
    double startHandleX = 0, startHandleY = 0;
    // The view's ratio when the box was made; the frame's after "changedBounds".
    double ratio = 0;
    // The last measured frame in the box's coordinates (negative width when mirrored).
    rt::Rectangle transformVisibleBounds;

private:
    void listenOnView(const std::shared_ptr<UserBoutiqueObjectViewController>& view);
    void initHandles();
    std::shared_ptr<rt::DisplayObject> makeButton(const std::string& symbol, const std::string& name,
                                                  void (TransformBox::*onClick)(rt::Event&));
    // The holder's visible pixels in the box's coordinates; false without a
    // holder or visible pixels.
    bool getTransformVisibleBoundsForAsset(rt::Rectangle& frame) const;
    void drawBox();
    void updatePosition();
    void drawButtons();
    void positionButtonOnscreen(rt::DisplayObject& button) const;
    // The handle whose shape is under the stage point (the last that hits), or -1.
    int handleAt(double stageX, double stageY) const;
    rt::Stage* stageNow() const;

    void onChangedPosition(rt::Event& e);
    void onChangedBounds(rt::Event& e);
    void onViewDestroy(rt::Event& e);
    void onArtArrived(rt::Event& e);
    void onRemovedFromStage(rt::Event& e);
    void onDelete(rt::Event& e);
    void onReset(rt::Event& e);
    void sendFromButton(const std::string& type);

    void showScaleCursor(rt::MouseEvent& e);
    void moveScaleCursor(rt::MouseEvent& e);
    void placeCursor(double stageX, double stageY);
    void hideScaleCursor();
    void startScale(rt::MouseEvent& e);
    void scaleMove(rt::MouseEvent& e);
    void scaleRelease(rt::MouseEvent& e);
    // Stops following the pointer for the gesture; `commit` saves the scale shown.
    void endGesture(bool commit);

    std::weak_ptr<UserBoutiqueObjectViewController> view_;
    std::weak_ptr<rt::DisplayObjectContainer> canvas_;
    std::weak_ptr<AvatarController> figure_;
    // The stage the cursor and the gesture listen on while they run.
    std::weak_ptr<rt::Stage> cursorStage_, gestureStage_;
    bool hasFrame_ = false;
    bool destroyed_ = false;
    bool built_ = false;
};

} // namespace game

/*
 * Draws a small text box and runs it through showing, sliding and hiding as the pointer moves.
 * create() builds the label and then sets its text, because the box is sized from the label.
 * attach() registers roll listeners that call show() and hide(). show() puts the box in its layer
 * and starts an ENTER_FRAME listener, which moves it until slideFrame_ reaches SLIDE_FRAMES.
 * Listeners are keyed by this object and a name, so building the same key again removes them.
 */
#include "rt/ui/Tooltip.h"

#include "rt/display/TextField.h"

namespace rt {

namespace {
const std::string OVER_KEY = "tooltip.rollOver";
const std::string OUT_KEY = "tooltip.rollOut";
const std::string FRAME_KEY = "tooltip.slide";
} // namespace

TooltipSkin Tooltip::skin(const std::string& name) {
    // Fields a preset leaves alone keep the struct's defaults: "pink" still has bold text and 6 px
    // of padding.
    TooltipSkin s;
    if (name == "pink") {
        s.fill = 0xFF66B2;
        s.border = 0xCC0066;
        s.textColor = 0xFFFFFF;
    } else if (name == "dark") {
        s.fill = 0x222222;
        s.border = 0x000000;
        s.textColor = 0xFFFFFF;
    } else if (name == "light") {
        s.fill = 0xFFFFFF;
        s.border = 0x999999;
        s.textColor = 0x333333;
        s.bold = false;
    }
    return s;
}

TooltipH Tooltip::horizontalOf(const std::string& s) { return s == "left" ? TooltipH::Left : TooltipH::Right; }
TooltipV Tooltip::verticalOf(const std::string& s) { return s == "bottom" ? TooltipV::Bottom : TooltipV::Top; }

std::shared_ptr<Tooltip> Tooltip::create(const std::string& text, const std::string& skinName) {
    auto t = std::make_shared<Tooltip>(Key{});
    t->build(skin(skinName));
    t->setText(text);
    return t;
}

Tooltip::Tooltip(Key) {
    setName("tooltip");
    setMouseEnabled(false);
    setMouseChildren(false);
}

// destroy() can't be used here: its shared_from_this() throws once the last owner is gone.
Tooltip::~Tooltip() { detachListeners(); }

void Tooltip::build(const TooltipSkin& s) {
    skin_ = s;
    label_ = std::make_shared<TextField>();
    label_->setName("tip_txt");
    label_->setSelectable(false);
    label_->setMouseEnabled(false);
    TextFormat f;
    f.font = s.font;
    f.size = s.fontSize;
    f.bold = s.bold;
    f.color = s.textColor;
    label_->setDefaultTextFormat(f);
    label_->setAutoSize(AutoSize::Left);
    label_->setX(s.padding);
    label_->setY(s.padding);
    addChild(label_);
}

void Tooltip::setText(const std::string& text) {
    label_->setText(text);
    label_->setTextFormat(label_->defaultTextFormat());
    // Comes after the text and format are set, since the box takes its size from the label.
    redraw();
}

const std::string& Tooltip::text() const { return label_->text(); }

void Tooltip::redraw() {
    // The label sits at (padding, padding), so padding counts on both sides: a 50 px label with
    // padding 6 gives a 62 px box.
    double w = label_->boxWidth() + 2 * skin_.padding;
    double h = label_->boxHeight() + 2 * skin_.padding;
    auto& g = graphics();
    g.clear();
    g.lineStyle(1, skin_.border, 1);
    g.beginFill(skin_.fill, skin_.fillAlpha);
    g.drawRoundRect(0, 0, w, h, skin_.corner, skin_.corner);
    g.endFill();
}

void Tooltip::setOrientation(TooltipH h, TooltipV v) {
    h_ = h;
    v_ = v;
}

void Tooltip::attach(const std::shared_ptr<DisplayObject>& target, const std::shared_ptr<DisplayObject>& hover,
                     const std::shared_ptr<DisplayObjectContainer>& layer) {
    // Must run before hover_ changes, because the old listeners are found through it.
    detachListeners();
    destroyed_ = false;
    target_ = target;
    auto over = hover ? hover : target;
    hover_ = over;
    layer_ = layer;
    if (!over) return;
    // A weak pointer, so the hover clip's listeners don't keep the tooltip alive.
    std::weak_ptr<Tooltip> self = std::static_pointer_cast<Tooltip>(shared_from_this());
    over->addEventListener(MouseEvent::ROLL_OVER, ListenerId::keyed(this, OVER_KEY), [self](Event&) {
        if (auto t = self.lock()) t->show();
    });
    over->addEventListener(MouseEvent::ROLL_OUT, ListenerId::keyed(this, OUT_KEY), [self](Event&) {
        if (auto t = self.lock()) t->hide();
    });
}

Point Tooltip::restingPosition() const {
    auto target = target_.lock();
    if (!target) return rest_;
    auto layer = layer_.lock();
    const DisplayObject* space = layer ? static_cast<const DisplayObject*>(layer.get()) : target->parent();
    Rectangle b = target->getBounds(space);
    double w = label_->boxWidth() + 2 * skin_.padding;
    double h = label_->boxHeight() + 2 * skin_.padding;
    double cx = b.x + b.width / 2;
    Point p;
    // For a target at x 100, 40 wide, and a box 62 wide, the centre is 120: Right starts at 120,
    // Left at 58.
    p.x = h_ == TooltipH::Right ? cx : cx - w;
    p.y = v_ == TooltipV::Top ? b.y - skin_.gap - h : b.bottom() + skin_.gap;
    return p;
}

void Tooltip::show() {
    if (destroyed_) return;
    auto target = target_.lock();
    std::shared_ptr<DisplayObjectContainer> layer = layer_.lock();
    if (!layer && target) layer = target->parentPtr();
    if (!layer) return;
    // Fixed for the whole slide; the box doesn't follow a target that moves meanwhile.
    rest_ = restingPosition();
    showing_ = true;
    layer->addChild(shared_from_this());   // on top
    slideFrame_ = 0;
    double dir = v_ == TooltipV::Top ? 1 : -1;   // start nearer the target
    setX(rest_.x);
    setY(rest_.y + dir * SLIDE_DISTANCE);
    setAlpha(0);
    setVisible(true);
    addEventListener(Event::ENTER_FRAME, ListenerId::keyed(this, FRAME_KEY),
                     [this](Event& e) { onEnterFrame(e); });
}

void Tooltip::onEnterFrame(Event&) {
    ++slideFrame_;
    double t = static_cast<double>(slideFrame_) / SLIDE_FRAMES;
    // Fast at first, then slowing: at frame 3 of 6, t is 0.5 and eased 0.75, so 2.5 of the 10 px
    // remain and alpha is 0.75.
    double eased = 1 - (1 - t) * (1 - t);
    double dir = v_ == TooltipV::Top ? 1 : -1;
    setY(rest_.y + dir * SLIDE_DISTANCE * (1 - eased));
    setAlpha(eased);
    if (slideFrame_ >= SLIDE_FRAMES) {
        setY(rest_.y);
        setAlpha(1);
        removeEventListener(Event::ENTER_FRAME, ListenerId::keyed(this, FRAME_KEY));
    }
}

void Tooltip::hide() {
    auto keep = shared_from_this();   // the layer may hold the last reference
    removeEventListener(Event::ENTER_FRAME, ListenerId::keyed(this, FRAME_KEY));
    slideFrame_ = SLIDE_FRAMES;
    showing_ = false;
    if (auto p = parentPtr()) p->removeChild(this);
}

void Tooltip::detachListeners() {
    if (auto over = hover_.lock()) {
        over->removeEventListener(MouseEvent::ROLL_OVER, ListenerId::keyed(this, OVER_KEY));
        over->removeEventListener(MouseEvent::ROLL_OUT, ListenerId::keyed(this, OUT_KEY));
    }
    hover_.reset();
}

void Tooltip::destroy() {
    // hide() may release the layer's reference, and the members below are still used after it
    // returns.
    auto keep = shared_from_this();
    hide();
    detachListeners();
    target_.reset();
    layer_.reset();
    // Makes later show() calls do nothing until attach() clears the flag.
    destroyed_ = true;
}

} // namespace rt

/*
 * Draws a scrolling list as one sprite per item inside a masked container. Changes to the items,
 * fields or sizes go through rebuild, which makes all row sprites again, so a row got from rowAt
 * is out of date afterwards. Selection only repaints rows and scrolling only moves them.
 * rowSprites_ runs parallel to items_, and selected_ and scroll_ are indexes into both; clicks and
 * the wheel end in the same setters that code uses.
 */
#include "rt/ui/List.h"

#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace rt {

namespace {

constexpr std::uint32_t ROW_FILL = 0xFFFFFF;
constexpr std::uint32_t SELECTED_FILL = 0xFFCCE5;
constexpr std::uint32_t BORDER = 0x999999;

// any_cast matches the stored type exactly and does not turn a pointer to a derived class into one
// to its base, so each accepted pointer type needs its own line. Others count as no icon.
std::shared_ptr<DisplayObject> iconOf(const std::any& v) {
    if (auto p = std::any_cast<DisplayObjectPtr>(&v)) return *p;
    if (auto p = std::any_cast<std::shared_ptr<Sprite>>(&v)) return *p;
    if (auto p = std::any_cast<std::shared_ptr<MovieClip>>(&v)) return *p;
    if (auto p = std::any_cast<std::shared_ptr<DisplayObjectContainer>>(&v)) return *p;
    return nullptr;
}

std::string textOf(const std::any& v) {
    if (auto p = std::any_cast<std::string>(&v)) return *p;
    if (auto p = std::any_cast<const char*>(&v)) return *p ? *p : "";
    if (auto p = std::any_cast<int>(&v)) return std::to_string(*p);
    if (auto p = std::any_cast<std::int64_t>(&v)) return std::to_string(*p);
    if (auto p = std::any_cast<bool>(&v)) return *p ? "true" : "false";
    if (auto p = std::any_cast<double>(&v)) {
        char buf[32];
        // to_chars writes the shortest text that reads back as the same number, 2.5 as "2.5" and
        // 3.0 as "3", with no closing zero; the string therefore ends at r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, *p);
        return std::string(buf, r.ptr);
    }
    return "";
}

} // namespace

std::shared_ptr<List> List::create(double width, double height) {
    auto l = std::make_shared<List>(Key{});
    // The container and the mask must exist before setSize, which draws the mask and fills the
    // container.
    l->rows_ = std::make_shared<Sprite>();
    l->rows_->setName("rows");
    l->mask_ = std::make_shared<Shape>();
    l->mask_->setName("rows_mask");
    l->addChild(l->rows_);
    l->addChild(l->mask_);
    l->rows_->setMask(l->mask_);
    // The list owns this listener, so a strong pointer in it would keep the list alive for ever.
    // The row listeners do the same.
    std::weak_ptr<List> self = l;
    l->addEventListener(MouseEvent::MOUSE_WHEEL, ListenerId::keyed(l.get(), "list.wheel"), [self](Event& e) {
        if (auto list = self.lock()) list->onWheel(e);
    });
    l->setSize(width, height);
    return l;
}

List::List(Key) {}

void List::setSize(double width, double height) {
    w_ = std::max(0.0, width);
    h_ = std::max(0.0, height);
    auto& g = graphics();
    g.clear();
    g.lineStyle(1, BORDER, 1);
    g.beginFill(ROW_FILL, 1);
    g.drawRect(0, 0, w_, h_);
    g.endFill();
    auto& m = mask_->graphics();
    m.clear();
    m.beginFill(0, 1);
    m.drawRect(0, 0, w_, h_);
    m.endFill();
    rebuild();
}

void List::setDataProvider(std::vector<ListItem> items) {
    items_ = std::move(items);
    selected_ = -1;
    scroll_ = 0;
    rebuild();
}

void List::addItem(ListItem item) {
    // Appending leaves earlier indexes as they were, so selection and scroll position stay.
    items_.push_back(std::move(item));
    rebuild();
}

void List::removeAll() { setDataProvider({}); }

void List::setLabelField(std::string f) {
    labelField_ = std::move(f);
    rebuild();
}

void List::setIconField(std::string f) {
    iconField_ = std::move(f);
    rebuild();
}

void List::setRowHeight(double h) {
    // At least 1, since visibleRows divides by it.
    rowHeight_ = h > 1 ? h : 1;
    rebuild();
}

const ListItem* List::selectedItem() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return nullptr;
    // Points into items_, so it holds only until the items are next changed.
    return &items_[static_cast<std::size_t>(selected_)];
}

void List::setSelectedIndex(int index) {
    int old = selected_;
    selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    // Both the old and the new row are repainted, as the highlight is part of each row's own
    // drawing.
    if (old >= 0 && old < static_cast<int>(rowSprites_.size())) paintRow(old);
    if (selected_ >= 0) paintRow(selected_);
}

// Counts whole rows: a height of 100 holds 5 rows of 20 but 3 of 30. With 8 items and 5 visible
// rows the last scroll position is 3.
int List::visibleRows() const { return static_cast<int>(h_ / rowHeight_); }

int List::maxScrollPosition() const { return std::max(0, static_cast<int>(items_.size()) - visibleRows()); }

void List::setScrollPosition(int firstRow) {
    scroll_ = std::clamp(firstRow, 0, maxScrollPosition());
    layoutRows();
}

std::string List::labelOf(const ListItem& item) const {
    auto it = item.find(labelField_);
    return it == item.end() ? std::string() : textOf(it->second);
}

std::shared_ptr<Sprite> List::rowAt(int index) const {
    if (index < 0 || index >= static_cast<int>(rowSprites_.size())) return nullptr;
    return rowSprites_[static_cast<std::size_t>(index)];
}

void List::rebuild() {
    if (!rows_) return;
    rows_->removeChildren();
    rowSprites_.clear();
    // shared_from_this needs an owning shared_ptr, which is why create builds the list first and
    // calls setSize after.
    std::weak_ptr<List> self = std::static_pointer_cast<List>(shared_from_this());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto row = std::make_shared<Sprite>();
        row->setName("row" + std::to_string(i));
        // Clicks on the label or icon then count as clicks on the row, which has the listener.
        row->setMouseChildren(false);
        row->setButtonMode(true);
        int index = static_cast<int>(i);
        row->addEventListener(MouseEvent::CLICK, ListenerId::keyed(row.get(), "list.row"), [self, index](Event&) {
            if (auto list = self.lock()) list->onRowClick(index);
        });
        double textX = 4;
        auto iconIt = items_[i].find(iconField_);
        if (auto icon = iconIt == items_[i].end() ? nullptr : iconOf(iconIt->second)) {
            double side = std::max(1.0, rowHeight_ - 4);
            // The item's own object is scaled and placed, not a copy. Its bounds may not start at
            // 0, so they are taken off the position: in a row of 20, a 32 by 64 icon with bounds
            // from (-16, 0) gets scale 0.25, x = 2 + 4 = 6 and y = 2.
            Rectangle b = icon->getBounds(icon.get());
            double s = (b.width > 0 && b.height > 0) ? std::min(side / b.width, side / b.height) : 1;
            icon->setScaleX(s);
            icon->setScaleY(s);
            icon->setX(2 - b.x * s);
            icon->setY(2 - b.y * s);
            row->addChild(icon);
            textX = rowHeight_ + 2;
        }
        auto label = std::make_shared<TextField>();
        label->setName("label");
        label->setSelectable(false);
        TextFormat f;
        f.font = "Arial";
        f.size = 12;
        f.color = 0x333333;
        label->setDefaultTextFormat(f);
        label->setAutoSize(AutoSize::Left);
        label->setText(labelOf(items_[i]));
        label->setX(textX);
        label->setY(std::max(0.0, (rowHeight_ - label->boxHeight()) / 2));
        row->addChild(label);
        rows_->addChild(row);
        rowSprites_.push_back(row);
        paintRow(index);
    }
    // Fewer items or lower rows can leave the old position past the end.
    scroll_ = std::clamp(scroll_, 0, maxScrollPosition());
    layoutRows();
}

void List::paintRow(int index) {
    auto& row = rowSprites_[static_cast<std::size_t>(index)];
    auto& g = row->graphics();
    g.clear();
    g.beginFill(index == selected_ ? SELECTED_FILL : ROW_FILL, 1);
    g.drawRect(0, 0, w_, rowHeight_);
    g.endFill();
}

void List::layoutRows() {
    // Rows above the first one shown get a negative y and are hidden by the mask: at scroll 3 and
    // height 20, row 2 lies at -20 and row 3 at 0.
    for (std::size_t i = 0; i < rowSprites_.size(); ++i)
        rowSprites_[i]->setY((static_cast<double>(i) - scroll_) * rowHeight_);
}

void List::onRowClick(int index) {
    if (index == selected_ || index >= static_cast<int>(items_.size())) return;
    // The selection is set before the event, so listeners read the new one.
    setSelectedIndex(index);
    Event e(Event::CHANGE);
    dispatchEvent(e);
}

void List::onWheel(Event& e) {
    auto* m = dynamic_cast<MouseEvent*>(&e);
    if (!m || m->delta == 0) return;
    // One row per wheel event, whatever the size of delta; setScrollPosition stops it at both
    // ends.
    setScrollPosition(scroll_ + (m->delta > 0 ? -1 : 1));
}

} // namespace rt

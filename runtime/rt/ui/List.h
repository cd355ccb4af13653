#pragma once
// A list control: one row per item of its data provider, each showing the
// item's label field (text or a number) and, when the item has one, its
// icon field (a display object, scaled to fit the row). A click on a row
// selects it and sends Event::CHANGE (only when the selection changes; a
// selection set by code sends nothing). Rows past the list's height are
// clipped; the wheel or setScrollPosition brings them in.
#include "rt/display/Sprite.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

using ListItem = std::map<std::string, std::any>;

class List : public Sprite {
    struct Key {};

public:
    static std::shared_ptr<List> create(double width = 200, double height = 100);
    explicit List(Key);
    std::string className() const override { return "List"; }

    void setSize(double width, double height);
    double listWidth() const { return w_; }
    double listHeight() const { return h_; }

    // Replacing the items clears the selection.
    void setDataProvider(std::vector<ListItem> items);
    const std::vector<ListItem>& dataProvider() const { return items_; }
    void addItem(ListItem item);
    void removeAll();
    std::size_t length() const { return items_.size(); }

    const std::string& labelField() const { return labelField_; }
    void setLabelField(std::string f);
    const std::string& iconField() const { return iconField_; }
    void setIconField(std::string f);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);   // -1 (or out of range): none
    const ListItem* selectedItem() const;

    // The first row shown.
    int scrollPosition() const { return scroll_; }
    void setScrollPosition(int firstRow);
    int maxScrollPosition() const;
    int visibleRows() const;

    // The text shown for an item.
    std::string labelOf(const ListItem& item) const;
    // Row sprites ("row0", "row1", ...), for drivers and tests.
    std::shared_ptr<Sprite> rowAt(int index) const;

private:
    void rebuild();
    void paintRow(int index);
    void layoutRows();
    void onRowClick(int index);
    void onWheel(Event& e);

    double w_ = 200, h_ = 100;
    std::vector<ListItem> items_;
    std::string labelField_ = "label";
    std::string iconField_ = "icon";
    double rowHeight_ = 20;
    int selected_ = -1;
    int scroll_ = 0;
    std::shared_ptr<Sprite> rows_;
    std::shared_ptr<Shape> mask_;
    std::vector<std::shared_ptr<Sprite>> rowSprites_;
};

} // namespace rt

#pragma once
// Shows a BitmapData at the origin, one unit per pixel, optionally smoothed
// when scaled or turned.
#include "rt/display/BitmapData.h"
#include "rt/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false);
    ~Bitmap() override;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    std::string className() const override { return "Bitmap"; }
    std::shared_ptr<BitmapData> bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s) { if (s != smoothing_) smoothing_ = s, markChanged(); }

    Rectangle contentBounds() const override;
    bool hitTestContent(Point local) const override; // bounds of the pixels
    void drawContent(cairo_t* cr) const override;

    // While set on a context, every bitmap drawn into it is smoothed
    // (BitmapData::draw with smoothing).
    static void forceSmoothing(cairo_t* cr, bool on);
    static bool smoothingForced(cairo_t* cr);

private:
    std::shared_ptr<BitmapData> data_;
    bool smoothing_;
};

} // namespace rt

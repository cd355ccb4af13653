// libFuzzer entry: reads arbitrary bytes as an art package and, when they
// are accepted, makes an instance of every symbol and the root, walks each
// clip through its frames and draws every instance through the renderer, so
// that what validation lets through is exercised by the timeline and the
// drawing code as well.
#include "rt/art/ArtPackage.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/MovieClip.h"
#include "rt/render/Renderer.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// A small target keeps each run quick; what lies outside it is still
// transformed, clipped and (for groups and filters) bounded by the renderer.
constexpr int kSide = 96;

struct Canvas {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    rt::Renderer renderer;
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw(const rt::DisplayObject& obj) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        renderer.render(cr, obj);
        cairo_restore(cr);
        cairo_surface_flush(surface);
    }
};

void exercise(rt::MovieClip& clip, Canvas& canvas) {
    int total = clip.totalFrames();
    // Bounded: long timelines are sampled, not played frame by frame.
    int step = total > 64 ? total / 64 : 1;
    for (int f = 1; f <= total; f += step) clip.gotoAndPlay(f);
    for (int i = 0; i < 8; ++i) clip.advanceFrame();
    canvas.draw(clip);
    if (!clip.currentLabel().empty()) clip.gotoAndStop(clip.currentLabel());
    canvas.draw(clip);
}

} // namespace

// fontconfig's process-lifetime configuration (freed only by FcFini) is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A context per input: what one input registers (fonts, pixels counted) never shapes the next.
    rt::RuntimeContext runtime;
    std::string error;
    auto pkg = rt::ArtPackage::parse(data, size, "fuzz", &error);
    if (!pkg) return 0;
    static Canvas canvas;
    for (auto& name : pkg->symbolNames()) {
        auto obj = pkg->instantiate(name);
        if (!obj) continue;
        canvas.draw(*obj);
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj)) exercise(*clip, canvas);
    }
    if (auto root = pkg->root()) exercise(*root, canvas);
    return 0;
}

#pragma once
// The SDL2 window that shows the stage, stretched to the window as the
// stage's scale mode says, and maps the pointer and keys back onto it.
#include "rt/core/Loop.h"
#include "rt/display/Stage.h"
#include "rt/render/StageRenderer.h"

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

namespace app {

class Window {
public:
    Window(std::shared_ptr<rt::Stage> stage, rt::Loop& loop);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; false with a reason when no display is available.
    bool open(const std::string& title, std::string& error);
    bool isOpen() const { return window_ != nullptr; }
    // Called when the window is closed by the user.
    void onClose(std::function<void()> fn) { onClose_ = std::move(fn); }
    // Lifecycle hooks: focus gained or lost, minimised or restored.
    void onActivate(std::function<void(bool active)> fn) { onActivate_ = std::move(fn); }

    // The stage rectangle inside the window for the current scale mode.
    struct Viewport { double x, y, w, h; };
    static Viewport viewportFor(rt::StageScaleMode mode, int stageW, int stageH, int winW, int winH);

private:
    void pumpEvents();
    // Draws what changed and shows it; nothing at all when nothing changed
    // and the window needs no repaint.
    void present();
    // Right after a pointer event whose handler asked for it.
    void presentIfAsked();
    // The arrow, the hand over buttons, or no pointer.
    void updateCursor();
    rt::Point toStage(int wx, int wy) const;

    std::shared_ptr<rt::Stage> stage_;
    rt::Loop& loop_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    enum class Pointer { Unset, Arrow, Hand, Hidden } pointer_ = Pointer::Unset;
    rt::StageRenderer view_;
    bool repaint_ = true; // the window lost its picture (exposed, resized)
    std::uint64_t pump_ = 0;
    std::uint64_t frame_ = 0;
    std::function<void()> onClose_;
    std::function<void(bool)> onActivate_;
};

} // namespace app

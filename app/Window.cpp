/*
 * Shows the stage in an SDL window and feeds SDL input back to it. open() registers two callbacks
 * on the loop: pumpEvents drains the event queue, and present uploads the changed parts to one
 * texture and copies that to the window. Stage scaling is worked out in viewportFor alone, which
 * present uses for drawing and toStage for the pointer, so clicks land on what is seen. The two
 * callbacks share repaint_, which makes present show the picture again even when the stage has not
 * changed.
 */
#include "app/Window.h"

#include "rt/display/BitmapData.h"
#include "rt/display/ChangeRegion.h"

#include <SDL.h>
#include <cairo.h>

namespace app {

Window::Window(std::shared_ptr<rt::Stage> stage, rt::Loop& loop) : stage_(std::move(stage)), loop_(loop) {}

// The loop callbacks go first because both capture `this`. The SDL objects follow from the inside
// out: texture, renderer, window. Each handle is tested, as open() may have stopped half way or
// never have been called.
Window::~Window() {
    if (pump_) loop_.removePump(pump_);
    if (frame_) loop_.removeFrameHandler(frame_);
    if (arrow_) SDL_FreeCursor(arrow_);
    if (hand_) SDL_FreeCursor(hand_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    // The video subsystem is released only together with a window. When SDL_CreateWindow fails,
    // open() has already released it, and a second call here would unbalance SDL's count.
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Window::open(const std::string& title, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    int w = stage_->stageWidth(), h = stage_->stageHeight();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    // Without a usable graphics driver the software renderer still gives a picture.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        // From here on a failure leaves the window in its member, and the destructor frees it
        // along with the video subsystem.
        error = SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the next call.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The texture has the size of the stage, not of the window. SDL_RenderCopy does the scaling,
    // so a resize needs no new texture.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) {
        error = SDL_GetError();
        return false;
    }
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_StartTextInput();
    pump_ = loop_.addPump([this] { pumpEvents(); });
    frame_ = loop_.addFrameHandler(1000, [this] { present(); });
    present();
    return true;
}

// Stage sides must be positive, as they are divisors. An 800x600 stage in a 1600x900 window has sx
// 2 and sy 1.5. ShowAll takes 1.5 and gives {200, 0, 1200, 900}, with bars left and right;
// NoBorder takes 2 and gives {0, -150, 1600, 1200}, cutting off top and bottom.
Window::Viewport Window::viewportFor(rt::StageScaleMode mode, int stageW, int stageH, int winW, int winH) {
    double sx = double(winW) / stageW, sy = double(winH) / stageH;
    switch (mode) {
    case rt::StageScaleMode::ExactFit: return {0, 0, double(winW), double(winH)};
    case rt::StageScaleMode::ShowAll: {
        double s = std::min(sx, sy);
        return {(winW - stageW * s) / 2, (winH - stageH * s) / 2, stageW * s, stageH * s};
    }
    case rt::StageScaleMode::NoBorder: {
        double s = std::max(sx, sy);
        return {(winW - stageW * s) / 2, (winH - stageH * s) / 2, stageW * s, stageH * s};
    }
    case rt::StageScaleMode::NoScale: break;
    }
    // The offsets turn negative when the window is smaller than the stage, which keeps the stage's
    // middle in view.
    return {(winW - stageW) / 2.0, (winH - stageH) / 2.0, double(stageW), double(stageH)};
}

rt::Point Window::toStage(int wx, int wy) const {
    int ww = 0, wh = 0;
    // Mouse events use window units, so the window size is right here, while present() needs the
    // renderer's output in pixels. On a high-DPI display the two differ.
    SDL_GetWindowSize(window_, &ww, &wh);
    auto vp = viewportFor(stage_->scaleMode(), stage_->stageWidth(), stage_->stageHeight(), ww, wh);
    // Undoes the viewport. With an 800-wide stage shown 1200 wide from x 200, a pointer at 800
    // gives (800 - 200) * 800 / 1200 = 400. A pointer over a bar gives a point outside the stage.
    return {(wx - vp.x) * stage_->stageWidth() / vp.w, (wy - vp.y) * stage_->stageHeight() / vp.h};
}

static std::uint32_t keyCodeOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_BACKSPACE: return rt::Keyboard::BACKSPACE;
    case SDLK_TAB: return rt::Keyboard::TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return rt::Keyboard::ENTER;
    case SDLK_ESCAPE: return rt::Keyboard::ESCAPE;
    case SDLK_LEFT: return rt::Keyboard::LEFT;
    case SDLK_RIGHT: return rt::Keyboard::RIGHT;
    case SDLK_UP: return rt::Keyboard::UP;
    case SDLK_DOWN: return rt::Keyboard::DOWN;
    case SDLK_HOME: return rt::Keyboard::HOME;
    case SDLK_END: return rt::Keyboard::END;
    case SDLK_DELETE: return rt::Keyboard::DELETE_;
    case SDLK_SPACE: return rt::Keyboard::SPACE;
    default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint32_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint32_t>('0' + (k - SDLK_0));
    // 0 stands for a key without a code, and pumpEvents does not forward it.
    return 0;
}

void Window::pumpEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            // The window does not close itself: the callback decides what a close request does.
            if (onClose_) onClose_();
            break;
        case SDL_MOUSEMOTION: {
            auto p = toStage(ev.motion.x, ev.motion.y);
            stage_->pointerMove(p.x, p.y);
            // Asked after each event and not once per queue, so a handler's change can be seen
            // before the next event is handled.
            presentIfAsked();
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                auto p = toStage(ev.button.x, ev.button.y);
                stage_->pointerDown(p.x, p.y);
                presentIfAsked();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) {
                auto p = toStage(ev.button.x, ev.button.y);
                stage_->pointerUp(p.x, p.y);
                presentIfAsked();
            }
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            // The event's own x and y are scroll amounts, so the pointer's position is fetched
            // separately.
            SDL_GetMouseState(&mx, &my);
            auto p = toStage(mx, my);
            stage_->pointerWheel(p.x, p.y, ev.wheel.y);
            presentIfAsked();
            break;
        }
        case SDL_TEXTINPUT: {
            // Printable characters arrive as UTF-8 text; each becomes a key press.
            const std::string s = ev.text.text;
            for (std::size_t i = 0; i < s.size();) {
                unsigned char c = static_cast<unsigned char>(s[i]);
                // The lead byte gives the length and its low bits start the code point. For the
                // bytes C3 A9, 0xC3 >> 5 is 6, so len is 2; 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
                // gives 0xE9.
                int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
                std::uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
                for (int k = 1; k < len && i + k < s.size(); ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
                i += len;
                std::uint32_t key = rt::Keyboard::codeForChar(cp);
                // Text events have no release of their own, so the press and release are sent as a
                // pair.
                stage_->keyDown(cp, key);
                stage_->keyUp(cp, key);
            }
            break;
        }
        case SDL_KEYDOWN: {
            std::uint32_t code = keyCodeOf(ev.key.keysym.sym);
            // Printable keys come through SDL_TEXTINPUT; here only the editing and control keys.
            bool printable = ev.key.keysym.sym >= 32 && ev.key.keysym.sym < 127;
            // Without the printable test a typed letter would reach the stage twice. Space is 32
            // and so comes as text, while Delete is 127, just past the range, and is handled here.
            if (code && !printable) {
                // Enter and Backspace carry a character as well as a key code; the other keys send
                // 0.
                std::uint32_t ch = code == rt::Keyboard::ENTER ? '\r' : code == rt::Keyboard::BACKSPACE ? 8 : 0;
                stage_->keyDown(ch, code, (ev.key.keysym.mod & KMOD_SHIFT) != 0, (ev.key.keysym.mod & KMOD_CTRL) != 0);
            }
            break;
        }
        case SDL_KEYUP: {
            std::uint32_t code = keyCodeOf(ev.key.keysym.sym);
            bool printable = ev.key.keysym.sym >= 32 && ev.key.keysym.sym < 127;
            if (code && !printable) stage_->keyUp(0, code);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The texture's pixels may be gone: upload the whole picture again.
            view_.redrawAll();
            repaint_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN)
                repaint_ = true;
            // Minimising can bring both a lost focus and a minimised event, so the callback must
            // cope with the same value twice in a row.
            if (onActivate_) {
                switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: case SDL_WINDOWEVENT_RESTORED: onActivate_(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: case SDL_WINDOWEVENT_MINIMIZED: onActivate_(false); break;
                default: break;
                }
            }
            break;
        default: break;
        }
    }
    updateCursor();
    // A picture the window lost is shown again at once, not at the next change.
    if (repaint_) present();
}

void Window::presentIfAsked() {
    if (stage_->takeDrawRequest()) present();
}

void Window::updateCursor() {
    Pointer want = stage_->pointerHidden() ? Pointer::Hidden : stage_->wantsHandCursor() ? Pointer::Hand : Pointer::Arrow;
    // SDL is called only on a change. pointer_ starts as Unset, which never equals a wanted value,
    // so the first call gets through.
    if (want == pointer_) return;
    if (want == Pointer::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
    } else {
        if (pointer_ == Pointer::Hidden || pointer_ == Pointer::Unset) SDL_ShowCursor(SDL_ENABLE);
        SDL_Cursor* c = want == Pointer::Hand ? hand_ : arrow_;
        // A system cursor may have failed to load; the current shape then stays.
        if (c) SDL_SetCursor(c);
    }
    pointer_ = want;
}

void Window::present() {
    if (!window_) return;
    const rt::ChangeRegion& region = view_.update(*stage_);
    // The cursor follows objects that moved under a still pointer too.
    updateCursor();
    if (region.empty() && !repaint_) return;
    const auto& frame = view_.frame();
    // repaint_ stays set on this return, so a later call tries again.
    if (!frame) return;
    cairo_surface_t* s = frame->surface();
    const unsigned char* pixels = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Only the changed rectangles go to the texture.
    for (const auto& r : region.rects()) {
        SDL_Rect rect{int(r.x), int(r.y), int(r.width), int(r.height)};
        // The pitch is the full stride of the frame, which lets SDL step from row to row inside
        // it. With a stride of 3200, a rectangle at (10, 4) starts at byte 4 * 3200 + 10 * 4 =
        // 12840.
        SDL_UpdateTexture(texture_, &rect, pixels + std::size_t(rect.y) * std::size_t(stride) + std::size_t(rect.x) * 4,
                          stride);
    }
    int w = stage_->stageWidth(), h = stage_->stageHeight();
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    auto vp = viewportFor(stage_->scaleMode(), w, h, ww, wh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The whole window is drawn again even for a small change, because SDL does not promise to
    // keep the back buffer after a present. Clearing also paints the bars black.
    SDL_RenderClear(renderer_);
    // Adding 0.5 rounds the size, so 899.9999 becomes 900 and no thin strip is left at the edge.
    SDL_Rect dst{int(vp.x), int(vp.y), int(vp.w + 0.5), int(vp.h + 0.5)};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    repaint_ = false;
}

} // namespace app

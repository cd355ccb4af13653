#pragma once
// Pointer, keyboard and focus events.
#include "rt/core/Event.h"
#include "rt/display/Geom.h"

#include <cstdint>

namespace rt {

class DisplayObject;

class MouseEvent : public Event {
public:
    static inline const std::string MOUSE_DOWN = "mouseDown";
    static inline const std::string MOUSE_UP = "mouseUp";
    static inline const std::string CLICK = "click";
    static inline const std::string DOUBLE_CLICK = "doubleClick";
    static inline const std::string MOUSE_MOVE = "mouseMove";
    static inline const std::string MOUSE_OVER = "mouseOver";
    static inline const std::string MOUSE_OUT = "mouseOut";
    static inline const std::string ROLL_OVER = "rollOver";
    static inline const std::string ROLL_OUT = "rollOut";
    static inline const std::string MOUSE_WHEEL = "mouseWheel";
    static inline const std::string RELEASE_OUTSIDE = "releaseOutside";

    MouseEvent(std::string type, bool bubbles, double stageX_, double stageY_)
        : Event(std::move(type), bubbles), stageX(stageX_), stageY(stageY_) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<MouseEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    double stageX = 0, stageY = 0;
    // In the coordinates of the current target when read by a listener
    // (computed from stageX/stageY).
    Point local() const;
    bool buttonDown = false;
    bool shiftKey = false, ctrlKey = false, altKey = false;
    int delta = 0;
    // The object the pointer came from or goes to (over/out pairs), if any.
    DisplayObject* relatedObject = nullptr;
};

class KeyboardEvent : public Event {
public:
    static inline const std::string KEY_DOWN = "keyDown";
    static inline const std::string KEY_UP = "keyUp";
    KeyboardEvent(std::string type, std::uint32_t charCode_, std::uint32_t keyCode_)
        : Event(std::move(type), true), charCode(charCode_), keyCode(keyCode_) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<KeyboardEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    std::uint32_t charCode = 0; // Unicode code point of a typed character, 0 for others
    std::uint32_t keyCode = 0;  // Keyboard:: codes
    bool shiftKey = false, ctrlKey = false, altKey = false;
};

struct Keyboard {
    static constexpr std::uint32_t BACKSPACE = 8, TAB = 9, ENTER = 13, SHIFT = 16, CONTROL = 17, ESCAPE = 27,
                                   SPACE = 32, END = 35, HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40,
                                   DELETE_ = 46;
    // The key code a typed character carries: letters, digits, space and
    // enter have their own; punctuation and the rest carry 0 (a code like 37
    // would read as an arrow key).
    static constexpr std::uint32_t codeForChar(std::uint32_t cp) {
        if (cp == '\n' || cp == '\r') return ENTER;
        if (cp == ' ') return SPACE;
        if (cp >= 'a' && cp <= 'z') return cp - 'a' + 'A';
        if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) return cp;
        return 0;
    }
};

class FocusEvent : public Event {
public:
    static inline const std::string FOCUS_IN = "focusIn";
    static inline const std::string FOCUS_OUT = "focusOut";
    FocusEvent(std::string type, DisplayObject* related) : Event(std::move(type), true), relatedObject(related) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<FocusEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    DisplayObject* relatedObject = nullptr;
};

class TextEvent : public Event {
public:
    static inline const std::string TEXT_INPUT = "textInput";
    static inline const std::string LINK = "link";
    TextEvent(std::string type, std::string text_) : Event(std::move(type), true), text(std::move(text_)) {}
    std::string text;
};

} // namespace rt

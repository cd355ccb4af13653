#pragma once
// Small operations every screen uses: buttons made from art clips (off,
// over, down and on states), hover tips and sliding tooltips, fades,
// fitting a display object into a box, the visible part of a piece of art,
// nested clips, list and function operations, text operations and address
// operations. No instances: the only class-wide state is the tooltip
// component's class, set once the game-assets package has arrived.
//
// What the operations record on a display object (button_bg, selectable,
// startX, startY, tip, tooltip, tooltip_index, tooltipN) lives in its
// property bag. Listeners hold the objects they act on weakly, so a button
// or a tip never keeps itself alive through its own listeners.
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/Geom.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt {
class MovieClip;
class TextField;
class Tooltip;
class ArtPackage;
struct TextFormat;
} // namespace rt

namespace game {

class Util {
public:
    // Makes a sliding tooltip with a text and one of the component's skins.
    using TooltipFactory = std::function<std::shared_ptr<rt::Tooltip>(const std::string& text, const std::string& skin)>;
    // Unset until the game-assets package has brought the component.
    static inline TooltipFactory tooltipClass;
    // The component's fourth ready-made skin, the one every game tooltip uses.
    static inline const std::string TOOLTIP_SKIN = "light";

    // --- buttons ---
    static void setupButton(const std::shared_ptr<rt::MovieClip>& button,
                            std::shared_ptr<rt::MovieClip> frames = nullptr, bool selectable = true);
    static void enable_button(const std::shared_ptr<rt::DisplayObject>& button);
    static void disable_button(const std::shared_ptr<rt::DisplayObject>& button);
    static void simpleButton(const std::shared_ptr<rt::DisplayObject>& clip, std::function<void()> handler,
                             bool weak = true);

    // --- tips ---
    static void simpleRolloverTip(const std::shared_ptr<rt::DisplayObject>& clip,
                                  const std::shared_ptr<rt::DisplayObject>& tip);
    static void clearSimpleRolloverTip(const std::shared_ptr<rt::DisplayObject>& clip);
    static void hideTips(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    static void create_tooltip(const std::string& text, const std::shared_ptr<rt::DisplayObject>& target,
                               const std::string& horizontal = "left", const std::string& vertical = "bottom",
                               std::shared_ptr<rt::DisplayObject> hover = nullptr);
    static void remove_tooltip(const std::shared_ptr<rt::DisplayObject>& clip);

    // --- display objects ---
    static void fadeIn(const std::shared_ptr<rt::DisplayObject>& object);
    static void fadeOut(const std::shared_ptr<rt::DisplayObject>& element);
    static void scaleAndCenterDisplayObject(const std::shared_ptr<rt::DisplayObject>& object, double boxWidth,
                                            double boxHeight);
    // The rectangle of the object's visible pixels, in its own coordinates.
    static rt::Rectangle getVisibleBoundingRectForAsset(const std::shared_ptr<rt::DisplayObject>& object);
    static void removeChildren(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    static void stopClip(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    static void playNestedClips(const std::shared_ptr<rt::DisplayObjectContainer>& container);
    static void forTypeIn(const std::shared_ptr<rt::DisplayObjectContainer>& container, const std::string& className,
                          const std::function<void(const std::shared_ptr<rt::DisplayObject>&)>& fn);

    // --- text ---
    static void verticallyCenterText(const std::shared_ptr<rt::TextField>& field);
    static void setDefaultTextFormat(const std::shared_ptr<rt::TextField>& field, const rt::TextFormat& format);
    // Each direct text-field child takes the record's value under its name with "_text" removed.
    static void setTextFromData(const std::shared_ptr<rt::DisplayObjectContainer>& container,
                                const std::map<std::string, std::string>& record);

    // --- lists and functions ---
    // Removes, in place, the first element equal to `match`.
    template <class T, class M> static void remove(std::vector<T>& a, const M& match) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (*it == match) {
                a.erase(it);
                return;
            }
    }
    // Removes the first element whose field (read by `prop`, as text) equals
    // `match`; a number and its text form are the same.
    template <class T, class Prop> static void remove(std::vector<T>& a, const std::string& match, Prop prop) {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (sameKey(prop(*it), match)) {
                a.erase(it);
                return;
            }
    }
    // Key -> element, in order, a later duplicate winning.
    template <class T, class Prop> static std::map<std::string, T> make_lookup(const std::vector<T>& a, Prop prop) {
        std::map<std::string, T> out;
        for (const auto& e : a) out[keyText(prop(e))] = e;
        return out;
    }
    // Key -> true.
    template <class T, class Prop>
    static std::map<std::string, bool> make_flag_lookup(const std::vector<T>& a, Prop prop) {
        std::map<std::string, bool> out;
        for (const auto& e : a) out[keyText(prop(e))] = true;
        return out;
    }
    // For each record of b whose key matches a record of a, `copy(aRecord, bRecord)`.
    template <class A, class B, class KeyA, class KeyB, class Copy>
    static void merge(std::vector<A>& a, const std::vector<B>& b, KeyA keyA, KeyB keyB, Copy copy) {
        std::map<std::string, A*> lookup;
        for (auto& e : a) lookup[keyText(keyA(e))] = &e;
        for (const auto& r : b) {
            auto it = lookup.find(keyText(keyB(r)));
            if (it != lookup.end()) copy(*it->second, r);
        }
    }
    template <class T> static const T& random_item(const std::vector<T>& list) {
        if (list.empty()) throw std::out_of_range("random_item of an empty list");
        std::size_t i = std::size_t(random() * double(list.size()));
        return list[std::min(i, list.size() - 1)];
    }
    static double random_between(double low, double high, bool whole = false);
    // A function calling `func` with its own arguments followed by the fixed ones.
    template <class F, class... Fixed> static auto partial(F func, Fixed... fixed) {
        return [func, fixed...](auto&&... args) { return func(std::forward<decltype(args)>(args)..., fixed...); };
    }
    template <class F> static auto negate(F func) {
        return [func](auto&&... args) { return !func(std::forward<decltype(args)>(args)...); };
    }
    template <class T> static std::vector<T> asArray(const std::vector<T>& list, std::size_t start = 0) {
        if (start >= list.size()) return {};
        return std::vector<T>(list.begin() + std::ptrdiff_t(start), list.end());
    }

    // --- addresses ---
    // The address as it stands: a secure address stays secure. (Kept for the
    // callers that ask for it; nothing is turned from https into http.)
    static std::string url_with_http(const std::string& address);
    // The address, "?" and the run's start time, so a changed file is fetched anew.
    static std::string fresh_url(const std::string& address);
    // Every occurrence replaced; throws std::invalid_argument when `text` lacks `search`.
    static std::string replace(const std::string& search, const std::string& replacement, const std::string& text);
    static void open_url(const std::string& url, const std::string& window = "_blank");
    // Loads the art package at the address with a loader of its own and hands
    // it to `callback`; a failed load only writes a trace line.
    static void get_app_domain(const std::string& url,
                               std::function<void(std::shared_ptr<const rt::ArtPackage>)> callback);

    // A number and its text form give the same key ("7", "7.0" and 7 -> "7").
    static std::string keyText(const std::string& s);
    static std::string keyText(double v);
    static std::string keyText(long long v) { return std::to_string(v); }
    static std::string keyText(long v) { return std::to_string(v); }
    static std::string keyText(int v) { return std::to_string(v); }
    static bool sameKey(const std::string& a, const std::string& b) { return keyText(a) == keyText(b); }
    template <class N, class = std::enable_if_t<std::is_arithmetic_v<N>>>
    static bool sameKey(N a, const std::string& b) { return keyText(a) == keyText(b); }

private:
    static double random();
    static void nested(const std::shared_ptr<rt::DisplayObjectContainer>& container, bool play);
};

} // namespace game

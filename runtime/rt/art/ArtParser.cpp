/*
 * Turns the bytes of a package into an ArtContents, or throws an ArtError, with the path of the
 * offending member where there is one. parse() checks the file size and the nesting depth, has
 * readDocument() build the JSON tree while refusing repeated members, then walks that tree with
 * Obj, which refuses members outside an allowed list and values of the wrong type or range. The
 * read functions build on one another: symbols read frame runs, which read placements and actions.
 * Package-wide limits are added up in parse() as symbols come in.
 */
#include "rt/art/ArtParser.h"

#include "rt/art/ArtError.h"
#include "rt/art/ArtLimits.h"
#include "rt/art/Base64.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>

namespace rt {

using nlohmann::json;

namespace {

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

std::string typeName(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a Boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "an unknown value";
    }
}

// Typed access to the members of one JSON object, with its path for errors
// and a refusal of members the format does not define.
class Obj {
public:
    // Refuses unknown members up front, so a misspelt optional member is an error instead of a
    // silent default. The object is held by reference, so the document must outlive the Obj.
    Obj(const json& j, std::string path, std::initializer_list<const char*> allowed) : j_(j), path_(std::move(path)) {
        if (!j.is_object()) throw ArtError(path_, "expected an object, found " + typeName(j));
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (const char* a : allowed) known = known || k == a;
            if (!known) throw ArtError(path_, "unknown member " + inQuotes(k));
        }
    }
    const std::string& path() const { return path_; }
    std::string at(const std::string& k) const { return path_.empty() ? k : path_ + "." + k; }
    bool has(const char* k) const { return j_.contains(k); }
    const json& raw(const char* k) const { return j_.at(k); }

    // Absence alone brings the fallback: a null counts as present and is refused for its type. A
    // present but empty string passes even when required, so name() is the one to use where
    // emptiness matters. The length cap is in bytes, and base64 text read by bytes() falls under
    // it too.
    std::string str(const char* k, const std::string& fallback = "", bool required = false) const {
        if (!has(k)) {
            if (required) throw ArtError(path_, "missing member " + inQuotes(k));
            return fallback;
        }
        auto& v = j_.at(k);
        if (!v.is_string()) throw ArtError(at(k), "expected a string, found " + typeName(v));
        auto s = v.get<std::string>();
        if (s.size() > ArtLimits::MAX_TEXT_LENGTH) throw ArtError(at(k), "string too long");
        return s;
    }
    // For a required name, missing and empty are both errors; for an optional one, both come back
    // as an empty string.
    std::string name(const char* k, bool required) const {
        auto s = str(k, "", required);
        checkName(s, at(k), required);
        return s;
    }
    bool boolean(const char* k, bool fallback) const {
        if (!has(k)) return fallback;
        auto& v = j_.at(k);
        if (!v.is_boolean()) throw ArtError(at(k), "expected a Boolean, found " + typeName(v));
        return v.get<bool>();
    }
    double number(const char* k, double fallback, double lo, double hi, bool required = false) const {
        if (!has(k)) {
            if (required) throw ArtError(path_, "missing member " + inQuotes(k));
            return fallback;
        }
        return numberValue(j_.at(k), at(k), lo, hi);
    }
    // Takes JSON integers alone: 3 passes, while 3.0 is a float to the library and is refused. hi
    // must not be negative, since it is compared as unsigned below.
    int integer(const char* k, int fallback, int lo, int hi, bool required = false) const {
        if (!has(k)) {
            if (required) throw ArtError(path_, "missing member " + inQuotes(k));
            return fallback;
        }
        auto& v = j_.at(k);
        if (!v.is_number_integer()) throw ArtError(at(k), "expected an integer, found " + typeName(v));
        // The library keeps parsed non-negative integers as unsigned, so these are compared with
        // hi before any cast to signed. Read as signed first, 18446744073709551615 would turn into
        // -1 and be judged as a small number.
        bool inRange = v.is_number_unsigned()
                           ? v.get<std::uint64_t>() <= std::uint64_t(hi) && std::int64_t(v.get<std::uint64_t>()) >= lo
                           : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
        if (!inRange) throw ArtError(at(k), "out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
        return int(v.get<std::int64_t>());
    }
    std::uint32_t color(const char* k, std::uint32_t fallback) const {
        if (!has(k)) return fallback;
        return colorValue(j_.at(k), at(k));
    }
    // A missing array gives a static empty one, so callers loop without a test. Otherwise the
    // reference points into the document, which must outlive it. The size is checked before any
    // entry is read, so it also bounds what callers reserve.
    const json& array(const char* k, std::size_t maxSize, bool required = false) const {
        static const json empty = json::array();
        if (!has(k)) {
            if (required) throw ArtError(path_, "missing member " + inQuotes(k));
            return empty;
        }
        auto& v = j_.at(k);
        if (!v.is_array()) throw ArtError(at(k), "expected an array, found " + typeName(v));
        if (v.size() > maxSize) throw ArtError(at(k), "too many entries (" + std::to_string(v.size()) + ", at most " +
                                                          std::to_string(maxSize) + ")");
        return v;
    }
    // The member is required here; a caller with an optional one asks has() first. The size limit
    // applies to the decoded bytes.
    std::vector<std::uint8_t> bytes(const char* k, std::size_t maxSize) const {
        auto text = str(k, "", true);
        std::vector<std::uint8_t> out;
        std::string why;
        if (!Base64::decode(text, out, &why)) throw ArtError(at(k), "bad base64: " + why);
        if (out.empty()) throw ArtError(at(k), "no data");
        if (out.size() > maxSize) throw ArtError(at(k), "too large");
        return out;
    }

    static double numberValue(const json& v, const std::string& path, double lo, double hi) {
        if (!v.is_number()) throw ArtError(path, "expected a number, found " + typeName(v));
        double d = v.get<double>();
        // Before the range test, because a NaN would make both comparisons false and slip through.
        if (!std::isfinite(d)) throw ArtError(path, "not a finite number");
        if (d < lo || d > hi) throw ArtError(path, "out of range");
        return d;
    }
    // Takes 0 to 0xFFFFFF as an integer, or exactly six hex digits after a '#', in upper or lower
    // case. Digits are shifted in four bits at a time, the first ending up highest: "#00FF80"
    // gives 0x00FF80, which is 65408.
    static std::uint32_t colorValue(const json& v, const std::string& path) {
        if (v.is_number_integer()) {
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 0xFFFFFF
                                       : (v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 0xFFFFFF))
                throw ArtError(path, "colour out of range");
            return std::uint32_t(v.get<std::int64_t>());
        }
        if (!v.is_string()) throw ArtError(path, "expected a colour (\"#RRGGBB\" or an integer), found " + typeName(v));
        auto s = v.get<std::string>();
        if (s.size() != 7 || s[0] != '#') throw ArtError(path, "expected a colour \"#RRGGBB\", found " + inQuotes(s));
        std::uint32_t c = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            char h = s[i];
            int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                  : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
            if (d < 0) throw ArtError(path, "expected a colour \"#RRGGBB\", found " + inQuotes(s));
            c = (c << 4) | std::uint32_t(d);
        }
        return c;
    }
    static void checkName(const std::string& s, const std::string& path, bool required) {
        if (s.empty()) {
            if (required) throw ArtError(path, "empty name");
            return;
        }
        if (s.size() > ArtLimits::MAX_NAME_LENGTH) throw ArtError(path, "name too long");
        // unsigned char matters: UTF-8 bytes from 0x80 up would be negative as signed char and be
        // taken for control characters.
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7F) throw ArtError(path, "control character in name");
    }

private:
    const json& j_;
    std::string path_;
};

std::string indexed(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

constexpr double kBig = ArtLimits::MAX_COORDINATE;

Matrix readMatrixArray(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 6) throw ArtError(path, "expected a matrix [a, b, c, d, tx, ty]");
    double m[6];
    for (std::size_t i = 0; i < 6; ++i) m[i] = Obj::numberValue(v[i], indexed(path, i), -kBig, kBig);
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

// x/y/scale/rotation, or a full matrix; not both.
Matrix readTransform(const Obj& o) {
    // Presence counts, not value: an x of 0 beside a matrix is refused as well.
    bool parts = o.has("x") || o.has("y") || o.has("scaleX") || o.has("scaleY") || o.has("rotation");
    if (o.has("matrix")) {
        if (parts) throw ArtError(o.path(), "give either 'matrix' or x/y/scaleX/scaleY/rotation, not both");
        return readMatrixArray(o.raw("matrix"), o.at("matrix"));
    }
    double x = o.number("x", 0, -kBig, kBig), y = o.number("y", 0, -kBig, kBig);
    double sx = o.number("scaleX", 1, -kBig, kBig), sy = o.number("scaleY", 1, -kBig, kBig);
    double rot = o.number("rotation", 0, -kBig, kBig);
    // x and y go in after the product, so they are neither scaled nor turned: x 10 with scaleX 2
    // still gives tx 10. With none of the members given, this is rotation 0 and scale 1 at the
    // origin.
    Matrix m = Matrix::rotationDeg(rot) * Matrix::scaling(sx, sy);
    m.tx = x;
    m.ty = y;
    return m;
}

// The op is checked by hand first, since it decides which members may be allowed. Each branch then
// builds an Obj with its own list, so a radius on a lineTo is an error rather than ignored.
ArtGraphicsCommand readCommand(const json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("op") || !j.at("op").is_string())
        throw ArtError(path, "expected a drawing command with a string 'op'");
    auto op = j.at("op").get<std::string>();
    ArtGraphicsCommand c;
    using Op = ArtGraphicsCommand::Op;
    // Reads the named members into v in the order given, all of them required. applyGraphics() in
    // ArtPackage.cpp relies on that order: for curveTo the control point is v[0], v[1] and the end
    // point v[2], v[3]. The names must not outnumber the slots of v.
    auto coords = [&](std::initializer_list<const char*> names, std::initializer_list<const char*> allowed) {
        Obj o(j, path, allowed);
        int i = 0;
        for (const char* n : names) c.v[i++] = o.number(n, 0, -kBig, kBig, true);
        return o;
    };
    if (op == "beginFill") {
        Obj o(j, path, {"op", "color", "alpha"});
        c.op = Op::BeginFill;
        c.color = o.color("color", 0);
        c.alpha = o.number("alpha", 1, 0, 1);
    } else if (op == "beginBitmapFill") {
        Obj o(j, path, {"op", "bitmap", "matrix", "repeat", "smooth"});
        c.op = Op::BeginBitmapFill;
        c.bitmap = o.name("bitmap", true);
        if (o.has("matrix")) c.matrix = readMatrixArray(o.raw("matrix"), o.at("matrix"));
        c.repeat = o.boolean("repeat", true);
        c.smooth = o.boolean("smooth", false);
    } else if (op == "endFill") {
        Obj o(j, path, {"op"});
        c.op = Op::EndFill;
    } else if (op == "lineStyle") {
        Obj o(j, path, {"op", "thickness", "color", "alpha"});
        c.op = Op::LineStyle;
        c.v[0] = o.number("thickness", 0, 0, 255);
        c.color = o.color("color", 0);
        c.alpha = o.number("alpha", 1, 0, 1);
    } else if (op == "lineStyleNone") {
        Obj o(j, path, {"op"});
        c.op = Op::LineStyleNone;
    } else if (op == "moveTo" || op == "lineTo") {
        coords({"x", "y"}, {"op", "x", "y"});
        c.op = op == "moveTo" ? Op::MoveTo : Op::LineTo;
    } else if (op == "curveTo") {
        coords({"cx", "cy", "x", "y"}, {"op", "cx", "cy", "x", "y"});
        c.op = Op::CurveTo;
    } else if (op == "cubicTo") {
        coords({"c1x", "c1y", "c2x", "c2y", "x", "y"}, {"op", "c1x", "c1y", "c2x", "c2y", "x", "y"});
        c.op = Op::CubicTo;
    } else if (op == "rect" || op == "ellipse") {
        coords({"x", "y", "width", "height"}, {"op", "x", "y", "width", "height"});
        c.op = op == "rect" ? Op::Rect : Op::Ellipse;
    } else if (op == "roundRect") {
        coords({"x", "y", "width", "height", "ellipseWidth", "ellipseHeight"},
               {"op", "x", "y", "width", "height", "ellipseWidth", "ellipseHeight"});
        c.op = Op::RoundRect;
    } else if (op == "circle") {
        coords({"x", "y", "radius"}, {"op", "x", "y", "radius"});
        c.op = Op::Circle;
        // coords() allows negative values, so the radius needs a test of its own.
        if (c.v[2] < 0) throw ArtError(path, "negative radius");
    } else {
        throw ArtError(path + ".op", "unknown drawing command " + inQuotes(op));
    }
    return c;
}

std::vector<ArtGraphicsCommand> readGraphics(const Obj& o) {
    std::vector<ArtGraphicsCommand> out;
    auto& arr = o.array("graphics", ArtLimits::MAX_GRAPHICS_COMMANDS);
    out.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) out.push_back(readCommand(arr[i], indexed(o.at("graphics"), i)));
    return out;
}

// Checks members twice: Obj refuses those no action has, then forbid() refuses those that belong
// to another kind, such as an event on a stop. 'if' and 'ifValue' are in none of the forbid lists
// and so go with any action.
FrameAction readAction(const json& j, const std::string& path) {
    Obj o(j, path, {"do", "frame", "label", "event", "bubbles", "flag", "value", "if", "ifValue"});
    auto what = o.str("do", "", true);
    FrameAction a;
    using K = FrameAction::Kind;
    auto forbid = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (o.has(n)) throw ArtError(o.at(n), "not a member of a '" + what + "' action");
    };
    if (what == "stop" || what == "play") {
        a.kind = what == "stop" ? K::Stop : K::Play;
        forbid({"frame", "label", "event", "bubbles", "flag", "value"});
    } else if (what == "gotoAndStop" || what == "gotoAndPlay") {
        a.kind = what == "gotoAndStop" ? K::GotoAndStop : K::GotoAndPlay;
        forbid({"event", "bubbles", "flag", "value"});
        if (o.has("frame") == o.has("label")) throw ArtError(path, "a goto needs exactly one of 'frame' and 'label'");
        // Frames count from 1, so a goto by label leaves frame at 0.
        a.frame = o.integer("frame", 0, 1, ArtLimits::MAX_FRAMES);
        a.label = o.name("label", false);
        // name() lets an empty optional label through, which would leave the goto without a
        // target.
        if (o.has("label") && a.label.empty()) throw ArtError(o.at("label"), "empty label");
    } else if (what == "dispatch") {
        a.kind = K::Dispatch;
        forbid({"frame", "label", "flag", "value"});
        a.event = o.name("event", true);
        a.bubbles = o.boolean("bubbles", false);
    } else if (what == "setFlag") {
        a.kind = K::SetFlag;
        forbid({"frame", "label", "event", "bubbles"});
        a.flag = o.name("flag", true);
        a.value = o.boolean("value", true);
    } else {
        throw ArtError(o.at("do"), "unknown action " + inQuotes(what));
    }
    a.ifFlag = o.name("if", false);
    // Tested by the name's content, so an empty 'if' counts as none and makes 'ifValue' an error
    // too.
    if (o.has("ifValue") && a.ifFlag.empty()) throw ArtError(o.at("ifValue"), "'ifValue' without 'if'");
    a.ifValue = o.boolean("ifValue", true);
    return a;
}

ArtPlacement readPlacement(const json& j, const std::string& path, std::size_t index) {
    Obj o(j, path, {"key", "name", "symbol", "matrix", "x", "y", "scaleX", "scaleY", "rotation", "alpha", "visible"});
    ArtPlacement p;
    p.symbol = o.name("symbol", true);
    p.name = o.name("name", false);
    p.key = o.name("key", false);
    // The key is made up from the child's name or index and its symbol: an unnamed "star" at index
    // 2 gets "#2:star", one named "hat" gets "hat:star". An unnamed child thus changes its key
    // when its index changes, and two children with the same name and symbol need keys of their
    // own, as readFrameRun() refuses repeats.
    if (p.key.empty())
        p.key = (p.name.empty() ? "#" + std::to_string(index) : p.name) + ":" + p.symbol;
    p.matrix = readTransform(o);
    p.alpha = o.number("alpha", 1, 0, 1);
    p.visible = o.boolean("visible", true);
    return p;
}

ArtFrameRun readFrameRun(const json& j, const std::string& path) {
    Obj o(j, path, {"span", "label", "children", "actions", "sound"});
    ArtFrameRun r;
    r.span = o.integer("span", 1, 1, ArtLimits::MAX_FRAMES);
    r.label = o.name("label", false);
    r.sound = o.name("sound", false);
    auto& kids = o.array("children", ArtLimits::MAX_CHILDREN_PER_FRAME);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        auto p = readPlacement(kids[i], indexed(o.at("children"), i), i);
        // insert() reports false for a key already there. Made-up keys are tested too, so a given
        // key may clash with one.
        if (!keys.insert(p.key).second)
            throw ArtError(indexed(o.at("children"), i), "duplicate child key " + inQuotes(p.key));
        r.children.push_back(std::move(p));
    }
    auto& acts = o.array("actions", ArtLimits::MAX_ACTIONS_PER_FRAME);
    for (std::size_t i = 0; i < acts.size(); ++i) r.actions.push_back(readAction(acts[i], indexed(o.at("actions"), i)));
    return r;
}

AutoSize readAutoSize(const std::string& s, const std::string& path) {
    if (s == "none") return AutoSize::None;
    if (s == "left") return AutoSize::Left;
    if (s == "center") return AutoSize::Center;
    if (s == "right") return AutoSize::Right;
    throw ArtError(path, "expected none, left, center or right, found " + inQuotes(s));
}

TextAlign readAlign(const std::string& s, const std::string& path) {
    if (s == "left") return TextAlign::Left;
    if (s == "center") return TextAlign::Center;
    if (s == "right") return TextAlign::Right;
    if (s == "justify") return TextAlign::Justify;
    throw ArtError(path, "expected left, center, right or justify, found " + inQuotes(s));
}

// Format members and autoSize are set where the document has them, so the defaults of ArtTextDef
// hold otherwise, and the fallbacks passed inside those guarded calls never come into play. Width,
// height, the wrapping and selection switches and maxChars are read unguarded, and there the
// fallback counts: a field without a width is 100 wide.
ArtTextDef readText(const Obj& o) {
    ArtTextDef t;
    if (o.has("text") && o.has("html")) throw ArtError(o.path(), "give either 'text' or 'html', not both");
    t.html = o.has("html");
    t.text = t.html ? o.str("html") : o.str("text");
    if (o.has("font")) t.format.font = o.name("font", true);
    if (o.has("size")) t.format.size = o.number("size", 12, 1, 1000);
    if (o.has("bold")) t.format.bold = o.boolean("bold", false);
    if (o.has("italic")) t.format.italic = o.boolean("italic", false);
    if (o.has("color")) t.format.color = o.color("color", 0);
    if (o.has("leading")) t.format.leading = o.number("leading", 0, -1000, 1000);
    if (o.has("align")) t.format.align = readAlign(o.str("align"), o.at("align"));
    t.width = o.number("width", 100, 0, kBig);
    t.height = o.number("height", 100, 0, kBig);
    if (o.has("autoSize")) t.autoSize = readAutoSize(o.str("autoSize"), o.at("autoSize"));
    t.wordWrap = o.boolean("wordWrap", false);
    t.multiline = o.boolean("multiline", false);
    t.selectable = o.boolean("selectable", true);
    if (o.has("fieldType")) {
        auto ft = o.str("fieldType");
        if (ft == "dynamic") t.type = TextFieldType::Dynamic;
        else if (ft == "input") t.type = TextFieldType::Input;
        else throw ArtError(o.at("fieldType"), "expected dynamic or input, found " + inQuotes(ft));
    }
    t.maxChars = o.integer("maxChars", 0, 0, 1 << 20);
    return t;
}

// As in readCommand(), the type is read first because it picks the allowed members. The name comes
// from the caller, as it is the key in 'symbols' and not a member of the symbol itself.
ArtSymbol readSymbol(const std::string& name, const json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("type") || !j.at("type").is_string())
        throw ArtError(path, "expected a symbol with a string 'type'");
    auto type = j.at("type").get<std::string>();
    ArtSymbol s;
    s.name = name;
    if (type == "clip") {
        Obj o(j, path, {"type", "class", "flags", "graphics", "frames"});
        s.kind = ArtSymbol::Kind::Clip;
        s.className = o.name("class", false);
        if (o.has("flags")) {
            auto& f = o.raw("flags");
            if (!f.is_object()) throw ArtError(o.at("flags"), "expected an object of Boolean fields");
            if (f.size() > std::size_t(ArtLimits::MAX_ACTIONS_PER_FRAME))
                throw ArtError(o.at("flags"), "too many flags");
            for (auto& [k, v] : f.items()) {
                Obj::checkName(k, o.at("flags"), true);
                if (!v.is_boolean()) throw ArtError(o.at("flags") + "." + k, "expected a Boolean, found " + typeName(v));
                s.flags[k] = v.get<bool>();
            }
        }
        s.graphics = readGraphics(o);
        auto& frames = o.array("frames", ArtLimits::MAX_FRAMES);
        long total = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            s.frames.push_back(readFrameRun(frames[i], indexed(o.at("frames"), i)));
            // Summed over spans, not runs: two runs of span 30 make 60 frames. Testing inside the
            // loop stops at the run that passes the limit, and as a span is itself capped, the sum
            // never exceeds twice that limit.
            total += s.frames.back().span;
            if (total > ArtLimits::MAX_FRAMES)
                throw ArtError(o.at("frames"), "too many frames (at most " + std::to_string(ArtLimits::MAX_FRAMES) + ")");
        }
        // A clip always has at least one (empty) frame.
        if (s.frames.empty()) s.frames.emplace_back();
    } else if (type == "shape") {
        Obj o(j, path, {"type", "graphics"});
        s.kind = ArtSymbol::Kind::Shape;
        s.graphics = readGraphics(o);
    } else if (type == "text") {
        Obj o(j, path, {"type", "text", "html", "font", "size", "bold", "italic", "color", "leading", "align", "width",
                        "height", "autoSize", "wordWrap", "multiline", "selectable", "fieldType", "maxChars"});
        s.kind = ArtSymbol::Kind::Text;
        s.text = readText(o);
    } else if (type == "bitmap") {
        Obj o(j, path, {"type", "bitmap", "smoothing"});
        s.kind = ArtSymbol::Kind::Bitmap;
        s.bitmap = o.name("bitmap", true);
        s.smoothing = o.boolean("smoothing", false);
    } else {
        throw ArtError(path + ".type", "unknown symbol type " + inQuotes(type));
    }
    return s;
}

bool startsWith(const std::vector<std::uint8_t>& d, std::size_t at, const char* sig, std::size_t n) {
    // n is passed instead of measured, because a signature may contain zero bytes. Data too short
    // for it is simply no match, and this test keeps the loop inside d.
    if (d.size() < at + n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (d[at + i] != std::uint8_t(sig[i])) return false;
    return true;
}

// Looks at signatures, not at the whole sound. In a wav, bytes 4 to 7 hold a size and are skipped.
// An mp3 starts with an ID3 tag or with a frame header, whose first eleven bits are set: 0xFF 0xFB
// passes, as 0xFB & 0xE0 is 0xE0.
void checkSoundBytes(const ArtSound& s, const std::string& path) {
    bool ok = false;
    if (s.format == "wav") ok = startsWith(s.data, 0, "RIFF", 4) && startsWith(s.data, 8, "WAVE", 4);
    else if (s.format == "ogg") ok = startsWith(s.data, 0, "OggS", 4);
    else if (s.format == "mp3")
        ok = startsWith(s.data, 0, "ID3", 3) || (s.data.size() >= 2 && s.data[0] == 0xFF && (s.data[1] & 0xE0) == 0xE0);
    else throw ArtError(path + ".format", "expected mp3, wav or ogg, found " + inQuotes(s.format));
    if (!ok) throw ArtError(path + ".data", "the bytes are not " + s.format + " data");
}

// A font file begins with a 12-byte header, so anything shorter is refused. The first signature
// has zero bytes, hence the explicit lengths. Font collections start with "ttcf" and are not
// accepted.
void checkFontBytes(const std::vector<std::uint8_t>& d, const std::string& path) {
    bool ok = (d.size() >= 12) && (startsWith(d, 0, "\x00\x01\x00\x00", 4) || startsWith(d, 0, "OTTO", 4) ||
                                   startsWith(d, 0, "true", 4));
    if (!ok) throw ArtError(path, "the bytes are not a TrueType or OpenType font");
}

// Builds the document as the JSON reader does, and refuses a member named
// twice in one object (the reader would keep the last one silently).
class DocumentReader {
public:
    explicit DocumentReader(json& doc) : dom_(doc, true) {}

    // The handlers of single values call entry() first, to count the value if it stands in an
    // array, then pass it on to the library's builder. entry() returns true, so the result is the
    // builder's.
    bool null() { return entry() && dom_.null(); }
    bool boolean(bool v) { return entry() && dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return entry() && dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return entry() && dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& text) {
        return entry() && dom_.number_float(v, text);
    }
    bool string(json::string_t& v) { return entry() && dom_.string(v); }
    bool binary(json::binary_t& v) { return entry() && dom_.binary(v); }
    bool start_object(std::size_t n) {
        // Before the push, so that the object counts as an entry of the array around it.
        entry();
        open_.push_back({true});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        auto& level = open_.back();
        // The path leaves out the innermost level's own key, and so names the object that holds
        // the duplicate. The library calls key() inside objects alone, so open_ is not empty here.
        if (level.has(k)) throw ArtError(pathOf(open_.size() - 1), "duplicate member " + inQuotes(k));
        level.add(k);
        return dom_.key(k);
    }
    bool end_object() {
        open_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        entry();
        open_.push_back({false});
        return dom_.start_array(n);
    }
    bool end_array() {
        open_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t at, const std::string& last, const nlohmann::detail::exception& e) {
        return dom_.parse_error(at, last, e);
    }

private:
    struct Level {
        bool object = false;
        std::vector<std::string> keys; // objects: the members so far, the last one being read
        std::set<std::string> many;    // the same, once there are many
        std::size_t entries = 0;       // arrays: the entries begun so far
        bool has(const std::string& k) const {
            // Up to 16 members the list is searched; beyond that the set is, as repeated linear
            // searches would grow with the square of the member count.
            return many.empty() ? std::find(keys.begin(), keys.end(), k) != keys.end() : many.count(k) != 0;
        }
        void add(const std::string& k) {
            keys.push_back(k);
            // The 17th key finds the set empty and copies all 17; from then on the offset
            // many.size() skips those already in, so the 18th adds itself alone. This works
            // because key() refuses duplicates first: a repeat would leave the set smaller than
            // the list.
            if (!many.empty() || keys.size() > 16) many.insert(keys.begin() + std::ptrdiff_t(many.size()), keys.end());
        }
    };
    // A value begins: in an array, it is the next entry.
    bool entry() {
        if (!open_.empty() && !open_.back().object) ++open_.back().entries;
        return true;
    }
    // "symbols.main.frames[0]" for the level at `depth`.
    std::string pathOf(std::size_t depth) const {
        std::string path;
        for (std::size_t i = 0; i < depth; ++i) {
            auto& l = open_[i];
            // An object adds the member being read; an array adds the index of the entry being
            // read, one less than the count, since entry() counts an entry when it begins.
            if (l.object) path += (path.empty() ? "" : ".") + l.keys.back();
            else path = indexed(path, l.entries - 1);
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Level> open_;
};

// Reads the JSON document. Besides what the JSON reader refuses: a NUL byte
// (JSON text holds none, and the reader takes one for the end of the input,
// so whatever follows it would go unread), and a member named twice.
json readDocument(const std::uint8_t* data, std::size_t size) {
    // memchr() is skipped for empty input, where data may be null; the JSON reader then refuses
    // the empty text.
    if (const void* nul = size ? std::memchr(data, 0, size) : nullptr)
        throw ArtError("not valid JSON: a NUL byte at offset " +
                       std::to_string(static_cast<const std::uint8_t*>(nul) - data));
    json doc;
    try {
        DocumentReader reader(doc);
        // Fills doc through the reader. An ArtError for a duplicate passes the catch below
        // unchanged, with its path; the library's own errors are reworded as ArtErrors.
        json::sax_parse(data, data + size, &reader);
    } catch (const json::exception& e) {
        throw ArtError(std::string("not valid JSON: ") + e.what());
    }
    return doc;
}

} // namespace

// Measures nesting by counting brackets over the raw bytes, before a tree is built. Brackets
// inside strings do not count, and an escaped quote does not end its string: {"a":["]"]} has depth
// 2. Whether brackets match is left to the JSON reader. Past the limit it stops and returns limit
// + 1, which is enough for the caller's comparison.
int ArtParser::jsonDepth(const std::uint8_t* data, std::size_t size, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < size; ++i) {
        char c = char(data[i]);
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return limit + 1;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

// Size comes first, then depth, then syntax, so an oversized or too deeply nested package is
// refused before a tree is built for it. doc has to live until the end, as top and the arrays
// below refer into it.
ArtContents ArtParser::parse(const std::uint8_t* data, std::size_t size) {
    if (size > ArtLimits::MAX_FILE_BYTES)
        throw ArtError("package too large (" + std::to_string(size) + " bytes, at most " +
                       std::to_string(ArtLimits::MAX_FILE_BYTES) + ")");
    if (jsonDepth(data, size, ArtLimits::MAX_JSON_DEPTH) > ArtLimits::MAX_JSON_DEPTH)
        throw ArtError("JSON nested too deeply (at most " + std::to_string(ArtLimits::MAX_JSON_DEPTH) + " levels)");
    json doc = readDocument(data, size);
    Obj top(doc, "", {"format", "version", "name", "root", "stage", "fonts", "bitmaps", "sounds", "symbols"});
    if (top.str("format", "", true) != "svart") throw ArtError("format", "not an art package (expected \"svart\")");
    ArtContents c;
    c.version = top.integer("version", 0, 0, 1 << 30, true);
    if (c.version != ArtLimits::FORMAT_VERSION)
        throw ArtError("version", "unsupported format version " + std::to_string(c.version) + " (this program reads " +
                                      std::to_string(ArtLimits::FORMAT_VERSION) + ")");
    c.name = top.name("name", false);
    c.root = top.name("root", true);
    if (top.has("stage")) {
        Obj st(top.raw("stage"), "stage", {"width", "height", "frameRate", "color"});
        // The defaults of ArtStageInfo serve as fallbacks, so a stage may give some members and
        // leave out the rest.
        c.stage.width = st.integer("width", c.stage.width, 1, 8192);
        c.stage.height = st.integer("height", c.stage.height, 1, 8192);
        c.stage.frameRate = st.number("frameRate", c.stage.frameRate, 1, 120);
        c.stage.color = st.color("color", c.stage.color);
    }

    // Names used so far in the list at hand; cleared between lists, so a font, a bitmap and a
    // sound may share a name.
    std::set<std::string> seen;
    auto& fonts = top.array("fonts", ArtLimits::MAX_ASSETS);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        Obj o(fonts[i], indexed("fonts", i), {"name", "family", "bold", "italic", "data"});
        ArtFont f;
        f.name = o.name("name", true);
        // A font without bytes has to name a family, else registerFonts() would have nothing to
        // register for it.
        f.family = o.name("family", !o.has("data"));
        f.bold = o.boolean("bold", false);
        f.italic = o.boolean("italic", false);
        if (o.has("data")) {
            f.data = o.bytes("data", ArtLimits::MAX_FILE_BYTES);
            checkFontBytes(f.data, o.at("data"));
        }
        if (!seen.insert(f.name).second) throw ArtError(o.at("name"), "duplicate font " + inQuotes(f.name));
        c.fonts.push_back(std::move(f));
    }
    seen.clear();
    auto& bitmaps = top.array("bitmaps", ArtLimits::MAX_ASSETS);
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        Obj o(bitmaps[i], indexed("bitmaps", i), {"id", "data"});
        ArtBitmapSource b;
        b.id = o.name("id", true);
        b.data = o.bytes("data", ArtLimits::MAX_FILE_BYTES);
        if (!seen.insert(b.id).second) throw ArtError(o.at("id"), "duplicate bitmap " + inQuotes(b.id));
        c.bitmaps.push_back(std::move(b));
    }
    seen.clear();
    auto& sounds = top.array("sounds", ArtLimits::MAX_ASSETS);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        Obj o(sounds[i], indexed("sounds", i), {"id", "format", "data"});
        ArtSound s;
        s.id = o.name("id", true);
        s.format = o.str("format", "", true);
        s.data = o.bytes("data", ArtLimits::MAX_FILE_BYTES);
        checkSoundBytes(s, o.path());
        if (!seen.insert(s.id).second) throw ArtError(o.at("id"), "duplicate sound " + inQuotes(s.id));
        c.sounds.push_back(std::move(s));
    }

    if (!top.has("symbols")) throw ArtError("missing member 'symbols'");
    auto& syms = top.raw("symbols");
    if (!syms.is_object()) throw ArtError("symbols", "expected an object, found " + typeName(syms));
    if (syms.size() > std::size_t(ArtLimits::MAX_SYMBOLS))
        throw ArtError("symbols", "too many symbols (" + std::to_string(syms.size()) + ", at most " +
                                      std::to_string(ArtLimits::MAX_SYMBOLS) + ")");
    // Running totals over the package, beside the limits within one symbol: many symbols that each
    // pass could still add up to too much.
    std::size_t placements = 0;
    long frames = 0, commands = 0;
    for (auto& [name, j] : syms.items()) {
        std::string path = "symbols." + name;
        Obj::checkName(name, path, true);
        auto s = readSymbol(name, j, path);
        if (s.kind == ArtSymbol::Kind::Clip) frames += s.totalFrames();
        commands += long(s.graphics.size());
        if (commands > ArtLimits::MAX_TOTAL_GRAPHICS_COMMANDS)
            throw ArtError(path, "too many drawing commands in the package (at most " +
                                     std::to_string(ArtLimits::MAX_TOTAL_GRAPHICS_COMMANDS) + ")");
        if (frames > ArtLimits::MAX_TOTAL_FRAMES)
            throw ArtError(path, "too many frames in the package (at most " +
                                     std::to_string(ArtLimits::MAX_TOTAL_FRAMES) + " over all clips)");
        // Multiplied by the span, because buildTimelines() copies the children into each frame: a
        // run of 100 frames with 5 children counts as 500.
        for (auto& r : s.frames) placements += r.children.size() * std::size_t(r.span);
        if (placements > ArtLimits::MAX_PLACEMENTS)
            throw ArtError(path, "too many child placements in the package (at most " +
                                     std::to_string(ArtLimits::MAX_PLACEMENTS) + " over all frames)");
        // Names are unique here, as DocumentReader has refused repeated members; emplace() would
        // otherwise keep the first.
        c.symbols.emplace(name, std::move(s));
    }
    return c;
}

} // namespace rt

#pragma once
// The parsed, validated content of an art package: plain data, shared by
// every instance made from it.
#include "rt/display/Geom.h"
#include "rt/display/TextField.h"
#include "rt/display/Timeline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rt {

// One drawing command of a shape or a clip's own graphics.
struct ArtGraphicsCommand {
    enum class Op { BeginFill, BeginBitmapFill, EndFill, LineStyle, LineStyleNone, MoveTo, LineTo, CurveTo,
                    CubicTo, Rect, RoundRect, Circle, Ellipse };
    Op op = Op::EndFill;
    double v[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t color = 0;  // 0xRRGGBB
    double alpha = 1;
    std::string bitmap;       // BeginBitmapFill
    Matrix matrix;            // BeginBitmapFill
    bool repeat = true;       // BeginBitmapFill
    bool smooth = false;      // BeginBitmapFill
};

struct ArtPlacement {
    std::string key;    // identity across frames
    std::string name;   // the child's instance name ("" for none)
    std::string symbol; // what to instantiate
    Matrix matrix;
    double alpha = 1;
    bool visible = true;
};

// A run of `span` frames showing the same children; label, actions and
// sound belong to the first of them.
struct ArtFrameRun {
    int span = 1;
    std::string label;
    std::vector<ArtPlacement> children;
    std::vector<FrameAction> actions;
    std::string sound;
};

struct ArtTextDef {
    std::string text;
    bool html = false;
    TextFormat format;
    double width = 100, height = 100;
    AutoSize autoSize = AutoSize::None;
    bool wordWrap = false;
    bool multiline = false;
    bool selectable = true;
    TextFieldType type = TextFieldType::Dynamic;
    int maxChars = 0;
};

struct ArtSymbol {
    enum class Kind { Clip, Shape, Text, Bitmap };
    std::string name;
    Kind kind = Kind::Clip;
    // Clip
    std::string className;             // behaviour class, "" for a plain clip
    std::map<std::string, bool> flags; // initial Boolean fields
    std::vector<ArtFrameRun> frames;
    // Clip and Shape
    std::vector<ArtGraphicsCommand> graphics;
    // Text
    ArtTextDef text;
    // Bitmap
    std::string bitmap;
    bool smoothing = false;

    int totalFrames() const {
        int n = 0;
        for (auto& r : frames) n += r.span;
        return n;
    }
};

struct ArtFont {
    std::string name;   // the name text fields use ("gill_sans_bold")
    std::string family; // the system family it maps to
    bool bold = false;
    bool italic = false;
    std::vector<std::uint8_t> data; // TrueType/OpenType bytes, or empty
};

struct ArtSound {
    std::string id;
    std::string format; // "mp3", "wav" or "ogg"
    std::vector<std::uint8_t> data;
};

struct ArtBitmapSource {
    std::string id;
    std::vector<std::uint8_t> data; // PNG or JPEG bytes
};

struct ArtStageInfo {
    int width = 1104;
    int height = 690;
    double frameRate = 24;
    std::uint32_t color = 0xFFFFFF;
};

struct ArtContents {
    int version = 0;
    std::string name;
    std::string root;
    ArtStageInfo stage;
    std::map<std::string, ArtSymbol> symbols;
    std::vector<ArtFont> fonts;
    std::vector<ArtSound> sounds;
    std::vector<ArtBitmapSource> bitmaps;
};

} // namespace rt

#pragma once
// The ten face and make-up settings of a model and their two wire forms:
// the style string (ten whole numbers joined by ",": hair, eyes, lips, hair
// colour, eye colour, lip colour, skin, eye shade, eyebrows, blush) and the
// look form (styles "h,e,l", colors "hc,ec,lc", skintone, eyeshade,
// eyebrows, blush). Of the ten only hair colour, skin and eyebrows hold
// their upper bound: they store the smaller of the given value and the
// bound. No lower bound is kept.
#include "rt/data/JsonValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace game {

class Styles {
public:
    static constexpr int MAX_HAIR = 58;
    static constexpr int MAX_EYES = 20;
    static constexpr int MAX_LIPS = 29;
    static constexpr int MAX_HAIR_COLOR = 9;
    static constexpr int MAX_EYE_COLOR = 16;
    static constexpr int MAX_LIP_COLOR = 20;
    static constexpr int MAX_SKIN = 9;
    static constexpr int MAX_EYE_SHADE = 47;
    static constexpr int MAX_EYEBROWS = 24;
    static constexpr int MAX_BLUSH = 6;
    static inline const std::string DEFAULT_STRING = "1,1,25,1,1,1,1,1,1,1";

    std::int64_t hair = 1;
    std::int64_t eyes = 1;
    std::int64_t lips = 25;
    std::int64_t eye_color = 1;
    std::int64_t lip_color = 1;
    std::int64_t eye_shade = 1;
    std::int64_t blush = 1;

    std::int64_t hair_color() const { return hair_color_; }
    std::int64_t skin() const { return skin_; }
    std::int64_t eyebrows() const { return eyebrows_; }
    void set_hair_color(std::int64_t v) { hair_color_ = v < MAX_HAIR_COLOR ? v : MAX_HAIR_COLOR; }
    void set_skin(std::int64_t v) { skin_ = v < MAX_SKIN ? v : MAX_SKIN; }
    void set_eyebrows(std::int64_t v) { eyebrows_ = v < MAX_EYEBROWS ? v : MAX_EYEBROWS; }

    // The value at a place of the style string (0 hair ... 9 blush), and
    // setting it through the bounds; places outside 0..9 are ignored.
    std::int64_t at(int place) const;
    void setAt(int place, std::int64_t value);

    // Read by position; fewer than ten values leave the missing ones at 0,
    // extra values are ignored, no string gives the defaults. A value that
    // is not a number reads as 0.
    static std::shared_ptr<Styles> parse_style_string(const std::optional<std::string>& s);
    // Every key naming a field is copied onto it; other keys are ignored.
    static std::shared_ptr<Styles> from_style_object(const rt::JsonValue& o);
    // Fills this record from the look form of o; a missing value reads 0.
    void process_json(const rt::JsonValue& o);
    std::shared_ptr<Styles> get_copy() const;
    std::string style_string() const;
    // The record in JSON, for the trace log.
    std::string toString() const;

    bool operator==(const Styles& other) const { return style_string() == other.style_string(); }

private:
    std::int64_t hair_color_ = 1;
    std::int64_t skin_ = 1;
    std::int64_t eyebrows_ = 1;
};

using StylesPtr = std::shared_ptr<Styles>;

} // namespace game

/*
 * Converts the ten settings between fields, comma text and JSON by a place number from 0 to 9. at
 * and setAt map a place to its field and the loops below run over them, so both switches and
 * kFieldNames must keep the same order.
 */
#include "game/data/Styles.h"

#include "game/data/LooseRead.h"

#include <array>

namespace game {

namespace {

constexpr std::array<const char*, 10> kFieldNames = {"hair",      "eyes",      "lips", "hair_color", "eye_color",
                                                     "lip_color", "skin",      "eye_shade", "eyebrows", "blush"};

} // namespace

std::int64_t Styles::at(int place) const {
    switch (place) {
    case 0: return hair;
    case 1: return eyes;
    case 2: return lips;
    case 3: return hair_color_;
    case 4: return eye_color;
    case 5: return lip_color;
    case 6: return skin_;
    case 7: return eye_shade;
    case 8: return eyebrows_;
    case 9: return blush;
    default: return 0;
    }
}

// Places 3, 6 and 8 go through the bounded setters: setAt(3, 12) stores 9, while setAt(0, 99)
// stores 99.
void Styles::setAt(int place, std::int64_t v) {
    switch (place) {
    case 0: hair = v; break;
    case 1: eyes = v; break;
    case 2: lips = v; break;
    case 3: set_hair_color(v); break;
    case 4: eye_color = v; break;
    case 5: lip_color = v; break;
    case 6: set_skin(v); break;
    case 7: eye_shade = v; break;
    case 8: set_eyebrows(v); break;
    case 9: blush = v; break;
    default: break;
    }
}

// "4,2" gives hair 4, eyes 2 and 0 for the other eight; nullopt keeps the defaults, such as lips
// 25.
std::shared_ptr<Styles> Styles::parse_style_string(const std::optional<std::string>& s) {
    auto styles = std::make_shared<Styles>();
    if (!s) return styles;
    auto parts = loose::splitCommas(*s);
    for (int place = 0; place < 10; ++place)
        styles->setAt(place, place < static_cast<int>(parts.size()) ? loose::intOfText(parts[place]) : 0);
    return styles;
}

// A key that is absent keeps the field's default, unlike process_json, which overwrites it with 0.
std::shared_ptr<Styles> Styles::from_style_object(const rt::JsonValue& o) {
    auto styles = std::make_shared<Styles>();
    for (int place = 0; place < 10; ++place)
        if (o.has(kFieldNames[place])) styles->setAt(place, o[kFieldNames[place]].asInt());
    return styles;
}

void Styles::process_json(const rt::JsonValue& o) {
    // Writes three values from place first on: colors "12,3,4" fills places 3 to 5, with the hair
    // colour held to 9.
    auto three = [&](const char* key, int first) {
        auto parts = loose::splitCommas(loose::text(o[key]));
        for (int i = 0; i < 3; ++i)
            setAt(first + i, i < static_cast<int>(parts.size()) ? loose::intOfText(parts[i]) : 0);
    };
    three("styles", 0);
    three("colors", 3);
    set_skin(o["skintone"].asInt());
    eye_shade = o["eyeshade"].asInt();
    set_eyebrows(o["eyebrows"].asInt());
    blush = o["blush"].asInt();
}

// Copies by way of the text; bounded fields are already within their limits, so reading them back
// does not change them.
std::shared_ptr<Styles> Styles::get_copy() const { return parse_style_string(style_string()); }

std::string Styles::style_string() const {
    std::string out;
    for (int place = 0; place < 10; ++place) {
        if (place) out += ',';
        out += std::to_string(at(place));
    }
    return out;
}

std::string Styles::toString() const {
    rt::JsonValue o = rt::JsonValue::object();
    for (int place = 0; place < 10; ++place) o.set(kFieldNames[place], rt::JsonValue(at(place)));
    return o.dump();
}

} // namespace game

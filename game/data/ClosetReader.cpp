/*
 * Turns the text of a player's closet, a JSON list of objects, into item records. A strict
 * hand-written scanner tries first, and when it gives up, the whole text is read again from the
 * start by an event handler on the JSON library, which also supplies the error text. Both fill the
 * same intermediate entry, which decides what becomes a record, so a rule about fields has to hold
 * on both roads. Elements without a category are left out without an error.
 */
#include "game/data/ClosetReader.h"

#include "rt/data/JsonValue.h"
#include "rt/data/Text.h"
#include "game/data/LooseRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace game {

namespace {

// None marks a key that is not read; its value is still checked for grammar but not kept.
enum class Field { None, Id, Name, Swf, Category, ClosetCategory };

// The match is exact, case included, so "item_id" counts as an unknown key.
Field fieldOf(const std::string& key) {
    if (key == "Item_ID") return Field::Id;
    if (key == "Item_Name") return Field::Name;
    if (key == "dressuplook_swf") return Field::Swf;
    if (key == "Cat_Name") return Field::Category;
    if (key == "Closet_category_ID") return Field::ClosetCategory;
    return Field::None;
}

// A number's whole value exactly as the record parser reads it from a document.
std::int64_t wholeOf(double value, const std::string& text) { return rt::JsonValue::numberWithText(value, text).asInt(); }

// One closet element's fields as they come.
struct Entry {
    std::int64_t id = 0;
    std::string name, swf, category;
    std::int64_t closet = 0;
    // Set by the last category seen: a non-empty text raises it, while an empty text, null or a
    // truth value lowers it again.
    bool hasCategory = false;

    // A scalar value of a field: its text ("" for null and truth values),
    // its whole number, and whether it is a number or a text at all.
    void apply(Field field, std::string text, std::int64_t number, bool isValue) {
        // Later values overwrite earlier ones, so with a repeated key the last one wins:
        // "Item_ID":5 followed by "Item_ID":null ends as 0, not 5.
        switch (field) {
        case Field::Id: id = isValue ? number : 0; break;
        case Field::Name: name = std::move(text); break;
        case Field::Swf: swf = std::move(text); break;
        case Field::Category:
            // Has to be worked out before the text is moved away in the next step.
            hasCategory = !text.empty();
            category = std::move(text);
            break;
        case Field::ClosetCategory: closet = isValue ? number : 0; break;
        case Field::None: break;
        }
    }
    // The record, or nothing for an element without a category.
    ItemPtr finish() {
        // Elements are dropped here, on both roads, so callers must not expect as many records as
        // the list has elements.
        if (!hasCategory) return nullptr;
        auto item = std::make_shared<Item>();
        item->id = id;
        item->name = std::move(name);
        item->swf = Item::artUrl(swf, false);
        // Lowercased so that categories differing only in case become the same one; "Shoes" is
        // stored as "shoes".
        item->category = loose::lower(std::move(category));
        item->closet_category = closet;
        return item;
    }
};

// Receives the library's events one by one and builds records without a document tree in memory.
// The depth tells where an event belongs: 1 is the outer list, 2 the inside of an element, and
// anything deeper is ignored. Returning false from an event stops the parse.
class Handler : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<ItemPtr> items;
    // Checked after the parse, because an outer object holding objects would also reach depth 2
    // and collect items.
    bool topIsArray = false;
    std::string error;

    bool null() override { return scalar(std::string(), 0, false); }
    bool boolean(bool) override { return scalar(std::string(), 0, false); }
    bool number_integer(number_integer_t v) override { return scalar(std::to_string(v), v, true); }
    bool number_unsigned(number_unsigned_t v) override {
        // Values above the signed range are capped, not wrapped: 18446744073709551615 gives the
        // number 9223372036854775807, while the text keeps all its digits.
        std::int64_t n = v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())
                             ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(v);
        return scalar(std::to_string(v), n, true);
    }
    // Keeps the number as it was written, so a name given as 1.50 stays "1.50".
    bool number_float(number_float_t v, const string_t& text) override { return scalar(text, wholeOf(v, text), true); }
    bool string(string_t& s) override {
        // Spares the conversion to a number for texts that nobody reads, which are the bulk of an
        // element with many other fields.
        if (depth_ != 2 || field_ == Field::None) return true;
        return scalar(s, loose::intOfText(s), true);
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        if (!enter()) return false;
        // enter() has already counted this object, so 2 means it lies directly inside the
        // outermost value. Each one starts with a fresh entry, so nothing carries over from the
        // element before.
        if (depth_ == 2) {
            entry_ = Entry{};
            inEntry_ = true;
        }
        field_ = Field::None;
        return true;
    }
    bool key(string_t& k) override {
        // Keys of nested objects are masked: in [{"x":{"Item_ID":5}}] the inner key comes at depth
        // 3 and does not set the element's id.
        field_ = depth_ == 2 ? fieldOf(k) : Field::None;
        return true;
    }
    bool end_object() override {
        // Tested before the depth goes down, while 2 still means the element itself is closing and
        // not something nested in it.
        if (depth_ == 2 && inEntry_) finish();
        --depth_;
        field_ = Field::None;
        return true;
    }
    bool start_array(std::size_t) override {
        if (!enter()) return false;
        if (depth_ == 1) topIsArray = true;
        field_ = Field::None;
        return true;
    }
    bool end_array() override {
        --depth_;
        field_ = Field::None;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        error = "at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

private:
    // A list or an object opens: one level deeper, within the document
    // reader's bound. As the value of a field it reads as no value, as the
    // record parser reads it, even after an earlier value of the same key.
    bool enter() {
        // Tested before counting, so exactly kMaxDepth levels may be open and the next one fails.
        // The message is set here because the library reports no parse error when a handler stops
        // it.
        if (depth_ >= rt::JsonValue::kMaxDepth) {
            error = "nested deeper than " + std::to_string(rt::JsonValue::kMaxDepth) + " levels";
            return false;
        }
        if (depth_ == 2 && inEntry_) entry_.apply(field_, std::string(), 0, false);
        ++depth_;
        return true;
    }
    // A value inside a closet element: only the fields read are kept.
    bool scalar(const std::string& text, std::int64_t number, bool isValue) {
        // Bare values in the outer list, and those in a list nested directly in it, belong to no
        // entry and are passed over.
        if (depth_ != 2 || !inEntry_) return true;
        entry_.apply(field_, text, number, isValue);
        field_ = Field::None;
        return true;
    }
    void finish() {
        inEntry_ = false;
        if (auto item = entry_.finish()) items.push_back(std::move(item));
    }

    // The number of lists and objects now open; each start event raises it through enter() and
    // each end event lowers it.
    int depth_ = 0;
    Field field_ = Field::None;
    Entry entry_;
    bool inEntry_ = false;
};


// The fast road for the usual closet: an array of flat objects whose values
// are texts, numbers, truth values or null. It reads strictly by the JSON
// grammar (UTF-8 checked, no control characters in texts) and gives up,
// leaving the text to the library's reader, at anything else: a nested
// value, a \u escape of a surrogate, or any fault, so that both roads
// always agree on what a text holds.
class Scanner {
public:
    // Keeps bare pointers into the text, which therefore has to outlive the scanner and stay
    // unchanged.
    explicit Scanner(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Nullopt means "not for this road", not "faulty": the caller must then ask the library. Items
    // gathered up to that point are discarded, so no partial list gets out.
    std::optional<std::vector<ItemPtr>> read() {
        std::vector<ItemPtr> items;
        ws();
        if (!eat('[')) return std::nullopt;
        ws();
        if (!eat(']')) {
            while (true) {
                if (!element(items)) return std::nullopt;
                ws();
                if (eat(',')) {
                    // After a comma another element must follow. In "[{},]" the next step finds
                    // ']' where a value should start and gives up, so a trailing comma is not
                    // accepted.
                    ws();
                    continue;
                }
                if (eat(']')) break;
                return std::nullopt;
            }
        }
        ws();
        if (p_ != end_) return std::nullopt;
        return items;
    }

private:
    void ws() {
        while (p_ < end_ && rt::isBlank(*p_)) ++p_;
    }
    bool eat(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool element(std::vector<ItemPtr>& items) {
        if (p_ >= end_) return false;
        // A bare text, number or word in the list is checked and skipped without a record, as the
        // handler does. A nested list fails in scalar() and sends the text to the library.
        if (*p_ != '{') {
            std::string text;
            std::int64_t n = 0;
            bool isValue = false;
            return scalar(text, n, isValue, false);
        }
        ++p_;
        Entry entry;
        ws();
        if (!eat('}')) {
            std::string key;
            while (true) {
                key.clear();
                if (p_ >= end_ || *p_ != '"' || !string(&key)) return false;
                ws();
                if (!eat(':')) return false;
                ws();
                Field field = fieldOf(key);
                std::string text;
                std::int64_t n = 0;
                bool isValue = false;
                // Fields that are not read are still checked in full, otherwise this road would
                // accept texts the library refuses; they are just not copied.
                if (!scalar(text, n, isValue, field != Field::None)) return false;
                if (field != Field::None) entry.apply(field, std::move(text), n, isValue);
                ws();
                if (eat(',')) {
                    ws();
                    continue;
                }
                if (eat('}')) break;
                return false;
            }
        }
        if (auto item = entry.finish()) items.push_back(std::move(item));
        return true;
    }

    // A text, number, truth value or null; false for anything else.
    bool scalar(std::string& text, std::int64_t& n, bool& isValue, bool keep) {
        if (p_ >= end_) return false;
        char c = *p_;
        if (c == '"') {
            if (!string(keep ? &text : nullptr)) return false;
            n = keep ? loose::intOfText(text) : 0;
            isValue = true;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(text, n, isValue);
        // All three words leave the text empty and isValue false, so they clear a field. Something
        // like "nullx" passes here, but the caller then finds 'x' where a comma or bracket must
        // stand and gives up.
        for (const char* word : {"true", "false", "null"}) {
            std::size_t len = std::char_traits<char>::length(word);
            if (static_cast<std::size_t>(end_ - p_) >= len && std::equal(word, word + len, p_)) {
                p_ += len;
                return true;
            }
        }
        return false;
    }

    bool number(std::string& text, std::int64_t& n, bool& isValue) {
        const char* start = p_;
        eat('-');
        if (p_ >= end_) return false;
        // A leading zero ends the whole part. For "012" only "0" is taken, and the caller fails on
        // the '1' that follows, as the JSON grammar demands.
        if (*p_ == '0') ++p_;
        else if (*p_ >= '1' && *p_ <= '9') while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        else return false;
        bool integer = true;
        if (p_ < end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (!digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
        }
        // A copy of its own, because strtod needs a terminated text and must not read on past the
        // number.
        std::string token(start, p_);
        isValue = true;
        if (integer) {
            std::int64_t v = 0;
            auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
            if (ec == std::errc() && ptr == token.data() + token.size()) {
                n = v;
                // Written anew from the value, as the handler does, so "-0" becomes "0" on both
                // roads.
                text = std::to_string(v);
                return true;
            }
            // Second try for whole numbers just above the signed range: 9223372036854775808 is
            // capped to 9223372036854775807 as a number and keeps its digits as text. A negative
            // number fails here and goes on as a double.
            std::uint64_t u = 0;
            auto [uptr, uec] = std::from_chars(token.data(), token.data() + token.size(), u);
            if (uec == std::errc() && uptr == token.data() + token.size()) {
                n = std::numeric_limits<std::int64_t>::max();
                text = std::to_string(u);
                return true;
            }
        }
        double value = std::strtod(token.c_str(), nullptr);
        // Beyond the range of a double the document reader refuses the text.
        if (!std::isfinite(value)) return false;
        n = wholeOf(value, token);
        text = std::move(token);
        return true;
    }
    // Insists on at least one digit, so "1." and "1e" are refused.
    bool digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ > start;
    }

    // A JSON string at p_ (which is '"'); its content goes to out when given.
    bool string(std::string* out) {
        ++p_;
        while (true) {
            // Plain ASCII is taken in runs and appended in one go; the loop comes back here after
            // each escape or multi-byte character.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            if (out) out->append(run, p_);
            if (p_ >= end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // A raw control character, such as a line break inside a text, is not allowed by JSON;
            // it has to come as an escape.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                std::size_t len = utf8Length();
                if (len == 0) return false;
                if (out) out->append(p_, p_ + len);
                p_ += len;
                continue;
            }
            // A backslash.
            if (end_ - p_ < 2) return false;
            char e = p_[1];
            // Steps over the backslash and its letter now, so in the 'u' case p_ already stands at
            // the first of the four hex digits.
            p_ += 2;
            char plain = 0;
            switch (e) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                if (end_ - p_ < 4) return false;
                unsigned cp = 0;
                for (int i = 0; i < 4; ++i) {
                    char h = p_[i];
                    cp <<= 4;
                    if (h >= '0' && h <= '9') cp |= static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f') cp |= static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F') cp |= static_cast<unsigned>(h - 'A' + 10);
                    else return false;
                }
                p_ += 4;
                // Surrogate pairs are left to the library's reader.
                if (cp >= 0xD800 && cp <= 0xDFFF) return false;
                if (out) appendUtf8(*out, cp);
                continue;
            }
            default: return false;
            }
            if (out) out->push_back(plain);
        }
    }

    // The length of the well-formed UTF-8 sequence at p_, or 0.
    std::size_t utf8Length() const {
        auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        auto cont = [&](std::ptrdiff_t i) { return p_ + i < end_ && (b(i) & 0xC0) == 0x80; };
        unsigned char c = b(0);
        // Lead bytes start at C2, since C0 and C1 could only begin overlong forms of ASCII
        // characters.
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(1) || !cont(2)) return 0;
            // The second byte is limited for two lead bytes: below A0 after E0 would be an
            // overlong form, and above 9F after ED would encode a surrogate.
            if (c == 0xE0 && b(1) < 0xA0) return 0;
            if (c == 0xED && b(1) > 0x9F) return 0;
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3)) return 0;
            // Same idea for four bytes: below 90 after F0 is overlong, and above 8F after F4 lies
            // beyond U+10FFFF.
            if (c == 0xF0 && b(1) < 0x90) return 0;
            if (c == 0xF4 && b(1) > 0x8F) return 0;
            return 4;
        }
        return 0;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    const char* p_;
    const char* end_;
};

} // namespace

// The scanner's giving up is not reported; `error` is written only when the library's reader fails
// as well. An empty list is a success with no items, unlike nullopt.
std::optional<std::vector<ItemPtr>> ClosetReader::read(const std::string& text, std::string* error) {
    Scanner fast(text);
    if (auto items = fast.read()) return items;
    return readThroughLibrary(text, error);
}

std::optional<std::vector<ItemPtr>> ClosetReader::readThroughLibrary(const std::string& text, std::string* error) {
    // The library takes a NUL for the end of the text, as the document reader does not.
    if (auto nul = text.find('\0'); nul != std::string::npos) {
        if (error) *error = "a NUL byte at byte " + std::to_string(nul);
        return std::nullopt;
    }
    Handler h;
    bool ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &h);
    // The handler's own message covers both a grammar fault and too deep nesting. A text that
    // parses but is no list has no such message and gets one here. `error` may be null.
    if (!ok || !h.topIsArray) {
        if (error) *error = !ok ? h.error : "not a list";
        return std::nullopt;
    }
    return std::move(h.items);
}

} // namespace game

/*
 * Parses JSON text into a tree of JsonValue, converts its values leniently and writes it back.
 * parse feeds nlohmann's SAX events to Builder, which assembles the tree on its own stack. A
 * number carries both a double and its text, so that large integers and the original spelling
 * survive where the double would round. Objects keep their members in insertion order in a vector,
 * and past kIndexFrom members a hash index of positions speeds up lookup; code that moves members
 * must keep that index in step. A failed lookup gives the shared absent value, so lookups can be
 * chained without tests in between.
 */
#include "rt/data/JsonValue.h"

#include "rt/data/FormFields.h"
#include "rt/data/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace rt {

// The parser's way into an object's members, through the object's own index.
struct JsonValueMembers {
    static void put(JsonValue& v, std::string key, JsonValue value) { v.putMember(std::move(key), std::move(value)); }
};

namespace {

// Roughly log10 of a decimal text without its sign ("123" -> 2, "0.004" -> -3, "5e9" -> 9).
long decimalMagnitude(std::string_view s) {
    std::size_t e = s.find_first_of("eE");
    std::string_view mant = s.substr(0, e);
    long exp10 = 0;
    if (e != std::string_view::npos) {
        std::string_view ex = s.substr(e + 1);
        bool neg = !ex.empty() && ex.front() == '-';
        if (!ex.empty() && (ex.front() == '-' || ex.front() == '+')) ex.remove_prefix(1);
        // The cap keeps an exponent of many digits from overflowing long; the sum is cut back
        // after each digit.
        for (char c : ex) exp10 = std::min(exp10 * 10 + (c - '0'), 100000L);
        if (neg) exp10 = -exp10;
    }
    std::size_t point = mant.find('.');
    if (point == std::string_view::npos) point = mant.size();
    std::size_t first = mant.find_first_of("123456789");
    // A mantissa of zeros only has no magnitude, so it is reported as tiny whatever the exponent
    // says.
    if (first == std::string_view::npos) return -100000;
    // For "123" the point counts as 3 and the first digit is at 0, giving 2. For "0.004" they are
    // 1 and 4, giving -3.
    long pos = first < point ? long(point - first) - 1 : -long(first - point);
    return pos + exp10;
}

// A decimal number with an optional sign, fraction and exponent, nothing else.
std::optional<double> numericText(std::string_view s) {
    s = trimmed(s, kSpaces);
    bool negative = false;
    // from_chars does not accept a leading '+', so the sign is taken off here and applied at the
    // end.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars would also read "inf" and "nan"; asking for a digit or a point first keeps those
    // out, and a second sign too.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return std::nullopt;
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // from_chars leaves v untouched when out of range and does not say in which direction, so the
    // text itself decides: "1e999" has magnitude 999 and "1e-999" has -999.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        v = decimalMagnitude(s) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    // Trailing characters spoil the whole text, even after an out-of-range number: "12px" and
    // "1e999x" both give nothing.
    if (res.ptr != s.data() + s.size()) return std::nullopt;
    return negative ? -v : v;
}

std::int64_t clampToInt(double v) {
    // Converting a NaN or an out-of-range double to an integer is undefined behaviour, so these
    // cases must be dealt with before the cast.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    // This literal rounds to 2^63 as a double, one more than the largest int64, so >= catches
    // every value that would not fit.
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Plain integer text, read exactly so that large ids do not go through a double.
std::optional<std::int64_t> integerText(std::string_view s) {
    s = trimmed(s, kSpaces);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // A fraction, an exponent or an overflow gives nothing, and asInt then goes on to the double.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The grammar of a JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumberToken(std::string_view s) {
    std::size_t i = 0, n = s.size();
    auto digits = [&] {
        std::size_t start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
        return i > start;
    };
    if (i < n && s[i] == '-') ++i;
    // A leading zero stands alone: for "007" the scan stops at 1 of 3 characters, and the last
    // test rejects it.
    if (i < n && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && s[i] == '.') {
        ++i;
        // At least one digit must follow the point, so "1." fails, though from_chars would read
        // it.
        if (!digits()) return false;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == n;
}

void escapeInto(std::string& out, const std::string& s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

using Json = nlohmann::json;

// Builds a JsonValue from nlohmann's SAX events without recursion.
class Builder final : public nlohmann::json_sax<Json> {
public:
    std::optional<JsonValue> root;
    std::string error;

    bool null() override { return put(JsonValue(nullptr)); }
    bool boolean(bool v) override { return put(JsonValue(v)); }
    bool number_integer(number_integer_t v) override {
        // double(v) rounds beyond 2^53, so the exact digits go along as text: 9007199254740993 has
        // the double 9007199254740992 but still prints and reads through asInt in full.
        return put(JsonValue::numberWithText(double(v), std::to_string(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return put(JsonValue::numberWithText(double(v), std::to_string(v)));
    }
    bool number_float(number_float_t v, const string_t& text) override {
        // The source text is kept, so "1.50" is written back as "1.50".
        return put(JsonValue::numberWithText(v, text));
    }
    bool string(string_t& v) override { return put(JsonValue(std::move(v))); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON text";
        return false;
    }
    bool start_object(std::size_t) override { return open(JsonValue::object()); }
    bool key(string_t& k) override {
        // The name waits in the slot of the innermost open object until its value is complete,
        // which for a nested container is when that container closes.
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // The first message is kept; a later parser error does not replace a more specific one.
        if (error.empty()) error = ex.what();
        return false;
    }

private:
    bool put(JsonValue v) {
        // With no container open, the value is the whole document.
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        JsonValue& top = stack_.back();
        // The stack holds nothing but arrays and objects, as open is given no other kind, so a top
        // that is not an array is an object and has a pending key.
        if (top.isArray()) {
            top.push(std::move(v));
            return true;
        }
        // A repeated key keeps its first place and takes the later value.
        JsonValueMembers::put(top, std::move(keys_.back()), std::move(v));
        return true;
    }
    bool open(JsonValue container) {
        // Checked before the push, so kMaxDepth nested containers are accepted and one more stops
        // the parse. For parsed values this also bounds the recursion in dumpTo and operator==.
        if (int(stack_.size()) >= JsonValue::kMaxDepth) {
            error = "JSON nested deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(std::move(container));
        // Arrays get an unused key slot as well, so that both stacks stay the same height and
        // close can pop them together.
        keys_.emplace_back();
        return true;
    }
    bool close() {
        // The container must leave the stack before put runs, because put adds to whatever is on
        // top. For {"a":{"b":1}} the inner object is popped, the outer one is on top again, and
        // its waiting key "a" is used.
        JsonValue done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return put(std::move(done));
    }

    std::vector<JsonValue> stack_;
    std::vector<std::string> keys_;
};

// Storing and looking up both hash through here, so a std::string member name and a string_view
// key with the same characters agree.
std::size_t nameHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

} // namespace

JsonValue::JsonValue(double d) : type_(Type::Number), number_(d), text_(FormFields::textOf(d)) {}

JsonValue JsonValue::array() {
    JsonValue v;
    v.type_ = Type::Array;
    return v;
}

JsonValue JsonValue::object() {
    JsonValue v;
    v.type_ = Type::Object;
    return v;
}

// The text is taken as given, without checking that it matches the value; dumpTo tests its form
// before writing it.
JsonValue JsonValue::numberWithText(double value, std::string text) {
    JsonValue v;
    v.type_ = Type::Number;
    v.number_ = value;
    v.text_ = std::move(text);
    return v;
}

const JsonValue& JsonValue::absent() {
    // An immutable shared constant handed out for missing members.
    static const JsonValue none{AbsentTag{}};
    return none;
}

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error) {
    // The reader takes a NUL for the end of the text: whatever follows it
    // would be dropped unseen.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        // The position is counted from 0.
        if (error) *error = "a NUL byte at byte " + std::to_string(nul);
        return std::nullopt;
    }
    Builder builder;
    bool ok = false;
    try {
        // The last argument asks for strict reading: anything but white space after the first
        // value is an error.
        ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    } catch (const std::exception& ex) {
        // The builder answers every event itself; this only guards against surprises.
        builder.error = ex.what();
        ok = false;
    }
    if (!ok || !builder.root) {
        if (error) *error = builder.error.empty() ? "malformed JSON" : builder.error;
        return std::nullopt;
    }
    // A caller that reuses one string for several parses does not see an old message after a
    // success.
    if (error) error->clear();
    return std::move(builder.root);
}

// Strings are not converted here; asNumber does that.
double JsonValue::number() const { return type_ == Type::Number ? number_ : std::nan(""); }

const std::string& JsonValue::string() const {
    // The static gives callers a reference that stays valid when the value is not a string.
    static const std::string empty;
    return type_ == Type::String ? text_ : empty;
}

std::int64_t JsonValue::asInt() const {
    if (type_ == Type::Number) {
        // The text comes first because it is exact. "1e3" and "1.5" fail as integer text and go
        // through the double, giving 1000 and 1.
        if (auto exact = integerText(text_)) return *exact;
        return clampToInt(number_);
    }
    if (type_ == Type::String) {
        if (auto exact = integerText(text_)) return *exact;
        // Text such as "2.9" is cut towards zero to 2; text that is no number at all falls through
        // to 0.
        if (auto v = numericText(text_)) return clampToInt(*v);
    }
    return 0;
}

double JsonValue::asNumber() const {
    if (type_ == Type::Number) return number_;
    if (type_ == Type::String)
        if (auto v = numericText(text_)) return *v;
    return std::nan("");
}

std::string JsonValue::asText() const {
    switch (type_) {
    // Numbers come back in their stored spelling, so a parsed 1.0 reads "1.0" and not "1".
    case Type::Number:
    case Type::String: return text_;
    case Type::Bool: return bool_ ? "true" : "false";
    default: return {};
    }
}

bool JsonValue::truthy() const {
    switch (type_) {
    case Type::Bool: return bool_;
    case Type::Number: return number_ != 0 && !std::isnan(number_);
    // Any non-empty string counts as true, "0" and "false" included.
    case Type::String: return !text_.empty();
    case Type::Array:
    case Type::Object: return true;
    default: return false;
    }
}

bool JsonValue::equalsOne() const {
    if (type_ == Type::Number) return number_ == 1;
    // An exact match: the strings "1.0" and " 1" do not count, and neither does the boolean true.
    if (type_ == Type::String) return text_ == "1";
    return false;
}

// For JSON carried inside a JSON string. Each call unwraps one level, and the same NUL and depth
// limits apply as in parse.
std::optional<JsonValue> JsonValue::decodeAgain(std::string* error) const {
    if (type_ != Type::String) {
        if (error) *error = "not a string";
        return std::nullopt;
    }
    return parse(text_, error);
}

std::size_t JsonValue::size() const {
    if (type_ == Type::Array) return items_.size();
    if (type_ == Type::Object) return members_.size();
    return 0;
}

std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    out.reserve(members_.size());
    for (const auto& m : members_) out.push_back(m.first);
    return out;
}

const JsonValue::Member* JsonValue::findMember(std::string_view key) const {
    // An empty index means at most kIndexFrom members, or a putMember that has just passed the
    // limit and is about to build it; a scan needs no index.
    if (index_.empty()) {
        for (const auto& m : members_)
            if (m.first == key) return &m;
        return nullptr;
    }
    // Different names can share a hash, so every candidate's name is compared.
    auto [from, to] = index_.equal_range(nameHash(key));
    for (auto it = from; it != to; ++it)
        if (members_[it->second].first == key) return &members_[it->second];
    return nullptr;
}

void JsonValue::putMember(std::string key, JsonValue value) {
    if (auto* found = findMember(key)) {
        // findMember returns a const pointer, so its offset is used to reach the same member for
        // writing. The name and position stay, and with them the index.
        members_[std::size_t(found - members_.data())].second = std::move(value);
        return;
    }
    members_.emplace_back(std::move(key), std::move(value));
    if (members_.size() <= kIndexFrom) return;
    // On first passing kIndexFrom the index is still empty and must take in all members; after
    // that only the new last one is added.
    if (index_.empty()) rebuildIndex();
    else index_.emplace(nameHash(members_.back().first), members_.size() - 1);
}

void JsonValue::rebuildIndex() {
    index_.clear();
    // Leaving the index empty at or below the limit sends findMember back to scanning.
    if (members_.size() <= kIndexFrom) return;
    index_.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) index_.emplace(nameHash(members_[i].first), i);
}

bool JsonValue::has(std::string_view key) const { return findMember(key) != nullptr; }

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const Member* m = findMember(key);
    // Values that are not objects have no members, so they land here too, and a chain such as
    // v["a"]["b"] ends in the absent value if any step is missing.
    return m ? m->second : absent();
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    if (type_ == Type::Array && index < items_.size()) return items_[index];
    return absent();
}

const JsonValue& JsonValue::operator[](int index) const {
    if (index < 0) return absent();
    return (*this)[std::size_t(index)];
}

bool JsonValue::set(std::string key, JsonValue value) {
    // The type is never changed to fit: setting a member on a null or an array does nothing and
    // returns false.
    if (type_ != Type::Object) return false;
    // A repeated key keeps its first place and takes the later value.
    putMember(std::move(key), std::move(value));
    return true;
}

bool JsonValue::push(JsonValue value) {
    if (type_ != Type::Array) return false;
    items_.push_back(std::move(value));
    return true;
}

bool JsonValue::remove(std::string_view key) {
    const Member* m = findMember(key);
    if (!m) return false;
    members_.erase(members_.begin() + (m - members_.data()));
    // Erasing shifts every later member down by one, so the stored positions are stale and the
    // whole index is made anew.
    rebuildIndex();
    return true;
}

std::string JsonValue::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

void JsonValue::dumpTo(std::string& out) const {
    switch (type_) {
    case Type::Absent:
    case Type::Null: out += "null"; break;
    case Type::Bool: out += bool_ ? "true" : "false"; break;
    case Type::Number:
        // Stored text goes out only if it is valid JSON. A number 7 with the text "007" is written
        // as 7, and NaN and infinities, which JSON lacks, become null.
        if (isJsonNumberToken(text_))
            out += text_;
        else if (std::isfinite(number_))
            out += FormFields::textOf(number_);
        else
            out += "null";
        break;
    case Type::String: escapeInto(out, text_); break;
    case Type::Array:
        out.push_back('[');
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i) out.push_back(',');
            items_[i].dumpTo(out);
        }
        out.push_back(']');
        break;
    case Type::Object:
        out.push_back('{');
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i) out.push_back(',');
            escapeInto(out, members_[i].first);
            out.push_back(':');
            members_[i].second.dumpTo(out);
        }
        out.push_back('}');
        break;
    }
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::Bool: return bool_ == other.bool_;
    // Only the doubles are compared, so 1 and 1.0 are equal despite their texts, and NaN is not
    // equal to itself.
    case Type::Number: return number_ == other.number_;
    case Type::String: return text_ == other.text_;
    case Type::Array: return items_ == other.items_;
    // Member order counts: the same members added in another order compare as different.
    case Type::Object: return members_ == other.members_;
    default: return true;
    }
}

} // namespace rt

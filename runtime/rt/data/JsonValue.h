#pragma once
// A JSON value read the loose way the game reads its replies. Parsing goes
// through nlohmann-json, but numbers keep the exact text they had in the
// document, so a 20-digit id reads back digit for digit. Objects keep their
// members in document order; an object with more than a few members finds
// them through an index, so that building or reading a large object costs
// no more than its size. Looking up a member that is not there gives an
// "absent" value, told apart from null with isAbsent().
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt {

class JsonValue {
public:
    enum class Type { Absent, Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    // Nesting deeper than this is refused by parse() with an error.
    static constexpr int kMaxDepth = 512;
    // Objects with more members than this keep an index of them.
    static constexpr std::size_t kIndexFrom = 16;

    JsonValue() : type_(Type::Null) {}
    JsonValue(std::nullptr_t) : type_(Type::Null) {}
    JsonValue(bool b) : type_(Type::Bool), bool_(b) {}
    // Any integer type (bool excluded), written in decimal.
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
    JsonValue(I n) : type_(Type::Number), number_(double(n)), text_(std::to_string(n)) {}
    JsonValue(double d);
    JsonValue(std::string s) : type_(Type::String), text_(std::move(s)) {}
    JsonValue(const char* s) : JsonValue(std::string(s ? s : "")) {}
    static JsonValue array();
    static JsonValue object();
    // A number carrying its document text ("12345678901234567890", "1.50").
    static JsonValue numberWithText(double value, std::string text);

    // Any JSON text, a bare number, string or array included. A NUL byte
    // anywhere is refused like any other byte that is not JSON. On failure
    // the result is empty and *error (when given) says why.
    static std::optional<JsonValue> parse(std::string_view text, std::string* error = nullptr);

    Type type() const { return type_; }
    bool isAbsent() const { return type_ == Type::Absent; }
    bool isNull() const { return type_ == Type::Null; }
    // Null or absent.
    bool isNullish() const { return type_ == Type::Null || type_ == Type::Absent; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    // Strict reads: the value when the type matches, otherwise false / NaN / "".
    bool boolean() const { return type_ == Type::Bool && bool_; }
    double number() const;
    const std::string& string() const;

    // Loose reads.
    // A whole number from a number or a numeric text ("12", " -3.9 ", "1e3"),
    // cut toward zero and held to the int64 range; anything else is 0.
    std::int64_t asInt() const;
    // A number from a number or a numeric text; anything else is NaN.
    double asNumber() const;
    // The exact text of a number as written in the document; a string's own
    // content; "true"/"false"; "" for null, absent, arrays and objects.
    std::string asText() const;
    // false, 0, NaN, null, absent and "" are false; everything else is true
    // ("0" and "false" included).
    bool truthy() const;
    // The number 1 or the text "1".
    bool equalsOne() const;
    // A string whose content is itself JSON, decoded; empty when this is no
    // string or its content does not parse.
    std::optional<JsonValue> decodeAgain(std::string* error = nullptr) const;

    // Arrays: elements; objects: members in order. Others are empty.
    std::size_t size() const;
    const std::vector<JsonValue>& elements() const { return items_; }
    const std::vector<Member>& members() const { return members_; }
    std::vector<std::string> keys() const;
    bool has(std::string_view key) const;
    // The member or element, or an absent value.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const JsonValue& operator[](std::size_t index) const;
    const JsonValue& operator[](int index) const;

    // Building (for records and tests). set() on a non-object and push() on a
    // non-array do nothing and answer false.
    bool set(std::string key, JsonValue value);
    bool push(JsonValue value);
    bool remove(std::string_view key);

    // Compact JSON text; numbers as they were read; NaN and infinities as null.
    std::string dump() const;

    // Same type and content; numbers compare by value.
    bool operator==(const JsonValue& other) const;

private:
    friend struct JsonValueMembers;
    struct AbsentTag {};
    explicit JsonValue(AbsentTag) : type_(Type::Absent) {}
    static const JsonValue& absent();
    void dumpTo(std::string& out) const;
    // The member with that name, or nullptr.
    const Member* findMember(std::string_view key) const;
    // Replaces the value of a member of that name, else appends one.
    void putMember(std::string key, JsonValue value);
    void rebuildIndex();

    Type type_;
    bool bool_ = false;
    double number_ = 0;
    // A string's content, or a number's document text.
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<Member> members_;
    // Past kIndexFrom members: the hash of a member name to its places.
    std::unordered_multimap<std::size_t, std::size_t> index_;
};

} // namespace rt

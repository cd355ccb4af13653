#pragma once
// Name/value fields in the order they were added, as carried by form posts
// and query strings, and as decoded from form-encoded replies
// ("a=1&b=x%20y"). Encoding follows HTML forms: letters, digits and "*-._"
// stay, a space becomes "+", every other byte becomes %XX.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rt {

class FormFields {
public:
    using Field = std::pair<std::string, std::string>;

    FormFields() = default;
    FormFields(std::initializer_list<Field> fields) : fields_(fields) {}

    // Appends a field; a name may repeat. Values become text the way requests carry them.
    FormFields& add(std::string name, std::string value);
    FormFields& add(std::string name, const char* value) { return add(std::move(name), std::string(value)); }
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
    FormFields& add(std::string name, I value) {
        return add(std::move(name), std::to_string(value));
    }
    FormFields& add(std::string name, double value) { return add(std::move(name), textOf(value)); }
    FormFields& add(std::string name, bool value) { return add(std::move(name), textOf(value)); }
    // Replaces the first field of that name (or appends one) and drops later ones.
    FormFields& set(std::string name, std::string value);

    bool has(std::string_view name) const;
    // The first value of that name.
    std::optional<std::string> get(std::string_view name) const;
    std::string valueOr(std::string_view name, std::string fallback = {}) const;
    std::vector<std::string> getAll(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

    // "a=1&b=x+y"; empty when there are no fields.
    std::string encode() const;
    // Splits on '&'; a part without '=' is a name with an empty value; empty
    // parts are skipped; '+' is a space; a '%' not followed by two hex digits stays as it is.
    static FormFields decode(std::string_view text);

    // One component in form encoding, and back.
    static std::string escape(std::string_view raw);
    static std::string unescape(std::string_view encoded);

    // Values as requests carry them: ints in decimal; fractions as the
    // shortest text that reads back the same ("1.25", "-1.25", "0.1");
    // NaN as "NaN", infinities as "Infinity"/"-Infinity", -0 as "0";
    // booleans "true"/"false".
    static std::string textOf(std::int64_t value);
    static std::string textOf(double value);
    static std::string textOf(bool value);

    bool operator==(const FormFields&) const = default;

private:
    std::vector<Field> fields_;
};

} // namespace rt

/*
 * Turns a reply body into a typed value or nothing, keeping no state between calls. Envelope
 * statuses given as text and bare codes both go through numberText, so " 5 " reads as 5 in either.
 * The other decoders lean on the rt parsers and add at most a type check.
 */
#include "game/data/ReplyForm.h"

#include "rt/data/Text.h"

#include <cmath>
#include <cstdlib>

namespace game {

namespace {

std::optional<double> numberText(const std::string& raw) {
    std::string t = rt::trim(raw);
    if (t.empty()) return std::nullopt;
    // Decimal numbers only: no hex, no "inf"/"nan" words.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so the whole text must be consumed: "1-2"
    // passes the character test but stops at the "-". "1e999" overflows to infinity and is
    // refused.
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

std::optional<double> ReplyForm::statusOf(const rt::JsonValue& status) {
    if (status.isNumber()) {
        double v = status.number();
        if (std::isfinite(v)) return v;
        return std::nullopt;
    }
    if (status.isString()) return numberText(status.string());
    return std::nullopt;
}

std::optional<Envelope> ReplyForm::envelope(const std::string& body, std::string* error) {
    std::string why;
    auto doc = rt::JsonValue::parse(body, &why);
    if (!doc) {
        if (error) *error = "not JSON: " + why;
        return std::nullopt;
    }
    if (!doc->isObject()) {
        if (error) *error = "not a reply envelope: the body is no JSON object";
        return std::nullopt;
    }
    auto status = statusOf((*doc)["status"]);
    if (!status) {
        if (error) *error = "not a reply envelope: no numeric status";
        return std::nullopt;
    }
    Envelope e;
    e.status = *status;
    e.data = (*doc)["data"];
    e.message = (*doc)["message"].asText();
    return e;
}

std::optional<double> ReplyForm::bareCode(const std::string& body) {
    // Must precede numberText, which reads a blank text as nothing. A caller for whom silence is
    // no success has to test for a blank body first, as buy_points does.
    if (rt::trimmed(body).empty()) return 0.0;
    return numberText(body);
}

std::optional<rt::JsonValue> ReplyForm::bareJson(const std::string& body, std::string* error) {
    return rt::JsonValue::parse(body, error);
}

std::optional<std::string> ReplyForm::quotedText(const std::string& body) {
    auto v = rt::JsonValue::parse(body);
    if (!v || !v->isString()) return std::nullopt;
    return v->string();
}

std::optional<rt::XmlDocument> ReplyForm::xml(const std::string& body, std::string* error) {
    return rt::XmlDocument::parse(body, error);
}

} // namespace game

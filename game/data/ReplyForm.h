#pragma once
// Decoding of the forms in which the game server answers: the reply
// envelope, a bare code, form-encoded text, XML, a bare JSON value and a
// quoted text. Every decoder reports a body that does not fit its form as
// nothing, with the reason, so that the caller's handling ends with a trace
// line instead of acting on a guess.
#include "game/data/Envelope.h"
#include "rt/data/FormFields.h"
#include "rt/data/JsonValue.h"
#include "rt/data/XmlDocument.h"

#include <optional>
#include <string>

namespace game {

class ReplyForm {
public:
    // A JSON object whose `status` is a number or a numeric text. `data`
    // absent reads as absent, `message` as "".
    static std::optional<Envelope> envelope(const std::string& body, std::string* error = nullptr);
    // The numeric value of a status: a finite number, or a text holding one
    // (white space around it ignored). Nothing for anything else.
    static std::optional<double> statusOf(const rt::JsonValue& status);
    // The whole body as a number, white space around it ignored; an empty
    // body reads as 0. Nothing when the body is not a number.
    static std::optional<double> bareCode(const std::string& body);
    // name=value pairs.
    static rt::FormFields form(const std::string& body) { return rt::FormFields::decode(body); }
    // Any JSON value.
    static std::optional<rt::JsonValue> bareJson(const std::string& body, std::string* error = nullptr);
    // The content of a JSON string.
    static std::optional<std::string> quotedText(const std::string& body);
    // An XML document; a body with no markup is an empty document.
    static std::optional<rt::XmlDocument> xml(const std::string& body, std::string* error = nullptr);
};

} // namespace game

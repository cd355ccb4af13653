/*
 * Turns the outcome of a script into a Reply: the builders pair a body with its content type at
 * HTTP 200, and errorReply picks the one that fits the script's form. JSON bodies go through
 * jsonText. Xml builds a document by chained calls, escaping values with xmlEscape, and keeps a
 * stack of open elements so that close() knows which name to end.
 */
#include "server/src/Reply.h"

#include "server/src/Utf8.h"

namespace svs {

namespace {
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kXml = "text/xml; charset=utf-8";
} // namespace

std::string jsonText(const json& value) {
    // Stored text is checked on the way in; a byte that slipped past is
    // written as U+FFFD rather than failing the whole reply.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The status travels in the body while HTTP stays 200; null data is sent as {} so that clients
// find an object there.
Reply envelope(const json& data, int status, std::string_view message) {
    json body = {{"status", status}, {"data", data.is_null() ? json::object() : data}, {"message", message}};
    return {200, kJson, jsonText(body)};
}

Reply codeReply(int status) { return {200, "text/plain; charset=utf-8", std::to_string(status)}; }

Reply formReply(std::string_view body) { return {200, "application/x-www-form-urlencoded", std::string(body)}; }

Reply bareJson(const json& value) { return {200, kJson, jsonText(value)}; }

Reply textReply(std::string body) { return {200, "text/plain; charset=utf-8", std::move(body)}; }

Reply xmlReply(std::string body) { return {200, kXml, std::move(body)}; }

// Going through a json string adds the quotes and escapes: the text -1 is sent as four characters,
// "-1".
Reply quotedReply(std::string_view text) { return {200, kJson, jsonText(json(std::string(text)))}; }

Reply errorReply(ReplyForm form, int status, std::string_view message, int http) {
    Reply r;
    switch (form) {
    case ReplyForm::Envelope: r = envelope(json::object(), status, message); break;
    case ReplyForm::Quoted: r = quotedReply(std::to_string(status)); break;
    // A status of -1002, for example, becomes "-1", sent as plain text rather than XML.
    case ReplyForm::LookXml:
        // The look lists know only "-1" and "-2".
        r = textReply(status == -2 ? "-2" : "-1");
        break;
    case ReplyForm::Bare: r = bareJson(status); break;
    default: r = codeReply(status); break;
    }
    // The builders set 200, so the caller's HTTP code has to go in last.
    r.http = http;
    return r;
}

std::string xmlEscape(std::string_view raw) {
    // Well-formed text only, without the control characters XML forbids.
    std::string mended;
    if (!validUtf8(raw)) {
        mended = mendUtf8(raw);
        // raw now points into mended, which is declared outside this block to outlive it.
        raw = mended;
    }
    std::string out;
    out.reserve(raw.size() + 16);
    for (char c : raw) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
            // and be dropped.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
        }
    }
    return out;
}

void Xml::finishTag() {
    if (tagOpen_) {
        out_ += '>';
        tagOpen_ = false;
    }
}

// The '>' is held back so that attr() can still extend the tag and close() can shorten it.
Xml& Xml::open(std::string_view name) {
    finishTag();
    out_ += '<';
    out_ += name;
    stack_.emplace_back(name);
    tagOpen_ = true;
    return *this;
}

// Belongs directly after open() or another attr(), while the tag is unfinished; the name is
// written unescaped.
Xml& Xml::attr(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += xmlEscape(value);
    out_ += '"';
    return *this;
}

Xml& Xml::text(std::string_view value) {
    finishTag();
    out_ += xmlEscape(value);
    return *this;
}

// text() finishes the tag even for an empty value, so an empty leaf gets a start and an end tag,
// not the short form.
Xml& Xml::leaf(std::string_view name, std::string_view value) { return open(name).text(value).close(); }

Xml& Xml::close() {
    if (stack_.empty()) return *this;
    if (tagOpen_) {
        out_ += "/>";
        tagOpen_ = false;
    } else {
        out_ += "</";
        out_ += stack_.back();
        out_ += '>';
    }
    stack_.pop_back();
    return *this;
}

std::string Xml::str() const {
    std::string s = out_;
    return s;
}

} // namespace svs

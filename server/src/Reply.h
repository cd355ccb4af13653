#pragma once
// Reply forms of the scripts and the error that a script throws to answer
// with a status code in its own form.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svs {

using json = nlohmann::json;

enum class ReplyForm {
    Envelope, // {"status", "data", "message"}
    Code,     // a bare number as text
    Form,     // form-encoded on success, a bare code on failure
    Bare,     // a JSON value without envelope
    Text,     // text handed on undecoded
    Xml,      // an XML document
    LookXml,  // an XML look list, or "-1" / "-2" as text
    Quoted,   // the JSON text of a string
};

// Status codes of the game server.
namespace code {
constexpr int kOk = 0;
constexpr int kGeneral = -1;
constexpr int kNoSession = -9999;
constexpr int kDailyLimit = -1002;
constexpr int kAlreadyOnAList = -1010;
constexpr int kMaxAListAdditions = -1011;
constexpr int kNoSuchAListEntry = -1012;
constexpr int kNoSuchMessage = -1020;
constexpr int kNoSuchUser = -1030;
constexpr int kInsufficientFunds = -1032;
constexpr int kUserOnTeam = -1040;
constexpr int kInvalidAvatar = -1050;
constexpr int kWinnerAssigned = -1051;
constexpr int kTooFewAvatars = -1052;
constexpr int kNoItemsForLook = -1060;
constexpr int kNoSuchDecor = -1070;
constexpr int kDecorNotInBoutique = -1080;
constexpr int kLaunchBoutique = -1081;
constexpr int kAvatarNotInBoutique = -1082;
constexpr int kInvalidUserDecor = -1083;
constexpr int kInvalidBoutiqueFloor = -1084;
constexpr int kNoSuchBoutique = -1085;
constexpr int kInvalidRewardCode = -1090;
constexpr int kAlreadyRewarded = -1091;
constexpr int kInvalidCreditReason = -10000;
} // namespace code

struct Reply {
    int http = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

// Thrown by a script to answer with a status in its reply form. Any write
// made before the throw is rolled back.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int status, const std::string& message, int http = 200)
        : std::runtime_error(message), status_(status), http_(http) {}
    int status() const { return status_; }
    int http() const { return http_; }

private:
    int status_;
    int http_;
};

// JSON text of a value; ill-formed UTF-8 in it becomes U+FFFD.
std::string jsonText(const json& value);

Reply envelope(const json& data, int status = code::kOk, std::string_view message = "");
Reply codeReply(int status);
Reply formReply(std::string_view body);
Reply bareJson(const json& value);
Reply textReply(std::string body);
Reply xmlReply(std::string body);
Reply quotedReply(std::string_view text);

// The error reply of a script in its form.
Reply errorReply(ReplyForm form, int status, std::string_view message, int http = 200);

// Minimal XML writer: elements, attributes and escaped text.
class Xml {
public:
    Xml& open(std::string_view name);
    Xml& attr(std::string_view name, std::string_view value);
    Xml& attr(std::string_view name, long long value) { return attr(name, std::to_string(value)); }
    Xml& text(std::string_view value);
    Xml& leaf(std::string_view name, std::string_view value);
    Xml& leaf(std::string_view name, long long value) { return leaf(name, std::to_string(value)); }
    Xml& close();
    std::string str() const;

private:
    void finishTag();
    std::string out_;
    std::vector<std::string> stack_;
    bool tagOpen_ = false;
};

std::string xmlEscape(std::string_view text);

} // namespace svs

/*
 * Lines pass through out, which masks the registered secrets, cuts what is too long, appends the
 * rest to one shared log and trims that log from the front. Secrets must be registered before the
 * lines that contain them, since text already logged is not searched again.
 */
#include "game/util/Tracer.h"

#include "rt/data/FormFields.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"

#include <algorithm>

namespace game {

struct Tracer::State {
    std::string log;
    std::weak_ptr<rt::TextField> field;
    std::vector<std::string> secrets;
};

// A local static is built on first use, so tracing works even from another file's static
// initialisation.
Tracer::State& Tracer::state() {
    static State s;
    return s;
}

std::string Tracer::fields(const rt::FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields.fields()) {
        if (name == "session" || name == "sessionKey" || name == "client_key" || name == "email" || name == "birthday")
            continue;
        if (!out.empty()) out += '&';
        // Cut to 200 bytes before escaping, so the cut cannot split a percent escape.
        std::string shown = value.size() > 200 ? value.substr(0, 200) + "..." : value;
        out += name + "=" + rt::FormFields::escape(shown);
    }
    return out;
}

std::string Tracer::redact(std::string text) {
    for (const auto& secret : state().secrets) {
        // The search resumes behind the inserted marker; a secret such as "redacted" would
        // otherwise be found inside it again without end.
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + REDACTED.size()))
            text.replace(at, secret.size(), REDACTED);
    }
    return text;
}

void Tracer::addSecret(const std::string& secret) {
    if (secret.size() < 4) return;
    auto& list = state().secrets;
    // When escaping changes nothing both forms are equal, and the search of the list keeps the
    // second out.
    for (const std::string& form : {secret, rt::FormFields::escape(secret)})
        if (std::find(list.begin(), list.end(), form) == list.end()) list.push_back(form);
    // Longest first, so that a secret holding another is replaced whole.
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void Tracer::out(const std::string& line, bool verbose) {
    if (verbose && !Constants::DEV_VERBOSE_OUTPUT) return;
    // Masking comes before cutting, as a secret lying across the cut would leave its first half
    // unrecognised.
    std::string text = redact(line);
    if (text.size() > kMaxLineBytes) text = text.substr(0, kMaxLineBytes) + " [cut]";
    std::string& log = state().log;
    log += '\n';
    log += text;
    if (log.size() > kMaxBytes) {
        // Drop the oldest lines: the log still begins with a line break.
        std::size_t cut = log.find('\n', log.size() - kMaxBytes);
        // With a log 10 bytes over the cap the search starts at offset 10 and erases up to the
        // next line break, so what remains fits the cap.
        log.erase(0, cut == std::string::npos ? log.size() : cut);
    }
    if (Constants::DEBUG) trace(text);
}

const std::string& Tracer::getOutput() { return state().log; }

void Tracer::setOutput(const std::shared_ptr<rt::TextField>& field) { state().field = field; }

void Tracer::trace(const std::string& line) {
    auto field = state().field.lock();
    if (!field) return;
    // Masked here as well because trace can be called directly, without passing through out.
    field->appendText("\n" + redact(line));
    field->setScrollV(field->maxScrollV());
}

void Tracer::resetForTests() {
    state().log.clear();
    state().field.reset();
    state().secrets.clear();
}

} // namespace game

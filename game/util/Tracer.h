#pragma once
// The game's one diagnostic record: a text in memory to which the program
// appends lines as it works; each line is a line break followed by its text.
// Its one reader is the developer alert, which sends the whole log.
//
// Two guards keep it safe to send: every registered secret (the access
// token) is replaced by "[redacted]" in each line before it is kept, raw and
// in its form-encoded spelling; and the log is capped, the oldest whole
// lines going first, a single line being cut at kMaxLineBytes.
#include <memory>
#include <string>
#include <vector>

namespace rt {
class FormFields;
class TextField;
} // namespace rt

namespace game {

class Tracer {
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr std::size_t kMaxLineBytes = 8 * 1024;
    static inline const std::string REDACTED = "[redacted]";

    // Appends a line; a verbose line (the default) is dropped while
    // DEV_VERBOSE_OUTPUT is off. While DEBUG is on the line also goes to the
    // attached field, if any.
    static void out(const std::string& line, bool verbose = true);
    static const std::string& getOutput();
    // Attaches an on-screen field (held weakly).
    static void setOutput(const std::shared_ptr<rt::TextField>& field);
    // Appends a line break and the line to the attached field and scrolls to its end.
    static void trace(const std::string& line);

    // Texts that must never be kept: shorter than 4 characters are ignored.
    static void addSecret(const std::string& secret);
    // `text` with every registered secret replaced.
    static std::string redact(std::string text);

    // The fields of a request as trace text: the secrets (session,
    // sessionKey) and the player's personal data (email, birthday) left
    // out, long values cut.
    static std::string fields(const rt::FormFields& fields);

    static void resetForTests();

private:
    struct State;
    static State& state();
};

} // namespace game

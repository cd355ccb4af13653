/*
 * Reads a small HTML subset into characters with one format each, and writes such characters back
 * as markup. Parsing is a single pass: text goes out under the current format, an opening tag
 * saves that format on a stack before changing it, and the matching closing tag restores it.
 * Writing makes one paragraph per line and one font element per run of equal formats. Both
 * directions use only local state, so calls do not affect each other.
 */
#include "rt/render/HtmlText.h"

#include "rt/data/Text.h"
#include "rt/render/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace rt {

namespace {

// An entity at html[i] ('&'); returns its code point and moves i past it,
// or 0 (and leaves i) when it is not one we know.
char32_t readEntity(const std::string& html, std::size_t& i) {
    // Only a short look ahead: no entity we know is longer, and a search to
    // the end for every '&' of a long text would cost its length squared.
    constexpr std::size_t kLongest = 12;
    std::size_t semi = std::string::npos;
    // The semicolon may stand at most 12 places after the '&', so a name has at most 11
    // characters. Anything longer is taken as plain text.
    for (std::size_t k = i + 1; k < html.size() && k - i <= kLongest; ++k)
        if (html[k] == ';') {
            semi = k;
            break;
        }
    if (semi == std::string::npos) return 0;
    std::string name = html.substr(i + 1, semi - i - 1);
    char32_t c = 0;
    if (!name.empty() && name[0] == '#') {
        bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        std::string digits = name.substr(hex ? 2 : 1);
        // Eight digits at most keep the value within 32 bits, as in FFFFFFFF, so the sum below
        // cannot overflow. "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
        if (digits.empty() || digits.size() > 8) return 0;
        unsigned long v = 0;
        for (char d : digits) {
            int k = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                    : (hex && std::isxdigit(static_cast<unsigned char>(d))) ? toLower(d) - 'a' + 10
                                                                            : -1;
            if (k < 0) return 0;
            v = v * (hex ? 16 : 10) + k;
        }
        // A number that is no valid character still counts as an entity and shows as the
        // replacement character, whereas a malformed one is left as text.
        c = Utf8::valid(char32_t(v)) && v <= 0x10FFFF ? char32_t(v) : 0xFFFD;
    } else {
        static const std::map<std::string, char32_t> kNamed = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
        auto it = kNamed.find(toLower(name));
        if (it == kNamed.end()) return 0;
        c = it->second;
    }
    i = semi + 1;
    return c;
}

// Decodes in one pass and never looks at its own output again, so "&amp;lt;" gives the text "&lt;"
// and not '<'.
std::string decodeEntities(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '&') {
            std::size_t j = i;
            if (char32_t c = readEntity(s, j)) {
                Utf8::append(out, c);
                i = j;
                continue;
            }
        }
        out.push_back(s[i++]);
    }
    return out;
}

struct Tag {
    std::string name;
    bool closing = false;
    // Keyed by lower-case name with entities already decoded; when an attribute is repeated, the
    // last value stays.
    std::map<std::string, std::string> attrs;
};

// Takes the text between '<' and '>'. For "font size='14'" the name is "font" and attrs holds size
// = 14; for "/b" closing is set and the name is "b". A slash before the end, as in "br/", is
// skipped.
Tag parseTag(const std::string& body) {
    Tag t;
    std::size_t i = 0, n = body.size();
    while (i < n && isSpace(body[i])) ++i;
    if (i < n && body[i] == '/') t.closing = true, ++i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(body[i])) || body[i] == ':' || body[i] == '-'))
        t.name.push_back(toLower(body[i++]));
    while (i < n) {
        while (i < n && (isSpace(body[i]) || body[i] == '/')) ++i;
        std::string key;
        while (i < n && !isSpace(body[i]) && body[i] != '=' && body[i] != '/')
            key.push_back(toLower(body[i++]));
        while (i < n && isSpace(body[i])) ++i;
        std::string value;
        if (i < n && body[i] == '=') {
            ++i;
            while (i < n && isSpace(body[i])) ++i;
            // A value whose closing quote is missing runs to the end of the tag. One without
            // quotes ends at white space, so a slash inside it belongs to the value.
            if (i < n && (body[i] == '"' || body[i] == '\'')) {
                char q = body[i++];
                std::size_t end = body.find(q, i);
                if (end == std::string::npos) end = n;
                value = body.substr(i, end - i);
                i = end < n ? end + 1 : n;
            } else {
                while (i < n && !isSpace(body[i])) value.push_back(body[i++]);
            }
        }
        // Entities are decoded only after the value has been cut out; done earlier, a "&quot;"
        // inside it would look like the closing quote.
        if (!key.empty()) t.attrs[key] = decodeEntities(value);
        else if (i < n) ++i;
    }
    return t;
}

// Reads the digits as one plain hex number after an optional '#' or "0x". Short forms are not
// widened: "#F80" is 0x000F80. More than six digits, or any other character, gives no colour, and
// the caller then keeps the current one.
std::optional<std::uint32_t> parseColor(std::string v) {
    if (!v.empty() && v[0] == '#') v = v.substr(1);
    else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v = v.substr(2);
    if (v.empty() || v.size() > 6) return std::nullopt;
    std::uint32_t c = 0;
    for (char d : v) {
        if (!std::isxdigit(static_cast<unsigned char>(d))) return std::nullopt;
        c = c * 16 + std::uint32_t(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : toLower(d) - 'a' + 10);
    }
    return c;
}

// A leading sign makes the size relative: with 12 current, "+2" gives 14, and "-20" gives -8,
// which is raised to 1. Text after the number is ignored, so "14px" is 14.
std::optional<double> parseSize(const std::string& v, double current) {
    if (v.empty()) return std::nullopt;
    char* end = nullptr;
    double n = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || !std::isfinite(n)) return std::nullopt;
    double s = (v[0] == '+' || v[0] == '-') ? current + n : n;
    return std::clamp(s, 1.0, 500.0);
}

std::optional<TextAlign> parseAlign(const std::string& v) {
    auto a = toLower(v);
    if (a == "left") return TextAlign::Left;
    if (a == "center") return TextAlign::Center;
    if (a == "right") return TextAlign::Right;
    if (a == "justify") return TextAlign::Justify;
    return std::nullopt;
}

} // namespace

HtmlText::Parsed HtmlText::parse(const std::string& html, const TextFormat& base) {
    Parsed out;
    struct Open {
        std::string name;
        // The format in force just before the tag opened, which closing it brings back.
        TextFormat saved;
    };
    std::vector<Open> stack;
    TextFormat cur = base;
    bool pendingBreak = false;
    // A closed paragraph ends its line when anything follows it.
    auto put = [&](char32_t c) {
        // A line break that follows the closed paragraph stands in for the pending one, so
        // "<p>a</p><br>b" gives "a\nb" with a single newline. Characters and formats are pushed in
        // pairs to keep the two lists the same length.
        if (pendingBreak && c != '\n') {
            out.chars.push_back('\n');
            out.formats.push_back(cur);
        }
        pendingBreak = false;
        out.chars.push_back(c);
        out.formats.push_back(cur);
    };
    // Closes the innermost open tag of this name together with everything opened inside it. In
    // "<b><i>x</b>y" the y is plain again, and a later "</i>" finds nothing and changes nothing.
    auto close = [&](const std::string& name) {
        for (std::size_t k = stack.size(); k-- > 0;) {
            if (stack[k].name != name) continue;
            cur = stack[k].saved;
            stack.resize(k);
            return true;
        }
        return false;
    };

    const std::size_t n = html.size();
    std::size_t i = 0;
    // Once no '>' follows some point, none follows any later one either.
    std::size_t noCloseFrom = std::string::npos;
    while (i < n) {
        char ch = html[i];
        if (ch == '<') {
            if (html.compare(i, 4, "<!--") == 0) {
                std::size_t end = html.find("-->", i + 4);
                // A comment that is never closed swallows the rest of the text.
                i = end == std::string::npos ? n : end + 3;
                continue;
            }
            std::size_t end = i + 1 >= noCloseFrom ? std::string::npos : html.find('>', i + 1);
            if (end == std::string::npos) { // a stray '<' is text
                // Remembering the failed search keeps a long run of '<' from scanning to the end
                // of the text once for each of them.
                noCloseFrom = std::min(noCloseFrom, i + 1);
                put('<');
                ++i;
                continue;
            }
            Tag tag = parseTag(html.substr(i + 1, end - i - 1));
            i = end + 1;
            const std::string& name = tag.name;
            if (name == "br") {
                put('\n');
                continue;
            }
            bool known = name == "b" || name == "i" || name == "u" || name == "p" || name == "font";
            if (!known) continue; // dropped, never acted on
            if (tag.closing) {
                // Only a "</p>" that matched an open paragraph asks for a break. If nothing
                // follows, the break is never written, so the text gains no trailing newline.
                if (close(name) && name == "p") pendingBreak = true;
                continue;
            }
            // Past the limit a tag neither changes the format nor goes on the stack, which bounds
            // the saved formats.
            if (stack.size() >= kMaxNesting) continue;
            stack.push_back({name, cur});
            if (name == "b") cur.bold = true;
            else if (name == "i") cur.italic = true;
            else if (name == "u") cur.underline = true;
            else if (name == "p") {
                // Starts a new line unless the text is empty or already ends in one, so "a<p>b"
                // gives "a\nb". The newline goes out before align is read and so keeps the outer
                // alignment.
                if (pendingBreak || (!out.chars.empty() && out.chars.back() != '\n')) {
                    pendingBreak = false;
                    put('\n');
                }
                if (auto a = tag.attrs.find("align"); a != tag.attrs.end())
                    if (auto al = parseAlign(a->second)) cur.align = *al;
            } else if (name == "font") {
                if (auto a = tag.attrs.find("face"); a != tag.attrs.end() && !a->second.empty()) cur.font = a->second;
                // A relative size builds on the size in force here, or on 12 when none is set.
                if (auto a = tag.attrs.find("size"); a != tag.attrs.end())
                    if (auto s = parseSize(a->second, cur.size.value_or(12))) cur.size = *s;
                if (auto a = tag.attrs.find("color"); a != tag.attrs.end())
                    if (auto c = parseColor(a->second)) cur.color = *c;
            }
            continue;
        }
        if (ch == '&') {
            std::size_t j = i;
            if (char32_t c = readEntity(html, j)) {
                put(c);
                i = j;
                continue;
            }
            // Only the '&' itself is taken as text; what follows it is read in the normal way.
            put('&');
            ++i;
            continue;
        }
        if (ch == '\r') {
            put('\n');
            // "\r\n" and a lone '\r' both become one newline.
            i += (i + 1 < n && html[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        // One UTF-8 character.
        std::size_t len = 1;
        auto b = static_cast<unsigned char>(ch);
        // The lead byte gives the length: 0xC3 means 2 bytes, 0xE2 means 3. A stray continuation
        // byte is taken alone, and the length is cut to what is left so that the loop ends exactly
        // at n.
        if (b >= 0xC0) len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        auto cps = Utf8::decode(html.substr(i, std::min(len, n - i)));
        for (char32_t c : cps) put(c);
        i += std::min(len, n - i);
    }
    return out;
}

namespace {

// Covers text and double-quoted attribute values alike, which is why '"' is escaped and the
// apostrophe need not be.
void escapeInto(std::string& out, char32_t c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: Utf8::append(out, c);
    }
}

const char* alignName(TextAlign a) {
    switch (a) {
    case TextAlign::Center: return "center";
    case TextAlign::Right: return "right";
    case TextAlign::Justify: return "justify";
    default: return "left";
    }
}

// Writes only the fields that are set, so a run without any of them opens with a bare "<font>" and
// inherits on reading.
std::string fontOpen(const TextFormat& f) {
    std::string s = "<font";
    if (f.font) {
        s += " face=\"";
        for (char32_t c : Utf8::decode(*f.font)) escapeInto(s, c);
        s += '"';
    }
    if (f.size) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " size=\"%g\"", *f.size);
        s += buf;
    }
    if (f.color) {
        char buf[32];
        // The mask keeps the colour at six digits: 0xFF is written as #0000FF.
        std::snprintf(buf, sizeof buf, " color=\"#%06X\"", unsigned(*f.color & 0xFFFFFF));
        s += buf;
    }
    return s + ">";
}

} // namespace

std::string HtmlText::serialise(const std::u32string& chars, const std::vector<const TextFormat*>& formats) {
    std::string out;
    static const TextFormat kEmpty;
    auto fmtAt = [&](std::size_t i) -> const TextFormat& {
        return i < formats.size() && formats[i] ? *formats[i] : kEmpty;
    };
    std::size_t i = 0;
    // The body runs at least once, so empty text gives one empty paragraph. "a\n" gives two, the
    // second empty, and parse turns these back into "a\n".
    do {
        std::size_t end = chars.find(U'\n', i);
        if (end == std::u32string::npos) end = chars.size();
        // The paragraph takes its alignment from its first character, which for an empty line is
        // its own newline. After a final newline there is no such character, so that newline's
        // format serves.
        const TextFormat& pf = fmtAt(i < chars.size() ? i : (i > 0 ? i - 1 : 0));
        out += "<p align=\"";
        out += alignName(pf.align.value_or(TextAlign::Left));
        out += "\">";
        std::size_t k = i;
        while (k < end) {
            const TextFormat& f = fmtAt(k);
            std::size_t r = k;
            // Alignment is left out of the comparison because it belongs to the paragraph, not to
            // the run.
            while (r < end && (fmtAt(r).font == f.font && fmtAt(r).size == f.size && fmtAt(r).color == f.color &&
                               fmtAt(r).bold == f.bold && fmtAt(r).italic == f.italic &&
                               fmtAt(r).underline == f.underline))
                ++r;
            out += fontOpen(f);
            if (f.bold.value_or(false)) out += "<b>";
            if (f.italic.value_or(false)) out += "<i>";
            if (f.underline.value_or(false)) out += "<u>";
            for (std::size_t q = k; q < r; ++q) escapeInto(out, chars[q]);
            // Closed in the reverse of the opening order, since parse drops whatever was opened
            // inside the tag it closes.
            if (f.underline.value_or(false)) out += "</u>";
            if (f.italic.value_or(false)) out += "</i>";
            if (f.bold.value_or(false)) out += "</b>";
            out += "</font>";
            k = r;
        }
        out += "</p>";
        i = end + 1;
    } while (i <= chars.size());
    return out;
}

} // namespace rt

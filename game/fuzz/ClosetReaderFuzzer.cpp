// libFuzzer entry, differential: arbitrary bytes as the start-up data's
// closet text, read on both roads of the closet reader (its fast scanner
// with the library's event reader behind it, and the event reader alone)
// and by the record parser on the parsed document. All three must give the
// same items, or all three must refuse the text; any difference stops the
// run with both outcomes on standard error.
#include "game/data/ClosetReader.h"
#include "game/data/Item.h"
#include "rt/data/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::optional<std::vector<game::ItemPtr>> byDocument(const std::string& text) {
    auto doc = rt::JsonValue::parse(text);
    if (!doc || !doc->isArray()) return std::nullopt;
    std::vector<game::ItemPtr> out;
    for (const auto& e : doc->elements()) {
        auto item = std::make_shared<game::Item>();
        if (item->parseServerItem(e)) out.push_back(item);
    }
    return out;
}

std::string describe(const std::optional<std::vector<game::ItemPtr>>& items) {
    if (!items) return "<refused>";
    std::string out;
    for (const auto& i : *items)
        out += std::to_string(i->id) + "|" + i->name + "|" + i->swf + "|" + i->category + "|" +
               std::to_string(i->closet_category) + ";";
    return out;
}

void differ(const char* road, const std::string& got, const std::string& expected) {
    std::fprintf(stderr, "closet roads differ: %s gave\n  %s\nthe record parser\n  %s\n", road, got.c_str(),
                 expected.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string expected = describe(byDocument(text));
    std::string fast = describe(game::ClosetReader::read(text));
    if (fast != expected) differ("read", fast, expected);
    std::string library = describe(game::ClosetReader::readThroughLibrary(text));
    if (library != expected) differ("readThroughLibrary", library, expected);
    return 0;
}

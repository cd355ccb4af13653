#pragma once
// Decodes the start-up data's closet text (a JSON array of closet items)
// straight into Item records, without building a document tree first: the
// closet is the largest part of the start-up data. The usual closet (flat
// objects) is read by a strict scanner of its own; anything else goes
// through the JSON library's event reader. Each element is read by
// the rules of Item::parseServerItem (an element without a Cat_Name, or one
// that is not an object, is left out; a value of the wrong type reads as
// the field's default). Both roads read every text exactly as the record
// parser reads the parsed document: the same items, or a refusal.
#include "game/data/Item.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class ClosetReader {
public:
    // Nothing, with the reason, when the text is not JSON or not an array.
    static std::optional<std::vector<ItemPtr>> read(const std::string& text, std::string* error = nullptr);
    // The same through the JSON library's own reader (the road read() takes
    // for anything its fast road does not handle).
    static std::optional<std::vector<ItemPtr>> readThroughLibrary(const std::string& text, std::string* error = nullptr);
};

} // namespace game

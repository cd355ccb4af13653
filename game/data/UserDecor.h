#pragma once
// One owned piece of decor: the server's id of the piece, its article and the
// floor it stands on (0 while it is in the inventory).
//
// The article lists its pieces (Decor::userDecors) and each piece points back
// at its article weakly, so that neither keeps the other alive in a cycle; a
// piece made by Decor::newInstance (the default wall and floor, never listed
// by their article) holds its article itself.
#include "rt/data/JsonValue.h"
#include "game/data/TransformableObject.h"

#include <cstdint>
#include <memory>

namespace game {

class Decor;

class UserDecor : public TransformableObject {
public:
    std::int64_t id = 0;
    std::int64_t floor = 0;

    // The article, or nullptr when it is gone or was never set.
    std::shared_ptr<Decor> decor() const;
    void setDecor(const std::shared_ptr<Decor>& d, bool hold);

    // A new piece from a decor entry of a boutique layout: userDecorId, floor,
    // x_pos, y_pos, z_pos and scale (1 when null); the article's keys are
    // left to Decor.
    static std::shared_ptr<UserDecor> parseServerData(const rt::JsonValue& o);

private:
    std::weak_ptr<Decor> decor_;
    std::shared_ptr<Decor> held_;
};

} // namespace game

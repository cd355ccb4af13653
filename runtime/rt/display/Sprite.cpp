/*
 * Names a sprite or shape by its bound class name, else its built-in one.
 */
#include "rt/display/Sprite.h"

namespace rt {

std::string Sprite::className() const { return boundClassName().empty() ? "Sprite" : boundClassName(); }

std::string Shape::className() const { return boundClassName().empty() ? "Shape" : boundClassName(); }

} // namespace rt

#pragma once

namespace kelvane::model {
class Object;
} // namespace kelvane::model

namespace kelvane::io {

/// Whether the object's position moves along a motion path that bends: formats that key a
/// shape's place by its coordinates alone move it in straight lines between keyframes.
bool moves_along_curve(const model::Object* object);

} // namespace kelvane::io

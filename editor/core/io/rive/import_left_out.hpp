#pragma once

#include "editor/core/io/rive/type_system.hpp"

namespace kelvane::io::rive {

/// What the import says about the records of object's type that it leaves out or draws only
/// as their base type, untranslated; null for a type the import reads. One text per kind:
/// every type of a kind gives the same text, so a file is told once per kind.
const char* left_out_message(const ObjectType* type);

/// True for text and its parts, which are left out with their whole subtree.
bool is_text(const ObjectType* type);

} // namespace kelvane::io::rive

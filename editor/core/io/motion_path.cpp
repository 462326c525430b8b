/*
 * Answers whether an object has a position property whose path bends; an object without one, or
 * with another type, gives false.
 */
#include "editor/core/io/motion_path.hpp"

#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::io {

bool moves_along_curve(const model::Object* object)
{
    auto position = dynamic_cast<const model::AnimatedProperty<QPointF>*>(
        object->get_property(QStringLiteral("position")));
    return position && position->curved();
}

} // namespace kelvane::io

#pragma once

/**
 * Declaration of a keyframed property inside a model class (after Q_OBJECT):
 *
 *     KELVANE_ANIMATABLE(float, rotation, 0, {}, -360, 360, true)
 *
 * declares the member AnimatedProperty<type> (registered with the object in declaration
 * order), a read-only meta-property of type AnimatableBase* and the class-info entry
 * "property animated type".
 */

#include "editor/core/model/animation/animated_bezier.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/animated_property.hpp"

#define KELVANE_ANIMATABLE(type, name, ...)                                                        \
    Q_PROPERTY(kelvane::model::AnimatableBase* name READ get_##name)                               \
    Q_CLASSINFO(#name, "property animated " #type)                                                 \
public:                                                                                            \
    ::kelvane::model::AnimatedProperty<type> name{this, QStringLiteral(#name), __VA_ARGS__};       \
    ::kelvane::model::AnimatableBase* get_##name()                                                 \
    {                                                                                              \
        return &name;                                                                              \
    }                                                                                              \
                                                                                                   \
private:

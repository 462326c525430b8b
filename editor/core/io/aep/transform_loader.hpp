#pragma once

#include <QPointF>

#include "editor/core/io/aep/project.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/animation/join_animatables.hpp"

namespace kelvane::model {
class Transform;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::aep::detail {

/// Loads anchor, position (whole or split), scale, rotation and opacity of a transform
/// group; percent divides opacity and scale by 100.
void load_transform(ImportExport* io, model::Transform* transform, const PropertyBase& group,
                    model::AnimatedProperty<float>* opacity, const QPointF& anchor_scale,
                    bool percent);

/// The transition of a joined keyframe from the joined properties that have keyframes.
model::KeyframeTransition mixed_transition(const model::JoinAnimatables& join,
                                           const model::JoinAnimatables::Keyframe& keyframe);

bool load_position_component(ImportExport* io, const PropertyGroup& group, int index,
                             model::AnimatedProperty<float>& target, bool force);

} // namespace kelvane::io::aep::detail

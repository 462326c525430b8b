#pragma once

#include <memory>
#include <vector>

#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"

namespace kelvane::io {

/**
 * The keyframes of an animated property, with every segment whose easing leaves the
 * range of its end values cut where the eased progress turns, so that each piece stays
 * between its end values. The property must have a keyframe; it is not changed.
 */
std::vector<std::unique_ptr<model::KeyframeBase>> split_keyframes(model::AnimatableBase* property);

namespace detail {

/// The curve parameters at which a transition's progress turns outside [0, 1], ascending.
std::vector<double> overshoot_split_points(const model::KeyframeTransition& transition);

} // namespace detail

} // namespace kelvane::io

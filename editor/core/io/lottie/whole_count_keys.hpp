#pragma once

#include "editor/core/model/animation/animatable.hpp"

namespace kelvane::io::lottie::detail {

/**
 * Keys whole, a property of whole counts, so that at each time it holds the whole part below
 * of what counts (keyframed fractional counts) holds there: the players interpolate the
 * fraction and take the whole part of the result, so 3.5 to 8.5 draws 6 halfway, where the
 * whole parts of the keys (3 to 8) would draw 5. The spans are cut where the count passes a
 * whole number up to largest + 1 or turns. counts must have keyframes; it is not changed.
 */
void whole_count_keys(const model::AnimatableBase& counts, model::AnimatableBase& whole,
                      int largest);

} // namespace kelvane::io::lottie::detail

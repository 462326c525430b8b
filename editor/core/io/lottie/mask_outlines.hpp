#pragma once

#include <vector>

#include <QJsonObject>
#include <QPointF>

namespace kelvane::io::lottie::detail {

/// The control points of a mask's outline in order round it (each vertex between its
/// tangents); empty when the outline moves, is open or cannot be read.
std::vector<QPointF> still_outline_controls(const QJsonObject& mask);

/**
 * Whether an outline ("pt" of a mask) goes round once in every frame, so that its inside is
 * the same by either fill rule and an even-odd fill over a rectangle round it covers just
 * what lies outside it: a still convex outline, a still one of straight edges that cross
 * nowhere, concave or not, or a moving one that stays convex all the way or that moves as a
 * whole, by an affine map that never folds it flat, from one that goes round once.
 */
bool goes_round_once(const QJsonObject& outline);

} // namespace kelvane::io::lottie::detail

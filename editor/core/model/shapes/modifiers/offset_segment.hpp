#pragma once

#include <array>
#include <vector>

#include "editor/core/math/bezier/solver.hpp"

namespace kelvane::model::offset {

using Solver = math::bezier::CubicBezierSolver<QPointF>;

/// Relative equality per coordinate: the difference times 10^12 is at most the smaller magnitude.
bool point_fuzzy_compare(const QPointF& p, const QPointF& q);

/// Moves the two sides of a three-point control polygon by s and meets them again.
std::array<QPointF, 3> offset_polygon(const std::array<QPointF, 3>& points, float s);

/// One segment moved sideways by s, by moving the sides of its control polygon.
Solver offset_segment(const Solver& segment, float s);

/// One segment moved sideways by s, first cut where the offset would misbehave: 1 to 6 segments.
std::vector<Solver> offset_segment_split(const Solver& segment, float s);

} // namespace kelvane::model::offset

#pragma once

#include <vector>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/math/bezier/solver.hpp"

namespace kelvane::math::bezier {

/// Arc-length table: a multi-path has one child per path, a path one child per segment and a
/// segment one child per sample. Built once; it keeps no reference to the geometry.
class LengthData
{
public:
    /// Where a length falls within a table.
    struct SplitInfo
    {
        int index = 0;     ///< the child holding the position
        double ratio = 0;  ///< curve parameter (children are samples) or fraction of the child
        double length = 0; ///< length from the start of that child
        const LengthData* child = nullptr;
    };

    /// A sample taken at curve parameter t.
    LengthData(double t, double own_length, double cumulative_length);
    LengthData(const CubicBezierSolver<QPointF>& segment, int samples);
    LengthData(const Bezier& bezier, int samples);
    LengthData(const MultiBezier& bezier, int samples);

    double t() const { return t_; }
    double length() const { return own_length_; }
    double cumulative_length() const { return cumulative_length_; }
    const std::vector<LengthData>& children() const { return children_; }
    bool leaf() const { return leaf_; }

    double child_start(int index) const;
    double child_end(int index) const;

    /// Position at the absolute length x from the start.
    SplitInfo at_length(double x) const;
    /// Position at the fraction r of the total length.
    SplitInfo at_ratio(double r) const;
    /// Length from the start of a segment table to curve parameter t.
    double from_ratio(double t) const;

private:
    LengthData() = default;
    void add_child(LengthData&& child);

    double t_ = 0;
    double own_length_ = 0;
    double cumulative_length_ = 0;
    std::vector<LengthData> children_;
    bool leaf_ = false;
};

} // namespace kelvane::math::bezier

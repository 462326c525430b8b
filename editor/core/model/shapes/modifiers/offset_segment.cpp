/*
 * Moves a cubic sideways by moving the edges of its control polygon and taking the new handles
 * from where the moved edges meet. That drifts from a true offset the more a piece bends, so
 * offset_segment_split first cuts the segment at up to two parameters, halves the pieces that
 * still turn sharply, and offsets the results in order along the curve.
 */
#include "editor/core/model/shapes/modifiers/offset_segment.hpp"

#include <cmath>

#include "editor/core/math/math.hpp"

namespace kelvane::model::offset {

namespace {

struct Edge
{
    QPointF from;
    QPointF to;
};

/// The edge from u to v moved by s along its normal (Δy, −Δx) / |Δ|; (1, 0) for a zero edge.
Edge offset_edge(const QPointF& u, const QPointF& v, double s)
{
    // The swapped arguments make the cosine Δy / |Δ| and the sine Δx / |Δ|: an edge from (0, 0) to
    // (10, 0) moved by 2 runs from (0, -2) to (10, -2).
    double theta = std::atan2(v.x() - u.x(), v.y() - u.y());
    QPointF normal(std::cos(theta), -std::sin(theta));
    return {u + normal * s, v + normal * s};
}

QPointF meet_or(const Edge& a, const Edge& b, const QPointF& fallback)
{
    if ( auto x = math::line_intersection(a.from, a.to, b.from, b.to) )
        return *x;
    return fallback;
}

/// Parameters strictly inside (0, 1) where the segment is cut before offsetting.
std::vector<double> split_parameters(const Solver& seg)
{
    const QPointF a = seg.a(), b = seg.b(), c = seg.c();
    double den = a.y() * b.x() - a.x() * b.y();
    if ( std::abs(den) <= 1e-12 )
        return {};
    double tc = (a.y() * c.x() - a.x() * c.y()) * -0.5 / den;
    double disc = tc * tc - (c.x() * b.y() - b.x() * c.y()) * 0.3333333333333333 / den;
    if ( disc < 0 )
        return {};
    double r = std::sqrt(disc);
    std::vector<double> params;
    auto keep = [&params](double t) {
        // A cut at either end would leave an empty piece, and a first cut at 1 would make the
        // rescaling in offset_segment_split divide by zero.
        if ( t > 0 && t < 1 )
            params.push_back(t);
    };
    if ( std::abs(r) <= 1e-12 )
    {
        keep(tc);
    }
    else
    {
        // The smaller root goes first, as offset_segment_split rescales the second cut from the
        // first.
        keep(tc - r);
        keep(tc + r);
    }
    return params;
}

/// Whether the end tangents of a piece turn by 60 degrees or more.
bool turns_sharply(const Solver& piece)
{
    QPointF d0 = piece.derivative(0);
    QPointF d1 = piece.derivative(1);
    double t0 = std::atan2(d0.x(), d0.y());
    double t1 = std::atan2(d1.x(), d1.y());
    // The arc cosine folds the difference into 0 to 180 degrees, so directions of 350 and 10
    // degrees count as 20 apart.
    double angle = std::acos(std::cos(t0) * std::cos(t1) + std::sin(t0) * std::sin(t1));
    return angle >= 1.0471975511965976;
}

} // namespace

bool point_fuzzy_compare(const QPointF& p, const QPointF& q)
{
    return math::fuzzy_compare(p.x(), q.x()) && math::fuzzy_compare(p.y(), q.y());
}

// The outer points move with their own edge and the middle one to where the moved edges cross: (0,
// 0), (10, 0), (10, 10) moved by 2 give (0, -2), (12, -2), (12, 10).
std::array<QPointF, 3> offset_polygon(const std::array<QPointF, 3>& points, float s)
{
    Edge first = offset_edge(points[0], points[1], s);
    Edge second = offset_edge(points[1], points[2], s);
    return {first.from, meet_or(first, second, second.from), second.to};
}

Solver offset_segment(const Solver& segment, float s)
{
    const auto& p = segment.points();
    bool start_handle_on_point = point_fuzzy_compare(p[0], p[1]);
    bool end_handle_on_point = point_fuzzy_compare(p[2], p[3]);

    if ( start_handle_on_point && end_handle_on_point )
    {
        Edge chord = offset_edge(p[0], p[3], s);
        return Solver(chord.from, chord.from * 0.6666666666666667 + chord.to * 0.3333333333333333,
                      chord.from * 0.33333333333333337 + chord.to * 0.6666666666666666, chord.to);
    }
    // The zero edge at this handle would get the fixed normal (1, 0) whatever the curve's
    // direction, so it is left out and the handle stays on the moved end point.
    if ( start_handle_on_point )
    {
        auto r = offset_polygon({p[0], p[2], p[3]}, s);
        return Solver(r[0], r[0], r[1], r[2]);
    }
    if ( end_handle_on_point )
    {
        auto r = offset_polygon({p[0], p[1], p[3]}, s);
        return Solver(r[0], r[1], r[2], r[2]);
    }

    Edge e0 = offset_edge(p[0], p[1], s);
    Edge e1 = offset_edge(p[1], p[2], s);
    Edge e2 = offset_edge(p[2], p[3], s);
    return Solver(e0.from, meet_or(e0, e1, e1.from), meet_or(e1, e2, e2.from), e2.to);
}

std::vector<Solver> offset_segment_split(const Solver& segment, float s)
{
    std::vector<double> params = split_parameters(segment);
    std::vector<Solver> pieces;
    pieces.reserve(3);
    if ( params.empty() )
    {
        pieces.push_back(segment);
    }
    else if ( params.size() == 1 )
    {
        auto halves = segment.split(params[0]);
        pieces.emplace_back(halves[0]);
        pieces.emplace_back(halves[1]);
    }
    else
    {
        auto halves = segment.split(params[0]);
        Solver right(halves[1]);
        // The second cut is a parameter of the whole segment and has to be rescaled to the right
        // part: cuts at 0.3 and 0.7 give 0.4 / 0.7, about 0.571.
        auto rest = right.split(float((params[1] - params[0]) / (1 - params[0])));
        pieces.emplace_back(halves[0]);
        pieces.emplace_back(rest[0]);
        pieces.emplace_back(rest[1]);
    }

    std::vector<Solver> result;
    result.reserve(6);
    for ( const Solver& piece : pieces )
    {
        if ( turns_sharply(piece) )
        {
            auto halves = piece.split(0.5);
            result.push_back(offset_segment(Solver(halves[0]), s));
            result.push_back(offset_segment(Solver(halves[1]), s));
        }
        else
        {
            result.push_back(offset_segment(piece, s));
        }
    }
    return result;
}

} // namespace kelvane::model::offset

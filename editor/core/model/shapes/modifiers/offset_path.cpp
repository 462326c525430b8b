/*
 * Offsets each curve on its own: its segments become groups of moved pieces, neighbouring groups
 * are cut back where they cross, and what is left is strung into one outline with joins in the
 * gaps. Pruning comes before joining, since the joins are measured between the ends it leaves.
 * Each group holds at least one piece, which the front and back calls rely on. The stringing loop
 * and join_lines pass the outline's current end along, so that a vertex already placed is not
 * added twice.
 */
#include "editor/core/model/shapes/modifiers/offset_path.hpp"

#include <cmath>
#include <optional>

#include "editor/core/math/math.hpp"
#include "editor/core/model/shapes/modifiers/offset_segment.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::MultiBezier;
using math::bezier::Point;
using offset::point_fuzzy_compare;
using offset::Solver;
using SegmentGroup = std::vector<Solver>;

namespace {

constexpr double pi = 3.14159265358979323846;

// Neighbouring segments can meet at the joint they share, where p's parameter is about 1 and
// nothing needs trimming. Such a first hit is passed over for the second; without a second, the
// pair counts as not crossing.
std::optional<std::pair<float, float>> get_intersection(const Solver& p, const Solver& q)
{
    auto found = p.intersections(q, 2, 3.0, 7);
    if ( found.empty() )
        return {};
    double tp = found[0].first;
    std::size_t i = std::abs(tp - 1) * 1e12 <= std::min(std::abs(tp), 1.0) ? 1 : 0;
    if ( i >= found.size() )
        return {};
    return std::make_pair(float(found[i].first), float(found[i].second));
}

std::pair<SegmentGroup, SegmentGroup> prune_segment_intersection(const SegmentGroup& a,
                                                                 const SegmentGroup& b)
{
    SegmentGroup pa = a, pb = b;
    if ( auto hit = get_intersection(a.back(), b.front()) )
    {
        pa.back() = Solver(a.back().split(hit->first)[0]);
        pb.front() = Solver(b.front().split(hit->second)[1]);
    }
    // Groups that also cross at their far ends are cut there instead: a keeps only its first piece
    // up to the crossing, b only its last piece after it, and the cut above is discarded.
    if ( a.size() > 1 && b.size() > 1 )
    {
        if ( auto hit = get_intersection(a.front(), b.back()) )
            return {SegmentGroup{Solver(a.front().split(hit->first)[0])},
                    SegmentGroup{Solver(b.back().split(hit->second)[1])}};
    }
    return {std::move(pa), std::move(pb)};
}

void prune_intersections(std::vector<SegmentGroup>& groups)
{
    const std::size_t n = groups.size();
    for ( std::size_t i = 1; i < n; i++ )
        std::tie(groups[i - 1], groups[i]) = prune_segment_intersection(groups[i - 1], groups[i]);
    // The last group borders on the first, also for an open curve, whose groups run there and
    // back.
    if ( n > 1 )
        std::tie(groups[n - 1], groups[0]) = prune_segment_intersection(groups[n - 1], groups[0]);
}

QPointF direction(double angle)
{
    return QPointF(std::cos(angle), std::sin(angle));
}

/// Fills the gap between the end of p and the start of q; returns where the outline now ends.
QPointF join_lines(Bezier& out, const Solver& p, const Solver& q, OffsetPath::Join join,
                   float limit)
{
    const QPointF e = p.points()[3];
    const QPointF f = q.points()[0];

    // A bevel adds no vertex: the next segment starts away from e, so the caller adds that start
    // and a straight edge spans the gap.
    if ( join == OffsetPath::BevelJoin )
        return e;
    if ( point_fuzzy_compare(e, f) )
        return e;

    if ( join == OffsetPath::RoundJoin )
    {
        QPointF d1 = p.derivative(1);
        QPointF d2 = q.derivative(0);
        double a1 = std::atan2(d1.y(), d1.x());
        double a2 = std::atan2(d2.y(), d2.x());
        QPointF gap = f - e;
        // Both handles follow the end tangents, with a length of 5.519 for a gap of 10. The handle
        // out of f is a placeholder that the next segment overwrites.
        double handle = 0.5519 * std::hypot(gap.x(), gap.y());
        if ( !out.empty() )
            out.back().tan_out = out.back().pos + handle * direction(a1);
        out.points().push_back(Point(f, f + handle * direction(a2 + pi), f, math::bezier::Corner));
        return f;
    }

    // A handle lying on the end point gives the line no direction, so the segment's other end
    // stands in for it.
    QPointF u = point_fuzzy_compare(e, p.points()[2]) ? p.points()[0] : p.points()[2];
    QPointF w = point_fuzzy_compare(f, q.points()[1]) ? q.points()[3] : q.points()[1];
    if ( auto x = math::line_intersection(u, e, f, w) )
    {
        QPointF to_miter = e - *x;
        if ( limit > std::hypot(to_miter.x(), to_miter.y()) )
        {
            out.points().push_back(Point(*x, *x, *x, math::bezier::Corner));
            return *x;
        }
    }
    return e;
}

Bezier offset_curve(const Bezier& curve, float amount, OffsetPath::Join join, float limit)
{
    const int k = curve.segment_count();
    std::vector<SegmentGroup> groups;
    groups.reserve(curve.closed() ? k : 2 * k);
    for ( int i = 0; i < k; i++ )
        groups.push_back(offset::offset_segment_split(Solver(curve.segment(i)), amount));
    // Walking an open curve back flips its normals, so the same signed amount lands on the other
    // side. Three segments give six groups.
    if ( !curve.closed() )
        for ( int i = k - 1; i >= 0; i-- )
            groups.push_back(
                offset::offset_segment_split(Solver(curve.inverted_segment(i)), amount));

    prune_intersections(groups);

    Bezier out;
    out.set_closed(curve.closed());
    if ( groups.empty() )
        return out;

    QPointF last;
    for ( std::size_t g = 0; g < groups.size(); g++ )
    {
        for ( const Solver& segment : groups[g] )
        {
            const auto& r = segment.points();
            if ( out.empty() || !point_fuzzy_compare(r[0], last) )
                out.points().push_back(Point(r[0], r[0], r[0], math::bezier::Corner));
            // The last vertex is this segment's start by now, whether added here, by a join or by
            // the segment before.
            out.back().tan_out = r[1];
            out.points().push_back(Point(r[3], r[2], r[3], math::bezier::Corner));
            last = r[3];
        }
        if ( g + 1 == groups.size() )
            break;
        last = join_lines(out, groups[g].back(), groups[g + 1].front(), join, limit);
    }
    join_lines(out, groups.back().back(), groups.front().front(), join, limit);
    return out;
}

} // namespace

OffsetPath::OffsetPath(Document* document) : StaticOverrides(document) {}

MultiBezier OffsetPath::process(FrameTime t, const MultiBezier& in) const
{
    if ( in.empty() )
        return {};
    float s = amount.get_at(t);
    if ( std::abs(s) <= 0.00001f )
        return in;
    return offset_path(in, s, join.get(), miter_limit.get_at(t));
}

MultiBezier OffsetPath::offset_path(const MultiBezier& in, float amount, Join join,
                                    float miter_limit)
{
    const float limit = amount * miter_limit;
    MultiBezier result;
    for ( const Bezier& curve : in )
        result.beziers().push_back(offset_curve(curve, amount, join, limit));
    return result;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::OffsetPath)

/*
 * Cuts a list of bezier curves down to the stretch between two fractions of their total length.
 * The process method wraps the offset, turns start and end into one or two chunks, and looks up
 * the ends of each in a length table. A chunk inside one curve is cut there and joined to the
 * piece before it if they touch; one that spans curves takes the tail of the first, those between,
 * and the head of the last. Curves whose ends meet are closed only after the last chunk.
 */
#include "editor/core/model/shapes/modifiers/trim.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"

namespace kelvane::model {

using math::bezier::Bezier;
using math::bezier::BezierSegment;
using math::bezier::CubicBezierSolver;
using math::bezier::LengthData;
using math::bezier::MultiBezier;
using math::bezier::Point;

namespace {

/// Relative equality per coordinate, with no special case for zero.
bool relatively_equal(double a, double b)
{
    // If one value is 0 the right side is 0, so only an exact 0 matches; 100 and 100 + 1e-11 still
    // match.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool relatively_equal(const QPointF& p, const QPointF& q)
{
    return relatively_equal(p.x(), q.x()) && relatively_equal(p.y(), q.y());
}

/// Qt's fuzzy comparison of points: relative per coordinate, absolute 10^-12 next to zero.
bool qt_equal(double a, double b)
{
    if ( a == 0 || b == 0 )
        return std::abs(a - b) <= 1e-12;
    return relatively_equal(a, b);
}

bool qt_equal(const QPointF& p, const QPointF& q)
{
    return qt_equal(p.x(), q.x()) && qt_equal(p.y(), q.y());
}

QPointF lerp(const QPointF& a, const QPointF& b, double f)
{
    return a * (1 - f) + b * f;
}

int closed_extra(const Bezier& curve)
{
    return curve.closed() ? 1 : 0;
}

// Replaces the points of out instead of appending, so out must still be empty. chunk_end gets here
// only with start 0, which trim_within_curve never passes with its half-filled piece.
void copy_curve(const Bezier& source, Bezier& out)
{
    out.points() = source.points();
    out.set_closed(source.closed());
}

/// Appends the part of source from the split position up to point end - 1.
void chunk_start(const Bezier& source, Bezier& out, int i, double f, int end)
{
    const int n = source.size();
    if ( n == 0 )
        return;
    // -1 means up to the end of the curve. A closed curve gets its first point once more, through
    // k % n, to include the closing segment.
    if ( end == -1 )
        end = n + closed_extra(source);

    if ( f == 0 && i == 0 && end == n + closed_extra(source) )
    {
        copy_curve(source, out);
        return;
    }

    if ( f > 0 && f < 1 )
    {
        auto halves = CubicBezierSolver<QPointF>(source.segment(i)).split(f);
        const BezierSegment& left = halves[0];
        const BezierSegment& right = halves[1];
        out.points().push_back(Point(left[3], left[2], right[1], math::bezier::Smooth));
        if ( i + 1 >= end )
            return;
        // The split shortens this point's incoming handle, so it is built here and the plain
        // copying below resumes after it, at i + 2.
        const Point& next = source[(i + 1) % n];
        out.points().push_back(Point(right[3], right[2], next.tan_out, next.type));
        i += 2;
    }

    for ( int k = i; k < end; k++ )
        out.points().push_back(source[k % n]);
}

/// Appends the part of source from point start up to the split position.
void chunk_end(const Bezier& source, Bezier& out, int i, double f, int start)
{
    const int n = source.size();
    if ( n == 0 )
        return;
    if ( f == 1 && start == 0 )
    {
        copy_curve(source, out);
        return;
    }

    for ( int k = start; k <= i; k++ )
        out.points().push_back(source[k % n]);

    if ( f > 0 )
    {
        BezierSegment p = source.segment(i);
        if ( qt_equal(p[0], p[1]) && qt_equal(p[2], p[3]) )
        {
            QPointF x = p[0] * (1 - f) + p[3] * f;
            if ( !out.empty() )
                out.back().tan_out = p[0];
            out.points().push_back(Point(x, x, x, math::bezier::Smooth));
        }
        else
        {
            // De Casteljau's steps: the part kept is p[0], q0, r0, x, so the previous point's
            // outgoing handle has to become q0.
            QPointF q0 = lerp(p[0], p[1], f), q1 = lerp(p[1], p[2], f), q2 = lerp(p[2], p[3], f);
            QPointF r0 = lerp(q0, q1, f), r1 = lerp(q1, q2, f);
            QPointF x = lerp(r0, r1, f);
            if ( !out.empty() )
                out.back().tan_out = q0;
            out.points().push_back(Point(x, r0, r1, math::bezier::Smooth));
        }
    }
}

// Joins the halves of a range that wraps past the start: (0.9, 1) ends on the point where (0, 0.2)
// begins, so that point is kept once, as a corner with the second piece's outgoing handle.
void append_merging(MultiBezier& result, Bezier&& piece)
{
    if ( !result.empty() && !result.back().empty() && !piece.empty() &&
         qt_equal(result.back().back().pos, piece[0].pos) )
    {
        Bezier& last = result.back();
        last.back().tan_out = piece[0].tan_out;
        last.back().type = math::bezier::Corner;
        for ( int k = 1; k < piece.size(); k++ )
            last.points().push_back(piece[k]);
        return;
    }
    result.beziers().push_back(std::move(piece));
}

/// The piece of one curve between two fractions of its length.
void trim_within_curve(const Bezier& curve, const LengthData& table, double from, double to,
                       MultiBezier& result)
{
    // A curve of no segment (no point, or one point left open) has no stretch to keep.
    if ( curve.segment_count() == 0 )
        return;
    auto sa = table.at_ratio(from);
    auto sb = table.at_ratio(to);
    Bezier piece;
    if ( sa.index == sb.index )
    {
        double fa = sa.ratio, fb = sb.ratio;
        auto second = CubicBezierSolver<QPointF>(curve.segment(sa.index)).split(fa)[1];
        // The second cut is measured in what the first one left: 0.2 and 0.8 give 0.6 / 0.8 =
        // 0.75. With fa at 1 nothing is left, and the 0 avoids a division by zero.
        double rel = fa < 1 ? (fb - fa) / (1 - fa) : 0;
        auto q = CubicBezierSolver<QPointF>(second).split(rel)[0];
        piece.points().push_back(Point(q[0], q[0], q[1], math::bezier::Corner));
        piece.points().push_back(Point(q[3], q[2], q[3], math::bezier::Corner));
    }
    else
    {
        int i = sa.index, j = sb.index;
        // For neighbouring segments chunk_start must write the shared point i + 1, whose incoming
        // handle it shortens; chunk_end then starts past j and adds only the cut end. Otherwise
        // chunk_start stops before j and chunk_end copies point j itself.
        int z = j == i + 1 ? i + 2 : j;
        chunk_start(curve, piece, i, sa.ratio, z);
        chunk_end(curve, piece, j, sb.ratio, std::max(i + 1, z));
    }
    append_merging(result, std::move(piece));
}

void close_matching_ends(MultiBezier& result)
{
    for ( Bezier& curve : result )
    {
        if ( curve.empty() || !relatively_equal(curve[0].pos, curve.back().pos) )
            continue;
        if ( curve.size() == 1 )
        {
            curve.set_closed(true);
            continue;
        }
        // The last point repeats the first, so it is dropped, but its incoming handle shapes the
        // closing segment and has to move to the first point.
        curve[0].tan_in = curve.back().tan_in;
        curve.points().pop_back();
        curve.set_closed(true);
    }
}

} // namespace

Trim::Trim(Document* document) : StaticOverrides(document) {}

bool Trim::process_collected() const
{
    return multiple.get() == Simultaneously;
}

MultiBezier Trim::process(FrameTime t, const MultiBezier& in) const
{
    if ( in.empty() )
        return {};

    float off = offset.get_at(t);
    float o = float(std::fmod(static_cast<long double>(off), 1.0L));
    // Lifts -0.25 to 0.75. The fmod turns 1 back into 0 for whole negative offsets such as -3.
    if ( off < 0 )
        o = std::fmod(o + 1.f, 1.f);

    float a = std::clamp(start.get_at(t), 0.f, 1.f) + o;
    float b = std::clamp(end.get_at(t), 0.f, 1.f) + o;
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    if ( a == b )
        lo = a;

    if ( std::abs(lo * 1000.f - hi * 1000.f) < 1.f )
        return {};

    if ( std::abs(lo) <= 0.00001f && qFuzzyCompare(hi, 1.f) )
        return in;

    // Both values lie between 0 and 2, while the length ends at 1. A range wholly past 1 is
    // shifted back, and one across 1 is cut there: 0.9 to 1.2 becomes (0.9, 1) and (0, 0.2).
    std::vector<std::pair<float, float>> chunks;
    if ( lo > 0.00001f )
    {
        if ( hi <= 1 )
            chunks = {{lo, hi}};
        else if ( lo >= 1 )
            chunks = {{lo - 1, hi - 1}};
        else
            chunks = {{lo, 1.f}, {0.f, hi - 1}};
    }
    else if ( hi <= 1 )
    {
        chunks = {{lo, hi}};
    }
    else
    {
        chunks = {{lo, 1.f}, {0.f, hi - 1}};
    }

    LengthData table(in, 5);
    MultiBezier result;
    for ( const auto& [from_f, to_f] : chunks )
    {
        double from = from_f, to = to_f;
        auto sa = table.at_ratio(from);
        auto sb = table.at_ratio(to);
        if ( !sa.child || !sb.child )
            continue;
        const int w = sa.index, w2 = sb.index;

        if ( w == w2 )
        {
            trim_within_curve(in.beziers()[w], *sa.child, sa.ratio, sb.ratio, result);
            continue;
        }

        auto sa_seg = sa.child->at_ratio(sa.ratio);
        Bezier first;
        chunk_start(in.beziers()[w], first, sa_seg.index, sa_seg.ratio, -1);
        result.beziers().push_back(std::move(first));

        for ( int k = w + 1; k < w2; k++ )
            result.beziers().push_back(in.beziers()[k]);

        // At ratio 0 the chunk stops right where this curve begins, so nothing of it is kept.
        if ( sb.ratio > 0 )
        {
            auto sb_seg = sb.child->at_ratio(sb.ratio);
            Bezier last;
            chunk_end(in.beziers()[w2], last, sb_seg.index, sb_seg.ratio, 0);
            result.beziers().push_back(std::move(last));
        }
    }

    close_matching_ends(result);
    return result;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Trim)

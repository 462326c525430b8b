#include "editor/core/io/lottie/mask_outlines.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <QJsonArray>

#include "editor/core/io/lottie/lottie_importer_state.hpp"

namespace kelvane::io::lottie::detail {

namespace {

/// The control points of an outline in order round it (each vertex between its tangents);
/// empty when it is open or cannot be read.
std::vector<QPointF> outline_controls(const QJsonObject& bezier)
{
    const QJsonArray vertices = bezier[QLatin1String("v")].toArray();
    const QJsonArray in = bezier[QLatin1String("i")].toArray();
    const QJsonArray out = bezier[QLatin1String("o")].toArray();
    if ( !bezier[QLatin1String("c")].toBool() || vertices.size() < 3 ||
         in.size() != vertices.size() || out.size() != vertices.size() )
        return {};
    const auto point = [](const QJsonValue& value) {
        const QJsonArray xy = value.toArray();
        return QPointF(xy[0].toDouble(), xy[1].toDouble());
    };
    std::vector<QPointF> controls;
    for ( qsizetype k = 0; k < vertices.size(); k++ )
    {
        const QPointF vertex = point(vertices[k]);
        controls.push_back(vertex + point(in[k]));
        controls.push_back(vertex);
        controls.push_back(vertex + point(out[k]));
    }
    return controls;
}

/// Whether the points, in order, make a convex polygon that goes round once. An outline of
/// such control points crosses no line more often than they do: it is convex too, and its
/// inside is the same by either fill rule.
bool convex_once_round(const std::vector<QPointF>& points)
{
    std::vector<QPointF> edges;
    for ( std::size_t k = 0; k < points.size(); k++ )
    {
        const QPointF edge = points[(k + 1) % points.size()] - points[k];
        if ( std::abs(edge.x()) + std::abs(edge.y()) > 1e-9 )
            edges.push_back(edge);
    }
    if ( edges.size() < 3 )
        return false;
    double turned = 0;
    int side = 0;
    for ( std::size_t k = 0; k < edges.size(); k++ )
    {
        const QPointF& a = edges[k];
        const QPointF& b = edges[(k + 1) % edges.size()];
        const double cross = a.x() * b.y() - a.y() * b.x();
        const double dot = QPointF::dotProduct(a, b);
        if ( std::abs(cross) <= 1e-9 * (std::abs(dot) + 1e-9) )
        {
            // Straight on adds no turn; turning back is no convex outline.
            if ( dot < 0 )
                return false;
            continue;
        }
        const int turn = cross > 0 ? 1 : -1;
        if ( side != 0 && turn != side )
            return false;
        side = turn;
        turned += std::atan2(cross, dot);
    }
    return std::abs(std::abs(turned) - 2 * M_PI) < 1e-6;
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

/// Whether the segments from a to b and from c to d share a point.
bool segments_meet(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const double c_side = cross(b - a, c - a);
    const double d_side = cross(b - a, d - a);
    const double a_side = cross(d - c, a - c);
    const double b_side = cross(d - c, b - c);
    const auto apart = [](double x, double y) { return (x > 0 && y < 0) || (x < 0 && y > 0); };
    if ( apart(c_side, d_side) && apart(a_side, b_side) )
        return true;
    // A point on the other's line meets it where it lies within its box.
    const auto on = [](const QPointF& from, const QPointF& to, const QPointF& point, double side) {
        return side == 0 && std::min(from.x(), to.x()) <= point.x() &&
               point.x() <= std::max(from.x(), to.x()) && std::min(from.y(), to.y()) <= point.y() &&
               point.y() <= std::max(from.y(), to.y());
    };
    return on(a, b, c, c_side) || on(a, b, d, d_side) || on(c, d, a, a_side) || on(c, d, b, b_side);
}

/// The vertices of an outline of straight edges, without repeats; empty when it has curves.
std::vector<QPointF> straight_vertices(const std::vector<QPointF>& controls)
{
    std::vector<QPointF> vertices;
    for ( std::size_t k = 0; k + 2 < controls.size(); k += 3 )
    {
        if ( controls[k] != controls[k + 1] || controls[k + 2] != controls[k + 1] )
            return {};
        if ( vertices.empty() || vertices.back() != controls[k + 1] )
            vertices.push_back(controls[k + 1]);
    }
    while ( vertices.size() > 1 && vertices.back() == vertices.front() )
        vertices.pop_back();
    return vertices;
}

/**
 * Whether the points, in order, make a polygon whose edges meet only where one follows the
 * other, and never fold back along each other: it goes round once, concave or not, and its
 * inside is the same by either fill rule. Polygons of more points than are worth checking
 * each edge against each other are taken as not.
 */
bool simple_polygon(const std::vector<QPointF>& points)
{
    constexpr std::size_t max_points = 256;
    const std::size_t count = points.size();
    if ( count < 3 || count > max_points )
        return false;
    double area = 0;
    for ( std::size_t i = 0; i < count; i++ )
    {
        const QPointF& from = points[i];
        const QPointF& to = points[(i + 1) % count];
        const QPointF& next = points[(i + 2) % count];
        area += cross(from, to);
        if ( cross(to - from, next - to) == 0 && QPointF::dotProduct(to - from, next - to) < 0 )
            return false;
        // Edges that follow each other share their end; each other pair shares nothing.
        for ( std::size_t j = i + 2; j < count; j++ )
            if ( (i != 0 || j != count - 1) &&
                 segments_meet(from, to, points[j], points[(j + 1) % count]) )
                return false;
    }
    return area != 0;
}

/// The outlines a moving outline takes, each beside the next it moves to, for each stretch
/// of time it moves in; nothing when it cannot be read, or when an easing overshoots (the
/// outline then goes beyond the two it moves between).
std::optional<std::vector<std::pair<QJsonObject, QJsonObject>>>
moves_of(const QJsonArray& keyframes)
{
    const auto bezier = [](const QJsonValue& value) {
        return value.isArray() ? value.toArray().at(0).toObject() : value.toObject();
    };
    const auto within_ends = [](const QJsonValue& handle) {
        // Without handles the move is straight, as the reader takes it.
        const QJsonValue y = handle.toObject().value(QLatin1String("y"));
        if ( y.isUndefined() )
            return true;
        const QJsonArray values = y.isArray() ? y.toArray() : QJsonArray{y};
        return std::all_of(values.begin(), values.end(), [](const QJsonValue& value) {
            return value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 1;
        });
    };
    std::vector<std::pair<QJsonObject, QJsonObject>> moves;
    for ( qsizetype n = 0; n < keyframes.size(); n++ )
    {
        const QJsonObject keyframe = keyframes[n].toObject();
        const QJsonValue start = keyframe[QLatin1String("s")];
        if ( start.isUndefined() )
        {
            // The last keyframe may hold only what the one before moves to.
            if ( n == keyframes.size() - 1 && n > 0 )
                continue;
            return std::nullopt;
        }
        QJsonValue end = keyframe[QLatin1String("e")];
        if ( end.isUndefined() && n + 1 < keyframes.size() )
            end = keyframes[n + 1].toObject().value(QLatin1String("s"));
        const bool held = keyframe[QLatin1String("h")].toInt() != 0;
        if ( end.isUndefined() || held )
        {
            moves.emplace_back(bezier(start), bezier(start));
            continue;
        }
        if ( !within_ends(keyframe[QLatin1String("o")]) ||
             !within_ends(keyframe[QLatin1String("i")]) )
            return std::nullopt;
        moves.emplace_back(bezier(start), bezier(end));
    }
    return moves;
}

/**
 * Whether an outline that moves from one set of control points to another in a straight line
 * stays convex and round once all the way: at each corner the turn is a quadratic in the
 * time between, which stays of one sign where both ends and the sum of its cross terms keep
 * it there. Edges that vanish at one end only are taken as not.
 */
bool convex_all_the_way(const std::vector<QPointF>& from, const std::vector<QPointF>& to)
{
    if ( from.empty() || from.size() != to.size() || !convex_once_round(from) ||
         !convex_once_round(to) )
        return false;
    std::vector<std::pair<QPointF, QPointF>> edges;
    for ( std::size_t k = 0; k < from.size(); k++ )
    {
        const std::size_t next = (k + 1) % from.size();
        const QPointF a = from[next] - from[k];
        const QPointF b = to[next] - to[k];
        const bool a_edge = std::abs(a.x()) + std::abs(a.y()) > 1e-9;
        const bool b_edge = std::abs(b.x()) + std::abs(b.y()) > 1e-9;
        if ( a_edge != b_edge )
            return false;
        if ( a_edge )
            edges.emplace_back(a, b);
    }
    const double side = cross(edges[0].first, edges[1].first) > 0 ? 1 : -1;
    for ( std::size_t k = 0; k < edges.size(); k++ )
    {
        const auto& [a, b] = edges[k];
        const auto& [next_a, next_b] = edges[(k + 1) % edges.size()];
        const double start = side * cross(a, next_a);
        const double end = side * cross(b, next_b);
        const double between = side * (cross(a, next_b) + cross(b, next_a));
        if ( !(start > 0 && end > 0 && between > -2 * std::sqrt(start * end)) )
            return false;
    }
    return true;
}

/// One curve of an outline, by its four control points.
using Cubic = std::array<QPointF, 4>;

/// The halves of a curve, split at its middle.
std::pair<Cubic, Cubic> halves(const Cubic& curve)
{
    const auto mid = [](const QPointF& a, const QPointF& b) { return (a + b) / 2; };
    const QPointF a = mid(curve[0], curve[1]), b = mid(curve[1], curve[2]);
    const QPointF c = mid(curve[2], curve[3]);
    const QPointF ab = mid(a, b), bc = mid(b, c), middle = mid(ab, bc);
    return {{curve[0], a, ab, middle}, {middle, bc, c, curve[3]}};
}

/// The corners of the convex hull of the points, in order round it.
std::vector<QPointF> convex_hull(std::vector<QPointF> points)
{
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if ( points.size() < 3 )
        return points;
    std::vector<QPointF> hull;
    // The lower chain left to right, then the upper one back.
    for ( int pass = 0; pass < 2; pass++ )
    {
        const std::size_t base = hull.size();
        for ( const QPointF& point : points )
        {
            while ( hull.size() >= base + 2 &&
                    cross(hull.back() - hull[hull.size() - 2], point - hull.back()) <= 0 )
                hull.pop_back();
            hull.push_back(point);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

/// The corners of the hull a curve lies in, for a curve whose control points move on along
/// its chord, never back: it then goes along the chord as a graph over it, and crosses
/// itself nowhere. None for any other.
std::optional<std::vector<QPointF>> hull_of(const Cubic& curve)
{
    const QPointF chord = curve[3] - curve[0];
    if ( QPointF::dotProduct(chord, chord) == 0 )
        return std::nullopt;
    for ( int k = 0; k < 3; k++ )
        if ( QPointF::dotProduct(curve[k + 1] - curve[k], chord) < 0 )
            return std::nullopt;
    return convex_hull({curve.begin(), curve.end()});
}

/// The least and greatest of the points' projections on the axis.
std::pair<double, double> projected(const std::vector<QPointF>& points, const QPointF& axis)
{
    double low = qInf(), high = -qInf();
    for ( const QPointF& point : points )
    {
        const double at = QPointF::dotProduct(point, axis);
        low = std::min(low, at);
        high = std::max(high, at);
    }
    return {low, high};
}

/// The normals of a hull's edges.
std::vector<QPointF> edge_normals(const std::vector<QPointF>& hull)
{
    std::vector<QPointF> normals;
    for ( std::size_t k = 0; k < hull.size(); k++ )
    {
        const QPointF edge = hull[(k + 1) % hull.size()] - hull[k];
        normals.emplace_back(-edge.y(), edge.x());
    }
    return normals;
}

/// Whether two convex hulls lie apart, with room between them.
bool hulls_apart(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    for ( const auto* hull : {&a, &b} )
        for ( const QPointF& axis : edge_normals(*hull) )
        {
            const auto [a_low, a_high] = projected(a, axis);
            const auto [b_low, b_high] = projected(b, axis);
            if ( a_high < b_low || b_high < a_low )
                return true;
        }
    return false;
}

/// Whether two convex hulls that share the corner meet there alone: the line of an edge from
/// it has one hull on each side, and the hull whose edge it is not touches it nowhere else.
bool hulls_meet_at(const std::vector<QPointF>& a, const std::vector<QPointF>& b,
                   const QPointF& corner)
{
    const auto side_of = [&corner](const QPointF& along, const QPointF& point) {
        const double side = cross(along, point - corner);
        return point == corner ? 0 : side > 0 ? 1 : side < 0 ? -1 : 2;
    };
    for ( const auto& [own, other] : {std::pair{&a, &b}, std::pair{&b, &a}} )
        for ( const QPointF& point : *own )
        {
            const QPointF along = point - corner;
            if ( point == corner )
                continue;
            int own_side = 0, other_side = 0;
            bool apart = true;
            for ( const QPointF& p : *own )
            {
                const int side = side_of(along, p);
                if ( side == 1 || side == -1 )
                {
                    apart = apart && (own_side == 0 || own_side == side);
                    own_side = side;
                }
            }
            for ( const QPointF& p : *other )
            {
                const int side = side_of(along, p);
                apart = apart && side != 2 && (side == 0 || other_side == 0 || other_side == side);
                if ( side != 0 )
                    other_side = side;
            }
            if ( apart && other_side != 0 && other_side != own_side )
                return true;
        }
    return false;
}

/**
 * Whether an outline of curves crosses and touches itself nowhere. Each curve is halved until
 * its halves go along their chords, each within its hull; the outline goes round once
 * where the hulls of pieces that do not follow each other lie apart, and those of pieces that
 * do meet at their shared end alone. Outlines of more pieces than are worth holding each
 * against each other are taken as not.
 */
bool simple_curves(const std::vector<QPointF>& controls)
{
    constexpr std::size_t max_pieces = 256;
    constexpr int max_halvings = 4;
    std::vector<std::vector<QPointF>> hulls;
    std::vector<QPointF> starts;
    const std::size_t vertices = controls.size() / 3;
    for ( std::size_t k = 0; k < vertices; k++ )
    {
        const std::size_t next = (k + 1) % vertices;
        const Cubic curve{controls[3 * k + 1], controls[3 * k + 2], controls[3 * next],
                          controls[3 * next + 1]};
        if ( std::all_of(curve.begin(), curve.end(),
                         [&curve](const QPointF& point) { return point == curve[0]; }) )
            continue;
        std::vector<std::pair<Cubic, int>> pending{{curve, 0}};
        // Depth first, the first half before the second: the pieces stay in order round.
        while ( !pending.empty() )
        {
            const auto [piece, depth] = pending.back();
            pending.pop_back();
            if ( std::optional<std::vector<QPointF>> hull = hull_of(piece) )
            {
                hulls.push_back(std::move(*hull));
                starts.push_back(piece[0]);
            }
            else if ( depth == max_halvings )
            {
                return false;
            }
            else
            {
                const auto [first, second] = halves(piece);
                pending.push_back({second, depth + 1});
                pending.push_back({first, depth + 1});
            }
            if ( hulls.size() > max_pieces )
                return false;
        }
    }
    const std::size_t count = hulls.size();
    if ( count < 3 )
        return false;
    for ( std::size_t i = 0; i < count; i++ )
    {
        if ( !hulls_meet_at(hulls[i], hulls[(i + 1) % count], starts[(i + 1) % count]) )
            return false;
        for ( std::size_t j = i + 2; j < count; j++ )
            if ( (i != 0 || j != count - 1) && !hulls_apart(hulls[i], hulls[j]) )
                return false;
    }
    return true;
}

/// Whether the control points go round once as they stand: convex, of straight edges that
/// cross nowhere, or of curves that cross and touch nowhere.
bool round_once(const std::vector<QPointF>& controls)
{
    return convex_once_round(controls) || simple_polygon(straight_vertices(controls)) ||
           simple_curves(controls);
}

/**
 * Whether an outline that moves from one set of control points to another in a straight line
 * is, all the way, the first under an affine map that never folds it flat (moved, scaled,
 * sheared, turned less than half round): an outline that goes round once then does so in
 * every frame. Between the identity and the map A, the determinant is a quadratic in the
 * time between, of ends 1 and det A and cross term the trace of A.
 */
bool moves_unfolded(const std::vector<QPointF>& from, const std::vector<QPointF>& to)
{
    if ( from.size() < 3 || from.size() != to.size() )
        return false;
    std::size_t second = 1;
    while ( second < from.size() && from[second] == from[0] )
        second++;
    std::size_t third = second + 1;
    while ( third < from.size() && cross(from[second] - from[0], from[third] - from[0]) == 0 )
        third++;
    if ( third >= from.size() )
        return false;
    const QPointF e1 = from[second] - from[0], e2 = from[third] - from[0];
    const QPointF f1 = to[second] - to[0], f2 = to[third] - to[0];
    const double det_e = cross(e1, e2);
    // A maps e1 to f1 and e2 to f2: A = F E^-1.
    const double a11 = (f1.x() * e2.y() - f2.x() * e1.y()) / det_e;
    const double a12 = (f2.x() * e1.x() - f1.x() * e2.x()) / det_e;
    const double a21 = (f1.y() * e2.y() - f2.y() * e1.y()) / det_e;
    const double a22 = (f2.y() * e1.x() - f1.y() * e2.x()) / det_e;
    double reach = 1;
    for ( const QPointF& point : from )
        reach = std::max({reach, std::abs(point.x()), std::abs(point.y())});
    for ( std::size_t k = 0; k < from.size(); k++ )
    {
        const QPointF d = from[k] - from[0];
        const QPointF mapped =
            to[0] + QPointF(a11 * d.x() + a12 * d.y(), a21 * d.x() + a22 * d.y());
        if ( std::abs(mapped.x() - to[k].x()) + std::abs(mapped.y() - to[k].y()) > 1e-9 * reach )
            return false;
    }
    const double det = a11 * a22 - a12 * a21;
    return det > 0 && a11 + a22 > -2 * std::sqrt(det);
}

/// Whether a moving outline goes round once in every frame it takes: it stays convex, or
/// moves as a whole without folding flat.
bool moves_round_once(const QJsonObject& outline)
{
    const std::optional<std::vector<std::pair<QJsonObject, QJsonObject>>> moves =
        moves_of(outline[QLatin1String("k")].toArray());
    if ( !moves || moves->empty() )
        return false;
    return std::all_of(moves->begin(), moves->end(), [](const auto& move) {
        const std::vector<QPointF> from = outline_controls(move.first);
        const std::vector<QPointF> to = outline_controls(move.second);
        return convex_all_the_way(from, to) || (round_once(from) && moves_unfolded(from, to));
    });
}

} // namespace

/// The control points of a mask's outline in order round it; empty when the outline moves,
/// is open or cannot be read.
std::vector<QPointF> still_outline_controls(const QJsonObject& mask)
{
    const QJsonObject outline = mask[QLatin1String("pt")].toObject();
    if ( LottieImporterState::animated(outline) )
        return {};
    return outline_controls(outline[QLatin1String("k")].toObject());
}

bool goes_round_once(const QJsonObject& outline)
{
    if ( LottieImporterState::animated(outline) )
        return moves_round_once(outline);
    return round_once(outline_controls(outline[QLatin1String("k")].toObject()));
}

} // namespace kelvane::io::lottie::detail

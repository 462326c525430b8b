#include "editor/core/model/shapes/path_painting.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <QPainter>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"

namespace kelvane::model {

namespace {

/// Below this many subpaths the whole path is filled at once: splitting would not pay.
constexpr int min_parts = 32;

struct Subpath
{
    int first = 0; // first element
    int end = 0;   // one past the last element
    QRect pixels;  // device pixels it may touch
};

using Elements = std::vector<QPainterPath::Element>;

/// A path's elements read once, for the walks that follow.
Elements elements_of(const QPainterPath& path)
{
    Elements elements(std::size_t(path.elementCount()));
    for ( std::size_t i = 0; i < elements.size(); i++ )
        elements[i] = path.elementAt(int(i));
    return elements;
}

/// Subpaths by their elements, with the device pixels their control points may reach.
std::vector<Subpath> split_subpaths(const Elements& path, const QTransform& device)
{
    std::vector<Subpath> parts;
    const int count = int(path.size());
    int start = 0;
    auto close_part = [&](int end) {
        if ( end <= start )
            return;
        qreal x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for ( int i = start; i < end; i++ )
        {
            QPointF p = device.map(QPointF(path[i]));
            if ( i == start )
            {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
            }
            else
            {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
        }
        // The pixels the control points' box meets; antialiasing covers no pixel beyond the
        // area a shape crosses, and the box holds the whole shape.
        // Clamped first: a hostile file's coordinates may lie beyond what an int holds.
        const auto pixel = [](double v) { return int(clamped_to_reach(v, 1e9)); };
        int left = pixel(std::floor(x0)), top = pixel(std::floor(y0));
        QRect pixels(QPoint(left, top), QPoint(std::max(left, pixel(std::ceil(x1)) - 1),
                                               std::max(top, pixel(std::ceil(y1)) - 1)));
        parts.push_back({start, end, pixels});
    };
    for ( int i = 0; i < count; i++ )
    {
        if ( path[i].isMoveTo() && i > start )
        {
            close_part(i);
            start = i;
        }
    }
    close_part(count);
    return parts;
}

int find_root(std::vector<int>& parent, int i)
{
    while ( parent[i] != i )
    {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

/// Joins the groups of every two parts whose pixels overlap, meeting each part only with
/// the parts filed in the same cells of a grid; false (nothing joined) when the parts are
/// too large or too crowded for the grid to pay, or spread too far for one.
bool join_on_grid(const std::vector<Subpath>& parts, std::vector<int>& parent)
{
    const qint64 count = qint64(parts.size());
    QRect all;
    for ( const Subpath& part : parts )
        all |= part.pixels;
    // Cells about the size of an average part's share of the area, so that a part meets few.
    const double share = std::sqrt(double(all.width()) * double(all.height()) / double(count));
    const int cell = int(std::clamp(share, 8.0, 1e6));
    const qint64 columns = all.width() / cell + 1, rows = all.height() / cell + 1;
    if ( columns * rows > 4 * count + 64 )
        return false;

    struct Span
    {
        int x0, y0, x1, y1;
    };
    std::vector<Span> spans(parts.size());
    std::vector<int> start(std::size_t(columns * rows) + 1, 0);
    qint64 filed = 0;
    for ( std::size_t i = 0; i < parts.size(); i++ )
    {
        const QRect& r = parts[i].pixels;
        Span span{(r.left() - all.left()) / cell, (r.top() - all.top()) / cell,
                  (r.right() - all.left()) / cell, (r.bottom() - all.top()) / cell};
        spans[i] = span;
        filed += qint64(span.x1 - span.x0 + 1) * (span.y1 - span.y0 + 1);
        if ( filed > 8 * count )
            return false;
        for ( int y = span.y0; y <= span.y1; y++ )
            for ( int x = span.x0; x <= span.x1; x++ )
                start[std::size_t(y * columns + x) + 1]++;
    }
    for ( std::size_t c = 1; c < start.size(); c++ )
    {
        if ( start[c] > 64 )
            return false;
        start[c] += start[c - 1];
    }

    std::vector<int> members(std::size_t(start.back()));
    std::vector<int> next(start.begin(), start.end() - 1);
    for ( std::size_t i = 0; i < parts.size(); i++ )
    {
        const Span& span = spans[i];
        for ( int y = span.y0; y <= span.y1; y++ )
            for ( int x = span.x0; x <= span.x1; x++ )
            {
                const std::size_t c = std::size_t(y * columns + x);
                for ( int k = start[c]; k < next[c]; k++ )
                    if ( parts[members[k]].pixels.intersects(parts[i].pixels) )
                        parent[find_root(parent, members[k])] = find_root(parent, int(i));
                members[next[c]++] = int(i);
            }
    }
    return true;
}

/// Groups of subpaths joined by overlapping pixels: on a grid where the parts are spread
/// out, else by a sweep over the left edges.
std::vector<int> group_overlapping(const std::vector<Subpath>& parts)
{
    std::vector<int> parent(parts.size());
    std::iota(parent.begin(), parent.end(), 0);
    if ( join_on_grid(parts, parent) )
    {
        for ( std::size_t i = 0; i < parent.size(); i++ )
            parent[i] = find_root(parent, int(i));
        return parent;
    }

    std::vector<int> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return parts[a].pixels.left() < parts[b].pixels.left(); });

    std::vector<int> active;
    for ( int index : order )
    {
        const QRect& rect = parts[index].pixels;
        std::erase_if(active, [&](int other) { return parts[other].pixels.right() < rect.left(); });
        for ( int other : active )
            if ( parts[other].pixels.intersects(rect) )
                parent[find_root(parent, other)] = find_root(parent, index);
        active.push_back(index);
    }
    for ( std::size_t i = 0; i < parent.size(); i++ )
        parent[i] = find_root(parent, int(i));
    return parent;
}

/**
 * Whether a cubic from `from` is a straight run along an axis: its handles sit on its ends.
 * Qt turns curves into lines before filling, and any points it adds on such a run lie
 * exactly on it and change no coverage, so a line in its place fills the same pixels at
 * less cost; off the axes the added points may round off the line.
 */
bool straight_along_axis(const QPainterPath::Element& from, const QPainterPath::Element& handle_out,
                         const QPainterPath::Element& handle_in, const QPainterPath::Element& to)
{
    return handle_out.x == from.x && handle_out.y == from.y && handle_in.x == to.x &&
           handle_in.y == to.y && (from.x == to.x || from.y == to.y);
}

bool brush_follows_each_path(const QBrush& brush)
{
    const QGradient* gradient = brush.gradient();
    return gradient && gradient->coordinateMode() != QGradient::LogicalMode;
}

} // namespace

void fill_path_in_parts(QPainter* painter, const QPainterPath& path)
{
    if ( fill_path_directly(painter, path) )
        return;
    if ( path.elementCount() < min_parts || painter->pen().style() != Qt::NoPen ||
         brush_follows_each_path(painter->brush()) )
    {
        painter->drawPath(path);
        return;
    }

    const Elements elements = elements_of(path);
    std::vector<Subpath> parts = split_subpaths(elements, painter->combinedTransform());
    if ( int(parts.size()) < min_parts )
    {
        painter->drawPath(path);
        return;
    }
    std::vector<int> group = group_overlapping(parts);

    // Each group's subpaths in their order within the path, the groups one after another:
    // group g holds members[first[g]] up to members[first[g + 1]].
    std::vector<int> first(parts.size() + 1, 0);
    for ( int root : group )
        first[std::size_t(root) + 1]++;
    for ( std::size_t g = 1; g < first.size(); g++ )
        first[g] += first[g - 1];
    std::vector<int> members(parts.size());
    std::vector<int> filled(first.begin(), first.end() - 1);
    for ( std::size_t i = 0; i < parts.size(); i++ )
        members[std::size_t(filled[std::size_t(group[i])]++)] = int(i);

    // Moving and scaling keep runs along the axes; rotating and shearing do not.
    const bool axes_kept = painter->combinedTransform().type() <= QTransform::TxScale;
    for ( std::size_t g = 0; g + 1 < first.size(); g++ )
    {
        if ( first[g] == first[g + 1] )
            continue;
        QPainterPath piece;
        piece.setFillRule(path.fillRule());
        for ( int m = first[g]; m < first[g + 1]; m++ )
        {
            const Subpath& part = parts[std::size_t(members[std::size_t(m)])];
            for ( int i = part.first; i < part.end; i++ )
            {
                const QPainterPath::Element& element = elements[i];
                if ( element.isMoveTo() )
                {
                    piece.moveTo(element);
                }
                else if ( element.isLineTo() )
                {
                    piece.lineTo(element);
                }
                else if ( element.isCurveTo() && i + 2 < part.end )
                {
                    // A curve starts where the element before it ends, inside its subpath.
                    if ( axes_kept && i > part.first &&
                         straight_along_axis(elements[i - 1], element, elements[i + 1],
                                             elements[i + 2]) )
                        piece.lineTo(elements[i + 2]);
                    else
                        piece.cubicTo(element, elements[i + 1], elements[i + 2]);
                    i += 2;
                }
            }
        }
        painter->drawPath(piece);
    }
}

} // namespace kelvane::model

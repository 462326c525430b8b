#include "editor/core/model/shapes/path_painting.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <QPainter>

namespace kelvane::model {

namespace {

/// Below this many subpaths the whole path is filled at once: splitting would not pay.
constexpr int min_parts = 32;

struct Subpath
{
    int first = 0;      // first element
    int end = 0;        // one past the last element
    QRect pixels;       // device pixels it may touch
};

/// Subpaths by their elements, with the device pixels their control points may reach.
std::vector<Subpath> split_subpaths(const QPainterPath& path, const QTransform& device)
{
    std::vector<Subpath> parts;
    const int count = path.elementCount();
    int start = 0;
    auto close_part = [&](int end) {
        if ( end <= start )
            return;
        qreal x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for ( int i = start; i < end; i++ )
        {
            QPointF p = device.map(QPointF(path.elementAt(i)));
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
        const auto pixel = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        int left = pixel(std::floor(x0)), top = pixel(std::floor(y0));
        QRect pixels(QPoint(left, top), QPoint(std::max(left, pixel(std::ceil(x1)) - 1),
                                               std::max(top, pixel(std::ceil(y1)) - 1)));
        parts.push_back({start, end, pixels});
    };
    for ( int i = 0; i < count; i++ )
    {
        if ( path.elementAt(i).isMoveTo() && i > start )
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

/// Groups of subpaths joined by overlapping pixels: a sweep over the left edges.
std::vector<int> group_overlapping(const std::vector<Subpath>& parts)
{
    std::vector<int> parent(parts.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return parts[a].pixels.left() < parts[b].pixels.left(); });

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

bool brush_follows_each_path(const QBrush& brush)
{
    const QGradient* gradient = brush.gradient();
    return gradient && gradient->coordinateMode() != QGradient::LogicalMode;
}

} // namespace

void fill_path_in_parts(QPainter* painter, const QPainterPath& path)
{
    if ( path.elementCount() < min_parts || painter->pen().style() != Qt::NoPen ||
         brush_follows_each_path(painter->brush()) )
    {
        painter->drawPath(path);
        return;
    }

    std::vector<Subpath> parts = split_subpaths(path, painter->combinedTransform());
    if ( int(parts.size()) < min_parts )
    {
        painter->drawPath(path);
        return;
    }
    std::vector<int> group = group_overlapping(parts);

    // Each group's subpaths in their order within the path.
    std::vector<std::vector<int>> members(parts.size());
    for ( std::size_t i = 0; i < parts.size(); i++ )
        members[group[i]].push_back(int(i));

    for ( const std::vector<int>& indices : members )
    {
        if ( indices.empty() )
            continue;
        QPainterPath piece;
        piece.setFillRule(path.fillRule());
        for ( int index : indices )
        {
            const Subpath& part = parts[index];
            for ( int i = part.first; i < part.end; i++ )
            {
                QPainterPath::Element element = path.elementAt(i);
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
                    piece.cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
                    i += 2;
                }
            }
        }
        painter->drawPath(piece);
    }
}

} // namespace kelvane::model

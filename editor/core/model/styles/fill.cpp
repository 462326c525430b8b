#include "editor/core/model/styles/fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QIcon>
#include <QPainter>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/shapes/path_painting.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Fill)

namespace {

/// Twice the signed area of a flattened outline; positive when it turns one way.
double signed_area(const QPolygonF& polygon)
{
    double area = 0;
    for ( int i = 0; i < polygon.size(); i++ )
    {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area;
}

/**
 * How many outlines enclose each outline's first point. The outlines' boxes are sorted into a
 * grid, so that an outline is only tested against those whose box reaches its cell: a path of
 * thousands of small outlines (text made into outlines) stays quick. Outlines whose box spans
 * many cells are tested against every point instead.
 */
class EnclosingOutlines
{
public:
    explicit EnclosingOutlines(const std::vector<QPolygonF>& polygons) : polygons_(polygons)
    {
        for ( const QPolygonF& polygon : polygons )
        {
            boxes_.push_back(polygon.boundingRect());
            bounds_ |= boxes_.back();
        }
        side_ = std::max(1, int(std::ceil(std::sqrt(double(polygons.size())))));
        cells_.resize(std::size_t(side_) * std::size_t(side_));
        for ( std::size_t j = 0; j < polygons.size(); j++ )
        {
            if ( polygons[j].isEmpty() )
                continue;
            const QRect span = cell_span(boxes_[j]);
            if ( std::int64_t(span.width()) * span.height() > max_cells_per_outline )
            {
                wide_.push_back(j);
                continue;
            }
            for ( int y = span.top(); y <= span.bottom(); y++ )
                for ( int x = span.left(); x <= span.right(); x++ )
                    cells_[std::size_t(y) * std::size_t(side_) + std::size_t(x)].push_back(j);
        }
    }

    int count(std::size_t i) const
    {
        const QPointF point = polygons_[i].first();
        const QPoint cell = cell_of(point);
        int depth = 0;
        auto test = [&](std::size_t j) {
            if ( j != i && boxes_[j].contains(point) &&
                 polygons_[j].containsPoint(point, Qt::OddEvenFill) )
                depth++;
        };
        for ( std::size_t j :
              cells_[std::size_t(cell.y()) * std::size_t(side_) + std::size_t(cell.x())] )
            test(j);
        for ( std::size_t j : wide_ )
            test(j);
        return depth;
    }

private:
    static constexpr std::int64_t max_cells_per_outline = 64;

    QPoint cell_of(const QPointF& point) const
    {
        auto index = [this](qreal value, qreal start, qreal length) {
            if ( length <= 0 )
                return 0;
            return std::clamp(int((value - start) / length * side_), 0, side_ - 1);
        };
        return {index(point.x(), bounds_.left(), bounds_.width()),
                index(point.y(), bounds_.top(), bounds_.height())};
    }

    QRect cell_span(const QRectF& box) const
    {
        return QRect(cell_of(box.topLeft()), cell_of(box.bottomRight()));
    }

    const std::vector<QPolygonF>& polygons_;
    std::vector<QRectF> boxes_;
    QRectF bounds_;
    int side_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<std::size_t> wide_;
};

} // namespace

// Without crossings each outline is inside some number of others, and turning those inside an
// odd number the other way cancels the area they enclose.
QPainterPath even_odd_as_winding(const QPainterPath& path)
{
    QPainterPath simple = path.simplified();
    std::vector<QPainterPath> outlines;
    for ( int i = 0; i < simple.elementCount(); i++ )
    {
        const QPainterPath::Element element = simple.elementAt(i);
        if ( element.isMoveTo() || outlines.empty() )
        {
            outlines.emplace_back();
            outlines.back().moveTo(element);
        }
        else if ( element.isLineTo() )
        {
            outlines.back().lineTo(element);
        }
        else if ( element.isCurveTo() && i + 2 < simple.elementCount() )
        {
            outlines.back().cubicTo(element, simple.elementAt(i + 1), simple.elementAt(i + 2));
            i += 2;
        }
    }
    std::vector<QPolygonF> polygons;
    polygons.reserve(outlines.size());
    for ( const QPainterPath& outline : outlines )
        polygons.push_back(outline.toFillPolygon());
    const EnclosingOutlines enclosing(polygons);
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for ( std::size_t i = 0; i < outlines.size(); i++ )
    {
        if ( polygons[i].isEmpty() )
            continue;
        const bool positive = signed_area(polygons[i]) > 0;
        const bool even = enclosing.count(i) % 2 == 0;
        out.addPath(positive == even ? outlines[i] : outlines[i].toReversed());
    }
    return out;
}

Fill::Fill(Document* document) : Styler(document) {}

QString Fill::type_name_human() const
{
    return tr("Fill");
}

QIcon Fill::tree_icon() const
{
    return theme_icon(QStringLiteral("format-fill-color"));
}

QRectF Fill::local_bounding_rect(FrameTime t) const
{
    return collected_bounds(t);
}

void Fill::on_paint(QPainter* painter, FrameTime t, PaintMode, Modifier* modifier) const
{
    const QBrush fill_brush = brush(t);
    if ( !brush_within_reach(painter, fill_brush) )
        return;
    painter->setBrush(fill_brush);
    painter->setOpacity(opacity.get_at(t) * painter->opacity());
    painter->setPen(Qt::NoPen);
    const auto rule = Qt::FillRule(fill_rule.get());
    // A frame painted once needs no list of its shapes: they go straight into the fill.
    if ( !modifier && !shapes_cached_at(t) &&
         fill_fed_shapes_directly(painter, shape_feed(t), rule) )
        return;
    const math::bezier::MultiBezier shapes = paint_shapes(t, modifier);
    if ( fill_shapes_directly(painter, shapes, rule) )
        return;
    QPainterPath path = painted_path(shapes);
    path.setFillRule(rule);
    fill_path_in_parts(painter, path);
}

QPainterPath Fill::to_painter_path_impl(FrameTime t) const
{
    // Outlines are joined with the non-zero rule where they meet (clips of masks, unions):
    // an even-odd area is made into outlines that keep its holes under that rule.
    QPainterPath path = collected_path(t);
    if ( fill_rule.get() == EvenOdd )
    {
        path.setFillRule(Qt::OddEvenFill);
        path = even_odd_as_winding(path);
    }
    return path;
}

} // namespace kelvane::model

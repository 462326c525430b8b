#include "editor/core/model/styles/fill.hpp"

#include <QIcon>
#include <QPainter>

#include "editor/core/model/shapes/path_painting.hpp"
#include "editor/core/model/shapes/path_rasterizer.hpp"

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

/// The area an even-odd outline covers, as outlines that cover it under the non-zero rule
/// too: without crossings each outline is inside some number of others, and turning those
/// inside an odd number the other way cancels the area they enclose.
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
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    for ( std::size_t i = 0; i < outlines.size(); i++ )
    {
        if ( polygons[i].isEmpty() )
            continue;
        int depth = 0;
        for ( std::size_t j = 0; j < outlines.size(); j++ )
            if ( j != i && polygons[j].containsPoint(polygons[i].first(), Qt::OddEvenFill) )
                depth++;
        const bool positive = signed_area(polygons[i]) > 0;
        out.addPath(positive == (depth % 2 == 0) ? outlines[i] : outlines[i].toReversed());
    }
    return out;
}

} // namespace

Fill::Fill(Document* document) : Styler(document) {}

QString Fill::type_name_human() const
{
    return tr("Fill");
}

QIcon Fill::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("format-fill-color"));
}

QRectF Fill::local_bounding_rect(FrameTime t) const
{
    return collect_shapes(t, QTransform()).bounding_box();
}

void Fill::on_paint(QPainter* painter, FrameTime t, PaintMode, Modifier* modifier) const
{
    painter->setBrush(brush(t));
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

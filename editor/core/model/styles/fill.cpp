#include "editor/core/model/styles/fill.hpp"

#include <QIcon>
#include <QPainter>

#include "editor/core/model/shapes/path_painting.hpp"
#include "editor/core/model/shapes/path_rasterizer.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Fill)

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
        path = path.simplified();
    }
    return path;
}

} // namespace kelvane::model

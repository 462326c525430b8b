#include "editor/core/model/styles/stroke.hpp"

#include <algorithm>
#include <cmath>

#include <QIcon>
#include <QPainter>
#include <QPainterPathStroker>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(Stroke)

Stroke::Stroke(Document* document) : Styler(document) {}

QString Stroke::type_name_human() const
{
    return tr("Stroke");
}

QIcon Stroke::tree_icon() const
{
    return theme_icon(QStringLiteral("format-stroke-color"));
}

void Stroke::set_pen_style(const QPen& pen)
{
    color.set(pen.color());
    width.set(float(pen.width()));
    cap.set(Cap(pen.capStyle()));
    join.set(Join(pen.joinStyle()));
    miter_limit.set(float(pen.miterLimit()));
}

void Stroke::set_pen_style_undoable(const QPen& pen)
{
    color.set_undoable(QVariant::fromValue(pen.color()), true);
    width.set_undoable(QVariant::fromValue(pen.width()), true);
    cap.set_undoable(QVariant::fromValue(Cap(pen.capStyle())), true);
    join.set_undoable(QVariant::fromValue(Join(pen.joinStyle())), true);
    miter_limit.set_undoable(QVariant::fromValue(pen.miterLimit()), true);
}

QRectF Stroke::local_bounding_rect(FrameTime t) const
{
    if ( !visible.get() )
        return {};
    const QRectF box = collected_bounds(t);
    // Nothing to stroke: no box, rather than one of the pen's width at the origin, which
    // stretched the bounds of a group whose stroke comes after its shapes out to the origin.
    if ( box.isNull() )
        return {};
    const float half = width.get_at(t) * 0.5f;
    return QRectF(box.left() - half, box.top() - half, box.width() + 2 * half,
                  box.height() + 2 * half);
}

bool Stroke::paints_nothing(FrameTime t) const
{
    return !(width.get_at(t) > 0) || Styler::paints_nothing(t);
}

double Stroke::painted_margin(FrameTime t) const
{
    double reach = 1;
    if ( join.get() == MiterJoin )
        reach = std::max<double>(reach, miter_limit.get());
    if ( cap.get() == SquareCap )
        reach = std::max(reach, M_SQRT2);
    return width.get_at(t) * 0.5 * reach;
}

std::optional<QRectF> Stroke::painted_area(FrameTime t) const
{
    const QRectF box = collected_bounds(t);
    const double margin = painted_margin(t);
    return box.adjusted(-margin, -margin, margin, margin);
}

namespace {

/// The painter's own miter join cuts a miter that is too long at the limit, which leaves a
/// spike where a path turns back on itself; the files and players this stroke stands for
/// bevel such a corner instead, as the painter's other miter join does.
Qt::PenJoinStyle pen_join(Stroke::Join join)
{
    return join == Stroke::MiterJoin ? Qt::SvgMiterJoin : Qt::PenJoinStyle(join);
}

// The painter outlines a pen along curves to a quarter of a unit of the drawing, which thins
// a curved stroke of a drawing shown larger by a good part of a pixel: a ring drawn at three
// times its size loses a twenty-fifth of its ink. A pen wider than a device pixel is outlined
// to a sixteenth of a device pixel there, and the outline filled.
constexpr double painter_threshold = 0.25;
constexpr double pixel_threshold = 1.0 / 16;

/// Whether curves under a pen are outlined finer than the painter would, at this scale.
bool outlined_finely(const QPen& pen, double scale)
{
    return pen.widthF() * scale > 1 && pixel_threshold / scale < painter_threshold;
}

void outline_finely(QPainterPathStroker& stroker, double scale)
{
    stroker.setCurveThreshold(pixel_threshold / scale);
}

bool curved(const QPainterPath& path)
{
    for ( int i = 0; i < path.elementCount(); i++ )
        if ( path.elementAt(i).type == QPainterPath::CurveToElement )
            return true;
    return false;
}

/// The part of the drawing the painter's device shows, grown by two device pixels; null
/// where that cannot be told.
QRectF shown_on_device(const QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    const QTransform transform = painter->deviceTransform();
    if ( !device || !transform.isInvertible() )
        return {};
    const QRectF pixels(-2, -2, device->width() + 4, device->height() + 4);
    return transform.inverted().mapRect(pixels);
}

/// The box of a contour's points and their handles.
QRectF handles_box(const math::bezier::Bezier& bezier)
{
    const QList<math::bezier::Point>& points = bezier.points();
    if ( points.empty() )
        return {};
    double left = points.front().pos.x();
    double right = left;
    double top = points.front().pos.y();
    double bottom = top;
    for ( const math::bezier::Point& point : points )
        for ( const QPointF& p : {point.pos, point.tan_in, point.tan_out} )
        {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

/// Fills the pen's outline with its brush, directly where the fill takes it.
void fill_outline(QPainter* painter, QPainterPath outline, const QPen& pen)
{
    outline.setFillRule(Qt::WindingFill);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen.brush());
    if ( !fill_path_directly(painter, outline) )
        painter->drawPath(outline);
}

} // namespace

bool Stroke::fill_fed_outlines(QPainter* painter, FrameTime t, const QPen& pen, double scale) const
{
    // The pen outlines each subpath on its own, joins and caps within it: the outline of the
    // whole path is those of its subpaths one after another, and filled under the non-zero
    // rule they give its pixels, with none of them kept.
    const ShapeFeed shapes = shape_feed(t);
    QPainterPathStroker stroker(pen);
    outline_finely(stroker, scale);
    // A contour whose pen reaches nowhere near the device adds nothing to its pixels and is
    // not outlined: a long line of text is outlined for what the page shows. The outline
    // strays from the pen's reach by less than its width.
    const QRectF shown = shown_on_device(painter);
    const double margin = painted_margin(t) + pen.widthF();
    const auto far_off = [&](const math::bezier::Bezier& bezier) {
        if ( shown.isNull() )
            return false;
        // The curve lies within its points and handles: where their box settles the answer,
        // the curve's own bounds (a cubic solved for each segment) are not needed.
        const QRectF hull = handles_box(bezier).adjusted(-margin, -margin, margin, margin);
        if ( !hull.intersects(shown) )
            return true;
        if ( shown.contains(hull) )
            return false;
        return !bezier.bounding_box().adjusted(-margin, -margin, margin, margin).intersects(shown);
    };
    const PathFeed outlines = [&](const std::function<bool(const QPainterPath&)>& take) {
        bool made = true;
        QPainterPath subpath;
        shapes.feed(0, shapes.count, [&](const math::bezier::Bezier& bezier) {
            if ( far_off(bezier) )
                return true;
            subpath.clear();
            bezier.add_to_painter_path(subpath);
            if ( subpath.isEmpty() )
                return true;
            // A path with no curve is outlined as the painter does: left to the whole path.
            if ( !curved(subpath) )
                return made = false;
            return take(stroker.createStroke(subpath));
        });
        return made;
    };
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen.brush());
    return fill_fed_paths_directly(painter, outlines);
}

void Stroke::on_paint(QPainter* painter, FrameTime t, PaintMode, Modifier* modifier) const
{
    // A pen of no width is the painter's one-pixel line; a stroke of no width draws nothing,
    // nor does a transparent one, which need not outline what may be a great deal of shapes.
    if ( paints_nothing(t) )
        return;
    const double pen_width = width.get_at(t);
    QPen pen(brush(t), pen_width, Qt::SolidLine);
    if ( !brush_within_reach(painter, pen.brush()) )
        return;
    pen.setCapStyle(Qt::PenCapStyle(cap.get()));
    pen.setJoinStyle(pen_join(join.get()));
    pen.setMiterLimit(miter_limit.get());
    painter->setOpacity(opacity.get_at(t) * painter->opacity());
    const double scale = smallest_scale(painter->deviceTransform());
    const bool fine = outlined_finely(pen, scale);
    // A frame painted once needs no list of its shapes, nor one path of them all.
    if ( fine && !modifier && !shapes_cached_at(t) && fill_fed_outlines(painter, t, pen, scale) )
        return;
    const QPainterPath path = paint_path(t, modifier);
    if ( fine && curved(path) )
    {
        QPainterPathStroker stroker(pen);
        outline_finely(stroker, scale);
        fill_outline(painter, stroker.createStroke(path), pen);
        return;
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    if ( !stroke_path_directly(painter, path, pen) )
        painter->drawPath(path);
}

QPainterPath Stroke::to_painter_path_impl(FrameTime t) const
{
    QPainterPathStroker stroker;
    stroker.setWidth(width.get_at(t));
    stroker.setCapStyle(Qt::PenCapStyle(cap.get()));
    stroker.setJoinStyle(pen_join(join.get()));
    stroker.setMiterLimit(miter_limit.get());
    return stroker.createStroke(collected_path(t));
}

} // namespace kelvane::model

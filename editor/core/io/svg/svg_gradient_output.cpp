// The paint definitions: named colours as solid swatches, gradient stop lists and gradients
// that borrow their stops from those lists.
#include <cmath>

#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io::svg {

namespace {

QString point_x(const QPointF& p)
{
    return SvgRenderer::Private::number(p.x());
}
QString point_y(const QPointF& p)
{
    return SvgRenderer::Private::number(p.y());
}

} // namespace

// Writes the document's paints into defs and records their ids in asset_ids for later references.
// The stop lists must come before the gradients: write_gradient looks its list up in asset_ids and
// writes no link when it is not there.
void SvgRenderer::Private::write_paint_defs(model::Document* document)
{
    model::Assets* assets = document->assets();
    for ( model::NamedColor* color : assets->colors()->values )
    {
        // A swatch is a gradient with a single stop, which paints the same colour everywhere.
        QDomElement swatch = element(defs, "linearGradient");
        swatch.setAttribute(QStringLiteral("osb:paint"), QStringLiteral("solid"));
        const QString swatch_id = pretty_id(color->name.get(), color);
        asset_ids[color] = swatch_id;
        swatch.setAttribute(QStringLiteral("id"), swatch_id);
        QDomElement stop = element(swatch, "stop");
        stop.setAttribute(QStringLiteral("offset"), QStringLiteral("0"));
        write_property(stop, &color->color, QStringLiteral("stop-color"),
                       [](const QVariant& v) { return v.value<QColor>().name(); });
        // The swatch's alpha, which the colour text leaves out.
        write_property(stop, &color->color, QStringLiteral("stop-opacity"),
                       [](const QVariant& v) { return number(v.value<QColor>().alphaF()); });
    }
    for ( model::GradientColors* colors : assets->gradient_colors()->values )
        write_gradient_colors(colors);
    for ( model::Gradient* gradient : assets->gradients()->values )
        write_gradient(gradient);
}

// Writes stops alone, without any geometry. Gradients take them over through xlink:href, so
// several gradients can share one list.
void SvgRenderer::Private::write_gradient_colors(model::GradientColors* colors)
{
    QDomElement list = element(defs, "linearGradient");
    const QString list_id = pretty_id(colors->name.get(), colors);
    asset_ids[colors] = list_id;
    list.setAttribute(QStringLiteral("id"), list_id);
    const QGradientStops stops = colors->colors.get();
    const int keyframes = colors->colors.keyframe_count();
    // A stop element stands for the same index at every keyframe, so only stops that all keyframes
    // have are written. With 3 stops now and keyframes of 3 and 2 stops, count becomes 2; without
    // this, the lookup by index below would run past the end of the shorter list.
    std::size_t count = stops.size();
    if ( writes_animation() && keyframes > 1 )
        for ( int i = 0; i < keyframes; i++ )
            count = std::min<std::size_t>(
                count, colors->colors.keyframe(i)->value().value<QGradientStops>().size());
    for ( std::size_t i = 0; i < count; i++ )
    {
        QDomElement stop = element(list, "stop");
        const auto& current = stops[qsizetype(i)];
        // The colour's alpha is the stop's opacity, so see-through stops stay see-through.
        stop.setAttribute(QStringLiteral("stop-opacity"), number(current.second.alphaF()));
        stop.setAttribute(QStringLiteral("offset"), number(current.first));
        stop.setAttribute(QStringLiteral("stop-color"), current.second.name());
        // One keyframe alone changes nothing over time, so the fixed attributes above are enough.
        if ( !writes_animation() || keyframes < 2 )
            continue;
        // The values of each keyframe below must follow the order of these names.
        AnimationData data(this, {QStringLiteral("offset"), QStringLiteral("stop-color"),
                                  QStringLiteral("stop-opacity")});
        for ( int k = 0; k < keyframes; k++ )
        {
            const model::KeyframeBase* kf = colors->colors.keyframe(k);
            const auto value = kf->value().value<QGradientStops>()[qsizetype(i)];
            data.add_keyframe(
                kf->time(),
                {number(value.first), value.second.name(), number(value.second.alphaF())},
                kf->transition());
        }
        data.add_dom(stop);
    }
}

void SvgRenderer::Private::write_gradient(model::Gradient* gradient)
{
    // Whatever is not linear takes the radial path, conical gradients included.
    const bool radial = gradient->type.get() != model::Gradient::Linear;
    if ( gradient->type.get() == model::Gradient::Conical )
        left_out_of_file(
            QT_TRANSLATE_NOOP("QObject", "%s: a conical gradient is written as a radial one"),
            gradient->object_name());
    QDomElement e = element(defs, radial ? "radialGradient" : "linearGradient");
    // Writes one point property as two attributes. The function passed on gives both coordinates
    // for a time t, in the order of the names x and y.
    auto xy = [this, &e](model::AnimatableBase* property, const QString& x, const QString& y) {
        write_properties(e, {property}, {x, y}, [property](model::FrameTime t) {
            const QPointF p = property->value(t).toPointF();
            return QStringList{point_x(p), point_y(p)};
        });
    };
    if ( !radial )
    {
        xy(&gradient->start_point, QStringLiteral("x1"), QStringLiteral("y1"));
        xy(&gradient->end_point, QStringLiteral("x2"), QStringLiteral("y2"));
    }
    else
    {
        xy(&gradient->start_point, QStringLiteral("cx"), QStringLiteral("cy"));
        xy(&gradient->highlight, QStringLiteral("fx"), QStringLiteral("fy"));
        // The radius depends on two points that can each be animated, so both are passed and the
        // distance is worked out for the time asked. From a start of (10, 10) to an end of (13,
        // 14) the offset is (3, 4) and r is 5.
        write_properties(e, {&gradient->start_point, &gradient->end_point}, {QStringLiteral("r")},
                         [gradient](model::FrameTime t) {
                             const QPointF d =
                                 gradient->end_point.get_at(t) - gradient->start_point.get_at(t);
                             return QStringList{number(std::hypot(d.x(), d.y()))};
                         });
    }
    const QString gradient_id = pretty_id(gradient->name.get(), gradient);
    asset_ids[gradient] = gradient_id;
    e.setAttribute(QStringLiteral("id"), gradient_id);
    // The points are coordinates of the drawing. Without this attribute SVG would read them as
    // fractions of the painted shape's box.
    e.setAttribute(QStringLiteral("gradientUnits"), QStringLiteral("userSpaceOnUse"));
    // A gradient with no colour list, or with one that has no recorded id, is written without a
    // link and so without stops.
    auto found = asset_ids.find(gradient->colors.get());
    if ( gradient->colors.get() && found != asset_ids.end() )
        e.setAttribute(QStringLiteral("xlink:href"), u'#' + found->second);
}

} // namespace kelvane::io::svg

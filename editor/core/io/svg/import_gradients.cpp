// Gradients of the SVG reader: colour stops and geometry become document assets.
#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/io/svg/svg_parser_private.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io::svg {

namespace {

using Value = io::detail::ValueVariant;

double number(const std::vector<Value>& values, std::size_t index)
{
    return detail::joined_number(values, index);
}

} // namespace

bool SvgParser::Private::parse_brush_style_check(const QDomElement& gradient, std::vector<QDomElement>& deferred)
{
    const QString link = attr(gradient, QStringLiteral("xlink"), QStringLiteral("href"));
    if ( link.isEmpty() )
        return true;
    if ( !link.startsWith(u'#') )
        return false;
    const QString id = gradient.attribute(QStringLiteral("id"));
    // A linked colour list gets this gradient's own geometry; a linked single colour is shared.
    if ( auto colors = gradients.value(link) )
    {
        parse_gradient(gradient, id, colors);
        return false;
    }
    if ( auto brush = brush_styles.value(link) )
    {
        brush_styles[u'#' + id] = brush;
        return false;
    }
    deferred.push_back(gradient);
    return false;
}

void SvgParser::Private::parse_gradient_nolink(const QDomElement& gradient, const QString& id)
{
    const QGradientStops stops = parse_gradient_stops(gradient);
    if ( stops.empty() )
        return;
    model::Assets* assets = document->assets();
    if ( stops.size() == 1 )
    {
        auto color = std::make_unique<model::NamedColor>(document);
        color->name.set(id);
        color->color.set(stops[0].second);
        const auto animations = animate_parser.parse_animated_properties(gradient.firstChildElement(QStringLiteral("stop")));
        detail::copy_keyframes(animations.single(QStringLiteral("stop-color")), color->color, [](const Value& v) {
            return v.type() == Value::Color ? v.color() : QColor();
        });
        brush_styles[u'#' + id] = assets->colors()->values.insert(std::move(color));
        return;
    }
    auto colors = std::make_unique<model::GradientColors>(document);
    colors->name.set(id);
    colors->colors.set(stops);
    model::GradientColors* raw = assets->gradient_colors()->values.insert(std::move(colors));
    gradients[u'#' + id] = raw;
    parse_gradient(gradient, id, raw);
}

QGradientStops SvgParser::Private::parse_gradient_stops(const QDomElement& gradient) const
{
    QGradientStops stops;
    const Style parent;
    for ( QDomElement stop = gradient.firstChildElement(QStringLiteral("stop")); !stop.isNull();
          stop = stop.nextSiblingElement(QStringLiteral("stop")) )
    {
        const Style style = parse_style(stop, parent);
        if ( !style.contains(QStringLiteral("stop-color")) )
            continue;
        const QString text = style.get(QStringLiteral("stop-color"));
        QColor color;
        if ( !text.isEmpty() && text != QLatin1String("currentColor") )
            color = parse_color(text);
        color.setAlphaF(detail::to_float(color.alphaF() * style.get(QStringLiteral("stop-opacity"), QStringLiteral("1")).toDouble()));
        stops.push_back({stop.attribute(QStringLiteral("offset"), QStringLiteral("0")).toDouble(), color});
    }
    std::stable_sort(stops.begin(), stops.end(), utils::gradient_stop_comparator);
    return stops;
}

void SvgParser::Private::parse_gradient(const QDomElement& element, const QString& id, model::GradientColors* colors)
{
    auto gradient = std::make_unique<model::Gradient>(document);
    QTransform t;
    if ( element.hasAttribute(QStringLiteral("gradientTransform")) )
        t = svg_transform(element.attribute(QStringLiteral("gradientTransform")), QTransform()).matrix;

    // Coordinates are fractions of the painted shape's box unless the file says otherwise.
    const bool bbox = element.attribute(QStringLiteral("gradientUnits")) != QLatin1String("userSpaceOnUse");
    auto has = [&](const char* name) { return element.hasAttribute(QString::fromLatin1(name)); };
    auto len = [&](const char* name, double user_default, double bbox_default) {
        const QString key = QString::fromLatin1(name);
        if ( !element.hasAttribute(key) )
            return bbox ? bbox_default : user_default;
        const QString text = element.attribute(key);
        if ( bbox || text.endsWith(u'%') )
        {
            const double fraction = percent_1(text);
            if ( bbox )
                return fraction;
            return fraction * (key.startsWith(u'y') || key == QLatin1String("cy") || key == QLatin1String("fy")
                               ? size.height() : size.width());
        }
        return len_attr(element, key);
    };
    const auto animations = animate_parser.parse_animated_properties(element);
    auto point = [&](const std::vector<Value>& v) { return t.map(QPointF(number(v, 0), number(v, 1))); };
    if ( element.tagName() == QLatin1String("linearGradient") )
    {
        gradient->type.set(model::Gradient::Linear);
        gradient->start_point.set(t.map(QPointF(len("x1", 0, 0), len("y1", 0, 0))));
        gradient->end_point.set(t.map(QPointF(len("x2", size.width(), 1), len("y2", 0, 0))));
        detail::copy_joined(animations.joined({QStringLiteral("x1"), QStringLiteral("y1")}), gradient->start_point, point);
        detail::copy_joined(animations.joined({QStringLiteral("x2"), QStringLiteral("y2")}), gradient->end_point, point);
    }
    else if ( element.tagName() == QLatin1String("radialGradient") )
    {
        gradient->type.set(model::Gradient::Radial);
        const double diagonal = std::sqrt((size.width() * size.width() + size.height() * size.height()) / 2);
        const QPointF center(len("cx", size.width() / 2, 0.5), len("cy", size.height() / 2, 0.5));
        double radius = len("r", diagonal / 2, 0.5);
        if ( !bbox && element.attribute(QStringLiteral("r")).endsWith(u'%') )
            radius = percent_1(element.attribute(QStringLiteral("r"))) * diagonal;
        gradient->start_point.set(t.map(center));
        gradient->highlight.set(has("fx") || has("fy")
                                    ? t.map(QPointF(len("fx", center.x(), center.x()), len("fy", center.y(), center.y())))
                                    : t.map(center));
        gradient->end_point.set(t.map(center + QPointF(radius, 0)));
        detail::copy_joined(animations.joined({QStringLiteral("cx"), QStringLiteral("cy")}), gradient->start_point, point);
        detail::copy_joined(animations.joined({QStringLiteral("fx"), QStringLiteral("fy")}), gradient->highlight, point);
        detail::copy_joined(animations.joined({QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("r")}), gradient->end_point,
                    [&](const std::vector<Value>& v) { return t.map(QPointF(number(v, 0) + number(v, 2), number(v, 1))); });
    }
    else
    {
        return;
    }
    if ( bbox )
        bbox_gradients_.insert(gradient.get());
    gradient->name.set(id);
    gradient->colors.set(colors);
    brush_styles[u'#' + id] = document->assets()->gradients()->values.insert(std::move(gradient));
}

model::BrushStyle* SvgParser::Private::placed_brush(model::BrushStyle* brush, const QRectF& box)
{
    if ( !bbox_gradients_.contains(brush) )
        return brush;
    auto source = static_cast<model::Gradient*>(brush);
    const QTransform place(box.width(), 0, 0, box.height(), box.x(), box.y());
    auto gradient = std::make_unique<model::Gradient>(document);
    gradient->name.set(source->name.get());
    gradient->colors.set(source->colors.get());
    gradient->type.set(source->type.get());
    gradient->start_point.set(place.map(source->start_point.get()));
    gradient->end_point.set(place.map(source->end_point.get()));
    gradient->highlight.set(place.map(source->highlight.get()));
    return document->assets()->gradients()->values.insert(std::move(gradient));
}

} // namespace kelvane::io::svg

// Gradients of the SVG reader: colour stops and geometry become document assets.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QCoreApplication>
#include <QPolygonF>

#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/io/svg/svg_parser_private.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io::svg {

namespace {

/// Stops at one offset make a hard edge; the renderer keeps only one of them unless they
/// are a hair apart.
void distinct_offsets(QGradientStops& stops)
{
    constexpr double hair = 1e-5;
    for ( int i = 1; i < stops.size(); i++ )
        if ( stops[i].first <= stops[i - 1].first )
            stops[i].first = stops[i - 1].first + hair;
    for ( int i = int(stops.size()) - 1; i >= 0; i-- )
    {
        const double ceiling = i + 1 < stops.size() ? stops[i + 1].first - hair : 1.0;
        stops[i].first = std::max(0.0, std::min(stops[i].first, ceiling));
    }
}

using Value = io::detail::ValueVariant;

double number(const std::vector<Value>& values, std::size_t index)
{
    return detail::joined_number(values, index);
}

/// Whether a transform keeps circles circles: it turns, mirrors, scales evenly and moves.
/// Stretches under a thousandth are taken as even.
bool keeps_circles(const QTransform& m)
{
    const double tolerance = 1e-3 * (std::hypot(m.m11(), m.m12()) + std::hypot(m.m21(), m.m22()));
    return (std::abs(m.m11() - m.m22()) <= tolerance && std::abs(m.m12() + m.m21()) <= tolerance) ||
           (std::abs(m.m11() + m.m22()) <= tolerance && std::abs(m.m12() - m.m21()) <= tolerance);
}

} // namespace

QString SvgParser::Private::href_of(const QDomElement& element) const
{
    const QString link = attr(element, QStringLiteral("xlink"), QStringLiteral("href"));
    return link.isEmpty() ? element.attribute(QStringLiteral("href")) : link;
}

std::vector<QDomElement> SvgParser::Private::gradient_chain(const QDomElement& gradient)
{
    // A gradient takes what it does not say from the gradients it links to, in order; a link
    // back into the chain ends it.
    std::vector<QDomElement> chain{gradient};
    for ( ;; )
    {
        const QString link = href_of(chain.back());
        if ( !link.startsWith(u'#') )
            break;
        const QDomElement next = element_by_id(link.mid(1));
        if ( next.isNull() || std::find(chain.begin(), chain.end(), next) != chain.end() ||
             (next.tagName() != QLatin1String("linearGradient") &&
              next.tagName() != QLatin1String("radialGradient")) )
            break;
        chain.push_back(next);
    }
    return chain;
}

void SvgParser::Private::parse_assets()
{
    for ( const char* tag : {"linearGradient", "radialGradient"} )
    {
        const QDomNodeList list = dom.elementsByTagName(QString::fromLatin1(tag));
        for ( int i = 0; i < list.count(); i++ )
        {
            const QDomElement gradient = list.at(i).toElement();
            const QString id = gradient.attribute(QStringLiteral("id"));
            // A later element with the same id is named by no reference.
            if ( !id.isEmpty() && element_by_id(id) == gradient )
                parse_gradient_nolink(gradient, id);
        }
    }

    const QDomNodeList defs = dom.elementsByTagName(QStringLiteral("defs"));
    for ( int i = 0; i < defs.count(); i++ )
        parse_defs(defs.at(i).toElement());
}

void SvgParser::Private::parse_gradient_nolink(const QDomElement& gradient, const QString& id)
{
    const std::vector<QDomElement> chain = gradient_chain(gradient);
    QDomElement stops_owner;
    for ( const QDomElement& element : chain )
    {
        if ( !element.firstChildElement(QStringLiteral("stop")).isNull() )
        {
            stops_owner = element;
            break;
        }
    }
    // A gradient without stops paints nothing; it is still a paint server, so no fallback.
    if ( stops_owner.isNull() )
        return;
    const QString owner_id = u'#' + stops_owner.attribute(QStringLiteral("id"), id);
    model::Assets* assets = document->assets();

    if ( auto colors = gradients.value(owner_id) )
    {
        parse_gradient(chain, id, colors);
        return;
    }
    if ( auto color = solid_colors_.value(owner_id) )
    {
        brush_styles[u'#' + id] = color;
        return;
    }

    const QGradientStops stops = parse_gradient_stops(stops_owner);
    if ( stops.size() == 1 )
    {
        auto color = std::make_unique<model::NamedColor>(document);
        color->name.set(id);
        color->color.set(stops[0].second);
        const auto animations = animate_parser.parse_animated_properties(
            stops_owner.firstChildElement(QStringLiteral("stop")));
        detail::copy_keyframes(
            animations.single(QStringLiteral("stop-color")), color->color,
            [](const Value& v) { return v.type() == Value::Color ? v.color() : QColor(); });
        auto raw = assets->colors()->values.insert(std::move(color));
        solid_colors_[owner_id] = raw;
        brush_styles[u'#' + id] = raw;
        return;
    }
    // The colours of a gradient of several stops are still.
    for ( QDomElement stop = stops_owner.firstChildElement(QStringLiteral("stop")); !stop.isNull();
          stop = stop.nextSiblingElement(QStringLiteral("stop")) )
        for ( QDomElement child = stop.firstChildElement(); !child.isNull();
              child = child.nextSiblingElement() )
            if ( child.tagName().startsWith(QLatin1String("animate")) ||
                 child.tagName() == QLatin1String("set") )
                warn_once(QStringLiteral("animate stop"),
                          QCoreApplication::translate("SvgParser",
                                                      "Animations of the stops of a gradient with "
                                                      "several stops are not imported"));
    auto colors = std::make_unique<model::GradientColors>(document);
    colors->name.set(stops_owner.attribute(QStringLiteral("id"), id));
    colors->colors.set(stops);
    model::GradientColors* raw = assets->gradient_colors()->values.insert(std::move(colors));
    gradients[owner_id] = raw;
    parse_gradient(chain, id, raw);
}

SvgParser::Private::Style SvgParser::Private::ancestor_style(const QDomElement& element) const
{
    std::vector<QDomElement> ancestors;
    for ( QDomNode node = element.parentNode(); node.isElement(); node = node.parentNode() )
        ancestors.push_back(node.toElement());
    Style style;
    for ( auto it = ancestors.rbegin(); it != ancestors.rend(); ++it )
        style = parse_style(*it, style);
    return style;
}

QGradientStops SvgParser::Private::parse_gradient_stops(const QDomElement& gradient) const
{
    QGradientStops stops;
    // Stop colours inherit along the document tree, not along gradient links.
    Style parent = parse_style(gradient, ancestor_style(gradient));
    // Stop colour and opacity are not inherited: "inherit" on a stop means the gradient's own.
    for ( const auto& [name, initial] :
          {std::pair{QStringLiteral("stop-color"), QStringLiteral("black")},
           std::pair{QStringLiteral("stop-opacity"), QStringLiteral("1")}} )
    {
        const QString own = own_value(gradient, name);
        parent.map[name] = own.isEmpty() || own == QLatin1String("inherit") ? initial : own;
    }
    double last_offset = 0;
    for ( QDomElement stop = gradient.firstChildElement(QStringLiteral("stop")); !stop.isNull();
          stop = stop.nextSiblingElement(QStringLiteral("stop")) )
    {
        Style style = parse_style(stop, parent);
        // Colour and opacity are not inherited unless asked for.
        const QString text = !own_value(stop, QStringLiteral("stop-color")).isEmpty()
                                 ? style.get(QStringLiteral("stop-color"), QStringLiteral("black"))
                                 : QStringLiteral("black");
        QColor color = text == QLatin1String("currentColor") ? style.color : parse_color(text);
        if ( !color.isValid() )
            color = Qt::black;
        const QString opacity = !own_value(stop, QStringLiteral("stop-opacity")).isEmpty()
                                    ? style.get(QStringLiteral("stop-opacity"), QStringLiteral("1"))
                                    : QStringLiteral("1");
        color.setAlphaF(
            detail::to_float(color.alphaF() * std::clamp(percent_1(opacity), 0.0, 1.0)));
        // Offsets are clamped to 0..1 and never go back: a smaller one is read as the one before.
        double offset = std::clamp(
            percent_1(stop.attribute(QStringLiteral("offset"), QStringLiteral("0")).trimmed()), 0.0,
            1.0);
        offset = std::max(offset, last_offset);
        last_offset = offset;
        stops.push_back({offset, color});
    }
    distinct_offsets(stops);
    return stops;
}

void SvgParser::Private::parse_gradient(const std::vector<QDomElement>& chain, const QString& id,
                                        model::GradientColors* colors)
{
    const QDomElement& element = chain.front();
    // Units, transform and spread come from any gradient of the chain; coordinates only from
    // gradients of the same kind.
    auto owner = [&](const QString& name, bool same_kind) -> QDomElement {
        for ( const QDomElement& link : chain )
            if ( (!same_kind || link.tagName() == element.tagName()) && link.hasAttribute(name) )
                return link;
        return {};
    };
    auto common = [&](const char* name) {
        const QDomElement found = owner(QString::fromLatin1(name), false);
        return found.isNull() ? QString() : found.attribute(QString::fromLatin1(name));
    };

    auto gradient = std::make_unique<model::Gradient>(document);
    QTransform t;
    std::optional<QTransform> stretched_transform;
    if ( !common("gradientTransform").isEmpty() )
        t = svg_transform(common("gradientTransform"), QTransform()).matrix;

    // Coordinates are fractions of the painted shape's box unless the file says otherwise.
    const bool bbox = common("gradientUnits") != QLatin1String("userSpaceOnUse");
    // Percentages of user space are of the view box, where the canvas maps one onto itself.
    const QSizeF user = viewport.width() >= 0 ? viewport : size;
    auto len = [&](const char* name, double user_default, double bbox_default) {
        const QString key = QString::fromLatin1(name);
        const QDomElement found = owner(key, true);
        if ( found.isNull() )
            return bbox ? bbox_default : user_default;
        const QString text = found.attribute(key).trimmed();
        if ( bbox || text.endsWith(u'%') )
        {
            const double fraction = percent_1(text);
            if ( bbox )
                return fraction;
            return fraction *
                   (key.startsWith(u'y') || key == QLatin1String("cy") || key == QLatin1String("fy")
                        ? user.height()
                        : user.width());
        }
        return len_attr(found, key);
    };
    const auto animations = animate_parser.parse_animated_properties(element);
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        if ( child.tagName() == QLatin1String("animateTransform") )
            tell_animation_left_out(QStringLiteral("gradientTransform"));
    auto point = [&](const std::vector<Value>& v) {
        return t.map(QPointF(number(v, 0), number(v, 1)));
    };
    if ( element.tagName() == QLatin1String("linearGradient") )
    {
        gradient->type.set(model::Gradient::Linear);
        // A line of no length paints the last stop's colour alone.
        const QPointF from(len("x1", 0, 0), len("y1", 0, 0));
        const QPointF to(len("x2", user.width(), 1), len("y2", 0, 0));
        if ( from == to && animations.properties.empty() && !colors->colors.get().isEmpty() )
        {
            auto color = std::make_unique<model::NamedColor>(document);
            color->name.set(id);
            color->color.set(colors->colors.get().back().second);
            brush_styles[u'#' + id] = document->assets()->colors()->values.insert(std::move(color));
            return;
        }
        // The stripes stand square to the gradient's line where it is defined; a transform
        // that does not keep right angles tilts them, so it is laid on with the painted box.
        if ( !keeps_circles(t) && animations.properties.empty() )
        {
            stretched_transform = t;
            t = QTransform();
        }
        gradient->start_point.set(t.map(from));
        gradient->end_point.set(t.map(to));
        detail::copy_joined(animations.joined({QStringLiteral("x1"), QStringLiteral("y1")}),
                            gradient->start_point, point);
        detail::copy_joined(animations.joined({QStringLiteral("x2"), QStringLiteral("y2")}),
                            gradient->end_point, point);
    }
    else if ( element.tagName() == QLatin1String("radialGradient") )
    {
        gradient->type.set(model::Gradient::Radial);
        const double diagonal =
            std::sqrt((user.width() * user.width() + user.height() * user.height()) / 2);
        const QPointF center(len("cx", user.width() / 2, 0.5), len("cy", user.height() / 2, 0.5));
        // A radius in percent of user space is a fraction of the normalised diagonal.
        auto radius_len = [&](const char* name, double user_default, double bbox_default) {
            const QString key = QString::fromLatin1(name);
            const QDomElement found = owner(key, true);
            if ( !bbox && !found.isNull() && found.attribute(key).endsWith(u'%') )
                return percent_1(found.attribute(key)) * diagonal;
            return len(name, user_default, bbox_default);
        };
        double radius = radius_len("r", diagonal / 2, 0.5);
        // A negative radius is an error: the gradient paints nothing. A radius of zero paints
        // the colour of the last stop.
        if ( radius < 0 )
            return;
        if ( radius == 0 && !colors->colors.get().isEmpty() )
        {
            auto color = std::make_unique<model::NamedColor>(document);
            color->name.set(id);
            color->color.set(colors->colors.get().back().second);
            brush_styles[u'#' + id] = document->assets()->colors()->values.insert(std::move(color));
            return;
        }
        // A focal radius starts the stops on a circle of that size round the focal point.
        // With the focal point at the centre that is the stops moved from 0..1 to fr/r..1;
        // with it elsewhere the same move comes close.
        const double focal_radius = radius_len("fr", 0, 0);
        if ( focal_radius > 0 )
        {
            QGradientStops stops = colors->colors.get();
            if ( focal_radius > radius )
            {
                // The stops then run inwards, from the focal circle to the outer one: the
                // focal circle becomes the outer one and the stops turn round.
                const double to = radius / focal_radius;
                for ( auto& stop : stops )
                    stop.first = 1 - (1 - to) * stop.first;
                std::reverse(stops.begin(), stops.end());
                radius = focal_radius;
            }
            else
            {
                const double from = focal_radius / radius;
                for ( auto& stop : stops )
                    stop.first = from + (1 - from) * stop.first;
            }
            distinct_offsets(stops);
            auto moved = std::make_unique<model::GradientColors>(document);
            moved->name.set(colors->name.get());
            moved->colors.set(stops);
            colors = document->assets()->gradient_colors()->values.insert(std::move(moved));
        }
        const bool focal = !owner(QStringLiteral("fx"), true).isNull() ||
                           !owner(QStringLiteral("fy"), true).isNull();
        // A transform that stretches the circles into ellipses is laid on the painted shapes
        // when they are known, so the points are kept before it; animated points stay in
        // user space, where the radius is kept along the transformed x axis.
        if ( !keeps_circles(t) && animations.properties.empty() )
        {
            stretched_transform = t;
            t = QTransform();
        }
        gradient->start_point.set(t.map(center));
        gradient->highlight.set(focal ? t.map(QPointF(len("fx", center.x(), center.x()),
                                                      len("fy", center.y(), center.y())))
                                      : t.map(center));
        gradient->end_point.set(t.map(center + QPointF(radius, 0)));
        detail::copy_joined(animations.joined({QStringLiteral("cx"), QStringLiteral("cy")}),
                            gradient->start_point, point);
        detail::copy_joined(animations.joined({QStringLiteral("fx"), QStringLiteral("fy")}),
                            gradient->highlight, point);
        detail::copy_joined(
            animations.joined({QStringLiteral("cx"), QStringLiteral("cy"), QStringLiteral("r")}),
            gradient->end_point, [&](const std::vector<Value>& v) {
                return t.map(QPointF(number(v, 0) + number(v, 2), number(v, 1)));
            });
    }
    else
    {
        return;
    }
    const QString spread = common("spreadMethod");
    PaintPlacement placement;
    placement.bbox = bbox;
    placement.spread = spread == QLatin1String("reflect")  ? QGradient::ReflectSpread
                       : spread == QLatin1String("repeat") ? QGradient::RepeatSpread
                                                           : QGradient::PadSpread;
    placement.own_transform = stretched_transform.value_or(QTransform());
    if ( placement.bbox || placement.spread != QGradient::PadSpread || stretched_transform )
        placements_[gradient.get()] = placement;
    gradient->name.set(id);
    gradient->colors.set(colors);
    brush_styles[u'#' + id] = document->assets()->gradients()->values.insert(std::move(gradient));
}

namespace {

/// The stops of a gradient whose parameter runs from t0 to t1 instead of 0 to 1, repeated or
/// reflected outside 0..1 as spread says.
QGradientStops spread_stops(const QGradientStops& stops, double t0, double t1,
                            QGradient::Spread spread)
{
    QGradientStops out;
    const int first = int(std::floor(t0));
    const int last = int(std::ceil(t1));
    const double span = t1 - t0;
    for ( int period = first; period < last; period++ )
    {
        const bool mirrored = spread == QGradient::ReflectSpread && (period % 2 != 0);
        for ( int i = 0; i < stops.size(); i++ )
        {
            const auto& stop = mirrored ? stops[stops.size() - 1 - i] : stops[i];
            const double local = mirrored ? 1 - stop.first : stop.first;
            const double at = (period + local - t0) / span;
            // Two stops at one offset make the hard edge between periods.
            out.push_back({std::clamp(at, 0.0, 1.0), stop.second});
        }
    }
    distinct_offsets(out);
    return out;
}

} // namespace

std::optional<QTransform> SvgParser::Private::stretched_frame(model::BrushStyle* brush,
                                                              const QRectF& box) const
{
    auto found = placements_.find(brush);
    if ( found == placements_.end() ||
         static_cast<model::Gradient*>(brush)->type.get() != model::Gradient::Radial )
        return {};
    const PaintPlacement& placement = found->second;
    if ( placement.bbox && (box.width() <= 0 || box.height() <= 0) )
        return {};
    const QTransform m = placement.user_space(box);
    if ( keeps_circles(m) )
        return {};
    // The linear part is a turn, an uneven scale and another turn; the frame is the last
    // two with the offset, which a group's transform holds, and the first turn keeps circles.
    const double e = (m.m11() + m.m22()) / 2;
    const double f = (m.m11() - m.m22()) / 2;
    const double g = (m.m12() + m.m21()) / 2;
    const double h = (m.m12() - m.m21()) / 2;
    const double q = std::hypot(e, h);
    const double r = std::hypot(f, g);
    const double sx = q + r;
    const double sy = q - r;
    // A transform that flattens the gradient onto a line has no frame of circles.
    if ( std::abs(sy) <= 1e-9 * sx )
        return {};
    QTransform frame;
    frame.translate(m.dx(), m.dy());
    frame.rotate((std::atan2(h, e) + std::atan2(g, f)) / 2 * 180 / std::numbers::pi);
    frame.scale(sx, sy);
    return frame;
}

model::BrushStyle* SvgParser::Private::placed_brush(model::BrushStyle* brush, const QRectF& box,
                                                    const QTransform& frame)
{
    auto found = placements_.find(brush);
    if ( found == placements_.end() )
        return brush;
    const PaintPlacement placement = found->second;
    auto source = static_cast<model::Gradient*>(brush);
    const QTransform from_frame = frame.inverted();
    const QTransform place = placement.user_space(box) * from_frame;
    // A box without area has nothing to paint a box-relative gradient on.
    if ( placement.bbox && (box.width() <= 0 || box.height() <= 0) )
        return nullptr;
    QPointF start = place.map(source->start_point.get());
    QPointF end = place.map(source->end_point.get());
    const double determinant = place.m11() * place.m22() - place.m12() * place.m21();
    if ( source->type.get() == model::Gradient::Linear && determinant != 0 )
    {
        // Mapping both ends would keep the stripes square to the mapped line, but an uneven
        // box or a skew tilts them: the end goes where the gradient's parameter, carried
        // into this frame, reaches 1 along its steepest direction.
        const QPointF axis = source->end_point.get() - source->start_point.get();
        const double length2 = QPointF::dotProduct(axis, axis);
        const QPointF rise((place.m22() * axis.x() - place.m12() * axis.y()) / determinant,
                           (place.m11() * axis.y() - place.m21() * axis.x()) / determinant);
        const double rise2 = QPointF::dotProduct(rise, rise);
        if ( length2 > 0 && rise2 > 0 )
            end = start + rise * (length2 / rise2);
    }
    QPointF highlight = place.map(source->highlight.get());
    model::GradientColors* colors = source->colors.get();

    if ( placement.spread != QGradient::PadSpread && colors && !box.isEmpty() )
    {
        // The model pads; the other spreads become more stops over a longer gradient that
        // covers the painted box.
        const QPolygonF corners = from_frame.map(QPolygonF(box));
        double t0 = 0;
        double t1 = 1;
        if ( source->type.get() == model::Gradient::Linear )
        {
            const QPointF axis = end - start;
            const double length2 = QPointF::dotProduct(axis, axis);
            if ( length2 > 0 )
            {
                for ( const QPointF& corner : corners )
                {
                    const double at = QPointF::dotProduct(corner - start, axis) / length2;
                    t0 = std::min(t0, std::floor(at));
                    t1 = std::max(t1, std::ceil(at));
                }
            }
        }
        else
        {
            // Circle t of a gradient with its focal point inside has its centre at
            // focal + t * (centre - focal) and radius t * r, so it reaches at least
            // t * (r - |centre - focal|) from the focal point.
            const double radius = std::hypot(end.x() - start.x(), end.y() - start.y());
            const double reach =
                radius - std::hypot(start.x() - highlight.x(), start.y() - highlight.y());
            if ( reach > radius * 1e-3 )
                for ( const QPointF& corner : corners )
                    t1 = std::max(t1, std::ceil(std::hypot(corner.x() - highlight.x(),
                                                           corner.y() - highlight.y()) /
                                                reach));
        }
        // Past this many periods the stripes are finer than a pixel of any sane drawing.
        constexpr double max_periods = 256;
        t0 = std::max(t0, -max_periods);
        t1 = std::min(t1, max_periods);
        if ( t0 < 0 || t1 > 1 )
        {
            auto spread = std::make_unique<model::GradientColors>(document);
            spread->name.set(colors->name.get());
            spread->colors.set(spread_stops(colors->colors.get(), t0, t1, placement.spread));
            colors = document->assets()->gradient_colors()->values.insert(std::move(spread));
            const QPointF axis = end - start;
            if ( source->type.get() == model::Gradient::Linear )
            {
                end = start + axis * t1;
                start = start + axis * t0;
            }
            else
            {
                // The longer gradient's circle 1 is this one's circle t1.
                start = highlight + (start - highlight) * t1;
                end = start + axis * t1;
            }
        }
    }

    auto gradient = std::make_unique<model::Gradient>(document);
    gradient->name.set(source->name.get());
    gradient->colors.set(colors);
    gradient->type.set(source->type.get());
    gradient->start_point.set(start);
    gradient->end_point.set(end);
    gradient->highlight.set(highlight);
    return document->assets()->gradients()->values.insert(std::move(gradient));
}

} // namespace kelvane::io::svg

// The drawable writer's fill, stroke and trim attributes, with inline gradients.
#include "editor/core/io/avd/avd_renderer_private.hpp"

#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::avd {

namespace {

using Attributes = AvdRenderer::Private::Attributes;

/// A value function writing one number attribute.
AvdRenderer::Private::ValueFunction number_attribute(const QString& attribute)
{
    // The lambda holds its own copy of the attribute name, so it can be called after this function
    // has returned. It reads the first value alone, which means it must be paired with a list of
    // exactly one property, as render_stroke and render_trim do.
    return [attribute](const std::vector<QVariant>& values) {
        // Six significant digits: a third is written as 0.333333, and a whole number such as 4 has
        // no decimal point or trailing zeros.
        return Attributes{{attribute, QString::number(values[0].toDouble(), 'g', 6)}};
    };
}

/// A value function writing the product of the values: an opacity and those of the groups
/// around it.
AvdRenderer::Private::ValueFunction alpha_attribute(const QString& attribute)
{
    // Unlike number_attribute, this takes a list of any length, because the number of groups
    // around a shape varies.
    return [attribute](const std::vector<QVariant>& values) {
        // Starting from 1 keeps the product neutral. A fill at 0.5 inside groups at 0.5 and 0.8
        // gives 0.2, and a shape with no group opacities keeps its own value.
        double alpha = 1;
        for ( const QVariant& value : values )
            alpha *= value.toDouble();
        return Attributes{{attribute, QString::number(alpha, 'g', 6)}};
    };
}

} // namespace

// Vector drawable groups have no alpha attribute, so the opacities of the surrounding groups have
// to be multiplied into each path. The result pairs with alpha_attribute. The pointers are
// borrowed, so the properties must outlive the use of the list.
std::vector<const model::AnimatableBase*>
AvdRenderer::Private::with_group_opacities(const model::AnimatableBase* opacity) const
{
    // The list holds at least the style's own opacity, so it is not empty even at the top level.
    std::vector<const model::AnimatableBase*> out{opacity};
    out.insert(out.end(), group_opacities.begin(), group_opacities.end());
    return out;
}

// Gives Android's #AARRGGBB form with alpha first, unlike CSS, which puts it last. Red 10, green
// 11, blue 12 with alpha 0 becomes #000a0b0c.
QString AvdRenderer::Private::render_color(const QColor& color)
{
    QString text = QStringLiteral("#");
    // Components run from 0 to 255, so two hex digits are enough. The padding matters for values
    // below 16: without it 10 would give "a" instead of "0a" and shift the digits that follow.
    for ( int component : {color.alpha(), color.red(), color.green(), color.blue()} )
        text += QString::number(component, 16).rightJustified(2, u'0');
    return text;
}

// Chooses where the colour comes from: a named colour, a gradient, or the styler's own colour. The
// first and last become an attribute through the animator, while a gradient becomes a child
// element. The attr argument comes without the android: prefix, which render_gradient adds itself.
void AvdRenderer::Private::render_styler_color(model::Styler* styler, const QString& name,
                                               const QString& attr, QDomElement& element)
{
    // Shared by the named and the plain branch, which differ just in the property they hand over.
    // Each passes one property, so values[0] is the colour.
    auto color_attribute = [attr](const std::vector<QVariant>& values) {
        return Attributes{{attr, render_color(values[0].value<QColor>())}};
    };
    // With no brush set both casts give null, and the styler's own colour is written. A brush of
    // some other type ends there too.
    model::BrushStyle* brush = styler->use.get();
    if ( auto named = qobject_cast<model::NamedColor*>(brush) )
        animator(name).render_properties(element, {&named->color}, color_attribute);
    else if ( auto gradient = qobject_cast<model::Gradient*>(brush) )
        render_gradient(attr, gradient, element);
    else
        animator(name).render_properties(element, {&styler->color}, color_attribute);
}

// Builds an aapt:attr child holding a gradient element, which stands in for the plain colour
// attribute of the same name. Every property is written with a single value.
void AvdRenderer::Private::render_gradient(const QString& attr, model::Gradient* gradient,
                                           QDomElement& element)
{
    // An inline gradient has no name for an animator to target.
    model::GradientColors* stops = gradient->colors.get();
    // One warning covers the gradient however many of its properties are animated. The stops are
    // optional, so the pointer is tested before it is read.
    if ( gradient->start_point.animated() || gradient->end_point.animated() ||
         gradient->highlight.animated() || (stops && stops->colors.animated()) )
        warning(QT_TRANSLATE_NOOP("QObject", "%s: the animation of the gradient is left out"),
                gradient->object_name());
    QDomElement aapt = dom.createElement(QStringLiteral("aapt:attr"));
    // The name is the full attribute with its prefix, for example android:fillColor, since it
    // tells the resource tool which attribute of the parent element the content replaces.
    aapt.setAttribute(QStringLiteral("name"), QStringLiteral("android:") + attr);
    element.appendChild(aapt);
    QDomElement out = dom.createElement(QStringLiteral("gradient"));
    // A QDomElement is a handle to a shared node, so attributes and children added to it after
    // this point still land in the tree.
    aapt.appendChild(out);
    switch ( gradient->type.get() )
    {
        case model::Gradient::Linear:
            out.setAttribute(QStringLiteral("android:type"), QStringLiteral("linear"));
            break;
        case model::Gradient::Radial:
            out.setAttribute(QStringLiteral("android:type"), QStringLiteral("radial"));
            break;
        case model::Gradient::Conical:
            // Android's word for a conical gradient is sweep.
            out.setAttribute(QStringLiteral("android:type"), QStringLiteral("sweep"));
            break;
    }
    const QPointF start = gradient->start_point.get();
    const QPointF end = gradient->end_point.get();
    if ( gradient->type.get() != model::Gradient::Radial )
    {
        out.setAttribute(QStringLiteral("android:startX"), start.x());
        out.setAttribute(QStringLiteral("android:startY"), start.y());
        out.setAttribute(QStringLiteral("android:endX"), end.x());
        out.setAttribute(QStringLiteral("android:endY"), end.y());
    }
    else
    {
        // Android places a radial gradient by its centre and radius; a focal point has no place.
        if ( gradient->highlight.get() != start )
            warning(QT_TRANSLATE_NOOP("QObject", "%s: the focal point of a radial gradient is "
                                                 "not written"),
                    gradient->object_name());
        // For a radial gradient the start point is the centre, which is also why a highlight equal
        // to it counts as no focal point.
        out.setAttribute(QStringLiteral("android:centerX"), start.x());
        out.setAttribute(QStringLiteral("android:centerY"), start.y());
        out.setAttribute(QStringLiteral("android:gradientRadius"), gradient->radius(0));
    }
    // A gradient without a colour set is still written, but has no items.
    if ( model::GradientColors* colors = gradient->colors.get() )
    {
        // A stop is a pair of position and colour. The colour goes through render_color, so a
        // translucent stop keeps its alpha, and stops keep the order of the model.
        for ( const QGradientStop& stop : colors->colors.get() )
        {
            QDomElement item = dom.createElement(QStringLiteral("item"));
            out.appendChild(item);
            item.setAttribute(QStringLiteral("android:color"), render_color(stop.second));
            item.setAttribute(QStringLiteral("android:offset"), stop.first);
        }
    }
}

// A null fill writes nothing, and Android leaves a path without a fill colour unfilled.
void AvdRenderer::Private::render_fill(model::Fill* fill, const QString& name, QDomElement& element)
{
    if ( !fill )
        return;
    render_styler_color(fill, name, QStringLiteral("fillColor"), element);
    // The colour's own alpha stays in the first two hex digits of fillColor. Opacity goes to
    // fillAlpha, which the platform multiplies with it, so the two can be animated apart.
    animator(name).render_properties(element, with_group_opacities(&fill->opacity),
                                     alpha_attribute(QStringLiteral("fillAlpha")));
    // The rule is written as a plain attribute without an animator, and any rule other than
    // EvenOdd comes out as nonZero.
    element.setAttribute(QStringLiteral("android:fillType"),
                         fill->fill_rule.get() == model::Fill::EvenOdd ? QStringLiteral("evenOdd")
                                                                       : QStringLiteral("nonZero"));
}

// Colour, opacity and width go through the animator and can move. Miter limit, cap and join are
// written once with their current value.
void AvdRenderer::Private::render_stroke(model::Stroke* stroke, const QString& name,
                                         QDomElement& element)
{
    if ( !stroke )
        return;
    render_styler_color(stroke, name, QStringLiteral("strokeColor"), element);
    // The reference is taken after render_styler_color, which does its own lookup by the same
    // name, and then serves both the opacity and the width.
    AnimationHelper& helper = animator(name);
    helper.render_properties(element, with_group_opacities(&stroke->opacity),
                             alpha_attribute(QStringLiteral("strokeAlpha")));
    helper.render_properties(element, {&stroke->width},
                             number_attribute(QStringLiteral("strokeWidth")));
    element.setAttribute(QStringLiteral("android:strokeMiterLimit"),
                         QString::number(stroke->miter_limit.get(), 'g', 6));
    // The model's enumerators are mapped by name, so their numeric values may change freely. A new
    // cap needs a case here, or the attribute is missing and Android falls back to butt.
    switch ( stroke->cap.get() )
    {
        case model::Stroke::SquareCap:
            element.setAttribute(QStringLiteral("android:strokeLineCap"), QStringLiteral("square"));
            break;
        case model::Stroke::RoundCap:
            element.setAttribute(QStringLiteral("android:strokeLineCap"), QStringLiteral("round"));
            break;
        case model::Stroke::ButtCap:
            element.setAttribute(QStringLiteral("android:strokeLineCap"), QStringLiteral("butt"));
            break;
    }
    // As with the caps, a join without a case leaves the attribute out, and Android then uses
    // miter.
    switch ( stroke->join.get() )
    {
        case model::Stroke::BevelJoin:
            element.setAttribute(QStringLiteral("android:strokeLineJoin"), QStringLiteral("bevel"));
            break;
        case model::Stroke::RoundJoin:
            element.setAttribute(QStringLiteral("android:strokeLineJoin"), QStringLiteral("round"));
            break;
        case model::Stroke::MiterJoin:
            element.setAttribute(QStringLiteral("android:strokeLineJoin"), QStringLiteral("miter"));
            break;
    }
}

// Writes the three trim values unconverted, as fractions of the path length: a start of 0.25 and
// an end of 0.75 keep the middle half. Each has its own call because number_attribute handles one
// value, so they can be animated independently.
void AvdRenderer::Private::render_trim(model::Trim* trim, const QString& name, QDomElement& element)
{
    if ( !trim )
        return;
    AnimationHelper& helper = animator(name);
    helper.render_properties(element, {&trim->start},
                             number_attribute(QStringLiteral("trimPathStart")));
    helper.render_properties(element, {&trim->end},
                             number_attribute(QStringLiteral("trimPathEnd")));
    helper.render_properties(element, {&trim->offset},
                             number_attribute(QStringLiteral("trimPathOffset")));
}

} // namespace kelvane::io::avd

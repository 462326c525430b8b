#include "editor/core/io/svg/mask_luminance.hpp"

#include <algorithm>
#include <memory>

#include <QColor>
#include <QGradientStops>

#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/styles/styler.hpp"

namespace kelvane::io::svg::detail {

namespace {

/// What the colour covers in a luminance mask, as the alpha of white.
QColor covering_white(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double luminance = 0.2125 * rgb.redF() + 0.7154 * rgb.greenF() + 0.0721 * rgb.blueF();
    QColor white(Qt::white);
    white.setAlphaF(float(std::clamp(luminance * rgb.alphaF(), 0.0, 1.0)));
    return white;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto channel = [t](float from, float to) { return float(from + (to - from) * t); };
    return QColor::fromRgbF(channel(x.redF(), y.redF()), channel(x.greenF(), y.greenF()),
                            channel(x.blueF(), y.blueF()), channel(x.alphaF(), y.alphaF()));
}

QGradientStops covering_stops(const QGradientStops& stops)
{
    // Between two stops colour and alpha change together, so what covers changes as their
    // product: steps along the way keep that curve where a straight line would miss it (from
    // transparent white to black, say, which covers most halfway and not at either end).
    constexpr int steps = 8;
    QGradientStops covering;
    for ( qsizetype i = 0; i < stops.size(); i++ )
    {
        if ( i > 0 && stops[i].first > stops[i - 1].first )
        {
            const auto& [from_offset, from] = stops[i - 1];
            const auto& [to_offset, to] = stops[i];
            for ( int step = 1; step < steps; step++ )
            {
                const double t = double(step) / steps;
                covering.push_back({from_offset + (to_offset - from_offset) * t,
                                    covering_white(mix(from, to, t))});
            }
        }
        covering.push_back({stops[i].first, covering_white(stops[i].second)});
    }
    return covering;
}

/// Every value of the property, its keyframes' too, through convert.
template <class Value, class Convert>
void convert_values(model::AnimatableBase& property, const Convert& convert)
{
    for ( int i = 0; i < property.keyframe_count(); i++ )
    {
        model::KeyframeBase* keyframe = property.keyframe(i);
        keyframe->set_value(QVariant::fromValue(convert(keyframe->value().value<Value>())));
    }
    property.set_value(QVariant::fromValue(convert(property.value().value<Value>())));
}

/// A copy of the gradient over copies of its stops that cover as its colours would.
model::Gradient* covering_gradient(const model::Gradient* source)
{
    model::Document* document = source->document();
    auto gradient = std::make_unique<model::Gradient>(document);
    for ( model::BaseProperty* property : source->properties() )
        if ( model::BaseProperty* own = gradient->get_property(property->name()) )
            own->assign_from(property);
    if ( model::GradientColors* colors = source->colors.get() )
    {
        auto covering = std::make_unique<model::GradientColors>(document);
        covering->name.set(colors->name.get());
        covering->colors.assign_from(&colors->colors);
        convert_values<QGradientStops>(covering->colors, covering_stops);
        gradient->colors.set(
            document->assets()->gradient_colors()->values.insert(std::move(covering)));
    }
    return document->assets()->gradients()->values.insert(std::move(gradient));
}

void convert_styler(model::Styler* styler)
{
    model::BrushStyle* brush = styler->use.get();
    if ( auto gradient = qobject_cast<model::Gradient*>(brush) )
    {
        styler->use.set(covering_gradient(gradient));
        return;
    }
    if ( auto named = qobject_cast<model::NamedColor*>(brush) )
    {
        // The asset may colour other things: the styler takes its colour for its own.
        styler->color.assign_from(&named->color);
        styler->use.set(nullptr);
    }
    convert_values<QColor>(styler->color, covering_white);
}

/// Whether a styler paints in one opaque colour, which hides what lies under it.
bool opaque_styler(const model::Styler* styler)
{
    if ( styler->opacity.animated() || styler->opacity.get() != 1 )
        return false;
    const model::AnimatableBase* color = &styler->color;
    if ( auto named = qobject_cast<const model::NamedColor*>(styler->use.get()) )
        color = &named->color;
    else if ( styler->use.get() )
        return false;
    return !color->animated() && color->value().value<QColor>().alpha() == 255;
}

/// Whether an element is a group that paints opaque colours alone, and not only white: in a
/// luminance mask it then covers by its own colour wherever it paints, whatever is under it.
bool hides_what_is_under(const model::ShapeElement* element)
{
    auto group = qobject_cast<const model::Group*>(element);
    if ( !group || qobject_cast<const model::Layer*>(group) || !group->visible.get() ||
         group->opacity.animated() || group->opacity.get() != 1 )
        return false;
    bool paints = false;
    bool white = true;
    for ( const model::ShapeElement* child : group->shapes )
    {
        if ( !child->visible.get() )
            continue;
        if ( auto styler = qobject_cast<const model::Styler*>(child) )
        {
            // A stroke of none paints nothing to hide anything with.
            if ( styler->paints_nothing(0) )
                continue;
            if ( !opaque_styler(styler) )
                return false;
            const QColor color =
                styler->use.get() ? static_cast<model::NamedColor*>(styler->use.get())->color.get()
                                  : styler->color.get();
            white = white && covering_white(color).alpha() == 255;
            paints = true;
        }
        else if ( child->node_kind() != model::VisualNode::NodeKind::Shape )
        {
            return false;
        }
    }
    return paints && !white;
}

/**
 * Where an opaque element that is not white lies over others (a black shape over a white
 * page cuts it out), alpha alone would keep what is under it: the elements under the last
 * such one go into a layer whose inverted mask is a copy of it, and so cover only around it.
 */
void cut_out_under_opaque(model::ShapeListProperty& shapes, int first, const AddLayer& add_layer)
{
    for ( int top = shapes.size() - 1; top > first; top-- )
    {
        if ( !hides_what_is_under(shapes[top]) )
            continue;
        model::Layer* under = add_layer(&shapes);
        shapes.insert(shapes.remove(shapes.size() - 1), first);
        under->mask->mask.set(model::MaskSettings::Alpha);
        under->mask->inverted.set(true);
        for ( int moved = first; moved < top; moved++ )
            under->shapes.insert(shapes.remove(first + 1));
        std::unique_ptr<model::Object> copy = shapes[first + 1]->clone_impl();
        under->shapes.insert(
            std::unique_ptr<model::ShapeElement>(static_cast<model::ShapeElement*>(copy.release())),
            0);
        return;
    }
}

bool convert_list(model::ShapeListProperty& shapes, int first, const AddLayer& add_layer)
{
    cut_out_under_opaque(shapes, first, add_layer);
    bool plain = true;
    for ( int i = first; i < shapes.size(); i++ )
    {
        model::ShapeElement* element = shapes[i];
        if ( auto layer = qobject_cast<model::Layer*>(element) )
            plain = convert_list(layer->shapes,
                                 layer->mask->mask.get() == model::MaskSettings::NoMask ? 0 : 1,
                                 add_layer) &&
                    plain;
        else if ( auto group = qobject_cast<model::Group*>(element) )
            plain = convert_list(group->shapes, 0, add_layer) && plain;
        else if ( auto styler = qobject_cast<model::Styler*>(element) )
            convert_styler(styler);
        else if ( element->node_kind() != model::VisualNode::NodeKind::Shape &&
                  element->node_kind() != model::VisualNode::NodeKind::Modifier )
            plain = false;
    }
    return plain;
}

} // namespace

bool luminance_to_alpha(model::Layer* mask, const AddLayer& add_layer)
{
    // A mask masked itself keeps its own mask first, which is read for itself.
    return convert_list(mask->shapes, mask->mask->mask.get() == model::MaskSettings::NoMask ? 0 : 1,
                        add_layer);
}

} // namespace kelvane::io::svg::detail

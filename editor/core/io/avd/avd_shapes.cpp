// The drawable reader's groups, paths and clip paths with their transforms, styles, fills,
// strokes and trims.
#include "editor/core/io/avd/avd_parser_private.hpp"

#include "editor/core/io/svg/path_parser.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::avd {

namespace {

using io::detail::ValueVariant;
using svg::detail::copy_joined;
using svg::detail::copy_keyframes;
using svg::detail::first_number;
using svg::detail::joined_number;
using svg::detail::to_float;

/// Animated attributes with the static values of those read together with them, so that
/// animating one of a pair (translateX without translateY) still animates the pair.
class WithStatics : public io::detail::AnimatedProperties
{
public:
    // Takes over the animated properties of an element and keeps its values at rest beside them.
    // The statics must hold every attribute that is later joined, or prepare_joined fills in 0 for
    // it.
    WithStatics(const io::detail::AnimatedProperties& animated, std::map<QString, double> statics)
        : statics(std::move(statics))
    {
        properties = animated.properties;
    }

    // An entry that still holds an attribute name has no keyframes of its own, so the name is
    // replaced by a constant. With translateX animated and translateY resting at 5, the joined
    // keyframes all carry 5 for y.
    bool prepare_joined(std::vector<io::detail::JoinedProperty>& props) const override
    {
        for ( auto& prop : props )
            if ( auto name = std::get_if<const QString*>(&prop.prop) )
                prop.prop = ValueVariant(statics.count(**name) ? statics.at(**name) : 0.0);
        return true;
    }

    std::map<QString, double> statics;
};

// Converter for copy_keyframes where the model property is a single float, such as rotation,
// opacity or width.
float number(const ValueVariant& value)
{
    return to_float(first_number(value));
}

// A keyframe value that is no colour gives an invalid QColor instead of being read as one.
QColor color(const ValueVariant& value)
{
    return value.type() == ValueVariant::Color ? value.color() : QColor();
}

/// Keyframes of a path attribute onto paths, sub-path i to path i.
void animate_paths(const io::detail::AnimatedProperties& animated,
                   const std::vector<model::Path*>& paths)
{
    // Keyframes whose value is not a path are passed over; the others keep both their time and
    // their easing.
    for ( const auto& keyframe : animated.single(QStringLiteral("pathData")) )
    {
        if ( keyframe.value.type() != ValueVariant::Bezier )
            continue;
        const auto& beziers = keyframe.value.bezier().beziers();
        // Stops at the shorter of the two lists. With three paths and a keyframe of two sub-paths,
        // the third path gets no keyframe at that time; with four sub-paths the fourth is dropped.
        // The number of paths is thus settled by the static pathData.
        for ( std::size_t i = 0; i < paths.size() && i < std::size_t(beziers.size()); i++ )
            if ( auto added = paths[i]->shape.set_keyframe(keyframe.time, beziers[int(i)]) )
                added->set_transition(keyframe.transition);
    }
}

} // namespace

// The attributes parse_style collects, and so those handed down from a parent style. A new
// attribute read through style.get in add_fill, add_stroke or add_trim must be listed here too, or
// its default would be used whenever it is written as a plain attribute.
const std::set<QString> AvdParser::Private::style_atrrs = {
    QStringLiteral("fillColor"),        QStringLiteral("fillAlpha"),
    QStringLiteral("fillType"),         QStringLiteral("strokeColor"),
    QStringLiteral("strokeAlpha"),      QStringLiteral("strokeWidth"),
    QStringLiteral("strokeLineCap"),    QStringLiteral("strokeLineJoin"),
    QStringLiteral("strokeMiterLimit"), QStringLiteral("trimPathStart"),
    QStringLiteral("trimPathEnd"),      QStringLiteral("trimPathOffset"),
};

// Makes a group or, with a clip path, a masked layer, and then fills either in the same way. The
// parent style goes on to the children as it came: style attributes on the group element itself
// are not read here.
void AvdParser::Private::parseshape_group(const ParseFuncArgs& args)
{
    // A clip path clips the group it stands in: that group becomes a layer masked by it.
    QDomElement clip;
    // Looks at direct children only and ends at the first clip path, wherever it stands among its
    // siblings. A clip path deeper down belongs to the nested group that holds it.
    for ( QDomElement child = args.element.firstChildElement(); !child.isNull() && clip.isNull();
          child = child.nextSiblingElement() )
        if ( local_tag(child) == QLatin1String("clip-path") )
            clip = child;

    model::Group* group;
    if ( clip.isNull() )
    {
        group = static_cast<model::Group*>(
            args.shape_parent->insert(std::make_unique<model::Group>(document)));
    }
    else
    {
        auto layer = add_layer(args.shape_parent);
        // The mask works by alpha, which is why parse_clip gives its group an opaque fill.
        layer->mask->mask.set(model::MaskSettings::Alpha);
        // The clip shape goes in before parse_children adds the content it masks, so it must stay
        // ahead of that call.
        layer->shapes.insert(parse_clip(clip));
        group = layer;
    }
    set_name(group, args.element);
    parse_transform(group->transform.get(), args);
    // The children go into the shapes of the new group, with the element itself as the one to walk
    // through.
    parse_children({args.element, &group->shapes, args.parent_style, true});
}

// Sets the transform at rest first and then lays the keyframes over it. The drawable's pivot and
// translation are separate, while the model has an anchor and the position where that anchor
// lands, so the pivot counts in both.
void AvdParser::Private::parse_transform(model::Transform* transform, const ParseFuncArgs& args)
{
    const QDomElement& element = args.element;
    std::map<QString, double> statics;
    // These values serve twice: for the transform at rest, and as the constants WithStatics puts
    // in for attributes that are not animated.
    for ( const QString& name : {QStringLiteral("pivotX"), QStringLiteral("pivotY"),
                                 QStringLiteral("translateX"), QStringLiteral("translateY")} )
        statics[name] = length(element, name, 0);
    // Scales rest at 1, not 0, so a group without these attributes keeps its size.
    statics[QStringLiteral("scaleX")] =
        percent_1(value(element, QStringLiteral("scaleX"), QStringLiteral("1")));
    statics[QStringLiteral("scaleY")] =
        percent_1(value(element, QStringLiteral("scaleY"), QStringLiteral("1")));

    const QPointF pivot(statics[QStringLiteral("pivotX")], statics[QStringLiteral("pivotY")]);
    const QPointF translate(statics[QStringLiteral("translateX")],
                            statics[QStringLiteral("translateY")]);
    transform->anchor_point.set(pivot);
    // With pivot (12, 12) and translation (3, 0) the anchor is (12, 12) and the position (15, 12),
    // so content moves by just (3, 0). Without the pivot added, a pivot alone would shift the
    // drawing.
    transform->position.set(translate + pivot);
    transform->scale.set(QVector2D(to_float(statics[QStringLiteral("scaleX")]),
                                   to_float(statics[QStringLiteral("scaleY")])));
    transform->rotation.set(
        to_float(value(element, QStringLiteral("rotation"), QStringLiteral("0")).toDouble()));

    const WithStatics animated(get_animations(element), statics);
    // All four are joined because the position depends on both pairs. The order of the names fixes
    // the indexes used below: 0 and 1 are the pivot, 2 and 3 the translation.
    const auto moves =
        animated.joined({QStringLiteral("pivotX"), QStringLiteral("pivotY"),
                         QStringLiteral("translateX"), QStringLiteral("translateY")});
    copy_joined(moves, transform->anchor_point, [](const std::vector<ValueVariant>& v) {
        return QPointF(joined_number(v, 0), joined_number(v, 1));
    });
    // The same sum as for the position at rest: with pivotX 12, a translateX running from 0 to 10
    // moves the position from 12 to 22.
    copy_joined(moves, transform->position, [](const std::vector<ValueVariant>& v) {
        return QPointF(joined_number(v, 2) + joined_number(v, 0),
                       joined_number(v, 3) + joined_number(v, 1));
    });
    copy_joined(animated.joined({QStringLiteral("scaleX"), QStringLiteral("scaleY")}),
                transform->scale, [](const std::vector<ValueVariant>& v) {
                    return QVector2D(to_float(joined_number(v, 0)), to_float(joined_number(v, 1)));
                });
    // Rotation is one value of its own, so it needs no joining and no constants.
    copy_keyframes(animated.single(QStringLiteral("rotation")), transform->rotation, number);
}

// Turns one path element into a group with its fill, its stroke, perhaps a trim, and one model
// path per sub-path. Keeping the sub-paths in one group lets a single fill cover them together, so
// that holes come out by the fill rule.
void AvdParser::Private::parseshape_path(const ParseFuncArgs& args)
{
    const math::bezier::MultiBezier bez =
        svg::detail::PathDParser(value(args.element, QStringLiteral("pathData"))).parse();
    // Two lists of the same objects: owned hands them over to the group, while paths keeps plain
    // pointers for the animation. Index i in both is sub-path i, which animate_paths relies on.
    std::vector<std::unique_ptr<model::Path>> owned;
    std::vector<model::Path*> paths;
    for ( const auto& bezier : bez.beziers() )
    {
        auto path = std::make_unique<model::Path>(document);
        path->shape.set(bezier);
        path->closed.set(bezier.closed());
        paths.push_back(path.get());
        owned.push_back(std::move(path));
    }

    const Style style = parse_style(args.element, *args.parent_style);
    auto group = std::make_unique<model::Group>(document);
    set_name(group.get(), args.element);
    // The styles go into the group ahead of the paths, and the fill ahead of the stroke; the order
    // of these inserts is the order in which the group receives its shapes.
    add_fill(args, &group->shapes, style);
    add_stroke(args, &group->shapes, style);
    // A trimPathOffset alone makes no trim, as shifting an untrimmed path leaves the whole of it
    // visible.
    if ( style.contains(QStringLiteral("trimPathEnd")) ||
         style.contains(QStringLiteral("trimPathStart")) )
        add_trim(args, &group->shapes, style);
    for ( auto& path : owned )
        group->shapes.insert(std::move(path));
    args.shape_parent->insert(std::move(group));
    // The pointers are still good: moving the unique pointers handed over ownership, not the
    // objects, and the group now belongs to the shape parent.
    animate_paths(get_animations(args.element), paths);
}

// Builds the mask shape for parseshape_group, which takes ownership of the result. Nothing but the
// name, the pathData and its animation is read, so a style cannot alter the clip.
std::unique_ptr<model::Group> AvdParser::Private::parse_clip(const QDomElement& element)
{
    auto group = std::make_unique<model::Group>(document);
    set_name(group.get(), element);
    auto fill = std::make_unique<model::Fill>(document);
    fill->fill_rule.set(model::Fill::NonZero);
    // Only the alpha of this fill matters to the mask. Any opaque colour would do, but without a
    // fill the paths would cover nothing.
    fill->color.set(Qt::white);
    group->shapes.insert(std::move(fill));
    std::vector<model::Path*> paths;
    const math::bezier::MultiBezier bez =
        svg::detail::PathDParser(value(element, QStringLiteral("pathData"))).parse();
    for ( const auto& bezier : bez.beziers() )
    {
        auto path = std::make_unique<model::Path>(document);
        path->shape.set(bezier);
        path->closed.set(bezier.closed());
        paths.push_back(path.get());
        group->shapes.insert(std::move(path));
    }
    // An animated clip path keeps its motion, by the same matching of sub-paths as in a drawn
    // path.
    animate_paths(get_animations(element), paths);
    return group;
}

// Starts from a copy of the parent's style and lets the element's own values replace the inherited
// ones; the parent itself is left unchanged.
AvdParser::Private::Style AvdParser::Private::parse_style(const QDomElement& element,
                                                          const Style& parent)
{
    Style style = parent;
    const QDomNamedNodeMap attributes = element.attributes();
    for ( int i = 0; i < attributes.length(); i++ )
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // Qt leaves localName empty for attributes parsed without namespaces, so the full name
        // stands in for it.
        const QString name =
            attribute.localName().isEmpty() ? attribute.name() : attribute.localName();
        if ( style_atrrs.count(name) )
            style.map[name] = attribute.value();
    }
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
    {
        // An attr child holds the value of one attribute as an element, such as a gradient for
        // fillColor.
        if ( local_tag(child) != QLatin1String("attr") )
            continue;
        // The prefix inside the name is cut off: "android:fillColor" gives the key "fillColor", as
        // for plain attributes.
        const QString key = value(child, QStringLiteral("name")).section(u':', -1);
        const QDomElement resource = child.firstChildElement();
        // This runs after the attributes, so an inline resource wins over a plain value of the
        // same name. The style then holds a generated id starting with "@", which set_styler_color
        // resolves as a reference. An attr child without an element in it changes nothing.
        if ( !resource.isNull() )
            style.map[key] = add_as_resource(resource);
    }
    return style;
}

// Chooses the brush by the first character of the text: "@" for a resource, "?" for a theme
// colour, anything else for a colour written out.
void AvdParser::Private::set_styler_color(model::Styler* styler, const QString& text)
{
    if ( text.isEmpty() )
    {
        // No colour means nothing is painted. The styler is hidden rather than left out, so the
        // group has a fill and a stroke to edit in any case.
        styler->visible.set(false);
    }
    else if ( text.startsWith(u'@') )
    {
        // When the resource cannot be loaded, or is not a gradient, the styler keeps the colour it
        // was created with and stays visible.
        if ( Resource* resource = get_resource(text) )
            if ( model::BrushStyle* gradient = parse_gradient(resource) )
                styler->use.set(gradient);
    }
    else if ( text.startsWith(u'?') )
    {
        styler->use.set(color_from_theme(text));
    }
    else
    {
        styler->color.set(parse_color(text));
    }
}

// Static values come from the merged style, inherited ones included, while keyframes come only
// from the animations of this element. The add_stroke and add_trim methods divide it the same way.
void AvdParser::Private::add_fill(const ParseFuncArgs& args, ShapeList* shapes, const Style& style)
{
    auto fill = std::make_unique<model::Fill>(document);
    fill->fill_rule.set(model::Fill::NonZero);
    set_styler_color(fill.get(), style.get(QStringLiteral("fillColor")));
    fill->opacity.set(
        to_float(percent_1(style.get(QStringLiteral("fillAlpha"), QStringLiteral("1")))));
    // Only the exact text "evenOdd" changes the rule; a missing or different value stays with the
    // non-zero rule set above.
    if ( style.get(QStringLiteral("fillType")) == QLatin1String("evenOdd") )
        fill->fill_rule.set(model::Fill::EvenOdd);
    const auto& animated = get_animations(args.element);
    copy_keyframes(animated.single(QStringLiteral("fillColor")), fill->color, color);
    copy_keyframes(animated.single(QStringLiteral("fillAlpha")), fill->opacity, number);
    shapes->insert(std::move(fill));
}

// Adds a stroke for every path element; one without a strokeColor is hidden by set_styler_color.
// Missing width and miter limit count as 1 and 4.
void AvdParser::Private::add_stroke(const ParseFuncArgs& args, ShapeList* shapes,
                                    const Style& style)
{
    auto stroke = std::make_unique<model::Stroke>(document);
    set_styler_color(stroke.get(), style.get(QStringLiteral("strokeColor")));
    stroke->opacity.set(
        to_float(percent_1(style.get(QStringLiteral("strokeAlpha"), QStringLiteral("1")))));
    stroke->width.set(
        to_float(parse_unit(style.get(QStringLiteral("strokeWidth"), QStringLiteral("1")))));
    const QString cap = style.get(QStringLiteral("strokeLineCap"), QStringLiteral("butt"));
    // Unknown cap texts fall back to butt and, below, unknown join texts to miter, the same as
    // when the attribute is missing.
    stroke->cap.set(cap == QLatin1String("round")    ? model::Stroke::RoundCap
                    : cap == QLatin1String("square") ? model::Stroke::SquareCap
                                                     : model::Stroke::ButtCap);
    const QString join = style.get(QStringLiteral("strokeLineJoin"));
    stroke->join.set(join == QLatin1String("round")   ? model::Stroke::RoundJoin
                     : join == QLatin1String("bevel") ? model::Stroke::BevelJoin
                                                      : model::Stroke::MiterJoin);
    stroke->miter_limit.set(
        to_float(parse_unit(style.get(QStringLiteral("strokeMiterLimit"), QStringLiteral("4")))));
    const auto& animated = get_animations(args.element);
    copy_keyframes(animated.single(QStringLiteral("strokeColor")), stroke->color, color);
    copy_keyframes(animated.single(QStringLiteral("strokeAlpha")), stroke->opacity, number);
    copy_keyframes(animated.single(QStringLiteral("strokeWidth")), stroke->width, number);
    shapes->insert(std::move(stroke));
}

// The defaults 0, 1 and 0 stand for the whole path, so one given attribute is enough:
// trimPathStart 0.25 alone keeps the stretch from 0.25 to 1. Called only when the style has a
// start or an end.
void AvdParser::Private::add_trim(const ParseFuncArgs& args, ShapeList* shapes, const Style& style)
{
    auto trim = std::make_unique<model::Trim>(document);
    trim->start.set(
        to_float(percent_1(style.get(QStringLiteral("trimPathStart"), QStringLiteral("0")))));
    trim->end.set(
        to_float(percent_1(style.get(QStringLiteral("trimPathEnd"), QStringLiteral("1")))));
    trim->offset.set(
        to_float(percent_1(style.get(QStringLiteral("trimPathOffset"), QStringLiteral("0")))));
    const auto& animated = get_animations(args.element);
    copy_keyframes(animated.single(QStringLiteral("trimPathStart")), trim->start, number);
    copy_keyframes(animated.single(QStringLiteral("trimPathEnd")), trim->end, number);
    copy_keyframes(animated.single(QStringLiteral("trimPathOffset")), trim->offset, number);
    shapes->insert(std::move(trim));
}

} // namespace kelvane::io::avd

/*
 * Builds model shapes from the property groups of an After Effects shape layer. load_shape_list
 * looks up each entry's match name in a table built once, and the converter found there creates
 * the element; groups lead back into load_shape_list, so nesting is handled by recursion. Gradient
 * fills and strokes borrow the plain fill and stroke converters for the properties they share, and
 * pass the rest on to a gradient and its colors, which are stored as document assets. The
 * highlight point is worked out last, because it depends on the loaded start and end points.
 */
#include "editor/core/io/aep/shape_factory.hpp"

#include <cmath>

#include "editor/core/io/aep/import_left_out.hpp"
#include "editor/core/io/aep/transform_loader.hpp"
#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::aep::detail {

namespace {

using model::ShapeElement;

// A group entry without a value is read through an empty property, so the same lookups run and no
// separate branch is needed.
std::unique_ptr<ShapeElement> load_group(ImportExport* io, model::Document* document,
                                         const PropertyPair& pair)
{
    auto group = std::make_unique<model::Group>(document);
    static const PropertyBase empty;
    const PropertyBase& value = pair.value ? *pair.value : empty;
    load_transform(io, group->transform.get(), value[QStringLiteral("ADBE Vector Transform Group")],
                   &group->opacity, QPointF(1, 1), true);
    // Children go through the same list loader, which may come back here for a group inside a
    // group.
    load_shape_list(io, document, value[QStringLiteral("ADBE Vectors Group")], group->shapes);
    return group;
}

// Loads by hand what the table cannot express: the opacities sit inside the transform group but
// belong to the repeater itself. Without a value the repeater is returned as constructed.
std::unique_ptr<ShapeElement> load_repeater(ImportExport* io, model::Document* document,
                                            const PropertyPair& pair)
{
    auto repeater = std::make_unique<model::Repeater>(document);
    if ( !pair.value )
        return repeater;
    const PropertyPair* transform =
        pair.value->get_pair(QStringLiteral("ADBE Vector Repeater Transform"));
    // No opacity target is passed to load_transform, as the repeater has two of its own, read
    // below.
    if ( transform && transform->value )
    {
        // The copies' scale is a percentage like every other scale inside a shape layer;
        // taken as is, a stored 100 would scale each copy a hundredfold.
        load_transform(io, repeater->transform.get(), *transform->value, nullptr, QPointF(1, 1),
                       true);
        for ( auto [name, target] :
              {std::pair{"ADBE Vector Repeater Start Opacity", &repeater->start_opacity},
               std::pair{"ADBE Vector Repeater End Opacity", &repeater->end_opacity}} )
        {
            const PropertyPair* child = transform->value->get_pair(QString::fromLatin1(name));
            // Stored percentages become fractions, so 50 is loaded as 0.5.
            if ( child && child->value )
                load_property_check(io, *target, *child->value, child->match_name,
                                    &convert_divide<100, double>);
        }
    }
    // The count is converted to int by cutting off the fraction: 3.7 copies become 3. A number
    // outside the int range is reported and not loaded.
    if ( const PropertyPair* copies =
             pair.value->get_pair(QStringLiteral("ADBE Vector Repeater Copies"));
         copies && copies->value )
        load_property_check(io, repeater->copies, *copies->value, copies->match_name,
                            DefaultConverter<int>());
    return repeater;
}

// Maps match names to model classes and their members. The names are lookup keys and must be
// spelled exactly as in the project data. Converters given here bring percentages, degrees and
// option codes into the model's own units and enumerations.
ObjectFactory<ShapeElement> build_shape_factory()
{
    using namespace model;
    ObjectFactory<ShapeElement> factory;
    factory.functor<Group>("ADBE Vector Group", &load_group);
    // Direction code 3 sets reversed; other codes leave the shape running forwards. The same
    // converter serves all four shapes with a direction.
    factory.obj<Rect>("ADBE Vector Shape - Rect")
        .prop(&Shape::reversed, "ADBE Vector Shape Direction", &convert_shape_reverse)
        .prop(&Rect::position, "ADBE Vector Rect Position")
        .prop(&Rect::size, "ADBE Vector Rect Size")
        .prop(&Rect::rounded, "ADBE Vector Rect Roundness");
    factory.obj<Ellipse>("ADBE Vector Shape - Ellipse")
        .prop(&Shape::reversed, "ADBE Vector Shape Direction", &convert_shape_reverse)
        .prop(&Ellipse::position, "ADBE Vector Ellipse Position")
        .prop(&Ellipse::size, "ADBE Vector Ellipse Size");
    // "Roundess" is how the match name itself is spelled; correcting it would stop the roundness
    // from being found. The star type is cast straight from its number, so the model enumeration
    // has to use the same numbers as the file.
    factory.obj<PolyStar>("ADBE Vector Shape - Star")
        .prop(&Shape::reversed, "ADBE Vector Shape Direction", &convert_shape_reverse)
        .prop(&PolyStar::position, "ADBE Vector Star Position")
        .prop(&PolyStar::type, "ADBE Vector Star Type", &convert_enum<PolyStar::StarType>)
        .prop(&PolyStar::points, "ADBE Vector Star Points")
        .prop(&PolyStar::angle, "ADBE Vector Star Rotation")
        .prop(&PolyStar::inner_radius, "ADBE Vector Star Inner Radius")
        .prop(&PolyStar::outer_radius, "ADBE Vector Star Outer Radius")
        .prop(&PolyStar::inner_roundness, "ADBE Vector Star Inner Roundess",
              &convert_divide<100, double>)
        .prop(&PolyStar::outer_roundness, "ADBE Vector Star Outer Roundess",
              &convert_divide<100, double>);
    // Despite its name, this entry is a single Bezier path; groups of shapes are "ADBE Vector
    // Group" above.
    factory.obj<Path>("ADBE Vector Shape - Group")
        .prop(&Shape::reversed, "ADBE Vector Shape Direction", &convert_shape_reverse)
        .prop(&Path::shape, "ADBE Vector Shape");
    // Fill rule code 2 becomes EvenOdd, and other integer codes NonZero. This converter is also
    // used for the common properties of gradient fills, so a change here reaches both.
    factory.obj<Fill>("ADBE Vector Graphic - Fill")
        .ignore("ADBE Vector Blend Mode")
        .prop(&Styler::color, "ADBE Vector Fill Color", DefaultConverter<QColor>(),
              QColor(255, 0, 0, 255))
        .prop(&Styler::opacity, "ADBE Vector Fill Opacity", &convert_divide<100, double>)
        .prop(&Fill::fill_rule, "ADBE Vector Fill Rule", &convert_enum<Fill::Rule>)
        .ignore("ADBE Vector Composite Order");
    // Shared with gradient strokes in the same way. Cap and join codes count from 1: 2 is round, 3
    // is the square cap or the bevel join, and the rest fall back to butt and miter.
    factory.obj<Stroke>("ADBE Vector Graphic - Stroke")
        .ignore("ADBE Vector Blend Mode")
        .prop(&Styler::color, "ADBE Vector Stroke Color", DefaultConverter<QColor>(),
              QColor(255, 255, 255, 255))
        .prop(&Styler::opacity, "ADBE Vector Stroke Opacity", &convert_divide<100, double>)
        .prop(&Stroke::width, "ADBE Vector Stroke Width", DefaultConverter<float>(), 2.f)
        .prop(&Stroke::cap, "ADBE Vector Stroke Line Cap", &convert_enum<Stroke::Cap>,
              Stroke::ButtCap)
        .prop(&Stroke::join, "ADBE Vector Stroke Line Join", &convert_enum<Stroke::Join>,
              Stroke::MiterJoin)
        .prop(&Stroke::miter_limit, "ADBE Vector Stroke Miter Limit", DefaultConverter<float>(),
              4.f)
        .ignore("ADBE Vector Stroke Dashes")
        .ignore("ADBE Vector Stroke Taper")
        .ignore("ADBE Vector Stroke Wave")
        .ignore("ADBE Vector Composite Order");
    factory.obj<RoundCorners>("ADBE Vector Filter - RC")
        .prop(&RoundCorners::radius, "ADBE Vector RoundCorner Radius", DefaultConverter<float>(),
              10.f);
    // Start and end are percentages, while the offset is an angle turned into a fraction of a full
    // turn: 90 degrees give 90 / 360 = 0.25.
    factory.obj<Trim>("ADBE Vector Filter - Trim")
        .prop(&Trim::start, "ADBE Vector Trim Start", &convert_divide<100, double>)
        .prop(&Trim::end, "ADBE Vector Trim End", &convert_divide<100, double>)
        .prop(&Trim::offset, "ADBE Vector Trim Offset", &convert_divide<360, double>)
        .prop(&Trim::multiple, "ADBE Vector Trim Type", &convert_enum<Trim::MultipleShapes>);
    // Uses the same join codes as strokes, so both share one conversion.
    factory.obj<OffsetPath>("ADBE Vector Filter - Offset")
        .prop(&OffsetPath::amount, "ADBE Vector Offset Amount")
        .prop(&OffsetPath::join, "ADBE Vector Offset Line Join", &convert_enum<Stroke::Join>,
              Stroke::MiterJoin)
        .prop(&OffsetPath::miter_limit, "ADBE Vector Offset Miter Limit", DefaultConverter<float>(),
              4.f);
    // The amount keeps its sign when divided, so -50 becomes -0.5.
    factory.obj<InflateDeflate>("ADBE Vector Filter - PB")
        .prop(&InflateDeflate::amount, "ADBE Vector PuckerBloat Amount",
              &convert_divide<100, double>);
    factory.obj<ZigZag>("ADBE Vector Filter - Zigzag")
        .prop(&ZigZag::amplitude, "ADBE Vector Zigzag Size", DefaultConverter<float>(), 5.f)
        .prop(&ZigZag::frequency, "ADBE Vector Zigzag Detail", DefaultConverter<float>(), 10.f)
        .prop(&ZigZag::style, "ADBE Vector Zigzag Points", &convert_enum<ZigZag::Style>);
    // Fill and Stroke must be registered before this point, and under the same classes, because
    // the casts are unchecked. The gradient loaders below keep these pointers for as long as the
    // factory lives, so the two converters must neither be replaced nor change address when the
    // factory is returned.
    const auto* fill = static_cast<const ObjectConverter<Fill, ShapeElement>*>(
        factory.find(QStringLiteral("ADBE Vector Graphic - Fill")));
    const auto* stroke = static_cast<const ObjectConverter<Stroke, ShapeElement>*>(
        factory.find(QStringLiteral("ADBE Vector Graphic - Stroke")));
    factory.functor<Fill>(
        "ADBE Vector Graphic - G-Fill",
        [fill](ImportExport* io, model::Document* document, const PropertyPair& pair) {
            return load_gradient<Fill>(fill, io, document, pair);
        });
    factory.functor<Stroke>(
        "ADBE Vector Graphic - G-Stroke",
        [stroke](ImportExport* io, model::Document* document, const PropertyPair& pair) {
            return load_gradient<Stroke>(stroke, io, document, pair);
        });
    factory.functor<Repeater>("ADBE Vector Filter - Repeater", &load_repeater);
    return factory;
}

// Length is a percentage of the distance from start to end: with the points 200 apart, a length of
// 25 puts the highlight 50 away from the start.
QPointF highlight_at(const QPointF& start, const QPointF& end, double length, double angle)
{
    double distance = float(std::hypot(end.x() - start.x(), end.y() - start.y()) * length / 100);
    float radians = float(float(angle + 90) * M_PI / 180);
    return start + distance * QPointF(std::cos(radians), std::sin(radians));
}

// The source stores the highlight as a length and an angle, while the model wants a point, so it
// is computed from four properties that may each be animated. The gradient's start and end points
// must be loaded beforehand.
void load_highlight(ImportExport* io, model::Gradient* gradient, const PropertyBase& entry)
{
    const PropertyPair* length_pair =
        entry.get_pair(QStringLiteral("ADBE Vector Grad HiLite Length"));
    const PropertyPair* angle_pair =
        entry.get_pair(QStringLiteral("ADBE Vector Grad HiLite Angle"));
    // With neither value present the highlight coincides with the start point.
    if ( !length_pair && !angle_pair )
    {
        gradient->highlight.set(gradient->start_point.get());
        return;
    }
    // Length and angle have no member in the model. Temporary properties on a throwaway object
    // hold them, so that the usual loader can read their keyframes; they vanish when the function
    // returns.
    model::Document scratch_document;
    model::Object scratch(&scratch_document);
    model::AnimatedProperty<float> length(&scratch, QStringLiteral("length"));
    model::AnimatedProperty<float> angle(&scratch, QStringLiteral("angle"));
    // If only one of the two is present, the other keeps its initial value.
    if ( length_pair && length_pair->value )
        load_property_check(io, length, *length_pair->value, length_pair->match_name,
                            DefaultConverter<float>());
    if ( angle_pair && angle_pair->value )
        load_property_check(io, angle, *angle_pair->value, angle_pair->match_name,
                            DefaultConverter<float>());

    // The order in this list fixes the indices used below: values[0] is the start, values[1] the
    // end, values[2] the length and values[3] the angle.
    model::JoinAnimatables join({&gradient->start_point, &gradient->end_point, &length, &angle});
    gradient->highlight.clear_keyframes();
    // Sets the static value first; if none of the four properties has keyframes, this is the whole
    // result.
    gradient->highlight.set(highlight_at(gradient->start_point.get(), gradient->end_point.get(),
                                         length.get(), angle.get()));
    // A keyframe in one property yields a highlight keyframe computed from the values of all four
    // at that time. In between, the highlight follows its own transition rather than the formula.
    for ( const auto& kf : join.keyframes() )
    {
        QPointF value = highlight_at(kf.values[0].toPointF(), kf.values[1].toPointF(),
                                     kf.values[2].toDouble(), kf.values[3].toDouble());
        if ( auto set = gradient->highlight.set_keyframe(kf.time, QVariant::fromValue(value)) )
            set->set_transition(mixed_transition(join, kf));
    }
}

// Tells whether an element is an unanimated, closed path of four corners with sides parallel to
// the axes. Other elements, including model rectangles, fail the cast and give false, as does
// null.
bool is_rectangle_path(const model::ShapeElement* element)
{
    auto path = qobject_cast<const model::Path*>(element);
    if ( !path || path->shape.keyframe_count() > 0 )
        return false;
    const math::bezier::Bezier& bezier = path->shape.get();
    if ( !bezier.closed() || bezier.size() != 4 )
        return false;
    std::vector<double> xs, ys;
    for ( const auto& point : bezier )
    {
        // A handle away from its vertex would bend a side, so both must lie on it.
        if ( !math::fuzzy_compare(point.tan_in, point.pos) ||
             !math::fuzzy_compare(point.tan_out, point.pos) )
            return false;
        xs.push_back(point.pos.x());
        ys.push_back(point.pos.y());
    }
    // Sorted coordinates of an upright rectangle fall into two equal pairs: corners (0,0), (10,0),
    // (10,5), (0,5) give x values 0, 0, 10, 10 and y values 0, 0, 5, 5. A diamond with x values 0,
    // 5, 5, 10 fails.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12; };
    return near(xs[0], xs[1]) && near(xs[2], xs[3]) && near(ys[0], ys[1]) && near(ys[2], ys[3]);
}

// Accepts only a merge entry whose type is present, not animated and equal to 4. Other merges are
// treated by load_shape_list like ordinary entries.
bool is_clip_merge(const PropertyPair& entry)
{
    if ( entry.match_name != QLatin1String("ADBE Vector Filter - Merge") || !entry.value )
        return false;
    const PropertyPair* type = entry.value->get_pair(QStringLiteral("ADBE Vector Merge Type"));
    if ( !type || !type->value || type->value->class_type() != PropertyBase::Property )
        return false;
    const auto& property = static_cast<const Property&>(*type->value);
    return !property.animated && qFuzzyCompare(property.value.magnitude(), 4.0);
}

} // namespace

// Built on the first call and shared afterwards; the gradient loaders hold pointers into it, so it
// has to stay alive and unchanged.
const ObjectFactory<model::ShapeElement>& shape_factory()
{
    static const ObjectFactory<model::ShapeElement> factory = build_shape_factory();
    return factory;
}

// Covers the gradient's own properties. The two highlight names are listed as ignored because
// load_highlight reads them separately, once both end points are known.
const ObjectConverter<model::Gradient, model::Gradient>& gradient_converter()
{
    static const ObjectConverter<model::Gradient, model::Gradient> gradient = [] {
        ObjectConverter<model::Gradient, model::Gradient> converter;
        converter
            .prop(&model::Gradient::type, "ADBE Vector Grad Type",
                  &convert_enum<model::Gradient::GradientType>)
            .prop(&model::Gradient::start_point, "ADBE Vector Grad Start Pt")
            .prop(&model::Gradient::end_point, "ADBE Vector Grad End Pt")
            .ignore("ADBE Vector Grad HiLite Length")
            .ignore("ADBE Vector Grad HiLite Angle");
        return converter;
    }();
    return gradient;
}

// Holds the color stops apart from the gradient, since the model keeps them in an asset of their
// own.
const ObjectConverter<model::GradientColors, model::GradientColors>& gradient_stop_converter()
{
    static const ObjectConverter<model::GradientColors, model::GradientColors> gradient = [] {
        ObjectConverter<model::GradientColors, model::GradientColors> converter;
        converter.prop(&model::GradientColors::colors, "ADBE Vector Grad Colors");
        return converter;
    }();
    return gradient;
}

// Creates a fill or stroke together with its gradient and color assets, and links them so that the
// styler uses the gradient and the gradient uses the colors. The assets belong to the document,
// the styler to the caller. They are created even if the pair has no value, so the links are set
// in either case.
template <class T>
std::unique_ptr<model::ShapeElement>
load_gradient(const ObjectConverter<T, model::ShapeElement>* styler_converter, ImportExport* io,
              model::Document* document, const PropertyPair& pair)
{
    auto styler = std::make_unique<T>(document);
    auto* colors = document->assets()->gradient_colors()->values.insert(
        std::make_unique<model::GradientColors>(document));
    auto* gradient =
        document->assets()->gradients()->values.insert(std::make_unique<model::Gradient>(document));
    // Starting values come before the properties are read, so that the file's own values replace
    // them.
    gradient->end_point.set(QPointF(100, 0));
    gradient->colors.set(colors);
    styler->use.set(gradient);

    styler_converter->set_defaults(styler.get());
    // The links form a chain: what the styler converter does not know goes to the gradient, which
    // has the color link to fall back on. color_link is handed over by pointer, so it must be
    // declared first and outlive gradient_link.
    FallbackConverter<model::GradientColors, model::GradientColors> color_link(
        colors, &gradient_stop_converter());
    FallbackConverter<model::Gradient, model::Gradient> gradient_link(
        gradient, &gradient_converter(), &color_link);
    gradient_link.set_default();

    if ( pair.value )
    {
        for ( const PropertyPair* child = pair.value->begin(); child != pair.value->end(); ++child )
            if ( !styler_converter->load_known(io, styler.get(), *child) )
                gradient_link.load_property(io, document, pair, *child);
        // Has to follow the loop: the children may come in any order, and the highlight needs the
        // final start and end points.
        load_highlight(io, gradient, *pair.value);
    }
    else
    {
        gradient->highlight.set(gradient->start_point.get());
    }
    return styler;
}

// The template is defined in this source file, so a further styler type used from elsewhere needs
// an instantiation here.
template std::unique_ptr<model::ShapeElement>
load_gradient<model::Fill>(const ObjectConverter<model::Fill, model::ShapeElement>*, ImportExport*,
                           model::Document*, const PropertyPair&);
template std::unique_ptr<model::ShapeElement>
load_gradient<model::Stroke>(const ObjectConverter<model::Stroke, model::ShapeElement>*,
                             ImportExport*, model::Document*, const PropertyPair&);

} // namespace kelvane::io::aep::detail

namespace kelvane::io::aep {

// Converts the entries of a group in order and puts them into shapes in reverse. An entry that
// yields no element is reported and passed over, so one unknown item does not stop the rest.
void load_shape_list(ImportExport* io, model::Document* document, const PropertyBase& group,
                     model::ShapeListProperty& shapes)
{
    using namespace detail;
    // The first rectangular path found and not yet used up by a merge. It only points to an
    // element owned by shapes.
    model::ShapeElement* candidate = nullptr;
    for ( const PropertyPair* entry = group.begin(); entry != group.end(); ++entry )
    {
        // The rectangle served as a clip for the merge, so it is taken out of the list rather than
        // drawn as a shape. Without a candidate, the merge goes on to the ordinary lookup, where
        // the table has no entry for it.
        if ( candidate && is_clip_merge(*entry) )
        {
            // Each insertion at the front shifts the indices, so the candidate is searched for by
            // address instead of by a remembered position.
            for ( int i = 0; i < shapes.size(); i++ )
            {
                if ( shapes[i] == candidate )
                {
                    shapes.remove(i);
                    break;
                }
            }
            // The pointer must not be used after the removal; clearing it also lets a later
            // rectangle become the next candidate.
            candidate = nullptr;
            continue;
        }
        const ObjectConverterBase<model::ShapeElement>* converter =
            shape_factory().find(entry->match_name);
        std::unique_ptr<model::ShapeElement> element =
            converter ? converter->load(io, document, *entry) : nullptr;
        if ( !element )
        {
            report(io, app::log::Info, AepFormat::tr("Unknown shape %1").arg(entry->match_name));
            tell_left_out(io, QStringLiteral("shape ") + entry->match_name,
                          AepFormat::tr("Shape item %1 is not imported; the shapes are drawn "
                                        "without it")
                              .arg(entry->match_name));
            continue;
        }
        // Visibility is stored on the property group, not among its children, so the converters do
        // not see it and it is copied here.
        if ( entry->value && entry->value->class_type() == PropertyBase::PropertyGroup )
            element->visible.set(static_cast<const PropertyGroup&>(*entry->value).visible);
        // An earlier candidate is kept when a second rectangle follows. The raw pointer stays good
        // after the move below, as only ownership changes hands.
        if ( !candidate && is_rectangle_path(element.get()) )
            candidate = element.get();
        // Inserting at index 0 reverses the order: entries A, B, C end up as C, B, A.
        shapes.insert(std::move(element), 0);
    }
}

} // namespace kelvane::io::aep

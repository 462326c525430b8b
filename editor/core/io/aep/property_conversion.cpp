/*
 * Turns parsed After Effects values and keyframes into model values, Bezier paths and keyframe
 * transitions. The checked loaders convert a value, store it as a model keyframe, add spatial
 * handles when it is a point, and then call apply_transition, which looks ahead to the next source
 * keyframe for the easing. A value of the wrong kind leaves by a thrown ConversionError, which
 * those loaders catch and turn into a message. No state is kept between calls.
 */
#include "editor/core/io/aep/property_conversion.hpp"

#include <cmath>

#include <QMetaEnum>

#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::aep::detail {

// A null io drops the message, so callers need not check it first.
void report(ImportExport* io, app::log::Severity severity, const QString& text)
{
    if ( io )
        emit io->message(text, severity);
}

// Points arrive as a flat run of vertex, out handle, in handle, vertex, stored as fractions of a
// bounding box. With minimum x 10 and maximum x 50, a stored 0.25 becomes 0.75 * 10 + 0.25 * 50 =
// 20.
math::bezier::Bezier convert_bezier(const BezierData& data)
{
    std::vector<QPointF> points;
    for ( const QPointF& p : data.points )
        points.emplace_back((1 - p.x()) * data.minimum.x() + p.x() * data.maximum.x(),
                            (1 - p.y()) * data.minimum.y() + p.y() * data.maximum.y());
    math::bezier::Bezier bezier;
    int count = int(points.size());
    // Wraps at both ends: on a closed path of six points the in handle of vertex 0 is at(-1),
    // which is points[5].
    auto at = [&](int i) { return points[std::size_t((i % count + count) % count)]; };
    for ( int i = 0; i < count; i += 3 )
    {
        // A closed path may repeat its first vertex at the end. With seven points, index 6 equals
        // vertex 0, so points[5] becomes that vertex's in handle and no third vertex is added.
        if ( data.closed && i == count - 1 && bezier.size() > 0 )
        {
            QPointF first = bezier[0].pos;
            if ( qFuzzyCompare(points[i].x(), first.x()) &&
                 qFuzzyCompare(points[i].y(), first.y()) )
            {
                bezier[0].tan_in = points[i - 1];
                break;
            }
        }
        // An open path ending on a vertex has no stored out handle: the vertex itself.
        QPointF out = i + 1 < count ? points[i + 1] : points[i];
        bezier.points().push_back(
            math::bezier::Point(points[i], at(i - 1), out, math::bezier::Corner));
    }
    bezier.set_closed(data.closed);
    return bezier;
}

bool convert_shape_reverse(const PropertyValue& value)
{
    return int_of(value) == 3;
}

template <class E>
E convert_enum(const PropertyValue& value)
{
    // Joins, caps and fill rules fall back on an unlisted code, so a join of 7 gives MiterJoin;
    // the other enumerations throw.
    int n = int_of(value);
    using namespace model;
    if constexpr ( std::is_same_v<E, Stroke::Join> )
        return n == 2 ? Stroke::RoundJoin : n == 3 ? Stroke::BevelJoin : Stroke::MiterJoin;
    else if constexpr ( std::is_same_v<E, Stroke::Cap> )
        return n == 2 ? Stroke::RoundCap : n == 3 ? Stroke::SquareCap : Stroke::ButtCap;
    else if constexpr ( std::is_same_v<E, Fill::Rule> )
        return n == 2 ? Fill::EvenOdd : Fill::NonZero;
    else
    {
        // A number the enumeration does not declare would be an undefined value of it.
        if ( !QMetaEnum::fromType<E>().valueToKey(n) )
            throw ConversionError{};
        return E(n);
    }
}

// The template body is visible only in this source file, so an enumeration used elsewhere needs
// its own line here to link.
template model::Stroke::Join convert_enum<model::Stroke::Join>(const PropertyValue&);
template model::Stroke::Cap convert_enum<model::Stroke::Cap>(const PropertyValue&);
template model::Fill::Rule convert_enum<model::Fill::Rule>(const PropertyValue&);
template model::Gradient::GradientType
convert_enum<model::Gradient::GradientType>(const PropertyValue&);
template model::PolyStar::StarType convert_enum<model::PolyStar::StarType>(const PropertyValue&);
template model::Trim::MultipleShapes
convert_enum<model::Trim::MultipleShapes>(const PropertyValue&);
template model::ZigZag::Style convert_enum<model::ZigZag::Style>(const PropertyValue&);

// Folds the per-dimension ease values into one number, their Euclidean norm; an empty list gives
// 0.
static double ease_length(const std::vector<double>& values)
{
    double sum = 0;
    for ( double v : values )
        sum += v * v;
    return std::sqrt(sum);
}

model::KeyframeTransition keyframe_transition(const Property& property, const Keyframe& before,
                                              const Keyframe& after)
{
    double dt = after.time - before.time;
    if ( std::abs(dt) <= 1e-12 )
        return model::KeyframeTransition(model::KeyframeTransition::Linear);

    double delta;
    if ( property.kind == ValueKind::Position )
    {
        if ( before.value.index() != after.value.index() )
            throw ConversionError{};
        // Spatial tangents are offsets from their keyframe's point, so the distance travelled is
        // the length of the curve, not of the straight line.
        QPointF p0 = point_of(before.value);
        QPointF p3 = point_of(after.value);
        math::bezier::CubicBezierSolver<QPointF> segment(p0, p0 + before.out_tangent,
                                                         p3 + after.in_tangent, p3);
        delta = math::bezier::LengthData(segment, 20).length();
    }
    else if ( property.kind == ValueKind::Custom )
    {
        delta = 1;
    }
    else
    {
        delta = std::abs(before.value.magnitude() - after.value.magnitude());
    }
    double average = delta / dt;
    double out_influence = ease_length(before.out_influence);
    double out_speed = ease_length(before.out_speed);
    double in_influence = ease_length(before.in_influence);
    double in_speed = ease_length(before.in_speed);
    double y1 = out_influence;
    double y2 = 1 - in_influence;
    // Speeds are scaled by the average speed to get handle heights: a change of 100 over a time of
    // 10 averages 10, so influence 0.5 at speed 20 gives y1 = 0.5 * 20 / 10 = 1. Without a change
    // there is nothing to divide by, and the handles stay on the diagonal.
    if ( std::abs(average) > 1e-12 )
    {
        y1 = out_influence * out_speed / average;
        y2 = 1 - in_influence * in_speed / average;
    }
    return model::KeyframeTransition(QPointF(out_influence, y1), QPointF(1 - in_influence, y2),
                                     false);
}

// The keyframe must already hold its value, because the relative tangents are added to it.
void kf_extra_data(model::Keyframe<QPointF>* keyframe, const Keyframe& source)
{
    QPointF v = keyframe->get();
    math::bezier::Point point(v, v + source.in_tangent, v + source.out_tangent,
                              math::bezier::Corner);
    // set_point recomputes the linear flag from the two handles.
    keyframe->set_point(point);
}

// The last keyframe has no successor to ease towards, so unless it is hold or linear its
// transition is left untouched.
void apply_transition(model::KeyframeBase* keyframe, const Property& property, std::size_t index)
{
    const Keyframe& kf = property.keyframes[index];
    if ( kf.transition_type == 3 )
        keyframe->set_transition(model::KeyframeTransition(model::KeyframeTransition::Hold));
    else if ( kf.transition_type == 1 )
        keyframe->set_transition(model::KeyframeTransition(model::KeyframeTransition::Linear));
    else if ( index + 1 < property.keyframes.size() )
        keyframe->set_transition(keyframe_transition(property, kf, property.keyframes[index + 1]));
}

} // namespace kelvane::io::aep::detail

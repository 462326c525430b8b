#include "editor/core/model/animation/animated_position.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/command/reordered_undo_command.hpp"
#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::model::detail {

using math::bezier::Bezier;
using math::bezier::CubicBezierSolver;
using math::bezier::LengthData;
using math::bezier::Point;

namespace {

CubicBezierSolver<QPointF> segment_between(const Keyframe<QPointF>& k, const Keyframe<QPointF>& n)
{
    return CubicBezierSolver<QPointF>(k.point().pos, k.point().tan_out, n.point().tan_in,
                                      n.point().pos);
}

/// Curve parameter reached at the factor f along a segment at uniform arc-length speed.
double arc_parameter(const CubicBezierSolver<QPointF>& segment, double f)
{
    LengthData length(segment, 20);
    double total = length.length();
    double distance = f * total;
    if ( std::isnan(distance) || distance <= 0 )
        return 0;
    if ( distance >= total )
        return 1;
    return length.at_length(distance).ratio;
}

/// The direction of a segment at a curve parameter. Where a handle sits on its end point the
/// derivative vanishes there, and the curve leaves (or arrives) towards the next distinct
/// control point.
QPointF tangent_at(const CubicBezierSolver<QPointF>& segment, double u)
{
    QPointF d = segment.derivative(u);
    if ( std::abs(d.x()) + std::abs(d.y()) > 1e-9 )
        return d;
    const auto& p = segment.points();
    if ( u < 0.5 )
    {
        for ( int i = 1; i < 4; i++ )
            if ( p[i] != p[0] )
                return p[i] - p[0];
    }
    else
    {
        for ( int i = 2; i >= 0; i-- )
            if ( p[i] != p[3] )
                return p[3] - p[i];
    }
    return d;
}

} // namespace

AnimatedPropertyPosition::AnimatedPropertyPosition(Object* object, const QString& name,
                                                   const QPointF& default_value, Emitter emitter,
                                                   std::uint32_t flags)
    : AnimatedProperty<QPointF>(object, name, default_value, std::move(emitter), flags)
{}

Bezier AnimatedPropertyPosition::bezier() const
{
    Bezier result;
    for ( int i = 0; i < keyframe_count(); i++ )
        result.points().push_back(keyframe(i)->point());
    return result;
}

bool AnimatedPropertyPosition::curved() const
{
    if ( keyframe_count() < 2 )
        return false;
    for ( int i = 0; i < keyframe_count(); i++ )
    {
        const math::bezier::Point point = keyframe(i)->point();
        if ( point.tan_in != point.pos || point.tan_out != point.pos )
            return true;
    }
    return false;
}

bool AnimatedPropertyPosition::set_bezier(Bezier bezier)
{
    bezier.add_close_point();
    if ( bezier.size() != keyframe_count() )
        return false;

    for ( int i = 0; i < keyframe_count(); i++ )
    {
        keyframe(i)->set_point(bezier[i]);
        on_keyframe_updated(keyframe(i)->time(), i - 1, i + 1);
    }

    if ( keyframe_count() > 0 )
    {
        store_value(get_at_impl(time()).second);
        emit_value();
    }

    emit bezier_set(bezier);
    return true;
}

// The tangent where the value sits, its length of no meaning: at and before the first
// keyframe the direction leaving it, at any other keyframe and after the last the direction
// arriving.
std::optional<QPointF> AnimatedPropertyPosition::derivative_at(FrameTime t) const
{
    int count = keyframe_count();
    if ( count < 2 )
        return {};

    int index = keyframe_index(t);
    // On a keyframe past the first, the players turn the shape as the curve arrives there.
    if ( index > 0 && t <= keyframe(index)->time() )
        index--;
    index = std::clamp(index, 0, count - 2);
    const Keyframe<QPointF>& k = *keyframe(index);
    const Keyframe<QPointF>& n = *keyframe(index + 1);
    double span = n.time() - k.time();
    double ratio = span > 0 ? std::clamp((t - k.time()) / span, 0.0, 1.0) : 0;
    // A span between linear points moves straight, whatever its easing.
    if ( k.linear() && n.linear() )
        return n.point().pos - k.point().pos;
    auto segment = segment_between(k, n);
    // The shape sits where the eased time has carried it along the curve.
    return tangent_at(segment, arc_parameter(segment, k.transition().lerp_factor(ratio)));
}

KeyframeBase* AnimatedPropertyPosition::set_keyframe(FrameTime time, const QVariant& value,
                                                     SetKeyframeInfo* info, bool force_insert)
{
    if ( std::isnan(time) )
        return nullptr;
    if ( value.metaType() == QMetaType::fromType<QPointF>() )
        return set_keyframe(time, value.toPointF(), info, force_insert);

    if ( auto point = variant_cast<Point>(value) )
    {
        SetKeyframeInfo local_info;
        Keyframe<QPointF>* kf = set_keyframe(time, point->pos, &local_info, force_insert);
        kf->set_point(*point);
        if ( info )
            *info = local_info;
        // The tangents shape the motion around the keyframe: the current value, computed
        // above with the old tangents, is brought up to date.
        on_keyframe_updated(time, local_info.index - 1, local_info.index + 1);
        emit bezier_set(bezier());
        return kf;
    }

    if ( auto path = variant_cast<Bezier>(value) )
        set_bezier(*path);

    return nullptr;
}

bool AnimatedPropertyPosition::set_value(const QVariant& value)
{
    if ( auto point = variant_cast<QPointF>(value) )
        return set(*point);
    if ( auto path = variant_cast<Bezier>(value) )
        return set_bezier(*path);
    return false;
}

bool AnimatedPropertyPosition::valid_value(const QVariant& value) const
{
    return variant_cast<QPointF>(value) || variant_cast<Bezier>(value);
}

void AnimatedPropertyPosition::remove_points(const std::set<int>& indices)
{
    auto command = std::make_unique<command::ReorderedUndoCommand>(tr("Remove Nodes"));
    int order = 0;
    for ( int index : indices )
    {
        // Indices that name no keyframe are skipped.
        if ( index < 0 || index >= keyframe_count() )
            continue;
        command->add_command(std::make_unique<command::RemoveKeyframeIndex>(this, index), -order,
                             order);
        order++;
    }
    push_through_owner(command.release());
}

void AnimatedPropertyPosition::split_segment(int index, double factor)
{
    int count = keyframe_count();
    // The segment must exist: index within 0 … count − 2.
    if ( count < 2 || index < 0 || index > count - 2 || std::isnan(factor) )
        return;

    Bezier before = bezier();
    Bezier after = before;
    after.split_segment(index, factor);

    auto command = std::make_unique<command::ReorderedUndoCommand>(tr("Split Segment"));

    FrameTime time;
    QVariant value;
    if ( index < 1 && factor <= 0 )
    {
        time = keyframe(0)->time();
        value = keyframe(0)->value();
    }
    else if ( index >= count - 1 && factor >= 1 )
    {
        time = keyframe(count - 1)->time();
        value = keyframe(count - 1)->value();
    }
    else
    {
        const Keyframe<QPointF>* k = keyframe(index);
        const Keyframe<QPointF>* n = keyframe(index + 1);
        value = QVariant::fromValue(k->lerp(*n, factor));
        LengthData length(segment_between(*k, *n), 20);
        double total = length.length();
        double d = std::abs(total) <= 1e-12 ? 0 : length.from_ratio(factor) / total;
        double exact = k->time() * (1 - d) + n->time() * d;
        time = std::round(exact);
        // Rounded to a whole frame the time can leave the span (fractional keyframe times);
        // the new keyframe must stay between its neighbours for the path points to match.
        if ( time < k->time() || time > n->time() )
            time = exact;
    }

    command->add_command(std::make_unique<command::SetKeyframe>(this, time, value, true, true), 0,
                         0);
    command->add_command(std::make_unique<command::SetPositionBezier>(this, before, after, true), 1,
                         1);
    push_through_owner(command.release());
}

void AnimatedPropertyPosition::add_smooth_keyframe_undoable(FrameTime t, const QVariant& v)
{
    auto command = std::make_unique<command::ReorderedUndoCommand>(tr("Add Keyframe"));
    QVariant value = v.isNull() ? QVariant::fromValue(get()) : v;

    int count = keyframe_count();
    bool reshape = count >= 2 && value.metaType() == QMetaType::fromType<QPointF>() &&
                   keyframe(0)->time() < t && t < keyframe(count - 1)->time();

    std::unique_ptr<command::SetPositionBezier> path_command;
    if ( reshape )
    {
        int i = keyframe_index(t);
        const Keyframe<QPointF>* k = keyframe(i);
        const Keyframe<QPointF>* n = keyframe(i + 1);
        // A linear start with a curved end keeps the plain keyframe.
        if ( n && !(k->linear() && !n->linear()) && k->time() != t )
        {
            double f = k->transition().lerp_factor((t - k->time()) / (n->time() - k->time()));
            auto segment = segment_between(*k, *n);
            double u = arc_parameter(segment, f);

            // head ends on the curve point at u; the new point keeps its tangents, moved to w.
            auto [head, tail] = segment.split(u);
            QPointF on_curve = head[3];
            QPointF w = value.toPointF();
            Bezier path = bezier();
            path[i].tan_out = head[1];
            path[i + 1].tan_in = tail[2];
            path.insert_point(i + 1, Point(w, head[2] + (w - on_curve), tail[1] + (w - on_curve),
                                           math::bezier::Corner));
            path_command = std::make_unique<command::SetPositionBezier>(this, bezier(), path, true);
        }
    }

    command->add_command(std::make_unique<command::SetKeyframe>(this, t, value, true, false), 0, 0);
    if ( path_command )
        command->add_command(std::move(path_command), 1, 1);
    push_through_owner(command.release());
}

} // namespace kelvane::model::detail

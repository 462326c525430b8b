/*
 * Implements what keyframes share, namely easing changes, copying and cutting a span into a chain,
 * and the position keyframe with its motion path. A split walks the cuts in ascending order,
 * dividing the easing curve itself while a type-specific splitter supplies the keyframes on both
 * sides of each cut. The position splitter carries state from one cut to the next, so its step has
 * to run before left and right are asked for. Changes to values and easings also raise a global
 * edit count, which tells holders of remembered keyframe data that it may be stale.
 */
#include "editor/core/model/animation/keyframe.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"

namespace kelvane::model {

using math::bezier::CubicBezierSolver;
using math::bezier::Point;

std::atomic<quint64> KeyframeBase::edits{1};

void KeyframeBase::set_transition(const KeyframeTransition& transition)
{
    transition_ = transition;
    count_edit();
    // Emitted after storing, so a slot that reads the transition sees the new one.
    emit transition_changed(transition_.before_descriptive(), transition_.after_descriptive());
}

std::unique_ptr<KeyframeBase> KeyframeBase::clone() const
{
    auto copy = do_clone();
    // do_clone need not copy the easing; it is set here for every keyframe type.
    copy->set_transition(transition());
    return copy;
}

std::vector<std::unique_ptr<KeyframeBase>> KeyframeBase::split(const KeyframeBase* other,
                                                               std::vector<double> cuts) const
{
    std::vector<std::unique_ptr<KeyframeBase>> result;
    if ( !other )
        return result;

    // A holding span, or an end keyframe of another kind, cannot be cut.
    auto split = transition_.hold() ? nullptr : splitter(other);
    if ( !split )
    {
        result.push_back(clone());
        result.push_back(other->clone());
        return result;
    }

    result.reserve(cuts.size() + 2);
    double previous_cut = 0;
    QPointF previous_point(0, 0);
    KeyframeTransition piece = transition_;
    std::unique_ptr<KeyframeBase> pending;

    for ( double cut : cuts )
    {
        // A cut at the very start would only add a second keyframe at the same time.
        if ( std::abs(cut) <= 1e-12 )
            continue;

        // The remaining piece is the curve from previous_cut to 1, reparametrised onto [0, 1].
        double rest = 1 - previous_cut;
        // Cuts are parameters of the whole curve, but piece covers only what is left of it. With
        // cuts at 0.25 and 0.5, the second becomes 0.25 / 0.75 = 1/3 of the remainder.
        double local = std::abs(rest) <= 1e-12 ? 1 : (cut - previous_cut) / rest;
        auto [first, second] = piece.split_t(local);
        // Solved on the uncut curve, because cut is a parameter of that one and not of piece.
        QPointF point = transition_.bezier().solve(cut);

        split->step(point);
        // The left keyframe sits at the previous cut, or at the span's start for the first one,
        // and eases up to this cut.
        auto left = split->left(previous_point);
        left->set_transition(first);
        previous_point = point;

        // The next cut replaces this with its own left keyframe at the same place, so only the
        // last cut's right keyframe reaches the result. In all, n cuts away from the start give n
        // + 2 keyframes.
        pending = split->right(point);
        pending->set_transition(second);
        piece = second;

        result.push_back(std::move(left));
        previous_cut = cut;
    }

    if ( pending )
        result.push_back(std::move(pending));
    else
        result.push_back(clone());

    auto last = split->last();
    // A splitter may build the end keyframe afresh, without the easing that leads out of the span.
    last->set_transition(other->transition());
    result.push_back(std::move(last));
    return result;
}

// Position keyframes

namespace {

bool point_is_linear(const Point& p)
{
    // Tangents are absolute positions, so a point without handles has both of them on its own
    // position.
    return p.tan_in == p.pos && p.tan_out == p.pos;
}

} // namespace

Keyframe<QPointF>::Keyframe(FrameTime time, const QPointF& value)
    : KeyframeBase(time), point_(value), linear_(true)
{}

Keyframe<QPointF>::Keyframe(FrameTime time, const Point& point)
    : KeyframeBase(time), point_(point), linear_(point_is_linear(point))
{}

void Keyframe<QPointF>::set(const QPointF& value)
{
    // Moving the tangents along keeps their offsets, so linear_ needs no update.
    point_.translate(value - point_.pos);
    count_edit();
}

void Keyframe<QPointF>::set_point(const Point& point)
{
    point_ = point;
    linear_ = point_is_linear(point_);
    count_edit();
}

QVariant Keyframe<QPointF>::value() const
{
    return QVariant::fromValue(point_);
}

bool Keyframe<QPointF>::set_value(const QVariant& value)
{
    // A plain position keeps the tangents, while a whole Point replaces them. Any other type is
    // refused and changes nothing.
    if ( value.metaType() == QMetaType::fromType<QPointF>() )
    {
        set(value.toPointF());
        return true;
    }

    if ( auto point = detail::variant_cast<Point>(value) )
    {
        set_point(*point);
        return true;
    }

    return false;
}

std::unique_ptr<KeyframeBase> Keyframe<QPointF>::do_clone() const
{
    return std::make_unique<Keyframe>(time(), point_);
}

std::unique_ptr<KeyframeBase::KeyframeSplitter>
Keyframe<QPointF>::splitter(const KeyframeBase* other) const
{
    auto typed = dynamic_cast<const Keyframe*>(other);
    if ( !typed )
        return {};
    return std::make_unique<PointKeyframeSplitter>(this, typed);
}

QPointF Keyframe<QPointF>::along_path(const Keyframe& next, double f) const
{
    CubicBezierSolver<QPointF> segment(point_.pos, point_.tan_out, next.point_.tan_in,
                                       next.point_.pos);
    math::bezier::LengthData length(segment, 20);
    double total = length.length();
    // Easing can overshoot, but the path has no points beyond its ends, so the distance is held to
    // them. With a length of 200, f = 0.25 looks up the curve parameter at distance 50, and f =
    // 1.2 gives the end point.
    double distance = f * total;
    double u;
    if ( std::isnan(distance) || distance <= 0 )
        u = 0;
    else if ( distance >= total )
        u = 1;
    else
        u = length.at_length(distance).ratio;
    return segment.solve(u);
}

Keyframe<QPointF>::PointKeyframeSplitter::PointKeyframeSplitter(const Keyframe* from,
                                                                const Keyframe* to)
    : from(from), to(to),
      remaining(from->point_.pos, from->point_.tan_out, to->point_.tan_in, to->point_.pos),
      next_tan_in(from->point_.tan_in), linear(from->linear_ && to->linear_)
{}

void Keyframe<QPointF>::PointKeyframeSplitter::step(const QPointF& point)
{
    // Linear spans need no curve state; build blends the two positions directly.
    if ( linear )
        return;

    double e = std::clamp(point.y(), 0.0, 1.0);
    // std::clamp passes NaN through, so the cut then stays at the previous position.
    if ( std::isnan(point.y()) )
        e = previous_factor;
    // Once the cuts have reached the end of the segment the remaining piece has no length:
    // every further cut lies on its end point.
    double rest = 1 - previous_factor;
    // Rescales onto the remaining piece: after a cut at 0.2, a cut at 0.6 lies at 0.4 / 0.8 = 0.5
    // of it.
    double g = rest <= 1e-12 ? 1 : (e - previous_factor) / rest;

    // head runs from the start of the remaining piece to the cut, tail from the cut on.
    auto [head, tail] = remaining.split(g);
    // The incoming tangent was shortened by the previous cut; before the first cut it is the start
    // keyframe's own.
    left_point = Point(head[0], next_tan_in, head[1], math::bezier::Corner);
    right_point = Point(head[3], head[2], tail[1], math::bezier::Corner);
    remaining = CubicBezierSolver<QPointF>(tail);
    next_tan_in = head[2];
    previous_factor = e;
}

std::unique_ptr<KeyframeBase>
Keyframe<QPointF>::PointKeyframeSplitter::build(const QPointF& point,
                                                const Point& curve_point) const
{
    FrameTime time = (1 - point.x()) * from->time() + point.x() * to->time();
    if ( linear )
    {
        // y is not clamped here, so an overshooting cut keeps its position beyond the ends.
        QPointF v = from->point_.pos * (1 - point.y()) + to->point_.pos * point.y();
        return std::make_unique<Keyframe>(time, v);
    }
    return std::make_unique<Keyframe>(time, curve_point);
}

std::unique_ptr<KeyframeBase>
Keyframe<QPointF>::PointKeyframeSplitter::left(const QPointF& point) const
{
    return build(point, left_point);
}

std::unique_ptr<KeyframeBase>
Keyframe<QPointF>::PointKeyframeSplitter::right(const QPointF& point) const
{
    return build(point, right_point);
}

std::unique_ptr<KeyframeBase> Keyframe<QPointF>::PointKeyframeSplitter::last() const
{
    if ( linear )
        return to->clone();

    const auto& b = to->point_;
    // The cuts shortened the handle arriving at the end point, so it comes from the remaining
    // piece. The outgoing tangent and the type belong to the next span and are kept.
    return std::make_unique<Keyframe>(to->time(),
                                      Point(b.pos, remaining.points()[2], b.tan_out, b.type));
}

} // namespace kelvane::model

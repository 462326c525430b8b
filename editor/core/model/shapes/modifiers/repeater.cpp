#include "editor/core/model/shapes/modifiers/repeater.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "editor/core/model/animation/join_animatables.hpp"

namespace kelvane::model {

using math::bezier::MultiBezier;

namespace {

float copy_weight(int index, int count)
{
    float w = float(index);
    if ( count != 1 )
        w /= float(count - 1);
    return w;
}

float mix_opacity(float start, float end, float w)
{
    return std::clamp(float(start * (1 - w) + end * w), 0.f, 1.f);
}

/// A property of one converted copy: the value the drawn copy has now, and a keyframe at
/// every time one of the repeater's properties has one, with the value the drawn copy has then.
template <class T, class ValueAt>
void set_copy_property(AnimatedProperty<T>& target, const JoinAnimatables& joined, FrameTime now,
                       const ValueAt& value_at)
{
    target.clear_keyframes();
    target.set(value_at(now));
    for ( const JoinAnimatables::Keyframe& keyframe : joined.keyframes() )
    {
        auto* added = target.set_keyframe(keyframe.time, value_at(keyframe.time), nullptr, false);
        detail::apply_transition(added,
                                 JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions));
    }
}

template <class T>
bool any_value(const AnimatedProperty<T>& property, bool (*test)(const T&))
{
    if ( test(property.get()) )
        return true;
    for ( int i = 0; i < property.keyframe_count(); i++ )
        if ( test(property.keyframe(i)->get()) )
            return true;
    return false;
}

} // namespace

Repeater::Repeater(Document* document) : StaticOverrides(document) {}

int Repeater::copies_at(FrameTime t) const
{
    return std::min(copies.get_at(t), max_copies_drawn);
}

int Repeater::max_copies() const
{
    int most = copies.get();
    for ( int i = 0; i < copies.keyframe_count(); i++ )
        most = std::max(most, copies.keyframe(i)->get());
    return most;
}

MultiBezier Repeater::one_copy(FrameTime t) const
{
    MultiBezier copy;
    for ( ShapeElement* element : painted_in_order() )
        if ( element->visible.get() )
            element->add_shapes(t, copy, QTransform());
    return copy;
}

Repeater::CopyPlacement Repeater::copy_placement(FrameTime t, double step) const
{
    const QPointF position = transform->position.get_at(t);
    const QVector2D scale = transform->scale.get_at(t);
    CopyPlacement placement;
    placement.anchor = transform->anchor_point.get_at(t);
    placement.position = placement.anchor + position * step;
    placement.rotation = transform->rotation.get_at(t) * step;
    placement.scale = QVector2D(float(std::pow(double(scale.x()), step)),
                                float(std::pow(double(scale.y()), step)));
    return placement;
}

QTransform Repeater::copy_matrix(FrameTime t, double step) const
{
    const CopyPlacement placement = copy_placement(t, step);
    QTransform matrix;
    matrix.translate(placement.position.x(), placement.position.y());
    matrix.scale(placement.scale.x(), placement.scale.y());
    matrix.rotate(placement.rotation);
    matrix.translate(-placement.anchor.x(), -placement.anchor.y());
    return matrix;
}

MultiBezier Repeater::process(FrameTime t, const MultiBezier& in) const
{
    const int n = copies_within_budget(copies_at(t), point_count(in));
    const double first = offset.get_at(t);
    MultiBezier out;
    for ( int i = 0; i < n; i++ )
    {
        MultiBezier copy = in;
        copy.transform(copy_matrix(t, first + i));
        out.beziers().append(copy.beziers());
    }
    return out;
}

std::vector<ShapeElement*> Repeater::painted_in_order() const
{
    // The affected list runs against the shape list, which paints its first element first:
    // a stroke listed over its fill is painted after it, in every copy as without copies.
    const std::vector<ShapeElement*>& elements = affected();
    return std::vector<ShapeElement*>(elements.rbegin(), elements.rend());
}

void Repeater::on_paint(QPainter* painter, FrameTime t, PaintMode mode, Modifier*) const
{
    const float so = start_opacity.get_at(t);
    const float eo = end_opacity.get_at(t);
    const double first = offset.get_at(t);
    const std::vector<ShapeElement*> elements = painted_in_order();
    // Painting costs what the geometry costs: the same budget bounds nested repeaters here.
    const int n = copies_within_budget(copies_at(t), point_count(one_copy(t)));
    // Each copy has its own fade, over what the repeater was given: the players do not
    // multiply the fades of the copies before it in.
    const QTransform base_transform = painter->transform();
    const qreal base_opacity = painter->opacity();
    for ( int i = 0; i < n; i++ )
    {
        float f = copy_weight(i, n);
        painter->setOpacity(float((1 - f) * so + f * eo) * base_opacity);
        painter->setTransform(copy_matrix(t, first + i) * base_transform);
        for ( ShapeElement* element : elements )
            if ( element->visible.get() )
                element->paint(painter, t, mode, nullptr);
    }
    painter->setTransform(base_transform);
    painter->setOpacity(base_opacity);
}

std::unique_ptr<ShapeElement> Repeater::to_path() const
{
    auto outer = std::make_unique<Group>(document());
    outer->name.set(name.get());
    outer->visible.set(visible.get());
    outer->locked.set(locked.get());

    // Where a copy turns and scales unevenly, a group holding the elements turns them about
    // the anchor and the copy's own group scales and moves them.
    const bool turns = any_value<float>(transform->rotation, [](const float& r) { return r != 0; });
    const bool uneven =
        any_value<QVector2D>(transform->scale, [](const QVector2D& s) { return s.x() != s.y(); });
    const bool split = turns && uneven;
    auto copy_template = std::make_unique<Group>(document());
    Group* holder = copy_template.get();
    if ( split )
        holder = static_cast<Group*>(
            copy_template->shapes.insert(std::make_unique<Group>(document()), -1));
    for ( ShapeElement* element : painted_in_order() )
        if ( std::unique_ptr<ShapeElement> converted = element->to_path() )
            holder->shapes.insert(std::move(converted), -1);

    auto keyframed = [](std::initializer_list<const AnimatableBase*> properties) {
        std::vector<const AnimatableBase*> with_keyframes;
        for ( const AnimatableBase* anim : properties )
            if ( anim->keyframe_count() > 0 )
                with_keyframes.push_back(anim);
        return with_keyframes;
    };
    JoinAnimatables fades(keyframed({&start_opacity, &end_opacity}), JoinAnimatables::NoValues);
    JoinAnimatables moves(keyframed({&transform->anchor_point, &transform->position,
                                     &transform->rotation, &transform->scale, &offset}),
                          JoinAnimatables::NoValues);
    const FrameTime now = time();
    const int n = std::min(copies.get(), max_copies_drawn);
    for ( int i = 0; i < n; i++ )
    {
        const float w = copy_weight(i, n);
        auto* copy = static_cast<Group*>(outer->shapes.insert_clone(copy_template.get(), -1));
        set_copy_property(copy->opacity, fades, now, [&](FrameTime t) {
            return mix_opacity(start_opacity.get_at(t), end_opacity.get_at(t), w);
        });

        // Copy i is drawn where the painting draws it: copy_matrix at the offset plus i.
        auto at = [this, i](FrameTime t) { return copy_placement(t, offset.get_at(t) + i); };
        Transform* placed = copy->transform.get();
        Transform* turned = split ? static_cast<Group*>(copy->shapes[0])->transform.get() : placed;
        set_copy_property(turned->anchor_point, moves, now,
                          [&](FrameTime t) { return at(t).anchor; });
        set_copy_property(placed->position, moves, now,
                          [&](FrameTime t) { return at(t).position; });
        set_copy_property(turned->rotation, moves, now,
                          [&](FrameTime t) { return float(at(t).rotation); });
        set_copy_property(placed->scale, moves, now, [&](FrameTime t) { return at(t).scale; });
    }

    outer->set_time(now);
    return outer;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Repeater)

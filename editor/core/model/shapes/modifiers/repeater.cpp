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

/// Adds step's value to every keyframe and the current value of a point property.
void add_points(AnimatedProperty<QPointF>& target, const AnimatedProperty<QPointF>& step)
{
    for ( int i = 0, n = std::min(target.keyframe_count(), step.keyframe_count()); i < n; i++ )
    {
        auto* kf = target.keyframe(i);
        QPointF delta = step.keyframe(i)->get();
        math::bezier::Point point = kf->point();
        point.translate(delta);
        kf->set_point(point);
    }
    target.set(target.get() + step.get());
}

void add_rotation(AnimatedProperty<float>& target, const AnimatedProperty<float>& step)
{
    for ( int i = 0, n = std::min(target.keyframe_count(), step.keyframe_count()); i < n; i++ )
        target.keyframe(i)->set(target.keyframe(i)->get() + step.keyframe(i)->get());
    target.set(target.get() + step.get());
}

void multiply_scale(AnimatedProperty<QVector2D>& target, const AnimatedProperty<QVector2D>& step)
{
    for ( int i = 0, n = std::min(target.keyframe_count(), step.keyframe_count()); i < n; i++ )
        target.keyframe(i)->set(target.keyframe(i)->get() * step.keyframe(i)->get());
    target.set(target.get() * step.get());
}

} // namespace

Repeater::Repeater(Document* document)
    : StaticOverrides(document)
{
}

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

QTransform Repeater::copy_matrix(FrameTime t, double step) const
{
    const QPointF position = transform->position.get_at(t);
    const QPointF anchor = transform->anchor_point.get_at(t);
    const QVector2D scale = transform->scale.get_at(t);
    QTransform matrix;
    matrix.translate(position.x() * step + anchor.x(), position.y() * step + anchor.y());
    matrix.scale(std::pow(double(scale.x()), step), std::pow(double(scale.y()), step));
    matrix.rotate(transform->rotation.get_at(t) * step);
    matrix.translate(-anchor.x(), -anchor.y());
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

void Repeater::on_paint(QPainter* painter, FrameTime t, PaintMode mode, Modifier*) const
{
    const float so = start_opacity.get_at(t);
    const float eo = end_opacity.get_at(t);
    const double first = offset.get_at(t);
    // Painting costs what the geometry costs: the same budget bounds nested repeaters here.
    MultiBezier one_copy;
    for ( ShapeElement* element : affected() )
        if ( element->visible.get() )
            element->add_shapes(t, one_copy, QTransform());
    const int n = copies_within_budget(copies_at(t), point_count(one_copy));
    // Each copy has its own fade, over what the repeater was given: the players do not
    // multiply the fades of the copies before it in.
    const QTransform base_transform = painter->transform();
    const qreal base_opacity = painter->opacity();
    for ( int i = 0; i < n; i++ )
    {
        float f = copy_weight(i, n);
        painter->setOpacity(float((1 - f) * so + f * eo) * base_opacity);
        painter->setTransform(copy_matrix(t, first + i) * base_transform);
        for ( ShapeElement* element : affected() )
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

    auto copy_template = std::make_unique<Group>(document());
    for ( ShapeElement* element : affected() )
        if ( std::unique_ptr<ShapeElement> converted = element->to_path() )
            copy_template->shapes.insert(std::move(converted), -1);

    std::vector<const AnimatableBase*> keyframed;
    for ( const AnimatableBase* anim : {static_cast<const AnimatableBase*>(&start_opacity), static_cast<const AnimatableBase*>(&end_opacity)} )
        if ( anim->keyframe_count() > 0 )
            keyframed.push_back(anim);
    JoinAnimatables joined(keyframed, JoinAnimatables::NoValues);
    const int n = std::min(copies.get(), max_copies_drawn);
    for ( int i = 0; i < n; i++ )
    {
        const float w = copy_weight(i, n);
        auto* copy = static_cast<Group*>(outer->shapes.insert_clone(copy_template.get(), -1));
        copy->opacity.clear_keyframes();
        copy->opacity.set(mix_opacity(start_opacity.get(), end_opacity.get(), w));
        for ( const JoinAnimatables::Keyframe& keyframe : joined.keyframes() )
        {
            float value = mix_opacity(start_opacity.get_at(keyframe.time), end_opacity.get_at(keyframe.time), w);
            auto* added = copy->opacity.set_keyframe(keyframe.time, value, nullptr, false);
            detail::apply_transition(added, JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions));
        }

        Transform* next = copy_template->transform.get();
        if ( i == 0 )
        {
            next->assign_from(transform.get());
        }
        else
        {
            add_points(next->anchor_point, transform->anchor_point);
            add_points(next->position, transform->position);
            add_rotation(next->rotation, transform->rotation);
            multiply_scale(next->scale, transform->scale);
        }
    }

    outer->set_time(time());
    return outer;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Repeater)

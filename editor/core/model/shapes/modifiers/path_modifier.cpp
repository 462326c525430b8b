/*
 * Paints the affected elements through the modifier and bakes its output into a group of plain
 * paths. Both conversions hand baked a function that gives the geometry at a time. It joins the
 * keyframe times of the modifier's own animated visual properties, calls the function at each of
 * them and writes the results into paths matched by curve index. With fewer than two such times
 * the paths are static.
 */
#include "editor/core/model/shapes/modifiers/path_modifier.hpp"

#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/shapes/path.hpp"

namespace kelvane::model {

namespace detail {

// Properties that are not AnimatableBase are dropped by the cast. The pointers are borrowed from
// the object, so the list must not outlive it.
std::vector<const AnimatableBase*> animated_visual_properties(const Object* object)
{
    std::vector<const AnimatableBase*> animated;
    for ( BaseProperty* prop : object->properties() )
        if ( prop->traits().has(PropertyTraits::Animated | PropertyTraits::Visual) )
            if ( auto anim = dynamic_cast<const AnimatableBase*>(prop) )
                animated.push_back(anim);
    return animated;
}

KeyframeTransition hold_transition()
{
    return KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true);
}

void apply_transition(KeyframeBase* keyframe, const KeyframeTransition& transition)
{
    // set_transition always reports the change with the new descriptive values.
    if ( keyframe )
        keyframe->set_transition(transition);
}

} // namespace detail

void PathModifier::on_paint(QPainter* painter, FrameTime time, PaintMode mode, Modifier*) const
{
    // The affected list runs from the last follower down; painting goes up the list, as a
    // group paints its children, so a fill listed over a stroke still covers it.
    const std::vector<ShapeElement*>& elements = affected();
    // paint takes a mutable Modifier pointer while this method is const, hence the cast.
    for ( auto it = elements.rbegin(); it != elements.rend(); ++it )
        (*it)->paint(painter, time, mode, const_cast<PathModifier*>(this));
}

namespace {

Path* append_path(Group* group, Document* document)
{
    auto path = std::make_unique<Path>(document);
    // Taken before the move, which empties the unique_ptr; the group owns the path from then on.
    Path* raw = path.get();
    group->shapes.insert(std::move(path), -1);
    return raw;
}

void set_static_curve(Path* path, const math::bezier::Bezier& curve)
{
    path->shape.set(curve);
    path->closed.set(curve.closed());
}

} // namespace

std::unique_ptr<ShapeElement> PathModifier::to_path() const
{
    return baked([this](FrameTime t) { return collect_shapes(t, QTransform()); });
}

std::unique_ptr<ShapeElement>
PathModifier::to_path_of(const std::vector<ShapeElement*>& shapes) const
{
    // Capturing shapes by reference holds because baked calls the function only before it returns
    // and does not store it.
    return baked(
        [this, &shapes](FrameTime t) { return collect_shapes_from(shapes, t, QTransform()); });
}

std::unique_ptr<Group>
PathModifier::baked(const std::function<math::bezier::MultiBezier(FrameTime)>& geometry_at) const
{
    auto group = std::make_unique<Group>(document());
    group->name.set(name.get());
    group->group_color.set(group_color.get());
    group->visible.set(visible.get());

    std::vector<const AnimatableBase*> animated = detail::animated_visual_properties(this);
    FrameTime current = animated.empty() ? time() : animated.front()->time();

    // Properties without keyframes have no transitions to mix and add no times.
    std::vector<const AnimatableBase*> keyframed;
    for ( const AnimatableBase* anim : animated )
        if ( anim->keyframe_count() > 0 )
            keyframed.push_back(anim);
    JoinAnimatables joined(keyframed, JoinAnimatables::NoValues);
    const auto& keyframes = joined.keyframes();

    // With no joined time or a single one, the modifier's properties have nothing to change
    // between, so one evaluation at the current time gives the whole result.
    if ( keyframes.size() <= 1 )
    {
        math::bezier::MultiBezier geometry = geometry_at(time());
        for ( const math::bezier::Bezier& curve : geometry )
            set_static_curve(append_path(group.get(), document()), curve);
    }
    else
    {
        std::vector<Path*> paths;
        for ( const JoinAnimatables::Keyframe& keyframe : keyframes )
        {
            // One transition, mixed from those of the properties at this time, serves all the
            // curves of this keyframe.
            math::bezier::MultiBezier geometry = geometry_at(keyframe.time);
            KeyframeTransition transition =
                JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions);
            for ( int i = 0; i < geometry.size(); i++ )
            {
                // A path is created when its curve index first turns up. If the first keyframe
                // gives 2 curves and the next gives 3, i = 2 finds 2 paths, 2 < 3, and adds the
                // third. Since i climbs from 0, one new path per step is enough.
                if ( int(paths.size()) < i + 1 )
                {
                    auto path = std::make_unique<Path>(document());
                    if ( keyframe.time > 0 )
                    {
                        // Before it first shows, the path holds an empty curve.
                        auto* empty =
                            path->shape.set_keyframe(0, math::bezier::Bezier(), nullptr, false);
                        detail::apply_transition(empty, detail::hold_transition());
                    }
                    paths.push_back(path.get());
                    group->shapes.insert(std::move(path), -1);
                }
                auto* added = paths[i]->shape.set_keyframe(keyframe.time, geometry.beziers()[i],
                                                           nullptr, false);
                detail::apply_transition(added, transition);
            }
        }
    }

    group->set_time(current);
    return group;
}

} // namespace kelvane::model

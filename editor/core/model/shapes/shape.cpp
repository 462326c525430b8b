/*
 * Turns a shape's outline into the forms other code asks for: beziers, painter paths, bounds and
 * an editable path. All of them start from the virtual to_bezier(), so a subclass supplies
 * geometry in one place. While the geometry has no keyframes, a record of the outline is kept in
 * still_ and reused from frame to frame, until a graphics change drops it.
 */
#include "editor/core/model/shapes/shape.hpp"

#include <cmath>

#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/shapes/path.hpp"

namespace kelvane::model {

void Shape::add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                       const QTransform& transform) const
{
    math::bezier::Bezier bezier = to_bezier(time);
    if ( !transform.isIdentity() )
        bezier.transform(transform);
    out.beziers().push_back(std::move(bezier));
}

const StillOutline* Shape::still_outline_checked(std::uintptr_t word) const
{
    // The caller has already read the slot, so this works from that one word rather than loading
    // it again.
    const StillOutline* kept = StillOutlineSlot::outline_in(word);
    // Asked again of a kept outline too: keyframes added in a way that told nobody must not
    // leave the outline of one time standing for all.
    if ( !geometry_still() )
    {
        // With this mark set, still_outline() returns null from the word alone and does not come
        // back here.
        if ( !kept )
            still_.mark_changing();
        return nullptr;
    }
    if ( kept )
        return kept;
    // The geometry is still here, so the current time serves as well as any other.
    const math::bezier::Bezier bezier = to_bezier(time());
    // Exact comparisons: Qt's own point comparison is fuzzy. A straight edge of a unit or less
    // is flattened as a curve is (how flat it is then measures its length).
    const auto flattened = [](const math::bezier::Point& from, const math::bezier::Point& to) {
        const bool straight = from.tan_out.x() == from.pos.x() &&
                              from.tan_out.y() == from.pos.y() && to.tan_in.x() == to.pos.x() &&
                              to.tan_in.y() == to.pos.y();
        // Without handles, an edge from (0, 0) to (0.5, 0.25) measures 0.75 and counts as
        // flattened; one to (3, 0) measures 3 and does not.
        return !straight ||
               std::abs(to.pos.x() - from.pos.x()) + std::abs(to.pos.y() - from.pos.y()) <= 1;
    };
    bool flattens = false;
    const int count = bezier.size();
    for ( int i = 1; i < count && !flattens; i++ )
        flattens = flattened(bezier[i - 1], bezier[i]);
    // The loop above stops at the last point, so the side closing the outline is tested apart; a
    // single point has none.
    if ( bezier.closed() && count > 1 )
        flattens = flattens || flattened(bezier[count - 1], bezier[0]);
    return still_.publish(flattens);
}

QRectF Shape::outline_bounds(FrameTime time) const
{
    if ( const StillOutline* still = still_outline() )
        return still->bounds([&] { return to_bezier(time).bounding_box(); });
    return to_bezier(time).bounding_box();
}

// Two caches go stale together: the base class marks its painter path dirty, and the kept outline
// is dropped here.
void Shape::on_graphics_changed()
{
    ShapeElement::on_graphics_changed();
    still_.drop();
}

QPainterPath Shape::to_painter_path_impl(FrameTime time) const
{
    QPainterPath path;
    to_bezier(time).add_to_painter_path(path);
    return path;
}

std::unique_ptr<ShapeElement> Shape::to_path() const
{
    return to_path(document());
}

std::unique_ptr<ShapeElement> Shape::to_path(Document* target) const
{
    std::vector<const AnimatableBase*> animated;
    for ( BaseProperty* prop : properties() )
        if ( prop->traits().has(PropertyTraits::Animated | PropertyTraits::Visual) )
            if ( auto anim = dynamic_cast<const AnimatableBase*>(prop) )
                animated.push_back(anim);

    auto path = std::make_unique<Path>(target);
    path->name.set(name.get());
    path->group_color.set(group_color.get());
    path->visible.set(visible.get());

    if ( animated.empty() )
        return path;

    FrameTime current = animated.front()->time();
    path->set_time(current);

    // Only properties with keyframes have transitions to mix; the others add no times.
    std::vector<const AnimatableBase*> keyframed;
    for ( const AnimatableBase* anim : animated )
        if ( anim->keyframe_count() > 0 )
            keyframed.push_back(anim);
    JoinAnimatables joined(keyframed, JoinAnimatables::Normal);

    // With fewer than two joined keyframes the path gets none, only the outline at the current
    // time set below.
    if ( joined.keyframes().size() >= 2 )
    {
        for ( const JoinAnimatables::Keyframe& keyframe : joined.keyframes() )
        {
            // The whole outline is sampled at each joined time, so between keyframes the path
            // blends outlines, not the shape's own properties.
            KeyframeBase* added =
                path->shape.set_keyframe(keyframe.time, to_bezier(keyframe.time), nullptr, false);
            if ( added )
                added->set_transition(
                    JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions));
        }
    }

    // Unlike the outline, closed is given no keyframes: it is read once, at the current time.
    math::bezier::Bezier current_bezier = to_bezier(current);
    path->shape.set(current_bezier);
    path->closed.set(current_bezier.closed());
    return path;
}

} // namespace kelvane::model

/*
 * Applies one structural edit of a path to the current shape and all its keyframes, so that their
 * point lists change alike. Removing, extending and splitting each pass a function from old shape
 * to new shape to apply_to_all, which pushes one command per keyframe, and one for the current
 * shape if needed, inside a single undo macro. Closing is different: it writes the shapes directly
 * and then notifies.
 */
#include "editor/core/model/animation/animated_bezier.hpp"

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/command/keyframe_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::model::detail {

using math::bezier::Bezier;

namespace {

// Grows shape to the size of target while its existing points keep their positions, since a
// keyframe's points may lie elsewhere than those of the drawn target. If shape already has as many
// points, only the closing can change it.
Bezier extended(Bezier shape, const Bezier& target, bool at_end)
{
    int n = shape.size();
    int m = target.size();

    if ( target.closed() )
    {
        shape.set_closed(true);
        if ( n > 0 )
        {
            // The point where the path now closes keeps its handle on the closing segment
            // from the target; the other end too when no points join there.
            math::bezier::Point& closing = at_end ? shape[0] : shape[n - 1];
            closing.type = math::bezier::Corner;
            if ( m > 0 )
            {
                if ( at_end )
                    closing.tan_in = target[0].tan_in;
                else
                    closing.tan_out = target[m - 1].tan_out;

                // With no points to add, both ends of the closing segment are existing points, so
                // the second end needs its handle set as well. Otherwise that end arrives with the
                // target's points below.
                if ( n >= m )
                {
                    if ( at_end )
                        shape[n - 1].tan_out = target[m - 1].tan_out;
                    else
                        shape[0].tan_in = target[0].tan_in;
                }
            }
        }
    }

    if ( n < m )
    {
        if ( n == 0 )
        {
            shape.points() = target.points();
        }
        else if ( at_end )
        {
            // The joining point takes the handle that the target gives that very point.
            shape[n - 1].type = math::bezier::Corner;
            // The handle is carried over as an offset from its point, because the two points may
            // differ. If the target has its point at (10, 0) and handle at (15, 0), a point at
            // (20, 0) gets its handle at (25, 0).
            shape[n - 1].tan_out = shape[n - 1].pos + (target[n - 1].tan_out - target[n - 1].pos);
            for ( int i = n; i < m; i++ )
                shape.points().push_back(target[i]);
        }
        else
        {
            shape[0].type = math::bezier::Corner;
            // The old points sit at the end of target, so shape[0] matches target[m - n]: index 2
            // when 3 points grow to 5.
            shape[0].tan_in = shape[0].pos + (target[m - n].tan_in - target[m - n].pos);
            // Going backwards keeps the target's order, as each push lands in front of the last:
            // first target[1], then target[0].
            for ( int i = m - n - 1; i >= 0; i-- )
                shape.points().push_front(target[i]);
        }
    }
    return shape;
}

} // namespace

AnimatedPropertyBezier::AnimatedPropertyBezier(Object* object, const QString& name,
                                               const Bezier& default_value, Emitter emitter,
                                               std::uint32_t flags)
    : AnimatedProperty<Bezier>(object, name, default_value, std::move(emitter), flags)
{}

void AnimatedPropertyBezier::set_closed(bool closed)
{
    Bezier current = get();
    current.set_closed(closed);
    store_value(current);
    for ( auto& kf : keyframe_list() )
    {
        Bezier shape = kf->get();
        shape.set_closed(closed);
        kf->set(shape);
    }
    // Notification comes last, when the current shape and the keyframes already agree on being
    // closed.
    value_changed();
    emit_value();
}

void AnimatedPropertyBezier::apply_to_all(const QString& name, const Edit& edit,
                                          bool single_property_command)
{
    Document* document = object() ? object()->document() : nullptr;
    if ( !document )
    {
        Object::log_no_document(object(), name);
        return;
    }

    command::UndoMacroGuard guard(name, document);
    // Copied before the keyframe commands run, since they can change the current value; the last
    // command needs the shape from before the edit.
    Bezier old = get();
    // Decided before anything is pushed: the keyframe updates refresh the mismatch flag.
    bool current_is_keyframe = false;
    for ( int i = 0; i < keyframe_count(); i++ )
        if ( keyframe(i)->time() == time() && !value_mismatch() )
            current_is_keyframe = true;

    for ( int i = 0; i < keyframe_count(); i++ )
    {
        // The loop counts on a write at the keyframe's own time updating it instead of adding
        // another, which keeps the count and indices steady.
        const Keyframe<Bezier>* kf = keyframe(i);
        object()->push_command(new command::SetKeyframe(
            this, kf->time(), QVariant::fromValue(edit(kf->get())), true, false));
    }

    // A current shape that is just the keyframe's own is covered by that keyframe's command.
    // Between keyframes, without any, or after a direct change it needs a command of its own.
    if ( !current_is_keyframe )
    {
        QVariant value = QVariant::fromValue(edit(old));
        if ( single_property_command )
            object()->push_command(new command::SetMultipleAnimated(this, value, true));
        else
            object()->push_command(new command::SetMultipleAnimated(
                {}, {this}, {QVariant::fromValue(old)}, {value}, true));
    }
    guard.finish();
}

void AnimatedPropertyBezier::remove_points(const std::set<int>& indices)
{
    // Capturing by reference is enough because apply_to_all calls the edit only before it returns.
    apply_to_all(
        tr("Remove Nodes"), [&indices](const Bezier& b) { return b.removed_points(indices); },
        true);
}

void AnimatedPropertyBezier::remove_point(int index)
{
    remove_points({index});
}

void AnimatedPropertyBezier::extend(const Bezier& target, bool at_end)
{
    apply_to_all(
        tr("Extend Shape"),
        [&target, at_end](const Bezier& b) { return extended(b, target, at_end); }, false);
}

void AnimatedPropertyBezier::split_segment(int index, double factor)
{
    apply_to_all(
        tr("Split Segment"),
        [index, factor](const Bezier& b) {
            // The edit receives a const shape, so it splits a copy. The same index and factor go
            // to each keyframe, which puts the new point at the same place in each list.
            Bezier copy = b;
            copy.split_segment(index, factor);
            return copy;
        },
        false);
}

} // namespace kelvane::model::detail

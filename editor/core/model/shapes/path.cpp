/*
 * Serves one animated Bezier as a curve and as bounds, which are measured on each call while it
 * has keyframes and otherwise kept until its value changes.
 */
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

Path::Path(Document* document) : Shape(document) {}

QString Path::type_name_human() const
{
    return tr("Path");
}

QIcon Path::tree_icon() const
{
    return theme_icon(QStringLiteral("draw-bezier-curves"));
}

QRectF Path::local_bounding_rect(FrameTime t) const
{
    if ( shape.keyframe_count() > 0 )
        return shape.get_at(t).bounding_box();
    const math::bezier::Bezier& value = shape.get();
    // Held until the return has copied the bounds out, so no other thread can refill them halfway.
    std::lock_guard lock(still_bounds_.mutex);
    const math::bezier::Bezier& measured = still_bounds_.measured;
    // The same list, not merely equal points: a list shared with the kept value cannot
    // change without being copied first.
    const bool same = still_bounds_.known && measured.closed() == value.closed() &&
                      measured.points().constData() == value.points().constData() &&
                      measured.points().size() == value.points().size();
    if ( !same )
    {
        still_bounds_.bounds = value.bounding_box();
        // Sharing the list also keeps its memory alive, so no later list can sit at the same
        // address and pass for this one.
        still_bounds_.measured = value;
        still_bounds_.known = true;
    }
    return still_bounds_.bounds;
}

math::bezier::Bezier Path::to_bezier(FrameTime time) const
{
    math::bezier::Bezier bezier = shape.get_at(time);
    // Turns only the local copy; the bounds above ignore the flag, since direction moves no point.
    if ( reversed.get() )
        bezier.reverse();
    return bezier;
}

void Path::closed_changed(bool closed_now)
{
    shape.set_closed(closed_now);
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Path)

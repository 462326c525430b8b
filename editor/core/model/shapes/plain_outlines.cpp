/*
 * Builds the callback that feeds shapes one by one into an outline, trying a kept flattening
 * first, then bare corners, then a full bezier, which is recorded when the still outline keeps
 * more.
 */
#include "editor/core/model/shapes/plain_outlines.hpp"

#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/rasterizer/raster_outline.hpp"

namespace kelvane::model {

ShapeFeed::AddOutline plain_outlines(const std::vector<ShapeElement*>* shapes, FrameTime time)
{
    // The vector is captured by pointer, so it must outlive the returned callback.
    return [shapes, time](std::size_t item, raster::Outline& outline) {
        const ShapeElement* element = (*shapes)[item];
        if ( !element->visible.get() )
            return true;
        const auto* shape = static_cast<const Shape*>(element);
        math::bezier::Bezier& bezier = outline.scratch();
        const StillOutline* still = shape->flattened_still_outline();
        if ( still )
            if ( const Flattening* kept = still->flattening(outline.threshold()) )
                return outline.add_flattened(*kept);
        // Recording needs the bezier route, so keeping rules out the corners shortcut below.
        const bool keeping = still && still->keeps_more();
        // Four corners joined straight need no bezier made and read point by point.
        if ( Shape::Corners corners; !keeping && shape->corners_into(time, corners) )
            return outline.add_polygon(corners);
        shape->to_bezier_into(time, bezier);
        if ( !keeping )
            return outline.add_bezier(bezier);
        thread_local Flattening made;
        bool faithful = false;
        const bool added = outline.add_recorded(bezier, made, faithful);
        // still cannot be null here, since faithful is only passed on when keeping holds.
        if ( faithful )
            still->keep(made);
        return added;
    };
}

} // namespace kelvane::model

#pragma once

#include <vector>

#include <QPointF>
#include <QPointer>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/shapes/path.hpp"

namespace kelvane::model {
class Composition;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::tools {

/**
 * One end of an open path at which the pen may continue it. The path is watched, so an end
 * of a deleted path reads as gone instead of dangling.
 */
struct ExtendPathData
{
    QPointer<model::Path> owner;
    /// The end is the path's last point (true) or its first point (false).
    bool at_end = true;

    model::detail::AnimatedPropertyBezier* property() const
    {
        return owner ? &owner->shape : nullptr;
    }
    /// The path is alive, still in the tree of the composition on the canvas, open and has
    /// a point to continue.
    bool usable(const model::Composition* composition) const;
    /// Path to scene coordinates at the path's current time.
    QTransform transform() const;
    /// The end's position in scene coordinates.
    QPointF scene_point() const;
    /// The path's points in scene coordinates, reversed when continuing its first point, so
    /// that the end being continued is always the last point.
    math::bezier::Bezier scene_bezier() const;
};

/// The ends of selected open paths, kept in step with the selection.
class PathExtensions
{
public:
    /// Adds both ends of an open path (its end, then its start) unless they are offered already.
    void add(model::Path* path);
    void remove(const model::Path* path);
    /// Paths and groups, recursing into the shapes of groups.
    void add_recursive(model::VisualNode* node);
    void remove_recursive(model::VisualNode* node);
    /// Forgets ends of paths that are gone, closed or outside the composition on the canvas.
    void prune(const model::Composition* composition);
    void clear() { entries.clear(); }

    const std::vector<ExtendPathData>& points() const { return entries; }

private:
    std::vector<ExtendPathData> entries;
};

} // namespace kelvane::gui::tools

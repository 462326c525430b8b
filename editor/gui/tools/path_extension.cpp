#include "editor/gui/tools/path_extension.hpp"

#include <algorithm>

#include "editor/core/model/shapes/group.hpp"

namespace kelvane::gui::tools {

bool ExtendPathData::usable(const model::Composition* composition) const
{
    // Removed shapes stay alive inside their undo command, so a live pointer is not enough:
    // the path must still hang in the composition shown, or its end would be drawn over
    // another one (or another document) and continued unseen.
    return owner && composition && owner->owner() && owner->owner_composition() == composition &&
           !owner->closed.get() && !owner->shape.get().empty();
}

QTransform ExtendPathData::transform() const
{
    return owner->transform_matrix(owner->time());
}

QPointF ExtendPathData::scene_point() const
{
    const math::bezier::Bezier& bezier = owner->shape.get();
    const QPointF& local = at_end ? bezier.back().pos : bezier[0].pos;
    return transform().map(local);
}

math::bezier::Bezier ExtendPathData::scene_bezier() const
{
    math::bezier::Bezier bezier = owner->shape.get().transformed(transform());
    if ( !at_end )
        bezier.reverse();
    return bezier;
}

void PathExtensions::add(model::Path* path)
{
    if ( path->closed.get() )
        return;
    // The window may report a path as selected that the pen has just offered.
    auto offered = [path](const ExtendPathData& entry) { return entry.owner == path; };
    if ( std::any_of(entries.begin(), entries.end(), offered) )
        return;
    entries.push_back({path, true});
    entries.push_back({path, false});
}

void PathExtensions::remove(const model::Path* path)
{
    std::erase_if(entries, [path](const ExtendPathData& entry) { return entry.owner == path; });
}

void PathExtensions::add_recursive(model::VisualNode* node)
{
    if ( auto path = qobject_cast<model::Path*>(node) )
        add(path);
    else if ( auto group = qobject_cast<model::Group*>(node) )
        for ( model::ShapeElement* child : group->shapes )
            add_recursive(child);
}

void PathExtensions::remove_recursive(model::VisualNode* node)
{
    if ( auto path = qobject_cast<model::Path*>(node) )
        remove(path);
    else if ( auto group = qobject_cast<model::Group*>(node) )
        for ( model::ShapeElement* child : group->shapes )
            remove_recursive(child);
}

void PathExtensions::prune(const model::Composition* composition)
{
    std::erase_if(
        entries, [composition](const ExtendPathData& entry) { return !entry.usable(composition); });
}

} // namespace kelvane::gui::tools

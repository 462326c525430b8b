/*
 * Keeps the set of selected path editors and turns mouse movement into node moves. The map records
 * which editors take part, while each editor holds its own selected indices, so the two are filled
 * and cleared together. Dragging shifts the selected nodes of all listed editors and sends the
 * result as one command.
 */
#include <QMouseEvent>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/edit_tool_private.hpp"

namespace kelvane::gui::tools {

using graphics::BezierItem;
using graphics::PointItem;

void EditTool::Private::Selection::add_bezier_item(BezierItem* editor)
{
    // Adding an editor again keeps its drag state and avoids following its destruction twice.
    if ( items.count(editor) )
        return;
    items.emplace(editor, SelectedBezier{editor, QTransform(), QPointF()});
    owner->follow_destruction(editor);
}

void EditTool::Private::Selection::add_bezier_point_item(PointItem* point)
{
    BezierItem* editor = point->parent_editor();
    if ( !editor )
        return;
    add_bezier_item(editor);
    editor->select_index(point->index());
}

void EditTool::Private::Selection::clear()
{
    pressed_point.clear();
    // The indices live in the editors, so they must be cleared while the map still lists them.
    for ( auto& entry : items )
        entry.first->clear_selected_indices();
    items.clear();
}

void EditTool::Private::Selection::drag(const MouseEvent& event, bool commit)
{
    std::vector<model::AnimatableBase*> properties;
    QVariantList before;
    QVariantList after;
    for ( auto& [editor, entry] : items )
    {
        model::AnimatableBase* property = editor->target_property();
        if ( !property )
            continue;
        const math::bezier::Bezier& old_bezier = editor->bezier();
        // The movement is measured in each editor's own coordinates. If to_local halves distances,
        // a mouse step of 10 moves the nodes by 5.
        const QPointF p = entry.to_local.map(event.pos);
        const QPointF delta = p - entry.last_local;
        math::bezier::Bezier moved = old_bezier;
        for ( int index : editor->selected_indices() )
            if ( index >= 0 && index < moved.size() )
                moved[index].translate(delta);
        // Advancing the reference point makes the next event add only its own step instead of the
        // whole distance again.
        entry.last_local = p;
        // The three lists run in parallel: entry i of each belongs to the same editor.
        properties.push_back(property);
        before.push_back(QVariant::fromValue(old_bezier));
        after.push_back(QVariant::fromValue(moved));
    }
    if ( properties.empty() || !event.window || !event.window->document() )
        return;
    event.window->document()->push_command(new command::SetMultipleAnimated(
        QObject::tr("Drag nodes"), properties, before, after, commit));
}

} // namespace kelvane::gui::tools

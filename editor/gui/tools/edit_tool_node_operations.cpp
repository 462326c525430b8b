/*
 * Carries out the edit tool's operations on selected nodes: curving and straightening segments,
 * setting node types, and deleting or dissolving nodes. They begin with selection_document, do
 * nothing without a document, and group their changes in an undo macro. Curving, straightening and
 * retyping change a copy of the path and hand it back through set_bezier. Deleting works on the
 * property behind the editor, because an animated path has nodes in several keyframes, and it may
 * remove the whole path or end the animation when too few nodes would remain.
 */
#include <cmath>

#include <QLineF>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/animation/animated_bezier.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/gui/tools/edit_tool_private.hpp"

namespace kelvane::gui::tools {

using graphics::BezierItem;
using math::bezier::Bezier;

namespace {

// Returns -1 when there is no previous node, which happens at the start of an open path. On a
// closed path of four, index 0 wraps to 3; a closed path of one node yields the node itself.
int previous_index(const Bezier& bezier, int index)
{
    if ( index > 0 )
        return index - 1;
    if ( !bezier.closed() )
        return -1;
    return bezier.size() == 1 ? 0 : bezier.size() - 1;
}

// Returns size() when there is no next node, so callers test the result against the size and not
// against -1. For index 3 of four nodes that is 0 when closed and 4 when open.
int next_index(const Bezier& bezier, int index)
{
    if ( index + 1 < bezier.size() )
        return index + 1;
    return bezier.closed() ? 0 : bezier.size();
}

/// The same point comparison Qt uses: fuzzy per coordinate.
bool absent(const QPointF& tangent, const QPointF& pos)
{
    // A tangent lying on its own node has no length and counts as missing.
    return tangent == pos;
}

/**
 * Applies an edit to a copy of every selected path and hands back the changed ones, all
 * inside one macro that opens with the first change; nothing changed leaves no step.
 */
template <class Items, class Edit>
void edit_changed_paths(const Items& items, model::Document* document, const QString& name,
                        Edit edit)
{
    command::UndoMacroGuard macro(name, document, false);
    for ( const auto& entry : items )
    {
        BezierItem* editor = entry.first;
        const std::set<int>& selected = editor->selected_indices();
        Bezier copy = editor->bezier();
        bool changed = false;
        // The edit call stands left of the || so that it runs for each valid index; the other way
        // round, the first change would short-circuit the rest. Indices outside the path are
        // skipped.
        for ( int index : selected )
            if ( index >= 0 && index < copy.size() )
                changed = edit(copy, index, selected) || changed;
        if ( !changed )
            continue;
        macro.start();
        editor->set_bezier(copy, true);
    }
}

} // namespace

// The document comes from the first selected editor's node and stands for the whole selection.
// Null, for an empty selection or an editor without a node, tells the callers to stop.
model::Document* EditTool::Private::selection_document() const
{
    if ( selection.items.empty() )
        return nullptr;
    model::VisualNode* target = selection.items.begin()->first->target_object();
    return target ? target->document() : nullptr;
}

// Curves segments that have both ends selected. Each node handles only its own side: its tan_in
// towards the previous node and its tan_out towards the next, so a full segment takes shape as
// both of its ends are visited.
void EditTool::selection_curve()
{
    model::Document* document = d->selection_document();
    if ( !document )
        return;
    edit_changed_paths(
        d->selection.items, document, tr("Curve segments"),
        [](Bezier& bezier, int index, const std::set<int>& selected) {
            const int prev = previous_index(bezier, index);
            const int next = next_index(bezier, index);
            math::bezier::Point& point = bezier[index];
            bool made_in = false;
            bool changed = false;
            // Only a missing tangent is filled in, so segments that are already curved keep their
            // shape.
            if ( absent(point.tan_in, point.pos) && prev != -1 && selected.count(prev) )
            {
                // Places the handle a third of the way to the neighbour, which leaves the segment
                // looking straight but gives it a handle to pull. With the node at (90, 0) and the
                // previous one at (0, 0), tan_in becomes (60, 0).
                point.tan_in = point.pos * (2. / 3.) + bezier[prev].pos * (1. / 3.);
                made_in = changed = true;
            }
            if ( absent(point.tan_out, point.pos) && next < bezier.size() && selected.count(next) )
            {
                point.tan_out = point.pos * (2. / 3.) + bezier[next].pos * (1. / 3.);
                changed = true;
                // The node turns smooth only if both tangents were made here. If one existed
                // before, adjusting by type could move a handle the user had placed.
                if ( made_in )
                {
                    point.type = math::bezier::Smooth;
                    point.adjust_handles_from_type();
                }
            }
            return changed;
        });
}

void EditTool::selection_straighten()
{
    model::Document* document = d->selection_document();
    if ( !document )
        return;
    edit_changed_paths(d->selection.items, document, tr("Straighten segments"),
                       [](Bezier& bezier, int index, const std::set<int>& selected) {
                           const int prev = previous_index(bezier, index);
                           const int next = next_index(bezier, index);
                           // Kept by value for the final comparison, so a node that was already a
                           // corner with flat tangents reports no change.
                           const math::bezier::Point before = bezier[index];
                           math::bezier::Point& point = bezier[index];
                           // Only the side facing a selected neighbour is flattened. With nodes 1
                           // and 2 selected on an open path of four, node 1 loses tan_out and node
                           // 2 loses tan_in, while their outer tangents stay.
                           if ( prev != -1 && selected.count(prev) )
                           {
                               point.type = math::bezier::Corner;
                               point.tan_in = point.pos;
                           }
                           if ( next < bezier.size() && selected.count(next) )
                           {
                               point.type = math::bezier::Corner;
                               point.tan_out = point.pos;
                           }
                           return !(point == before);
                       });
}

void EditTool::selection_set_vertex_type(math::bezier::PointType type)
{
    model::Document* document = d->selection_document();
    if ( !document )
        return;
    // One macro around the loop makes the type change on several paths a single undo step.
    command::UndoMacroGuard macro(tr("Set node type"), document);
    for ( const auto& entry : d->selection.items )
    {
        BezierItem* editor = entry.first;
        Bezier copy = editor->bezier();
        for ( int index : editor->selected_indices() )
        {
            if ( index < 0 || index >= copy.size() )
                continue;
            copy[index].type = type;
            // The type alone moves nothing; this brings the handles into line with it.
            copy[index].adjust_handles_from_type();
        }
        editor->set_bezier(copy, true);
    }
}

void EditTool::selection_delete()
{
    d->delete_selection(false);
}

void EditTool::selection_dissolve()
{
    d->delete_selection(true);
}

// Shared by delete and dissolve, which differ in the macro's name and in whether the joined
// segment is reshaped.
void EditTool::Private::delete_selection(bool dissolve)
{
    model::Document* document = selection_document();
    if ( !document )
        return;
    command::UndoMacroGuard macro(
        dissolve ? QObject::tr("Dissolve Nodes") : QObject::tr("Delete Nodes"), document);
    // Removing a whole path destroys its editors, so each is reached through a guard.
    std::vector<QPointer<BezierItem>> editors;
    for ( const auto& entry : selection.items )
        editors.emplace_back(entry.first);
    // The map is keyed by raw editor pointers, and an editor that goes away is erased from it.
    // Emptying it first keeps the loop below from walking a map that changes under it.
    selection.items.clear();
    for ( const auto& editor : editors )
        if ( editor )
            delete_nodes_bezier(editor.data(), dissolve);
    selection.pressed_point.clear();
}

namespace {

// Tells whether removing count nodes would still leave something in at least one keyframe. Without
// keyframes the answer is false.
bool any_keyframe_longer_than(model::AnimatedProperty<Bezier>* property, int count)
{
    for ( int i = 0; i < property->keyframe_count(); i++ )
        if ( property->keyframe(i)->get().size() > count )
            return true;
    return false;
}

/**
 * Reshapes the segment that replaced a dissolved node so that it still passes through the
 * node's old position, at the chord-length parameter.
 */
void reshape_joined_segment(Bezier& joined, const Bezier& before, int dissolved)
{
    if ( joined.empty() )
        return;
    // A smoothed copy of the old node supplies the tangent directions for the new segment at the
    // point it has to pass through.
    math::bezier::Point node = before[dissolved];
    node.type = math::bezier::Smooth;
    node.adjust_handles_from_type();

    // The segment starts at the node before the gap. Dissolving node 2 of a closed five joins old
    // nodes 1 and 3 by segment 1; dissolving node 0 joins the old last and second nodes by the
    // closing segment, number 3 of the four left.
    const int segment_index = dissolved == 0 ? joined.size() - 1 : dissolved - 1;
    const math::bezier::BezierSegment segment = joined.segment(segment_index);
    // Elements 0 and 3 of a segment are its end points. Distances of 30 to the previous node and
    // 10 to the next give a parameter of 30 / 40 = 0.75.
    const double to_prev = QLineF(segment[0], node.pos).length();
    const double to_next = QLineF(segment[3], node.pos).length();
    // A node on top of both neighbours leaves no chord to measure: take the middle.
    const double t = to_prev + to_next > 0 ? to_prev / (to_prev + to_next) : 0.5;

    math::bezier::BezierStruts struts;
    struts.point = node.pos;
    struts.factor = t;
    struts.e1 = node.tan_in;
    struts.e2 = node.tan_out;
    const math::bezier::BezierSegment reshaped =
        math::bezier::cubic_segment_from_struts(segment, struts);
    // If the fit yields an infinite or NaN coordinate, the joined segment stays as the removal
    // left it.
    for ( const QPointF& p : reshaped )
        if ( !std::isfinite(p.x()) || !std::isfinite(p.y()) )
            return;
    joined.set_segment(segment_index, reshaped);
}

} // namespace

// Removes the selected nodes from a shape's path or from a motion path, and with dissolve reshapes
// the gap left by a single node. The selection and the path are copied first, because removal
// changes the path and the reshaping still needs the old node.
void EditTool::Private::delete_nodes_bezier(BezierItem* editor, bool dissolve)
{
    const std::set<int> selected = editor->selected_indices();
    const int k = int(selected.size());
    if ( k == 0 )
        return;
    const Bezier before = editor->bezier();
    const int n = before.size();

    if ( auto shape = editor->target_bezier_property() )
    {
        auto path = qobject_cast<model::Path*>(editor->target_object());
        // At most one node would remain, which is no path, so the whole shape goes. With three
        // nodes and two selected one is left, but if some keyframe holds more than two nodes, the
        // points are removed one by one instead.
        if ( n <= k + 1 && !any_keyframe_longer_than(shape, k) && path )
        {
            // A path not in any list cannot be taken out of one.
            if ( path->owner() && path->owner()->find_index(path) != -1 )
                path->push_command(
                    new command::RemoveObject<model::ShapeElement>(path, path->owner()));
            // The editor may have been destroyed together with its path, so nothing past this
            // point may touch it.
            return;
        }
        shape->remove_points(selected);
    }
    else if ( auto position = editor->target_position_property() )
    {
        // The nodes of a motion path are the keyframes of the position. With one or none left
        // there is no movement, so the animation is cleared and the first unselected keyframe's
        // value is passed on as the one to keep. With keyframes 0 and 2 of three selected, that is
        // the value of keyframe 1. If all are selected, the value stays an invalid QVariant.
        if ( n <= k + 1 )
        {
            QVariant value;
            for ( int i = 0; i < position->keyframe_count(); i++ )
            {
                if ( !selected.count(i) )
                {
                    value = position->keyframe(i)->value();
                    break;
                }
            }
            position->clear_keyframes_undoable(value);
            return;
        }
        position->remove_points(selected);
    }
    else
    {
        return;
    }

    // Only a single node can be dissolved with a reshape; with several selected, dissolving
    // removes them just as deleting does.
    if ( dissolve && k == 1 )
    {
        const int dissolved = *selected.begin();
        Bezier joined = editor->bezier();
        // An end node of an open path leaves no joined segment behind. Of four open nodes, only 1
        // and 2 lead to a reshape.
        if ( before.closed() || (dissolved > 0 && dissolved < n - 1) )
            reshape_joined_segment(joined, before, dissolved);
        editor->set_bezier(joined, true);
    }
    // The old indices would now point at other nodes or past the end of the path.
    editor->clear_selected_indices();
}

} // namespace kelvane::gui::tools

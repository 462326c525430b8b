/*
 * Carries out the window's commands on shapes and layers: creating, duplicating, deleting,
 * reordering, grouping and moving them. The public methods forward to SelectionManager or to the
 * private object, which reads the current shape, the cleaned selection or the current container
 * and returns early when there is nothing to act on. New objects are set up completely before
 * layer_new_impl receives them by move. Changes to existing shapes go through commands, so a
 * command that would do nothing is dropped before it is pushed.
 */
#include "editor/gui/window/kelvane_window_private.hpp"

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/item_models/layer_view.hpp"

namespace kelvane::gui {

namespace {

/// The centre of a composition in floating point: an odd size gives a half unit.
QPointF centre_of(const model::Composition* comp)
{
    return {comp->width.get() * 0.5, comp->height.get() * 0.5};
}

/// Whether moving shape into list would put it inside itself.
bool list_inside(model::ShapeListProperty* list, model::ShapeElement* shape)
{
    // A list whose object is not a document node makes the cast null, and that counts as not
    // inside.
    auto holder = qobject_cast<model::DocumentNode*>(list->object());
    return holder && (holder == shape || holder->is_descendant_of(shape));
}

} // namespace

void KelvaneWindow::layer_new_menu()
{
    // Opens no menu: it adds a plain layer straight away. The menu itself is handed out by
    // create_layer_menu().
    d->layer_new_layer();
}
void KelvaneWindow::layer_delete()
{
    d->layer_delete();
}
void KelvaneWindow::layer_duplicate()
{
    d->layer_duplicate();
}
void KelvaneWindow::copy() const
{
    // The qualifier is needed: a plain copy() would find this method again and recurse without
    // end. The same goes for the three methods below.
    SelectionManager::copy();
}
void KelvaneWindow::cut()
{
    SelectionManager::cut();
}
void KelvaneWindow::paste()
{
    SelectionManager::paste();
}
void KelvaneWindow::delete_selected()
{
    SelectionManager::delete_selected();
}
void KelvaneWindow::duplicate_selection() const
{
    d->duplicate_selection();
}
void KelvaneWindow::layer_top()
{
    d->move_current(command::ReorderCommand::MoveTop);
}
void KelvaneWindow::layer_raise()
{
    d->move_current(command::ReorderCommand::MoveUp);
}
void KelvaneWindow::layer_lower()
{
    d->move_current(command::ReorderCommand::MoveDown);
}
void KelvaneWindow::layer_bottom()
{
    d->move_current(command::ReorderCommand::MoveBottom);
}
void KelvaneWindow::group_shapes()
{
    d->group_shapes();
}
void KelvaneWindow::ungroup_shapes()
{
    d->ungroup_shapes();
}
void KelvaneWindow::move_to()
{
    d->move_to();
}
QMenu* KelvaneWindow::create_layer_menu() const
{
    // Hands out the window's own menu instead of building one, so callers share the same object
    // and its actions.
    return d->menu_new_layer;
}

void KelvaneWindow::Private::layer_new_layer()
{
    if ( !current_document || !comp )
        return;
    // Owned here until the move at the end, so nothing leaks if a step in between throws.
    auto layer = std::make_unique<model::Layer>(current_document.get());
    // The validating setter: a range the layer refuses keeps its default.
    layer->animation->last_frame.set(comp->animation->last_frame.get());
    // Anchor and position get the same point, (960, 540) for a composition of 1920 by 1080.
    // Setting only one of them would shift the layer's content by half the composition.
    layer->transform->anchor_point.set(centre_of(comp));
    layer->transform->position.set(centre_of(comp));
    parent->layer_new_impl(std::move(layer));
}

void KelvaneWindow::Private::layer_new_group()
{
    if ( !current_document || !comp )
        return;
    auto group = std::make_unique<model::Group>(current_document.get());
    // Centred in the same way as a layer, but a group gets no frame range here.
    group->transform->anchor_point.set(centre_of(comp));
    group->transform->position.set(centre_of(comp));
    parent->layer_new_impl(std::move(group));
}

void KelvaneWindow::Private::layer_new_fill()
{
    // No composition is needed, unlike for layers and groups, because no size is read from it.
    if ( !current_document )
        return;
    auto fill = std::make_unique<model::Fill>(current_document.get());
    fill->color.set(parent->current_color());
    parent->layer_new_impl(std::move(fill));
}

void KelvaneWindow::Private::layer_new_stroke()
{
    if ( !current_document )
        return;
    auto stroke = std::make_unique<model::Stroke>(current_document.get());
    stroke->set_pen_style(parent->current_pen_style());
    parent->layer_new_impl(std::move(stroke));
}

void KelvaneWindow::Private::layer_new_comp_action(QAction* action)
{
    if ( !action || !current_document )
        return;
    // The data may hold a composition pointer or a plain QObject pointer. value() gives null for a
    // type it cannot convert, and then the second form is tried.
    QVariant data = action->data();
    auto composition = data.value<model::Composition*>();
    if ( !composition )
        composition = qobject_cast<model::Composition*>(data.value<QObject*>());
    // If neither form yields a composition, the call still goes ahead, with null.
    parent->layer_new_comp(composition);
}

void KelvaneWindow::Private::layer_duplicate()
{
    model::ShapeElement* shape = parent->current_shape();
    if ( !shape )
        return;
    auto command = command::duplicate_shape(shape);
    if ( !command )
        return;
    // Read before release(), which empties the smart pointer: going through command afterwards
    // would dereference null.
    model::ShapeElement* clone = command->object_pointer();
    shape->push_command(command.release());
    parent->set_current_document_node(clone);
}

void KelvaneWindow::Private::layer_delete()
{
    // A locked shape would be skipped by the deletion, leaving an empty step.
    model::ShapeElement* shape = parent->current_shape();
    if ( !shape || shape->docnode_locked_recursive() )
        return;
    // The list holds the current shape alone, whatever else is selected.
    parent->delete_shapes_impl(KelvaneWindow::tr("Delete %1").arg(shape->object_name()), {shape});
}

void KelvaneWindow::Private::move_current(command::ReorderCommand::SpecialPosition position)
{
    model::ShapeElement* shape = parent->current_shape();
    if ( !shape )
        return;
    // Held in a smart pointer because a command without an action is not pushed and has to be
    // freed here.
    auto command = std::make_unique<command::ReorderCommand>(shape, position);
    // Raising the top shape or lowering the bottom one changes nothing: no undo step.
    if ( command->has_action() )
        shape->push_command(command.release());
}

void KelvaneWindow::Private::group_shapes()
{
    if ( !current_document )
        return;
    // A null parent in the result means there is nothing to group, and no command is made.
    command::GroupShapes::Data data =
        command::GroupShapes::collect_shapes(parent->cleaned_selection());
    if ( !data.parent )
        return;
    current_document->push_command(new command::GroupShapes(data));
}

void KelvaneWindow::Private::ungroup_shapes()
{
    if ( !current_document )
        return;
    // Without a current node the composition stands in, so the cast below always has a defined
    // input, null included.
    model::DocumentNode* node = view_document_node ? view_document_node->current_node() : nullptr;
    if ( !node )
        node = comp;

    auto group = qobject_cast<model::Group*>(node);
    if ( !group )
    {
        // The current node is not a group itself, so the one to dissolve is the group that holds
        // the current container. If that list belongs to something else, nothing happens.
        model::ShapeListProperty* list = parent->current_shape_container();
        if ( !list )
            return;
        group = qobject_cast<model::Group*>(list->object());
        if ( !group )
            return;
    }
    current_document->push_command(new command::UngroupShapes(group));
}

void KelvaneWindow::Private::move_to()
{
    if ( !current_document )
        return;
    // Filtered before the dialog opens, so a selection without shapes never brings it up.
    std::vector<model::ShapeElement*> shapes;
    for ( model::VisualNode* node : parent->cleaned_selection() )
        if ( auto shape = qobject_cast<model::ShapeElement*>(node) )
            shapes.push_back(shape);
    if ( shapes.empty() )
        return;

    ShapeParentDialog dialog(&document_node_model, parent);
    // Null means that no target was chosen, and the document stays as it is.
    model::ShapeListProperty* target = dialog.get_shape_parent();
    if ( !target )
        return;

    // Opened by the first shape that moves: moving nothing leaves no empty step.
    command::UndoMacroGuard macro(KelvaneWindow::tr("Move Shapes"), current_document.get(), false);
    for ( model::ShapeElement* shape : shapes )
    {
        // A shape already there stays; one cannot go into itself or its own descendants.
        if ( shape->owner() == target || list_inside(target, shape) )
            continue;
        macro.start();
        // The size is read afresh for each shape, so they are appended in selection order: into a
        // list of 3 the first goes to index 3 and the next to index 4.
        shape->push_command(new command::MoveObject<model::ShapeElement>(shape, shape->owner(),
                                                                         target, target->size()));
    }
}

void KelvaneWindow::Private::duplicate_selection()
{
    if ( !current_document )
        return;
    std::vector<model::VisualNode*> selection = parent->cleaned_selection();
    if ( selection.empty() )
        return;

    // Each duplicate is an undo step of its own.
    std::vector<model::VisualNode*> clones;
    for ( model::VisualNode* node : selection )
    {
        // Selected nodes that are not shapes are passed over and get no clone.
        auto shape = qobject_cast<model::ShapeElement*>(node);
        if ( !shape )
            continue;
        auto command = command::duplicate_shape(shape);
        if ( !command )
            continue;
        // Noted before release() gives the command away, as in layer_duplicate().
        clones.push_back(command->object_pointer());
        current_document->push_command(command.release());
    }
    // The clones replace the old selection, ready for the next command. If nothing was duplicated,
    // the list is empty and so is the new selection.
    scene.user_select(clones, graphics::DocumentScene::Replace);
}

} // namespace kelvane::gui

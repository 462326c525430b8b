// The window's editing commands through a real window: each one undo step with its title,
// undone back to the very document it started from; a command whose precondition fails
// leaves no step.
#include <QAbstractProxyModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "window_edit_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

using test::names;

using test::Nodes;
using WindowEditCommands = test::WindowEditFixture;

// Each creation command makes its new node current, so every trigger below is placed relative to
// the previous result unless the test sets the node itself.
TEST_F(WindowEditCommands, NewElementsGoRightAboveTheCurrentNode)
{
    // Odd sizes make the centre fall on halves, 513 / 2 = 256.5 and 301 / 2 = 150.5, so a centre
    // rounded to integers would fail the checks below.
    comp->width.set(513);
    comp->height.set(301);
    comp->animation->last_frame.set(77);
    auto top = add<model::Rect>(comp->shapes, "top");
    window->set_current_document_node(layer);
    start();

    trigger("action_new_layer");
    auto new_layer = qobject_cast<model::Layer*>(window->current_document_node());
    ASSERT_TRUE(new_layer);
    // The current node was a layer: the new layer goes inside it.
    EXPECT_EQ(new_layer->owner(), &layer->shapes);
    EXPECT_EQ(new_layer->transform->position.get(), QPointF(256.5, 150.5));
    EXPECT_EQ(new_layer->transform->anchor_point.get(), QPointF(256.5, 150.5));
    EXPECT_EQ(new_layer->animation->last_frame.get(), 77);

    // A rect cannot hold shapes, so the group has to land beside it in the composition's list:
    // layer 0, top 1, group 2.
    window->set_current_document_node(top);
    trigger("action_new_group");
    auto group = qobject_cast<model::Group*>(window->current_document_node());
    ASSERT_TRUE(group);
    EXPECT_EQ(comp->shapes.find_index(group), 2);
    EXPECT_EQ(group->transform->position.get(), QPointF(256.5, 150.5));

    // The new group is current here, yet the fill goes beside it at index 3 and not into it. A
    // plain group is treated differently from a layer, which takes the new node inside.
    trigger("action_new_fill");
    auto fill = qobject_cast<model::Fill*>(window->current_document_node());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->color.get(), window->current_color());
    EXPECT_EQ(comp->shapes.find_index(fill), 3);

    trigger("action_new_stroke");
    auto stroke = qobject_cast<model::Stroke*>(window->current_document_node());
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->width.get(), window->current_pen_style().widthF());

    // Called directly, without an action; it accounts for the fifth step after the four triggers
    // above.
    window->layer_new_menu();
    EXPECT_EQ(titles().size(), 5);
    for ( const QString& title : titles() )
        EXPECT_TRUE(title.startsWith("Create ")) << title.toStdString();
    expect_undo_restores();
}

TEST_F(WindowEditCommands, NewCompositionAndALayerShowingIt)
{
    // The first composition's settings are what the new one has to copy, so they are given
    // distinctive values before the command runs.
    comp->width.set(513);
    comp->height.set(301);
    comp->fps.set(25);
    start();

    trigger("action_new_precomp");
    auto& comps = document->assets()->compositions()->values;
    ASSERT_EQ(comps.size(), 2);
    model::Composition* added = comps[1];
    EXPECT_EQ(window->current_composition(), added);
    EXPECT_EQ(added->width.get(), 513);
    EXPECT_EQ(added->fps.get(), 25);
    ASSERT_EQ(added->shapes.size(), 1);
    auto added_layer = qobject_cast<model::Layer*>(added->shapes[0]);
    ASSERT_TRUE(added_layer);
    // Integer centre, where the new layer command keeps the half unit.
    EXPECT_EQ(added_layer->transform->position.get(), QPointF(256, 150));
    // Adding the composition and filling it with its first layer counts as one step, so a single
    // undo takes both away.
    EXPECT_EQ(titles(), QStringList{QString("Create %1").arg(added->object_name())});

    // Back in the first composition, the menu entry of the new one adds a layer showing it.
    window->set_current_composition(comp);
    ASSERT_EQ(window->current_composition(), comp);
    window->set_current_document_node(layer);
    QMenu* menu = window->findChild<QMenu*>("menu_new_comp_layer");
    ASSERT_TRUE(menu);
    // Entries are matched by their text, which has to equal the composition's object name.
    QAction* entry = nullptr;
    for ( QAction* candidate : menu->actions() )
        if ( candidate->text() == added->object_name() )
            entry = candidate;
    ASSERT_TRUE(entry);
    // QAction::trigger() does nothing on a disabled action, so this check separates a disabled
    // entry from one that fails to create the layer.
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    auto precomp = qobject_cast<model::PreCompLayer*>(window->current_document_node());
    ASSERT_TRUE(precomp);
    EXPECT_EQ(precomp->composition.get(), added);
    // The layer takes its size from the composition it shows, which had inherited 513 by 301.
    EXPECT_EQ(precomp->size.get(), QSizeF(513, 301));
    // One step for the composition and one for the layer; switching the current composition or
    // node in between adds none.
    EXPECT_EQ(document->undo_stack().count(), 2);
    expect_undo_restores();
}

TEST_F(WindowEditCommands, DeleteAndDuplicateTheCurrentShape)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    add<model::Rect>(comp->shapes, "b");
    start();

    // Nothing current (the composition is no shape): nothing happens.
    window->set_current_document_node(nullptr);
    // The commands are called as methods here, and each has to return without pushing a step when
    // there is no current shape.
    window->layer_delete();
    window->layer_duplicate();
    window->layer_raise();
    expect_no_step();

    window->set_current_document_node(a);
    window->layer_duplicate();
    // The list goes from layer, a, b to layer, a, clone, b: the clone is inserted at the
    // original's index plus one, pushing b from 2 to 3.
    ASSERT_EQ(comp->shapes.size(), 4);
    EXPECT_EQ(comp->shapes[1], a);
    EXPECT_EQ(comp->shapes[3]->name.get(), "b");
    EXPECT_NE(comp->shapes[2]->name.get(), "a") << "the clone gets a fresh name";
    EXPECT_EQ(window->current_document_node(), comp->shapes[2]);
    // The title carries the clone's name, not the original's.
    EXPECT_EQ(titles(), QStringList{"Duplicate " + comp->shapes[2]->object_name()});

    // A locked shape is not deleted, and leaves no step.
    a->locked.set(true);
    // The duplicate left the clone current, so a has to be chosen again before the delete.
    window->set_current_document_node(a);
    window->layer_delete();
    EXPECT_EQ(document->undo_stack().count(), 1);
    // Setting the property directly pushes no step, so undo would not clear the lock. It is reset
    // by hand so that the final undo can lead back to the starting document.
    a->locked.set(false);

    window->layer_delete();
    EXPECT_EQ(comp->shapes.find_index(a), -1);
    EXPECT_EQ(titles().back(), "Delete a");
    expect_undo_restores();
}

TEST_F(WindowEditCommands, DuplicateTheSelectionOneStepEach)
{
    Nodes shapes;
    for ( const char* name : {"a", "b", "c"} )
        shapes.push_back(add<model::Rect>(comp->shapes, name));
    start();

    window->set_selection(shapes);
    trigger("action_duplicate");
    // Duplicating replaces the selection with the clones, which is what the loop below walks
    // through.
    Nodes selected = window->cleaned_selection();
    ASSERT_EQ(selected.size(), 3u);
    QStringList expected;
    for ( model::VisualNode* node : selected )
    {
        // Each clone stands right above its original.
        auto clone = static_cast<model::ShapeElement*>(node);
        int index = comp->shapes.find_index(clone);
        // Rules out both -1, for a clone missing from the list, and 0, so that index - 1 below is
        // a valid position.
        ASSERT_GT(index, 0);
        // Clones piled up on top would fail here: in layer, a, b, c, a2, b2, c2 the neighbour
        // below b2 is a2, which is no original.
        EXPECT_NE(std::find(shapes.begin(), shapes.end(), comp->shapes[index - 1]), shapes.end());
        expected << "Duplicate " + clone->object_name();
    }
    QStringList steps = titles();
    // Both lists are sorted because the order of the steps need not match the order of the
    // selection; what counts is one title per clone.
    steps.sort();
    expected.sort();
    EXPECT_EQ(steps, expected);
    expect_undo_restores();

    window->set_selection({});
    // The earlier steps are dropped so that the check after the empty selection starts from an
    // empty stack.
    document->undo_stack().clear();
    trigger("action_duplicate");
    expect_no_step();
}

TEST_F(WindowEditCommands, ReorderTheCurrentShape)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    auto b = add<model::Rect>(comp->shapes, "b");
    start();

    // The list is layer, a, b, so b is already at the top and layer at the bottom. A move that
    // would change nothing must not push a step.
    window->set_current_document_node(b);
    trigger("action_raise");
    trigger("action_raise_to_top");
    window->set_current_document_node(layer);
    trigger("action_lower");
    trigger("action_lower_to_bottom");
    expect_no_step();

    window->set_current_document_node(a);
    trigger("action_raise");
    EXPECT_EQ(names(comp->shapes), (QStringList{"layer", "b", "a"}));
    // Goes from index 2 straight to 0, past both other shapes, still as one step.
    trigger("action_lower_to_bottom");
    EXPECT_EQ(names(comp->shapes), (QStringList{"a", "layer", "b"}));
    trigger("action_raise_to_top");
    EXPECT_EQ(names(comp->shapes), (QStringList{"layer", "b", "a"}));
    window->set_current_document_node(layer);
    trigger("action_raise");
    EXPECT_EQ(names(comp->shapes), (QStringList{"b", "layer", "a"}));
    // All four commands share the title form "Move" plus the shape's name, whatever the direction
    // or distance.
    EXPECT_EQ(titles(), (QStringList{"Move a", "Move a", "Move a", "Move layer"}));
    expect_undo_restores();
}

TEST_F(WindowEditCommands, GroupAndUngroup)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    auto b = add<model::Rect>(comp->shapes, "b");
    auto inner = add<model::Rect>(layer->shapes, "inner");
    start();

    window->set_selection({});
    trigger("action_group");
    expect_no_step();

    // Two shapes leave the composition and one group enters, so three entries become two, with the
    // group at index 1 after layer.
    window->set_selection({a, b});
    trigger("action_group");
    EXPECT_EQ(titles(), QStringList{"Group Shapes"});
    ASSERT_EQ(comp->shapes.size(), 2);
    auto group = qobject_cast<model::Group*>(comp->shapes[1]);
    ASSERT_TRUE(group);
    EXPECT_EQ(names(group->shapes), (QStringList{"a", "b"}));

    // Ungroup takes the layers view's current group.
    window->set_current_document_node(group);
    trigger("action_ungroup");
    EXPECT_EQ(titles().back(), "Ungroup Shapes");
    // The children take over the group's position in their own order, and the group itself is
    // gone.
    EXPECT_EQ(names(comp->shapes), (QStringList{"layer", "a", "b"}));

    // With a shape current, its group is dissolved; a shape of the composition has none.
    window->set_current_document_node(a);
    trigger("action_ungroup");
    // The count stays at 2, since a now sits directly in the composition and there is no group to
    // dissolve.
    EXPECT_EQ(document->undo_stack().count(), 2);
    window->set_current_document_node(inner);
    trigger("action_ungroup");
    // The parent of inner is the layer, which is dissolved like any group; inner takes its place
    // at index 0.
    EXPECT_EQ(names(comp->shapes), (QStringList{"inner", "a", "b"}));
    EXPECT_EQ(document->undo_stack().count(), 3);
    expect_undo_restores();
}

// The group stands where its topmost shape stood: a shape that was above them all stays
// above the group, one that was between them ends up below it.
TEST_F(WindowEditCommands, GroupTakesThePlaceOfItsTopmostShape)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    add<model::Rect>(comp->shapes, "between");
    auto b = add<model::Rect>(comp->shapes, "b");
    add<model::Rect>(comp->shapes, "above");
    start();

    window->set_selection({a, b});
    trigger("action_group");
    ASSERT_EQ(titles(), QStringList{"Group Shapes"});
    ASSERT_EQ(comp->shapes.size(), 4);
    // From layer, a, between, b, above the result is layer, between, group, above. The topmost
    // shape b stood at 3, but the removal of a below it shifts the place to 2.
    auto group = qobject_cast<model::Group*>(comp->shapes[2]);
    ASSERT_TRUE(group);
    EXPECT_EQ(names(group->shapes), (QStringList{"a", "b"}));
    EXPECT_EQ(comp->shapes[1]->name.get(), "between");
    EXPECT_EQ(comp->shapes[3]->name.get(), "above");
    expect_undo_restores();
}

/// Answers the shape-parent pickers opened while it lives with the list of node, or
/// cancels them for none.
class ParentAnswer : public test::ModalAnswer<ShapeParentDialog>
{
public:
    // The handler captures both pointers by value, so it does not depend on the constructor's
    // parameters when a dialog opens later.
    ParentAnswer(KelvaneWindow* window, model::DocumentNode* node)
        : ModalAnswer([window, node](ShapeParentDialog* dialog) {
              // A null node gives an invalid index and so a cancel. A node that the picker does
              // not list ends the same way.
              QModelIndex index = node ? find(dialog, window, node) : QModelIndex();
              if ( index.isValid() )
                  QMetaObject::invokeMethod(dialog, "select_and_accept", Q_ARG(QModelIndex, index));
              else
                  dialog->reject();
          })
    {}

private:
    // Depth-first search through the picker's tree, returning an invalid index when nothing
    // matches or when the view or its proxy model is absent.
    static QModelIndex find(ShapeParentDialog* dialog, KelvaneWindow* window,
                            model::DocumentNode* node)
    {
        auto view = dialog->findChild<QTreeView*>("view_document_node");
        auto proxy = view ? qobject_cast<QAbstractProxyModel*>(view->model()) : nullptr;
        // A std::function is used because the lambda has to call itself for the child rows.
        std::function<QModelIndex(const QModelIndex&)> search =
            [&](const QModelIndex& parent) -> QModelIndex {
            for ( int row = 0; proxy && row < proxy->rowCount(parent); row++ )
            {
                QModelIndex index = proxy->index(row, 0, parent);
                // The window's model knows source indexes, so the proxy index is mapped for the
                // comparison; the unmapped one is returned because the dialog's view works on the
                // proxy.
                if ( window->model()->node(proxy->mapToSource(index)) == node )
                    return index;
                if ( QModelIndex inner = search(index); inner.isValid() )
                    return inner;
            }
            return {};
        };
        // The default index stands for the invisible root, so the search begins with the top-level
        // rows.
        return search({});
    }
};

/// Runs Move to from its action, the picker answered by the list of node (none: cancelled).
void move_to(KelvaneWindow* window, model::DocumentNode* node)
{
    // Has to exist before the trigger, because the modal picker opens and must be answered while
    // trigger() is still running.
    ParentAnswer answer(window, node);
    window->findChild<QAction*>("action_move_to")->trigger();
}

TEST_F(WindowEditCommands, MoveToAnotherList)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    auto b = add<model::Rect>(comp->shapes, "b");
    auto group = add<model::Group>(comp->shapes, "group");
    start();

    window->set_selection({a, b});
    // Cancelling the picker has to leave the stack untouched.
    move_to(window, nullptr);
    expect_no_step();

    // Every shape already in the chosen list: no step.
    move_to(window, comp);
    expect_no_step();

    // Already there: nothing moves, and a group cannot go into itself.
    window->set_selection({a, group});
    // The group is both selected and the target, so a alone moves. Its removal from layer, a, b,
    // group shifts the group from index 3 to 2.
    move_to(window, group);
    EXPECT_EQ(names(group->shapes), QStringList{"a"});
    EXPECT_EQ(comp->shapes.find_index(group), 2);
    EXPECT_EQ(titles(), QStringList{"Move Shapes"});

    window->set_selection({b});
    move_to(window, layer);
    EXPECT_EQ(names(layer->shapes), QStringList{"b"});
    EXPECT_EQ(document->undo_stack().count(), 2);
    expect_undo_restores();
}

TEST_F(WindowEditCommands, CutPasteAndDelete)
{
    auto a = add<model::Rect>(comp->shapes, "a");
    auto b = add<model::Rect>(comp->shapes, "b");
    start();

    window->set_selection({a, b});
    trigger("action_cut");
    EXPECT_EQ(names(comp->shapes), QStringList{"layer"});
    EXPECT_EQ(titles(), QStringList{"Cut"});

    // With no current node the paste goes to the composition's own list, giving layer plus two
    // shapes.
    window->set_current_document_node(nullptr);
    trigger("action_paste");
    EXPECT_EQ(titles().back(), "Paste");
    EXPECT_EQ(comp->shapes.size(), 3);
    // The pasted shapes become the selection, and the delete below relies on that to remove
    // exactly them.
    EXPECT_EQ(window->cleaned_selection().size(), 2u);

    trigger("action_delete");
    EXPECT_EQ(titles().back(), "Delete");
    EXPECT_EQ(names(comp->shapes), QStringList{"layer"});
    expect_undo_restores();
}

TEST_F(WindowEditCommands, ModifierEntriesOfTheNewLayerMenu)
{
    QMenu* menu = window->create_layer_menu();
    ASSERT_TRUE(menu);
    // The order of the rows matters: they are compared by position with the last six actions of
    // the menu.
    const struct
    {
        const char* name;
        const char* text;
    } entries[] = {
        {"action_new_repeater", "Repeater"},
        {"action_new_trim", "Trim Path"},
        {"action_new_inflatedeflate", "Inflate and Deflate"},
        {"action_new_roundcorners", "Round Corners"},
        {"action_new_offsetpath", "Offset Path"},
        {"action_new_zigzag", "Zig Zag"},
    };
    auto entry_named = [menu](const char* name) -> QAction* {
        for ( QAction* candidate : menu->actions() )
            if ( candidate->objectName() == name )
                return candidate;
        return nullptr;
    };
    // A missing entry is silently skipped here; the checks on the current node or the lists
    // afterwards are what fail.
    auto trigger_entry = [&](const char* name) {
        if ( QAction* found = entry_named(name) )
            found->trigger();
    };

    // The six entries close the menu, in this order.
    QList<QAction*> actions = menu->actions();
    // Keeps size - 6 + i from going negative; i = 0 is the sixth action from the end and i = 5 the
    // last.
    ASSERT_GE(actions.size(), 6);
    for ( int i = 0; i < 6; i++ )
    {
        QAction* found = actions[actions.size() - 6 + i];
        EXPECT_EQ(found->objectName(), entries[i].name);
        EXPECT_EQ(found->text(), entries[i].text);
        // The name lookup returns the first match, so this also shows that no earlier action in
        // the menu uses the same object name.
        EXPECT_EQ(found, entry_named(entries[i].name));
    }

    auto group = add<model::Group>(comp->shapes, "group");
    auto a = add<model::Rect>(group->shapes, "a");
    add<model::Rect>(group->shapes, "b");
    start();

    // Right after the current shape, in its own group.
    window->set_current_document_node(a);
    trigger_entry("action_new_trim");
    auto trim = qobject_cast<model::Trim*>(window->current_document_node());
    ASSERT_TRUE(trim);
    // The group's list becomes a, trim, b, so the modifier stands between its shape and the next
    // one.
    EXPECT_EQ(group->shapes.find_index(trim), 1);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_EQ(titles()[0], "Create " + trim->object_name());
    document->undo_stack().undo();
    EXPECT_EQ(group->shapes.size(), 2);
    // Clears the undone trim step, leaving the document as it started and letting the final count
    // cover just the three zig zags.
    document->undo_stack().clear();

    // No current node: the composition's top; a layer: inside it; a plain group: beside it.
    window->set_current_document_node(nullptr);
    trigger_entry("action_new_zigzag");
    EXPECT_TRUE(qobject_cast<model::ZigZag*>(comp->shapes[comp->shapes.size() - 1]));
    window->set_current_document_node(layer);
    trigger_entry("action_new_zigzag");
    ASSERT_EQ(layer->shapes.size(), 1);
    EXPECT_TRUE(qobject_cast<model::ZigZag*>(layer->shapes[0]));
    // The same rule as for new fills: a layer takes the new node inside, while a plain group gets
    // it as its next sibling.
    window->set_current_document_node(group);
    trigger_entry("action_new_zigzag");
    EXPECT_TRUE(qobject_cast<model::ZigZag*>(comp->shapes[comp->shapes.find_index(group) + 1]));
    EXPECT_EQ(document->undo_stack().count(), 3);
    expect_undo_restores();
}

} // namespace

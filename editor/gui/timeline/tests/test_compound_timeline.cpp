// The timeline dock over a real document: context menus over real marks and rows, the
// keyframe menu's presets and clipboard, eye and lock clicks, and the layer-parent drag.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/node_row_selection.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/item_models/row_selection.hpp"
#include "editor/gui/timeline/animatable_item.hpp"
#include "editor/gui/timeline/animated_property_menu.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/timeline/timeline_treeview.hpp"
#include "editor/gui/timeline/timeline_widget.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using Descriptive = model::KeyframeTransition::Descriptive;

namespace {

// Finds an action by its text among the menu's own entries. The count goes down only on a matching
// text, because && stops at the first false part. The keyframe menu has the same preset names for
// the arriving and the leaving side, so "Fast" with 1 passes over the arriving one and returns the
// leaving one. It returns null when there are too few matches, so a caller that triggers the
// result at once relies on the entry being there.
QAction* find_action(QMenu* menu, const QString& text, int occurrence = 0)
{
    for ( QAction* action : menu->actions() )
        if ( action->text() == text && occurrence-- == 0 )
            return action;
    return nullptr;
}

// Shows a real dock over two layers, the first with a fill inside, and with keyframes on the
// opacity of both that layer and the fill. The tests aim at rows and marks by pixel position, so
// the widget is sized, shown and expanded before any of them runs. The helpers turn model objects
// into such positions.
class Dock : public testing::Test
{
protected:
    Dock()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(60);
        first = add_layer("first");
        second = add_layer("second");
        auto owned_fill = std::make_unique<model::Fill>(&document);
        fill = owned_fill.get();
        first->shapes.insert(std::move(owned_fill));
        // The transition between two keyframes is stored on the earlier one: Fast is how the curve
        // leaves frame 10, Ease is how it arrives at frame 30. The preset tests read both sides
        // back.
        first->opacity.set_keyframe(10, 0.f)->set_transition(
            model::KeyframeTransition(Descriptive::Fast, Descriptive::Ease));
        first->opacity.set_keyframe(30, 1.f);
        fill->opacity.set_keyframe(20, 0.5f);

        widget.resize(1100, 700);
        widget.set_document(&document);
        widget.set_composition(comp);
        widget.show();
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        expand_all(QModelIndex());
        widget.reset_view();
        QGuiApplication::clipboard()->clear();
    }

    // insert() gives the node back as its base type, so it is cast to the layer it was made as.
    // The composition owns it.
    model::Layer* add_layer(const char* name)
    {
        auto layer = std::make_unique<model::Layer>(&document);
        layer->name.set(QString::fromLatin1(name));
        return static_cast<model::Layer*>(comp->shapes.insert(std::move(layer)));
    }

    // Opens each row before counting its children, because a row's children may only be made when
    // it opens. With the order turned round, the recursion could stop at a row that still looks
    // empty.
    void expand_all(const QModelIndex& parent)
    {
        auto filter = widget.filtered_model();
        for ( int row = 0; row < filter->rowCount(parent); row++ )
        {
            QModelIndex index = filter->index(row, 0, parent);
            widget.tree()->expand(index);
            expand_all(index);
        }
    }

    // Lines are looked up by the internal id of the raw model's index, not by row number, so the
    // filter and the order of rows play no part. The cast is unchecked: the property must be an
    // animatable one with a line, and the index must be that of an existing keyframe.
    timeline::KeyframeSplitItem* mark(model::AnimatableBase* property, int index)
    {
        auto line =
            widget.timeline()->line(widget.raw_model()->property_index(property).internalId());
        return static_cast<timeline::AnimatableItem*>(line)->keyframe_items()[index];
    }

    /// A point of the dock over a keyframe mark.
    QPoint over(timeline::KeyframeSplitItem* item)
    {
        // Goes from the scene to the timeline's viewport, then through screen coordinates to the
        // dock, since prepare_context_menu() takes a point of the dock itself.
        QPoint in_view = widget.timeline()->mapFromScene(item->scenePos());
        return widget.mapFromGlobal(widget.timeline()->viewport()->mapToGlobal(in_view));
    }

    /// The centre of a cell of the tree, in the tree viewport's coordinates.
    QPoint cell(model::Object* object, int column)
    {
        // The column is chosen on the raw model and the index mapped afterwards, because the tree
        // shows the filtered model and visualRect() only understands that model's indexes. The row
        // must be visible, or the rectangle is empty.
        QModelIndex raw = widget.raw_model()->object_index(object).siblingAtColumn(column);
        return widget.tree()->visualRect(widget.filtered_model()->mapFromSource(raw)).center();
    }

    QPoint tree_to_dock(QPoint pos)
    {
        return widget.mapFromGlobal(widget.tree()->viewport()->mapToGlobal(pos));
    }

    // Declared before the widget, so the document is destroyed after the widget that shows it.
    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* first = nullptr;
    model::Layer* second = nullptr;
    model::Fill* fill = nullptr;
    CompoundTimelineWidget widget;
};

TEST_F(Dock, KeyframeMenuPresetsFollowTheClickedKeyframe)
{
    QMenu* menu = widget.prepare_context_menu(over(mark(&first->opacity, 0)));
    ASSERT_EQ(menu, widget.keyframe_menu());
    // Occurrence 0 is the arriving half of the menu and 1 the leaving half. Nothing arrives at the
    // first keyframe, so its arriving Hold is off, while its leaving side shows the fixture's
    // Fast.
    QAction* enter_hold = find_action(menu, "Hold", 0);
    QAction* exit_fast = find_action(menu, "Fast", 1);
    ASSERT_TRUE(enter_hold && exit_fast);
    EXPECT_FALSE(enter_hold->isEnabled());
    EXPECT_TRUE(exit_fast->isChecked());

    // For the second keyframe the arriving side is read from the first one's transition. Its Ease
    // appears as "Ease Out", since the preset is named by side.
    menu = widget.prepare_context_menu(over(mark(&first->opacity, 1)));
    ASSERT_EQ(menu, widget.keyframe_menu());
    EXPECT_TRUE(find_action(menu, "Hold", 0)->isEnabled());
    EXPECT_TRUE(find_action(menu, "Ease Out")->isChecked());

    // "Ease In" leaving the second keyframe changes only its leaving side.
    model::KeyframeTransition before = first->opacity.keyframe(1)->transition();
    find_action(menu, "Ease In")->trigger();
    model::KeyframeTransition after = first->opacity.keyframe(1)->transition();
    EXPECT_EQ(after.before_descriptive(), Descriptive::Ease);
    // Compares the handle's point and not just its preset name, so that even a small shift of the
    // other side would be noticed.
    EXPECT_EQ(after.after(), before.after());
    ASSERT_EQ(document.undo_stack().count(), 1);
    EXPECT_EQ(document.undo_stack().text(0), "Update keyframe transition");

    // "Linear" arriving from the first keyframe changes only the first one's arriving side.
    find_action(menu, "Linear", 0)->trigger();
    EXPECT_EQ(first->opacity.keyframe(0)->transition().after_descriptive(), Descriptive::Linear);
    // Fast comes from the fixture and has to survive an edit of the other handle in the same
    // transition.
    EXPECT_EQ(first->opacity.keyframe(0)->transition().before_descriptive(), Descriptive::Fast);
}

TEST_F(Dock, CopyAndPasteThroughTheClipboard)
{
    QMenu* menu = widget.prepare_context_menu(over(mark(&first->opacity, 1)));
    ASSERT_EQ(menu, widget.keyframe_menu());
    find_action(menu, "Copy Keyframe")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(keyframe_mime_type));

    // The paste below goes to this time, 40, and not to the clicked mark's time, 20. The pasted
    // keyframe therefore comes second, with the value 1 copied from the layer's keyframe at 30.
    document.set_current_time(40);
    menu = widget.prepare_context_menu(over(mark(&fill->opacity, 0)));
    ASSERT_EQ(menu, widget.keyframe_menu());
    QAction* paste = find_action(menu, "Paste Keyframe");
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    ASSERT_EQ(fill->opacity.keyframe_count(), 2);
    EXPECT_EQ(fill->opacity.keyframe(1)->time(), 40);
    EXPECT_FLOAT_EQ(fill->opacity.keyframe(1)->value().toFloat(), 1.f);

    find_action(menu, "Remove Keyframe")->trigger();
    EXPECT_EQ(fill->opacity.keyframe_count(), 1);
    // The paste and the removal make one undo entry each. Copying changes only the clipboard and
    // adds none.
    EXPECT_EQ(document.undo_stack().count(), 2);
}

TEST_F(Dock, MenusByWhatIsUnderThePointer)
{
    // An animated property's line away from its marks: the property menu.
    auto line =
        widget.timeline()->line(widget.raw_model()->property_index(&first->opacity).internalId());
    // Takes a point in the line's own coordinates, halfway down the row and clear of the marks at
    // 10 and 30. A point on a mark would bring up the keyframe menu instead.
    QPoint away =
        widget.timeline()->mapFromScene(line->mapToScene(QPointF(50, line->row_height() / 2.)));
    QPoint dock_away = widget.mapFromGlobal(widget.timeline()->viewport()->mapToGlobal(away));
    EXPECT_EQ(widget.prepare_context_menu(dock_away), widget.property_menu());
    // The menu must also have been set to the line under the pointer, or its actions would work on
    // whichever property it held before.
    EXPECT_EQ(widget.property_menu()->property(), &first->opacity);

    // A plain property's tree row: nothing.
    QModelIndex render =
        widget.filtered_model()->mapFromSource(widget.raw_model()->property_index(&first->render));
    // The filter may leave this property out. Its mapped index is then invalid and there is no row
    // to point at, so the check is passed over.
    if ( render.isValid() )
    {
        EXPECT_EQ(
            widget.prepare_context_menu(tree_to_dock(widget.tree()->visualRect(render).center())),
            nullptr);
    }
    // A node's row: no keyframe or property menu (the node menu is the caller's).
    EXPECT_EQ(widget.prepare_context_menu(tree_to_dock(cell(first, 0))), nullptr);
}

TEST_F(Dock, EyeAndLockClicksAreNotUndoable)
{
    // The click is sent to the viewport, as that is the widget in which an item view receives its
    // mouse events, and cell() gives its point in the same coordinates.
    QTest::mouseClick(widget.tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell(second, item_models::PropertyModelFull::ColumnVisible));
    EXPECT_FALSE(second->visible.get());
    QTest::mouseClick(widget.tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell(second, item_models::PropertyModelFull::ColumnLocked));
    EXPECT_TRUE(second->locked.get());
    // Both flags have changed by now, yet the stack is empty: showing and locking from the tree
    // bypass undo.
    EXPECT_EQ(document.undo_stack().count(), 0);
}

TEST_F(Dock, TreeAndTimelineStayInStep)
{
    QModelIndex raw = widget.raw_model()->object_index(first);
    QModelIndex index = widget.filtered_model()->mapFromSource(raw);
    timeline::LineItem* line = widget.timeline()->line(raw.internalId());
    ASSERT_TRUE(line && line->is_expanded());
    int rows = widget.timeline()->root_line()->visible_rows();
    // visible_rows() counts the line itself, so one is taken off to get the rows that closing it
    // hides. If the layer's line covered 5 rows, closing it would take 4 from the root's count.
    int below = line->visible_rows() - 1;
    // Without a row below the layer, the comparisons that follow would hold even if collapsing did
    // nothing.
    ASSERT_GT(below, 0);
    widget.tree()->collapse(index);
    EXPECT_FALSE(line->is_expanded());
    EXPECT_EQ(widget.timeline()->root_line()->visible_rows(), rows - below);
    widget.tree()->expand(index);
    EXPECT_EQ(widget.timeline()->root_line()->visible_rows(), rows);

    // Selection from outside reaches both panes.
    widget.select({second}, {});
    QModelIndex second_index =
        widget.filtered_model()->mapFromSource(widget.raw_model()->object_index(second));
    EXPECT_TRUE(
        widget.tree()->selectionModel()->isRowSelected(second_index.row(), second_index.parent()));
    EXPECT_TRUE(widget.timeline()->line(second_index.internalId())->isSelected());

    // A clicked line makes its node current.
    QSignalSpy current(&widget, &CompoundTimelineWidget::current_node_changed);
    widget.timeline()
        ->line(widget.raw_model()->property_index(&fill->opacity).internalId())
        ->click_selected(true, true);
    ASSERT_FALSE(current.empty());
    // The clicked line is that of a property, and the node reported is the fill the property
    // belongs to.
    EXPECT_EQ(current.last()[0].value<model::VisualNode*>(), fill);
    EXPECT_EQ(widget.current_node(), fill);
}

TEST_F(Dock, LayerParentDrag)
{
    QWidget* viewport = widget.tree()->viewport();
    // The drag starts in the first layer's value cell and ends on the second layer's name cell.
    // Both points are measured once and used for the whole test, so the rows must stay where they
    // are.
    QPoint from = cell(first, item_models::PropertyModelFull::ColumnValue);
    QPoint to = cell(second, item_models::PropertyModelFull::ColumnName);

    // A short press and release is a click.
    QSignalSpy selection(&widget, &CompoundTimelineWidget::selection_changed);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // A move of one pixel is too short to count as a drag, so the row is selected and the parent
    // is left alone.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(1, 0));
    EXPECT_EQ(first->parent.get(), nullptr);
    ASSERT_FALSE(selection.empty());
    auto selected = selection.last()[0].value<std::vector<model::VisualNode*>>();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected[0], first);

    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The move between press and release is what turns the press into a drag. The release on the
    // second layer then makes it the parent, in a single undo entry.
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(first->parent.get(), second);
    EXPECT_EQ(document.undo_stack().count(), 1);

    // Released where no layer can be the parent: the parent goes.
    QPoint nowhere = cell(fill, item_models::PropertyModelFull::ColumnName);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, nowhere);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, nowhere);
    EXPECT_EQ(first->parent.get(), nullptr);
}

/// A tree of one top-level row holding groups of one child each, counting the parents asked.
class CountingTree : public QStandardItemModel
{
public:
    // The column count is set on the top level, which is where the header gets its four sections,
    // while the rows below hold one item each. Items pass to their parent item, and the top one to
    // the model, so nothing is deleted here.
    explicit CountingTree(int groups)
    {
        setColumnCount(columns);
        auto top = new QStandardItem(QStringLiteral("composition"));
        for ( int group = 0; group < groups; group++ )
        {
            auto item = new QStandardItem(QStringLiteral("group %1").arg(group));
            item->appendRow(new QStandardItem(QStringLiteral("shape")));
            top->appendRow(item);
        }
        appendRow(top);
    }

    using QStandardItemModel::parent;
    // Counts each request before passing it on. The counter is mutable because this method is
    // const. The using line above keeps the parent() overload without arguments visible, which
    // this override would otherwise hide.
    QModelIndex parent(const QModelIndex& child) const override
    {
        parents_asked++;
        return QStandardItemModel::parent(child);
    }

    static constexpr int columns = 4;
    mutable int parents_asked = 0;
};

TEST(TimelineTree, HeaderAsksOnlyTheTopLevelPartOfAScatteredSelection)
{
    CountingTree model(2000);
    TimelineTreeview tree;
    tree.setModel(&model);
    tree.resize(600, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    const QModelIndex top = model.index(0, 0);
    // Only the top row is opened. The groups stay closed, so the selected shapes are not on show.
    tree.expand(top);

    // Each group's child under its own parent: one range a row.
    std::vector<QModelIndex> shapes;
    for ( int group = 0; group < model.rowCount(top); group++ )
        shapes.push_back(model.index(0, 0, model.index(group, 0, top)));
    item_models::change_selected_rows(tree.selectionModel(), shapes, {});
    // Checks the premise of the test: a selection range cannot span two parents, so 2000 shapes
    // need at least 2000 ranges. With fewer ranges the low count below would prove nothing.
    ASSERT_GE(tree.selectionModel()->selection().size(), 2000);

    struct Case
    {
        const char* name;
        bool top_selected;
    };
    // The steps run in this order on one growing selection: the second adds the top row while all
    // the shapes stay selected.
    for ( const Case& step : {Case{"shapes only", false}, Case{"with the top row", true}} )
    {
        SCOPED_TRACE(step.name);
        if ( step.top_selected )
            item_models::change_selected_rows(tree.selectionModel(), {top}, {});
        // The header has a selection model of its own. It may hold less than the tree's, but at
        // the root it must give the same answers for every column, since those decide how the
        // sections are painted.
        QItemSelectionModel* header_selection = tree.header()->selectionModel();
        ASSERT_TRUE(header_selection);
        for ( int column = 0; column < CountingTree::columns; column++ )
        {
            EXPECT_EQ(header_selection->isColumnSelected(column, tree.rootIndex()),
                      tree.selectionModel()->isColumnSelected(column, tree.rootIndex()));
            EXPECT_EQ(header_selection->columnIntersectsSelection(column, tree.rootIndex()),
                      tree.selectionModel()->columnIntersectsSelection(column, tree.rootIndex()));
        }
        // There is a single top-level row, so a column counts as wholly selected at the root
        // exactly when that row is. The shapes lie deeper and do not matter here.
        EXPECT_EQ(header_selection->isColumnSelected(0, tree.rootIndex()), step.top_selected);

        // The rows' paint the change asked for comes first: only the header's is counted.
        tree.repaint();
        model.parents_asked = 0;
        // repaint() paints before it returns, so the count is complete at the check. One request
        // for each range and column would come to 2000 times 4, or 8000, far above the limit of
        // 100.
        tree.header()->viewport()->repaint();
        // Asking each range of the tree's selection would ask a parent per range and column.
        EXPECT_LT(model.parents_asked, 100);
    }

    // Rows the selection gives up leave the header's too.
    item_models::change_selected_rows(tree.selectionModel(), {}, {top});
    EXPECT_FALSE(tree.header()->selectionModel()->isColumnSelected(0, tree.rootIndex()));
}

// A rubber band takes every group and the shape inside it: the shapes' rows, below closed
// group rows, are neither made nor selected until a group opens.
TEST(TimelineTree, ShapesBelowAClosedGroupAreSelectedWhenItOpens)
{
    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    auto layer =
        static_cast<model::Layer*>(comp->shapes.insert(std::make_unique<model::Layer>(&document)));
    // Groups stand at even places and the rectangle inside each at the next odd one: nodes[2] is
    // the second group and nodes[3] its shape. The checks below rely on this order.
    std::vector<model::VisualNode*> nodes;
    for ( int i = 0; i < 3; i++ )
    {
        auto group = static_cast<model::Group*>(
            layer->shapes.insert(std::make_unique<model::Group>(&document)));
        nodes.push_back(group);
        nodes.push_back(group->shapes.insert(std::make_unique<model::Rect>(&document)));
    }
    CompoundTimelineWidget widget;
    widget.resize(1100, 700);
    widget.set_document(&document);
    widget.set_composition(comp);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Looks the index up afresh at each call, because rows are made as groups open and an index
    // kept from earlier could be out of date.
    auto row = [&widget](model::DocumentNode* node) {
        return widget.filtered_model()->mapFromSource(widget.raw_model()->node_index(node));
    };
    // Opens the way down to the groups but not the groups themselves, so their rows exist while
    // those of the rectangles do not.
    widget.tree()->expand(row(comp));
    widget.tree()->expand(row(layer));

    // The window selects them: it hears nothing back, now or when their rows show.
    QSignalSpy told(&widget, &CompoundTimelineWidget::selection_changed);
    widget.select(nodes, {});
    EXPECT_EQ(told.count(), 0);
    // The tree's selection model has to be this class: it remembers selected nodes that have no
    // row yet, which a plain selection model cannot do as it works on indexes.
    auto selection = dynamic_cast<item_models::NodeRowSelection*>(widget.tree()->selectionModel());
    ASSERT_NE(selection, nullptr);
    QItemSelectionModel* tree_selection = widget.tree()->selectionModel();
    // Goes in steps of two: the group at i has a row and is selected at once, while the shape at i
    // + 1 can only wait.
    for ( std::size_t i = 0; i < nodes.size(); i += 2 )
    {
        EXPECT_TRUE(tree_selection->isSelected(row(nodes[i])));
        EXPECT_TRUE(selection->waiting(nodes[i + 1]));
    }
    // The groups' rows stay unfilled: their properties and shapes have no rows yet.
    EXPECT_FALSE(widget.raw_model()->has_row(nodes[1]));
    // The groups lie side by side: one range holds them all.
    EXPECT_EQ(tree_selection->selection().size(), 1);

    // Opening the second group makes the row for nodes[3], which goes from waiting to selected.
    // nodes[1] sits in the first group, still closed, and keeps waiting. No signal goes out, as
    // the window already knows of this selection.
    widget.tree()->expand(row(nodes[2]));
    EXPECT_TRUE(tree_selection->isSelected(row(nodes[3])));
    EXPECT_TRUE(selection->waiting(nodes[1]));
    EXPECT_EQ(told.count(), 0);

    // Deselected while waiting, a shape is not selected when its group opens.
    widget.select({}, {nodes[5]});
    widget.tree()->expand(row(nodes[4]));
    EXPECT_FALSE(tree_selection->isSelected(row(nodes[5])));
    EXPECT_EQ(told.count(), 0);

    // The lines keep to the rows through changes that take nodes away and bring them back:
    // the open group's shows its rectangle's line, the closed group's hides it.
    auto line = [&widget](model::VisualNode* node) {
        // Lines are found through the raw model's id, so a node whose row has not been made cannot
        // be looked up this way. The nodes used below all have rows, since their groups have been
        // opened once.
        return widget.timeline()->line(widget.raw_model()->node_index(node).internalId());
    };
    // Leaves the second group open and the third closed, with the rows of both already made, so
    // the two cases can be compared.
    widget.tree()->collapse(row(nodes[4]));
    widget.select({}, nodes);
    // The selection was emptied just above, so exactly these three are selected now. nodes[5] is
    // left out, and its line has to stay hidden even though its group is selected.
    widget.select({nodes[2], nodes[3], nodes[4]}, {});
    for ( model::VisualNode* node : {nodes[2], nodes[3], nodes[4], nodes[5]} )
        ASSERT_NE(line(node), nullptr);
    EXPECT_TRUE(line(nodes[3])->isVisible());
    EXPECT_TRUE(line(nodes[3])->isSelected());
    EXPECT_FALSE(line(nodes[5])->isVisible());
    // Only the highlight goes. Whether a line is visible follows from its group being open, not
    // from the selection.
    widget.select({}, {nodes[3], nodes[4]});
    EXPECT_TRUE(line(nodes[3])->isVisible());
    EXPECT_FALSE(line(nodes[3])->isSelected());
    EXPECT_FALSE(line(nodes[4])->isSelected());
    EXPECT_FALSE(line(nodes[5])->isVisible());
}

} // namespace

TEST_F(Dock, CompositionTabsSwitchAndFollow)
{
    // Found by object name, so this test depends on the name as well as on the type.
    auto tab_bar = widget.findChild<CompositionTabBar*>(QStringLiteral("tab_bar"));
    ASSERT_TRUE(tab_bar);
    EXPECT_EQ(tab_bar->count(), 1);
    // The composition is added to the document and the dock is not told, so the second tab shows
    // that the bar follows the document by itself.
    model::Composition* other = document.assets()->add_comp_no_undo();
    other->name.set(QStringLiteral("Other"));
    ASSERT_EQ(tab_bar->count(), 2);

    std::vector<model::Composition*> switched;
    QObject::connect(
        &widget, &CompoundTimelineWidget::switch_composition, &widget,
        [&switched](model::Composition* composition, int) { switched.push_back(composition); });
    // The window telling the dock which composition is shown selects its tab quietly.
    widget.set_composition(other);
    EXPECT_EQ(tab_bar->currentIndex(), 1);
    EXPECT_TRUE(switched.empty());
    // The user picking a tab is passed on.
    QTest::mouseClick(tab_bar, Qt::LeftButton, {}, tab_bar->tabRect(0).center());
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0], comp);
}

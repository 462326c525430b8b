// The timeline widget over a real document, its property model and composition filter,
// driven through real mouse, key and wheel events.
#include <functional>

#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/timeline/animatable_item.hpp"
#include "editor/gui/timeline/animation_container_item.hpp"
#include "editor/gui/timeline/stretchable_time_item.hpp"
#include "editor/gui/timeline/timeline_widget.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

// Runs a timeline widget over a live document, a property model, a composition filter and a tree
// view, and checks its lines, keyframe marks, range bars, navigation and undo steps. The raw model
// supplies the ids by which lines are found, the filter decides which rows there are and in what
// order, and the tree holds which of them are open. Tree and widget are not connected here, so a
// test that opens a shown row tells both. Lines are made late, when rows are shown or asked for,
// so several tests count the items in the scene instead of asking the widget. Drags and clicks go
// through the viewport as mouse events.
void expand_all(timeline::LineItem* line)
{
    line->expand();
    // Rows of a long list whose lines are not made yet are closed.
    for ( int i = 0; i < line->row_count(); i++ )
        if ( line->row(i) )
            expand_all(line->row(i));
}

// The layer's opacity has keyframes at 10 and 30 and the rect's rounded one at 10, so two rows
// hold a mark at the same frame and can be dragged together.
class Timeline : public testing::Test
{
protected:
    Timeline()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(60);
        auto owned = std::make_unique<model::Layer>(&document);
        layer = owned.get();
        comp->shapes.insert(std::move(owned));
        auto owned_rect = std::make_unique<model::Rect>(&document);
        rect = owned_rect.get();
        layer->shapes.insert(std::move(owned_rect));
        layer->opacity.set_keyframe(10, 0.f);
        layer->opacity.set_keyframe(30, 1.f);
        rect->rounded.set_keyframe(10, 0.f);

        // Each model is linked to its source before the next one takes it; the widget gets the
        // filter, the raw model and the tree together.
        raw.set_document(&document);
        filter.setSourceModel(&raw);
        tree.setModel(&filter);
        widget.resize(640, 480);
        widget.set_model(&filter, &raw, &tree);
        widget.set_document(&document);
        filter.set_composition(comp);
        widget.reset_view();
    }

    timeline::AnimatableItem* row_of(model::AnimatableBase* property)
    {
        // Null when the property's row has no line, and also when its line is not one for an
        // animated property.
        auto line = widget.line(raw.property_index(property).internalId());
        return dynamic_cast<timeline::AnimatableItem*>(line);
    }

    QPoint viewport_pos(QGraphicsItem* item) { return widget.mapFromScene(item->scenePos()); }

    int lines_in_scene() const
    {
        // Recognises lines by their range of item types, so marks and bars do not count but the
        // root line does. Asking widget.line() instead could make the very lines being counted.
        int count = 0;
        for ( QGraphicsItem* item : widget.scene()->items() )
            count += item->type() >= timeline::LineItem::Type &&
                     item->type() <= timeline::ObjectListLineItem::Type;
        return count;
    }

    /// Opens the rows down to the object's, in the tree and in the timeline, as the dock
    /// passes the tree's expansion on; gives the object's index.
    QModelIndex expand_to(model::Object* object)
    {
        std::vector<QModelIndex> path;
        for ( QModelIndex i = filter.mapFromSource(raw.object_index(object)); i.isValid();
              i = i.parent() )
            path.insert(path.begin(), i);
        // Goes from the outermost row inwards, since a row can have a line only once its parent is
        // open. The tree is told first because the widget reads the state of newly shown rows from
        // it.
        for ( const QModelIndex& index : path )
        {
            tree.expand(index);
            widget.expand(index);
        }
        return path.back();
    }

    // The document comes first and the widget last, so on destruction the widget goes before the
    // tree, the models and the document it refers to.
    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Rect* rect = nullptr;
    item_models::PropertyModelFull raw;
    item_models::CompFilterModel filter;
    QTreeView tree;
    TimelineWidget widget;
};

TEST_F(Timeline, LinesMirrorTheFilteredModel)
{
    EXPECT_EQ(widget.start_frame(), 0);
    EXPECT_EQ(widget.end_frame(), 60);
    // The composition is the one row below the root.
    ASSERT_EQ(widget.root_line()->row_count(), 1);
    ASSERT_NE(row_of(&layer->opacity), nullptr);
    EXPECT_EQ(row_of(&layer->opacity)->keyframe_items().size(), 2u);
    EXPECT_NE(widget.line(raw.object_index(rect).internalId()), nullptr);

    // A new shape gets its line at the model's row; removing it drops the line and its map entry.
    auto owned = std::make_unique<model::Rect>(&document);
    model::Rect* added = owned.get();
    layer->shapes.insert(std::move(owned));
    QModelIndex added_index = raw.object_index(added);
    timeline::LineItem* added_line = widget.line(added_index.internalId());
    ASSERT_NE(added_line, nullptr);
    timeline::LineItem* layer_line = widget.line(raw.object_index(layer).internalId());
    // The line sits at the row number that the model gives the shape, so both sides agree on its
    // place.
    EXPECT_EQ(layer_line->row(added_index.row()), added_line);

    // The id of the added rect's rounded row, despite the name; it shows that lines below a
    // removed shape go as well.
    quint64 opacity_id = raw.property_index(&added->rounded).internalId();
    ASSERT_NE(widget.line(opacity_id), nullptr);
    // remove() hands back ownership, and reset() deletes the shape at once.
    layer->shapes.remove(layer->shapes.find_index(added)).reset();
    // The index is out of date by now, but the id stored in it can still be read and must lead to
    // no line.
    EXPECT_EQ(widget.line(added_index.internalId()), nullptr);
    EXPECT_EQ(widget.line(opacity_id), nullptr);
}

TEST_F(Timeline, OnlyShownRowsHoldLines)
{
    // The expected count, taken from tree and filter alone: each row is one, plus the rows below
    // it if the tree has it open. A std::function, because the lambda calls itself.
    std::function<int(const QModelIndex&)> shown = [&](const QModelIndex& parent) {
        int rows = 0;
        for ( int i = 0; i < filter.rowCount(parent); i++ )
        {
            QModelIndex child = filter.index(i, 0, parent);
            rows += 1 + (tree.isExpanded(child) ? shown(child) : 0);
        }
        return rows;
    };

    // Collapsed, the composition's row is the only one below the root.
    EXPECT_EQ(lines_in_scene(), 2);
    QModelIndex layer_index = expand_to(layer);
    const int open_rows = shown({});
    // The extra one is the root line, which has no row in the model.
    EXPECT_EQ(lines_in_scene(), 1 + open_rows);
    EXPECT_EQ(widget.root_line()->visible_rows(), 1 + open_rows);
    // The scene is as high as its rows but never lower than the widget, with the header's height
    // added on top.
    EXPECT_EQ(widget.expected_scene_rect().height(),
              std::max(widget.row_height() * (1 + open_rows), widget.height()) +
                  widget.header_height());
    timeline::LineItem* layer_line = widget.line(raw.object_index(layer).internalId());
    ASSERT_TRUE(layer_line && layer_line->isVisible() && layer_line->is_expanded());
    ASSERT_NE(row_of(&layer->opacity), nullptr);
    EXPECT_TRUE(row_of(&layer->opacity)->isVisible());
    EXPECT_EQ(row_of(&layer->opacity)->keyframe_items().size(), 2u);

    // Collapsing keeps the lines made; expanding again makes no second set.
    const int made = lines_in_scene();
    tree.collapse(layer_index);
    widget.collapse(layer_index);
    EXPECT_EQ(widget.root_line()->visible_rows(), 1 + shown({}));
    // Makes sure the collapse really hid rows; otherwise the equal counts above would prove
    // nothing.
    EXPECT_LT(shown({}), open_rows);
    tree.expand(layer_index);
    widget.expand(layer_index);
    // The same number as before means that the old lines were shown again.
    EXPECT_EQ(lines_in_scene(), made);
    EXPECT_EQ(widget.root_line()->visible_rows(), 1 + open_rows);

    // A shape added below a collapsed row gets lines once shown, with its keyframes; a row the
    // tree kept expanded while its parent had no lines opens with it.
    auto owned = std::make_unique<model::Layer>(&document);
    model::Layer* second = owned.get();
    comp->shapes.insert(std::move(owned));
    auto owned_rect = std::make_unique<model::Rect>(&document);
    model::Rect* inner = owned_rect.get();
    second->shapes.insert(std::move(owned_rect));
    inner->rounded.set_keyframe(5, 2.f);
    QModelIndex inner_index = filter.mapFromSource(raw.object_index(inner));
    // Told to the tree alone: the rect's parent has no lines for its children yet, so the widget
    // has nothing to open.
    tree.expand(inner_index);
    const int before = lines_in_scene();
    expand_to(second);
    EXPECT_GT(lines_in_scene(), before);
    EXPECT_EQ(widget.root_line()->visible_rows(), 1 + shown({}));
    timeline::AnimatableItem* rounded = row_of(&inner->rounded);
    ASSERT_NE(rounded, nullptr);
    EXPECT_TRUE(rounded->isVisible());
    // The keyframe was set while the row had no line, so the mark is read from the property when
    // the line is made.
    EXPECT_EQ(rounded->keyframe_items().size(), 1u);
}

// The tree's opening and closing of rows that have no lines yet, the last word standing: a
// row opened and closed again comes closed when first shown, one closed and opened comes open.
TEST_F(Timeline, RowsTakeTheTreesLastStateWhenFirstShown)
{
    auto owned = std::make_unique<model::Layer>(&document);
    model::Layer* second = owned.get();
    comp->shapes.insert(std::move(owned));
    auto add_rect = [&] {
        auto rect_owned = std::make_unique<model::Rect>(&document);
        model::Rect* added = rect_owned.get();
        second->shapes.insert(std::move(rect_owned));
        return filter.mapFromSource(raw.object_index(added));
    };
    const QModelIndex closed_again = add_rect();
    const QModelIndex opened_again = add_rect();
    tree.expand(closed_again);
    tree.collapse(closed_again);
    tree.expand(opened_again);
    tree.collapse(opened_again);
    tree.expand(opened_again);
    // The second layer has no rows in the timeline yet, so the calls above changed the tree's
    // record and no line.
    ASSERT_EQ(widget.line(raw.object_index(second).internalId())->row_count(), 0);

    expand_to(second);
    timeline::LineItem* closed_line = widget.line(closed_again.internalId());
    timeline::LineItem* opened_line = widget.line(opened_again.internalId());
    ASSERT_TRUE(closed_line && opened_line);
    EXPECT_FALSE(closed_line->is_expanded());
    EXPECT_TRUE(opened_line->is_expanded());
    // An open row counts itself and its property rows, a closed one just itself.
    EXPECT_EQ(opened_line->visible_rows(), 1 + filter.rowCount(opened_again));
    EXPECT_EQ(closed_line->visible_rows(), 1);
}

// In a list too long to get all its lines at once, a row the tree opened while it was out of
// sight comes open, and one opened and closed again comes closed, when the list is shown.
TEST_F(Timeline, RowsOpenedOutOfSightInALongListComeOpenWhenShown)
{
    auto owned = std::make_unique<model::Layer>(&document);
    model::Layer* many = owned.get();
    comp->shapes.insert(std::move(owned));
    // Enough shapes to pass the point up to which a list gets its lines in one go.
    for ( int i = 0; i < 300; i++ )
        many->shapes.insert(std::make_unique<model::Rect>(&document));
    const QModelIndex layer_index = filter.mapFromSource(raw.object_index(many));
    const int rows = filter.rowCount(layer_index);
    // Both rows lie near the end of the list, far from the rows that are shown first.
    const QModelIndex opened = filter.index(rows - 40, 0, layer_index);
    const QModelIndex closed_again = filter.index(rows - 20, 0, layer_index);
    // The layer is opened in the tree first, so the changes to its rows below happen while the
    // timeline has no lines for them.
    tree.expand(layer_index);
    tree.expand(closed_again);
    tree.expand(opened);
    tree.collapse(closed_again);

    expand_to(many);
    timeline::LineItem* layer_line = widget.line(layer_index.internalId());
    ASSERT_NE(layer_line, nullptr);
    ASSERT_EQ(layer_line->row_count(), rows);
    // row() gives null for a row that is counted but has no line; the closed row is one of these,
    // as nothing made its line necessary.
    ASSERT_EQ(layer_line->row(closed_again.row()), nullptr);
    timeline::LineItem* opened_line = layer_line->row(opened.row());
    // An open row gets its line even out of sight, since the rows it shows add to the list's
    // height and move what follows.
    ASSERT_NE(opened_line, nullptr);
    EXPECT_TRUE(opened_line->is_expanded());
    EXPECT_EQ(opened_line->visible_rows(), 1 + filter.rowCount(opened));
    EXPECT_EQ(layer_line->visible_rows(), 1 + rows + filter.rowCount(opened));
    // The rows above it are closed and take one height each, with or without a line; the extra one
    // is the layer's own row.
    EXPECT_EQ(opened_line->y(), (1 + opened.row()) * widget.row_height());
}

// Rows selected in the tree inside closed rows get no lines for it: their lines come selected
// when the rows are first shown, and a row deselected meanwhile comes unselected.
TEST_F(Timeline, RowsSelectedInsideClosedRowsComeSelectedWhenShown)
{
    // A selection of the object's single row, in the filter's indexes as the widget expects them.
    auto only = [&](model::Object* object) {
        QModelIndex index = filter.mapFromSource(raw.object_index(object));
        return QItemSelection(index, index);
    };
    auto second = std::make_unique<model::Rect>(&document);
    model::Rect* other = second.get();
    layer->shapes.insert(std::move(second));
    const int made = lines_in_scene();
    widget.select(only(rect), {});
    widget.select(only(other), {});
    // The arguments are the newly selected and the newly deselected rows, as in the
    // selectionChanged signal of a Qt selection model.
    widget.select({}, only(other));
    // Selecting inside closed rows must not make lines; the widget has to remember the choice
    // without them.
    EXPECT_EQ(lines_in_scene(), made);

    expand_to(layer);
    timeline::LineItem* rect_line = widget.line(raw.object_index(rect).internalId());
    timeline::LineItem* other_line = widget.line(raw.object_index(other).internalId());
    ASSERT_TRUE(rect_line && other_line);
    EXPECT_TRUE(rect_line->isSelected());
    EXPECT_FALSE(other_line->isSelected());
}

// A layer of more shapes than a screen shows has lines for the rows in sight only; the others
// get theirs as they come into sight or are asked for, selected, opened and placed as if all
// had been made at once.
TEST_F(Timeline, LongListsGetTheirLinesAsTheyAreShown)
{
    constexpr int shapes = 400;
    auto owned = std::make_unique<model::Layer>(&document);
    model::Layer* many = owned.get();
    std::vector<model::Rect*> rects;
    for ( int i = 0; i < shapes; i++ )
    {
        auto added = std::make_unique<model::Rect>(&document);
        rects.push_back(added.get());
        many->shapes.insert(std::move(added));
    }
    rects.front()->rounded.set_keyframe(5, 1.f);
    comp->shapes.insert(std::move(owned));
    widget.show();
    // Which rows are in sight depends on the viewport, so the window must be up before the list is
    // opened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Searches the scene and never calls widget.line(), which would make the missing line and
    // spoil the check. The type test comes before the cast, as the scene holds other items too.
    auto made = [&](const QModelIndex& index) -> timeline::LineItem* {
        for ( QGraphicsItem* item : widget.scene()->items() )
            if ( item->type() >= timeline::LineItem::Type &&
                 item->type() <= timeline::ObjectListLineItem::Type )
                if ( auto line = static_cast<timeline::LineItem*>(item->toGraphicsObject());
                     line->id() == index.internalId() )
                    return line;
        return nullptr;
    };

    const QModelIndex layer_index = filter.mapFromSource(raw.object_index(many));
    const int rows = filter.rowCount(layer_index);
    // Selects the whole list while it is closed, so lines made later, at any moment, have to come
    // selected.
    widget.select(
        QItemSelection(filter.index(0, 0, layer_index), filter.index(rows - 1, 0, layer_index)),
        {});
    expand_to(many);
    timeline::LineItem* layer_line = made(layer_index);
    ASSERT_NE(layer_line, nullptr);
    // The count covers rows without a line as well, so the layer's height is right from the start.
    EXPECT_EQ(layer_line->row_count(), rows);
    EXPECT_EQ(layer_line->visible_rows(), 1 + rows);
    // Lets pending events run, so lines made in response to them are counted too.
    QCoreApplication::processEvents();
    EXPECT_LT(lines_in_scene(), shapes / 2);

    // The first shape's row is the last; scrolled down to, it has its line, one closed row
    // below the rows above it.
    const int row_height = widget.row_height();
    // Rows run from the top shape down while the list starts at the bottom, which puts
    // rects.front() last.
    const QModelIndex last = filter.index(rows - 1, 0, layer_index);
    widget.verticalScrollBar()->setValue(widget.verticalScrollBar()->maximum());
    // The line may come with a later event after the scroll, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return made(last) != nullptr; }));
    timeline::LineItem* last_line = made(last);
    EXPECT_EQ(last_line->y(), (1 + last.row()) * row_height);
    EXPECT_TRUE(last_line->isSelected());
    EXPECT_TRUE(last_line->isVisible());

    // Asked for, a row out of sight has its line too.
    const QModelIndex middle = filter.index(rows / 2, 0, layer_index);
    // Has to come before the next call, because widget.line() makes the line.
    ASSERT_EQ(made(middle), nullptr);
    timeline::LineItem* middle_line = widget.line(middle.internalId());
    ASSERT_EQ(made(middle), middle_line);
    EXPECT_EQ(middle_line->y(), (1 + middle.row()) * row_height);
    EXPECT_TRUE(middle_line->isSelected());

    // Opened, the last row shows its property rows, with the keyframe; a shape removed from
    // above takes one row away.
    tree.expand(last);
    // The tree does not pass its change on in this test, so the widget is told separately.
    widget.expand(last);
    const int below_last = filter.rowCount(last);
    EXPECT_EQ(last_line->visible_rows(), 1 + below_last);
    EXPECT_EQ(layer_line->visible_rows(), 1 + rows + below_last);
    timeline::AnimatableItem* rounded = row_of(&rects.front()->rounded);
    ASSERT_NE(rounded, nullptr);
    EXPECT_TRUE(rounded->isVisible());
    EXPECT_EQ(rounded->keyframe_items().size(), 1u);
    // The last shape in the list is the topmost one, so its row lies above both rows checked
    // below.
    many->shapes.remove(many->shapes.find_index(rects.back())).reset();
    EXPECT_EQ(layer_line->visible_rows(), rows + below_last);
    // The index still holds the row number from before the removal. One row fewer above turns 1 +
    // row into row, and the middle line moves by the same amount.
    EXPECT_EQ(last_line->y(), (last.row()) * row_height);
    EXPECT_EQ(middle_line->y(), (middle.row()) * row_height);
}

TEST_F(Timeline, KeyframeDragOverRowsIsOneUndoStep)
{
    // Opens the lines in the timeline alone; the marks must be visible to be clicked, and the tree
    // plays no part here.
    expand_all(widget.root_line());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    timeline::AnimatableItem* layer_row = row_of(&layer->opacity);
    timeline::AnimatableItem* rect_row = row_of(&rect->rounded);
    ASSERT_TRUE(layer_row && rect_row);
    auto first = layer_row->keyframe_items()[0];
    auto other = rect_row->keyframe_items()[0];
    ASSERT_TRUE(first->isVisible() && other->isVisible());

    QPoint press = viewport_pos(first);
    // A press within the header would go to the ruler and not to the mark.
    ASSERT_GT(press.y(), widget.header_height());
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    // Control adds the second mark to the selection, so the drag below carries both.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::ControlModifier, viewport_pos(other));
    ASSERT_TRUE(first->isSelected() && other->isSelected());

    // Five frames to the right, however far the pixels go at this zoom.
    QPoint target = widget.mapFromScene(QPointF(15, first->scenePos().y()));
    // A plain press on a mark that is already selected must keep the selection, or just one row
    // would move.
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(widget.viewport(), target);
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, target);

    QUndoStack& stack = document.undo_stack();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Drag Keyframes");
    const QUndoCommand* macro = stack.command(0);
    // One child command for each dragged mark, gathered under a single entry so that one undo
    // reverts both.
    ASSERT_EQ(macro->childCount(), 2);
    EXPECT_EQ(macro->child(0)->text(), "Move keyframe");
    EXPECT_EQ(layer->opacity.keyframe(0)->time(), 15);
    EXPECT_EQ(rect->rounded.keyframe(0)->time(), 15);
    // The mark follows its keyframe; x is measured in frames, so 10 + 5 = 15 at any zoom.
    EXPECT_EQ(first->x(), 15);

    // Pressing and releasing without moving pushes nothing.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier, viewport_pos(first));
    EXPECT_EQ(stack.count(), 1);

    // Marks of a locked node stay put.
    layer->locked.set(true);
    // Computed anew, because the mark has moved since the first press.
    press = viewport_pos(first);
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(widget.viewport(), widget.mapFromScene(QPointF(40, first->scenePos().y())));
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier,
                        widget.mapFromScene(QPointF(40, first->scenePos().y())));
    EXPECT_EQ(layer->opacity.keyframe(0)->time(), 15);
    // A refused drag leaves no empty step behind either.
    EXPECT_EQ(stack.count(), 1);

    // The second of the pair is the mark's own keyframe, the first the one before it.
    EXPECT_EQ(widget.keyframe_at(viewport_pos(first)).second, layer->opacity.keyframe(0));
    EXPECT_EQ(widget.item_at(viewport_pos(first)).property, &layer->opacity);
}

TEST_F(Timeline, KeysMoveThroughTime)
{
    QSignalSpy clicked(&widget, &TimelineWidget::frame_clicked);
    document.set_current_time(59);
    QTest::keyClick(&widget, Qt::Key_Right);
    EXPECT_EQ(document.current_time(), 60);
    QTest::keyClick(&widget, Qt::Key_PageUp);
    // Page Up goes forward in time, and at the last frame it stays there.
    EXPECT_EQ(document.current_time(), 60);
    QTest::keyClick(&widget, Qt::Key_PageDown);
    EXPECT_EQ(document.current_time(), 59);
    QTest::keyClick(&widget, Qt::Key_Home);
    EXPECT_EQ(document.current_time(), 0);
    QTest::keyClick(&widget, Qt::Key_Left);
    EXPECT_EQ(document.current_time(), 0);
    QTest::keyClick(&widget, Qt::Key_End);
    EXPECT_EQ(document.current_time(), 60);
    // Six keys but four signals: Page Up at frame 60 and Left at frame 0 change nothing and
    // announce nothing.
    EXPECT_EQ(clicked.size(), 4);
}

TEST_F(Timeline, RulerClicksClampTheFrame)
{
    QSignalSpy clicked(&widget, &TimelineWidget::frame_clicked);
    int header_y = widget.header_height() / 2;
    // Frame 200 lies far past the composition's end at 60. The scene gives the x here, and y is
    // then set to the middle of the header.
    QPoint beyond = widget.mapFromScene(QPointF(200, 0));
    beyond.setY(header_y);
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, beyond);
    ASSERT_EQ(clicked.size(), 1);
    // The ruler stops one frame before the end, 60 - 1 = 59, whereas the keys can reach 60.
    EXPECT_EQ(clicked[0][0].toInt(), 59);
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, beyond);
    EXPECT_EQ(document.current_time(), 59);

    // A right press in the header starts no drag, but its release still picks the frame.
    QPoint at_20 = widget.mapFromScene(QPointF(20, 0));
    at_20.setY(header_y);
    QTest::mousePress(widget.viewport(), Qt::RightButton, Qt::NoModifier, at_20);
    QTest::mouseRelease(widget.viewport(), Qt::RightButton, Qt::NoModifier, at_20);
    EXPECT_EQ(clicked.last()[0].toInt(), 20);
}

TEST_F(Timeline, ZoomStopsAtTheMinimumAndWheelScrollsRows)
{
    double minimum = widget.min_scale();
    // reset_view() in the fixture leaves the zoom at its minimum, with the whole range in view.
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);
    // Frame labels keep at least 32 pixels between them; the tiny margin allows for rounding in
    // the product.
    EXPECT_GE(widget.label_step() * minimum, 32 - 1e-9);

    // Sends one wheel event straight to the viewport; in Qt's units 120 is one notch of a common
    // mouse wheel.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QPointF pos(100, 100);
        QWheelEvent event(pos, widget.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget.viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    // One notch with Control multiplies the scale by 1.25.
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum * 1.25);
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);
    wheel(-120, Qt::ControlModifier);
    // Already at the minimum, a further notch out changes nothing.
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);

    QSignalSpy scrolled(&widget, &TimelineWidget::scrolled);
    wheel(120, Qt::NoModifier);
    wheel(-120, Qt::NoModifier);
    ASSERT_EQ(scrolled.size(), 2);
    // The signal carries a row number, the scroll bar's value divided by the row height. The bar
    // is read after both notches and still matches the first, so the second one announced a row
    // without moving the bar there.
    EXPECT_EQ(scrolled[0][0].toInt(), widget.verticalScrollBar()->value() / widget.row_height());
    EXPECT_EQ(scrolled[1][0].toInt(), scrolled[0][0].toInt() + 2);
    wheel(120, Qt::ShiftModifier);
    // With Shift held the wheel does not scroll rows, so no third signal comes.
    EXPECT_EQ(scrolled.size(), 2);
}

TEST(TimelineEmpty, RangeIsOneLabelStepWithoutComposition)
{
    TimelineWidget widget;
    widget.resize(300, 200);
    // With no composition there is no frame range, and one label step from frame 0 stands in for
    // it.
    EXPECT_EQ(widget.expected_scene_rect().width(), widget.label_step());
    EXPECT_EQ(widget.expected_scene_rect().left(), 0);
    // -1 means that no frame is highlighted.
    EXPECT_EQ(widget.highlighted_time(), -1);

    // Without a document the stored frame is all there is.
    widget.set_highlighted_time(12);
    EXPECT_EQ(widget.highlighted_time(), 12);
    widget.set_highlighted_time(-1);
    EXPECT_EQ(widget.highlighted_time(), -1);
    widget.set_row_height(30);
    EXPECT_EQ(widget.row_height(), 30);
}

// Finds the first child of the wanted kind among the marks, bars and rows below a line. A missing
// line gives null like a missing bar, so callers need one check.
template <class Bar>
Bar* bar_of(timeline::LineItem* line)
{
    if ( !line )
        return nullptr;
    for ( QGraphicsItem* child : line->childItems() )
        if ( auto bar = dynamic_cast<Bar*>(child) )
            return bar;
    return nullptr;
}

// Adds a precomp layer beside the first layer and opens the lines, so the bars of both kinds can
// be dragged in a window on screen.
class RangeBars : public Timeline
{
protected:
    RangeBars()
    {
        // Shorter than the composition's 60 frames, so the bar's end can be told from the end of
        // the range.
        layer->animation->last_frame.set(50);
        auto owned = std::make_unique<model::PreCompLayer>(&document);
        precomp = owned.get();
        comp->shapes.insert(std::move(owned));
        expand_all(widget.root_line());
        widget.show();
        // A fatal assertion returns from its function, which a constructor does not allow, hence
        // EXPECT here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    /// Drags the handle by the mouse to the given frame, on the handle's own row.
    void drag(const graphics::MoveHandle& handle, double frame)
    {
        // The bars give out their handles as const, and viewport_pos() takes a plain pointer but
        // just reads the position.
        QPoint press = viewport_pos(const_cast<graphics::MoveHandle*>(&handle));
        QPoint target = widget.mapFromScene(QPointF(frame, handle.scenePos().y()));
        QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
        // Stops halfway first, so a drag consists of several moves and still has to end up as one
        // undo step.
        QTest::mouseMove(widget.viewport(), (press + target) / 2);
        QTest::mouseMove(widget.viewport(), target);
        QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, target);
    }

    model::PreCompLayer* precomp = nullptr;
};

TEST_F(RangeBars, LayerRangeDragsAreOneStepEachAndNeverEmpty)
{
    // A layer's row is the row of its list of shapes.
    auto bar =
        bar_of<timeline::AnimationContainerItem>(widget.line(raw.object_index(layer).internalId()));
    ASSERT_NE(bar, nullptr);
    // The bar's origin is on the middle line of the row, and x 0 is frame 0.
    EXPECT_EQ(bar->pos(), QPointF(0, widget.row_height() * 0.5));
    EXPECT_EQ(bar->boundingRect().left(), 0);
    EXPECT_EQ(bar->boundingRect().right(), 50);
    QUndoStack& stack = document.undo_stack();

    drag(bar->out_handle(), 40);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Update last_frame");
    EXPECT_EQ(layer->animation->last_frame.get(), 40);
    EXPECT_EQ(bar->out_handle().x(), 40);

    drag(bar->in_handle(), 45);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), "Update first_frame");
    // The end is at 40, so a start dragged to 45 stops at 39 and one frame remains.
    EXPECT_EQ(layer->animation->first_frame.get(), 39);

    drag(bar->out_handle(), 20);
    EXPECT_EQ(stack.count(), 3);
    // The start at 39 holds the end at 40 in the same way. The value is the one it had, yet the
    // drag still counts as a step.
    EXPECT_EQ(layer->animation->last_frame.get(), 40);

    stack.undo();
    stack.undo();
    // Two undos take back the held end drag and then the start drag, which returns the first frame
    // to 0.
    EXPECT_EQ(layer->animation->first_frame.get(), 0);
    // Below frame 0 the model refuses the first frame: nothing changes and no step is left.
    stack.setIndex(0);
    drag(bar->in_handle(), -5);
    EXPECT_EQ(layer->animation->first_frame.get(), 0);
    EXPECT_EQ(stack.index(), 0);
    // The three undone steps are still there to redo; a newly pushed command would have dropped
    // them.
    EXPECT_EQ(stack.count(), 3);
}

TEST_F(RangeBars, PrecompStartAndStretchDrags)
{
    auto bar =
        bar_of<timeline::StretchableTimeItem>(widget.line(raw.object_index(precomp).internalId()));
    ASSERT_NE(bar, nullptr);
    // Starting at 0 and unstretched, the precomp runs the composition's full 60 frames.
    EXPECT_EQ(bar->out_handle().x(), 60);
    QUndoStack& stack = document.undo_stack();

    drag(bar->out_handle(), 30);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Update stretch");
    // The end at 30 over a length of 60 gives a stretch of 0.5.
    EXPECT_FLOAT_EQ(precomp->timing->stretch.get(), 0.5f);

    drag(bar->in_handle(), 5);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), "Update start_time");
    EXPECT_EQ(precomp->timing->start_time.get(), 5);
    // Moving the start shifts the bar and keeps its stretch: 5 + 60 * 0.5 = 35.
    EXPECT_EQ(bar->out_handle().x(), 35);

    // The end dragged before the start still leaves one frame.
    drag(bar->out_handle(), 1);
    // Frame 1 lies before the start at 5, so the length is held at one frame, 1 of 60.
    EXPECT_FLOAT_EQ(precomp->timing->stretch.get(), 1.f / 60);

    // The bar follows the length of the composition that holds the layer.
    comp->animation->last_frame.set(120);
    // The stretch of 1/60 now applies to 120 frames, so the bar is two frames long and ends at 7.
    EXPECT_FLOAT_EQ(bar->out_handle().x(), 5 + 120.f / 60);
}

TEST(RangeBarPaint, TransparentGroupColourShowsTheBaseWithAContrastingOutline)
{
    model::Document document;
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->animation->last_frame.set(20);
    // Twenty frames wide and 10 high, drawn around its middle line; after the shift below it fills
    // x 10 to 30 and y 5 to 15 of the image.
    timeline::AnimationContainerItem bar(comp, comp->animation.get(), 10, nullptr);
    EXPECT_EQ(bar.color().alpha(), 0);
    for ( QColor base : {QColor(Qt::white), QColor(20, 20, 40)} )
    {
        QStyleOptionGraphicsItem option;
        option.palette.setColor(QPalette::Base, base);
        QImage image(40, 20, QImage::Format_ARGB32);
        // Red is neither base colour nor outline colour, so a pixel the bar left unpainted fails
        // the checks.
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.translate(10, 10);
        bar.paint(&painter, &option, nullptr);
        painter.end();
        // This point is inside the bar. A colour with alpha 0 has to show the palette's base
        // there, not the red behind it.
        EXPECT_EQ(image.pixelColor(20, 10), base);
        // The left edge, where the outline runs. The dark base has a lightness of about 30 / 255 =
        // 0.12, below 0.4, and gets white; the white base gets black.
        EXPECT_EQ(image.pixelColor(10, 10),
                  base.lightnessF() < 0.4 ? QColor(Qt::white) : QColor(Qt::black));
    }
}

} // namespace

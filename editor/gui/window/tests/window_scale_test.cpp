// A thousand shapes through the window's own events: selecting them all with Ctrl+A in the
// layers view and with a drag of the select tool, deleting them and undoing the deletion.
// Each step must reach the canvas, the layers view and the timeline alike; how long each takes
// is measured by the window benchmark (kv_window_benchmark), not here.
#include <QBuffer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QUndoView>
#include <gtest/gtest.h>

#include "editor/app/update_batch.hpp"
#include "editor/core/io/io_registry.hpp"
#include "shapes_window.hpp"

namespace kelvane::test {
namespace {

using NodeSet = std::set<model::VisualNode*>;

TEST(WindowScale, AThousandShapesSelectedDeletedAndBackThroughTheUsersEvents)
{
    ShapesWindow shapes(1000);
    ASSERT_TRUE(shapes.ready());
    const int count = int(shapes.all.size());
    const NodeSet all(shapes.all.begin(), shapes.all.end());
    ASSERT_TRUE(shapes.views_hold(count));

    // Ctrl+A takes every row the layers view shows: the layer and its shapes.
    shapes.click_nothing();
    double seconds = shapes.timed([&] { shapes.select_all_in_layers(); },
                                  [&] { return shapes.all_selected(); }, 20000);
    ASSERT_GE(seconds, 0) << "Ctrl+A never reached every view";
    NodeSet with_layer = all;
    with_layer.insert(shapes.layer);
    const auto& scene_selection = shapes.scene->selection();
    NodeSet on_canvas(scene_selection.begin(), scene_selection.end());
    EXPECT_TRUE(
        std::includes(on_canvas.begin(), on_canvas.end(), with_layer.begin(), with_layer.end()));
    EXPECT_EQ(shapes.layer_view_selection(), on_canvas);
    EXPECT_EQ(shapes.timeline_selection(), on_canvas);

    // The rubber band over the whole canvas takes the shapes and nothing else.
    shapes.click_nothing();
    ASSERT_TRUE(shapes.nothing_selected());
    seconds = shapes.timed([&] { shapes.drag_select_all(); }, [&] { return shapes.all_selected(); },
                           20000);
    ASSERT_GE(seconds, 0) << "the drag never reached every view";
    const auto& dragged = shapes.scene->selection();
    EXPECT_EQ(NodeSet(dragged.begin(), dragged.end()), all);
    EXPECT_EQ(shapes.layer_view_selection(), all);
    EXPECT_EQ(shapes.timeline_selection(), all);

    seconds =
        shapes.timed([&] { shapes.press_delete(); }, [&] { return shapes.views_hold(0); }, 20000);
    ASSERT_GE(seconds, 0) << "the deletion never reached every view";
    EXPECT_EQ(shapes.window.document()->undo_stack().count(), 1);
    EXPECT_EQ(shapes.scene->item_from_node(shapes.all.front()), nullptr);
    // The current object the views moved through while rows went reached the timeline too.
    EXPECT_EQ(shapes.timeline->current_node(), shapes.layers->current_node());

    seconds =
        shapes.timed([&] { shapes.press_undo(); }, [&] { return shapes.views_hold(count); }, 20000);
    ASSERT_GE(seconds, 0) << "the undo never reached every view";
    // The very shapes, in their order, each with its item on the canvas again.
    for ( int i = 0; i < count; i++ )
    {
        ASSERT_EQ(shapes.layer->shapes[i], shapes.all[i]) << i;
        ASSERT_NE(shapes.scene->item_from_node(shapes.all[i]), nullptr) << i;
    }
}

// Content opened from SVG holds each shape in a group of its own, so the rows a rubber band
// selects lie apart in the layers view and the timeline. Each step must still reach the views
// as one change, not one per shape.
TEST(WindowScale, ImportedShapesReachTheViewsOnceForEachStep)
{
    QTemporaryDir folder;
    ShapesWindow shapes(folder.filePath(QStringLiteral("grid.svg")), 2000);
    ASSERT_TRUE(shapes.ready());
    const int count = int(shapes.all.size());
    ASSERT_EQ(count, 2000);
    ASSERT_TRUE(shapes.views_hold(count));
    int notices = 0;
    QObject::connect(shapes.scene, &gui::graphics::DocumentScene::node_user_selected, shapes.canvas,
                     [&notices] { notices++; });
    // What the views are told: each selection change as one notice of ranges, and each run of
    // rows an undo brings back as one insertion.
    QSignalSpy layers_told(shapes.layers->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy timeline_told(shapes.timeline->tree()->selectionModel(),
                             &QItemSelectionModel::selectionChanged);
    QSignalSpy layer_rows_came(shapes.layers->model(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy timeline_rows_came(shapes.timeline->raw_model(),
                                  &QAbstractItemModel::rowsAboutToBeInserted);
    auto clear_spies = [&] {
        for ( QSignalSpy* spy :
              {&layers_told, &timeline_told, &layer_rows_came, &timeline_rows_came} )
            spy->clear();
    };

    // The band takes every group and the rectangle inside it, and nothing else.
    shapes.click_nothing();
    notices = 0;
    clear_spies();
    shapes.drag_select_all();
    ASSERT_TRUE(process_until([&] { return shapes.all_selected(); }, 120000));
    process_until_idle();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(layers_told.size(), 1);
    // The timeline opens the current group's row, whose rectangle's row, waiting till then
    // below the closed row, comes as one more notice.
    EXPECT_LE(timeline_told.size(), 2);
    const auto& dragged = shapes.scene->selection();
    const NodeSet on_canvas(dragged.begin(), dragged.end());
    EXPECT_EQ(on_canvas.size(), std::size_t(2 * count));
    for ( model::VisualNode* group : shapes.all )
        ASSERT_TRUE(on_canvas.count(group));
    EXPECT_EQ(shapes.layer_view_selection(), on_canvas);
    EXPECT_EQ(shapes.timeline_selection(), on_canvas);

    // The groups leave the selection as the deletion begins and their rectangles as it ends;
    // then the layer that held them becomes the current object, selected.
    notices = 0;
    clear_spies();
    shapes.press_delete();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(0); }, 120000));
    process_until_idle();
    EXPECT_LE(notices, 3);
    // The groups go from the selection, the layer takes the place of the rest, and its row is
    // then taken whole: a few notices, however many shapes went (one more when the current row
    // moves into a closed group, which opens it and shows the rectangle waiting there).
    EXPECT_LE(layers_told.size(), 4);
    EXPECT_LE(timeline_told.size(), 3);
    const NodeSet layer_only{shapes.layer};
    const auto& left = shapes.scene->selection();
    EXPECT_EQ(NodeSet(left.begin(), left.end()), layer_only);
    EXPECT_EQ(shapes.layer_view_selection(), layer_only);
    EXPECT_EQ(shapes.timeline_selection(), layer_only);
    EXPECT_EQ(shapes.window.document()->undo_stack().count(), 1);

    clear_spies();
    shapes.press_undo();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(count); }, 120000));
    process_until_idle();
    EXPECT_EQ(layer_rows_came.size(), 1);
    EXPECT_EQ(timeline_rows_came.size(), 1);
    for ( int i = 0; i < count; i++ )
    {
        ASSERT_EQ(shapes.layer->shapes[i], shapes.all[i]) << i;
        ASSERT_NE(shapes.scene->item_from_node(shapes.all[i]), nullptr) << i;
    }
    const auto& restored = shapes.scene->selection();
    const NodeSet selected_after(restored.begin(), restored.end());
    EXPECT_EQ(shapes.layer_view_selection(), selected_after);
    EXPECT_EQ(shapes.timeline_selection(), selected_after);
}

// Deleting every imported group and taking the deletion back and forth through the user's keys
// leaves the document saving to the very bytes it saved before, the canvas drawing the same
// pixels, and the views holding the same rows and selection after each undo.
TEST(WindowScale, DeletionUndoneAndRedoneSavesAndDrawsAsBefore)
{
    QTemporaryDir folder;
    ShapesWindow shapes(folder.filePath(QStringLiteral("grid.svg")), 300);
    ASSERT_TRUE(shapes.ready());
    const int count = int(shapes.all.size());
    io::ImportExport* native = io::IoRegistry::instance().from_slug(QStringLiteral("kelvane"));
    ASSERT_NE(native, nullptr);
    const QString saved_path = folder.filePath(QStringLiteral("grid.deru"));
    auto saved = [&] {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        EXPECT_TRUE(native->save(file, saved_path, shapes.window.document(), {}));
        return file.data();
    };
    auto drawn = [&] {
        process_until_idle();
        return shapes.canvas->viewport()->grab().toImage();
    };
    auto canvas_selection = [&] {
        const auto& held = shapes.scene->selection();
        return NodeSet(held.begin(), held.end());
    };
    const QByteArray original = saved();
    const QImage original_drawing = drawn();

    shapes.click_nothing();
    shapes.drag_select_all();
    ASSERT_TRUE(process_until([&] { return shapes.all_selected(); }));
    shapes.press_delete();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(0); }));
    const QByteArray deleted = saved();
    EXPECT_NE(deleted, original);
    const QImage deleted_drawing = drawn();
    EXPECT_NE(deleted_drawing, original_drawing);

    NodeSet first_undo_selection;
    for ( int round = 0; round < 2; round++ )
    {
        SCOPED_TRACE(round);
        shapes.press_undo();
        ASSERT_TRUE(process_until([&] { return shapes.views_hold(count); }));
        EXPECT_EQ(saved(), original);
        EXPECT_EQ(drawn(), original_drawing);
        for ( int i = 0; i < count; i++ )
            ASSERT_EQ(shapes.layer->shapes[i], shapes.all[i]) << i;
        const NodeSet selection = canvas_selection();
        if ( round == 0 )
            first_undo_selection = selection;
        EXPECT_EQ(selection, first_undo_selection);
        EXPECT_EQ(shapes.layer_view_selection(), selection);
        EXPECT_EQ(shapes.timeline_selection(), selection);

        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Redo);
        ASSERT_TRUE(process_until([&] { return shapes.views_hold(0); }));
        EXPECT_EQ(saved(), deleted);
        EXPECT_EQ(drawn(), deleted_drawing);
    }
}

// A rubber band straight after Ctrl+A keeps the groups' rows, drops the composition's and the
// layer's from among them and takes the rectangles' below the closed groups: every view ends
// with what the canvas holds, and so after the deletion.
TEST(WindowScale, RubberBandOverCtrlAThenDeleteLeavesTheViewsAlike)
{
    QTemporaryDir folder;
    ShapesWindow shapes(folder.filePath(QStringLiteral("grid.svg")), 300);
    ASSERT_TRUE(shapes.ready());
    const int count = int(shapes.all.size());
    const NodeSet groups(shapes.all.begin(), shapes.all.end());
    auto canvas_selection = [&] {
        const auto& held = shapes.scene->selection();
        return NodeSet(held.begin(), held.end());
    };

    shapes.click_nothing();
    shapes.select_all_in_layers();
    ASSERT_TRUE(process_until([&] { return shapes.all_selected(); }));
    process_until_idle();
    ASSERT_TRUE(shapes.scene->is_selected(shapes.layer));

    shapes.drag_select_all();
    ASSERT_TRUE(process_until([&] { return !shapes.scene->is_selected(shapes.layer); }));
    process_until_idle();
    const NodeSet dragged = canvas_selection();
    EXPECT_EQ(dragged.size(), std::size_t(2 * count));
    EXPECT_TRUE(std::includes(dragged.begin(), dragged.end(), groups.begin(), groups.end()));
    EXPECT_FALSE(dragged.count(shapes.composition));
    EXPECT_EQ(shapes.layer_view_selection(), dragged);
    EXPECT_EQ(shapes.timeline_selection(), dragged);

    shapes.press_delete();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(0); }));
    process_until_idle();
    const NodeSet left = canvas_selection();
    EXPECT_EQ(left, NodeSet{shapes.layer});
    EXPECT_EQ(shapes.layer_view_selection(), left);
    EXPECT_EQ(shapes.timeline_selection(), left);
}

// Ctrl+A in the layers dock takes the composition's row too, which stands for everything in
// it: Delete then takes every layer, as one step. With nothing left to take it adds no step.
TEST(WindowScale, SelectAllInTheLayersDockThenDeleteTakesEveryLayer)
{
    ShapesWindow shapes(20);
    ASSERT_TRUE(shapes.ready());
    QUndoStack& stack = shapes.window.document()->undo_stack();
    for ( int round = 0; round < 2; round++ )
    {
        SCOPED_TRACE(round);
        shapes.select_all_in_layers();
        ASSERT_TRUE(process_until([&] { return shapes.scene->is_selected(shapes.composition); }));
        shapes.press_delete();
        ASSERT_TRUE(process_until([&] { return shapes.composition->shapes.size() == 0; }));
        process_until_idle();
        EXPECT_EQ(stack.count(), 1);
    }
    shapes.press_undo();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(20); }));
    EXPECT_TRUE(stack.isClean());
}

TEST(WindowScale, StepsTakenInTheHistoryListReachTheViewsOnceAsCtrlZDoes)
{
    ShapesWindow shapes(200);
    ASSERT_TRUE(shapes.ready());
    const int count = int(shapes.all.size());
    shapes.drag_select_all();
    ASSERT_TRUE(process_until([&] { return shapes.all_selected(); }));
    shapes.press_delete();
    ASSERT_TRUE(process_until([&] { return shapes.views_hold(0); }));

    auto history = shapes.window.findChild<QUndoView*>(QStringLiteral("view_undo"));
    ASSERT_NE(history, nullptr);
    history->parentWidget()->show();
    QUndoStack& stack = shapes.window.document()->undo_stack();
    // Row 0 is the state before the first step; each change of step must come inside one
    // batch, so that the thousands of rows it adds or removes are laid out once.
    std::vector<bool> batched;
    // Closing the window clears the stack, which signals again: the record stops before that.
    QMetaObject::Connection recording =
        QObject::connect(&stack, &QUndoStack::indexChanged, history,
                         [&batched] { batched.push_back(app::UpdateBatch::active()); });
    auto stop_recording = qScopeGuard([&recording] { QObject::disconnect(recording); });
    const struct
    {
        int row;
        int shapes;
    } steps[] = {{0, count}, {1, 0}};
    for ( const auto& step : steps )
    {
        QModelIndex target = history->model()->index(step.row, 0);
        QRect cell = history->visualRect(target);
        ASSERT_FALSE(cell.isEmpty()) << step.row;
        QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(process_until([&] { return shapes.views_hold(step.shapes); })) << step.row;
        EXPECT_EQ(stack.index(), step.row);
    }
    EXPECT_EQ(batched, std::vector<bool>(2, true));
}

/// Counts the paints a widget receives, and those of them that cover all of it.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) : widget(widget) { widget->installEventFilter(this); }

    int count = 0;
    int full = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ( watched == widget && event->type() == QEvent::Paint )
        {
            count++;
            if ( static_cast<QPaintEvent*>(event)->rect() == widget->rect() )
                full++;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget;
};

// A band's selection repaints the canvas once. The pointer's readout in the status bar keeps
// its size however many digits the coordinates under the pointer take: one that followed its
// text laid the window out again, and a window at its smallest width grew over the canvas and
// had it painted in full a second time.
TEST(WindowScale, BandOverAFarCanvasPaintsItOnceAndLeavesTheWindowAsItWas)
{
    ShapesWindow shapes(1000);
    ASSERT_TRUE(shapes.ready());
    // The window at its smallest size, as on a small screen, and the view so far out that the
    // corners of the canvas lie five digits away from the composition.
    shapes.window.resize(1, 1);
    process_until_idle();
    shapes.canvas->set_zoom(gui::Canvas::min_zoom);
    shapes.click_nothing();
    QWidget* viewport = shapes.canvas->viewport();
    const QRect canvas_place(viewport->mapTo(&shapes.window, QPoint(0, 0)), viewport->size());
    const QSize window_size = shapes.window.size();
    const QSize status_hint = shapes.window.statusBar()->sizeHint();

    PaintCount paints(viewport);
    shapes.drag_select_all();
    ASSERT_TRUE(process_until([&] { return shapes.all_selected(); }));
    process_until_idle();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(paints.full, 0) << "the band covers a part of the canvas only";
    EXPECT_EQ(shapes.window.statusBar()->sizeHint(), status_hint);
    EXPECT_EQ(shapes.window.size(), window_size);
    EXPECT_EQ(QRect(viewport->mapTo(&shapes.window, QPoint(0, 0)), viewport->size()), canvas_place);
}

} // namespace
} // namespace kelvane::test

/*
 * Removes layers while the view's current row and selection are being changed, then undoes it,
 * checking that view, proxy and document still agree. Layers leave through undoable commands; the
 * document tells the layer model, whose row signals reach the proxy and then the view. Handlers
 * connected by the tests step in halfway through that chain, when the document and the tree
 * disagree. A model tester in fatal mode watches the proxy throughout, so an inconsistent signal
 * ends the run.
 */
#include <QSignalSpy>
#include <QUndoStack>

#include "model_fixture.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/layer_view.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

namespace {

using Shapes = model::ObjectListProperty<model::ShapeElement>;

} // namespace

class LayerRemovalTest : public ModelFixture
{
protected:
    LayerRemovalTest()
    {
        view.set_base_model(&model);
        view.set_composition(comp);
        view.expandAll();
        view.show();
        proxy = qobject_cast<CompFilterModel*>(view.model());
        proxy_tester = std::make_unique<QAbstractItemModelTester>(
            proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        document.undo_stack().clear();
    }

    // What the window does when it hears of a new current node: move the view's current row.
    void make_current(model::DocumentNode* node)
    {
        QModelIndex index = proxy->mapFromSource(model.node_index(node));
        // A node without a row in the proxy maps to an invalid index, and the current row is then
        // cleared. NoUpdate moves the current row without touching the selection.
        if ( index.isValid() )
            view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else
            view.selectionModel()->clearCurrentIndex();
    }

    void remove(model::Layer* layer)
    {
        document.push_command(
            new command::RemoveObject<model::ShapeElement, Shapes>(layer, &comp->shapes));
    }

    LayerView view;
    CompFilterModel* proxy = nullptr;
    // Declared after the view, so it is destroyed before the view whose proxy it watches.
    std::unique_ptr<QAbstractItemModelTester> proxy_tester;
};

TEST_F(LayerRemovalTest, CurrentRowMovedWhileTheRowIsAboutToGo)
{
    view.set_current_node(y);
    // Something holding on to the removed node makes it current again on the way out.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &view,
                     [this] { make_current(y); });
    remove(y);
    EXPECT_NE(view.current_node(), y);
    EXPECT_EQ(proxy->rowCount(proxy->index(0, 0)), 2);
    document.undo_stack().undo();
    EXPECT_EQ(proxy->rowCount(proxy->index(0, 0)), 3);
}

TEST_F(LayerRemovalTest, CurrentRowMovedAfterTheSourceDroppedTheRow)
{
    // Heard before the layer tree model ends the removal: the layer is already out of the list,
    // the tree still has its row.
    model.set_document(nullptr);
    // Neither value can come from a real lookup here, so a handler that never ran fails the checks
    // below.
    int row_during = -1;
    int rows_during = -1;
    QObject::connect(comp, &model::DocumentNode::docnode_child_remove_end, &view, [&] {
        row_during = proxy->mapFromSource(model.node_index(x)).row();
        rows_during = proxy->rowCount(proxy->index(0, 0));
        make_current(x);
        view.replace_selection(x);
    });
    // Qt calls slots in the order they were connected. Attaching the document again only now puts
    // the model's own connections behind the handler above, so the handler runs first.
    model.set_document(&document);
    view.set_composition(comp);
    view.expandAll();
    view.set_current_node(z);
    view.replace_selection(z);

    remove(y);
    // The rows are Z Y X. While Y is leaving, the proxy must still report the old state, with X at
    // row 2 of 3; once it is gone, X is at row 1.
    EXPECT_EQ(row_during, 2);
    EXPECT_EQ(rows_during, 3);
    QModelIndex top = proxy->index(0, 0);
    ASSERT_EQ(proxy->rowCount(top), 2);
    EXPECT_EQ(view.current_node(), x);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{proxy->index(1, 0, top)});

    document.undo_stack().undo();
    ASSERT_EQ(proxy->rowCount(top), 3);
    EXPECT_EQ(view.current_node(), x);
    EXPECT_EQ(view.currentIndex().row(), 2);

    // The removed row was the current one.
    view.set_current_node(z);
    // The handler makes x current while z is on its way out, so x must end at row 1 of the
    // remaining Y X.
    remove(z);
    EXPECT_EQ(view.current_node(), x);
    EXPECT_EQ(view.currentIndex().row(), 1);
    document.undo_stack().undo();
    EXPECT_EQ(proxy->rowCount(top), 3);
}

TEST_F(LayerRemovalTest, ScatteredSelectionDeletedAndUndoneInABatch)
{
    std::vector<model::VisualNode*> layers{x, y, z};
    for ( const char* name : {"A", "B", "C", "D", "E", "F"} )
        layers.push_back(add_named<model::Layer>(comp->shapes, name));
    document.undo_stack().clear();
    view.expandAll();
    // View rows F E D C B A Z Y X: two runs holding the first and last rows, one row between.
    std::vector<model::VisualNode*> chosen;
    // Rows show the list backwards, so row r is layers[8 - r]: row 0 is F, row 4 is B and row 8 is
    // X. The kept node, row 3, is C.
    for ( int row : {0, 1, 4, 6, 7, 8} )
        chosen.push_back(layers[layers.size() - 1 - row]);
    model::VisualNode* kept = layers[layers.size() - 1 - 3];
    view.set_current_node(kept);
    view.selectionModel()->clearSelection();
    view.update_selection(chosen, {});
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 6);
    const QModelIndex top = proxy->index(0, 0);
    QSignalSpy removals(proxy, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy insertions(proxy, &QAbstractItemModel::rowsAboutToBeInserted);

    {
        app::UpdateBatch batch;
        // The macro joins the six removals into one undo step, so the single undo() further down
        // restores them all.
        document.undo_stack().beginMacro(QStringLiteral("Delete"));
        for ( model::VisualNode* node : chosen )
            remove(static_cast<model::Layer*>(node));
        document.undo_stack().endMacro();
    }
    ASSERT_EQ(proxy->rowCount(top), 3);
    // One signal for each run of neighbouring rows, {0, 1}, {4} and {6, 7, 8}, rather than one for
    // each of the six layers.
    EXPECT_EQ(removals.size(), 3);
    EXPECT_EQ(view.current_node(), kept);
    // D, C and A remain, which puts C at row 1; the undo returns it to row 3.
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_TRUE(view.selectionModel()->selectedRows().isEmpty());

    {
        app::UpdateBatch batch;
        document.undo_stack().undo();
    }
    ASSERT_EQ(proxy->rowCount(top), 9);
    EXPECT_EQ(insertions.size(), 3);
    EXPECT_EQ(view.current_node(), kept);
    EXPECT_EQ(view.currentIndex().row(), 3);
    for ( int row = 0; row < 9; row++ )
        EXPECT_EQ(view.node(proxy->index(row, 0, top)), layers[layers.size() - 1 - row]) << row;
}

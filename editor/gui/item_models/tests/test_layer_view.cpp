/*
 * Exercises the layer tree widget as a user would, by clicking cells, and as the window would, by
 * setting the current node, the selection and the composition. The view shows the shared fixture's
 * model through a proxy that keeps just the current composition, with its layers as child rows.
 * The results are checked as document nodes, in properties, in signal arguments and in the undo
 * count. The last test takes Qt's own select-all as the reference for the view's version, over
 * many patterns of open and closed rows.
 */
#include <utility>
#include <vector>

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "model_fixture.hpp"
#include "editor/gui/item_models/layer_view.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

using Nodes = std::vector<model::VisualNode*>;

class LayerViewTest : public ModelFixture
{
protected:
    LayerViewTest()
    {
        view.set_base_model(&model);
        view.set_composition(comp);
        view.resize(600, 400);
        view.header()->resizeSection(DocumentNodeModel::ColumnVisible, 40);
        view.header()->resizeSection(DocumentNodeModel::ColumnLocked, 40);
        // Rows inside a closed parent have no visual rectangle, so without this cell() could not
        // give a point to click.
        view.expandAll();
        view.show();
        document.undo_stack().clear();
    }

    // Looks only at the direct children of the composition row, so nodes nested deeper are not
    // found. The point is in viewport coordinates, which is why clicks are sent to the viewport.
    QPoint cell(model::DocumentNode* node, int column)
    {
        QModelIndex index = view.model()->index(0, 0);
        for ( int row = 0; row < view.model()->rowCount(index); row++ )
            if ( view.node(view.model()->index(row, 0, index)) == node )
                return view.visualRect(view.model()->index(row, column, index)).center();
        // This records a failure without stopping the test, so the caller goes on with the point
        // (0, 0).
        ADD_FAILURE() << "no row for the node";
        return {};
    }

    void click(model::DocumentNode* node, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view.viewport(), button, {}, cell(node, column));
    }

    LayerView view;
};

TEST_F(LayerViewTest, IconClicksToggleWithoutUndo)
{
    click(y, DocumentNodeModel::ColumnVisible);
    EXPECT_FALSE(y->visible.get());
    click(y, DocumentNodeModel::ColumnVisible);
    EXPECT_TRUE(y->visible.get());

    click(y, DocumentNodeModel::ColumnLocked);
    EXPECT_TRUE(y->locked.get());
    EXPECT_FALSE(model.flags(model.node_index(y)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(document.undo_stack().count(), 0);

    // A click outside the two icon columns must change neither property and just make the node
    // current.
    click(x, DocumentNodeModel::ColumnName);
    EXPECT_TRUE(x->visible.get());
    EXPECT_FALSE(x->locked.get());
    EXPECT_EQ(view.current_node(), x);
}

TEST_F(LayerViewTest, SelectionIsReportedAsNodes)
{
    QSignalSpy selection(&view, &LayerView::selection_changed);
    QSignalSpy current(&view, &LayerView::current_node_changed);
    click(z, DocumentNodeModel::ColumnName);
    ASSERT_GE(selection.count(), 1);
    EXPECT_EQ(selection.last()[0].value<Nodes>(), Nodes{z});
    EXPECT_EQ(current.last()[0].value<model::VisualNode*>(), z);

    view.selectionModel()->clearSelection();
    EXPECT_EQ(selection.last()[0].value<Nodes>(), Nodes{});
    EXPECT_EQ(selection.last()[1].value<Nodes>(), Nodes{z});

    // y is in both lists and still ends up selected, which makes two rows.
    view.update_selection({x, y}, {y});
    QModelIndexList rows = view.selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), 2);

    view.set_current_node(nullptr);
    EXPECT_EQ(current.last()[0].value<model::VisualNode*>(), nullptr);
    EXPECT_FALSE(view.currentIndex().isValid());

    view.replace_selection(z);
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(LayerViewTest, RightClickAsksForTheMenuAndKeepsTheSelection)
{
    view.set_current_node(x);
    view.replace_selection(x);
    QSignalSpy menu(&view, &QWidget::customContextMenuRequested);
    // Taken before the click, since the menu signal must report this same viewport position.
    QPoint at = cell(z, DocumentNodeModel::ColumnName);
    click(z, DocumentNodeModel::ColumnName, Qt::RightButton);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), at);
    EXPECT_EQ(view.current_node(), x);
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(LayerViewTest, ShowsOnlyTheCurrentComposition)
{
    EXPECT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.node(view.model()->index(0, 0)), comp);
    EXPECT_TRUE(view.header()->isSectionHidden(DocumentNodeModel::ColumnUsers));
    view.set_composition(nullptr);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.base_model(), &model);
}

// Ctrl+A selects the rows shown, in the ranges and order of the tree's own walk, whatever
// rows are open: those inside a closed row, open or not, stay out.
TEST_F(LayerViewTest, SelectAllTakesTheShownRowsAsTheTreeDoes)
{
    // X gets G1 holding R1, then R2, then G2 holding G3 holding R3; Y gets G4 holding R4. Rows run
    // from the end of a list to its start, so X is the last layer row and G1 the last row in X.
    auto g1 = add_named<model::Group>(x->shapes, "G1");
    add_named<model::Rect>(g1->shapes, "R1");
    add_named<model::Rect>(x->shapes, "R2");
    auto g2 = add_named<model::Group>(x->shapes, "G2");
    auto g3 = add_named<model::Group>(g2->shapes, "G3");
    add_named<model::Rect>(g3->shapes, "R3");
    auto g4 = add_named<model::Group>(y->shapes, "G4");
    add_named<model::Rect>(g4->shapes, "R4");
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto index_of = [this](model::DocumentNode* node) {
        // The view's indexes belong to its proxy, so an index from the layer model has to be
        // mapped before expand or collapse can use it.
        auto proxy = static_cast<QAbstractProxyModel*>(view.model());
        return proxy->mapFromSource(model.node_index(node));
    };
    auto selected_by = [this](auto select) {
        // Cleared before the spy exists, so that the spy counts just the signal of the selection
        // under test.
        view.selectionModel()->clearSelection();
        QSignalSpy changed(view.selectionModel(), &QItemSelectionModel::selectionChanged);
        select();
        EXPECT_EQ(changed.count(), 1);
        return std::pair(changed.isEmpty() ? QItemSelection() : changed[0][0].value<QItemSelection>(),
                         view.selectionModel()->selection());
    };
    struct Case
    {
        const char* name;
        std::vector<model::DocumentNode*> opened;
        std::vector<model::DocumentNode*> closed_after;
    };
    // In the fourth case G2 and G3 are opened and X is closed after them, so their rows must stay
    // out although they are still marked open. In the last case the composition row alone is
    // shown.
    const Case cases[] = {
        {"every row open", {comp, x, y, z, g1, g2, g3, g4}, {}},
        {"the composition only", {comp}, {}},
        {"the last row open down to its last row", {comp, x, g1}, {}},
        {"rows open inside a closed one", {comp, x, y, g2, g3}, {x}},
        {"nested rows open in the middle", {comp, x, g2, g3}, {}},
        {"nothing open", {}, {}},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        view.collapseAll();
        for ( model::DocumentNode* node : test.opened )
            view.expand(index_of(node));
        for ( model::DocumentNode* node : test.closed_after )
            view.collapse(index_of(node));
        // The qualified call skips the override and runs Qt's own version, which sets the expected
        // result.
        const auto tree = selected_by([this] { view.QTreeView::selectAll(); });
        const auto own = selected_by([this] { view.selectAll(); });
        // Selections compare as lists of ranges, so the same rows split or ordered differently
        // would fail.
        EXPECT_EQ(own.first, tree.first);
        EXPECT_EQ(own.second, tree.second);
        // Without this, two empty selections would pass as equal.
        EXPECT_FALSE(tree.first.isEmpty());
    }

    // Rows opened, then moved down by a row put before them and up again by its removal.
    view.collapseAll();
    for ( model::DocumentNode* node : std::vector<model::DocumentNode*>{comp, x, g2, g3} )
        view.expand(index_of(node));
    x->shapes.insert(std::make_unique<model::Group>(&document), 0);
    for ( int moves = 0; moves < 2; moves++ )
    {
        SCOPED_TRACE(moves);
        const auto tree = selected_by([this] { view.QTreeView::selectAll(); });
        const auto own = selected_by([this] { view.selectAll(); });
        EXPECT_EQ(own.second, tree.second);
        // The first pass takes out the group inserted above, so the second pass compares the
        // selections after the removal.
        x->shapes.remove(0);
    }
}

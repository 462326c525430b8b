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
        view.expandAll();
        view.show();
        document.undo_stack().clear();
    }

    QPoint cell(model::DocumentNode* node, int column)
    {
        QModelIndex index = view.model()->index(0, 0);
        for ( int row = 0; row < view.model()->rowCount(index); row++ )
            if ( view.node(view.model()->index(row, 0, index)) == node )
                return view.visualRect(view.model()->index(row, column, index)).center();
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

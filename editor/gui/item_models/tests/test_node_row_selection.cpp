#include <QSignalSpy>
#include <QTest>

#include "model_fixture.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/item_models/node_row_selection.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::item_models;
using namespace kelvane::gui::item_models::test;

using Nodes = std::vector<model::VisualNode*>;

namespace {

/// Layers X, Y, Z, with a group holding two rectangles in X; the view shows the composition's
/// and X's children, and the group closed.
class NodeRowSelectionTest : public ModelFixture
{
protected:
    NodeRowSelectionTest()
    {
        group = add_named<model::Group>(x->shapes, "G");
        first = add_named<model::Rect>(group->shapes, "R1");
        second = add_named<model::Rect>(group->shapes, "R2");
        view.set_base_model(&model);
        view.set_composition(comp);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(400, 400);
        view.show();
        view.expand(row(comp));
        view.expand(row(x));
        selection = dynamic_cast<NodeRowSelection*>(view.selectionModel());
    }

    QModelIndex row(model::DocumentNode* node) const
    {
        auto proxy = static_cast<const QAbstractProxyModel*>(view.model());
        return proxy->mapFromSource(model.node_index(node));
    }

    bool selected(model::DocumentNode* node) const
    {
        return view.selectionModel()->isSelected(row(node));
    }

    void click(model::DocumentNode* node, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualRect(row(node)).center());
    }

    model::Group* group = nullptr;
    model::Rect* first = nullptr;
    model::Rect* second = nullptr;
    LayerView view;
    NodeRowSelection* selection = nullptr;
};

TEST_F(NodeRowSelectionTest, ShapesBelowAClosedRowWaitUntilItOpens)
{
    ASSERT_NE(selection, nullptr);
    view.update_selection({group, first}, {});
    EXPECT_TRUE(selected(group));
    EXPECT_TRUE(selection->waiting(first));

    QSignalSpy told(&view, &LayerView::selection_changed);
    view.expand(row(group));
    EXPECT_TRUE(selected(first));
    EXPECT_FALSE(selected(second));
    EXPECT_FALSE(selection->waiting(first));
    // The window selected them: it hears nothing back.
    EXPECT_EQ(told.count(), 0);
}

TEST_F(NodeRowSelectionTest, WhatTheWindowChangesIsNotToldBackButTheViewsOwnChangesAre)
{
    // The window tells the view of what it selected and deselected: it hears nothing back,
    // whether the rows are shown, wait or leave.
    QSignalSpy told(&view, &LayerView::selection_changed);
    view.update_selection({y, z, group, first}, {});
    view.update_selection({}, {z, first});
    EXPECT_TRUE(selected(y));
    EXPECT_TRUE(selected(group));
    EXPECT_FALSE(selected(z));
    EXPECT_FALSE(selection->waiting(first));
    EXPECT_EQ(told.count(), 0);

    // A change of the view's own is told, as nodes.
    click(z, Qt::ControlModifier);
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].value<Nodes>(), Nodes{z});
    EXPECT_EQ(told[0][1].value<Nodes>(), Nodes{});
}

TEST_F(NodeRowSelectionTest, ADeselectedShapeStopsWaiting)
{
    view.update_selection({first, second}, {});
    view.update_selection({}, {first});
    EXPECT_FALSE(selection->waiting(first));
    EXPECT_TRUE(selection->waiting(second));
    view.expand(row(group));
    EXPECT_FALSE(selected(first));
    EXPECT_TRUE(selected(second));

    // Deselecting a row that was selected when shown takes it out even once it is hidden.
    view.collapse(row(group));
    view.update_selection({}, {second});
    view.expand(row(group));
    EXPECT_FALSE(selected(second));
}

TEST_F(NodeRowSelectionTest, AClickInTheViewClearsWaitingShapesAndSaysSo)
{
    view.update_selection({group, first}, {});
    QSignalSpy told(&view, &LayerView::selection_changed);
    click(y);
    EXPECT_FALSE(selection->waiting(first));
    // The window hears that the view now holds Y alone: the group and the waiting rectangle
    // went with the click.
    Nodes gained, lost;
    for ( const auto& notice : told )
    {
        for ( model::VisualNode* node : notice[0].value<Nodes>() )
            gained.push_back(node);
        for ( model::VisualNode* node : notice[1].value<Nodes>() )
            lost.push_back(node);
    }
    EXPECT_EQ(gained, Nodes{y});
    std::sort(lost.begin(), lost.end());
    Nodes expected{group, first};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lost, expected);
    view.expand(row(group));
    EXPECT_FALSE(selected(first));
}

TEST_F(NodeRowSelectionTest, ACtrlClickKeepsWaitingShapes)
{
    view.update_selection({first}, {});
    click(y, Qt::ControlModifier);
    EXPECT_TRUE(selected(y));
    EXPECT_TRUE(selection->waiting(first));
    view.expand(row(group));
    EXPECT_TRUE(selected(first));
}

TEST_F(NodeRowSelectionTest, AResetOfTheModelForgetsWaitingShapes)
{
    view.update_selection({first, second}, {});
    ASSERT_EQ(selection->waiting_count(), 2u);
    // The document closes: its nodes may go before the view hears of their deselection.
    model.set_document(nullptr);
    EXPECT_EQ(selection->waiting_count(), 0u);
    model.set_document(&document);
    view.set_composition(comp);
    view.expand(row(comp));
    view.expand(row(x));
    view.expand(row(group));
    EXPECT_FALSE(selected(first));
    EXPECT_FALSE(selected(second));
}

TEST_F(NodeRowSelectionTest, LayersAreSelectedAtOnceUnderAClosedComposition)
{
    view.collapse(row(comp));
    view.update_selection({x, z}, {});
    EXPECT_TRUE(selected(x));
    EXPECT_TRUE(selected(z));
    EXPECT_EQ(selection->waiting_count(), 0u);
}

// Whether a shape's row is selected at once or waits depends on its group's row alone, not on
// whether the model has made the rows below it yet.
TEST_F(NodeRowSelectionTest, ShapesWaitBelowAClosedRowWhetherItsRowsWereMadeOrNot)
{
    struct Case
    {
        const char* name;
        bool opened_before;
        bool open;
    };
    const Case cases[] = {
        {"never opened", false, false},
        {"opened and closed again", true, false},
        {"open", true, true},
    };
    for ( const Case& c : cases )
    {
        view.collapse(row(group));
        if ( c.opened_before )
            view.expand(row(group));
        if ( !c.open )
            view.collapse(row(group));
        view.update_selection({first}, {});
        EXPECT_EQ(selection->waiting(first), !c.open) << c.name;
        if ( c.open )
        {
            EXPECT_TRUE(selected(first)) << c.name;
        }
        view.update_selection({}, {first});
        EXPECT_FALSE(selection->waiting(first)) << c.name;
    }
}

// A view that has listed no rows yet, as one not shown, still selects layers at once.
TEST_F(NodeRowSelectionTest, LayersAreSelectedAtOnceInAViewThatListedNoRows)
{
    DocumentNodeModel fresh_model;
    fresh_model.set_document(&document);
    LayerView fresh;
    fresh.set_base_model(&fresh_model);
    fresh.set_composition(comp);
    auto rows = dynamic_cast<NodeRowSelection*>(fresh.selectionModel());
    ASSERT_NE(rows, nullptr);
    fresh.update_selection({y, first}, {});
    auto proxy = static_cast<const QAbstractProxyModel*>(fresh.model());
    EXPECT_TRUE(
        fresh.selectionModel()->isSelected(proxy->mapFromSource(fresh_model.node_index(y))));
    EXPECT_FALSE(rows->waiting(y));
    EXPECT_TRUE(rows->waiting(first));
}

} // namespace

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "draw_tool_fixture.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/gui/tools/draw_tool.hpp"

namespace kelvane::gui::tools::test {

namespace {

using math::bezier::Bezier;
using math::bezier::PointType;

class DrawToolTest : public DrawToolFixture<DrawTool>
{
protected:
    DrawToolTest() : DrawToolFixture("draw-bezier") {}

    /// A click at a view point, as a press and release in place.
    void click(QPointF scene_point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint view = at(scene_point);
        graphics::test::mouse_move(&canvas, view, Qt::NoButton, modifiers);
        graphics::test::mouse_press(&canvas, view, Qt::LeftButton, modifiers);
        graphics::test::mouse_release(&canvas, view, Qt::LeftButton, modifiers);
    }

    model::Path* open_path(const QList<QPointF>& points,
                           model::ObjectListProperty<model::ShapeElement>* list = nullptr)
    {
        auto path = std::make_unique<model::Path>(doc);
        Bezier bezier;
        for ( const QPointF& p : points )
            bezier.add_point(p);
        path->shape.set(bezier);
        model::Path* raw = path.get();
        (list ? list : &comp->shapes)->insert(std::move(path), -1);
        return raw;
    }

    void select(model::VisualNode* node)
    {
        scene.user_select({node}, graphics::DocumentScene::Replace);
    }

    QUndoStack* active_stack() const { return manager.undo_group->activeStack(); }
};

void expect_positions(const Bezier& bezier, const std::vector<QPointF>& expected)
{
    ASSERT_EQ(bezier.size(), int(expected.size()));
    for ( int i = 0; i < bezier.size(); i++ )
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bezier[i].pos.x(), expected[i].x(), 1e-6);
        EXPECT_NEAR(bezier[i].pos.y(), expected[i].y(), 1e-6);
    }
}

} // namespace

TEST_F(DrawToolTest, ClicksAndADragMakeCornerAndSmoothPointsInOneStep)
{
    const QImage idle = canvas.grab().toImage();
    click({100, 100});
    // The first point is placed without a command; the second press opens the private stack.
    click({200, 100});
    // The growing path is previewed on the canvas.
    graphics::test::mouse_move(&canvas, at({150, 200}), Qt::NoButton);
    EXPECT_NE(canvas.grab().toImage(), idle);
    EXPECT_NE(active_stack(), &undo());
    EXPECT_EQ(active_stack()->text(active_stack()->index() - 1), "Add curve point");

    // A drag shapes the point being placed: symmetrical while drawing, smooth once done.
    graphics::test::mouse_move(&canvas, at({200, 200}), Qt::NoButton);
    drag({{200, 200}, {230, 200}, {250, 200}});
    graphics::test::mouse_move(&canvas, at({300, 300}), Qt::NoButton);
    QTest::keyClick(&canvas, Qt::Key_Return);

    EXPECT_EQ(active_stack(), &undo());
    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    const Bezier& shape = paths[0]->shape.get();
    expect_positions(shape, {{100, 100}, {200, 100}, {200, 200}});
    EXPECT_FALSE(shape.closed());
    EXPECT_EQ(shape[0].type, math::bezier::Corner);
    EXPECT_EQ(shape[0].tan_out, shape[0].pos);
    EXPECT_EQ(shape[1].tan_in, shape[1].pos);
    EXPECT_EQ(shape[2].type, math::bezier::Smooth);
    EXPECT_NEAR(shape[2].tan_out.x(), 250, 1e-6);
    EXPECT_NEAR(shape[2].tan_in.x(), 150, 1e-6);

    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(last_undo_text(), "Draw Shape");
    undo().undo();
    EXPECT_EQ(comp->shapes.size(), 0);
}

TEST_F(DrawToolTest, CtrlAndShiftChooseTheTypeOfTheDraggedPoint)
{
    click({100, 100});
    graphics::test::mouse_move(&canvas, at({200, 100}), Qt::NoButton);
    graphics::test::mouse_press(&canvas, at({200, 100}));
    // Symmetrical at first: the incoming tangent mirrors the outgoing one (length 30).
    graphics::test::mouse_move(&canvas, at({200, 130}));
    // Smooth: the incoming tangent keeps its length and turns opposite.
    press_modifier(Qt::Key_Control);
    graphics::test::mouse_move(&canvas, at({240, 100}), Qt::LeftButton, Qt::ControlModifier);
    graphics::test::mouse_release(&canvas, at({240, 100}), Qt::LeftButton, Qt::ControlModifier);
    QTest::keyRelease(&canvas, Qt::Key_Control);

    graphics::test::mouse_move(&canvas, at({300, 100}), Qt::NoButton);
    graphics::test::mouse_press(&canvas, at({300, 100}));
    // Corner: the outgoing tangent moves alone.
    press_modifier(Qt::Key_Shift);
    graphics::test::mouse_move(&canvas, at({320, 130}), Qt::LeftButton, Qt::ShiftModifier);
    graphics::test::mouse_release(&canvas, at({320, 130}), Qt::LeftButton, Qt::ShiftModifier);
    QTest::keyRelease(&canvas, Qt::Key_Shift);
    QTest::keyClick(&canvas, Qt::Key_Enter);

    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    const Bezier& shape = paths[0]->shape.get();
    expect_positions(shape, {{100, 100}, {200, 100}, {300, 100}});
    EXPECT_EQ(shape[1].type, math::bezier::Smooth);
    EXPECT_EQ(shape[1].tan_out, QPointF(240, 100));
    EXPECT_NEAR(shape[1].tan_in.x(), 170, 1e-6);
    EXPECT_NEAR(shape[1].tan_in.y(), 100, 1e-6);
    EXPECT_EQ(shape[2].type, math::bezier::Corner);
    EXPECT_EQ(shape[2].tan_in, QPointF(300, 100));
    EXPECT_EQ(shape[2].tan_out, QPointF(320, 130));
}

TEST_F(DrawToolTest, AClickOnTheFirstPointClosesThePath)
{
    // With one placed point the first point cannot be joined: the click adds a point.
    click({100, 100});
    click({102, 102});
    QTest::keyClick(&canvas, Qt::Key_Return);
    ASSERT_EQ(all_paths().size(), 1u);
    expect_positions(all_paths()[0]->shape.get(), {{100, 100}, {102, 102}});
    undo().undo();

    click({100, 100});
    click({200, 100});
    click({200, 200});
    // Within five view pixels of the first point the trailing point snaps onto it.
    click({103, 103});

    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0]->closed.get());
    expect_positions(paths[0]->shape.get(), {{100, 100}, {200, 100}, {200, 200}});
    EXPECT_TRUE(paths[0]->shape.get().closed());
    EXPECT_EQ(undo().index(), 1);
    EXPECT_EQ(last_undo_text(), "Draw Shape");
}

TEST_F(DrawToolTest, CtrlSnapPicksTheNearestDirection)
{
    struct Case
    {
        QPointF mouse;
        QPointF expected;
    };
    const Case cases[] = {
        {{200, 104}, {200, 100}},
        {{97, 200}, {100, 200}},
        {{150, 156}, {153, 153}},
        {{150, 44}, {153, 47}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.expected.x());
        click({100, 100});
        click(c.mouse, Qt::ControlModifier);
        QTest::keyClick(&canvas, Qt::Key_Return);
        std::vector<model::Path*> paths = all_paths();
        ASSERT_FALSE(paths.empty());
        expect_positions(paths.back()->shape.get(), {{100, 100}, c.expected});
        undo().undo();
    }
}

TEST_F(DrawToolTest, EscapeAndEnterAfterOneClickLeaveTheDocumentAlone)
{
    click({100, 100});
    click({200, 100});
    graphics::test::mouse_move(&canvas, at({250, 150}), Qt::NoButton);
    QTest::keyClick(&canvas, Qt::Key_Escape);
    EXPECT_TRUE(all_paths().empty());
    EXPECT_EQ(undo().count(), 0);
    EXPECT_EQ(active_stack(), &undo());

    // A single placed point is no path.
    click({100, 100});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_TRUE(all_paths().empty());
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(DrawToolTest, UndoAndBackspaceRemovePlacedPoints)
{
    click({100, 100});
    click({200, 100});
    click({200, 200});
    click({100, 200});
    // The window's Undo goes to the private stack: the point at (100, 200) goes.
    manager.undo_group->undo();
    // Backspace drops the last placed point, (200, 200).
    QTest::keyClick(&canvas, Qt::Key_Backspace);
    click({300, 300});
    QTest::keyClick(&canvas, Qt::Key_Return);

    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    expect_positions(paths[0]->shape.get(), {{100, 100}, {200, 100}, {300, 300}});
    EXPECT_EQ(undo().count(), 1);

    // With fewer than three points Backspace drops the drawing and gives the document's
    // stack back to the window.
    click({50, 300});
    QTest::keyClick(&canvas, Qt::Key_Backspace);
    EXPECT_EQ(active_stack(), &undo());
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(all_paths().size(), 1u);
}

TEST_F(DrawToolTest, ADoubleClickOrAToolSwitchFinishesThePath)
{
    click({100, 100});
    click({200, 100});
    graphics::test::mouse_move(&canvas, at({200, 200}), Qt::NoButton);
    graphics::test::mouse_press(&canvas, at({200, 200}));
    graphics::test::mouse_release(&canvas, at({200, 200}));
    double_click({200, 200});
    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    expect_positions(paths[0]->shape.get(), {{100, 100}, {200, 100}, {200, 200}});

    click({300, 100});
    click({300, 200});
    tool.disable_event(event());
    EXPECT_EQ(all_paths().size(), 2u);
    EXPECT_EQ(undo().count(), 2);
}

TEST_F(DrawToolTest, APressNearAnEndOfASelectedOpenPathExtendsIt)
{
    model::Path* path = open_path({{100, 100}, {200, 100}});
    select(path);

    // Near the last point: new points go after it.
    click({202, 98});
    click({200, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(all_paths().size(), 1u);
    expect_positions(path->shape.get(), {{100, 100}, {200, 100}, {200, 200}});
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(last_undo_text(), "Extend Path");

    // Near the first point: new points go before it.
    click({100, 103});
    click({100, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    expect_positions(path->shape.get(), {{100, 200}, {100, 100}, {200, 100}, {200, 200}});

    undo().undo();
    undo().undo();
    expect_positions(path->shape.get(), {{100, 100}, {200, 100}});

    // Joining the two ends closes the path, which then offers no ends.
    click({200, 100});
    click({150, 50});
    graphics::test::mouse_move(&canvas, at({101, 101}), Qt::NoButton);
    click({101, 101});
    EXPECT_TRUE(path->closed.get());
    expect_positions(path->shape.get(), {{100, 100}, {200, 100}, {150, 50}});
    EXPECT_EQ(last_undo_text(), "Extend Path");
    click({200, 100});
    click({250, 250});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(all_paths().size(), 2u);
}

TEST_F(DrawToolTest, ExtendingAPathUnderAMovedGroupKeepsItsCoordinates)
{
    auto group = std::make_unique<model::Group>(doc);
    group->transform->position.set(QPointF(50, 0));
    model::Group* raw_group = group.get();
    comp->shapes.insert(std::move(group), -1);
    model::Path* path = open_path({{100, 100}, {200, 100}}, &raw_group->shapes);
    // Selecting the group offers the ends of the open paths inside it.
    select(raw_group);

    // The path's last point shows at (250, 100) on the canvas.
    click({250, 100});
    click({250, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    expect_positions(path->shape.get(), {{100, 100}, {200, 100}, {200, 200}});
}

TEST_F(DrawToolTest, ANewOpenPathCanBeContinuedAtOnce)
{
    click({100, 100});
    click({200, 100});
    QTest::keyClick(&canvas, Qt::Key_Return);
    ASSERT_EQ(all_paths().size(), 1u);
    model::Path* path = all_paths()[0];

    click({200, 100});
    click({200, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(all_paths().size(), 1u);
    expect_positions(path->shape.get(), {{100, 100}, {200, 100}, {200, 200}});
}

TEST_F(DrawToolTest, EndsOfRemovedPathsAreNotOffered)
{
    // A new open path is offered for continuing without being selected, so the scene never
    // reports its removal; undoing its creation takes it out of the document.
    click({100, 100});
    click({200, 100});
    QTest::keyClick(&canvas, Qt::Key_Return);
    model::Path* removed = all_paths().at(0);
    undo().undo();
    canvas.viewport()->repaint();

    click({200, 100});
    click({200, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0], removed);
    expect_positions(paths[0]->shape.get(), {{200, 100}, {200, 200}});
    EXPECT_EQ(last_undo_text(), "Draw Shape");

    // An end in a composition that the canvas no longer shows is not offered either.
    model::Composition* other_comp = doc->assets()->add_comp_no_undo();
    manager.set_current_composition(other_comp);
    manager.set_current_document_node(other_comp);
    scene.set_composition(other_comp);
    click({200, 200});
    click({300, 200});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(paths[0]->shape.get().size(), 2);
    EXPECT_EQ(other_comp->shapes.size(), 1);
    manager.set_current_composition(comp);
    manager.set_current_document_node(comp);
    scene.set_composition(comp);

    // A closing document takes the offered ends along.
    tool.close_document_event(event());
    click({200, 200});
    click({300, 300});
    QTest::keyClick(&canvas, Qt::Key_Return);
    EXPECT_EQ(paths[0]->shape.get().size(), 2);
    EXPECT_EQ(all_paths().size(), 2u);
}

} // namespace kelvane::gui::tools::test

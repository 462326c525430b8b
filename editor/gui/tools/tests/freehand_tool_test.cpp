/*
 * Plays mouse strokes on the canvas through the freehand tool and checks the paths they leave in
 * the document. Each stroke goes in as a list of scene points, and the result is read back from
 * the model and the undo stack. The cases cover a long stroke, the shortest one that makes a path,
 * and input that must add no path.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "draw_tool_fixture.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/tools/freehand_tool.hpp"

namespace kelvane::gui::tools::test {

namespace {

class FreehandToolTest : public DrawToolFixture<FreehandTool>
{
protected:
    FreehandToolTest() : DrawToolFixture("draw-freehand") {}
};

} // namespace

TEST_F(FreehandToolTest, AStrokeBecomesOneSmoothPathInOneStep)
{
    // Along a straight run, then round a corner: the straight interior points go.
    std::vector<QPointF> stroke;
    for ( double x = 100; x <= 300; x += 5 )
        stroke.push_back({x, 100});
    // Starts at 105 because the first loop already recorded the corner (300, 100).
    for ( double y = 105; y <= 300; y += 5 )
        stroke.push_back({300, y});
    drag(stroke);

    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    const math::bezier::Bezier& shape = paths[0]->shape.get();
    // Stops the test here on a mismatch, since the lines below index points 0 to 2. The 81
    // recorded points come down to the two ends and the corner.
    ASSERT_EQ(shape.size(), 3);
    EXPECT_EQ(shape[0].pos, QPointF(100, 100));
    EXPECT_EQ(shape[1].pos, QPointF(300, 100));
    EXPECT_EQ(shape[2].pos, QPointF(300, 300));
    EXPECT_EQ(shape[0].type, math::bezier::Smooth);
    EXPECT_FALSE(shape.closed());

    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(last_undo_text(), "Draw Freehand");
    undo().undo();
    EXPECT_TRUE(all_paths().empty());
    // An empty path list alone would not show a group left behind by the undo.
    EXPECT_EQ(comp->shapes.size(), 0);
}

TEST_F(FreehandToolTest, TwoRecordedPointsMakeATwoPointPath)
{
    drag({{100, 100}, {150, 120}});
    std::vector<model::Path*> paths = all_paths();
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0]->shape.get().size(), 2);
    EXPECT_EQ(paths[0]->shape.get()[1].pos, QPointF(150, 120));
}

TEST_F(FreehandToolTest, AClickOrEscapeAddsNothing)
{
    // A click is a click for editing: it selects the shape under it.
    auto rect = std::make_unique<model::Rect>(doc);
    rect->position.set(QPointF(100, 100));
    rect->size.set(QSizeF(40, 40));
    // Taken before the move, which leaves the unique_ptr null.
    model::Rect* clicked = rect.get();
    comp->shapes.insert(std::move(rect), -1);
    graphics::test::mouse_press(&canvas, at({100, 100}));
    graphics::test::mouse_release(&canvas, at({100, 100}));
    EXPECT_TRUE(all_paths().empty());
    EXPECT_EQ(manager.selection(), std::vector<model::VisualNode*>{clicked});

    graphics::test::mouse_press(&canvas, at({100, 100}));
    graphics::test::mouse_move(&canvas, at({150, 150}));
    graphics::test::mouse_move(&canvas, at({200, 120}));
    QTest::keyClick(&canvas, Qt::Key_Escape);
    // The button is still down after Escape, so this release must not finish the cancelled stroke.
    graphics::test::mouse_release(&canvas, at({200, 120}));
    EXPECT_EQ(all_paths().size(), 0u);
    EXPECT_EQ(undo().count(), 0);
}

} // namespace kelvane::gui::tools::test

/*
 * Drives the handles of a path's on-canvas editor with real mouse drags and checks what arrives in
 * the model, in the handles and on the undo stack. Most tests build a five-vertex row, put it into
 * the document through edit(), select vertices and then drag a handle or call the editor directly.
 * The model's shape is read afresh after each change, and undo counts tell one gesture from
 * several. The last test uses the same editor on an animated position instead of a path.
 */
#include <cmath>

#include "canvas_fixture.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/graphics/bezier_item.hpp"
#include "editor/gui/graphics/point_item.hpp"

using namespace kelvane;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;
using math::bezier::Bezier;
using math::bezier::Point;

namespace {

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

// In radians between minus pi and pi, so a difference of two angles has to be wrapped before it is
// compared.
double angle(const QPointF& p)
{
    return std::atan2(p.y(), p.x());
}

void expect_near_point(const QPointF& actual, const QPointF& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

/// Five vertices on a row, tangents 20 to each side of every vertex.
Bezier row(math::bezier::PointType type = math::bezier::Corner, bool closed = false)
{
    Bezier bezier;
    for ( int i = 0; i < 5; i++ )
    {
        // The vertices stand at x = 100, 150, 200, 250 and 300, so a test can tell from a position
        // which vertex it is looking at.
        QPointF pos(100 + 50 * i, 200);
        bezier.points().push_back(Point(pos, pos - QPointF(20, 0), pos + QPointF(20, 0), type));
    }
    bezier.set_closed(closed);
    return bezier;
}

class BezierEditorTest : public CanvasFixture
{
protected:
    // Adds the path to the document and returns its editor, remembering the path in the fixture so
    // that tests can read the edited shape back. Callers check the result or use it directly, so
    // the editor has to exist by then.
    BezierItem* edit(const Bezier& bezier)
    {
        auto p = std::make_unique<model::Path>(doc);
        p->name.set("P");
        p->shape.set(bezier);
        path = add(std::move(p));
        return editor_of<BezierItem>(path);
    }

    /// A single move from the handle to a point, so the handle ends exactly there.
    void move_handle(MoveHandle* handle, const QPointF& to,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is given in the coordinates of the handle's parent, the same ones the points
        // use. Both ends are turned into whole viewport pixels, so exact checks need a view in
        // which the target falls on a pixel.
        mouse_drag(&canvas,
                   {view_point(&canvas, handle->scenePos()),
                    view_point(&canvas, handle->parentItem()->mapToScene(to))},
                   Qt::LeftButton, modifiers);
    }

    model::Path* path = nullptr;
};

TEST_F(BezierEditorTest, TangentRulesByPointType)
{
    // Vertex 1 stays symmetrical. Vertex 2 is smooth with tangents of unequal length, 20 in and 30
    // out, so that keeping a length can be told from mirroring it.
    Bezier bezier = row(math::bezier::Symmetrical);
    bezier[2].type = math::bezier::Smooth;
    bezier[2].tan_out = bezier[2].pos + QPointF(30, 0);
    BezierItem* item = edit(bezier);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type(), 65537);
    item->select_index(1);
    item->select_index(2);

    // Symmetrical: the other tangent mirrors the dragged one.
    PointItem* symmetrical = item->points()[1].get();
    ASSERT_TRUE(symmetrical->tan_in_handle()->isVisible());
    const QPointF pos = symmetrical->point().pos;
    // The vertex is at (150, 200): dragging the in tangent across to (160, 200) must put the out
    // tangent at (140, 200).
    move_handle(symmetrical->tan_in_handle(), pos + QPointF(10, 0));
    expect_near_point(path->shape.get()[1].tan_out, pos - QPointF(10, 0));
    EXPECT_EQ(last_undo_text(), "Update shape");

    // Smooth: the other keeps its length and points exactly opposite.
    PointItem* smooth = item->points()[2].get();
    const QPointF spos = smooth->point().pos;
    move_handle(smooth->tan_in_handle(), spos + QPointF(-10, -25));
    const Point moved = path->shape.get()[2];
    EXPECT_NEAR(length(moved.tan_out - spos), 30, 1e-6);
    // Opposite directions differ by half a turn; the remainder brings the raw difference of the
    // two angles back within half a turn of zero.
    EXPECT_NEAR(std::remainder(angle(moved.tan_out - spos) - angle(moved.tan_in - spos), 2 * M_PI),
                M_PI, 1e-6);

    // Ctrl: only the length changes, whatever the type.
    const double before = angle(moved.tan_in - spos);
    // The pointer goes to a different direction as well as a different distance, so an unchanged
    // angle shows that the direction was held.
    move_handle(smooth->tan_in_handle(), spos + QPointF(-40, -20), Qt::ControlModifier);
    const Point ctrl = path->shape.get()[2];
    EXPECT_NEAR(angle(ctrl.tan_in - spos), before, 1e-6);
    // The handle must sit on the constrained tangent, not under the pointer.
    expect_near_point(smooth->tan_in_handle()->pos(), ctrl.tan_in);
    // One step for each of the three drags.
    EXPECT_EQ(doc->undo_stack().count(), 3);
}

TEST_F(BezierEditorTest, ShiftTurnsBothCornerTangents)
{
    Bezier bezier = row();
    bezier[2].tan_out = bezier[2].pos + QPointF(0, 30);
    BezierItem* item = edit(bezier);
    item->select_index(2);
    PointItem* corner = item->points()[2].get();
    const QPointF pos = corner->point().pos;
    // The in tangent points left (pi) and the out tangent along positive y (pi / 2), so the gap is
    // minus pi / 2. Dragging the in tangent to (0, -20) turns it a quarter, which must carry the
    // out tangent to (-30, 0) with its length of 30 intact.
    const double gap = angle(bezier[2].tan_out - pos) - angle(bezier[2].tan_in - pos);
    move_handle(corner->tan_in_handle(), pos + QPointF(0, -20), Qt::ShiftModifier);
    const Point turned = path->shape.get()[2];
    EXPECT_NEAR(length(turned.tan_out - pos), 30, 1e-6);
    // The raw difference can come out as a full turn, since pi and minus pi name the same
    // direction; the remainder makes that zero.
    EXPECT_NEAR(
        std::remainder(angle(turned.tan_out - pos) - angle(turned.tan_in - pos) - gap, 2 * M_PI), 0,
        1e-6);

    // Without Shift the other corner tangent stays.
    move_handle(corner->tan_in_handle(), pos + QPointF(-15, 5));
    expect_near_point(path->shape.get()[2].tan_out, turned.tan_out);
}

TEST_F(BezierEditorTest, TangentDragIsOneUndoStep)
{
    const Bezier bezier = row(math::bezier::Symmetrical);
    BezierItem* item = edit(bezier);
    item->select_index(1);
    MoveHandle* handle = item->points()[1]->tan_out_handle();
    const QPoint from = view_point(&canvas, handle->scenePos());
    // Three moves between press and release, which must still end as a single undo step.
    mouse_drag(&canvas, {from, from + QPoint(5, 5), from + QPoint(10, 12), from + QPoint(14, 20)});
    EXPECT_NE(path->shape.get(), bezier);
    ASSERT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(last_undo_text(), "Update shape");
    doc->undo();
    EXPECT_EQ(path->shape.get(), bezier);
    // Undo has to reach the editor's own copy of the point, not just the model.
    EXPECT_EQ(item->points()[1]->point(), bezier[1]);
}

TEST_F(BezierEditorTest, OpenPathEndsHideTheirOuterTangents)
{
    Bezier bezier = row();
    bezier[1].tan_in = bezier[1].pos;
    bezier[1].tan_out = bezier[1].pos;
    BezierItem* item = edit(bezier);
    // Everything is selected, so a missing selection cannot be the reason for a hidden handle.
    for ( int i = 0; i < 5; i++ )
        item->select_index(i);
    EXPECT_FALSE(item->points()[0]->tan_in_handle()->isVisible());
    EXPECT_TRUE(item->points()[0]->tan_out_handle()->isVisible());
    EXPECT_FALSE(item->points()[4]->tan_out_handle()->isVisible());
    // Tangents on the vertex show no handles.
    EXPECT_FALSE(item->points()[1]->tan_in_handle()->isVisible());
    EXPECT_FALSE(item->points()[1]->tan_out_handle()->isVisible());

    Bezier longer = bezier;
    longer.points().push_back(Point(QPointF(400, 250), QPointF(380, 250), QPointF(420, 250)));
    // Setting the shape behind the editor's back must make it follow: vertex 4 is now an inner one
    // and shows its out tangent, while the new vertex 5 takes over as the end.
    path->shape.set(longer);
    ASSERT_EQ(item->points().size(), 6u);
    EXPECT_TRUE(item->points()[4]->tan_out_handle()->isVisible());
    EXPECT_FALSE(item->points()[5]->tan_out_handle()->isVisible());

    item->remove_point(5);
    EXPECT_EQ(last_undo_text(), "Remove Point");
    EXPECT_EQ(path->shape.get().size(), 5);
    // With the sixth vertex gone, vertex 4 is the end again and hides its outer tangent.
    EXPECT_FALSE(item->points()[4]->tan_out_handle()->isVisible());

    // Symmetrical tangents cannot be removed.
    Bezier symmetrical = row(math::bezier::Symmetrical);
    path->shape.set(symmetrical);
    const int steps = doc->undo_stack().count();
    // Refused without an undo step, so the count stays as it was. Once the vertex is a corner, the
    // same call moves the tangent onto the vertex.
    item->points()[2]->remove_tangent(item->points()[2]->tan_in_handle());
    EXPECT_EQ(doc->undo_stack().count(), steps);
    item->set_type(2, math::bezier::Corner);
    item->points()[2]->remove_tangent(item->points()[2]->tan_in_handle());
    EXPECT_EQ(last_undo_text(), "Remove node tangent");
    EXPECT_EQ(path->shape.get()[2].tan_in, path->shape.get()[2].pos);
}

TEST_F(BezierEditorTest, SelectionFollowsRemovalAndANewStart)
{
    BezierItem* item = edit(row(math::bezier::Corner, true));
    item->select_index(2);
    item->select_index(4);
    item->remove_point(1);
    // Removing vertex 1 shifts those behind it down by one, so the selected 2 and 4 become 1 and
    // 3.
    EXPECT_EQ(item->selected_indices(), (std::set<int>{1, 3}));
    EXPECT_TRUE(item->points()[1]->node_handle()->isSelected());

    path->shape.set(row(math::bezier::Corner, true));
    item->clear_selected_indices();
    item->select_index(3);
    const QPointF chosen = path->shape.get()[3].pos;
    const int steps = doc->undo_stack().count();
    // Vertex 0 is already the start, so nothing is recorded.
    item->make_first(0);
    EXPECT_EQ(doc->undo_stack().count(), steps);
    item->make_first(2);
    // Every index moves back by two, so the selected vertex 3 is now 1 while its position stays
    // (250, 200). The old vertex 2 at (200, 200) leads.
    EXPECT_EQ(item->selected_indices(), std::set<int>{1});
    EXPECT_EQ(path->shape.get()[1].pos, chosen);
    EXPECT_EQ(path->shape.get()[0].pos, QPointF(200, 200));
    EXPECT_EQ(last_undo_text(), "Set Start");

    path->shape.set(row());
    const int open_steps = doc->undo_stack().count();
    // An open path has a fixed start, so the call leaves no undo step.
    item->make_first(2);
    EXPECT_EQ(doc->undo_stack().count(), open_steps);
}

TEST_F(BezierEditorTest, MotionPathOnlyForTwoKeyframes)
{
    auto rect = std::make_unique<model::Rect>(doc);
    rect->size.set(QSizeF(20, 20));
    rect->position.set_keyframe(0, QPointF(50, 50));
    model::Rect* shape = add(std::move(rect));
    // A single keyframe gives no path to draw, so there is no bezier editor yet.
    EXPECT_FALSE(editor_of<BezierItem>(shape));
    scene.user_select({}, DocumentScene::Replace);
    shape->position.set_keyframe(30, QPointF(250, 150));
    BezierItem* motion = editor_of<BezierItem>(shape);
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->target_position_property(), &shape->position);
    EXPECT_EQ(motion->bezier().size(), 2);
    motion->select_index(1);
    // Dragging a vertex of the motion path writes the value of the keyframe with the same index.
    // The keyframes set above leave no undo steps, so the one counted is the drag.
    move_handle(motion->points()[1]->node_handle(), QPointF(260, 170));
    EXPECT_EQ(shape->position.keyframe(1)->value().toPointF(), QPointF(260, 170));
    EXPECT_EQ(doc->undo_stack().count(), 1);
}

} // namespace

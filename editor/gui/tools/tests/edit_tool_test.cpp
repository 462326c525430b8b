/*
 * Drives the edit tool with simulated mouse and key input on a canvas and checks the edited
 * document, the node selection and the undo stack. A test adds shapes, selects them in the scene
 * so that their editors appear, and aims the mouse at the positions of the editors' handles.
 * Gestures cover nodes, segments, tangents, motion paths and gradient stops; the operations on
 * selected nodes run from a table of cases. Since undo steps are counted from an index read just
 * before the gesture, setup has to be finished by then.
 */
#include <cmath>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/math/bezier/operations.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/gradient_editor.hpp"
#include "editor/gui/graphics/bezier_item.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/point_item.hpp"
#include "editor/gui/graphics/tests/canvas_fixture.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/tools/edit_tool.hpp"
#include "editor/gui/tools/registry.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;
using kelvane::gui::tools::EditTool;
using math::bezier::Bezier;
using math::bezier::Point;

namespace {

// Each point is built from its position alone, which gives the straight segments that the tests
// use as input and as expected results.
Bezier polyline(const std::vector<QPointF>& points, bool closed = false)
{
    Bezier bezier;
    for ( const QPointF& p : points )
        bezier.points().push_back(Point(p));
    bezier.set_closed(closed);
    return bezier;
}

// The tolerance holds for each axis on its own, so the distance between the two points may be
// slightly larger than it.
void expect_near_point(const QPointF& actual, const QPointF& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

Point curved(QPointF pos, QPointF in, QPointF out,
             math::bezier::PointType type = math::bezier::Corner)
{
    return Point(pos, in, out, type);
}

// Works on a copy and lets the point's own type rule settle the tangents, so an expected value can
// be given roughly and still agree with its type.
Point smoothed(Point point)
{
    point.adjust_handles_from_type();
    return point;
}

Bezier points(std::vector<Point> points, bool closed = false)
{
    Bezier bezier;
    for ( const Point& p : points )
        bezier.points().push_back(p);
    bezier.set_closed(closed);
    return bezier;
}

/// Keeps the edit tool alive until the canvas and the scene that point to it are gone.
struct EditToolHolder
{
    // Bases are built in the order listed and destroyed in reverse, so EditToolTest has to name
    // this struct before CanvasFixture. As a plain member of EditToolTest the tool would be
    // destroyed before the fixture's scene and canvas.
    EditTool edit;
};

/// The canvas fixture with the edit tool active instead of the recording tool.
class EditToolTest : public EditToolHolder, public CanvasFixture
{
protected:
    // The scene and the canvas each hold their own active tool, so both are switched. This runs
    // after the CanvasFixture constructor and therefore replaces whatever that one set.
    EditToolTest()
    {
        scene.set_active_tool(&edit);
        canvas.set_active_tool(&edit);
    }

    model::Path* add_path(const Bezier& bezier,
                          model::ObjectListProperty<model::ShapeElement>* list = nullptr)
    {
        // Without a list the path goes to the top level of the composition; a test passes a
        // layer's shapes to put it under that layer's transform.
        auto path = add_named<model::Path>(doc, list ? *list : comp->shapes, "P");
        path->shape.set(bezier);
        return path;
    }

    /// The node editor shown for a path once the path is selected.
    BezierItem* editor(model::Path* path)
    {
        // The scene has an editor only for what the selection shows, so the result is null for a
        // path that is not being edited. The node editor is looked for among the root item's
        // direct children.
        QGraphicsItem* root = scene.get_editor(path);
        if ( !root )
            return nullptr;
        for ( QGraphicsItem* child : root->childItems() )
            if ( auto found = dynamic_cast<BezierItem*>(child) )
                return found;
        return nullptr;
    }

    /// Viewport position of a scene point.
    QPoint at(double x, double y) { return view_point(&canvas, QPointF(x, y)); }

    QPoint node_point(BezierItem* item, int index)
    {
        // The handle is asked for its place in the scene at each call, so transforms of parent
        // layers are included: node (40, 100) under a scale of 2 is found at (80, 200). Ask again
        // after nodes have moved, and pass only an index that exists.
        return view_point(&canvas, item->points()[index]->node_handle()->scenePos());
    }

    // Sends no move before the press. Tests that depend on what the tool found under the pointer
    // call hover() first.
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse_press(&canvas, at, Qt::LeftButton, modifiers);
        mouse_release(&canvas, at, Qt::LeftButton, modifiers);
    }

    /// A move with no button held, as the canvas gets it between gestures.
    void hover(QPoint at) { mouse_move(&canvas, at, Qt::NoButton); }

    /// Each gesture makes one undo step with its title, and undoing it restores the path.
    void expect_one_step(int steps_before, const QString& title, model::Path* path,
                         const Bezier& before)
    {
        // The title is read before undo() because it belongs to the step just made. Afterwards the
        // stack is back at steps_before and the path is unchanged, so a test can go on from its
        // starting state.
        EXPECT_EQ(doc->undo_stack().index(), steps_before + 1);
        EXPECT_EQ(last_undo_text(), title);
        doc->undo_stack().undo();
        EXPECT_EQ(path->shape.get(), before);
    }
};

TEST_F(EditToolTest, NodeClicksSelectToggleAndCtrlChangesTheType)
{
    model::Path* path = add_path(polyline({{100, 100}, {200, 100}, {300, 100}}));
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    ASSERT_TRUE(item);

    // A plain click replaces the node selection and a Shift click toggles one node: {1}, then {1,
    // 2}, then {2} once node 1 is taken out again, and {0} after the last plain click.
    click(node_point(item, 1));
    EXPECT_EQ(item->selected_indices(), (std::set<int>{1}));
    click(node_point(item, 2), Qt::ShiftModifier);
    EXPECT_EQ(item->selected_indices(), (std::set<int>{1, 2}));
    click(node_point(item, 1), Qt::ShiftModifier);
    EXPECT_EQ(item->selected_indices(), (std::set<int>{2}));
    click(node_point(item, 0));
    EXPECT_EQ(item->selected_indices(), (std::set<int>{0}));

    // A Ctrl click changes the type of the node under it, from corner to smooth and back, without
    // touching the selection, which stays {0}. Each click is a step of its own, hence steps + 2.
    const int steps = doc->undo_stack().index();
    click(node_point(item, 1), Qt::ControlModifier);
    EXPECT_EQ(path->shape.get()[1].type, math::bezier::Smooth);
    EXPECT_EQ(item->selected_indices(), (std::set<int>{0}));
    click(node_point(item, 1), Qt::ControlModifier);
    EXPECT_EQ(path->shape.get()[1].type, math::bezier::Corner);
    EXPECT_EQ(doc->undo_stack().index(), steps + 2);

    // A click away from everything clears the document selection; nodes stay selected.
    click(at(550, 550));
    EXPECT_TRUE(scene.selection().empty());
}

TEST_F(EditToolTest, DraggingAnUnselectedNodeMovesItAloneInOneStep)
{
    const Bezier before = polyline({{100, 100}, {200, 100}, {300, 100}});
    model::Path* path = add_path(before);
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    ASSERT_TRUE(item);
    // Node 0 is selected first to show that dragging another, unselected node replaces the
    // selection instead of carrying node 0 along.
    click(node_point(item, 0));

    const int steps = doc->undo_stack().index();
    const QPoint from = node_point(item, 2);
    // The node follows the whole offset from the press, not the sum of the moves: (300, 100) plus
    // (20, 30) gives (320, 130).
    mouse_drag(&canvas, {from, from + QPoint(10, 5), from + QPoint(20, 30)});
    EXPECT_EQ(item->selected_indices(), (std::set<int>{2}));
    expect_near_point(path->shape.get()[2].pos, QPointF(320, 130));
    expect_near_point(path->shape.get()[0].pos, QPointF(100, 100));
    expect_one_step(steps, "Drag nodes", path, before);

    // A press and a one-pixel move is already a drag.
    mouse_drag(&canvas, {node_point(item, 1), node_point(item, 1) + QPoint(1, 0)});
    // expect_one_step() has undone the first drag, so this one is again the first step after
    // steps.
    EXPECT_EQ(last_undo_text(), "Drag nodes");
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
}

TEST_F(EditToolTest, RubberBandSelectsNodesAndDragMovesEachPathInItsParentSpace)
{
    model::Path* plain = add_path(polyline({{50, 50}, {150, 50}}));
    auto layer = add_named<model::Layer>(doc, comp->shapes, "L");
    // The scale puts the nodes of this path at (80, 200) and (120, 200) on the canvas. A band from
    // (30, 30) to (90, 210) therefore takes in its first node but not its second.
    layer->transform->scale.set(QVector2D(2, 2));
    model::Path* scaled = add_path(polyline({{40, 100}, {60, 100}}), &layer->shapes);

    scene.user_select({plain, layer}, DocumentScene::Replace);
    BezierItem* plain_item = editor(plain);
    BezierItem* scaled_item = editor(scaled);
    ASSERT_TRUE(plain_item && scaled_item);

    // The band covers the first node of each path; it leaves the document selection alone.
    mouse_drag(&canvas, {at(30, 30), at(60, 100), at(90, 210)});
    EXPECT_EQ(plain_item->selected_indices(), (std::set<int>{0}));
    EXPECT_EQ(scaled_item->selected_indices(), (std::set<int>{0}));
    EXPECT_EQ(scene.selection().size(), 2u);

    // Without Shift a band replaces the node selection; with Shift it adds to it.
    mouse_drag(&canvas, {at(140, 40), at(160, 60)});
    EXPECT_TRUE(scaled_item->selected_indices().empty());
    EXPECT_EQ(plain_item->selected_indices(), (std::set<int>{1}));
    mouse_drag(&canvas, {at(30, 30), at(90, 210)}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(plain_item->selected_indices(), (std::set<int>{0, 1}));
    EXPECT_EQ(scaled_item->selected_indices(), (std::set<int>{0}));

    const int steps = doc->undo_stack().index();
    // Pressing a node that is already selected keeps the selection, so the drag moves the selected
    // nodes of both paths together.
    const QPoint from = node_point(plain_item, 0);
    mouse_drag(&canvas, {from, from + QPoint(10, 0), from + QPoint(20, 20)});
    expect_near_point(plain->shape.get()[0].pos, QPointF(70, 70));
    expect_near_point(plain->shape.get()[1].pos, QPointF(170, 70));
    // Under the layer's scale of 2 the same mouse movement is half as long.
    expect_near_point(scaled->shape.get()[0].pos, QPointF(50, 110));
    // Node 1 of the scaled path was never inside a band and has to stay where it was.
    expect_near_point(scaled->shape.get()[1].pos, QPointF(60, 100));
    // The change to two paths is a single step, so the one undo() below has to bring both back.
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Drag nodes");
    doc->undo_stack().undo();
    expect_near_point(plain->shape.get()[0].pos, QPointF(50, 50));
    expect_near_point(scaled->shape.get()[0].pos, QPointF(40, 100));
}

TEST_F(EditToolTest, MouldingReshapesTheMiddleOfASegmentOnly)
{
    // Handles at the thirds make the parameter follow the length.
    const Bezier before = points({curved({100, 200}, {100, 200}, {100 + 200. / 3, 200}),
                                  curved({300, 200}, {300 - 200. / 3, 200}, {300, 200})});
    model::Path* path = add_path(before);
    scene.user_select({path}, DocumentScene::Replace);
    ASSERT_TRUE(editor(path));

    // Near an end the press starts a rubber band and changes nothing.
    const int steps = doc->undo_stack().index();
    // With the parameter following the length, this point lies at 14 / 200 = 0.07 along the
    // segment and only 2 units off it. Its closeness to the end is what rules it out, not its
    // distance from the curve.
    hover(at(114, 202));
    mouse_drag(&canvas, {at(114, 202), at(114, 240)});
    EXPECT_EQ(doc->undo_stack().index(), steps);
    // Too far from the segment, likewise.
    hover(at(200, 220));
    // Here the parameter is 0.5, which would do, but the press is 20 units away from the line.
    mouse_drag(&canvas, {at(200, 220), at(200, 260)});
    EXPECT_EQ(doc->undo_stack().index(), steps);

    // Halfway along and 3 units off the line: now both conditions hold, and the open hand shows it
    // before any button is pressed.
    hover(at(200, 203));
    EXPECT_EQ(canvas.viewport()->cursor().shape(), Qt::OpenHandCursor);
    mouse_drag(&canvas, {at(200, 203), at(200, 230), at(220, 260)});
    const QPointF mouse = QPointF(220, 260);
    const Bezier& after = path->shape.get();
    ASSERT_EQ(after.size(), 2);
    // project() reports a squared distance, hence the root. The reshaped curve has to pass within
    // half a unit of the point where the mouse was released, while both end nodes stay in place.
    EXPECT_LT(std::sqrt(math::bezier::project(after, mouse).distance), 0.5);
    expect_near_point(after[0].pos, QPointF(100, 200));
    expect_near_point(after[1].pos, QPointF(300, 200));
    expect_one_step(steps, "Update path", path, before);
}

TEST_F(EditToolTest, AddPointModeInsertsOneNodeAndEscapeLeavesIt)
{
    const Bezier before = polyline({{100, 200}, {300, 200}});
    model::Path* path = add_path(before);
    scene.user_select({path}, DocumentScene::Replace);
    ASSERT_TRUE(editor(path));

    // Entering the mode changes the cursor at once. Escape leaves it without a click, and the
    // arrow cursor is the sign that the mode has ended.
    edit.add_point_mode();
    EXPECT_EQ(edit.cursor().shape(), Qt::DragCopyCursor);
    QTest::keyClick(canvas.viewport(), Qt::Key_Escape);
    EXPECT_EQ(edit.cursor().shape(), Qt::ArrowCursor);

    const int steps = doc->undo_stack().index();
    edit.add_point_mode();
    // However far from the path, the release inserts on the nearest segment.
    hover(at(150, 350));
    // The release is 150 units below the line y = 200. The nearest point on it is (150, 200), and
    // that is where the new node belongs.
    click(at(150, 350));
    ASSERT_EQ(path->shape.get().size(), 3);
    expect_near_point(path->shape.get()[1].pos, QPointF(150, 200), 0.5);
    // One node per use of the mode.
    hover(at(250, 350));
    click(at(250, 350));
    EXPECT_EQ(path->shape.get().size(), 3);
    // The second click has added neither a node nor a step, so one undo() is enough to get the
    // original path back.
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    doc->undo_stack().undo();
    EXPECT_EQ(path->shape.get(), before);

    // Once the path is deselected its editor is gone and nothing is cached to insert into.
    scene.user_select({}, DocumentScene::Replace);
    edit.add_point_mode();
    hover(at(150, 350));
    click(at(150, 350));
    EXPECT_EQ(path->shape.get().size(), 2);
}

TEST_F(EditToolTest, MotionPathOfATransformedLayerCanBeMoulded)
{
    auto layer = add_named<model::Layer>(doc, comp->shapes, "L");
    // Scale and anchor point are set to values that would displace the motion path if it were
    // wrongly drawn in the layer's own space.
    layer->transform->scale.set(QVector2D(2, 2));
    layer->transform->anchor_point.set(QPointF(10, 10));
    layer->transform->position.set_keyframe(0, QPointF(100, 300));
    layer->transform->position.set_keyframe(10, QPointF(300, 300));
    add_path(polyline({{0, 0}, {20, 0}}), &layer->shapes);
    scene.user_select({layer}, DocumentScene::Replace);

    // The motion path lies in the composition's space, where the layer's position lives.
    const int steps = doc->undo_stack().index();
    // The two keyframes span a line from (100, 300) to (300, 300), and this point is 2 units below
    // its middle.
    hover(at(200, 302));
    mouse_drag(&canvas, {at(200, 302), at(200, 330), at(200, 360)});
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Update path");
    // The curve is read back from the animated property, which shows that the moulding reached the
    // keyframes and not just the item on the canvas.
    const Bezier motion = layer->transform->position.bezier();
    EXPECT_LT(std::sqrt(math::bezier::project(motion, QPointF(200, 360)).distance), 1.0);
}

// One row of the operation table: the nodes in selected are clicked on path, operation is called
// on the tool, and the result is compared with expected. Where title is null, expected is not
// looked at and may stay empty.
struct NodeOperationCase
{
    const char* name;
    Bezier path;
    std::set<int> selected;
    void (EditTool::*operation)();
    const char* title; ///< undo step, or null when the operation must leave none
    Bezier expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. A failure then shows the row's name instead of the raw bytes of the struct.
void PrintTo(const NodeOperationCase& param, std::ostream* out)
{
    *out << param.name;
}

// Adds the table parameter to the edit tool fixture, so each row runs on a fresh document, scene
// and canvas.
class EditToolOperationTest : public EditToolTest,
                              public testing::WithParamInterface<NodeOperationCase>
{};

TEST_P(EditToolOperationTest, ChangesTheSelectedNodesInOneStep)
{
    const NodeOperationCase& param = GetParam();
    model::Path* path = add_path(param.path);
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    ASSERT_TRUE(item);
    // Shift adds each node to the selection, which starts out empty; plain clicks would leave only
    // the last one selected.
    for ( int index : param.selected )
        click(node_point(item, index), Qt::ShiftModifier);
    // The operations act on this selection, so there is no point in going on if the clicks missed.
    ASSERT_EQ(item->selected_indices(), param.selected);

    const int steps = doc->undo_stack().index();
    (edit.*param.operation)();
    // Rows without a title expect the operation to do nothing, so an unchanged stack index is all
    // there is to check.
    if ( !param.title )
    {
        EXPECT_EQ(doc->undo_stack().index(), steps);
        return;
    }
    const Bezier after = path->shape.get();
    // The size has to match before the loop, which uses the same index in both curves. The
    // comparison also comes before expect_one_step(), which undoes the operation.
    ASSERT_EQ(after.size(), param.expected.size());
    for ( int i = 0; i < after.size(); i++ )
    {
        SCOPED_TRACE(i);
        expect_near_point(after[i].pos, param.expected[i].pos);
        expect_near_point(after[i].tan_in, param.expected[i].tan_in);
        expect_near_point(after[i].tan_out, param.expected[i].tan_out);
        EXPECT_EQ(after[i].type, param.expected[i].type);
    }
    expect_one_step(steps, param.title, path, param.path);
}

// The segments are 90 and 210 long. A third of the first is 30, which gives the round tangent
// positions 130 and 160 in the table.
const Bezier line3 = polyline({{100, 100}, {190, 100}, {400, 100}});

// Curving places missing tangents at a third of the segment: from (100, 100) to (190, 100) they go
// to (130, 100) and (160, 100). Only a segment with both ends selected changes, so a lone node
// leaves no step, and in CurveTwo the segment to (400, 100) stays straight. A tangent that is
// already there, such as (120, 130), is kept. Straightening treats segments the same way, and
// dissolving an end node has no two neighbours to join, so the node is just removed.
INSTANTIATE_TEST_SUITE_P(
    Operations, EditToolOperationTest,
    testing::Values(
        NodeOperationCase{"CurveTwo",
                          line3,
                          {0, 1},
                          &EditTool::selection_curve,
                          "Curve segments",
                          points({curved({100, 100}, {100, 100}, {130, 100}),
                                  curved({190, 100}, {160, 100}, {190, 100}), Point({400, 100})})},
        NodeOperationCase{
            "CurveThreeMakesTheMiddleSmooth",
            polyline({{100, 100}, {190, 190}, {280, 100}}),
            {0, 1, 2},
            &EditTool::selection_curve,
            "Curve segments",
            points({curved({100, 100}, {100, 100}, {130, 130}),
                    smoothed(curved({190, 190}, {160, 160}, {220, 160}, math::bezier::Smooth)),
                    curved({280, 100}, {250, 130}, {280, 100})})},
        NodeOperationCase{"CurveKeepsPresentTangents",
                          points({curved({100, 100}, {100, 100}, {120, 130}), Point({190, 100})}),
                          {0, 1},
                          &EditTool::selection_curve,
                          "Curve segments",
                          points({curved({100, 100}, {100, 100}, {120, 130}),
                                  curved({190, 100}, {160, 100}, {190, 100})})},
        NodeOperationCase{
            "CurveLoneNodeLeavesNoStep", line3, {1}, &EditTool::selection_curve, nullptr, {}},
        NodeOperationCase{"StraightenLoneNodeLeavesNoStep",
                          points({Point({100, 100}),
                                  curved({190, 100}, {160, 80}, {220, 120}, math::bezier::Smooth),
                                  Point({400, 100})}),
                          {1},
                          &EditTool::selection_straighten,
                          nullptr,
                          {}},
        NodeOperationCase{"StraightenAll",
                          points({Point({100, 100}),
                                  curved({190, 100}, {160, 80}, {220, 120}, math::bezier::Smooth),
                                  Point({400, 100})}),
                          {0, 1, 2},
                          &EditTool::selection_straighten,
                          "Straighten segments",
                          line3},
        NodeOperationCase{"DeleteOneOfThree",
                          line3,
                          {1},
                          &EditTool::selection_delete,
                          "Delete Nodes",
                          polyline({{100, 100}, {400, 100}})},
        NodeOperationCase{"DissolveAnEndOnlyRemovesIt",
                          line3,
                          {0},
                          &EditTool::selection_dissolve,
                          "Dissolve Nodes",
                          polyline({{190, 100}, {400, 100}})}),
    [](const testing::TestParamInfo<NodeOperationCase>& info) {
        // The row's name becomes part of the test's name, so names have to be unique and made of
        // letters, digits or underscores.
        return std::string(info.param.name);
    });

TEST_F(EditToolTest, SetVertexTypeAppliesToEverySelectedNode)
{
    // The tangents of the middle node start out unequal, (-20, -10) and (40, 0) from its position,
    // so turning it symmetrical has to change the shape.
    const Bezier before =
        points({Point({100, 100}), curved({200, 100}, {180, 90}, {240, 100}), Point({300, 100})});
    model::Path* path = add_path(before);
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    click(node_point(item, 1));
    const int steps = doc->undo_stack().index();
    edit.selection_set_vertex_type(math::bezier::Symmetrical);
    const Point middle = path->shape.get()[1];
    EXPECT_EQ(middle.type, math::bezier::Symmetrical);
    // Both differences have to be the same vector, meaning that the tangents mirror each other.
    // Which of the two gave the length is left open.
    expect_near_point(middle.pos - middle.tan_in, middle.tan_out - middle.pos);
    expect_one_step(steps, "Set node type", path, before);
}

TEST_F(EditToolTest, DissolvingTheMiddleNodeKeepsTheCurveThroughIt)
{
    model::Path* path = add_path(polyline({{100, 100}, {200, 160}, {400, 100}}));
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    click(node_point(item, 1));
    edit.selection_dissolve();
    const Bezier after = path->shape.get();
    ASSERT_EQ(after.size(), 2);
    // At the chord-length parameter the joined segment meets the old middle position.
    const auto segment = after.segment(0);
    // The parameter is the share of the first chord in the length of both: about 116.6 / (116.6 +
    // 208.8) = 0.358.
    const double t = std::hypot(100, 60) / (std::hypot(100, 60) + std::hypot(200, 60));
    const double u = 1 - t;
    // The cubic Bezier formula written out, with the start, the two tangents and the end of the
    // segment as points 0 to 3.
    const QPointF on_curve = u * u * u * segment[0] + 3 * u * u * t * segment[1] +
                             3 * u * t * t * segment[2] + t * t * t * segment[3];
    expect_near_point(on_curve, QPointF(200, 160), 1e-6);
    EXPECT_EQ(last_undo_text(), "Dissolve Nodes");

    // A node on top of both its neighbours leaves a finite path.
    model::Path* stacked = add_path(polyline({{50, 50}, {50, 50}, {50, 50}, {60, 80}}));
    scene.user_select({stacked}, DocumentScene::Replace);
    click(node_point(editor(stacked), 1));
    edit.selection_dissolve();
    // Both chords at the dissolved node have length zero, so the share used above would be 0 / 0.
    // The tangents must not turn into NaN or infinity from it.
    for ( const Point& p : stacked->shape.get().points() )
        EXPECT_TRUE(std::isfinite(p.tan_in.x()) && std::isfinite(p.tan_out.y()));
}

TEST_F(EditToolTest, DeletingAllButOneNodeRemovesThePath)
{
    model::Path* path = add_path(polyline({{100, 100}, {200, 100}}));
    scene.user_select({path}, DocumentScene::Replace);
    click(node_point(editor(path), 0));
    const int steps = doc->undo_stack().index();
    // Deleting one of two nodes would leave a single point, which makes no path, so the whole
    // shape goes out of the composition in that same step.
    edit.selection_delete();
    EXPECT_EQ(comp->shapes.size(), 0);
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Delete Nodes");
    doc->undo_stack().undo();
    ASSERT_EQ(comp->shapes.size(), 1);
    // Undo puts the same object back, not a copy, so pointers to the path are good again.
    EXPECT_EQ(comp->shapes[0], path);

    // Operations on an empty node selection do nothing.
    edit.selection_delete();
    edit.selection_set_vertex_type(math::bezier::Smooth);
    EXPECT_EQ(doc->undo_stack().index(), steps);
}

/// Runs the context menu opened by a right click, hands its visible action texts back and
/// triggers the action with the given text (or just closes the menu).
QStringList run_context_menu(QGraphicsView* view, QPoint at, const QString& trigger = {})
{
    QStringList texts;
    bool shown = false;
    // The timer is set before the click because an open menu may run its own event loop and keep
    // the click from returning; the callback then fires inside that loop. It uses local variables
    // by reference, so it has to run before this function returns.
    QTimer::singleShot(0, [&] {
        for ( QWidget* widget : QApplication::topLevelWidgets() )
        {
            auto menu = qobject_cast<QMenu*>(widget);
            if ( !menu || !menu->isVisible() )
                continue;
            shown = true;
            QAction* chosen = nullptr;
            for ( QAction* action : menu->actions() )
            {
                // Sections are separators with a title.
                if ( action->isSeparator() && action->text().isEmpty() )
                    continue;
                texts.push_back(action->text());
                if ( action->text() == trigger )
                    chosen = action;
            }
            // The texts have all been collected by now. The menu is closed first, and the chosen
            // action is then triggered directly, without a second mouse click.
            menu->close();
            if ( chosen )
                chosen->trigger();
        }
    });
    // Should the menu ever miss the first look, it is closed rather than left waiting.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        for ( QWidget* widget : QApplication::topLevelWidgets() )
            if ( auto menu = qobject_cast<QMenu*>(widget) )
                menu->close();
    });
    // The timer is local and stops when the function returns, so it fires only if the menu has
    // blocked for ten seconds.
    safety.start(10000);
    mouse_press(view, at, Qt::RightButton);
    mouse_release(view, at, Qt::RightButton);
    // Gives the zero timer its turn in case the click returned without running an event loop.
    QApplication::processEvents();
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // the list, possibly empty, still goes to the caller.
    EXPECT_TRUE(shown);
    return texts;
}

TEST_F(EditToolTest, NodeMenuOffersTypesAndMakeFirstOnClosedPathsOnly)
{
    model::Path* path = add_path(polyline({{100, 100}, {200, 100}, {200, 200}}, true));
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    ASSERT_TRUE(item);

    // Node 0 is already the first node, so the entry for making it first is left out even though
    // the path is closed. Section titles such as "Node" are among the texts too.
    const QStringList first = run_context_menu(&canvas, node_point(item, 0));
    EXPECT_TRUE(first.contains("Cusp") && first.contains("Smooth") &&
                first.contains("Symmetrical"));
    EXPECT_TRUE(first.contains("Node") && first.contains("Remove Node") &&
                first.contains("Show Tangents"));
    EXPECT_FALSE(first.contains("Make First Node"));

    const int steps = doc->undo_stack().index();
    // Node 1 of the closed path gets the extra entry. Triggering "Smooth" from the menu has to
    // make exactly one step.
    const QStringList second = run_context_menu(&canvas, node_point(item, 1), "Smooth");
    EXPECT_TRUE(second.contains("Make First Node"));
    EXPECT_EQ(path->shape.get()[1].type, math::bezier::Smooth);
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Set Smooth Node");

    // The node clicked here is not the first one either, so only the path being open can account
    // for the missing entry.
    model::Path* open = add_path(polyline({{100, 300}, {200, 300}}));
    scene.user_select({open}, DocumentScene::Replace);
    EXPECT_FALSE(
        run_context_menu(&canvas, node_point(editor(open), 1)).contains("Make First Node"));
}

} // namespace

namespace {

/// A layer whose position runs from (100, 300) to (300, 300) over ten frames.
model::Layer* moving_layer(model::Document* doc, model::Composition* comp)
{
    auto layer = add_named<model::Layer>(doc, comp->shapes, "L");
    // The numbers here are frames, while keyframe() takes an index: the value at frame 10 is read
    // back as keyframe(1).
    layer->transform->position.set_keyframe(0, QPointF(100, 300));
    layer->transform->position.set_keyframe(10, QPointF(300, 300));
    add_named<model::Path>(doc, layer->shapes, "P")->shape.set(polyline({{0, 0}, {20, 0}}));
    return layer;
}

TEST_F(EditToolTest, MotionPathKeyframesAreDraggedAndDeletedLikeNodes)
{
    model::Layer* layer = moving_layer(doc, comp);
    scene.user_select({layer}, DocumentScene::Replace);
    // For a layer the scene's editor is itself the node editor of the motion path, so editor(),
    // which searches the children of a path's editor, is not used here.
    auto motion = dynamic_cast<BezierItem*>(scene.get_editor(layer));
    ASSERT_TRUE(motion);
    ASSERT_EQ(motion->bezier().size(), 2);

    const int steps = doc->undo_stack().index();
    const QPoint from = node_point(motion, 1);
    mouse_drag(&canvas, {from, from + QPoint(0, 10), from + QPoint(0, 20)});
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Drag nodes");
    expect_near_point(layer->transform->position.keyframe(1)->get(), QPointF(300, 320));
    expect_near_point(layer->transform->position.keyframe(0)->get(), QPointF(100, 300));

    // Deleting all but one keyframe removes the animation, keeping the remaining value.
    edit.selection_delete();
    EXPECT_EQ(last_undo_text(), "Delete Nodes");
    EXPECT_EQ(layer->transform->position.keyframe_count(), 0);
    expect_near_point(layer->transform->position.get(), QPointF(100, 300));
    doc->undo_stack().undo();
    EXPECT_EQ(layer->transform->position.keyframe_count(), 2);
}

TEST_F(EditToolTest, MovingALayerKeepsHoverAlignedWithItsPaths)
{
    auto layer = add_named<model::Layer>(doc, comp->shapes, "L");
    model::Path* path = add_path(points({curved({100, 200}, {100, 200}, {100 + 200. / 3, 200}),
                                         curved({300, 200}, {300 - 200. / 3, 200}, {300, 200})}),
                                 &layer->shapes);
    scene.user_select({path}, DocumentScene::Replace);
    // The layer is moved after the path was selected, so the editor and whatever the tool keeps
    // for hovering were set up for the old place and have to follow.
    layer->transform->position.set(QPointF(0, 50));

    // The segment now lies at y = 250 on the canvas.
    const int steps = doc->undo_stack().index();
    hover(at(200, 251));
    EXPECT_EQ(edit.cursor().shape(), Qt::OpenHandCursor);
    mouse_drag(&canvas, {at(200, 251), at(200, 280)});
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "Update path");
}

TEST_F(EditToolTest, TangentDragsGoToTheSceneAndTheToolIsRegistered)
{
    const Bezier before = points({curved({100, 200}, {80, 200}, {120, 200}), Point({300, 200})});
    model::Path* path = add_path(before);
    scene.user_select({path}, DocumentScene::Replace);
    BezierItem* item = editor(path);
    ASSERT_TRUE(item);
    // The handle has to be visible to be grabbed, so the test shows it itself instead of relying
    // on the node selection to do so.
    item->points()[0]->show_tan_out(true);
    MoveHandle* tangent = item->points()[0]->tan_out_handle();
    ASSERT_TRUE(tangent && tangent->isVisible());

    const int steps = doc->undo_stack().index();
    const QPoint from = view_point(&canvas, tangent->scenePos());
    mouse_drag(&canvas, {from, from + QPoint(0, 10), from + QPoint(0, 20)});
    // The tangent started at (120, 200) and follows the mouse by (0, 20).
    expect_near_point(path->shape.get()[0].tan_out, QPointF(120, 220));
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    doc->undo_stack().undo();
    EXPECT_EQ(path->shape.get(), before);

    // The registry holds an edit tool of its own, separate from the fixture's. Its id, group and
    // shortcut are fixed here, so changing one of them means changing this test too.
    tools::Tool* registered = tools::Registry::instance().tool("edit");
    ASSERT_TRUE(registered);
    EXPECT_TRUE(qobject_cast<EditTool*>(registered));
    EXPECT_EQ(registered->group(), 0);
    EXPECT_EQ(registered->key_sequence(), QKeySequence("F2"));
}

} // namespace

namespace {

TEST_F(EditToolTest, GradientStopPressAnnouncesTheStopAndItsMenuEditsTheStops)
{
    auto colors = doc->assets()->add_gradient_colors();
    // The stops live in an asset of their own, which the gradient refers to and the fill uses
    // through the gradient. Dragging a stop on the canvas therefore shows up in colors.
    colors->colors.set(
        QGradientStops{{0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1, QColor(0, 0, 255)}});
    auto gradient = doc->assets()->add_gradient();
    gradient->colors.set(colors);
    gradient->start_point.set(QPointF(100, 100));
    gradient->end_point.set(QPointF(300, 100));
    auto fill = add_named<model::Fill>(doc, comp->shapes, "F");
    fill->use.set(gradient);
    scene.user_select({fill}, DocumentScene::Replace);
    GradientEditor* item = nullptr;
    if ( QGraphicsItem* root = scene.get_editor(fill) )
        for ( QGraphicsItem* child : root->childItems() )
            if ( (item = dynamic_cast<GradientEditor*>(child)) )
                break;
    // A failed cast leaves item null, so it is set only if the loop stopped at a gradient editor.
    ASSERT_TRUE(item);

    std::vector<std::pair<model::Styler*, int>> announced;
    QObject::connect(
        &edit, &EditTool::gradient_stop_changed,
        [&](model::Styler* styler, int index) { announced.emplace_back(styler, index); });
    // The press also reaches the scene, which drags the stop itself.
    const QPoint middle = view_point(&canvas, item->stop_handles()[1]->scenePos());
    mouse_drag(&canvas, {middle, middle + QPoint(20, 0)});
    // The drag consists of several events, yet the stop is announced just once, with the fill and
    // the stop's index.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].first, fill);
    EXPECT_EQ(announced[0].second, 1);
    // The gradient line is 200 long, so the middle stop moves from 100 / 200 = 0.5 to 120 / 200 =
    // 0.6.
    EXPECT_NEAR(colors->colors.get()[1].first, 0.6, 1e-6);

    // The handle's position is read again because the drag has moved the stop. "Add Stop" then
    // turns the three stops into four.
    const QStringList texts = run_context_menu(
        &canvas, view_point(&canvas, item->stop_handles()[1]->scenePos()), "Add Stop");
    EXPECT_TRUE(texts.contains("Gradient Colors") && texts.contains("Stop Color...") &&
                texts.contains("Remove Stop"));
    EXPECT_TRUE(texts.contains("Properties"));
    EXPECT_EQ(colors->colors.get().size(), 4);
}

} // namespace

namespace {

TEST_F(EditToolTest, HoverOutlinesUneditedShapesAndClicksSelectThem)
{
    auto rect = add_named<model::Rect>(doc, comp->shapes, "R");
    rect->position.set(QPointF(200, 200));
    rect->size.set(QSizeF(100, 80));
    // The pointer rests on an empty spot for the first image, so the hover outline is the only
    // thing that can make the second one differ.
    hover(at(10, 10));
    const QImage plain = canvas.viewport()->grab().toImage();
    hover(at(200, 200));
    const QImage outlined = canvas.viewport()->grab().toImage();
    EXPECT_NE(plain, outlined);

    click(at(200, 200));
    EXPECT_EQ(scene.selection(), (std::vector<model::VisualNode*>{rect}));
    // A shape showing its editors is not outlined.
    hover(at(10, 10));
    // A new reference image is needed because the selected shape now shows its editors. Hovering
    // must add nothing to it.
    const QImage selected_plain = canvas.viewport()->grab().toImage();
    hover(at(205, 205));
    EXPECT_EQ(selected_plain, canvas.viewport()->grab().toImage());

    // A Shift click on a selected shape takes it out of the selection again, just as it does with
    // nodes.
    click(at(230, 220), Qt::ShiftModifier);
    EXPECT_TRUE(scene.selection().empty());
}

} // namespace

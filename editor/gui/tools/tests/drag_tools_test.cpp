/*
 * Drives the rectangle, ellipse and star tools with simulated mouse and key events and checks what
 * ends up in the document, the undo stack and the selection. A test picks a tool, sets its panel
 * through choose or the controls themselves, drags in scene coordinates and then reads the new
 * shape from the list it should have joined. Gestures that need a key press between move and
 * release are spelled out event by event instead of using drag.
 */
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QRadioButton>
#include <QTest>

#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/tools/shape_tool_widget.hpp"
#include "editor/gui/tools/star_tool_widget.hpp"
#include "tool_canvas_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;
using graphics::test::add_named;

namespace {

constexpr double pi = 3.14159265358979323846;

class DragToolsTest : public tools::test::ToolCanvasFixture
{
protected:
    /// Picks one of the panel's shape choices as the user does.
    void choose(tools::Tool* tool, const char* button)
    {
        // The ASSERT ends only this helper, not the calling test. A click flips a check box, so
        // choosing the same one twice puts it back, and a disabled button ignores it.
        auto panel = qobject_cast<ShapeToolWidget*>(tool->get_settings_widget());
        ASSERT_NE(panel, nullptr);
        panel->findChild<QAbstractButton*>(button)->click();
    }

    std::vector<model::ShapeElement*>
    children(model::ObjectListProperty<model::ShapeElement>& list) const
    {
        std::vector<model::ShapeElement*> result;
        for ( int i = 0; i < list.size(); i++ )
            result.push_back(list[i]);
        return result;
    }
};

TEST_F(DragToolsTest, ARectangleDragMakesOneUndoStepOfAGroupWithFillStrokeAndShape)
{
    tools::Tool* tool = use_tool("draw-rect");
    // The two colours differ, so a fill that took the secondary one would fail the check below.
    manager.set_current_color(QColor(10, 20, 30));
    manager.set_secondary_color(QColor(200, 100, 50));
    drag({{10, 10}, {50, 30}, {110, 60}});

    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(last_undo_text(), "Draw Rectangle");
    ASSERT_EQ(comp->shapes.size(), 1);
    auto group = qobject_cast<model::Group*>(comp->shapes[0]);
    ASSERT_NE(group, nullptr);
    // The order matters to the other tests too: fill at 0, stroke at 1 and the drawn shape at 2.
    ASSERT_EQ(group->shapes.size(), 3);
    auto fill = qobject_cast<model::Fill*>(group->shapes[0]);
    auto stroke = qobject_cast<model::Stroke*>(group->shapes[1]);
    auto rect = qobject_cast<model::Rect*>(group->shapes[2]);
    ASSERT_TRUE(fill && stroke && rect);
    // The position is the centre of the dragged box: (10 + 110) / 2 = 60 and (10 + 60) / 2 = 35.
    // The size is the difference of the corners, 100 by 50; the middle point of the drag leaves no
    // trace.
    EXPECT_EQ(rect->position.get(), QPointF(60, 35));
    EXPECT_EQ(rect->size.get(), QSizeF(100, 50));
    EXPECT_FALSE(rect->name.get().isEmpty());
    EXPECT_EQ(group->name.get(), rect->name.get());
    EXPECT_EQ(fill->name.get(), "Fill");
    EXPECT_EQ(stroke->name.get(), "Stroke");
    EXPECT_EQ(fill->color.get(), QColor(10, 20, 30));
    EXPECT_EQ(stroke->color.get(), manager.current_pen_style().color());
    EXPECT_TRUE(fill->visible.get());
    EXPECT_TRUE(stroke->visible.get());
    EXPECT_EQ(manager.current_document_node(), group);
    // The group cancels nothing here and pivots on the shape's centre.
    EXPECT_EQ(group->transform->anchor_point.get(), QPointF(60, 35));
    // The pivot maps to itself, so wrapping the shape in a group does not shift it.
    EXPECT_EQ(group->transform_matrix(0).map(QPointF(60, 35)), QPointF(60, 35));
    EXPECT_NE(tool->cursor().shape(), Qt::ArrowCursor);

    // One undo takes away the group with all it holds, and one redo brings it back.
    undo().undo();
    EXPECT_EQ(comp->shapes.size(), 0);
    undo().redo();
    EXPECT_EQ(comp->shapes.size(), 1);
}

TEST_F(DragToolsTest, CtrlMakesSquaresOfTheLargerSignedSideAndShiftDrawsFromTheCentre)
{
    // Raw shapes land in the composition's list themselves, so the new entry can be cast to Rect
    // without going through a group.
    choose(use_tool("draw-rect"), "check_raw_shape");
    struct Case
    {
        QPointF to;
        Qt::KeyboardModifiers modifiers;
        QRectF expected;
    };
    const QPointF start(200, 200);
    // With Ctrl the side is the larger of the two signed offsets, not the longer one: offsets 10
    // and 30 give 30, -10 and -30 give -10 (a square of 10 up and to the left), 10 and -30 give
    // 10. With Shift the offsets are half sizes around the start, so 10 and 20 give a 20 by 40 box
    // from (190, 180). With both keys the half side is 20, hence 40 by 40 from (180, 180). Without
    // keys a negative offset still yields a positive width.
    const std::vector<Case> cases = {
        {{210, 230}, Qt::ControlModifier, {200, 200, 30, 30}},
        {{190, 170}, Qt::ControlModifier, {190, 190, 10, 10}},
        {{210, 170}, Qt::ControlModifier, {200, 200, 10, 10}},
        {{210, 220}, Qt::ShiftModifier, {190, 180, 20, 40}},
        {{210, 220}, Qt::ShiftModifier | Qt::ControlModifier, {180, 180, 40, 40}},
        {{150, 260}, Qt::NoModifier, {150, 200, 50, 60}},
    };
    for ( const Case& c : cases )
    {
        // The new shape is appended, so the old size is also its index.
        const int before = comp->shapes.size();
        drag({start, (start + c.to) / 2, c.to}, c.modifiers);
        ASSERT_EQ(comp->shapes.size(), before + 1);
        auto rect = qobject_cast<model::Rect*>(comp->shapes[before]);
        ASSERT_NE(rect, nullptr);
        // The model stores centre and size; taking off half the size gives the top left corner
        // that the table lists.
        EXPECT_EQ(QRectF(rect->position.get() -
                             QPointF(rect->size.get().width(), rect->size.get().height()) / 2,
                         rect->size.get()),
                  c.expected)
            << c.to.x() << "," << c.to.y();
    }
    EXPECT_EQ(undo().count(), int(cases.size()));
}

TEST_F(DragToolsTest, GesturesThatDrawNothingMakeNoUndoStep)
{
    use_tool("draw-rect");
    // Centred on (300, 300) with a size of 40, it covers 280 to 320 on both axes, so the click
    // below hits it and the drags near the origin stay clear of it.
    auto existing = add_named<model::Rect>(doc, comp->shapes, "existing");
    existing->position.set(QPointF(300, 300));
    existing->size.set(QSizeF(40, 40));

    // A click selects what lies under it for editing.
    drag({{300, 300}});
    EXPECT_EQ(manager.selection(), (std::vector<model::VisualNode*>{existing}));
    // A drag back to its start, a right-button drag, and a drag cancelled by Escape.
    drag({{10, 10}, {40, 40}, {10, 10}});
    drag({{10, 10}, {80, 80}}, Qt::NoModifier, Qt::RightButton);
    // Escape has to arrive while the button is still down; the release after it must then find no
    // drag to complete.
    graphics::test::mouse_press(&canvas, at({10, 10}));
    graphics::test::mouse_move(&canvas, at({90, 90}));
    key(QEvent::KeyPress, Qt::Key_Escape);
    graphics::test::mouse_release(&canvas, at({90, 90}));
    // A drag that ends on a line has no area either.
    drag({{10, 10}, {60, 10}});

    // The existing rectangle was added and changed without undo steps, so a count of 0 means that
    // none of the five gestures pushed one.
    EXPECT_EQ(undo().count(), 0);
    EXPECT_EQ(comp->shapes.size(), 1);
}

TEST_F(DragToolsTest, RawShapesGoIntoTheCurrentContainerAndLayersToTheEndOfTheComposition)
{
    tools::Tool* tool = use_tool("draw-ellipse");
    auto outer = add_named<model::Group>(doc, comp->shapes, "outer");
    auto inner = add_named<model::Group>(doc, outer->shapes, "inner");
    auto deep = add_named<model::Rect>(doc, inner->shapes, "deep");
    add_named<model::Rect>(doc, comp->shapes, "last");
    // The current node is a rectangle, which cannot hold shapes, so the container meant here is
    // its parent, inner.
    manager.set_current_document_node(deep);

    choose(tool, "check_raw_shape");
    drag({{20, 20}, {60, 40}});
    EXPECT_EQ(last_undo_text(), "Draw Ellipse");
    // The ellipse goes behind deep, at index 1, and leaves outer and the composition's own list
    // alone.
    ASSERT_EQ(inner->shapes.size(), 2);
    auto ellipse = qobject_cast<model::Ellipse*>(inner->shapes[1]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->position.get(), QPointF(40, 30));
    EXPECT_EQ(ellipse->size.get(), QSizeF(40, 20));
    EXPECT_EQ(manager.current_document_node(), ellipse);

    // Drawing made the ellipse current, so deep is chosen again to show that a layer ignores the
    // current container.
    manager.set_current_document_node(deep);
    choose(tool, "check_layer");
    // Must follow the choice of the layer. While raw is chosen the fill box is disabled and would
    // ignore the click; the layer enables it and restores its tick, which this click clears.
    choose(tool, "check_fill");
    drag({{100, 100}, {140, 150}});
    // Outer and last were there before, so the layer is third, at index 2.
    ASSERT_EQ(comp->shapes.size(), 3);
    auto layer = qobject_cast<model::Layer*>(comp->shapes[2]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(manager.current_document_node(), layer);
    EXPECT_EQ(layer->animation->first_frame.get(), comp->animation->first_frame.get());
    EXPECT_EQ(layer->animation->last_frame.get(), comp->animation->last_frame.get());
    ASSERT_EQ(layer->shapes.size(), 1);
    auto group = qobject_cast<model::Group*>(layer->shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->shapes.size(), 3);
    auto fill = qobject_cast<model::Fill*>(group->shapes[0]);
    ASSERT_NE(fill, nullptr);
    // An unticked fill is still created, only hidden, which keeps the shape at index 2.
    EXPECT_FALSE(fill->visible.get());
    EXPECT_TRUE(group->shapes[1]->visible.get());
    EXPECT_EQ(layer->name.get(), group->shapes[2]->name.get());
    EXPECT_EQ(group->name.get(), group->shapes[2]->name.get());
    EXPECT_EQ(undo().count(), 2);

    // Undoes the layer alone: the composition is back to two entries, while inner keeps deep and
    // the ellipse of the first drag.
    undo().undo();
    EXPECT_EQ(comp->shapes.size(), 2);
    EXPECT_EQ(inner->shapes.size(), 2);
}

TEST_F(DragToolsTest, AGroupInATransformedParentShowsTheShapeWhereItWasDrawn)
{
    use_tool("draw-rect");
    auto parent = add_named<model::Group>(doc, comp->shapes, "parent");
    // Move, turn and scale are all set, so a group that failed to cancel any one of them would
    // show the shape in the wrong place.
    parent->transform->position.set(QPointF(100, 50));
    parent->transform->rotation.set(30);
    parent->transform->scale.set(QVector2D(2, 2));
    auto sibling = add_named<model::Rect>(doc, parent->shapes, "sibling");
    manager.set_current_document_node(sibling);

    drag({{150, 150}, {200, 190}, {250, 230}});
    ASSERT_EQ(parent->shapes.size(), 2);
    auto group = qobject_cast<model::Group*>(parent->shapes[1]);
    ASSERT_NE(group, nullptr);
    auto rect = qobject_cast<model::Rect*>(group->shapes[2]);
    ASSERT_NE(rect, nullptr);
    const QTransform shown = rect->transform_matrix(0);
    for ( QPointF corner : {QPointF(150, 150), QPointF(250, 230), QPointF(200, 190)} )
    {
        // The corner's offset from the drag's centre, taken from the rectangle's own centre: (150,
        // 150) is (-50, -40) away from (200, 190). Mapped through the whole chain of transforms it
        // must come out at the corner again.
        const QPointF local = corner - QPointF(200, 190) + rect->position.get();
        const QPointF on_screen = shown.map(local);
        // Cancelling a rotation of 30 degrees involves rounding, so the match is not exact.
        EXPECT_NEAR(on_screen.x(), corner.x(), 1e-3);
        EXPECT_NEAR(on_screen.y(), corner.y(), 1e-3);
    }
    EXPECT_EQ(group->transform->anchor_point.get(), QPointF(200, 190));
}

TEST_F(DragToolsTest, StarDragsPointTheFirstCornerAlongTheDragAndCtrlSnapsTo15Degrees)
{
    tools::Tool* tool = use_tool("draw-star");
    auto panel = qobject_cast<StarToolWidget*>(tool->get_settings_widget());
    ASSERT_NE(panel, nullptr);
    choose(tool, "check_raw_shape");
    const QPointF centre(200, 200);
    // Measures as the tool does, clockwise from straight up: 0 degrees gives (0, -1) and 90 gives
    // (1, 0), times the radius.
    auto towards = [&](double degrees, double radius) {
        const double a = degrees * pi / 180;
        return centre + QPointF(std::sin(a), -std::cos(a)) * radius;
    };
    struct Case
    {
        QPointF to;
        Qt::KeyboardModifiers modifiers;
        double angle;
        double radius;
    };
    // The free drags go up and to the right, for 0 and 90. With Ctrl, 50 falls to 45 and 53 rises
    // to 60. A drag towards -100 is measured as 260, since the tool's angles run from -90 to 270,
    // and 260 / 15 = 17.3 snaps to 17 steps, 255.
    const std::vector<Case> cases = {
        {{200, 190}, Qt::NoModifier, 0, 10},
        {{210, 200}, Qt::NoModifier, 90, 10},
        {towards(50, 150), Qt::ControlModifier, 45, 150},
        {towards(53, 150), Qt::ControlModifier, 60, 150},
        {towards(-100, 100), Qt::ControlModifier, 255, 100},
    };
    for ( const Case& c : cases )
    {
        const int before = comp->shapes.size();
        drag({centre, c.to}, c.modifiers);
        ASSERT_EQ(comp->shapes.size(), before + 1);
        auto star = qobject_cast<model::PolyStar*>(comp->shapes[before]);
        ASSERT_NE(star, nullptr);
        // Snapping absorbs small errors in the mouse position, so snapped angles are held to a
        // tighter bound than free ones.
        EXPECT_NEAR(star->angle.get(), c.angle, c.modifiers ? 1e-3 : 0.5) << c.angle;
        EXPECT_NEAR(star->outer_radius.get(), c.radius, 1);
        EXPECT_NEAR(star->inner_radius.get(), star->outer_radius.get() * 0.5, 1e-3);
        EXPECT_EQ(star->position.get(), centre);
        EXPECT_EQ(star->points.get(), 5);
        EXPECT_EQ(star->type.get(), model::PolyStar::Star);
    }
    EXPECT_EQ(last_undo_text(), "Draw Star");

    // Pressing Ctrl mid-drag snaps at once; the panel's type, ratio and corners are used.
    auto combo = panel->findChild<QComboBox*>();
    const int polygon = combo->findData(int(model::PolyStar::Polygon));
    // Values set by code trigger no save. They count all the same, because the tool reads the
    // controls and not the settings.
    combo->setCurrentIndex(polygon);
    panel->findChild<QSpinBox*>()->setValue(7);
    panel->findChild<QDoubleSpinBox*>()->setValue(0.25);
    graphics::test::mouse_press(&canvas, at(centre));
    graphics::test::mouse_move(&canvas, at(towards(50, 120)));
    // The move carried no Ctrl and left the angle at about 50; the key press alone brings it to
    // 45, and the release at the same point must not undo that.
    key(QEvent::KeyPress, Qt::Key_Control);
    graphics::test::mouse_release(&canvas, at(towards(50, 120)));
    auto star = qobject_cast<model::PolyStar*>(comp->shapes[comp->shapes.size() - 1]);
    ASSERT_NE(star, nullptr);
    EXPECT_NEAR(star->angle.get(), 45, 1e-3);
    EXPECT_EQ(star->type.get(), model::PolyStar::Polygon);
    EXPECT_EQ(star->points.get(), 7);
    // A ratio of 0.25 turns the drag of 120 into an inner radius of about 30.
    EXPECT_NEAR(star->inner_radius.get(), star->outer_radius.get() * 0.25, 1e-3);

    // A click makes no star; Escape cancels one.
    const int count = undo().count();
    // Without any movement the radius stays 0, and no shape is made of that.
    drag({centre});
    graphics::test::mouse_press(&canvas, at(centre));
    graphics::test::mouse_move(&canvas, at({260, 260}));
    key(QEvent::KeyPress, Qt::Key_Escape);
    graphics::test::mouse_release(&canvas, at({260, 260}));
    EXPECT_EQ(undo().count(), count);
}

} // namespace

/*
 * Drives the on-canvas editors of shapes with simulated mouse drags and checks the model values,
 * handle positions and undo steps that come out. One fixture adds single shapes; another fills the
 * composition with a hundred shapes and thirty groups, so that a selection is large enough for one
 * item to paint many editors together. Tests of such selections let pending events run, grab a
 * picture, then ask the scene for each node's editor, which makes it an item of its own, and
 * compare. The order of selecting matters there, since the nodes selected first use up the editors
 * the scene makes by itself. Properties set directly add no undo steps, so the counts checked come
 * from the drags alone.
 */
#include "canvas_fixture.hpp"

#include <QVector2D>

#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/editor_stand_ins.hpp"
#include "editor/gui/graphics/position_item.hpp"
#include "editor/gui/graphics/rect_rounder.hpp"
#include "editor/gui/graphics/size_pos_item.hpp"
#include "editor/gui/graphics/star_radius_item.hpp"
#include "editor/gui/graphics/text_attributes_editor.hpp"
#include "editor/gui/graphics/transform_graphics_item.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

using namespace kelvane;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;
using H = TransformGraphicsItem;

namespace {

// Fills in a shape through its properties while the test still owns it, then passes it to the base
// fixture's add, which takes ownership and returns a raw pointer to work with.
class ShapeEditorTest : public CanvasFixture
{
protected:
    // The model holds a centre and a size instead of corners: the box (100, 100, 100, 50) is
    // stored as position (150, 125) and size (100, 50), and the expected handle positions in the
    // tests follow from that.
    model::Rect* add_rect(QRectF rect, float rounded = 0)
    {
        auto shape = std::make_unique<model::Rect>(doc);
        shape->name.set("R");
        shape->position.set(rect.center());
        shape->size.set(rect.size());
        shape->rounded.set(rounded);
        return add(std::move(shape));
    }

    // With the centre at (200, 200), an outer radius of 100 and no angle set, the first tip points
    // straight up to (200, 100). The star test presses at that point.
    model::PolyStar* add_star()
    {
        auto star = std::make_unique<model::PolyStar>(doc);
        star->name.set("S");
        star->position.set(QPointF(200, 200));
        star->outer_radius.set(100);
        star->inner_radius.set(50);
        star->points.set(5);
        return add(std::move(star));
    }
};

// The mouse moves by whole view pixels, so a dragged value can miss its target by about a unit;
// the default tolerance allows that and a little rounding. Values that are computed instead of
// dragged are compared with a much smaller one.
void expect_near_point(const QPointF& actual, const QPointF& expected, double tolerance = 1.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST_F(ShapeEditorTest, FactoryBuildsTheEditorsOfEachShape)
{
    model::Rect* rect = add_rect(QRectF(100, 100, 100, 50));
    ASSERT_TRUE(editor_of<PositionItem>(rect));
    EXPECT_TRUE(editor_of<RectRounder>(rect));
    EXPECT_TRUE(editor_of<SizePosItem>(rect));
    // The test of the drawn area tells the item that paints many editors together from single
    // editors by a z value above this one.
    EXPECT_EQ(scene.get_editor(rect)->zValue(), 1000);

    auto ellipse = add(std::make_unique<model::Ellipse>(doc));
    EXPECT_TRUE(editor_of<SizePosItem>(ellipse));
    EXPECT_FALSE(editor_of<RectRounder>(ellipse));
    EXPECT_TRUE(editor_of<StarRadiusItem>(add_star()));
}

// However many mouse moves a drag has, it must leave one undo step, and undoing it must bring back
// both the property and the handle.
TEST_F(ShapeEditorTest, PositionDragIsOneStepAndFollowsUndo)
{
    model::Rect* rect = add_rect(QRectF(100, 100, 100, 50));
    PositionItem* item = editor_of<PositionItem>(rect);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->handle()->pos(), QPointF(150, 125));
    EXPECT_EQ(item->handle()->data(3).toList().size(), 1);
    drag(item->handle(), QPointF(170, 95));
    expect_near_point(rect->position.get(), QPointF(170, 95));
    EXPECT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(last_undo_text(), "position");
    doc->undo();
    EXPECT_EQ(rect->position.get(), QPointF(150, 125));
    // Nothing here moves the handle back by hand: it has to follow the change of the property.
    EXPECT_EQ(item->handle()->pos(), QPointF(150, 125));
}

// The handle sits on the right side, as far below the top corner as the radius in use. From the
// corner (140, 100) a radius of 20 gives (140, 120), although the property itself was set to 50.
TEST_F(ShapeEditorTest, RounderStaysWithinHalfTheSides)
{
    model::Rect* rect = add_rect(QRectF(100, 100, 40, 100), 50);
    RectRounder* rounder = editor_of<RectRounder>(rect);
    ASSERT_TRUE(rounder);
    // Half the width (20) limits the handle before half the height (50) does.
    EXPECT_EQ(rounder->handle()->pos(), QPointF(140, 120));
    // A pointer at y = 190 is 90 below the top and asks for a radius of 90; the limit of 20 has to
    // reach the stored value as well, not just the place of the handle.
    drag(rounder->handle(), QPointF(140, 190));
    EXPECT_NEAR(rect->rounded.get(), 20, 1e-4);
    // Ten units below the top edge means a radius of 10, within the limit, so here the pointer
    // decides.
    drag(rounder->handle(), QPointF(140, 110));
    EXPECT_NEAR(rect->rounded.get(), 10, 1.01);
    EXPECT_EQ(doc->undo_stack().count(), 2);
    EXPECT_EQ(last_undo_text(), "rounded");
}

// Each drag but the last is undone, so the expected numbers all start from the box (100, 100) to
// (200, 150).
TEST_F(ShapeEditorTest, CornersClampSnapAndKeepTheCentreWithShift)
{
    model::Rect* rect = add_rect(QRectF(100, 100, 100, 50));
    SizePosItem* item = editor_of<SizePosItem>(rect);
    ASSERT_TRUE(item);

    // Past the opposite corner: zero size, never negative.
    drag(item->bottom_right(), QPointF(50, 60));
    EXPECT_EQ(rect->size.get(), QSizeF(0, 0));
    EXPECT_EQ(last_undo_text(), "size");
    // A corner drag can change both size and position, yet it must count as a single step, named
    // after the size.
    EXPECT_EQ(doc->undo_stack().count(), 1);
    doc->undo();
    ASSERT_EQ(rect->size.get(), QSizeF(100, 50));

    // Shift: the centre stays, only size changes.
    const int steps = doc->undo_stack().index();
    // The corner goes 10 units out on both axes and the opposite one mirrors it, so the size grows
    // by twice that: 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70. An error of one pixel counts double
    // too, hence the wider tolerance.
    drag(item->bottom_right(), QPointF(210, 160), Qt::ShiftModifier);
    expect_near_point(QPointF(rect->size.get().width(), rect->size.get().height()),
                      QPointF(120, 70), 2.01);
    EXPECT_EQ(rect->position.get(), QPointF(150, 125));
    // The index counts the steps that are applied, while the count would include undone ones still
    // on the stack. After an undo only the index shows that the drag added exactly one.
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    doc->undo();

    // Ctrl: a mostly sideways drag keeps the drag-start height.
    drag(item->bottom_right(), QPointF(260, 128), Qt::ControlModifier);
    // The pointer ends 60 to the right of the corner and 22 above it. Without the snap the height
    // would be 128 - 100 = 28; the width is 260 - 100 = 160.
    EXPECT_NEAR(rect->size.get().height(), 50, 1e-6);
    EXPECT_NEAR(rect->size.get().width(), 160, 1.01);
    doc->undo();

    // The top-left corner moves against a fixed bottom-right one.
    drag(item->top_left(), QPointF(90, 80));
    // From the fixed corner (200, 150) to (90, 80) the box is 110 wide and 70 high, and its centre
    // is (145, 115). Size and position therefore change together, in one undo step.
    expect_near_point(QPointF(rect->size.get().width(), rect->size.get().height()),
                      QPointF(110, 70));
    expect_near_point(rect->position.get(), QPointF(145, 115));
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
}

// The drags build on each other without undo: every one starts from the radius and angle the one
// before it left, so their order matters.
TEST_F(ShapeEditorTest, StarHandlesAndTheirModifiers)
{
    model::PolyStar* star = add_star();
    StarRadiusItem* item = editor_of<StarRadiusItem>(star);
    ASSERT_TRUE(item);
    expect_near_point(item->outer()->pos(), QPointF(200, 100), 1e-6);
    EXPECT_TRUE(item->inner()->isVisible());

    // Ctrl keeps the angle while the radius changes.
    mouse_drag(&canvas,
               {view_point(&canvas, QPointF(200, 100)), view_point(&canvas, QPointF(260, 100))},
               Qt::LeftButton, Qt::ControlModifier);
    EXPECT_NEAR(star->angle.get(), 0, 1e-6);
    // The pointer is 60 right of the centre and 100 above it, a distance of about 116.6. Its
    // direction, about 31 degrees off the vertical, is ignored, so the handle ends straight above
    // the centre and not under the mouse.
    EXPECT_NEAR(star->outer_radius.get(), std::hypot(60, 100), 1.5);
    expect_near_point(item->outer()->pos(), QPointF(200, 200 - star->outer_radius.get()), 1e-3);
    EXPECT_EQ(last_undo_text(), "outer_radius");

    // Without Ctrl the tip follows the mouse round.
    drag(item->outer(), QPointF(300, 200));
    // The point (300, 200) is level with the centre and 100 to its right: a quarter turn clockwise
    // from the upright tip, at a radius of 100.
    EXPECT_NEAR(star->angle.get(), 90, 1);
    EXPECT_NEAR(star->outer_radius.get(), 100, 1.5);

    // Kept as the drag left it, a pixel or so off 100, so that the exact comparison further down
    // shows that the inner handle leaves the outer radius alone.
    const double outer = star->outer_radius.get();
    // Only the distance counts, not the direction.
    mouse_drag(&canvas, {view_point(&canvas, item->inner()->scenePos()),
                         view_point(&canvas, QPointF(200, 230))});
    // The pointer ends 30 below the centre, which is not where the inner handle points; the radius
    // is 30 all the same.
    EXPECT_NEAR(star->inner_radius.get(), 30, 1.5);
    EXPECT_EQ(star->outer_radius.get(), outer);
    EXPECT_EQ(last_undo_text(), "inner_radius");
    // Three drags, three steps: the second changed the angle and the radius, but as one.
    EXPECT_EQ(doc->undo_stack().count(), 3);

    // A change of type has to reach the existing editor: a polygon has no use for the inner
    // handle, and it comes back with the star.
    star->type.set(model::PolyStar::Polygon);
    EXPECT_FALSE(item->inner()->isVisible());
    star->type.set(model::PolyStar::Star);
    EXPECT_TRUE(item->inner()->isVisible());
}

// The position starts without keyframes, so one drag at time 10 has to add two: one at time 0 and
// one at the current time. Both belong to a single undo step, and undoing it leaves none.
TEST_F(ShapeEditorTest, RecordModeAddsKeyframesInsteadOfValues)
{
    model::Rect* rect = add_rect(QRectF(100, 100, 100, 50));
    doc->set_record_to_keyframe(true);
    // The test sets the time of the document and that of the composition separately, so both must
    // be given the same value before the drag.
    doc->set_current_time(10);
    comp->set_time(10);
    PositionItem* item = editor_of<PositionItem>(rect);
    ASSERT_TRUE(item);
    drag(item->handle(), QPointF(180, 125));
    ASSERT_EQ(rect->position.keyframe_count(), 2);
    EXPECT_EQ(rect->position.keyframe(0)->time(), 0);
    EXPECT_EQ(rect->position.keyframe(1)->time(), 10);
    EXPECT_EQ(doc->undo_stack().count(), 1);
    doc->undo();
    EXPECT_EQ(rect->position.keyframe_count(), 0);
}

// The editors are made by hand on shapes that never join the composition, which lets the test
// destroy the shapes first. Every handler has to notice that its target is gone, because going
// through the old pointer would read freed memory.
TEST_F(ShapeEditorTest, EditorsOutlivingTheirShapeDoNothing)
{
    auto rect = std::make_unique<model::Rect>(doc);
    rect->size.set(QSizeF(10, 10));
    PositionItem position(&rect->position);
    RectRounder rounder(rect.get());
    SizePosItem size(&rect->size, &rect->position);
    auto star = std::make_unique<model::PolyStar>(doc);
    StarRadiusItem radius(star.get());
    // From here on no editor has a living object behind it; drags and commits are called directly,
    // as there is no handle on a canvas to press.
    rect.reset();
    star.reset();
    position.on_drag(QPointF(5, 5));
    position.on_commit();
    rounder.on_drag(QPointF(5, 5));
    rounder.on_commit();
    size.on_drag_br(QPointF(30, 30), Qt::NoModifier);
    size.on_commit();
    radius.on_drag_outer(QPointF(30, 30), Qt::NoModifier);
    radius.on_commit_inner();
    EXPECT_EQ(radius.boundingRect(), QRectF());
    // A commit without a target must not leave an empty step on the undo stack.
    EXPECT_EQ(doc->undo_stack().count(), 0);
}

// The size handle stands above the baseline handle by the font size, so the distance between the
// two is what a drag of it changes.
TEST_F(ShapeEditorTest, TextSizeHandleNeverGoesBelowOne)
{
    auto shape = std::make_unique<model::TextShape>(doc);
    shape->name.set("T");
    shape->text.set("Text");
    shape->position.set(QPointF(100, 200));
    model::TextShape* text = add(std::move(shape));
    TextAttributesEditor* item = editor_of<TextAttributesEditor>(text);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->baseline()->pos(), QPointF(100, 200));
    EXPECT_EQ(item->size_handle()->pos(), QPointF(100, 200 - text->font->size.get()));

    drag(item->baseline(), QPointF(130, 210));
    EXPECT_EQ(text->position.get(), QPointF(130, 210));
    EXPECT_EQ(doc->undo_stack().count(), 1);

    // Dragged onto the baseline the size stays 1.
    mouse_drag(&canvas, {view_point(&canvas, item->size_handle()->scenePos()),
                         view_point(&canvas, QPointF(130, 210))});
    // The baseline is at y = 210 by now, so a pointer there asks for a size of 0. The lower limit
    // makes it 1, and the handle settles at 210 - 1 = 209 instead of lying on the baseline handle.
    EXPECT_EQ(text->font->size.get(), 1);
    EXPECT_EQ(doc->undo_stack().count(), 2);
    EXPECT_EQ(item->size_handle()->pos(), QPointF(130, 209));
}

} // namespace

/// Shapes on a grid, more of them selected than get editor items of their own: half of them
/// rectangles with rounded corners, half ellipses, a row inside a turned and scaled group.
/// Over them groups and layers of one rectangle each, turned, scaled, mirrored and with their
/// anchors off centre.
class ManyShapeEditorsTest : public ShapeEditorTest
{
protected:
    // The lists hold raw pointers in the order the nodes are made, while the composition and the
    // groups own the nodes. The group with the last row is filled before it is added, so it joins
    // the composition complete.
    ManyShapeEditorsTest()
    {
        auto owned = std::make_unique<model::Group>(doc);
        group = owned.get();
        group->transform->rotation.set(20);
        group->transform->scale.set(QVector2D(1.2f, 0.9f));
        group->transform->position.set(QPointF(30, 10));
        for ( int i = 0; i < 100; i++ )
        {
            // Ten columns and ten rows, 38 units apart: shape 57 is in column 7 and row 5, so its
            // box starts at (276, 200).
            const QRectF box(10 + (i % 10) * 38, 10 + (i / 10) * 38, 26, 20);
            std::unique_ptr<model::ShapeElement> shape;
            if ( i % 2 )
            {
                auto ellipse = std::make_unique<model::Ellipse>(doc);
                ellipse->position.set(box.center());
                ellipse->size.set(box.size());
                shape = std::move(ellipse);
            }
            else
            {
                auto rect = std::make_unique<model::Rect>(doc);
                rect->position.set(box.center());
                rect->size.set(box.size());
                // The index is even here, and its remainder by 7 gives radii from 0 to 6;
                // rectangle 14, for one, has sharp corners and rectangle 12 a radius of 5.
                rect->rounded.set(float(i % 7));
                shape = std::move(rect);
            }
            // The pointer has to be taken before the shape is moved into its owner below. Shapes
            // 90 to 99 go into the turned group, the others straight into the composition.
            nodes.push_back(shape.get());
            if ( i >= 90 )
                group->shapes.insert(std::move(shape), -1);
            else
                comp->shapes.insert(std::move(shape), -1);
        }
        add(std::move(owned));
        for ( int i = 0; i < 30; i++ )
            groups.push_back(add_group(i));
    }

    // Varies each property with a different remainder of the index, so that turns, scales and
    // anchors meet in many combinations. Group 3, for example, is mirrored with a scale of (-1.3,
    // 1.3), and groups 9, 19 and 29 are layers.
    model::Group* add_group(int i)
    {
        std::unique_ptr<model::Group> owned;
        if ( i % 10 == 9 )
            owned = std::make_unique<model::Layer>(doc);
        else
            owned = std::make_unique<model::Group>(doc);
        auto rect = std::make_unique<model::Rect>(doc);
        rect->position.set(QPointF(i % 3 * 4, 0));
        rect->size.set(QSizeF(24 + i % 4 * 6, 16));
        owned->shapes.insert(std::move(rect), -1);
        model::Transform* transform = owned->transform.get();
        // Six columns and five rows: group 13 is in column 1 and row 2, at (120, 200).
        transform->position.set(QPointF(60 + (i % 6) * 60, 50 + (i / 6) * 75));
        transform->rotation.set(float(i * 37 % 360));
        transform->scale.set(
            QVector2D(i % 4 == 3 ? -1.3f : 1.2f - 0.2f * (i % 3), 0.7f + 0.2f * (i % 4)));
        transform->anchor_point.set(QPointF(i % 5 - 2, i % 3));
        return add(std::move(owned));
    }

    /// Whether a handle item lies at a point of the canvas.
    bool handle_at(QPoint point)
    {
        // Editors that are painted together have no handle items of their own. A marker that shows
        // in a picture but is not found here therefore belongs to an editor that is only drawn.
        for ( QGraphicsItem* item : canvas.items(point) )
            if ( dynamic_cast<MoveHandle*>(item) )
                return true;
        return false;
    }

    // The cast is unchecked, so the node must be a rectangle. Its position is mapped through its
    // matrix to the canvas first and from there to view pixels.
    QPoint position_on_screen(model::VisualNode* node)
    {
        auto rect = static_cast<model::Rect*>(node);
        return view_point(&canvas, rect->transform_matrix(rect->time()).map(rect->position.get()));
    }

    /// The canvas once every editor shown has found it and turned its handles to its view.
    QImage settled_picture()
    {
        // Two rounds are needed: the first grab paints the editors, which is when they meet the
        // view, and the events after it let the changes from that take effect before the picture
        // that is returned.
        QCoreApplication::processEvents();
        canvas.grab();
        QCoreApplication::processEvents();
        return canvas.grab().toImage();
    }

    /// The canvas with the editors of the selection drawn together, then with each made, in
    /// the order the nodes were selected, so that the editors stack as they were drawn.
    std::pair<QImage, QImage> drawn_then_made()
    {
        // The first picture must be taken before the loop, because asking for an editor makes it.
        // If a node has no editor both images come back null; two null images compare equal, so
        // callers have to check for null before they compare.
        const QImage drawn = settled_picture();
        for ( model::VisualNode* node : scene.selection() )
            if ( !scene.get_editor(node) )
                return {};
        return {drawn, settled_picture()};
    }

    /// The shapes selected, then the groups: the editors of the shapes take up those the
    /// scene makes, so every group's is drawn with the others.
    void select_shapes_then_groups()
    {
        // The other way round the groups would take up the editors made by the scene, and a test
        // would compare these with themselves.
        scene.user_select(nodes, DocumentScene::Replace);
        scene.user_select(groups, DocumentScene::Append);
    }

    model::Group* group = nullptr;
    std::vector<model::VisualNode*> nodes;
    std::vector<model::VisualNode*> groups;
};

TEST_F(ManyShapeEditorsTest, EditorsLookTheSameDrawnTogetherOrMadeOneByOne)
{
    struct View
    {
        const char* name;
        double zoom;
        // In radians: 0.5 is about 29 degrees and 2.2 about 126.
        double rotation;
        bool flipped;
    };
    const View views[] = {
        {"plain", 1, 0, false},
        {"zoomed and turned", 1.7, 0.5, false},
        {"flipped and turned", 1, 2.2, true},
        {"zoomed out", 0.3, 0, false},
    };
    for ( const View& view : views )
    {
        canvas.set_zoom_anchor(view.zoom, QPointF(0, 0));
        canvas.set_rotation(view.rotation);
        if ( view.flipped )
            canvas.flip_horizontal();
        canvas.centerOn(QPointF(200, 200));
        select_shapes_then_groups();
        const qsizetype drawn_items = scene.items().size();
        const auto [drawn, made] = drawn_then_made();
        // Making the missing editors has to add more than 100 + 12 * 30 = 460 items. Without this
        // check the pictures could match simply because the editors were items from the start.
        EXPECT_GT(scene.items().size(), drawn_items + 100 + 12 * qsizetype(groups.size()))
            << view.name << ": most were drawn together";
        ASSERT_FALSE(drawn.isNull()) << view.name;
        EXPECT_TRUE(drawn == made) << view.name;

        // With the selection empty, the next view starts from drawn editors again. Zoom and
        // rotation are set outright each time, but a flip is a toggle and needs a second call to
        // take it back.
        scene.user_select({}, DocumentScene::Replace);
        if ( view.flipped )
            canvas.flip_horizontal();
    }
}

// A handle's item is painted where its marker is: the line out to an offset marker off the
// view does not show on its own.
TEST_F(ManyShapeEditorsTest, AGroupAtTheCornerOfTheViewShowsItsOffshootsAsItsOwnEditor)
{
    model::Group* target = static_cast<model::Group*>(groups[0]);
    model::Transform* transform = target->transform.get();
    // Turn, scale and offsets are cleared so that one scene unit is one pixel along both axes and
    // the distances below hold exactly.
    transform->rotation.set(0);
    transform->scale.set(QVector2D(1, 1));
    transform->anchor_point.set(QPointF(0, 0));
    static_cast<model::Rect*>(target->shapes[0])->position.set(QPointF(0, 0));
    // The box is (-12, -8) to (12, 8): the position marker sits 48 pixels left of the middle
    // of its left side, the rotation marker 48 pixels above the middle of its top side.
    const QPointF corner = canvas.mapToScene(QPoint(0, 0));
    // The position marker lands at x = 60 + centre - 12 - 48 = centre and the rotation marker at y
    // = 56 + centre - 8 - 48 = centre. The quarter steps carry both from wholly outside the view
    // to partly inside it.
    for ( double centre = -12; centre <= -5; centre += 0.25 )
    {
        transform->position.set(corner + QPointF(60 + centre, 56 + centre));
        scene.user_select(nodes, DocumentScene::Replace);
        scene.user_select({target}, DocumentScene::Append);
        const auto [drawn, made] = drawn_then_made();
        ASSERT_FALSE(drawn.isNull());
        EXPECT_TRUE(drawn == made) << "markers centred " << centre << " pixels off the view";
        scene.user_select({}, DocumentScene::Replace);
    }
}

// Needs a rectangle whose editor is only painted, and presses where its handle shows. The press
// has to turn the drawn editor into a real one and carry on with the drag.
TEST_F(ManyShapeEditorsTest, AHandleDrawnWithOthersIsPressedAndDraggedAsItsOwn)
{
    scene.user_select(nodes, DocumentScene::Replace);
    QCoreApplication::processEvents();
    model::Rect* rect = nullptr;
    // Type and parent are tested before the position, as the cast in position_on_screen relies on
    // the type. Rectangles of the turned group are left out because their positions would not move
    // by the same numbers as the mouse. The last match is the one used.
    for ( model::VisualNode* node : scene.selection() )
        if ( qobject_cast<model::Rect*>(node) && node->docnode_parent() == comp &&
             !handle_at(position_on_screen(node)) )
            rect = static_cast<model::Rect*>(node);
    ASSERT_TRUE(rect) << "some rectangle's editor is only drawn";
    // The scene counts a drawn editor as an editor too, although no handle item exists for it yet.
    EXPECT_TRUE(scene.has_editors(rect));

    const QPointF start = rect->position.get();
    const QPoint from = position_on_screen(rect);
    mouse_drag(&canvas, {from, from + QPoint(6, 4), from + QPoint(12, 8)});
    expect_near_point(rect->position.get(), start + QPointF(12, 8));
    EXPECT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(last_undo_text(), "position");
    EXPECT_TRUE(handle_at(position_on_screen(rect))) << "its editor is its own now";

    // Taking the selection away takes drawn and made editors alike.
    scene.user_select({}, DocumentScene::Replace);
    for ( model::VisualNode* node : nodes )
        EXPECT_FALSE(scene.has_editors(node));
}

// Performs the same drag twice for each handle, once on the group's own editor and once on the
// drawn one, and expects equal results. The canvas is turned, and group 13 is turned by 121
// degrees with its anchor at (1, 1), so mistakes in mapping the markers would show.
TEST_F(ManyShapeEditorsTest, EveryHandleOfAGroupDrawnWithOthersDragsAsItsOwnEditor)
{
    canvas.set_rotation(0.4);
    model::Group* target = static_cast<model::Group*>(groups[13]);
    model::Transform* transform = target->transform.get();
    // The undo text is compared along with the values, so a press that hits a different handle is
    // noticed by the name of its step as well.
    struct Result
    {
        QPointF anchor, position;
        QVector2D scale;
        float rotation;
        QString text;
        bool operator==(const Result&) const = default;
    };
    const auto result = [&] {
        return Result{transform->anchor_point.get(), transform->position.get(),
                      transform->scale.get(), transform->rotation.get(), last_undo_text()};
    };
    const Result before = result();
    for ( int handle = 0; handle < H::HandleCount; handle++ )
    {
        // Where its own editor shows the handle, and what a drag from there does.
        scene.user_select({target}, DocumentScene::Replace);
        auto editor = editor_of<TransformGraphicsItem>(target);
        ASSERT_TRUE(editor);
        settled_picture();
        MoveHandle* own = editor->handle(H::HandleIndex(handle));
        // The offset of a marker is in screen pixels, so it is added after the handle's position
        // has been mapped to the view. The resulting path is used for both drags.
        const QPoint from = view_point(&canvas, own->scenePos()) + own->offset().toPoint();
        const std::vector<QPoint> path = {from, from + QPoint(5, -4), from + QPoint(11, -7)};
        mouse_drag(&canvas, path);
        const Result by_own = result();
        // If the drag changed nothing, the comparison of the two ways would pass without testing
        // anything.
        EXPECT_FALSE(by_own == before) << "handle " << handle;
        doc->undo();

        scene.user_select(nodes, DocumentScene::Replace);
        // Counted with the shapes selected and before the group is added: an unchanged number
        // afterwards shows that the group got no items of its own.
        const qsizetype items = scene.items().size();
        scene.user_select({target}, DocumentScene::Append);
        ASSERT_EQ(scene.items().size(), items) << "the group's editor is only drawn";
        settled_picture();
        mouse_drag(&canvas, path);
        EXPECT_TRUE(result() == by_own) << "handle " << handle;
        EXPECT_EQ(doc->undo_stack().index(), 1) << "handle " << handle;
        doc->undo();
        ASSERT_TRUE(result() == before);
    }
}

TEST_F(ManyShapeEditorsTest, TheDrawnEditorsReachFurtherWhenTheViewZoomsOut)
{
    // The repaint lets the item see the current zoom and the events let its bounds follow. With no
    // such item the result is an empty rectangle, which the caller checks for.
    const auto drawn_area = [this] {
        canvas.viewport()->repaint();
        QCoreApplication::processEvents();
        // The one item that is neither a node's nor an editor of its own.
        for ( QGraphicsItem* item : scene.items() )
            if ( !item->parentItem() && !scene.item_to_node(item) && item->zValue() > 1000 )
                return item->boundingRect();
        return QRectF();
    };
    // Handles reach eight screen pixels past their centres, and a group's offshoots 48 more.
    struct Case
    {
        const char* name;
        bool groups;
        double reach;
    };
    for ( const Case& c : {Case{"shapes", false, 8}, Case{"groups", true, 56}} )
    {
        canvas.set_zoom_anchor(1, QPointF(0, 0));
        scene.user_select(nodes, DocumentScene::Replace);
        if ( c.groups )
        {
            // Drawn together, as the shapes took up the editors the scene makes; then alone.
            scene.user_select(groups, DocumentScene::Append);
            scene.user_select(nodes, DocumentScene::Remove);
        }
        const QRectF near = drawn_area();
        ASSERT_FALSE(near.isEmpty()) << c.name;
        canvas.set_zoom_anchor(0.25, QPointF(0, 0));
        // The result is dropped on purpose: this call paints at the new zoom, and the next one
        // reads the bounds once they have settled.
        drawn_area();
        const QRectF far = drawn_area();
        // A pixel is 1 scene unit at zoom 1, 4 at 1/4.
        EXPECT_NEAR(near.left() - far.left(), 3 * c.reach, 0.5) << c.name;
        // For shapes the margin grows from 8 to 32 units, by 24; for groups from 56 to 224, by
        // 168. Both are three times the reach.
        EXPECT_NEAR(far.bottom() - near.bottom(), 3 * c.reach, 0.5) << c.name;
    }
}

// Imported rectangles eight units apart, each in a group with its fill and stroke: drawn
// together, the handles of later editors paint over whole markers and boxes of earlier ones,
// which are left out without a pixel changing.
TEST_F(ManyShapeEditorsTest, EditorsPaintedOverByLaterOnesAreLeftOutUnseen)
{
    std::vector<model::VisualNode*> imported;
    for ( int i = 0; i < 300; i++ )
    {
        auto owned = std::make_unique<model::Group>(doc);
        owned->shapes.insert(std::make_unique<model::Fill>(doc), -1);
        owned->shapes.insert(std::make_unique<model::Stroke>(doc), -1);
        auto rect = std::make_unique<model::Rect>(doc);
        // Twenty columns and fifteen rows: rectangle 45 is in column 5 and row 2, at (80.25,
        // 76.5). The fractions keep the boxes off whole pixels.
        rect->position.set(QPointF(40.25 + (i % 20) * 8, 60.5 + (i / 20) * 8));
        rect->size.set(QSizeF(6, 6));
        // Group and rectangle are both listed, 600 nodes in all, with each group right before its
        // rectangle. The order decides which editors paint over which.
        imported.push_back(owned.get());
        imported.push_back(rect.get());
        owned->shapes.insert(std::move(rect), -1);
        add(std::move(owned));
    }
    struct View
    {
        const char* name;
        double zoom;
        double rotation;
    };
    const View views[] = {
        {"plain", 1, 0},
        {"zoomed out", 0.5, 0},
        {"far out", 0.2, 0},
        {"piled up, a third of a pixel apart", 0.04, 0},
        {"zoomed in and turned", 1.6, 0.3},
    };
    // Looked up anew at each use, so no pointer to the item is kept while the selection changes.
    const auto stand_ins = [this]() -> EditorStandIns* {
        for ( QGraphicsItem* item : scene.items() )
            if ( auto found = dynamic_cast<EditorStandIns*>(item) )
                return found;
        return nullptr;
    };
    for ( const View& view : views )
    {
        canvas.set_zoom_anchor(view.zoom, QPointF(0, 0));
        canvas.set_rotation(view.rotation);
        canvas.centerOn(QPointF(120, 120));
        // The shapes take up the editors the scene makes: the imported ones are all drawn.
        scene.user_select(nodes, DocumentScene::Replace);
        scene.user_select(imported, DocumentScene::Append);
        const QImage drawn = settled_picture();
        ASSERT_TRUE(stand_ins()) << view.name;
        EXPECT_GE(stand_ins()->size(), imported.size()) << view.name;
        // More than 600 omissions are required, so the pictures are compared while much is really
        // being skipped.
        EXPECT_GT(stand_ins()->left_out(), imported.size()) << view.name;
        for ( model::VisualNode* node : scene.selection() )
            ASSERT_TRUE(scene.get_editor(node)) << view.name;
        EXPECT_TRUE(drawn == settled_picture()) << view.name;
        scene.user_select({}, DocumentScene::Replace);
    }
}

TEST_F(ShapeEditorTest, TheCanvasDrawsTheEditorsOfExactlyTheNodesWhoseEditorsItKnows)
{
    auto moving = std::make_unique<model::Rect>(doc);
    moving->position.set_keyframe(0, QPointF(0, 0));
    // Two keyframes at different places make this one a moving rectangle, which the shared drawing
    // does not cover; the ellipse below has a single keyframe and stays where it is.
    moving->position.set_keyframe(10, QPointF(10, 0));
    auto resting = std::make_unique<model::Ellipse>(doc);
    resting->position.set_keyframe(0, QPointF(0, 0));
    struct Case
    {
        const char* name;
        std::unique_ptr<model::VisualNode> node;
        bool drawn;
    };
    // The cases are pushed one by one because an initializer list would have to copy them, and a
    // unique_ptr cannot be copied.
    std::vector<Case> cases;
    cases.push_back({"rectangle", std::make_unique<model::Rect>(doc), true});
    cases.push_back({"ellipse with one keyframe", std::move(resting), true});
    cases.push_back({"rectangle moving along keyframes", std::move(moving), false});
    cases.push_back({"group", std::make_unique<model::Group>(doc), true});
    cases.push_back({"layer", std::make_unique<model::Layer>(doc), true});
    cases.push_back({"image", std::make_unique<model::Image>(doc), true});
    cases.push_back({"pre-composition layer", std::make_unique<model::PreCompLayer>(doc), true});
    cases.push_back({"star", std::make_unique<model::PolyStar>(doc), false});
    cases.push_back({"path", std::make_unique<model::Path>(doc), false});
    cases.push_back({"text", std::make_unique<model::TextShape>(doc), false});
    cases.push_back({"fill", std::make_unique<model::Fill>(doc), false});
    cases.push_back({"composition", std::make_unique<model::Composition>(doc), false});
    for ( const Case& c : cases )
        EXPECT_EQ(EditorStandIns::can_stand_for(c.node.get()), c.drawn) << c.name;
    EXPECT_FALSE(EditorStandIns::can_stand_for(nullptr));
}

// Shapes of no size still show their handles when many of them are selected.
TEST_F(ShapeEditorTest, FlatShapesShowTheirHandlesAmongMany)
{
    // Eighty boxes of zero width and height: the box of each editor is empty, but its handles
    // still have a size on screen and must be painted.
    std::vector<model::VisualNode*> flat;
    for ( int i = 0; i < 80; i++ )
        flat.push_back(add_rect(QRectF(20 + (i % 10) * 35, 20 + (i / 10) * 35, 0, 0)));
    scene.user_select(flat, DocumentScene::Replace);
    QCoreApplication::processEvents();
    const QImage drawn = canvas.grab().toImage();
    for ( model::VisualNode* node : scene.selection() )
        ASSERT_TRUE(scene.get_editor(node));
    QCoreApplication::processEvents();
    EXPECT_TRUE(drawn == canvas.grab().toImage());
}

// Taking nodes away, again, all at once or after one was destroyed keeps the others in the
// order they came, and a node taken away can come back at the end.
TEST_F(ShapeEditorTest, StandInsKeepTheirNodesInOrderAsNodesComeAndGo)
{
    // The first six belong to the composition; the seventh is owned by the test, which can then
    // destroy it while it is in the set.
    std::vector<model::VisualNode*> rects;
    for ( int i = 0; i < 6; i++ )
        rects.push_back(add_rect(QRectF(10 * i, 0, 5, 5)));
    auto destroyed = std::make_unique<model::Rect>(doc);
    EditorStandIns set;
    // The same set serves both rounds. The first destroys a node and then removes the rest one by
    // one, the second empties the set in one call; the second also shows that an emptied set can
    // be filled again.
    for ( int round = 0; round < 2; round++ )
    {
        for ( model::VisualNode* node : rects )
            set.add(node);
        set.add(destroyed.get());
        // With the rectangles numbered from 0, taking out 1, 2, 3 and 0 leaves 4, 5 and the
        // seventh. Rectangle 1 then returns at the end, and adding it a second time changes
        // nothing, so four remain.
        EXPECT_TRUE(set.remove(rects[1]));
        EXPECT_FALSE(set.remove(rects[1]));
        EXPECT_TRUE(set.remove(rects[2]));
        EXPECT_TRUE(set.remove(rects[3]));
        EXPECT_TRUE(set.remove(rects[0]));
        set.add(rects[1]);
        set.add(rects[1]);
        EXPECT_TRUE(set.contains(rects[1]));
        EXPECT_FALSE(set.contains(rects[2]));
        EXPECT_EQ(set.nodes(), (std::vector<model::VisualNode*>{rects[4], rects[5],
                                                                 destroyed.get(), rects[1]}));
        EXPECT_EQ(set.size(), 4u);
        // Kept as a bare address: after the node is destroyed, remove has to answer from the
        // address alone, without looking into the object.
        model::VisualNode* gone = destroyed.get();
        if ( round == 0 )
        {
            destroyed.reset();
            EXPECT_EQ(set.nodes().size(), 3u);
            EXPECT_FALSE(set.remove(gone));
            destroyed = std::make_unique<model::Rect>(doc);
            for ( model::VisualNode* node : set.nodes() )
                set.remove(node);
        }
        else
        {
            set.clear();
        }
        EXPECT_EQ(set.size(), 0u);
        EXPECT_TRUE(set.nodes().empty());
    }
}

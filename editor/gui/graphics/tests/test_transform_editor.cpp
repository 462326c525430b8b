/*
 * Drags the handles of the transform editor of a group and checks the transform, the undo steps
 * and the places of the handles; a time-shifted layer and the resizing of the composition follow.
 * In the fixture the group's own coordinates equal those of the canvas until a test turns, scales
 * or moves it, so expected numbers can be read off directly. Drags start at the marker as it is
 * drawn, which for the position and rotation handles is 48 pixels away from the point on the box
 * they belong to.
 */
#include <cmath>
#include <vector>

#include <QVector2D>

#include "canvas_fixture.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/graphics/composition_transform_item.hpp"
#include "editor/gui/graphics/transform_graphics_item.hpp"

using namespace kelvane;
using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;
using H = TransformGraphicsItem;

namespace {

/// A group around the rectangle (100, 100, 100, 50), its anchor and position on the centre.
class TransformEditorTest : public CanvasFixture
{
protected:
    TransformEditorTest()
    {
        auto g = std::make_unique<model::Group>(doc);
        g->name.set("G");
        auto rect = std::make_unique<model::Rect>(doc);
        rect->position.set(QPointF(150, 125));
        rect->size.set(QSizeF(100, 50));
        g->shapes.insert(std::move(rect), -1);
        group = add(std::move(g));
        transform = group->transform.get();
        // With anchor and position equal, no rotation and a scale of 1, the group's matrix changes
        // nothing. Turns and scales then leave the centre (150, 125) in place.
        transform->anchor_point.set(QPointF(150, 125));
        transform->position.set(QPointF(150, 125));
    }

    TransformGraphicsItem* editor() { return editor_of<TransformGraphicsItem>(group); }

    /// One move of the mouse by a screen delta from where the handle's marker is drawn.
    void nudge(MoveHandle* handle, QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The offset is measured in screen pixels, so it is added after the mapping to the view;
        // added before, it would be scaled and turned with the canvas.
        const QPoint from = view_point(&canvas, handle->scenePos()) + handle->offset().toPoint();
        mouse_drag(&canvas, {from, from + delta}, Qt::LeftButton, modifiers);
    }

    /// A press on the rotation handle's marker that takes the pointer round the point the
    /// node turns around by degrees (clockwise on screen when positive), in steps of a few
    /// degrees, as a hand does.
    void turn(double degrees)
    {
        MoveHandle* handle = editor()->handle(H::Rot);
        const QPoint start = view_point(&canvas, handle->scenePos()) + handle->offset().toPoint();
        const QPointF centre = view_point(&canvas, on_canvas(transform->anchor_point.get()));
        const QPointF arm = QPointF(start) - centre;
        // A turn of 90 degrees becomes 18 moves of 5 degrees. Small steps leave no doubt about the
        // direction even when the whole turn is more than half a circle.
        const int steps = int(std::ceil(std::abs(degrees) / 5));
        std::vector<QPoint> path{start};
        for ( int i = 1; i <= steps; i++ )
        {
            // Each point is worked out from the arm at the press, not from the point before it, so
            // rounding to whole pixels does not add up. As y grows downwards, a positive angle
            // goes clockwise.
            const double angle = degrees * i / steps * 3.141592653589793 / 180;
            path.push_back((centre + QPointF(arm.x() * std::cos(angle) - arm.y() * std::sin(angle),
                                             arm.x() * std::sin(angle) + arm.y() * std::cos(angle)))
                               .toPoint());
        }
        mouse_drag(&canvas, path);
    }

    // Maps from the group's own coordinates to the canvas at the group's current time.
    QPointF on_canvas(const QPointF& local) const
    {
        return group->transform_matrix(group->time()).map(local);
    }

    model::Group* group = nullptr;
    model::Transform* transform = nullptr;
};

TEST_F(TransformEditorTest, HandlesSitOnTheBoxWithOffshoots)
{
    TransformGraphicsItem* item = editor();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->handle(H::Anchor)->pos(), QPointF(150, 125));
    EXPECT_EQ(item->handle(H::Anchor)->handle_shape(), MoveHandle::DiagonalCross);
    EXPECT_EQ(item->handle(H::TopLeft)->pos(), QPointF(100, 100));
    EXPECT_EQ(item->handle(H::Right)->pos(), QPointF(200, 125));
    EXPECT_EQ(item->handle(H::Rot)->pos(), QPointF(150, 100));
    EXPECT_EQ(item->handle(H::Rot)->direction(), MoveHandle::Rotate);
    EXPECT_NEAR(item->handle(H::Pos)->offset().x(), -48, 1e-9);
    EXPECT_NEAR(item->handle(H::Rot)->offset().y(), -48, 1e-9);
    EXPECT_EQ(item->handle(H::Anchor)->data(3).toList().size(), 2);

    // A quarter turn of the canvas turns the offshoots with it.
    canvas.grab();
    canvas.set_rotation(3.141592653589793 / 2);
    // A quarter turn clockwise takes (-48, 0) to (0, -48) and (0, -48) to (48, 0). The offshoots
    // keep their length in pixels.
    EXPECT_NEAR(item->handle(H::Pos)->offset().x(), 0, 1e-6);
    EXPECT_NEAR(item->handle(H::Pos)->offset().y(), -48, 1e-6);
    EXPECT_NEAR(item->handle(H::Rot)->offset().x(), 48, 1e-6);
}

// On a turned node, moving the anchor alone would shift everything it holds. The drag has to
// adjust the position as well, and both must return with one undo.
TEST_F(TransformEditorTest, AnchorDragKeepsTheNodeInPlace)
{
    TransformGraphicsItem* item = editor();
    transform->rotation.set(30);
    const QPointF turned_corner = on_canvas(QPointF(100, 100));
    drag(item->handle(H::Anchor), QPointF(120, 110));
    // Shows that the drag did something; otherwise the corner would trivially have stayed where it
    // was.
    EXPECT_NE(transform->anchor_point.get(), QPointF(150, 125));
    const QPointF after = on_canvas(QPointF(100, 100));
    EXPECT_NEAR(after.x(), turned_corner.x(), 1e-3);
    EXPECT_NEAR(after.y(), turned_corner.y(), 1e-3);
    ASSERT_EQ(doc->undo_stack().count(), 1);
    EXPECT_EQ(last_undo_text(), "Drag anchor point");
    doc->undo();
    EXPECT_EQ(transform->anchor_point.get(), QPointF(150, 125));
    EXPECT_EQ(transform->position.get(), QPointF(150, 125));
}

TEST_F(TransformEditorTest, PositionDragLocksToAnAxisWithCtrl)
{
    TransformGraphicsItem* item = editor();
    struct Case
    {
        QPoint delta;
        QPointF moved;
    };
    // The longer of the two distances picks the axis, and when they are equal, as in the last
    // case, the movement stays horizontal.
    const Case cases[] = {{{10, 3}, {10, 0}}, {{3, 10}, {0, 10}}, {{5, 5}, {5, 0}}};
    for ( const Case& c : cases )
    {
        // The drags are not undone, so each is measured from where the last one ended. Together
        // they add 15 to x and 10 to y, from which the free drag below goes on.
        const QPointF start = transform->position.get();
        nudge(item->handle(H::Pos), c.delta, Qt::ControlModifier);
        EXPECT_EQ(transform->position.get() - start, c.moved) << c.delta.x() << "," << c.delta.y();
    }
    EXPECT_EQ(doc->undo_stack().count(), 3);
    EXPECT_EQ(last_undo_text(), "position");
    nudge(item->handle(H::Pos), {7, -4});
    EXPECT_EQ(transform->position.get(), QPointF(150 + 15 + 7, 125 + 10 - 4));
}

TEST_F(TransformEditorTest, RotationFollowsTheMouseAndSnapsWithCtrl)
{
    TransformGraphicsItem* item = editor();
    // The rotation handle's marker sits 73 pixels straight above the anchor; these moves
    // take the pointer about 19.9 and -23.6 degrees round it.
    nudge(item->handle(H::Rot), {34, -21});
    EXPECT_NEAR(transform->rotation.get(), 19.9, 0.2);
    doc->undo();
    nudge(item->handle(H::Rot), {34, -21}, Qt::ControlModifier);
    // Snapping goes to the nearest multiple of 15: 19.9 becomes 15, and -23.6 becomes -30.
    EXPECT_FLOAT_EQ(transform->rotation.get(), 15);
    doc->undo();
    nudge(item->handle(H::Rot), {-41, -21}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(transform->rotation.get(), -30);
    EXPECT_EQ(last_undo_text(), "rotation");
    EXPECT_EQ(doc->undo_stack().index(), 1);
}

// A turn goes on from the rotation the node had at the press, and the pointer may go round
// past the side where its angle wraps, either way: the node turns as far as the pointer did,
// in one undo step.
TEST_F(TransformEditorTest, RotationGoesOnFromThePressAndPastHalfATurn)
{
    const struct
    {
        const char* name;
        float before;
        double turned;
    } cases[] = {
        {"from a turned node", 30, 90},
        {"through 180 degrees", 150, 60},
        {"past half a turn", 0, 300},
        {"back past the pointer's half turn", -45, -90},
        {"on past 180 degrees from a turned node", 200, 100},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.name);
        transform->rotation.set(c.before);
        const int undo_index = doc->undo_stack().index();
        turn(c.turned);
        // The rotation is not wrapped into one turn: 150 + 60 has to give 210 and not -150, and
        // -45 - 90 gives -135.
        EXPECT_NEAR(transform->rotation.get(), c.before + c.turned, 1);
        EXPECT_EQ(doc->undo_stack().index(), undo_index + 1);
        doc->undo();
        EXPECT_FLOAT_EQ(transform->rotation.get(), c.before);
    }
}

// The right side is 50 units from the anchor. Moved by -50 it lies on the anchor, where the scale
// would be 0 and is held at 0.01; moved by -100 it is 50 units on the other side, a scale of -1.
TEST_F(TransformEditorTest, EdgeScalesFlipThroughTheAnchorButNeverCollapse)
{
    TransformGraphicsItem* item = editor();
    nudge(item->handle(H::Right), {-50, 0});
    EXPECT_FLOAT_EQ(transform->scale.get().x(), 0.01f);
    doc->undo();
    nudge(item->handle(H::Right), {-100, 0});
    EXPECT_FLOAT_EQ(transform->scale.get().x(), -1);
    EXPECT_FLOAT_EQ(transform->scale.get().y(), 1);
    EXPECT_EQ(last_undo_text(), "scale");
    doc->undo();
    // The bottom side is 25 below the anchor, and 25 more doubles that distance.
    nudge(item->handle(H::Bottom), {0, 25});
    EXPECT_FLOAT_EQ(transform->scale.get().y(), 2);
    EXPECT_EQ(doc->undo_stack().index(), 1);
}

TEST_F(TransformEditorTest, CtrlCornerAveragesAndAnEdgeOnTheAnchorDoesNothing)
{
    // The y scale of 2 puts the corner at (200, 175). The nudge takes it to (300, 150), so x
    // becomes 150 / 50 = 3 and y becomes 25 / 25 = 1.
    transform->scale.set(QVector2D(1, 2));
    TransformGraphicsItem* item = editor();
    // Computed scales (3, 1) average to (2, 2).
    nudge(item->handle(H::BottomRight), {100, -25}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(transform->scale.get().x(), 2);
    EXPECT_FLOAT_EQ(transform->scale.get().y(), 2);
    doc->undo();

    // The left side now passes through the anchor, so its distance is 0 and no scale can be
    // derived from it. The scale stays as it was, but the drag still adds its undo step.
    transform->anchor_point.set(QPointF(100, 125));
    transform->position.set(QPointF(100, 125));
    const int steps = doc->undo_stack().index();
    nudge(item->handle(H::Left), {-30, 0});
    EXPECT_EQ(transform->scale.get(), QVector2D(1, 2));
    EXPECT_EQ(doc->undo_stack().index(), steps + 1);
    EXPECT_EQ(last_undo_text(), "scale");
}

// One drag at time 20 on a position without keyframes leaves two of them, the second at the
// current time, in a single undo step.
TEST_F(TransformEditorTest, RecordModeKeysTheDrag)
{
    doc->set_record_to_keyframe(true);
    doc->set_current_time(20);
    comp->set_time(20);
    TransformGraphicsItem* item = editor();
    nudge(item->handle(H::Pos), {10, 0});
    ASSERT_EQ(transform->position.keyframe_count(), 2);
    EXPECT_EQ(transform->position.keyframe(1)->time(), 20);
    EXPECT_EQ(doc->undo_stack().count(), 1);
}

/// The box of the pixels of a rendering that are not white.
QRect painted_box(const QImage& image)
{
    // The box starts out null, and uniting it with a pixel gives that pixel. An image that is
    // white all over therefore returns a null box.
    QRect box;
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( image.pixelColor(x, y) != Qt::white )
                box |= QRect(x, y, 1, 1);
    return box;
}

// A pre-composition layer shifted in time moves by the time of the composition holding it:
// its handles sit where it is painted at every time, and a drag there keys that time.
TEST_F(TransformEditorTest, TimeShiftedPreCompositionHandlesSitWhereItIsPainted)
{
    model::Composition* inner = doc->assets()->add_comp_no_undo();
    inner->width.set(40);
    inner->height.set(40);
    auto fill = std::make_unique<model::Fill>(doc);
    fill->color.set(QColor(Qt::red));
    inner->shapes.insert(std::move(fill), -1);
    auto square = std::make_unique<model::Rect>(doc);
    // The square covers the whole 40 by 40 composition, so the painted box shows the full extent
    // of the layer.
    square->position.set(QPointF(20, 20));
    square->size.set(QSizeF(40, 40));
    inner->shapes.insert(std::move(square), -1);

    auto made = std::make_unique<model::PreCompLayer>(doc);
    made->composition.set(inner);
    made->size.set(QSizeF(40, 40));
    model::PreCompLayer* layer = add(std::move(made));
    layer->timing->start_time.set(10);
    layer->transform->position.set_keyframe(0, QPointF(20, 20));
    // Spread evenly, this is 5 units across and 2 down for each frame. The times tested give whole
    // numbers, so the edges of the square fall between pixels and its box measures exactly 40 by
    // 40.
    layer->transform->position.set_keyframe(60, QPointF(320, 140));

    const auto go_to = [this](model::FrameTime time) {
        doc->set_current_time(time);
        comp->set_time(time);
    };
    // Renders the composition without any editors, at its own size, so one pixel is one unit and
    // the picture is a measure independent of the handles.
    const auto painted = [this](model::FrameTime time) {
        return painted_box(comp->render_image(float(time), QSize(400, 400), Qt::white));
    };

    // The stretch must make no difference to where the layer sits, so both rounds are checked in
    // the same way.
    for ( float stretch : {1.f, 2.f} )
    {
        SCOPED_TRACE(stretch);
        layer->timing->stretch.set(stretch);
        go_to(0);
        TransformGraphicsItem* item = editor_of<TransformGraphicsItem>(layer);
        ASSERT_TRUE(item);
        for ( model::FrameTime time : {10., 25., 40.} )
        {
            SCOPED_TRACE(time);
            go_to(time);
            const QRect box = painted(time);
            EXPECT_EQ(box.size(), QSize(40, 40));
            EXPECT_EQ(item->handle(H::TopLeft)->scenePos(), QPointF(box.topLeft()));
            // QRect counts its bottom right corner as the last pixel inside, left + width - 1, so
            // the edge where the handle sits is one further on both axes.
            EXPECT_EQ(item->handle(H::BottomRight)->scenePos(),
                      QPointF(box.bottomRight() + QPoint(1, 1)));
        }

        // Keyed at the time it is dragged at, where it was painted plus the drag.
        doc->set_record_to_keyframe(true);
        // The loop above ended at time 40, so this is the picture at the current time.
        const QRect before = painted(40);
        nudge(item->handle(H::Pos), {10, 5});
        doc->set_record_to_keyframe(false);
        ASSERT_EQ(layer->transform->position.keyframe_count(), 3);
        // The new keyframe falls between those at 0 and 60, which makes it the second of three.
        // Undoing it leaves two for the next round.
        EXPECT_EQ(layer->transform->position.keyframe(1)->time(), 40);
        EXPECT_EQ(painted(40), before.translated(10, 5));
        EXPECT_EQ(item->handle(H::TopLeft)->scenePos(), QPointF(before.topLeft() + QPoint(10, 5)));
        doc->undo();
        ASSERT_EQ(layer->transform->position.keyframe_count(), 2);
    }
}

// The handle on the right side changes the width alone: the 20 units the pointer also goes up are
// ignored.
TEST_F(TransformEditorTest, CompositionCanvasResize)
{
    auto item = editor_of<CompositionTransformItem>(comp);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->right()->pos(), QPointF(400, 200));
    mouse_drag(&canvas,
               {view_point(&canvas, QPointF(400, 200)), view_point(&canvas, QPointF(300, 180))});
    EXPECT_EQ(comp->width.get(), 300);
    EXPECT_EQ(comp->height.get(), 400);
    mouse_drag(&canvas,
               {view_point(&canvas, QPointF(300, 200)), view_point(&canvas, QPointF(-80, 200))});
    // The pointer ends left of the origin, at -80, and the width stops at 1.
    EXPECT_EQ(comp->width.get(), 1);
    EXPECT_EQ(doc->undo_stack().count(), 2);
    EXPECT_EQ(last_undo_text(), "Resize Canvas");
    doc->undo();
    EXPECT_EQ(comp->width.get(), 300);
    EXPECT_EQ(item->right()->pos(), QPointF(300, 200));
    // Sizes are rounded to the nearest whole unit, not cut off: 250.4 gives 250 and 399.6 gives
    // 400.
    item->update_size(250.4, 399.6, true);
    EXPECT_EQ(comp->width.get(), 250);
    EXPECT_EQ(comp->height.get(), 400);
}

} // namespace

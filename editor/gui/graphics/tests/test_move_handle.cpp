#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <gtest/gtest.h>

#include "editor/gui/graphics/move_handle.hpp"
#include "support/view_input.hpp"

using namespace kelvane::gui::graphics;
using namespace kelvane::gui::graphics::test;

namespace {

/// A handle on a parent item scaled by two, in a view with the identity transform.
class MoveHandleTest : public testing::Test
{
protected:
    MoveHandleTest()
    {
        view.resize(300, 300);
        view.setSceneRect(0, 0, 300, 300);
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        parent = new QGraphicsRectItem(0, 0, 10, 10);
        parent->setTransform(QTransform::fromScale(2, 2));
        parent->setPos(50, 50);
        scene.addItem(parent);
        view.show();
        // Focus needs an active scene; an offscreen window is never activated by itself.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &activate);
    }

    MoveHandle* make(MoveHandle::Direction direction, bool dont_move = false,
                     MoveHandle::Shape shape = MoveHandle::Square)
    {
        auto handle = new MoveHandle(parent, direction, shape, 5, dont_move);
        handle->setPos(10, 10);
        return handle;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsRectItem* parent = nullptr;
};

TEST_F(MoveHandleTest, ConstructionFlagsRoleAndProperties)
{
    MoveHandle* handle = make(MoveHandle::Horizontal);
    EXPECT_TRUE(handle->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_TRUE(handle->flags() & QGraphicsItem::ItemIsFocusable);
    EXPECT_TRUE(handle->flags() & QGraphicsItem::ItemIsSelectable);
    EXPECT_EQ(handle->acceptedMouseButtons(), Qt::LeftButton);
    EXPECT_EQ(handle->role(), MoveHandle::Generic);
    EXPECT_FALSE(handle->data(3).isValid());
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(make(MoveHandle::Rotate)->cursor().shape(), Qt::SizeAllCursor);

    handle->set_role(MoveHandle::Tangent);
    EXPECT_EQ(handle->data(1).toInt(), 3);
    handle->set_associated_properties({nullptr, nullptr});
    EXPECT_EQ(handle->data(3).toList().size(), 2);
    handle->clear_associated_properties();
    EXPECT_FALSE(handle->data(3).isValid());
}

TEST_F(MoveHandleTest, RadiusShapeAndOffsetShapeTheBounds)
{
    MoveHandle* handle = make(MoveHandle::Any);
    EXPECT_EQ(handle->boundingRect(), QRectF(-6, -6, 12, 12));
    handle->set_radius(0);
    handle->set_radius(-3);
    EXPECT_EQ(handle->radius(), 5);
    handle->change_shape(MoveHandle::Circle, 0);
    EXPECT_EQ(handle->handle_shape(), MoveHandle::Circle);
    EXPECT_EQ(handle->radius(), 5);
    handle->change_shape(MoveHandle::Cross, 8);
    EXPECT_EQ(handle->radius(), 8);
    handle->set_offset(QPointF(20, -10));
    EXPECT_EQ(handle->boundingRect(), QRectF(11, -19, 18, 18));
    EXPECT_EQ(handle->pos(), QPointF(10, 10));
}

TEST_F(MoveHandleTest, ClickWithoutMoveIsOneClick)
{
    MoveHandle* handle = make(MoveHandle::Any);
    QSignalSpy clicked(handle, &MoveHandle::clicked);
    QSignalSpy starting(handle, &MoveHandle::drag_starting);
    QSignalSpy finished(handle, &MoveHandle::drag_finished);
    QPoint at = view_point(&view, handle->scenePos());
    mouse_press(&view, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(handle->hasFocus());
    mouse_release(&view, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(handle->hasFocus());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(starting.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(MoveHandleTest, DragReportsParentCoordinatesInOrder)
{
    MoveHandle* handle = make(MoveHandle::Any);
    std::vector<QString> order;
    QObject::connect(handle, &MoveHandle::drag_starting, [&](const QPointF& p, Qt::KeyboardModifiers) {
        order.push_back(QString("start %1,%2").arg(p.x()).arg(p.y()));
    });
    QObject::connect(handle, &MoveHandle::dragged, [&](const QPointF& p, Qt::KeyboardModifiers) {
        order.push_back(QString("drag %1,%2").arg(p.x()).arg(p.y()));
    });
    QObject::connect(handle, &MoveHandle::dragged_x, [&](double x, Qt::KeyboardModifiers) {
        order.push_back(QString("x %1").arg(x));
    });
    QObject::connect(handle, &MoveHandle::dragged_y, [&](double y, Qt::KeyboardModifiers) {
        order.push_back(QString("y %1").arg(y));
    });
    QObject::connect(handle, &MoveHandle::drag_finished, [&] { order.push_back("finished"); });
    QSignalSpy clicked(handle, &MoveHandle::clicked);

    QPoint at = view_point(&view, handle->scenePos());
    // 20 screen pixels are 10 parent units under the parent's scale of two.
    mouse_drag(&view, {at, at + QPoint(20, 0), at + QPoint(20, 40)});
    const std::vector<QString> expected = {
        "start 10,10", "drag 20,10", "x 20", "y 10", "drag 20,30", "x 20", "y 30", "finished",
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(handle->pos(), QPointF(20, 30));
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(MoveHandleTest, ConstrainedAndFixedHandles)
{
    struct Case { MoveHandle::Direction direction; bool dont_move; QPointF reported; QPointF final_pos; };
    const Case cases[] = {
        {MoveHandle::Horizontal, false, {20, 10}, {20, 10}},
        {MoveHandle::Vertical, false, {10, 20}, {10, 20}},
        {MoveHandle::DiagonalUp, false, {20, 20}, {20, 20}},
        {MoveHandle::Any, true, {20, 20}, {10, 10}},
    };
    for ( const Case& item : cases )
    {
        MoveHandle* handle = make(item.direction, item.dont_move);
        QSignalSpy dragged(handle, &MoveHandle::dragged);
        QPoint at = view_point(&view, handle->scenePos());
        mouse_drag(&view, {at, at + QPoint(20, 20)});
        ASSERT_EQ(dragged.count(), 1);
        EXPECT_EQ(dragged[0][0].toPointF(), item.reported) << item.direction;
        EXPECT_EQ(handle->pos(), item.final_pos) << item.direction;
        delete handle;
    }
}

/// Paints a handle alone into an image and counts the pixels of a colour.
int count_pixels(MoveHandle* handle, QColor color)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(20, 20);
    QStyleOptionGraphicsItem option;
    handle->paint(&painter, &option, nullptr);
    painter.end();
    int count = 0;
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( image.pixelColor(x, y) == color )
                count++;
    return count;
}

TEST_F(MoveHandleTest, FocusEnlargesAndInvisibleDrawsNothing)
{
    MoveHandle* handle = make(MoveHandle::Any);
    const int rest = count_pixels(handle, handle_colors::rest());
    EXPECT_GT(rest, 0);
    EXPECT_EQ(count_pixels(handle, handle_colors::selected()), 0);

    handle->setFocus();
    ASSERT_TRUE(handle->hasFocus());
    EXPECT_GT(count_pixels(handle, handle_colors::selected()), rest);
    handle->clearFocus();

    handle->change_shape(MoveHandle::Invisible, 0);
    EXPECT_EQ(count_pixels(handle, handle_colors::rest()), 0);
    EXPECT_EQ(count_pixels(handle, handle_colors::border()), 0);

    // Still pressed and dragged like any other.
    QSignalSpy dragged(handle, &MoveHandle::dragged);
    QPoint at = view_point(&view, handle->scenePos());
    mouse_drag(&view, {at, at + QPoint(4, 0)});
    EXPECT_EQ(dragged.count(), 1);
}

} // namespace

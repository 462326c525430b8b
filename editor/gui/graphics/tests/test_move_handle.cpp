/*
 * Checks a draggable canvas handle from two sides. The fixture tests send mouse input through a
 * real view and examine the resulting signals, position, focus and painted pixels, with drags
 * reported in the parent's coordinates. The marker tests need no scene: they compare markers and
 * lines copied from cached sprites with the same shapes drawn in place, then examine the sprites'
 * masks, the places that get no sprite and the lifetime of sprites found under a hold. The sprite
 * cache outlives a single draw, so drawing the same thing twice in a loop covers both filling and
 * reusing it.
 */
#include <limits>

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
        // Without scroll bars and frame the viewport covers the same 300 by 300 area as the scene
        // rectangle, so a scene point and its viewport pixel have the same coordinates.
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

    // Puts a handle of radius 5 at (10, 10) in the parent, which is scene point 50 + 2 * 10 = 70
    // on both axes. The parent owns the handle, so a test may drop the pointer. Handles made in
    // one test all land on this same point and overlap.
    MoveHandle* make(MoveHandle::Direction direction, bool dont_move = false,
                     MoveHandle::Shape shape = MoveHandle::Square)
    {
        auto handle = new MoveHandle(parent, direction, shape, 5, dont_move);
        handle->setPos(10, 10);
        return handle;
    }

    // The view is declared after the scene and so is destroyed before it. The scene owns the
    // parent item and, through it, the handles still alive at that point.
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
    // Data key 3 is an invalid variant until properties are associated, which is a different state
    // from holding an empty list.
    EXPECT_FALSE(handle->data(3).isValid());
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(make(MoveHandle::Rotate)->cursor().shape(), Qt::SizeAllCursor);

    handle->set_role(MoveHandle::Tangent);
    // The role is also readable as a plain integer under data key 1, where Tangent is 3.
    // Reordering the enum or moving the key breaks this check.
    EXPECT_EQ(handle->data(1).toInt(), 3);
    // Null entries count like others: two null pointers give a list of two. Clearing then brings
    // back the invalid variant of a new handle.
    handle->set_associated_properties({nullptr, nullptr});
    EXPECT_EQ(handle->data(3).toList().size(), 2);
    handle->clear_associated_properties();
    EXPECT_FALSE(handle->data(3).isValid());
}

TEST_F(MoveHandleTest, RadiusShapeAndOffsetShapeTheBounds)
{
    MoveHandle* handle = make(MoveHandle::Any);
    // The bounds reach one unit past the radius on each side: radius 5 gives -6 to 6, a width of
    // 12.
    EXPECT_EQ(handle->boundingRect(), QRectF(-6, -6, 12, 12));
    // Zero and negative radii are ignored and leave the old value, 5, in place. A zero passed to
    // change_shape likewise means that the shape changes and the radius stays.
    handle->set_radius(0);
    handle->set_radius(-3);
    EXPECT_EQ(handle->radius(), 5);
    handle->change_shape(MoveHandle::Circle, 0);
    EXPECT_EQ(handle->handle_shape(), MoveHandle::Circle);
    EXPECT_EQ(handle->radius(), 5);
    handle->change_shape(MoveHandle::Cross, 8);
    EXPECT_EQ(handle->radius(), 8);
    handle->set_offset(QPointF(20, -10));
    // The offset moves the drawn marker and its bounds, not the item. With radius 8 and its margin
    // of one, the left edge is 20 - 9 = 11, the top is -10 - 9 = -19 and the side is 18. The
    // handle's own position stays at (10, 10).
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
    // Focus lasts as long as the press: the button going down gives it and the release takes it
    // away, even when nothing was dragged.
    EXPECT_TRUE(handle->hasFocus());
    mouse_release(&view, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(handle->hasFocus());
    ASSERT_EQ(clicked.count(), 1);
    // The count is asserted first because indexing an empty spy would be out of range. The
    // signal's argument carries the modifiers held during the click.
    EXPECT_EQ(clicked[0][0].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(starting.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(MoveHandleTest, DragReportsParentCoordinatesInOrder)
{
    MoveHandle* handle = make(MoveHandle::Any);
    // All the handlers append to one list, so the comparison below covers the order between
    // different signals, which a separate spy for each signal could not show.
    std::vector<QString> order;
    QObject::connect(handle, &MoveHandle::drag_starting,
                     [&](const QPointF& p, Qt::KeyboardModifiers) {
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
    // The start reports the place before the first move, (10, 10). Each move then gives the full
    // point followed by its x and y: 20 pixels right is 10 + 20 / 2 = 20, and 40 pixels down is 10
    // + 40 / 2 = 30. A drag ends in the finished signal and not in a click.
    const std::vector<QString> expected = {
        "start 10,10", "drag 20,10", "x 20", "y 10", "drag 20,30", "x 20", "y 30", "finished",
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(handle->pos(), QPointF(20, 30));
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(MoveHandleTest, ConstrainedAndFixedHandles)
{
    struct Case
    {
        MoveHandle::Direction direction;
        bool dont_move;
        QPointF reported;
        QPointF final_pos;
    };
    // Each case drags 20 pixels right and down, which is 10 parent units on both axes. Horizontal
    // keeps y at 10 and Vertical keeps x at 10, while DiagonalUp lets both through. The last
    // handle reports (20, 20) as if it had moved but stays at (10, 10), leaving any move to
    // whoever receives the signal.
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
        // The next case puts its handle on the same point, so this one has to go first or two
        // handles would lie under the pointer.
        delete handle;
    }
}

/// Paints a handle alone into an image and counts the pixels of a colour.
int count_pixels(MoveHandle* handle, QColor color)
{
    // The image starts transparent and the handle's origin is moved to its middle, leaving 20
    // pixels on every side. Pixels must equal the colour exactly, so antialiased edge pixels that
    // blend it with something else are not counted.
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
    // A focused handle is painted in the selected colour and covers more pixels with it than the
    // resting handle did with its own, which shows growth as well as a change of colour.
    EXPECT_GT(count_pixels(handle, handle_colors::selected()), rest);
    // Focus has to go before the next checks: the zero counts of the resting colour should come
    // from the invisible shape and not from the focused look.
    handle->clearFocus();

    handle->change_shape(MoveHandle::Invisible, 0);
    EXPECT_EQ(count_pixels(handle, handle_colors::rest()), 0);
    EXPECT_EQ(count_pixels(handle, handle_colors::border()), 0);

    // Still pressed and dragged like any other.
    QSignalSpy dragged(handle, &MoveHandle::dragged);
    QPoint at = view_point(&view, handle->scenePos());
    // Four pixels are enough to count as a drag.
    mouse_drag(&view, {at, at + QPoint(4, 0)});
    EXPECT_EQ(dragged.count(), 1);
}

} // namespace

namespace {

/// Draws one handle on a point of a grey image: the line out to its offset, if any, then its
/// marker there.
QImage marker_image(MoveHandle::Shape shape, double radius, QPointF centre, bool through_pictures,
                    QPointF offset = {})
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 120, 150));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // An opacity that still blends as fully opaque keeps the marker off its pictures.
    if ( !through_pictures )
        painter.setOpacity(0.9999999);
    painter.translate(centre);
    // The painter's origin is the handle's place, so any fraction of a pixel in the centre reaches
    // paint_handle through the transform and not as an argument.
    paint_handle(&painter, offset, QColor(40, 110, 220), shape, radius, QColor(255, 255, 128),
                 QColor(0, 0, 0));
    painter.end();
    return image;
}

// Returns the largest difference in any one channel over all pixels, from 0 for equal images to
// 255. Both images must have the same size, since the second is read at the first one's
// coordinates.
int largest_difference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for ( int y = 0; y < a.height(); y++ )
        for ( int x = 0; x < a.width(); x++ )
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for ( int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                           qAlpha(p) - qAlpha(q)} )
                largest = std::max(largest, std::abs(d));
        }
    return largest;
}

} // namespace

// Markers are copied from pictures drawn once per look and place within a pixel, in the 64ths
// of a pixel that the rasterizer itself resolves: each copy must sit where the marker itself is
// drawn at that place, whatever the fraction of a pixel.
TEST(MoveHandleMarker, CopiesMatchTheMarkerDrawnInPlace)
{
    const MoveHandle::Shape shapes[] = {MoveHandle::Square, MoveHandle::Diamond, MoveHandle::Circle,
                                        MoveHandle::Cross, MoveHandle::DiagonalCross};
    const QPointF centres[] = {{64, 64}, {64.3, 64.7}, {64.49, 64.51}, {64.999, 64}, {63.5, 65.25}};
    for ( MoveHandle::Shape shape : shapes )
        for ( double radius : {6.0, 8.5, 16.0} )
            for ( const QPointF& centre : centres )
                for ( int pass = 0; pass < 2; pass++ )
                {
                    // The reference is drawn at the place the sprite stands for, rounded to a
                    // 64th. For 64.3 that is 4115 / 64 = 64.296875; 64.999 rounds up to 4160 / 64
                    // = 65, so the copy must also carry into the next whole pixel.
                    const QPointF in_64ths(std::round(centre.x() * 64) / 64,
                                           std::round(centre.y() * 64) / 64);
                    // The second pass repeats the same draw, so a sprite cached by the first can
                    // be found again. A difference of two levels in a channel is accepted.
                    EXPECT_LE(largest_difference(marker_image(shape, radius, centre, true),
                                                 marker_image(shape, radius, in_64ths, false)),
                              2)
                        << "shape " << shape << " radius " << radius << " at " << centre.x() << ","
                        << centre.y() << (pass ? " from a cached sprite" : "");
                }
}

// The lines out to the moving and rotating handles' markers run along a screen axis on an
// unturned canvas and are copied from cached sprites too: each copy must match the line drawn in
// place, whichever way it runs and whatever the fraction of a pixel.
TEST(MoveHandleMarker, CopiedLinesMatchTheLineDrawnInPlace)
{
    const QPointF centres[] = {{64, 64}, {64.3, 64.7}, {64.49, 64.51}, {64.999, 64}, {63.5, 65.25}};
    // Both axes are covered in both directions. From centres near 64, a length of 48 ends near 16
    // or 112, so the marker of radius 6 at the end stays inside the 128-pixel image.
    const QPointF offsets[] = {{-48, 0}, {0, -48}, {48, 0}, {0, 48}};
    for ( MoveHandle::Shape shape : {MoveHandle::Cross, MoveHandle::Circle} )
        for ( const QPointF& centre : centres )
            for ( const QPointF& offset : offsets )
                for ( int pass = 0; pass < 2; pass++ )
                {
                    const QPointF in_64ths(std::round(centre.x() * 64) / 64,
                                           std::round(centre.y() * 64) / 64);
                    EXPECT_LE(largest_difference(marker_image(shape, 6, centre, true, offset),
                                                 marker_image(shape, 6, in_64ths, false, offset)),
                              2)
                        << "shape " << shape << " at " << centre.x() << "," << centre.y()
                        << " offset " << offset.x() << "," << offset.y()
                        << (pass ? " from a cached sprite" : "");
                }
}

namespace {

// Rows are stored one after another, each taking the given number of 64-bit words, with the lowest
// bit as the leftmost pixel. With two words a row, pixel (70, 2) is bit 6 of word 2 * 2 + 1 = 5.
bool mask_bit(const std::vector<std::uint64_t>& mask, int words, int x, int y)
{
    return (mask[std::size_t(y) * words + x / 64] >> (x % 64)) & 1;
}

} // namespace

// A sprite tells which of its pixels it paints and which it paints opaque, pixel for pixel.
TEST(MoveHandleMarker, ASpritesMasksAreThePixelsOfItsPicture)
{
    const QColor fill = handle_colors::rest(), border = handle_colors::border();
    const struct
    {
        const char* name;
        HandleSprite sprite;
    } sprites[] = {
        {"square", marker_sprite({20.3, 40.7}, MoveHandle::Square, 6, fill, border, true)},
        {"circle", marker_sprite({20.5, 40}, MoveHandle::Circle, 6, fill, border, true)},
        {"anchor", marker_sprite({20, 40.1}, MoveHandle::DiagonalCross, 16, fill, border, true)},
        {"wide", marker_sprite({20.9, 40.2}, MoveHandle::Diamond, 40, fill, border, true)},
        {"line", offset_line_sprite({20.5, 40}, {0, -48}, Qt::blue, true)},
    };
    for ( const auto& [name, sprite] : sprites )
    {
        ASSERT_TRUE(sprite) << name;
        const QImage& picture = *sprite.picture;
        const SpriteMasks& masks = *sprite.masks;
        ASSERT_EQ(masks.painted.size(), std::size_t(masks.words) * picture.height()) << name;
        int painted = 0, opaque = 0;
        for ( int y = 0; y < picture.height(); y++ )
            for ( int x = 0; x < picture.width(); x++ )
            {
                // Reads the stored 32-bit value directly, without the conversion that pixel()
                // makes for premultiplied formats, so a pixel counts as painted when any of its
                // bits is set.
                const QRgb pixel = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
                ASSERT_EQ(mask_bit(masks.painted, masks.words, x, y), pixel != 0) << name;
                ASSERT_EQ(mask_bit(masks.opaque, masks.words, x, y), qAlpha(pixel) == 255) << name;
                painted += pixel != 0;
                opaque += qAlpha(pixel) == 255;
            }
        // Rules out masks that agree trivially: every sprite must have some fully opaque pixels
        // and also some that are painted but partly transparent.
        EXPECT_GT(opaque, 0) << name;
        EXPECT_GT(painted, opaque) << name << ": antialiased edges";
    }
}

// A marker placed nowhere, or farther than any device reaches, has no sprite: it is drawn anew.
TEST(MoveHandleMarker, MarkersOffEveryDeviceHaveNoSprite)
{
    const QColor fill = handle_colors::rest(), border = handle_colors::border();
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    // 4e9 is past the largest 32-bit integer, about 2.1e9, so it could not be turned into a pixel
    // position. A NaN compares false with everything and would slip through a range check written
    // as two "outside" tests.
    for ( const QPointF& at : {QPointF(4e9, 10), QPointF(10, -4e9), QPointF(nowhere, 10)} )
    {
        EXPECT_FALSE(marker_sprite(at, MoveHandle::Square, 6, fill, border, true)) << at.x();
        EXPECT_FALSE(offset_line_sprite(at, {0, -48}, Qt::blue, true)) << at.x();
    }
    // Being off the image is not enough to be refused: a place slightly left of the origin still
    // gets its sprite.
    EXPECT_TRUE(marker_sprite({-300.5, 10}, MoveHandle::Square, 6, fill, border, true));
}

// The pictures kept are dropped once they take too much room, but not while sprites found
// under a hold may still be copied.
TEST(MoveHandleMarker, SpritesFoundUnderAHoldStayValidPastTheRoomKept)
{
    const QColor fill = handle_colors::rest(), border = handle_colors::border();
    // The hold is taken before the first sprite is found and lasts to the end of the test, so it
    // covers every use of the pointers below.
    const SpritesKept kept;
    const HandleSprite first =
        marker_sprite({10.5, 10.25}, MoveHandle::Square, 6, fill, border, true);
    ASSERT_TRUE(first);
    // A deep copy, so that the last check would notice if the picture's memory had been reused for
    // another marker.
    const QImage before = first.picture->copy();
    // The largest markers, each at a place of its own within a pixel, take more room than is
    // kept for all of them.
    for ( int i = 0; i < 20; i++ )
        ASSERT_TRUE(
            marker_sprite({100, 100 + i / 64.0}, MoveHandle::Square, 64, fill, border, true));
    const HandleSprite again =
        marker_sprite({10.5, 10.25}, MoveHandle::Square, 6, fill, border, true);
    // The same look and place must give the very same picture and masks, compared by address: the
    // entry was neither dropped nor drawn again.
    EXPECT_EQ(again.picture, first.picture);
    EXPECT_EQ(again.masks, first.masks);
    EXPECT_TRUE(*first.picture == before);
}

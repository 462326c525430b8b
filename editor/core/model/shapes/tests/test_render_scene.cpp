#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "moving_rects_scene.hpp"

using namespace kelvane::model;

namespace {

/// The fill's whole geometry at a frame drawn as one path, the way the composition paints it.
QImage reference_frame(const test::MovingRectsScene& scene, double frame)
{
    QImage image(scene.comp.size(), QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scene.fill->color.get());
    painter.drawPath(scene.fill->to_painter_path(frame));
    return image;
}

// Thousands of small moving rectangles, at whole and fractional frames: the composition's
// picture is the one plain painting of the same outline gives, and every rectangle stands
// where its straight motion puts it. Shapes made for the fill and shapes kept from before paint
// alike.
TEST(RenderScene, MovingRectanglesPaintAsOnePath)
{
    test::MovingRectsScene scene;
    const int last = test::MovingRectsScene::shape_count - 1;
    for ( double frame : {0.0, 37.5, 99.0} )
    {
        scene.comp.set_time(frame);
        auto rect = qobject_cast<Rect*>(scene.group->shapes[1 + last]);
        ASSERT_TRUE(rect);
        const double moved = 10 * frame / test::MovingRectsScene::frame_count;
        EXPECT_DOUBLE_EQ(rect->position.get().x(), last % 100 * 5 + moved) << frame;
        EXPECT_DOUBLE_EQ(rect->position.get().y(), last / 100 * 5 + moved) << frame;

        QImage rendered = scene.comp.render_image(frame, scene.comp.size(), QColor());
        QImage expected = reference_frame(scene, frame);
        EXPECT_EQ(rendered, expected) << frame;
        // Painted again from the shapes the reference left at hand: the same picture.
        EXPECT_EQ(scene.comp.render_image(frame, scene.comp.size(), QColor()), rendered) << frame;
        // Something was drawn: the pixel under the first rectangle's centre is filled.
        EXPECT_EQ(rendered.pixelColor(int(moved), int(moved)).alpha(), 255) << frame;
    }
}

} // namespace

/*
 * Tests what an image shape draws, which bitmaps it accepts and how it passes on their load
 * signal. The fixture places an image shape in a composition and a green 20 × 10 bitmap in the
 * assets but leaves them unconnected, so each test sets the reference itself when it needs one.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;

namespace {

class ImageTest : public ::testing::Test
{
protected:
    ImageTest()
    {
        comp = document.assets()->add_comp_no_undo();
        image = static_cast<Image*>(comp->shapes.insert(std::make_unique<Image>(&document)));
        QImage pixels(20, 10, QImage::Format_ARGB32);
        pixels.fill(QColor(0, 255, 0));
        bitmap = document.assets()->add_image(pixels);
    }

    // Owns the objects that the pointers below refer to.
    Document document;
    Composition* comp = nullptr;
    Image* image = nullptr;
    Bitmap* bitmap = nullptr;
};

TEST_F(ImageTest, WithoutBitmap)
{
    EXPECT_EQ(image->local_bounding_rect(0), QRectF());
    QPainterPath path = image->to_painter_path(0);
    EXPECT_EQ(path.boundingRect(), QRectF());
    QImage canvas(30, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    image->paint(&painter, 0, VisualNode::Render);
    painter.end();
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);
}

TEST_F(ImageTest, PaintsTheBitmapUnderItsTransform)
{
    ASSERT_TRUE(image->image.set(bitmap));
    image->transform->position.set(QPointF(5, 5));
    // The local rectangle ignores the transform, while the painter path includes it and so starts
    // at (5, 5).
    EXPECT_EQ(image->local_bounding_rect(0), QRectF(0, 0, 20, 10));
    EXPECT_EQ(image->to_painter_path(0).boundingRect(), QRectF(5, 5, 20, 10));

    QImage canvas(30, 30, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        comp->paint(&painter, 0, VisualNode::Render);
    }
    // The moved bitmap covers x from 5 to 25 and y from 5 to 15, so this point is inside; (2, 2)
    // lies before it and (10, 20) below it.
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(qAlpha(canvas.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(10, 20)), 0);
}

TEST_F(ImageTest, OnlyDocumentBitmapsAndLoadNotifications)
{
    // Made for the same document but never added to its assets, which is what makes it invalid.
    Bitmap stranger(&document);
    EXPECT_FALSE(image->is_valid_image(&stranger));
    EXPECT_FALSE(image->is_valid_image(nullptr));
    EXPECT_TRUE(image->is_valid_image(bitmap));
    ASSERT_EQ(image->valid_images().size(), 1u);

    ASSERT_TRUE(image->image.set(bitmap));
    // Created after the reference is set, so that change is not counted.
    QSignalSpy spy(image, &Object::property_changed);
    emit bitmap->loaded();
    EXPECT_EQ(spy.count(), 1);

    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::red);
    Bitmap* second = document.assets()->add_image(other);
    ASSERT_TRUE(image->image.set(second));
    spy.clear();
    // The image now refers to second, so a signal from its former bitmap must no longer reach it.
    emit bitmap->loaded();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ImageTest, StylersPassImagesOver)
{
    ASSERT_TRUE(image->image.set(bitmap));
    // Index 0 puts the fill ahead of the image, where it would style a shape. The image has an
    // outline, yet the fill must collect nothing from it.
    auto* fill = static_cast<Fill*>(comp->shapes.insert(std::make_unique<Fill>(&document), 0));
    EXPECT_TRUE(fill->collect_shapes(0, QTransform()).empty());
}

} // namespace

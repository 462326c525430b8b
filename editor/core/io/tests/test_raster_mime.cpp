/*
 * Checks the raster clipboard format in both directions: shapes rendered out to an image or PNG
 * bytes, and PNG bytes brought back in as a document. The tests share a fixture that holds the
 * serializer and adds rectangles to the inherited composition. Going out, the selected nodes are
 * drawn into an image cropped to their bounds. Coming in, the bytes become an embedded bitmap
 * among the new document's assets, and a shape in its main composition refers to that bitmap.
 */
#include "native_fixture.hpp"

#include <QBuffer>
#include <QMimeData>

#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/io/mime/raster_mime.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "tests/support/png_bytes.hpp"

using namespace kelvane;
using namespace kelvane::io::test;
using io::raster::RasterMime;

namespace {

class RasterClipboard : public NativeFixture
{
protected:
    model::Rect* red_rect(const QRectF& rect)
    {
        auto shape = add<model::Rect>(comp->shapes);
        // The position of a rectangle is its centre, so the shape covers exactly the given rect.
        shape->position.set(rect.center());
        shape->size.set(rect.size());
        return shape;
    }

    RasterMime raster;
};

QByteArray png(int width, int height)
{
    return kelvane::test::png_bytes(Qt::green, width, height);
}

} // namespace

TEST_F(RasterClipboard, Identity)
{
    EXPECT_EQ(raster.slug(), "raster");
    EXPECT_EQ(raster.name(), "Raster Image");
    EXPECT_EQ(raster.mime_types(), QStringList{"image/png"});
    EXPECT_TRUE(raster.can_deserialize());
    EXPECT_TRUE(RasterMime::to_image({}).isNull());
    EXPECT_TRUE(raster.serialize({}).isEmpty());
    EXPECT_TRUE(RasterMime::frame_to_image(nullptr, 0).isNull());
}

TEST_F(RasterClipboard, RendersTheUnitedBounds)
{
    // Shapes without a paint of their own still give the image its size.
    auto a = red_rect(QRectF(10, 20, 30, 40));
    auto b = red_rect(QRectF(50, 20, 10, 10));
    // Together the rectangles span x 10 to 60 and y 20 to 60, hence 50 by 40. The asset root in
    // the list does not change that size.
    QImage image = RasterMime::to_image({a, b, document.assets()});
    EXPECT_EQ(image.size(), QSize(50, 40));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);

    QImage decoded = QImage::fromData(raster.serialize({a, b}), "PNG");
    EXPECT_EQ(decoded.size(), QSize(50, 40));

    // A frame takes the size of the composition, whatever its shapes cover.
    QImage frame = RasterMime::frame_to_image(comp, 0);
    EXPECT_EQ(frame.size(), QSize(comp->width.get(), comp->height.get()));

    QMimeData mime;
    raster.to_mime_data(mime, {a});
    EXPECT_TRUE(mime.hasImage());
    EXPECT_FALSE(mime.hasFormat("image/png") && !mime.formats().contains("application/x-qt-image"));
}

TEST_F(RasterClipboard, PastedImageBecomesAnEmbeddedBitmap)
{
    QMimeData mime;
    mime.setData("image/png", png(100, 50));
    auto data = raster.from_mime_data(mime);
    ASSERT_NE(data.document, nullptr);
    auto images = data.document->assets()->images();
    ASSERT_EQ(images->values.size(), 1);
    EXPECT_EQ(images->values[0]->width.get(), 100);
    EXPECT_EQ(images->values[0]->height.get(), 50);
    EXPECT_TRUE(images->values[0]->embedded());
    // An image shape shows the pasted bitmap.
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(data.main->shapes.size(), 1);
    auto shape = data.main->shapes[0];
    EXPECT_EQ(shape->type_name(), "Image");
    EXPECT_EQ(shape->get_property("image")->value().value<model::Object*>(), images->values[0]);

    // Undecodable bytes still give a document with one image entry, so a non-null document does
    // not prove that the picture was readable.
    auto broken = raster.deserialize("not an image");
    ASSERT_NE(broken.document, nullptr);
    EXPECT_EQ(broken.document->assets()->images()->values.size(), 1);

    // The native serializer ignores the image, and the raster one the native bytes.
    EXPECT_TRUE(io::kelvane::KelvaneMime().from_mime_data(mime).empty());
}

/*
 * Checks the raster import through the registered RasterFormat: a picture that opens must leave
 * one composition holding one image shape, backed by one bitmap asset. The tests feed it pictures
 * from disk or PNG bytes made in memory, then read the resulting document back. The format object
 * is shared by the tests, so what a load leaves behind is looked for in the document alone. Loops
 * build a new Document on each pass, because the counts of compositions and bitmaps would
 * otherwise add up.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "editor/core/io/raster/raster_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "tests/support/png_bytes.hpp"

using namespace kelvane;
using io::raster::RasterFormat;

namespace {

/// Images shipped by other Debian packages (see tools/packages/raster-video.txt), with the
/// sizes their own headers give.
struct RealImage
{
    // Opened directly, so a machine without this file fails the test instead of skipping it.
    const char* path;
    // The file name without directory and suffix, which the imported image shape must take as its
    // name.
    const char* base_name;
    QSize size;
};

// The tracing test takes entry 0, so a change of order changes what it traces. The gif and webp
// entries are passed straight to the format, though extensions() must list neither.
const RealImage real_images[] = {
    {"/usr/share/icons/Adwaita/48x48/legacy/document-open.png", "document-open", {48, 48}},
    {"/usr/share/desktop-base/softwaves-theme/login/sddm-preview.jpg", "sddm-preview", {900, 506}},
    {"/usr/share/tcltk/tk8.6/images/logo64.gif", "logo64", {43, 64}},
    {"/usr/share/backgrounds/gnome/vnc-l.webp", "vnc-l", {256, 256}},
};

class RasterImport : public ::testing::Test
{
protected:
    // Null unless there is exactly one composition, so a wrong count fails a check instead of
    // indexing past the end.
    model::Composition* only_comp() const
    {
        auto comps = document.assets()->compositions();
        return comps->values.size() == 1 ? comps->values[0] : nullptr;
    }

    // Needs a non-null comp. The result is also null when the only shape is of another class.
    model::Image* only_image(model::Composition* comp) const
    {
        return comp->shapes.size() == 1 ? qobject_cast<model::Image*>(comp->shapes[0]) : nullptr;
    }

    model::Document document;
    // The same object the registry hands out, which lets Identity compare pointers.
    RasterFormat* format = RasterFormat::autoreg.registered;
};

QByteArray png_bytes(int width, int height)
{
    return kelvane::test::png_bytes(Qt::blue, width, height);
}

} // namespace

TEST_F(RasterImport, Identity)
{
    EXPECT_EQ(format->name(), "Raster Image");
    EXPECT_EQ(format->slug(), "raster");
    EXPECT_TRUE(format->can_open());
    EXPECT_FALSE(format->can_save());
    EXPECT_EQ(format->priority(), -1);

    // Built from the image plugins present at run time, in their order, since the list comparison
    // below is sensitive to order.
    QStringList expected;
    for ( const QByteArray& name : QImageReader::supportedImageFormats() )
        expected.push_back(QString::fromLatin1(name));
    expected.removeAll("gif");
    expected.removeAll("svg");
    expected.removeAll("webp");
    EXPECT_EQ(format->extensions(), expected);
    // The comparison above would also pass without a png plugin, so png is checked by name.
    EXPECT_TRUE(format->extensions().contains("png"));

    auto& registry = io::IoRegistry::instance();
    EXPECT_EQ(registry.from_slug("raster"), format);
    EXPECT_EQ(registry.from_filename("/tmp/photo.png", io::ImportExport::Import), format);
    EXPECT_EQ(registry.importers().back(), format);
}

// A name with more dots than its extension's is still read by its last suffix; a suffix with
// a dot is none of the image plugins' formats.
TEST_F(RasterImport, DottedNamesGoByTheirLastSuffix)
{
    using io::ImportExport;
    EXPECT_TRUE(format->can_handle_extension(QStringLiteral("png"), ImportExport::Import));
    EXPECT_FALSE(format->can_handle_extension(QStringLiteral("2.png"), ImportExport::Import));
    auto& registry = io::IoRegistry::instance();
    EXPECT_EQ(registry.from_filename(QStringLiteral("shot.v2.png"), ImportExport::Import), format);
}

// Each picture is opened twice under the same file name. From a QFile the bitmap must keep the
// name and no data; from a QBuffer it must keep the bytes and no name. The device thus decides
// between linking and embedding.
TEST_F(RasterImport, RealFilesLinkedAndEmbedded)
{
    for ( const RealImage& real : real_images )
    {
        SCOPED_TRACE(real.path);
        for ( bool linked : {true, false} )
        {
            model::Document doc;
            QFile file(QString::fromUtf8(real.path));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Reading the bytes left the position at the end; the linked run gets the file from
            // its start.
            file.seek(0);
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // The cast gives both branches a common type, as QFile and QBuffer do not convert to
            // each other.
            QIODevice& device = linked ? static_cast<QIODevice&>(file) : buffer;

            ASSERT_TRUE(format->open(device, file.fileName(), &doc, {}));
            auto comps = doc.assets()->compositions();
            ASSERT_EQ(comps->values.size(), 1);
            model::Composition* comp = comps->values[0];
            EXPECT_EQ(comp->size(), real.size);
            EXPECT_FLOAT_EQ(comp->animation->last_frame.get(), 180);
            ASSERT_EQ(comp->shapes.size(), 1);
            auto image = qobject_cast<model::Image*>(comp->shapes[0]);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->name.get(), real.base_name);
            // Equal anchor and position cancel out, leaving the picture's corner at the origin.
            // Dividing by 2.0 keeps halves: 43 x 64 gives (21.5, 32).
            const QPointF centre(real.size.width() / 2.0, real.size.height() / 2.0);
            EXPECT_EQ(image->transform->anchor_point.get(), centre);
            EXPECT_EQ(image->transform->position.get(), centre);

            ASSERT_EQ(doc.assets()->images()->values.size(), 1);
            model::Bitmap* bitmap = doc.assets()->images()->values[0];
            EXPECT_EQ(image->image.get(), bitmap);
            EXPECT_EQ(bitmap->filename.get(), linked ? file.fileName() : QString());
            EXPECT_EQ(bitmap->data.get(), linked ? QByteArray() : bytes);
            EXPECT_EQ(bitmap->pixmap().size(), real.size);

            // What the composition shows is the picture itself.
            QImage rendered = comp->render_image(0, comp->size(), QColor());
            QImage original = QImage::fromData(bytes).convertToFormat(QImage::Format_RGBA8888);
            const QPoint probe(real.size.width() / 2, real.size.height() / 2);
            const QColor a = rendered.pixelColor(probe), b = original.pixelColor(probe);
            // Each colour channel may differ by two levels; alpha is not compared.
            EXPECT_NEAR(a.red(), b.red(), 2);
            EXPECT_NEAR(a.green(), b.green(), 2);
            EXPECT_NEAR(a.blue(), b.blue(), 2);
        }
    }
}

// The two fallbacks differ: without default_time the last frame is 180, while a refused -5 leaves
// 60.
TEST_F(RasterImport, LastFrameSetting)
{
    struct Case
    {
        QVariantMap settings;
        float last_frame;
    };
    // A value the last frame refuses leaves the frame-rate value.
    const Case cases[] = {{{}, 180}, {{{"default_time", 90}}, 90}, {{{"default_time", -5}}, 60}};
    for ( const Case& c : cases )
    {
        model::Document doc;
        ASSERT_TRUE(format->load(&doc, png_bytes(640, 480), c.settings, "photo.png"));
        model::Composition* comp = doc.assets()->compositions()->values[0];
        EXPECT_FLOAT_EQ(comp->animation->last_frame.get(), c.last_frame);
        EXPECT_EQ(comp->size(), QSize(640, 480));
        EXPECT_EQ(comp->shapes[0]->name.get(), "photo");
    }
}

TEST_F(RasterImport, UndecodableDataAndTracing)
{
    EXPECT_FALSE(format->load(&document, "not an image at all", {}, "broken.png"));
    model::Composition* comp = only_comp();
    // Stops here on null, because only_image dereferences its argument.
    ASSERT_TRUE(comp);
    // The objects stay; the composition keeps its default size.
    EXPECT_EQ(comp->size(), QSize(512, 512));
    EXPECT_TRUE(only_image(comp));
    EXPECT_EQ(document.assets()->images()->values.size(), 1);

    model::Document traced;
    QFile icon(QString::fromUtf8(real_images[0].path));
    // The file is handed over unopened, unlike in the linked run above.
    ASSERT_TRUE(format->open(icon, icon.fileName(), &traced, {{"trace", true}}));
    model::Composition* traced_comp = traced.assets()->compositions()->values[0];
    // Tracing leaves the default size, not the icon's 48 x 48, and puts a group where the image
    // shape would be, with no bitmap asset.
    EXPECT_EQ(traced_comp->size(), QSize(512, 512));
    EXPECT_EQ(traced.assets()->images()->values.size(), 0);
    ASSERT_EQ(traced_comp->shapes.size(), 1);
    EXPECT_TRUE(qobject_cast<model::Group*>(traced_comp->shapes[0]));

    model::Document traced_garbage;
    EXPECT_FALSE(format->load(&traced_garbage, "garbage", {{"trace", true}}, "x.png"));
}

/*
 * Checks how a bitmap gets its pixels from raw bytes, data URLs, files, web addresses and given
 * images, and what it keeps when a source is refused. Images come from small generated pictures, a
 * hand-written GIF and files installed on the system; downloads go to the local HttpServer. Many
 * tests load a good image first and then offer a bad source, so that a kept image can be told from
 * an empty one. Document folder, undo stack and download permission are covered where they affect
 * the result.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/network_downloader.hpp"
#include "http_server.hpp"
#include "tests/support/random_image.hpp"

using namespace kelvane::model;
using kelvane::test::HttpServer;
using kelvane::test::wait_until;

namespace {

// One pixel differs from the rest, so the picture is not a single flat colour.
QImage test_image(int width = 6, int height = 4)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    image.setPixelColor(0, 0, QColor(10, 220, 30));
    return image;
}

// The format has to be named, because a buffer has no file suffix from which Qt could choose one.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 3 x 2 GIF with a two-colour palette, written out by hand (Qt reads GIF but cannot write it).
QByteArray gif_bytes()
{
    const unsigned char bytes[] = {
        'G',  'I', 'F',  '8',  '9',  'a', 3, 0, 2,   0,
        0x80, 0,   0,    255,  0,    0,   0, 0, 255,    // palette: red, blue
        0x2c, 0,   0,    0,    0,    3,   0, 2, 0,   0, // image descriptor
        2,    3,   0x44, 0x34, 0x05, 0,                 // LZW data, first row: red, blue, red
        0x3b};
    // The length is passed explicitly, since the data contains zero bytes that would end a C
    // string.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

} // namespace

TEST(Bitmap, DecodesEmbeddedPngJpegAndGif)
{
    Document document;
    struct Case
    {
        QByteArray bytes;
        QString format;
        QSize size;
    };
    const Case cases[] = {
        {encode(test_image(), "png"), "png", {6, 4}},
        {encode(test_image(8, 5), "jpeg"), "jpeg", {8, 5}},
        {gif_bytes(), "gif", {3, 2}},
    };
    for ( const Case& c : cases )
    {
        Bitmap bitmap(&document);
        int loads = 0;
        // Connected before any data is set, so that the first load is counted too.
        QObject::connect(&bitmap, &Bitmap::loaded, [&] { loads++; });
        ASSERT_TRUE(bitmap.from_raw_data(c.bytes)) << c.format.toStdString();
        EXPECT_EQ(bitmap.format.get(), c.format);
        EXPECT_EQ(bitmap.size(), c.size);
        EXPECT_TRUE(bitmap.embedded());
        EXPECT_EQ(bitmap.object_name(), "Embedded image");
        // At least one signal is required; the number of loads per change is left open.
        EXPECT_GE(loads, 1);

        // Round trip through a data URL.
        const QUrl url = bitmap.to_url();
        ASSERT_TRUE(url.toString().startsWith("data:image/"))
            << url.toString().left(40).toStdString();
        Bitmap copy(&document);
        EXPECT_TRUE(copy.from_url(url));
        // The URL carries the original bytes. Encoding the pixels anew would fail here, above all
        // for JPEG.
        EXPECT_EQ(copy.data.get(), c.bytes);
        EXPECT_EQ(copy.image(), bitmap.image());
    }
    Bitmap gif(&document);
    gif.from_raw_data(gif_bytes());
    // Neighbouring pixels of different colours show that the palette is applied and not just the
    // size read.
    EXPECT_EQ(gif.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(gif.image().pixelColor(1, 0), QColor(Qt::blue));
}

TEST(Bitmap, EmbedsRealFilesFromOtherPackages)
{
    // Files nobody here wrote (see tools/packages/raster-video.txt)
    struct Case
    {
        const char* path;
        QString format;
        QSize size;
    };
    // Paths of installed packages: the test stops at the first file that is absent.
    const Case cases[] = {
        {"/usr/share/icons/Adwaita/48x48/legacy/document-open.png", "png", {48, 48}},
        {"/usr/share/desktop-base/softwaves-theme/login/sddm-preview.jpg", "jpeg", {900, 506}},
        {"/usr/share/tcltk/tk8.6/images/logo64.gif", "gif", {43, 64}},
    };
    Document document;
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.path);
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Bitmap bitmap(&document);
        ASSERT_TRUE(bitmap.from_raw_data(bytes));
        EXPECT_EQ(bitmap.format.get(), c.format);
        EXPECT_EQ(bitmap.size(), c.size);
        // QImage compares the format along with the pixels, so both sides are brought to the same
        // one first.
        EXPECT_EQ(bitmap.image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  QImage(c.path).convertToFormat(QImage::Format_ARGB32_Premultiplied));

        Bitmap copy(&document);
        ASSERT_TRUE(copy.from_url(bitmap.to_url()));
        EXPECT_EQ(copy.data.get(), bytes);
    }
}

TEST(Bitmap, RefusesMalformedDataUrlsAndBytes)
{
    Document document;
    Bitmap bitmap(&document);
    // Gives the bitmap valid contents, so that each refusal below can be seen to leave them alone.
    bitmap.set_pixmap(test_image(), "png");
    const QByteArray before = bitmap.data.get();
    // The text is what follows "data:" in a URL. In turn: no comma, two commas, the marker in
    // capitals, a parameter after the marker, a type that is no image, and no marker at all.
    for ( QString text : {"image/png;base64", "image/png,a,b", "image/png;BASE64,AAAA",
                          "image/png;base64;x,AAAA", "text/plain;base64,AAAA", "image/png,AAAA"} )
    {
        EXPECT_FALSE(bitmap.from_base64(text)) << text.toStdString();
        EXPECT_EQ(bitmap.data.get(), before);
        EXPECT_EQ(bitmap.format.get(), "png");
    }
    EXPECT_FALSE(bitmap.from_raw_data("definitely not an image"));
    EXPECT_EQ(bitmap.data.get(), before);

    // A recognised type with a broken payload keeps its data but decodes to nothing.
    EXPECT_FALSE(bitmap.from_base64("image/png;base64,AAAA"));
    // Unlike after the refusals above, the image set at the start must be gone here.
    EXPECT_TRUE(bitmap.pixmap().isNull());
    EXPECT_EQ(bitmap.size(), QSize(0, 0));
}

TEST(Bitmap, LinkedFilesResolveAgainstTheDocumentFolderAndEmbedUndoably)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("images");
    ASSERT_TRUE(test_image(5, 7).save(dir.filePath("images/photo.png")));

    // The document's own path supplies the folder for relative file names; the file itself is not
    // created here.
    Document document(dir.filePath("drawing.kvd"));
    Bitmap* bitmap = document.assets()->add_image_file(dir.filePath("images/photo.png"), false);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->embedded());
    EXPECT_EQ(bitmap->object_name(), "photo.png");
    EXPECT_EQ(bitmap->to_url(), QUrl::fromLocalFile(dir.filePath("images/photo.png")));

    // Stands outside the image list, which is why the count at the end of the test is 2 and not 3.
    Bitmap relative(&document);
    EXPECT_TRUE(relative.from_file("images/photo.png"));
    EXPECT_EQ(relative.size(), QSize(5, 7));
    EXPECT_EQ(relative.format.get(), "png");
    EXPECT_EQ(relative.file_info().absoluteFilePath(), dir.filePath("images/photo.png"));

    // A missing file leaves the previous image.
    relative.filename.set("images/missing.png");
    EXPECT_EQ(relative.size(), QSize(5, 7));

    // Taken as a base, so that the checks below count just the commands that follow.
    const int commands = document.undo_stack().count();
    bitmap->embed(true);
    EXPECT_TRUE(bitmap->embedded());
    EXPECT_EQ(document.undo_stack().count(), commands + 1);
    // With the file gone, the image after the redo can come from nowhere but the embedded bytes.
    QFile::remove(dir.filePath("images/photo.png"));
    document.undo();
    EXPECT_FALSE(bitmap->embedded());
    document.redo();
    EXPECT_EQ(bitmap->size(), QSize(5, 7));
    bitmap->embed(false);
    EXPECT_FALSE(bitmap->embedded());

    EXPECT_EQ(document.assets()->add_image_file(dir.filePath("nothing.png"), true), nullptr);
    // The two steps are embedding and linking again; the failed import of nothing.png adds none.
    EXPECT_EQ(document.undo_stack().count(), commands + 2);

    Bitmap* embedded = document.assets()->add_image(test_image(), "jpeg");
    EXPECT_EQ(embedded->format.get(), "jpeg");
    // Every JPEG file starts with these two bytes, so the data was really encoded as JPEG and not
    // just labelled so.
    EXPECT_TRUE(embedded->data.get().startsWith("\xff\xd8"));
    EXPECT_EQ(document.assets()->images()->values.size(), 2);
}

TEST(Bitmap, DownloadsWebAddressesOnly)
{
    HttpServer server;
    const QByteArray png = encode(test_image(9, 3), "png");
    server.set_reply("/image.png", {200, png});
    server.set_reply("/page", {200, "<html></html>"});

    Document document;
    Bitmap bitmap(&document);
    int invalidated = 0;
    QObject::connect(&document, &Document::graphics_invalidated, [&] { invalidated++; });
    // Until the user asks, an address only waits, once, as a pending image.
    EXPECT_TRUE(bitmap.from_url(server.url("/image.png")));
    // Asks a second time for the same address, which must not add a second pending entry.
    bitmap.refresh(false);
    ASSERT_EQ(document.pending_assets().size(), 1u);
    EXPECT_TRUE(document.pending_assets()[0].image);
    EXPECT_EQ(document.pending_assets()[0].url, server.url("/image.png"));
    EXPECT_EQ(document.assets()->network_downloader()->running_downloads(), 0);
    EXPECT_EQ(server.requests, 0);

    document.set_fetches_links(true);
    // Now that links may be fetched, another refresh has the waiting address downloaded.
    bitmap.refresh(false);
    // The server answers from this thread's event loop, so the wait has to keep that loop running;
    // a plain sleep would stall both sides.
    ASSERT_TRUE(wait_until([&] { return !bitmap.pixmap().isNull(); }));
    EXPECT_EQ(bitmap.size(), QSize(9, 3));
    EXPECT_EQ(bitmap.format.get(), "png");
    EXPECT_FALSE(bitmap.embedded());
    // One repaint for the one image that arrived; the two failures below must leave this count at
    // 1.
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(bitmap.to_url(), server.url("/image.png"));

    // A missing image or a page that is no image: the image decodes to nothing or stays.
    bitmap.url.set(server.url("/missing.png").toString());
    ASSERT_TRUE(wait_until(
        [&] { return document.assets()->network_downloader()->running_downloads() == 0; }));
    EXPECT_EQ(bitmap.size(), QSize(9, 3));

    // An address that announces more than any image is given up at once, without a decode.
    server.set_reply("/endless.png", {200, png, true, 10, -1, qint64(1) << 40});
    bitmap.url.set(server.url("/endless.png").toString());
    ASSERT_TRUE(wait_until(
        [&] { return document.assets()->network_downloader()->running_downloads() == 0; }));
    EXPECT_EQ(bitmap.size(), QSize(9, 3));
    EXPECT_EQ(invalidated, 1);

    // Other schemes are never fetched, even when the network layer could read them.
    QTemporaryDir dir;
    ASSERT_TRUE(test_image().save(dir.filePath("secret.png")));
    // Compared at the end to show that none of the three addresses reached the server.
    const int requests = server.requests;
    Bitmap local(&document);
    local.url.set(QUrl::fromLocalFile(dir.filePath("secret.png")).toString());
    local.url.set("qrc:/secret.png");
    local.url.set("ftp://127.0.0.1/secret.png");
    // The condition cannot hold, so this simply runs the event loop for 200 ms and gives a wrongly
    // started fetch time to show.
    wait_until([] { return false; }, 200);
    EXPECT_TRUE(local.pixmap().isNull());
    EXPECT_EQ(document.assets()->network_downloader()->running_downloads(), 0);
    EXPECT_EQ(server.requests, requests);
}

TEST(Bitmap, ReadsOnlyRasterImagesAndRegularFiles)
{
    // A drawing names files of its own: under any claim it is not drawn as an image.
    QTemporaryDir dir;
    ASSERT_TRUE(test_image().save(dir.filePath("secret.png")));
    // The SVG links to a real image on disk, so drawing it could bring in a file that the user did
    // not choose.
    const QByteArray drawing =
        QString(R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4">)"
                R"(<image href="%1" width="6" height="4"/></svg>)")
            .arg(dir.filePath("secret.png"))
            .toUtf8();
    // Saved with a .png suffix, so the suffix and the contents disagree.
    QFile file(dir.filePath("drawing.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(drawing);
    file.close();
    // A named pipe with an image suffix. Opening it for reading would wait until some other
    // process writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.png")).constData(), 0600), 0);

    Document document;
    Bitmap embedded(&document);
    // Sets the property directly, past the checks of from_raw_data(), so the decoder itself has to
    // refuse.
    embedded.data.set(drawing);
    EXPECT_TRUE(embedded.pixmap().isNull());
    Bitmap claimed(&document);
    EXPECT_FALSE(
        claimed.from_base64("image/svg+xml;base64," + QString::fromLatin1(drawing.toBase64())));
    EXPECT_FALSE(claimed.from_raw_data(drawing));
    // Neither refused call may leave data behind.
    EXPECT_FALSE(claimed.embedded());
    Bitmap named(&document);
    EXPECT_FALSE(named.from_file(dir.filePath("drawing.png")));
    // A pipe would block the reader for good: it is no image, and the old one stays.
    Bitmap piped(&document);
    // Loads a good image first, so that there is an old one to keep.
    ASSERT_TRUE(piped.from_file(dir.filePath("secret.png")));
    // The true result goes with the image that is still there; it does not mean that the pipe was
    // read.
    EXPECT_TRUE(piped.from_file(dir.filePath("pipe.png")));
    EXPECT_EQ(piped.size(), QSize(6, 4));
}

// An image given to the bitmap is stored as the platform's writer would store its pixels and
// texts, and shows as those bytes decode, pixel for pixel, whatever its format and whichever
// format stores it.
TEST(Bitmap, ShowsAGivenImageAsItsStoredBytesDecode)
{
    QImage grey(7, 5, QImage::Format_Grayscale8);
    grey.fill(90);
    // Colours above their alpha as well, which no painting gives but PNG holds otherwise.
    QImage any_words = kelvane::test::random_image(33, 17, QImage::Format_ARGB32, 5);
    // Relabels the stored words without converting them. convertToFormat() would multiply the
    // colours by alpha and so remove the case this image is for.
    any_words.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    // Texts as pictures from elsewhere have them: short ones, and one the writer compresses.
    QImage described = kelvane::test::random_image(33, 17, QImage::Format_ARGB32, 7);
    described.setText(QStringLiteral("Software"), QStringLiteral("www.inkscape.org"));
    described.setText(QStringLiteral("Title"), QStringLiteral("two\nlines"));
    // The conversion keeps the texts, so this image carries the two short ones along with the long
    // one.
    QImage long_text = described.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    long_text.setText(QStringLiteral("Comment"), QString(50, QLatin1Char('x')));
    const std::pair<QImage, const char*> cases[] = {
        {described, "png"},
        {long_text, "png"},
        {kelvane::test::random_image(33, 17, QImage::Format_ARGB32_Premultiplied, 1), "png"},
        {any_words, "png"},
        {kelvane::test::random_image(33, 17, QImage::Format_ARGB32, 2), "png"},
        {kelvane::test::random_image(33, 17, QImage::Format_RGB32, 3), "png"},
        {kelvane::test::random_image(33, 17, QImage::Format_RGBA8888, 6), "png"},
        {grey, "png"},
        {kelvane::test::random_image(33, 17, QImage::Format_ARGB32_Premultiplied, 4), "jpeg"},
    };
    for ( const auto& [image, format] : cases )
    {
        // Names the image format and the stored format of the case in any failure message below.
        SCOPED_TRACE(testing::Message() << image.format() << " as " << format);
        Document document;
        Bitmap* bitmap = document.assets()->add_image(image, QString::fromLatin1(format));
        ASSERT_NE(bitmap, nullptr);
        // Decoded straight from the stored bytes with Qt, as a reference that does not depend on
        // the bitmap's own loading.
        const QImage decoded = QImage::fromData(bitmap->data.get());
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(bitmap->format.get(), QString::fromLatin1(format));
        EXPECT_EQ(bitmap->size(), image.size());
        // The reference goes through a pixmap too, since that step can change the image format,
        // which QImage compares along with the pixels.
        EXPECT_EQ(bitmap->image(), QPixmap::fromImage(decoded).toImage());
        // The bytes hold the pixels that the platform's writer would have stored.
        const QImage platform = QImage::fromData(encode(image, format));
        // Compares decoded images and not the files, so the two encoders may compress differently
        // as long as pixels and texts agree.
        EXPECT_EQ(decoded, platform);
        EXPECT_EQ(decoded.textKeys(), platform.textKeys());
        for ( const QString& key : platform.textKeys() )
            EXPECT_EQ(decoded.text(key), platform.text(key)) << key.toStdString();
        EXPECT_EQ(decoded.dotsPerMeterX(), platform.dotsPerMeterX());
    }
}

TEST(Bitmap, RemovesItselfWhenUnusedWhateverTheFlag)
{
    Document document;
    Bitmap* bitmap = document.assets()->add_image(test_image(), "png");
    // The flag makes no difference for a bitmap without users, whereas an embedded font stays when
    // it is false.
    EXPECT_TRUE(bitmap->remove_if_unused(false));
    EXPECT_EQ(document.assets()->images()->values.size(), 0);
    document.undo();
    // Undo returns the same object, so pointers taken before the removal are valid again as list
    // entries.
    EXPECT_EQ(document.assets()->images()->values[0], bitmap);
    auto clone = bitmap->clone_covariant();
    EXPECT_EQ(clone->data.get(), bitmap->data.get());
    EXPECT_EQ(clone->size(), bitmap->size());
}

TEST(Bitmap, EmbeddingAFormatQtCannotWriteKeepsTheFileBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("two.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif_bytes());
    file.close();

    Document document(dir.filePath("drawing.kvd"));
    // Linked at first, so the bitmap has to fetch the bytes when it is embedded.
    Bitmap* bitmap = document.assets()->add_image_file(dir.filePath("two.gif"), false);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->format.get(), "gif");
    // Qt could not encode the pixels as GIF again, so embedding has to take over the contents of
    // the file as they are.
    bitmap->embed(true);
    EXPECT_TRUE(bitmap->embedded());
    EXPECT_EQ(bitmap->data.get(), gif_bytes());
    EXPECT_EQ(bitmap->image().pixelColor(1, 0), QColor(Qt::blue));
    // The type in the URL must match the bytes kept, not a format that Qt could have written
    // instead.
    EXPECT_TRUE(bitmap->to_url().toString().startsWith("data:image/gif;base64,"));
}

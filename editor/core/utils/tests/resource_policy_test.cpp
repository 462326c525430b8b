// What a document may read of the files it names, and how its image bytes are decoded.
#include "editor/core/utils/raster_decode.hpp"
#include "editor/core/utils/resource_policy.hpp"
#include "tests/support/png_bytes.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kelvane::utils;

namespace {

// Returns void because gtest's fatal assertions compile only in void functions; a failed open ends
// this helper, not the test that called it. The file is closed on return, so the bytes are on disk
// before a policy reads them.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray png(const QColor& color)
{
    return kelvane::test::png_bytes(color, 4, 3);
}

/// A small picture written by the platform's writer of format.
QByteArray written_as(const QByteArray& format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Non-fatal, since a function that returns a value cannot use a fatal assertion.
    EXPECT_TRUE(writer.write(image)) << format.toStdString();
    return bytes;
}

/// The format the image readers tell from the content of bytes.
QByteArray readers_format(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Empty when no installed reader recognises the content.
    return QImageReader::imageFormat(&buffer);
}

} // namespace

// Lays out a document folder with neighbours, links, a pipe and an oversized file, then puts a
// confined and an unconfined policy through one table of names.
TEST(ResourcePolicyTest, ReadsOnlyRegularFilesInsideTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("doc");
    QDir().mkpath(root + "/sub");
    QDir().mkpath(dir.filePath("outside"));
    // A sibling whose name begins with the document folder's is still outside it.
    QDir().mkpath(dir.filePath("doc2"));
    write(dir.filePath("doc2/secret.png"), "sibling");
    write(root + "/sub/inside.png", "inside");
    write(dir.filePath("outside/secret.png"), "secret");
    write(root + "/big.bin", QByteArray(2048, 'x'));
    // Two links inside the root: the first leads out and is refused by the confined policy, the
    // second stays inside and is read. Where the target lies decides, not where the link lies.
    QFile::link(dir.filePath("outside/secret.png"), root + "/link.png");
    QFile::link(root + "/sub/inside.png", root + "/inner_link.png");
    // Opening a pipe that has no writer normally blocks, so a policy that opened it like a file
    // would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.png").constData(), 0600), 0);

    ResourcePolicy inside = ResourcePolicy::inside(root);
    // With 1024 bytes allowed, the 2048 bytes of big.bin are refused by both policies, while the
    // short texts pass.
    inside.set_max_bytes(1024);
    // The root still matters here: relative names such as ../doc2/secret.png start from it, though
    // they may leave it.
    ResourcePolicy anywhere = ResourcePolicy::anywhere(root);
    anywhere.set_max_bytes(1024);
    // Name, policy, the bytes read (empty: refused).
    const std::vector<std::tuple<QString, const ResourcePolicy*, QByteArray>> cases = {
        {"sub/inside.png", &inside, "inside"},
        {root + "/sub/inside.png", &inside, "inside"},
        {"inner_link.png", &inside, "inside"},
        {"../outside/secret.png", &inside, {}},
        {dir.filePath("outside/secret.png"), &inside, {}},
        {"../doc2/secret.png", &inside, {}},
        {dir.filePath("doc2/secret.png"), &inside, {}},
        {"link.png", &inside, {}},
        {"pipe.png", &inside, {}},
        {"sub", &inside, {}},
        {"big.bin", &inside, {}},
        {"missing.png", &inside, {}},
        {"", &inside, {}},
        {dir.filePath("outside/secret.png"), &anywhere, "secret"},
        {"link.png", &anywhere, "secret"},
        {"../doc2/secret.png", &anywhere, "sibling"},
        {"pipe.png", &anywhere, {}},
        {"/dev/zero", &anywhere, {}},
        {"big.bin", &anywhere, {}},
    };
    for ( const auto& [name, policy, expected] : cases )
    {
        QString refusal;
        const std::optional<QByteArray> bytes = policy->read(name, &refusal);
        // A refusal and an empty file look alike here, so every readable file in the table has
        // content.
        EXPECT_EQ(bytes.value_or(QByteArray()), expected) << name.toStdString();
        // A reason has to be given exactly when nothing is read: "inside" goes with an empty
        // refusal, an empty expectation with a filled one.
        EXPECT_EQ(refusal.isEmpty(), !expected.isEmpty()) << name.toStdString();
    }
}

// The scheme decides, in either letter case; a.png has none and so counts as local.
TEST(ResourcePolicyTest, OnlyWebAddressesAreRemote)
{
    EXPECT_TRUE(ResourcePolicy::is_remote(QUrl("http://example.org/a.png")));
    EXPECT_TRUE(ResourcePolicy::is_remote(QUrl("HTTPS://example.org/a.png")));
    for ( const char* other :
          {"file:///etc/passwd", "data:image/png;base64,AA", "ftp://h/a", "a.png"} )
        EXPECT_FALSE(ResourcePolicy::is_remote(QUrl(other))) << other;
}

// Qt's own readers are the reference: whatever they answer for some bytes, an empty answer
// included, image_format_of has to answer too.
TEST(RasterDecodeTest, TellsTheFormatTheReadersTell)
{
    // Formats told by their signature, formats left to the readers, and bytes that only begin
    // like a signature.
    std::vector<QByteArray> cases = {
        png(Qt::green),
        written_as("bmp"),
        QByteArray("\x89PNG\r\n"),
        QByteArray("\xff\xd8"),
        QByteArray("GIF88a and more"),
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
        QByteArray(),
    };
    // Writers for these formats depend on the installed Qt plugins, and written_as would fail
    // without one.
    for ( const QByteArray& format : {QByteArray("jpeg"), QByteArray("gif")} )
        if ( QImageWriter::supportedImageFormats().contains(format) )
            cases.push_back(written_as(format));
    for ( const QByteArray& bytes : cases )
        EXPECT_EQ(image_format_of(bytes), readers_format(bytes)) << bytes.left(8).toHex().data();
    // Pins one answer outright, because the loop would also pass if both sides gave nothing.
    EXPECT_EQ(image_format_of(png(Qt::green)), "png");
}

TEST(RasterDecodeTest, TellsTheFirstFormatOfAMimeTypeAsTheReadersList)
{
    for ( const QByteArray& mime_type :
          {QByteArray("image/png"), QByteArray("image/jpeg"), QByteArray("image/gif"),
           QByteArray("image/bmp"), QByteArray("image/unknown"), QByteArray()} )
        EXPECT_EQ(image_format_for_mime_type(mime_type),
                  QImageReader::imageFormatsForMimeType(mime_type).value(0))
            << mime_type.toStdString();
}

TEST(RasterDecodeTest, DecodesRasterBytesAndRefusesDrawings)
{
    const DecodedRaster decoded = decode_raster(png(Qt::green));
    EXPECT_EQ(decoded.format, "png");
    EXPECT_EQ(decoded.image.pixelColor(1, 1), QColor(Qt::green));

    // A drawing under any name names files of its own: it is never drawn by an image reader.
    const QByteArray drawing =
        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
        "<rect width=\"4\" height=\"4\" fill=\"lime\"/></svg>";
    // Each refusal has the same shape: a null image, no format and a reason.
    for ( const QByteArray& bytes : {drawing, QByteArray("not an image"), QByteArray()} )
    {
        const DecodedRaster refused = decode_raster(bytes);
        EXPECT_TRUE(refused.image.isNull());
        EXPECT_TRUE(refused.format.isEmpty());
        EXPECT_FALSE(refused.refusal.isEmpty());
    }
    // The drawing opens with an XML declaration, so the svg element has to be found behind it.
    EXPECT_TRUE(looks_like_svg(drawing));
    EXPECT_FALSE(looks_like_svg(png(Qt::green)));
}

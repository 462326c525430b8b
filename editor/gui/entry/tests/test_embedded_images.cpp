// Drawings that embed pictures, opened and drawn through the program's command line: what
// the pictures cost in memory, and the pixels they are drawn with.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "cli_fixture.hpp"
#include "editor/core/io/svg/tests/embedded_pictures.hpp"

namespace kelvane::gui::test {

namespace {

using io::svg::test::images_svg;
using io::svg::test::noise_picture;
using io::svg::test::picture_corner;
using io::svg::test::png_bytes;
using io::svg::test::references_svg;

/// Pixels of the picture drawn at place i of the page in out that are not the colour of the
/// picture's pixel expected(u, v) gives for the drawn pixel (u, v); opaque pixels compared.
template <class Expected>
int pixels_off(const QImage& out, int i, int size, Expected expected)
{
    int off = 0;
    for ( int v = 0; v < size; v++ )
        for ( int u = 0; u < size; u++ )
            if ( out.pixel(picture_corner(i) + QPoint(u, v)) != (expected(u, v) | 0xff000000u) )
                off++;
    return off;
}

/// The picture rsvg-convert draws of file, written to output; null without the program.
QImage rsvg_rendering(const Sandbox& box, const QString& file, const QString& output)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        return {};
    QProcess process;
    process.setWorkingDirectory(box.dir.path());
    process.start(rsvg, {QStringLiteral("-o"), output, file});
    process.waitForFinished(60000);
    return QImage(box.path(output));
}

} // namespace

// Forty references to one picture of 260 pixels (about 45 KB as PNG), each drawn 20 units
// square with image-rendering="pixelated". Each reference used to hold an enlarged copy of
// its own (1820 x 1820, 13 MiB, encoded to PNG and decoded again): 540 MiB and 8 s.
TEST(EmbeddedImages, FortyReferencesToOnePictureTakeTheMemoryOfOne)
{
    Sandbox box;
    const QImage picture = noise_picture(260);
    const QByteArray png = png_bytes(picture);
    ASSERT_TRUE(write_text_file(box.path("one.svg"), references_svg(png, 1, 20, "pixelated")));
    ASSERT_TRUE(write_text_file(box.path("forty.svg"), references_svg(png, 40, 20, "pixelated")));
    const long one = run_measured(box, {"one.svg", "-r", "one.png"});
    const long forty = run_measured(box, {"forty.svg", "-r", "forty.png"});
    ASSERT_GT(one, 0);
    ASSERT_GT(forty, 0);
    // The forty share one bitmap of 264 KiB; what is left is the page's own 2.5 MB of text,
    // which the address sanitizer's quarantine and red zones hold longer and larger.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long room_kib = 128 * 1024;
#else
    constexpr long room_kib = 32 * 1024;
#endif
    EXPECT_LT(forty - one, room_kib)
        << "one reference: " << one << " KiB, forty: " << forty << " KiB";

    // Nearest sampling at the centres of the drawn pixels: 13 picture pixels to one drawn,
    // whose centre falls on the centre of picture pixel 6 + 13 u. The enlarged copies gave
    // the same pixels. rsvg-convert and resvg smooth a picture drawn smaller whatever
    // image-rendering says, so these rows follow the program's own earlier drawing.
    const QImage out = QImage(box.path("forty.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), QSize(194, 122));
    for ( int i = 0; i < 40; i++ )
        EXPECT_EQ(pixels_off(out, i, 20,
                             [&](int u, int v) { return picture.pixel(6 + 13 * u, 6 + 13 * v); }),
                  0)
            << "reference " << i;
}

// A 4 x 4 sprite drawn 44 units square: 11 drawn pixels to each of its pixels.
TEST(EmbeddedImages, PixelArtDrawnLargerStaysInSharpBlocks)
{
    Sandbox box;
    const QImage sprite = noise_picture(4);
    const QByteArray png = png_bytes(sprite);
    for ( const char* rendering : {"pixelated", "optimizeSpeed", "auto"} )
    {
        SCOPED_TRACE(rendering);
        const QString file = QStringLiteral("%1.svg").arg(QLatin1String(rendering));
        const QString output = QStringLiteral("%1.png").arg(QLatin1String(rendering));
        ASSERT_TRUE(write_text_file(box.path(file), images_svg({png}, 44, rendering)));
        ASSERT_GT(run_measured(box, {file, "-r", output}), 0);
        const QImage ours = QImage(box.path(output)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(ours.size(), QSize(194, 122));
        const int off =
            pixels_off(ours, 0, 44, [&](int u, int v) { return sprite.pixel(u / 11, v / 11); });
        if ( QByteArray(rendering) == "auto" )
            EXPECT_GT(off, 44 * 44 / 2) << "a picture drawn larger is smoothed";
        else
            EXPECT_EQ(off, 0) << "each pixel is a sharp block";

        // At the centre of each block every way of drawing gives the sprite's own pixel, and
        // there rsvg-convert agrees (it smooths the blocks whatever image-rendering says).
        const QImage theirs = rsvg_rendering(box, file, QStringLiteral("rsvg-") + output)
                                  .convertToFormat(QImage::Format_ARGB32);
        if ( theirs.isNull() )
            continue;
        for ( int y = 0; y < 4; y++ )
            for ( int x = 0; x < 4; x++ )
            {
                const QPoint centre = picture_corner(0) + QPoint(11 * x + 5, 11 * y + 5);
                const QColor a = ours.pixelColor(centre);
                const QColor b = theirs.pixelColor(centre);
                EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                              std::abs(a.blue() - b.blue()),
                          6)
                    << x << ", " << y;
            }
    }
}

// Nine different pictures of 5792 x 5792 (128 MiB each decoded, the most the image reader
// takes for one): eight fill the document's budget of 1 GiB, the ninth is left out.
TEST(EmbeddedImages, PicturesPastTheDocumentsBudgetAreLeftOutWithOneWarning)
{
    Sandbox box;
    QImage large(5792, 5792, QImage::Format_RGB32);
    large.fill(QColor(0, 100, 200));
    const QByteArray png = png_bytes(large);
    QList<QByteArray> pictures;
    // Bytes after the end of a PNG file, which readers pass over, make each payload another.
    for ( int i = 0; i < 9; i++ )
        pictures.push_back(png + QByteArray::number(i));
    ASSERT_TRUE(write_text_file(box.path("large.svg"), images_svg(pictures, 20, "auto")));
    const RunResult run = box.run({"large.svg", "-r", "large.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QStringLiteral("Images past 1024 MiB of decoded pixels are left out")),
              1)
        << run.err.toStdString();
    const QImage out = QImage(box.path("large.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), QSize(194, 122));
    for ( int i = 0; i < 9; i++ )
        EXPECT_EQ(out.pixelColor(picture_corner(i) + QPoint(10, 10)),
                  i < 8 ? QColor(0, 100, 200) : QColor(0, 0, 0, 0))
            << "picture " << i;
}

} // namespace kelvane::gui::test

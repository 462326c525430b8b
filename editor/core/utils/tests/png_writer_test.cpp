#include "editor/core/utils/png_writer.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <thread>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/support/pixel_kinds_image.hpp"
#include "tests/support/random_image.hpp"
#include "tests/support/short_device.hpp"

using namespace kelvane::utils;
using kelvane::test::expect_short_devices_fail;
using kelvane::test::random_image;

namespace {

/// A frame as rendered: transparent, with flat premultiplied shapes on it.
QImage frame_image()
{
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for ( int i = 0; i < 30; i++ )
        image.setPixel(i * 3 % 120, i * 2, qPremultiply(qRgba(200, 30, 90, 128)));
    for ( int y = 40; y < 80; y++ )
        for ( int x = 10; x < 110; x++ )
            image.setPixel(x, y, qPremultiply(qRgba(x * 2, y, 255 - x, y * 3)));
    return image;
}

/// A frame of flat shapes taller than the writer deflates in one go, with a gradient across
/// its middle third: many rows repeat the row above, the shapes go on across the places where
/// the writer starts afresh, and the parts above, across and below the gradient deflate best
/// in different ways.
QImage tall_frame_image(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for ( int y = 0; y < height; y++ )
        for ( int x = 0; x < width; x++ )
        {
            if ( (x / 6 + y / 5) % 3 == 0 )
                image.setPixel(x, y, qPremultiply(qRgba(40, 120, 220, 200)));
            else if ( y > height / 3 && y < height * 2 / 3 && x < width / 2 )
                image.setPixel(x, y, qPremultiply(qRgba(x % 256, 90, y % 256, 255)));
        }
    return image;
}

/// Every alpha with every channel value, red, green and blue apart, premultiplied or not (a
/// channel above its alpha), each pixel at another place in its row than the one before.
QImage every_alpha_image()
{
    QImage image(257, 256, QImage::Format_ARGB32_Premultiplied);
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            image.setPixel(x, y, qRgba((x + y) % 256, x * 7 % 256, x * 13 % 256, y));
    return image;
}

QImage blank_image(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage decoded(const QByteArray& bytes, QString* error = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if ( error )
        *error = reader.errorString();
    return image;
}

TEST(PngWriter, GivesThePixelsAndResolutionOfThePlatformWriter)
{
    QImage with_resolution = frame_image();
    with_resolution.setDotsPerMeterX(5000);
    with_resolution.setDotsPerMeterY(3000);
    const struct
    {
        const char* name;
        QImage image;
    } cases[] = {
        {"one opaque pixel", QImage(1, 1, QImage::Format_ARGB32)},
        {"a rendered frame", frame_image()},
        {"a resolution of its own", with_resolution},
        {"odd width, straight alpha", random_image(37, 5, QImage::Format_ARGB32, 1)},
        {"odd width, premultiplied", random_image(37, 5, QImage::Format_ARGB32_Premultiplied, 2)},
        // Noise does not deflate: its data spans several chunks.
        {"larger than one chunk", random_image(300, 200, QImage::Format_ARGB32_Premultiplied, 3)},
        {"a tall frame", tall_frame_image(512, 400)},
        {"every alpha, every channel", every_alpha_image()},
        {"kinds of pixel, 13 wide", kelvane::test::pixel_kinds_image(13)},
        {"kinds of pixel, 69 wide", kelvane::test::pixel_kinds_image(69)},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        QImage image = test.image;
        if ( image.width() == 1 )
            image.fill(qRgb(10, 200, 30));
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QString error;
        ASSERT_TRUE(png::write(image, ours, &error)) << error.toStdString();

        QBuffer theirs;
        theirs.open(QIODevice::WriteOnly);
        ASSERT_TRUE(
            QImageWriter(&theirs, "png").write(image.convertToFormat(QImage::Format_ARGB32)));

        QImage read = decoded(ours.data(), &error);
        ASSERT_FALSE(read.isNull()) << error.toStdString();
        QImage expected = decoded(theirs.data());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(read.dotsPerMeterX(), image.dotsPerMeterX());
        EXPECT_EQ(read.dotsPerMeterY(), image.dotsPerMeterY());
        EXPECT_TRUE(read.hasAlphaChannel());
    }
}

/// The image data of a PNG file: its IDAT chunks' contents one after another.
QByteArray image_data(const QByteArray& png)
{
    QByteArray data;
    for ( qsizetype at = 8; at + 12 <= png.size(); )
    {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        if ( png.mid(at + 4, 4) == "IDAT" )
            data += png.mid(at + 8, length);
        at += 12 + length;
    }
    return data;
}

// Readers differ in how closely they check the image data: zlib itself, asked to, checks the
// stream whole, its sum included, for rows of every length the sum's steps meet, for images
// deflated in one go or in several, with rows longer than one go takes, and for rows that
// repeat the row above, whose sum is taken at once.
TEST(PngWriter, WritesOneWholeZlibStream)
{
    const struct
    {
        const char* name;
        QImage image;
    } cases[] = {
        {"1 wide", random_image(1, 7, QImage::Format_ARGB32, 1)},
        {"3 wide", random_image(3, 7, QImage::Format_ARGB32, 3)},
        {"4 wide", random_image(4, 7, QImage::Format_ARGB32, 4)},
        {"5 wide", random_image(5, 7, QImage::Format_ARGB32, 5)},
        {"347 wide", random_image(347, 7, QImage::Format_ARGB32, 347)},
        {"1388 wide", random_image(1388, 7, QImage::Format_ARGB32, 1388)},
        {"1389 wide", random_image(1389, 7, QImage::Format_ARGB32, 1389)},
        {"1500 wide", random_image(1500, 7, QImage::Format_ARGB32, 1500)},
        {"noise in several goes", random_image(347, 200, QImage::Format_ARGB32, 6)},
        {"rows longer than a go", random_image(17000, 3, QImage::Format_ARGB32, 7)},
        {"flat shapes in several goes", tall_frame_image(512, 400)},
        {"one colour in several goes", tall_frame_image(1, 70000)},
        // More zeros in a row than the sum's modulus.
        {"blank rows longer than a go", blank_image(17000, 3)},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QImage& image = test.image;
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        ASSERT_TRUE(png::write(image, ours));
        const QByteArray data = image_data(ours.data());
        // Filter byte and four bytes a pixel, for each row.
        QByteArray rows(image.height() * (1 + 4 * qsizetype(image.width())) + 1, '\0');
        uLongf size = uLongf(rows.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())),
                  Z_OK);
        EXPECT_EQ(qsizetype(size), rows.size() - 1);
    }
}

/// The PNG file png::write makes of image; empty when it fails.
QByteArray written(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return png::write(image, buffer) ? buffer.data() : QByteArray();
}

/// The filter byte of each row of a PNG file written by png::write, and the rows after it.
QByteArray inflated_rows(const QByteArray& png, const QImage& image)
{
    const QByteArray data = image_data(png);
    QByteArray rows(image.height() * (1 + 4 * qsizetype(image.width())), '\0');
    uLongf size = uLongf(rows.size());
    if ( uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                    reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK )
        return {};
    return rows;
}

// The second row of each image takes "Up" (2) or "Sub" (1), whichever leaves the smaller
// differences, "Up" looked at in parts longer than the first rows' 512 bytes: a row much like
// the one above over most of its length and one like it nowhere.
TEST(PngWriter, EachRowTakesTheFilterWithTheSmallerDifferences)
{
    const int width = 200;
    auto image_of = [&](auto second_row) {
        QImage image = random_image(width, 2, QImage::Format_ARGB32, 11);
        for ( int x = 0; x < width; x++ )
            image.setPixel(x, 1, second_row(x, image.pixel(x, 0)));
        return image;
    };
    const struct
    {
        const char* name;
        QImage image;
        char filter;
    } cases[] = {
        {"the row above", image_of([](int, QRgb above) { return above; }), 2},
        {"one colour", image_of([](int, QRgb) { return qRgba(9, 80, 200, 255); }), 1},
        {"the row above, a step lighter",
         image_of([](int, QRgb above) { return above + 0x01010101u; }), 2},
        {"the row above for its first 150 pixels",
         image_of([](int x, QRgb above) { return x < 150 ? above : ~above; }), 2},
        {"a gradient under noise",
         image_of([](int x, QRgb) { return qRgba(x, 255 - x, x / 2, 255); }), 1},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QByteArray ours = written(test.image);
        const QByteArray rows = inflated_rows(ours, test.image);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0], 1);
        EXPECT_EQ(rows[1 + 4 * width], test.filter);
        EXPECT_EQ(decoded(ours), test.image);
    }
}

/// How many bytes of each filtered row (its filter byte first) differ from the byte before.
std::size_t changes_within_rows(const QByteArray& rows, int width)
{
    const qsizetype stride = 1 + 4 * qsizetype(width);
    std::size_t changes = 0;
    for ( qsizetype at = 0; at < rows.size(); at++ )
        changes += at % stride != 0 && rows[at] != rows[at - 1];
    return changes;
}

/// data deflated raw in one go at the fastest level with strategy, its search tuned to chain
/// and nice (as deflateTune takes them) when chain is not 0.
QByteArray deflated_at_level_one(const QByteArray& data, int strategy, int nice, int chain)
{
    z_stream stream{};
    if ( deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, strategy) != Z_OK )
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    bool done = chain == 0 || deflateTune(&stream, 4, 4, nice, chain) == Z_OK;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    done = done && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

/// 1 x 1 dots of one colour every 5 pixels on every fourth row: rows that repeat rows further up.
QImage dots_image(int width, int height)
{
    QImage image = blank_image(width, height);
    for ( int y = 0; y < height; y += 4 )
        for ( int x = 0; x < width; x += 5 )
            image.setPixel(x, y, qRgba(30, 140, 220, 255));
    return image;
}

/// Two rectangles of one colour each on a transparent ground: long runs.
QImage blocks_image(int width, int height)
{
    QImage image = blank_image(width, height);
    image.fill(Qt::transparent);
    for ( int y = height / 4; y < height; y++ )
        for ( int x = 0; x < width; x++ )
            image.setPixel(x, y, x < width / 2 ? qRgba(200, 30, 90, 255) : qRgba(0, 0, 0, 128));
    return image;
}

// A frame small enough to be deflated in one go is deflated as its bytes suit, told by the share
// of them that differ from the byte before: the same bytes as zlib's fastest level gives with
// that strategy and search.
TEST(PngWriter, DeflatesEachSegmentAsItsBytesSuit)
{
    const struct
    {
        const char* name;
        QImage image;
        double least_changes, most_changes; // share of the bytes
        int strategy, nice, chain;
    } cases[] = {
        {"flat shapes: runs of one byte", blocks_image(120, 90), 0, 0.05, Z_RLE, 0, 0},
        {"dots: 8 positions tried for matches up to 32 long", dots_image(120, 90), 0.05, 0.1,
         Z_DEFAULT_STRATEGY, 32, 8},
        {"noise: the fastest level as it is", random_image(120, 90, QImage::Format_ARGB32, 9), 0.1,
         1, Z_DEFAULT_STRATEGY, 0, 0},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QByteArray ours = written(test.image);
        const QByteArray rows = inflated_rows(ours, test.image);
        ASSERT_FALSE(rows.isEmpty());
        const double changes = double(changes_within_rows(rows, test.image.width())) / rows.size();
        EXPECT_GE(changes, test.least_changes);
        EXPECT_LT(changes, test.most_changes);
        // The zlib stream's two-byte header and four-byte sum around the raw deflate.
        const QByteArray data = image_data(ours);
        EXPECT_EQ(data.mid(2, data.size() - 6),
                  deflated_at_level_one(rows, test.strategy, test.nice, test.chain));
        EXPECT_EQ(decoded(ours).convertToFormat(QImage::Format_ARGB32),
                  test.image.convertToFormat(QImage::Format_ARGB32));
    }
}

// A thread keeps its deflate stream from one image to the next: an image written after any
// other gives the bytes it gives as the first image of a thread.
TEST(PngWriter, AnImageAfterAnotherGivesItsOwnBytes)
{
    const std::vector<QImage> images = {blocks_image(120, 90), dots_image(120, 90),
                                        random_image(120, 90, QImage::Format_ARGB32, 9),
                                        tall_frame_image(300, 400)};
    auto on_new_thread = [](auto&& work) { std::thread(work).join(); };
    std::vector<QByteArray> first(images.size());
    for ( std::size_t i = 0; i < images.size(); i++ )
        on_new_thread([&] { first[i] = written(images[i]); });
    for ( std::size_t before = 0; before < images.size(); before++ )
        for ( std::size_t after = 0; after < images.size(); after++ )
        {
            SCOPED_TRACE(testing::Message() << "image " << after << " after " << before);
            QByteArray bytes;
            on_new_thread([&] {
                (void)written(images[before]);
                bytes = written(images[after]);
            });
            EXPECT_EQ(bytes, first[after]);
        }
}

/// The pixels of rows inflated from a PNG file of width, their filters undone: straight
/// colours, each pixel red, green, blue and alpha; empty for a filter png::write never uses.
QByteArray unfiltered(const QByteArray& rows, int width)
{
    const qsizetype stride = 4 * qsizetype(width);
    QByteArray pixels;
    for ( qsizetype at = 0; at + 1 + stride <= rows.size(); at += 1 + stride )
    {
        const char filter = rows[at];
        QByteArray row = rows.mid(at + 1, stride);
        for ( qsizetype i = 0; i < stride; i++ )
        {
            if ( filter == 1 && i >= 4 )
                row[i] = char(row[i] + row[i - 4]);
            else if ( filter == 2 )
                row[i] = char(row[i] + pixels[pixels.size() - stride + i]);
            else if ( filter != 0 && filter != 1 && filter != 2 )
                return {};
        }
        pixels += row;
    }
    return pixels;
}

// The bytes zlib inflates, unfiltered here, are the straight pixels QImage gives for every kind
// of pixel the writer tells apart, in rows of every length a step meets, and in frames that
// span several segments of either kind.
TEST(PngWriter, ZlibGivesTheStraightPixelsOfEveryKind)
{
    std::vector<QImage> images;
    for ( int width : kelvane::test::pixel_kinds_widths )
        images.push_back(kelvane::test::pixel_kinds_image(width));
    images.push_back(kelvane::test::pixel_kinds_image(3001));
    for ( const QImage& image : images )
    {
        SCOPED_TRACE(testing::Message() << image.width() << " wide");
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        ASSERT_TRUE(png::write(image, ours));
        const QByteArray pixels = unfiltered(inflated_rows(ours.data(), image), image.width());
        const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(pixels.size(), straight.sizeInBytes());
        for ( int y = 0; y < image.height(); y++ )
        {
            const qsizetype stride = 4 * qsizetype(image.width());
            EXPECT_EQ(pixels.mid(y * stride, stride),
                      QByteArray(reinterpret_cast<const char*>(straight.constScanLine(y)), stride))
                << "row " << y;
        }
    }
}

TEST(PngWriter, FailsWithTheDevicesReason)
{
    const QImage image = random_image(200, 100, QImage::Format_ARGB32, 4);
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png::write(image, whole));
    // Cut off in the signature, the header and the image data.
    expect_short_devices_fail(
        [&](QIODevice& device, QString* error) { return png::write(image, device, error); },
        {qint64(0), qint64(20), whole.size() / 2, whole.size() - 1}, whole.size());
}

TEST(PngWriter, LeavesToThePlatformWriterWhatNeedsMoreChunks)
{
    QImage texted(4, 4, QImage::Format_ARGB32);
    texted.setText("Title", "frame");
    QImage profiled(4, 4, QImage::Format_ARGB32_Premultiplied);
    profiled.setColorSpace(QColorSpace::SRgb);
    const struct
    {
        const char* name;
        QImage image;
        bool taken;
    } cases[] = {
        {"straight alpha", QImage(4, 4, QImage::Format_ARGB32), true},
        {"premultiplied", QImage(4, 4, QImage::Format_ARGB32_Premultiplied), true},
        {"no alpha", QImage(4, 4, QImage::Format_RGB32), false},
        {"indexed", QImage(4, 4, QImage::Format_Indexed8), false},
        {"24-bit", QImage(4, 4, QImage::Format_RGB888), false},
        {"null", QImage(), false},
        {"with a text", texted, false},
        {"with a colour space", profiled, false},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(png::can_write(test.image), test.taken);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_EQ(png::write(test.image, buffer), test.taken);
    }
}

} // namespace

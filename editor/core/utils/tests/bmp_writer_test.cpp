#include "editor/core/utils/bmp_writer.hpp"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include "tests/support/random_image.hpp"
#include "tests/support/short_device.hpp"

using namespace kelvane::utils;
using kelvane::test::expect_short_devices_fail;
using kelvane::test::random_image;

namespace {

QByteArray ours(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(bmp::write(image, buffer, &error)) << error.toStdString();
    return buffer.data();
}

/// What the platform's writer gives the image as frames handed it over: straight colours.
QByteArray theirs(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QImage straight = image.format() == QImage::Format_ARGB32_Premultiplied
                                ? image.convertToFormat(QImage::Format_ARGB32)
                                : image;
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(straight));
    return buffer.data();
}

TEST(BmpWriter, GivesTheBytesOfThePlatformWriter)
{
    QImage with_resolution = random_image(7, 3, QImage::Format_ARGB32_Premultiplied, 1);
    with_resolution.setDotsPerMeterX(5000);
    with_resolution.setDotsPerMeterY(3000);
    QImage no_resolution = random_image(3, 2, QImage::Format_ARGB32, 2);
    no_resolution.setDotsPerMeterX(0);
    no_resolution.setDotsPerMeterY(0);
    const struct
    {
        const char* name;
        QImage image;
    } cases[] = {
        // Widths 1 to 4 give every padding of a 24-bit row.
        {"one pixel", random_image(1, 1, QImage::Format_ARGB32, 3)},
        {"two wide, premultiplied", random_image(2, 5, QImage::Format_ARGB32_Premultiplied, 4)},
        {"three wide, no alpha", random_image(3, 4, QImage::Format_RGB32, 5)},
        {"four wide", random_image(4, 3, QImage::Format_ARGB32, 6)},
        {"a resolution of its own", with_resolution},
        {"no resolution", no_resolution},
        // More rows than a band (64 KB), a last band cut short, and rows padded by two bytes.
        {"many bands", random_image(302, 200, QImage::Format_ARGB32_Premultiplied, 7)},
        // The buffers kept from the larger image before leave nothing of it in a smaller one.
        {"after a larger image", random_image(5, 3, QImage::Format_ARGB32_Premultiplied, 9)},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ours(test.image), theirs(test.image));
    }
}

TEST(BmpWriter, FailsWithTheDevicesReason)
{
    const QImage image = random_image(50, 40, QImage::Format_ARGB32_Premultiplied, 8);
    const qint64 whole = ours(image).size();
    // Cut off in the header, in the first band written and in the last.
    expect_short_devices_fail(
        [&](QIODevice& device, QString* error) { return bmp::write(image, device, error); },
        {qint64(0), qint64(20), qint64(100), whole - 1}, whole);
}

TEST(BmpWriter, LeavesOtherFormatsToThePlatformWriter)
{
    const struct
    {
        const char* name;
        QImage image;
        bool taken;
    } cases[] = {
        {"straight alpha", QImage(4, 4, QImage::Format_ARGB32), true},
        {"premultiplied", QImage(4, 4, QImage::Format_ARGB32_Premultiplied), true},
        {"no alpha", QImage(4, 4, QImage::Format_RGB32), true},
        {"indexed", QImage(4, 4, QImage::Format_Indexed8), false},
        {"24-bit", QImage(4, 4, QImage::Format_RGB888), false},
        {"null", QImage(), false},
    };
    for ( const auto& test : cases )
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(bmp::can_write(test.image), test.taken);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_EQ(bmp::write(test.image, buffer), test.taken);
    }
}

} // namespace

#include "editor/core/utils/straight_rows.hpp"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/pixel_kinds_image.hpp"
#include "tests/support/random_image.hpp"

using namespace kelvane::utils;
using kelvane::test::pixel_kinds_image;
using kelvane::test::pixel_kinds_widths;

namespace {

// A row reads straight only with every pixel opaque or all zero: one other pixel anywhere in
// it, at either end of the range of words that do, tells it apart.
TEST(StraightRows, TellsRowsThatReadStraight)
{
    const QRgb others[] = {0xfeffffffu, 0x00000001u, 0x7f000000u,
                           0x01000000u, 0x00ffffffu, qPremultiply(qRgba(90, 40, 200, 128))};
    for ( int width = 1; width <= 37; width++ )
    {
        std::vector<QRgb> row(static_cast<std::size_t>(width));
        for ( int x = 0; x < width; x++ )
            row[std::size_t(x)] = x % 3 == 0 ? 0u : (x % 3 == 1 ? 0xff000000u : 0xffffffffu);
        EXPECT_TRUE(reads_straight(row.data(), width)) << width;
        for ( int at = 0; at < width; at++ )
            for ( QRgb other : others )
            {
                std::vector<QRgb> odd = row;
                odd[std::size_t(at)] = other;
                EXPECT_FALSE(reads_straight(odd.data(), width))
                    << width << " " << at << " " << std::hex << other;
            }
    }
}

// Read in either order, in bands of any height, every row comes out as QImage converts the
// whole image; an image already straight is read where it is.
TEST(StraightRows, GivesEveryRowAsQImageConvertsTheImage)
{
    for ( int width : pixel_kinds_widths )
        for ( int band_rows : {0, 1, 2, 4} )
            for ( bool upwards : {false, true} )
            {
                SCOPED_TRACE(testing::Message() << width << " wide, bands of " << band_rows
                                                << (upwards ? ", upwards" : ""));
                const QImage image = pixel_kinds_image(width);
                const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
                StraightRows straight(image, band_rows);
                for ( int i = 0; i < image.height(); i++ )
                {
                    const int y = upwards ? image.height() - 1 - i : i;
                    const QRgb* row = straight.row(y);
                    ASSERT_NE(row, nullptr);
                    EXPECT_EQ(std::memcmp(row, expected.constScanLine(y), std::size_t(width) * 4),
                              0)
                        << "row " << y;
                }
            }
    const QImage straight_image = kelvane::test::random_image(5, 3, QImage::Format_ARGB32, 1);
    StraightRows straight(straight_image);
    EXPECT_EQ(straight.row(2), reinterpret_cast<const QRgb*>(straight_image.constScanLine(2)));
}

} // namespace

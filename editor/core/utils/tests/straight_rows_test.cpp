#include "editor/core/utils/straight_rows.hpp"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "editor/core/utils/straight_pixels.hpp"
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
// whole image, by QImage's conversion while too few pixels were converted to check ours, and
// by ours (where this processor has it) once checked; an image already straight is read where
// it is.
TEST(StraightRows, GivesEveryRowAsQImageConvertsTheImage)
{
    for ( bool checked : {false, true} )
    {
        if ( checked )
            takes_straight_pixels(std::size_t(1) << 20);
        for ( int width : pixel_kinds_widths )
            for ( int band_rows : {0, 1, 2, 4} )
                for ( bool upwards : {false, true} )
                {
                    SCOPED_TRACE(testing::Message()
                                 << width << " wide, bands of " << band_rows
                                 << (upwards ? ", upwards" : "") << (checked ? ", checked" : ""));
                    const QImage image = pixel_kinds_image(width);
                    const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
                    StraightRows straight(image, band_rows);
                    for ( int i = 0; i < image.height(); i++ )
                    {
                        const int y = upwards ? image.height() - 1 - i : i;
                        const QRgb* row = straight.row(y);
                        ASSERT_NE(row, nullptr);
                        EXPECT_EQ(
                            std::memcmp(row, expected.constScanLine(y), std::size_t(width) * 4), 0)
                            << "row " << y;
                    }
                }
    }
    const QImage straight_image = kelvane::test::random_image(5, 3, QImage::Format_ARGB32, 1);
    StraightRows straight(straight_image);
    EXPECT_EQ(straight.row(2), reinterpret_cast<const QRgb*>(straight_image.constScanLine(2)));
}

} // namespace

namespace {

/// Rows of width pixels in which every colour with every alpha lies at every place of a step
/// of up to eight pixels, or all of them past the last whole step where width is under four.
/// With neighbours, every other pixel is opaque or empty instead.
QImage every_colour_and_alpha(int width, bool neighbours)
{
    const int per_row = std::min(width, 256);
    const int shifts = width < 8 ? 1 : 8;
    const int rows_per_alpha = (256 + per_row - 1) / per_row * shifts;
    QImage image(width, 256 * rows_per_alpha, QImage::Format_ARGB32_Premultiplied);
    for ( int y = 0; y < image.height(); y++ )
    {
        const int alpha = y / rows_per_alpha, r = y % rows_per_alpha;
        const int shift = r % shifts, start = r / shifts * per_row;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for ( int x = 0; x < width; x++ )
        {
            const int c = (start + x + shift) % 256;
            row[x] = qRgba(c, 255 - c, (c * 7 + alpha) % 256, alpha);
            if ( neighbours && (x + y) % 2 )
                row[x] = (x / 2) % 2 ? 0xff000000u | row[x] : 0u;
        }
    }
    return image;
}

// A small picture is converted by QImage, with no check of ours; past about as many pixels
// as the check converts, ours is taken wherever it was found to match, and from then on.
TEST(StraightPixels, AreTakenOnlyOnceWorthTheirCheck)
{
    StraightPixelsChoice choice;
    EXPECT_FALSE(choice.takes(200 * 200));
    EXPECT_FALSE(choice.takes(200 * 200));
    EXPECT_EQ(choice.takes(400 * 400), converts_straight_pixels());
    EXPECT_EQ(choice.takes(1), converts_straight_pixels());
}

// The conversion of our own gives every colour with every alpha, valid or not, in every place
// of a row, as QImage converts the image; where this processor takes QImage's, rows still come
// out as it gives them.
TEST(StraightPixels, GiveEveryColourAndAlphaAsQImage)
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Where QImage multiplies by estimates, ours must have been found to match it.
    if ( __builtin_cpu_supports("sse4.1") )
    {
        ASSERT_TRUE(converts_straight_pixels());
    }
#endif
    if ( !converts_straight_pixels() )
        GTEST_SKIP() << "this processor's conversion is QImage's";
    for ( int width : {1, 3, 7, 263} )
        for ( bool neighbours : {false, true} )
        {
            SCOPED_TRACE(testing::Message() << width << " wide" << (neighbours ? ", mixed" : ""));
            const QImage image = every_colour_and_alpha(width, neighbours);
            const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
            std::vector<QRgb> row(static_cast<std::size_t>(width));
            int wrong = 0;
            for ( int y = 0; y < image.height() && wrong < 5; y++ )
            {
                const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                straight_pixels(from, row.data(), width);
                const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
                for ( int x = 0; x < width; x++ )
                {
                    if ( row[std::size_t(x)] != want[x] && wrong++ < 5 )
                        ADD_FAILURE()
                            << "row " << y << " pixel " << x << ": " << std::hex << from[x]
                            << " gave " << row[std::size_t(x)] << ", not " << want[x];
                }
            }
            // In place, as the frame writer may ask.
            QImage copy = image.copy();
            for ( int y = 0; y < copy.height(); y++ )
            {
                auto* pixels = reinterpret_cast<QRgb*>(copy.scanLine(y));
                straight_pixels(pixels, pixels, width);
            }
            EXPECT_EQ(copy.reinterpretAsFormat(QImage::Format_ARGB32), true);
            EXPECT_EQ(copy, expected);
        }
}

} // namespace

/*
 * Checks how trace_pixels() turns an image into rectangles grouped by colour. Small hand-written
 * grids pin down which runs of pixels merge, with exact results. A painted image then tests the
 * general rule by drawing the rectangles back and comparing the pictures.
 */
#include "editor/core/utils/trace_pixels.hpp"

#include <QPainter>

#include <gtest/gtest.h>

using namespace kelvane::utils::trace;

namespace {

const QRgb R = 0xffff0000;
const QRgb B = 0xff0000ff;
const QRgb T = 0x00000000;

// Builds an image from rows listed top to bottom. The first row sets the width, so there must be
// at least one row and none may be longer than the first.
QImage rows(const std::vector<std::vector<QRgb>>& pixels)
{
    QImage image(int(pixels[0].size()), int(pixels.size()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for ( int y = 0; y < int(pixels.size()); y++ )
        for ( int x = 0; x < int(pixels[y].size()); x++ )
            image.setPixel(x, y, pixels[y][x]);
    return image;
}

using Rects = std::vector<QRectF>;

} // namespace

TEST(TracePixels, MergeRules)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<QRgb>> pixels;
        PixelRectMap expected;
    };
    // Rectangles are x, y, width, height. In "different widths" the runs start at the same x but
    // are 2 and 3 pixels wide, so they stay separate.
    std::vector<Case> cases{
        {"square", {{R, R}, {R, R}}, {{R, Rects{{0, 0, 2, 2}}}}},
        {"column", {{R}, {R}, {R}}, {{R, Rects{{0, 0, 1, 3}}}}},
        // The second red run is left unmerged: the blue after it extends the column above
        {"column beside run",
         {{R, R, B}, {R, R, B}},
         {{R, Rects{{0, 0, 2, 1}, {0, 1, 2, 1}}}, {B, Rects{{2, 0, 1, 2}}}}},
        {"different widths", {{R, R, T}, {R, R, R}}, {{R, Rects{{0, 0, 2, 1}, {0, 1, 3, 1}}}}},
        {"transparent of any colour", {{T, 0x00ff00ff}, {0x0000ff00, T}}, {}},
        // Colours include alpha
        {"alpha differs",
         {{R, 0x80ff0000}},
         {{0x80ff0000, Rects{{1, 0, 1, 1}}}, {R, Rects{{0, 0, 1, 1}}}}},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(trace_pixels(rows(c.pixels)), c.expected) << c.name;
    EXPECT_TRUE(trace_pixels(QImage()).empty());
}

TEST(TracePixels, RectanglesCoverExactlyTheVisiblePixels)
{
    QImage image(48, 40, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::red);
        painter.setPen(QPen(Qt::blue, 3));
        painter.drawEllipse(QRectF(4, 3, 37, 30));
        painter.fillRect(QRect(30, 25, 12, 9), Qt::green);
    }

    QImage painted(image.size(), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    // Has to stay below 48 * 40 / 4 = 480.
    int rects = 0;
    for ( const auto& [color, list] : trace_pixels(image) )
    {
        for ( const QRectF& rect : list )
        {
            rects++;
            // The right and bottom edges of a QRectF are exclusive: a rectangle at 0 with width 2
            // covers x = 0 and 1.
            for ( int y = int(rect.top()); y < int(rect.bottom()); y++ )
                for ( int x = int(rect.left()); x < int(rect.right()); x++ )
                {
                    ASSERT_EQ(painted.pixel(x, y), 0u) << "overlap at " << x << "," << y;
                    painted.setPixel(x, y, color);
                }
        }
    }
    // A visible pixel missed by every rectangle would still be transparent here, and one in the
    // wrong colour would differ.
    EXPECT_EQ(painted, image.convertToFormat(QImage::Format_ARGB32));
    // Merging keeps the count well below one rectangle per pixel
    EXPECT_LT(rects, image.width() * image.height() / 4);
}

/*
 * Checks how the pixels of a drawing area get marked as hidden under opaque sprites, and what is
 * then told of a sprite or rectangle beneath them. Pictures written as text become bit masks.
 * Every case takes a fresh CoveredPixels for its area, passes the sprites drawn later to cover(),
 * and then asks covers() or uncovered() about the one drawn earlier. The order matters, since an
 * answer tells only of what has been covered so far. Pixels outside the area count as needing no
 * cover.
 */
#include <QString>
#include <gtest/gtest.h>

#include "editor/gui/graphics/covered_pixels.hpp"

using namespace kelvane::gui::graphics;

namespace {

/// The masks of a picture drawn in text, a row a line: '#' for an opaque pixel, '+' for one
/// painted but not opaque, '.' for one left alone.
SpriteMasks masks_of(const std::vector<QString>& rows)
{
    // A row starts on a new word, and bit x % 64 of word x / 64 stands for column x: a width of 70
    // takes (70 + 63) / 64 = 2 words, the second using 6 bits. The first row gives the width, so
    // no row may be shorter. No rows give empty masks.
    SpriteMasks masks;
    const int width = rows.empty() ? 0 : int(rows[0].size());
    masks.words = (width + 63) / 64;
    masks.painted.assign(std::size_t(masks.words) * rows.size(), 0);
    masks.opaque.assign(std::size_t(masks.words) * rows.size(), 0);
    for ( std::size_t y = 0; y < rows.size(); y++ )
        for ( int x = 0; x < width; x++ )
        {
            const std::size_t word = y * masks.words + x / 64;
            const std::uint64_t bit = std::uint64_t(1) << (x % 64);
            if ( rows[y][x] != '.' )
                masks.painted[word] |= bit;
            if ( rows[y][x] == '#' )
                masks.opaque[word] |= bit;
        }
    return masks;
}

/// A square of opaque pixels inside a ring of antialiased ones.
SpriteMasks ringed_square(int side)
{
    // Side 5 gives opaque pixels in columns and rows 1 to 3, with the ring at 0 and 4.
    std::vector<QString> rows;
    for ( int y = 0; y < side; y++ )
    {
        QString row;
        for ( int x = 0; x < side; x++ )
            row += x == 0 || y == 0 || x == side - 1 || y == side - 1 ? '+' : '#';
        rows.push_back(row);
    }
    return masks_of(rows);
}

struct Sprite
{
    QPoint corner;
    SpriteMasks masks;
};

TEST(CoveredPixelsTest, ASpriteIsCoveredOnlyWhereEveryPixelItPaintsIsPaintedOverOpaque)
{
    const SpriteMasks small = ringed_square(5);
    const SpriteMasks big = ringed_square(9);
    const SpriteMasks wide = masks_of({QString(70, '#'), QString(70, '#')});
    struct Case
    {
        const char* name;
        QRect area;
        std::vector<Sprite> later;
        Sprite earlier;
        bool covered;
    };
    // Big at (8, 8) is opaque from 9 to 15, which holds small's 10 to 14. At (9, 9) it ends at 16,
    // while small at 13 reaches 17. With the area starting at 50, small at x 47 has just columns
    // 50 and 51 inside, and big hides both. A sprite at column 70 of an area 70 wide lies wholly
    // outside, though the last word has bits to spare.
    const Case cases[] = {
        {"nothing over it", {0, 0, 100, 100}, {}, {{10, 10}, small}, false},
        {"inside a larger opaque square",
         {0, 0, 100, 100},
         {{{8, 8}, big}},
         {{10, 10}, small},
         true},
        {"its edge past the opaque part",
         {0, 0, 100, 100},
         {{{9, 9}, big}},
         {{13, 13}, small},
         false},
        {"only the antialiased ring over it",
         {0, 0, 100, 100},
         {{{10, 10}, small}},
         {{10, 10}, small},
         false},
        {"across two words of a row", {0, 0, 200, 10}, {{{60, 3}, wide}}, {{62, 3}, small}, false},
        {"across two words, covered",
         {0, 0, 200, 10},
         {{{59, 2}, wide}, {{59, 4}, wide}},
         {{62, 3}, masks_of({"+#+", "###", "+#+"})},
         true},
        {"left of the area", {50, 50, 100, 100}, {}, {{10, 60}, small}, true},
        {"half outside, the inside covered",
         {50, 50, 100, 100},
         {{{47, 58}, big}},
         {{47, 60}, small},
         true},
        {"half outside, the inside bare", {50, 50, 100, 100}, {}, {{47, 60}, small}, false},
        {"below the right edge's spare bits", {0, 0, 70, 10}, {}, {{70, 0}, small}, true},
    };
    for ( const Case& c : cases )
    {
        CoveredPixels covered(c.area);
        // These are drawn after the sprite in question, so they lie over it and must be marked
        // before it is asked about.
        for ( const Sprite& sprite : c.later )
            covered.cover(sprite.corner, sprite.masks);
        EXPECT_EQ(covered.covers(c.earlier.corner, c.earlier.masks), c.covered) << c.name;
    }
}

// The part of a sprite copied alone is the least rectangle of its pixels that still show.
TEST(CoveredPixelsTest, TheUncoveredPartHoldsEveryPaintedPixelLeftShowing)
{
    const SpriteMasks big = ringed_square(9);
    const SpriteMasks margined = masks_of({".....", ".+#+.", ".###.", ".....", "....."});
    const SpriteMasks wide = masks_of({QString(70, '#'), QString(70, '#')});
    const SpriteMasks tall = masks_of(std::vector<QString>(9, QStringLiteral("####")));
    const SpriteMasks two_words = masks_of({QString(60, '.') + "+" + QString(9, '.')});
    struct Case
    {
        const char* name;
        QRect area;
        std::vector<Sprite> later;
        Sprite earlier;
        QRect part;
    };
    // The part is measured from the sprite's own corner, not the area's. Big at y 10 spans rows 10
    // to 18; the two wide sprites hide 16 to 19, which leaves its rows 0 to 5, a height of 6. Tall
    // hides columns 9 to 12, so big shows from its column 3. A sprite with nothing showing gives
    // the null rectangle.
    const Case cases[] = {
        {"nothing over it", {0, 0, 100, 100}, {}, {{10, 10}, big}, {0, 0, 9, 9}},
        {"a margin left alone", {0, 0, 100, 100}, {}, {{10, 10}, margined}, {1, 1, 3, 2}},
        {"its bottom rows covered",
         {0, 0, 100, 100},
         {{{0, 16}, wide}, {{0, 18}, wide}},
         {{10, 10}, big},
         {0, 0, 9, 6}},
        {"its left columns covered",
         {0, 0, 100, 100},
         {{{9, 10}, tall}},
         {{10, 10}, big},
         {3, 0, 6, 9}},
        {"covered whole", {0, 0, 100, 100}, {{{4, 2}, wide}}, {{10, 1}, margined}, {}},
        {"its top off the area", {0, 5, 100, 100}, {}, {{10, 2}, big}, {0, 3, 9, 6}},
        {"its bottom off the area", {0, 0, 100, 15}, {}, {{10, 10}, big}, {0, 0, 9, 5}},
        {"a pixel in its second word", {0, 0, 200, 10}, {}, {{50, 3}, two_words}, {60, 0, 1, 1}},
    };
    for ( const Case& c : cases )
    {
        CoveredPixels covered(c.area);
        for ( const Sprite& sprite : c.later )
            covered.cover(sprite.corner, sprite.masks);
        EXPECT_EQ(covered.uncovered(c.earlier.corner, c.earlier.masks), c.part) << c.name;
    }
}

TEST(CoveredPixelsTest, ARectangleIsCoveredWhenItsPixelsInsideTheAreaAre)
{
    const SpriteMasks wide = masks_of({QString(70, '#'), QString(70, '#'), QString(70, '#')});
    // The sprite fills columns 30 to 99 of rows 5 to 7. The failing rectangles each stick out by
    // one line: column 29, column 100 and row 4. The last one has rows 18 and 19 inside the area,
    // both bare.
    CoveredPixels covered(QRect(0, 0, 200, 20));
    covered.cover(QPoint(30, 5), wide);
    EXPECT_TRUE(covered.covers(QRect(30, 5, 70, 3)));
    EXPECT_TRUE(covered.covers(QRect(60, 6, 8, 1)));
    EXPECT_FALSE(covered.covers(QRect(29, 5, 3, 3)));
    EXPECT_FALSE(covered.covers(QRect(95, 5, 6, 3)));
    EXPECT_FALSE(covered.covers(QRect(40, 4, 3, 3)));
    EXPECT_TRUE(covered.covers(QRect(-40, 5, 30, 3))) << "off the area";
    EXPECT_FALSE(covered.covers(QRect(60, 18, 5, 10))) << "partly off the area, the rest bare";
}

} // namespace

#include "editor/core/utils/quantize.hpp"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvane::utils::quantize;

namespace {

/// An image holding `count` pixels of each colour, row after row.
QImage image_of(const std::vector<std::pair<QRgb, int>>& colors, int width = 16)
{
    int total = 0;
    for ( const auto& c : colors )
        total += c.second;
    int height = (total + width - 1) / width;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    int index = 0;
    for ( const auto& [rgb, count] : colors )
        for ( int i = 0; i < count; i++, index++ )
            image.setPixel(index % width, index / width, rgb);
    return image;
}

int count_of(const ColorFrequencies& list, QRgb color)
{
    for ( const auto& [rgb, count] : list )
        if ( rgb == color )
            return count;
    return 0;
}

} // namespace

TEST(ColorFrequencies, AlphaThresholdAndKeys)
{
    // Two colours that differ only in alpha share their opaque key
    QImage image = image_of({{0xffff0000, 3}, {0x80ff0000, 2}, {0x7f00ff00, 4}, {0x00000000, 7}});
    auto list = color_frequencies(image, 128);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(count_of(list, 0xffff0000), 5);

    auto all = color_frequencies(image, 0);
    int total = 0;
    for ( const auto& item : all )
        total += item.second;
    EXPECT_EQ(total, image.width() * image.height());
    EXPECT_EQ(count_of(all, 0xff00ff00), 4);

    EXPECT_TRUE(color_frequencies(image, 256).empty());
}

TEST(KModes, MostFrequentFirst)
{
    QImage image = image_of({{0xff0000ff, 2}, {0xffff0000, 7}, {0xff00ff00, 4}});
    EXPECT_EQ(k_modes(image, 5), (std::vector<QRgb>{0xffff0000, 0xff00ff00, 0xff0000ff}));
    EXPECT_EQ(k_modes(image, 2), (std::vector<QRgb>{0xffff0000, 0xff00ff00}));
    EXPECT_THROW(k_modes(image, -1), std::length_error);
}

TEST(KMeans, AsManyColorsAsKNeedsNoClustering)
{
    QImage image = image_of({{0xff0000ff, 2}, {0xffff0000, 7}, {0xff00ff00, 4}});
    EXPECT_EQ(k_means(image, 3, 100, Centroid),
              (std::vector<QRgb>{0xffff0000, 0xff00ff00, 0xff0000ff}));
}

TEST(KMeans, MatchTypes)
{
    // Black stands alone; the reds form one cluster whose mean is 218.33 -> 218,
    // nearest to 230 while 200 is the most frequent.
    QImage image = image_of(
        {{0xff000000, 10}, {qRgb(200, 0, 0), 3}, {qRgb(230, 0, 0), 1}, {qRgb(240, 0, 0), 2}});
    struct Case
    {
        KMeansMatch match;
        int iterations;
        QRgb red;
    };
    for ( auto c : {Case{Centroid, 100, qRgb(218, 0, 0)}, Case{MostFrequent, 100, qRgb(200, 0, 0)},
                    Case{Closest, 100, qRgb(230, 0, 0)}, Case{Centroid, 1, qRgb(218, 0, 0)}} )
    {
        EXPECT_EQ(k_means(image, 2, c.iterations, c.match), (std::vector<QRgb>{0xff000000, c.red}))
            << c.match << " " << c.iterations;
    }

    // Without iterations the seeds are image colours; a match still gives image colours
    auto seeds = k_means(image, 2, 0, MostFrequent);
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0], 0xff000000);
    EXPECT_EQ(seeds[1], qRgb(200, 0, 0));
}

TEST(KMeans, PaletteSizeOnManyColors)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for ( int y = 0; y < 64; y++ )
        for ( int x = 0; x < 64; x++ )
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    for ( auto match : {Centroid, MostFrequent, Closest} )
        EXPECT_EQ(k_means(image, 8, 20, match).size(), 8u);
    EXPECT_TRUE(k_means(image, 0, 20, Centroid).empty());
}

TEST(Quantize, SumsOfA4kImageDoNotOverflow)
{
    // 8.3 million white pixels weigh more than 2^31 in one cluster
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 10));
    image.setPixel(2, 0, qRgb(250, 250, 250));

    auto means = k_means(image, 2, 100, Centroid);
    ASSERT_EQ(means.size(), 2u);
    EXPECT_EQ(means[0], 0xffffffff);

    auto tree = octree(image, 2);
    ASSERT_FALSE(tree.empty());
    EXPECT_NE(std::find(tree.begin(), tree.end(), 0xffffffff), tree.end());
}

TEST(Quantize, AlphaAndNearestEntry)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(250, 0, 0, 127));
    image.setPixel(1, 0, qRgba(250, 0, 0, 128));
    image.setPixel(2, 0, qRgba(10, 10, 200, 255));
    image.setPixel(3, 0, qRgba(250, 0, 0, 128));
    std::vector<QRgb> palette{0xffff0000, 0xff0000ff};

    QImage indexed = quantize(image, palette);
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.colorTable(), (QList<QRgb>{0xffff0000, 0xff0000ff, 0x00000000}));
    EXPECT_EQ(indexed.pixelIndex(0, 0), 2);
    // Red at alpha 128 is 127² from red and from transparent 250² + 128²: red wins
    EXPECT_EQ(indexed.pixelIndex(1, 0), 0);
    EXPECT_EQ(indexed.pixelIndex(2, 0), 1);
    EXPECT_EQ(indexed.pixelIndex(3, 0), 0);

    // A dark pixel at alpha 128 lies nearer the transparent entry than any opaque colour
    image.setPixel(0, 0, qRgba(0, 0, 0, 128));
    EXPECT_EQ(quantize(image, palette).pixelIndex(0, 0), 2);
}

TEST(Quantize, LargePalettesKeepIndicesInRange)
{
    std::vector<QRgb> palette;
    for ( int i = 0; i < 300; i++ )
        palette.push_back(qRgb(i % 256, i / 256 * 100, 0));
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, palette[299]);
    image.setPixel(1, 0, 0);
    QImage indexed = quantize(image, palette);
    EXPECT_EQ(indexed.colorCount(), 256);
    EXPECT_LT(indexed.pixelIndex(0, 0), 255);
    EXPECT_EQ(indexed.pixelIndex(1, 0), 255);
}

TEST(Quantize, ImageWithoutOpaquePixels)
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 100));
    EXPECT_TRUE(k_modes(image, 3).empty());
    EXPECT_TRUE(k_means(image, 3).empty());
    EXPECT_TRUE(octree(image, 3).empty());
    EXPECT_TRUE(edge_exclusion_modes(image, 3).empty());
    QImage indexed = quantize(image, {});
    EXPECT_EQ(indexed.pixelIndex(1, 1), 0);
}

namespace {

/// White, with a small red square inside a one-pixel pink anti-aliasing ring that has
/// more pixels than the square.
QImage flat_shape()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(17, 17, 6, 6), QColor(255, 128, 128));
    painter.fillRect(QRect(18, 18, 4, 4), QColor(255, 0, 0));
    return image;
}

} // namespace

TEST(EdgeExclusionModes, SkipsBorderColors)
{
    QImage image = flat_shape();
    // By plain frequency the ring wins over the square
    EXPECT_EQ(k_modes(image, 2), (std::vector<QRgb>{0xffffffff, qRgb(255, 128, 128)}));
    EXPECT_EQ(edge_exclusion_modes(image, 2, 0), (std::vector<QRgb>{0xffffffff, 0xffff0000}));
    // Enough room for every colour: all of them, most frequent first
    EXPECT_EQ(edge_exclusion_modes(image, 3, 0.5),
              (std::vector<QRgb>{0xffffffff, qRgb(255, 128, 128), 0xffff0000}));
    // Only white covers more than half of the image
    EXPECT_EQ(edge_exclusion_modes(image, 2, 0.5), (std::vector<QRgb>{0xffffffff}));
    EXPECT_TRUE(edge_exclusion_modes(image, -1, 0).empty());
}

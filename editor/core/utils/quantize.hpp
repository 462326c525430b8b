#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

/**
 * Palettes of at most k colours for an image, and remapping of an image to a palette.
 * Every palette holds opaque colours only.
 */
namespace kelvane::utils::quantize {

/// How a k-means cluster becomes a palette colour.
enum KMeansMatch
{
    Centroid = 0,     ///< the cluster's mean colour
    MostFrequent = 1, ///< the cluster's most frequent input colour
    Closest = 2,      ///< the cluster's input colour nearest to its mean
};

using ColorFrequency = std::pair<QRgb, int>;
using ColorFrequencies = std::vector<ColorFrequency>;

/// One (opaque colour, pixel count) pair per distinct colour among the pixels whose
/// alpha is at least alpha_threshold, in no particular order.
ColorFrequencies color_frequencies(const QImage& image, int alpha_threshold = 128);

/// The k most frequent colours.
std::vector<QRgb> k_modes(const QImage& image, int k);

/// k-means clustering of the colours weighted by their pixel counts. The first seed is the
/// most frequent colour; a cluster that receives no colour keeps its seed colour.
std::vector<QRgb> k_means(const QImage& image, int k, int max_iterations = 100,
                          KMeansMatch match = MostFrequent);

/// Octree reduction.
std::vector<QRgb> octree(const QImage& image, int k);

/// Most frequent colours, each pick discounting the pixels along its borders, so that the
/// anti-aliasing colours around flat areas are not picked. Colours covering no more than
/// min_frequency of the image are not picked.
std::vector<QRgb> edge_exclusion_modes(const QImage& image, int max_colors,
                                       double min_frequency = 0.0005);

/// The image as an indexed image over the palette (at most 255 colours are used) followed
/// by a transparent entry, which takes the pixels with alpha below 128.
QImage quantize(const QImage& image, const std::vector<QRgb>& palette);

namespace detail {

using ColorFrequencyMap = std::unordered_map<QRgb, int>;

ColorFrequencyMap color_frequency_map(const QImage& image, int alpha_threshold);

/// Sorts the list by descending count (in place) and returns its first min(k, size) colours.
std::vector<QRgb> color_frequencies_to_palette(ColorFrequencies& list, int k);

bool freq_sort_cmp(const ColorFrequency& a, const ColorFrequency& b);

/// The image in 8-bit RGBA byte order, converted unless it already is.
QImage to_rgba8888(const QImage& image);

/// Rounds half away from zero, as the palette colours are computed.
int round_component(double value);

struct Color
{
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;

    Color() = default;
    Color(std::int32_t r, std::int32_t g, std::int32_t b) : r(r), g(g), b(b) {}
    explicit Color(QRgb rgb) : r(qRed(rgb)), g(qGreen(rgb)), b(qBlue(rgb)) {}

    QRgb rgb() const
    {
        return 0xff000000u | QRgb(r & 0xff) << 16 | QRgb(g & 0xff) << 8 | QRgb(b & 0xff);
    }
    std::uint32_t distance(const Color& o) const
    {
        std::int32_t dr = r - o.r, dg = g - o.g, db = b - o.b;
        return std::uint32_t(dr * dr + dg * dg + db * db);
    }
};

namespace k_means {

struct Point : Color
{
    std::int32_t count = 0;
    std::uint32_t distance = 0xffffffffu;
    std::int32_t cluster = -1;

    Point(const Color& color, std::int32_t count) : Color(color), count(count) {}
};

struct Cluster : Color
{
    // Sums over a whole 4K image pass 32 bits, so they are kept in 64.
    std::uint64_t count = 0;
    std::int64_t sum_r = 0;
    std::int64_t sum_g = 0;
    std::int64_t sum_b = 0;

    explicit Cluster(const Color& color) : Color(color) {}
};

} // namespace k_means

namespace auto_colors {

/// Lowers the count of the colour (with alpha forced to 255) by one when the map holds it.
void decrease(QRgb color, ColorFrequencyMap& map);

} // namespace auto_colors

} // namespace detail

} // namespace kelvane::utils::quantize

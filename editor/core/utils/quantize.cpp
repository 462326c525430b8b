/*
 * Reduces an image to a short list of opaque colours in several ways, and remaps an image to such
 * a list. The palette builders share a histogram keyed by colour with alpha forced to 255, then
 * sort it by count, cluster it, or pick from it repeatedly. Clustering keeps its state in the
 * points and clusters handed from step to step: seeding, rounds of assignment and averaging, then
 * an optional swap of each mean for an input colour. Remapping is independent of this and takes
 * its palette from the caller.
 */
#include "editor/core/utils/quantize.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelvane::utils::quantize {

namespace detail {

QImage to_rgba8888(const QImage& image)
{
    if ( image.format() == QImage::Format_RGBA8888 )
        return image;
    return image.convertToFormat(QImage::Format_RGBA8888);
}

int round_component(double value)
{
    return int(std::round(value));
}

ColorFrequencyMap color_frequency_map(const QImage& image, int alpha_threshold)
{
    QImage rgba = to_rgba8888(image);
    ColorFrequencyMap map;
    const int width = rgba.width();
    for ( int y = 0; y < rgba.height(); y++ )
    {
        const uchar* pixel = rgba.constScanLine(y);
        for ( int x = 0; x < width; x++, pixel += 4 )
        {
            // Alpha only decides whether a pixel counts. It is then dropped from the key, so
            // pixels that differ in alpha alone share one entry.
            if ( pixel[3] >= alpha_threshold )
                ++map[0xff000000u | QRgb(pixel[0]) << 16 | QRgb(pixel[1]) << 8 | QRgb(pixel[2])];
        }
    }
    return map;
}

bool freq_sort_cmp(const ColorFrequency& a, const ColorFrequency& b)
{
    return a.second > b.second;
}

std::vector<QRgb> color_frequencies_to_palette(ColorFrequencies& list, int k)
{
    // Must come before the cast to size_t below, which would turn a negative k into a huge size.
    if ( k < 0 )
        throw std::length_error("palette size must not be negative");
    // Stable, so equal counts stay in the order the list came in.
    std::stable_sort(list.begin(), list.end(), &freq_sort_cmp);
    std::size_t size = std::min(std::size_t(k), list.size());
    std::vector<QRgb> palette;
    palette.reserve(size);
    for ( std::size_t i = 0; i < size; i++ )
        palette.push_back(list[i].first);
    return palette;
}

void auto_colors::decrease(QRgb color, ColorFrequencyMap& map)
{
    // Looks up without inserting, so a colour already erased from the map stays out. The count is
    // signed and may drop below zero.
    auto it = map.find(color | 0xff000000u);
    if ( it != map.end() )
        --it->second;
}

} // namespace detail

ColorFrequencies color_frequencies(const QImage& image, int alpha_threshold)
{
    auto map = detail::color_frequency_map(image, alpha_threshold);
    return ColorFrequencies(map.begin(), map.end());
}

std::vector<QRgb> k_modes(const QImage& image, int k)
{
    auto list = color_frequencies(image, 128);
    return detail::color_frequencies_to_palette(list, k);
}

namespace {

using detail::Color;
using detail::k_means::Cluster;
using detail::k_means::Point;

/// Index of the nearest cluster, the lowest index winning ties.
int nearest_cluster(const Color& color, const std::vector<Cluster>& clusters)
{
    // Stays -1 only when there are no clusters: the largest colour distance, 3 * 255 * 255 =
    // 195075, is below the starting value.
    int best = -1;
    std::uint32_t best_distance = 0xffffffffu;
    for ( int i = 0; i < int(clusters.size()); i++ )
    {
        std::uint32_t d = color.distance(clusters[i]);
        if ( d < best_distance )
        {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

/// Seeds: the most frequent colour, then the colours from the end of the list. The seeds
/// go back to the end of the list so that every colour takes part in the clustering.
std::vector<Cluster> seed_clusters(std::vector<Point>& points, int k)
{
    // Needs 1 <= k <= points.size(), which k_means() ensures; otherwise this dereferences the end
    // or pops an empty list. With counts A5 B9 C1 D2 and k = 3, the seeds are B, D, C and the
    // points end up as A, B, D, C.
    auto most_frequent =
        std::max_element(points.begin(), points.end(),
                         [](const Point& a, const Point& b) { return a.count < b.count; });
    std::vector<Point> seeds;
    seeds.reserve(k);
    seeds.push_back(*most_frequent);
    points.erase(most_frequent);
    while ( int(seeds.size()) < k )
    {
        seeds.push_back(points.back());
        points.pop_back();
    }

    std::vector<Cluster> clusters;
    clusters.reserve(k);
    for ( const Point& seed : seeds )
    {
        clusters.emplace_back(seed);
        points.push_back(seed);
    }
    return clusters;
}

/// One assignment, accumulation and update step; true when a centroid moved.
bool k_means_iteration(std::vector<Point>& points, std::vector<Cluster>& clusters)
{
    // Each point ends in its nearest cluster, the lowest index winning ties
    const int cluster_count = int(clusters.size());
    for ( Point& point : points )
    {
        for ( int c = 0; c < cluster_count; c++ )
        {
            // Qualified because Point has a field named distance that hides the method of Color.
            std::uint32_t d = point.Color::distance(clusters[c]);
            if ( d < point.distance )
            {
                point.distance = d;
                point.cluster = c;
            }
        }
    }

    for ( Point& point : points )
    {
        Cluster& cluster = clusters[point.cluster];
        std::int64_t count = point.count;
        cluster.count += count;
        cluster.sum_r += count * point.r;
        cluster.sum_g += count * point.g;
        cluster.sum_b += count * point.b;
        // Reset for the next round. The centroids are about to move, and a distance kept from the
        // old ones could stop a point from changing cluster.
        point.distance = 0xffffffffu;
    }

    bool changed = false;
    for ( Cluster& cluster : clusters )
    {
        // An empty cluster keeps its colour, and skipping it avoids a division by zero.
        if ( cluster.count == 0 )
            continue;
        double count = double(cluster.count);
        // The mean is weighted by pixel count: red 10 seen 3 times and red 20 seen once give 50 /
        // 4 = 12.5, rounded to 13.
        Color centroid(detail::round_component(cluster.sum_r / count),
                       detail::round_component(cluster.sum_g / count),
                       detail::round_component(cluster.sum_b / count));
        // Compares rounded colours, so the rounds end once no centroid moves by a whole step.
        if ( centroid.rgb() != cluster.rgb() )
            changed = true;
        // Assigns the colour part only; the sums are cleared separately so that the next round
        // starts from zero.
        static_cast<Color&>(cluster) = centroid;
        cluster.count = 0;
        cluster.sum_r = cluster.sum_g = cluster.sum_b = 0;
    }
    return changed;
}

/// Replaces each centroid by the cluster's most frequent or closest input colour.
/// A cluster that received no colour keeps its centroid.
void match_clusters(std::vector<Point>& points, std::vector<Cluster>& clusters, KMeansMatch match)
{
    struct Best
    {
        std::uint64_t score = 0;
        bool found = false;
        Color color;
    };
    std::vector<Best> best(clusters.size());

    for ( Point& point : points )
    {
        // Without any iteration no colour has a cluster yet: use the nearest
        int index = point.cluster >= 0 ? point.cluster : nearest_cluster(point, clusters);
        Best& candidate = best[index];
        // A higher score wins in both modes. Inverting the distance makes the nearest colour score
        // highest: 0 becomes 4294967295 and 5 becomes 4294967290. On a tie the earlier point
        // stays.
        std::uint64_t score;
        if ( match == MostFrequent )
            score = std::uint64_t(point.count);
        else
            score = ~point.Color::distance(clusters[index]);
        if ( score > candidate.score )
        {
            candidate.score = score;
            candidate.found = true;
            candidate.color = point;
        }
    }

    for ( std::size_t i = 0; i < clusters.size(); i++ )
        if ( best[i].found )
            static_cast<Color&>(clusters[i]) = best[i].color;
}

} // namespace

std::vector<QRgb> k_means(const QImage& image, int k, int max_iterations, KMeansMatch match)
{
    if ( k < 0 )
        throw std::length_error("palette size must not be negative");

    auto list = color_frequencies(image, 128);
    // With no more distinct colours than k there is nothing to merge, so all are returned, most
    // frequent first. Past this point the list is longer than k, as seeding requires.
    if ( std::size_t(k) >= list.size() )
        return detail::color_frequencies_to_palette(list, k);
    if ( k == 0 )
        return {};

    std::vector<Point> points;
    points.reserve(list.size());
    for ( const auto& [rgb, count] : list )
        points.emplace_back(Color(rgb), count);

    std::vector<Cluster> clusters = seed_clusters(points, k);

    for ( int i = 0; i < max_iterations; i++ )
    {
        if ( !k_means_iteration(points, clusters) )
            break;
    }

    if ( match != Centroid )
        match_clusters(points, clusters, match);

    std::vector<QRgb> palette;
    palette.reserve(k);
    for ( const Cluster& cluster : clusters )
        palette.push_back(cluster.rgb());
    return palette;
}

namespace {

/// Discounts the four neighbours of every interior pixel of the chosen colour.
void discount_neighbours(const QImage& rgba, QRgb chosen, detail::ColorFrequencyMap& map)
{
    const int width = rgba.width();
    const int height = rgba.height();
    auto argb = [](const uchar* p) {
        return QRgb(p[3]) << 24 | QRgb(p[0]) << 16 | QRgb(p[1]) << 8 | QRgb(p[2]);
    };
    // Border pixels are left out so that all four neighbours exist; an image under 3 pixels in
    // either direction discounts nothing. A neighbour lowers its colour's count once for every
    // chosen pixel it touches.
    for ( int y = 1; y < height - 1; y++ )
    {
        const uchar* above = rgba.constScanLine(y - 1);
        const uchar* row = rgba.constScanLine(y);
        const uchar* below = rgba.constScanLine(y + 1);
        for ( int x = 1; x < width - 1; x++ )
        {
            if ( argb(row + 4 * x) != chosen )
                continue;
            detail::auto_colors::decrease(argb(above + 4 * x), map);
            detail::auto_colors::decrease(argb(below + 4 * x), map);
            detail::auto_colors::decrease(argb(row + 4 * (x - 1)), map);
            detail::auto_colors::decrease(argb(row + 4 * (x + 1)), map);
        }
    }
}

} // namespace

std::vector<QRgb> edge_exclusion_modes(const QImage& image, int max_colors, double min_frequency)
{
    QImage rgba = detail::to_rgba8888(image);
    auto map = detail::color_frequency_map(rgba, 128);

    // When all colours fit, they are returned by count, with neither the threshold nor the
    // discounting applied. A negative max_colors skips this and yields an empty result, as the
    // loop below never runs.
    if ( max_colors >= 0 && std::size_t(max_colors) >= map.size() )
    {
        ColorFrequencies list(map.begin(), map.end());
        return detail::color_frequencies_to_palette(list, max_colors);
    }

    // Truncated to whole pixels: 1920 x 1080 at 0.0005 gives 1036.8, so 1036, and a colour needs
    // at least 1037 pixels.
    const int threshold = int(rgba.height() * (rgba.width() * min_frequency));
    std::vector<QRgb> result;
    while ( int(result.size()) < max_colors && !map.empty() )
    {
        auto most = map.begin();
        for ( auto it = map.begin(); it != map.end(); ++it )
            if ( it->second > most->second )
                most = it;
        if ( most->second <= threshold )
            break;

        QRgb chosen = most->first;
        result.push_back(chosen);
        // Erased before discounting, so neighbours of the chosen colour itself are ignored and it
        // cannot be picked again. The counts change with each pick, hence the fresh search for the
        // maximum every round.
        map.erase(most);
        discount_neighbours(rgba, chosen, map);
    }
    return result;
}

namespace {

// Squared distance over all four channels, the lowest index winning ties. The table must not be
// empty; quantize() always adds the transparent entry.
int nearest_table_entry(QRgb pixel, const QList<QRgb>& table)
{
    int best = 0;
    long best_distance = -1;
    for ( int i = 0; i < table.size(); i++ )
    {
        QRgb q = table[i];
        long dr = qRed(pixel) - qRed(q);
        long dg = qGreen(pixel) - qGreen(q);
        long db = qBlue(pixel) - qBlue(q);
        long da = qAlpha(pixel) - qAlpha(q);
        long d = dr * dr + dg * dg + db * db + da * da;
        if ( best_distance < 0 || d < best_distance )
        {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage quantize(const QImage& image, const std::vector<QRgb>& palette)
{
    // Indices are 8-bit and the last one is the transparent entry
    const std::size_t colors = std::min<std::size_t>(palette.size(), 255);
    // Colours beyond the first 255 are dropped, which leaves index 255 at most for the transparent
    // entry.
    QList<QRgb> table(palette.begin(), palette.begin() + colors);
    const int transparent = int(colors);
    table.push_back(0x00000000u);

    QImage argb = image.format() == QImage::Format_ARGB32
                      ? image
                      : image.convertToFormat(QImage::Format_ARGB32);
    QImage result(argb.size(), QImage::Format_Indexed8);
    result.setColorTable(table);

    // Remembers the table index per distinct pixel value, so the table is searched once for each.
    // The key includes alpha because the distance does.
    std::unordered_map<QRgb, uchar> cache;
    for ( int y = 0; y < argb.height(); y++ )
    {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = result.scanLine(y);
        for ( int x = 0; x < argb.width(); x++ )
        {
            QRgb pixel = in[x];
            // The top bit of alpha is set from 128 upwards, so this catches alpha 0 to 127.
            if ( !(pixel & 0x80000000u) )
            {
                out[x] = uchar(transparent);
                continue;
            }
            auto it = cache.find(pixel);
            if ( it == cache.end() )
                it = cache.emplace(pixel, uchar(nearest_table_entry(pixel, table))).first;
            out[x] = it->second;
        }
    }
    return result;
}

} // namespace kelvane::utils::quantize

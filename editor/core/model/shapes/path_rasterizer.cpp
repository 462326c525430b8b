#include "editor/core/model/shapes/path_rasterizer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace kelvane::model {

namespace {

/*
 * The painter's antialiased fill, step by step: curves become lines in path coordinates
 * (halved until flat to a quarter of a device pixel, nine halvings at most), points go to
 * the device and round to 1/64 of a pixel, and the lines are swept into cells of 1/256 of
 * a pixel that hold the area and the height the outline covers in each pixel. Each pixel's
 * coverage then blends the colour in premultiplied 8-bit arithmetic. Every step rounds as the
 * painter does, so the pixels come out the same (the tests compare them over many shapes).
 */

constexpr int pixel_bits = 8;
constexpr long one_pixel = 1L << pixel_bits;
/// Device coordinates beyond this are left to the painter, which clips them first.
constexpr double coordinate_limit = 65536;
/// Images wider or taller than this are left to the painter as well.
constexpr int image_limit = 16384;
/// Cells swept at once, few enough to stay in the cache; taller areas go in bands of rows.
constexpr long band_cells = 1L << 14;

struct Point
{
    double x, y;
};

struct FixedPoint
{
    long x, y;
    bool operator==(const FixedPoint&) const = default;
};

/// How much the transform enlarges, as the painter measures it to flatten curves: the larger
/// axis scale, read along columns or rows, whichever tells the scales further apart.
double transform_scale(const QTransform& transform)
{
    if ( transform.type() <= QTransform::TxTranslate )
        return 1;
    if ( transform.type() == QTransform::TxScale )
        return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
    const double m11 = transform.m11(), m12 = transform.m12(), m21 = transform.m21(), m22 = transform.m22();
    const double x_columns = m11 * m11 + m21 * m21, y_columns = m12 * m12 + m22 * m22;
    const double x_rows = m11 * m11 + m12 * m12, y_rows = m21 * m21 + m22 * m22;
    if ( std::abs(x_columns - y_columns) > std::abs(x_rows - y_rows) )
        return std::sqrt(std::max(x_columns, y_columns));
    return std::sqrt(std::max(x_rows, y_rows));
}

struct Cubic
{
    double x1, y1, x2, y2, x3, y3, x4, y4;

    std::pair<Cubic, Cubic> halves() const
    {
        Cubic first, second;
        double c = (x2 + x3) * .5;
        first.x2 = (x1 + x2) * .5;
        second.x3 = (x3 + x4) * .5;
        first.x1 = x1;
        second.x4 = x4;
        first.x3 = (first.x2 + c) * .5;
        second.x2 = (second.x3 + c) * .5;
        first.x4 = second.x1 = (first.x3 + second.x2) * .5;
        c = (y2 + y3) * .5;
        first.y2 = (y1 + y2) * .5;
        second.y3 = (y3 + y4) * .5;
        first.y1 = y1;
        second.y4 = y4;
        first.y3 = (first.y2 + c) * .5;
        second.y2 = (second.y3 + c) * .5;
        first.y4 = second.y1 = (first.y3 + second.y2) * .5;
        return {first, second};
    }

    /// How far the handles stray from the chord, against the threshold scaled to its length.
    bool flat_enough(double threshold) const
    {
        const double dy = y4 - y1, dx = x4 - x1;
        double length = std::abs(dx) + std::abs(dy);
        double distance;
        if ( length > 1. )
        {
            distance = std::abs(dx * (y1 - y2) - dy * (x1 - x2)) + std::abs(dx * (y1 - y3) - dy * (x1 - x3));
        }
        else
        {
            distance = std::abs(x1 - x2) + std::abs(y1 - y2) + std::abs(x1 - x3) + std::abs(y1 - y3);
            length = 1.;
        }
        return distance < threshold * length;
    }
};

/// Appends the end points of the lines a cubic flattens to.
void flatten(const Cubic& curve, double threshold, std::vector<Point>& out)
{
    std::array<Cubic, 10> stack;
    std::array<int, 10> levels;
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while ( top >= 0 )
    {
        const Cubic& current = stack[std::size_t(top)];
        if ( levels[std::size_t(top)] == 0 || current.flat_enough(threshold) )
        {
            out.push_back({current.x4, current.y4});
            --top;
        }
        else
        {
            auto [first, second] = current.halves();
            stack[std::size_t(top)] = second;
            stack[std::size_t(top) + 1] = first;
            levels[std::size_t(top) + 1] = --levels[std::size_t(top)];
            ++top;
        }
    }
}

/// The painter's mapping of points to the device, computed the same way for each kind of
/// transform so that every point comes out bit for bit as the painter's.
class DeviceMap
{
public:
    DeviceMap() = default;
    explicit DeviceMap(const QTransform& t)
        : type_(t.type()), m11_(t.m11()), m12_(t.m12()), m21_(t.m21()), m22_(t.m22()), dx_(t.dx()), dy_(t.dy())
    {}

    Point operator()(double x, double y) const
    {
        switch ( type_ )
        {
            case QTransform::TxNone:
                return {x, y};
            case QTransform::TxTranslate:
                return {x + dx_, y + dy_};
            case QTransform::TxScale:
                return {m11_ * x + dx_, m22_ * y + dy_};
            default:
                return {m11_ * x + m21_ * y + dx_, m12_ * x + m22_ * y + dy_};
        }
    }

private:
    QTransform::TransformationType type_ = QTransform::TxNone;
    double m11_ = 1, m12_ = 0, m21_ = 0, m22_ = 1, dx_ = 0, dy_ = 0;
};

/// A path's closed contours as device points in 1/256 of a pixel.
class Outline
{
public:
    /// False when a point is not finite or lies beyond the coordinates handled here.
    bool build(const QPainterPath& path, const QTransform& transform)
    {
        reset(transform);
        const int count = path.elementCount();
        for ( int i = 0; i < count; i++ )
        {
            const QPainterPath::Element& element = path.elementAt(i);
            if ( element.isMoveTo() )
            {
                move_to({element.x, element.y});
            }
            else if ( element.isLineTo() )
            {
                add(element.x, element.y);
            }
            else if ( element.isCurveTo() && i + 2 < count )
            {
                const QPainterPath::Element& handle = path.elementAt(i + 1);
                const QPainterPath::Element& end = path.elementAt(i + 2);
                cubic_to({element.x, element.y}, {handle.x, handle.y}, {end.x, end.y});
                i += 2;
            }
        }
        return finish();
    }

    /**
     * The outline of the painter path the shapes give (a move to each shape's first point,
     * a cubic for each segment, the closing segment and a close for closed shapes), built
     * without the path. False as well where the path would drop, snap or refuse a point in
     * a way not followed here.
     */
    bool build(const math::bezier::MultiBezier& shapes, const QTransform& transform)
    {
        reset(transform);
        for ( const math::bezier::Bezier& bezier : shapes.beziers() )
        {
            const QList<math::bezier::Point>& points = bezier.points();
            if ( points.size() < 2 )
                continue;
            for ( const math::bezier::Point& point : points )
                if ( !valid_for_path(point.pos) || !valid_for_path(point.tan_in) || !valid_for_path(point.tan_out) )
                    return false;
            move_to({points[0].pos.x(), points[0].pos.y()});
            for ( qsizetype i = 1; i < points.size(); i++ )
                path_cubic_to(points[i - 1].tan_out, points[i].tan_in, points[i].pos);
            if ( bezier.closed() )
            {
                const QPointF first = points.front().pos;
                path_cubic_to(points.back().tan_out, points.front().tan_in, first);
                // A path snaps an end that nearly meets its start onto the start.
                if ( (last_.x != first.x() || last_.y != first.y()) && qFuzzyCompare(last_.x, first.x()) &&
                     qFuzzyCompare(last_.y, first.y()) )
                    return false;
            }
        }
        return finish();
    }

    struct Contour
    {
        std::size_t begin, end; // its points
        long top, bottom;       // the first and last pixel rows it reaches
    };

    const std::vector<FixedPoint>& points() const { return points_; }
    const std::vector<Contour>& contours() const { return contours_; }

    /// Gives back the memory a very large outline took, once it has been filled.
    void trim()
    {
        constexpr std::size_t kept_points = 1 << 20;
        if ( points_.capacity() > kept_points )
        {
            points_ = {};
            contours_ = {};
            flattened_ = {};
        }
    }

private:
    /// Coordinates a painter path takes as they are.
    static bool valid_for_path(const QPointF& point)
    {
        // False for NaN and infinities too.
        return std::abs(point.x()) < 1e128 && std::abs(point.y()) < 1e128;
    }

    void reset(const QTransform& transform)
    {
        points_.clear();
        contours_.clear();
        map_ = DeviceMap(transform);
        const double scale = transform_scale(transform);
        threshold_ = scale == 0 ? 0.25 : 0.25 / scale;
        last_ = {0, 0};
        start_ = 0;
        fits_ = true;
    }

    bool finish()
    {
        end_contour();
        return fits_;
    }

    void move_to(Point point)
    {
        end_contour();
        start_ = points_.size();
        add(point.x, point.y);
    }

    void cubic_to(Point handle_out, Point handle_in, Point end)
    {
        if ( points_.size() <= start_ )
            return;
        flattened_.clear();
        flatten({last_.x, last_.y, handle_out.x, handle_out.y, handle_in.x, handle_in.y, end.x, end.y}, threshold_,
                flattened_);
        for ( const Point& point : flattened_ )
            add(point.x, point.y);
    }

    /// A cubic as a painter path takes it: one whose handles and end all sit on its start
    /// is dropped.
    void path_cubic_to(const QPointF& handle_out, const QPointF& handle_in, const QPointF& end)
    {
        const double x1 = last_.x, y1 = last_.y;
        const bool straight = handle_out.x() == x1 && handle_out.y() == y1 && handle_in.x() == end.x() &&
                              handle_in.y() == end.y();
        if ( straight )
        {
            const double dx = end.x() - x1, dy = end.y() - y1;
            // Far enough apart that the path's fuzzy comparison cannot find the ends equal.
            const bool apart = std::abs(dx) > 1e-9 * (1 + std::abs(x1) + std::abs(end.x())) ||
                               std::abs(dy) > 1e-9 * (1 + std::abs(y1) + std::abs(end.y()));
            if ( !apart && QPointF(x1, y1) == end )
                return;
            // Its handles stray nothing from the chord: it flattens to its end alone when it is
            // longer than a unit, or shorter than the threshold (the flatness test then measures
            // its length).
            const double length = std::abs(dx) + std::abs(dy);
            if ( length > 1. || length < threshold_ )
            {
                if ( points_.size() > start_ )
                    add(end.x(), end.y());
                return;
            }
        }
        else if ( QPointF(x1, y1) == handle_out && handle_out == handle_in && handle_in == end )
        {
            return;
        }
        cubic_to({handle_out.x(), handle_out.y()}, {handle_in.x(), handle_in.y()}, {end.x(), end.y()});
    }

    void add(double x, double y)
    {
        const Point device = map_(x, y);
        fits_ = fits_ && std::abs(device.x) <= coordinate_limit && std::abs(device.y) <= coordinate_limit;
        if ( !fits_ )
            return;
        // 1/64 of a pixel, rounded, then scaled up to the cells' 1/256.
        points_.push_back({long(qRound(device.x * 64)) << (pixel_bits - 6),
                           long(qRound(device.y * 64)) << (pixel_bits - 6)});
        last_ = {x, y};
    }

    /// Closes the contour begun last, by a line back to its first point where it does not
    /// end there; a lone point makes no contour.
    void end_contour()
    {
        if ( points_.size() < start_ + 2 )
        {
            points_.resize(std::min(points_.size(), start_));
            return;
        }
        if ( !(points_.back() == points_[start_]) )
            points_.push_back(points_[start_]);
        long top = points_[start_].y, bottom = top;
        for ( std::size_t i = start_ + 1; i < points_.size(); i++ )
        {
            top = std::min(top, points_[i].y);
            bottom = std::max(bottom, points_[i].y);
        }
        contours_.push_back({start_, points_.size(), top >> pixel_bits, bottom >> pixel_bits});
        start_ = points_.size();
    }

    DeviceMap map_;
    double threshold_ = 0.25;
    Point last_{0, 0};
    std::size_t start_ = 0;
    bool fits_ = true;
    std::vector<Point> flattened_;
    std::vector<FixedPoint> points_;
    std::vector<Contour> contours_;
};

/// A pixel's coverage (0-255) from the area the outline covers in it, under the fill rule.
template<bool odd_even>
int coverage_of(long long area)
{
    int coverage = int(area >> (pixel_bits * 2 + 1 - 8));
    if ( coverage < 0 )
        coverage = -coverage;
    if constexpr ( odd_even )
    {
        coverage &= 511;
        if ( coverage > 256 )
            coverage = 512 - coverage;
        else if ( coverage == 256 )
            coverage = 255;
    }
    else if ( coverage >= 256 )
    {
        coverage = 255;
    }
    return coverage;
}

/// Each 8-bit channel of x times a / 255, rounded as the painter does.
inline quint32 byte_mul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

/// Premultiplied ARGB32 pixels are blended as they are.
struct PremultipliedPixels
{
    static quint32 load(quint32 pixel) { return pixel; }
    static quint32 store(quint32 pixel) { return pixel; }
};

/**
 * RGBA8888 pixels are blended premultiplied and stored back straight. The painter's own
 * conversions are read into tables once, since its vector code rounds some values apart
 * from the plain formula.
 */
class StraightRgbaPixels
{
public:
    static quint32 load(quint32 pixel)
    {
        const Tables& t = tables();
        const quint32 alpha = pixel >> 24;
        if ( alpha == 255 && t.opaque_kept )
            return swap_red_blue(pixel);
        const auto& row = t.premultiplied[alpha];
        return alpha << 24 | quint32(row[pixel & 0xff]) << 16 | quint32(row[(pixel >> 8) & 0xff]) << 8 |
               row[(pixel >> 16) & 0xff];
    }

    static quint32 store(quint32 pixel)
    {
        const Tables& t = tables();
        const quint32 alpha = pixel >> 24;
        if ( alpha == 255 && t.opaque_kept )
            return swap_red_blue(pixel);
        const auto& row = t.straight[alpha];
        return alpha << 24 | quint32(row[(pixel >> 16) & 0xff]) | quint32(row[(pixel >> 8) & 0xff]) << 8 |
               quint32(row[pixel & 0xff]) << 16;
    }

private:
    struct Tables
    {
        /// [alpha][channel]: a straight channel premultiplied, and back.
        std::array<std::array<quint8, 256>, 256> premultiplied, straight;
        /// Whether opaque pixels convert unchanged both ways.
        bool opaque_kept = true;
    };

    static quint32 swap_red_blue(quint32 pixel)
    {
        return (pixel & 0xff00ff00) | (pixel & 0xff) << 16 | ((pixel >> 16) & 0xff);
    }

    static Tables read_tables()
    {
        Tables t;
        QImage straight(256, 256, QImage::Format_RGBA8888);
        QImage premultiplied(256, 256, QImage::Format_ARGB32_Premultiplied);
        for ( int alpha = 0; alpha < 256; alpha++ )
        {
            uchar* line = straight.scanLine(alpha);
            auto* pixels = reinterpret_cast<quint32*>(premultiplied.scanLine(alpha));
            for ( int channel = 0; channel < 256; channel++ )
            {
                std::fill_n(line + channel * 4, 3, uchar(channel));
                line[channel * 4 + 3] = uchar(alpha);
                pixels[channel] = quint32(alpha) << 24 | quint32(channel) * 0x010101u;
            }
        }
        const QImage to_premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage to_straight = premultiplied.convertToFormat(QImage::Format_RGBA8888);
        for ( int alpha = 0; alpha < 256; alpha++ )
        {
            const auto* from_straight = reinterpret_cast<const quint32*>(to_premultiplied.constScanLine(alpha));
            const uchar* from_premultiplied = to_straight.constScanLine(alpha);
            for ( int channel = 0; channel < 256; channel++ )
            {
                t.premultiplied[std::size_t(alpha)][std::size_t(channel)] = quint8(from_straight[channel] & 0xff);
                t.straight[std::size_t(alpha)][std::size_t(channel)] = from_premultiplied[channel * 4];
            }
        }
        for ( int channel = 0; channel < 256; channel++ )
            t.opaque_kept = t.opaque_kept && t.premultiplied[255][std::size_t(channel)] == channel &&
                            t.straight[255][std::size_t(channel)] == channel;
        return t;
    }

    static const Tables& tables()
    {
        static const Tables t = read_tables();
        return t;
    }
};

/// Blends a premultiplied colour over runs of one image row, source over.
template<class Pixels>
class RowBlender
{
public:
    explicit RowBlender(quint32 color) : color_(color), stored_(Pixels::store(color)), opaque_(qAlpha(color) == 255)
    {
        known_.fill(false);
    }

    void run(quint32* pixels, int count, int coverage)
    {
        if ( coverage == 255 && opaque_ )
        {
            std::fill_n(pixels, count, stored_);
            return;
        }
        for ( int i = 0; i < count; i++ )
            pixels[i] = blend(pixels[i], coverage);
    }

    quint32 blend(quint32 pixel, int coverage)
    {
        // Over a clear pixel the result hangs on the coverage alone; edges meet many of them.
        if ( pixel == 0 )
        {
            if ( !known_[std::size_t(coverage)] )
            {
                over_clear_[std::size_t(coverage)] = blend_over(0, coverage);
                known_[std::size_t(coverage)] = true;
            }
            return over_clear_[std::size_t(coverage)];
        }
        return blend_over(pixel, coverage);
    }

private:
    quint32 blend_over(quint32 pixel, int coverage) const
    {
        const quint32 source = coverage == 255 ? color_ : byte_mul(color_, quint32(coverage));
        return Pixels::store(source + byte_mul(Pixels::load(pixel), 255 - qAlpha(source)));
    }

    quint32 color_;
    quint32 stored_;
    bool opaque_;
    std::array<quint32, 256> over_clear_;
    std::array<bool, 256> known_;
};

/// p / d rounded down, with the remainder in [0, d).
inline std::pair<long, long> floor_divide(long p, long d)
{
    long quotient = p / d, remainder = p % d;
    if ( remainder < 0 )
    {
        quotient--;
        remainder += d;
    }
    return {quotient, remainder};
}

/// The steps after the first along a line crossing pixels: each a whole pixel's share rounded
/// down, plus one whenever the remainders carried add up to a whole, so that the sum stays the
/// exact value rounded down.
class FloorSteps
{
public:
    FloorSteps(long share, long divisor, long first_remainder) : divisor_(divisor), carried_(first_remainder - divisor)
    {
        std::tie(lift_, remainder_) = floor_divide(share, divisor);
    }

    long next()
    {
        long delta = lift_;
        carried_ += remainder_;
        if ( carried_ >= 0 )
        {
            carried_ -= divisor_;
            delta++;
        }
        return delta;
    }

private:
    long divisor_, carried_, lift_ = 0, remainder_ = 0;
};

/**
 * The cells of a band of rows: for each pixel the height the outline crosses in it (cover)
 * and twice the area it leaves to its left, both in 1/256 of a pixel.
 */
class CellBand
{
public:
    void start(int left, int width, int top, int rows)
    {
        left_ = left;
        width_ = width;
        top_ = top;
        rows_ = rows;
        words_ = (width + 63) / 64;
        const std::size_t cells = std::size_t(width) * std::size_t(rows);
        if ( cover_.size() < cells )
        {
            cover_.assign(cells, 0);
            area_.assign(cells, 0);
        }
        if ( touched_.size() < std::size_t(words_) * std::size_t(rows) )
            touched_.assign(std::size_t(words_) * std::size_t(rows), 0);
        if ( left_cover_.size() < std::size_t(rows) )
            left_cover_.assign(std::size_t(rows), 0);
    }

    void add_line(FixedPoint from, FixedPoint to)
    {
        long row1 = from.y >> pixel_bits, row2 = to.y >> pixel_bits;
        if ( std::min(row1, row2) >= top_ + rows_ || std::max(row1, row2) < top_ )
            return;
        set_cell(from.x >> pixel_bits, row1);
        const long fy1 = from.y - (row1 << pixel_bits), fy2 = to.y - (row2 << pixel_bits);
        long dx = to.x - from.x, dy = to.y - from.y;
        if ( row1 == row2 )
        {
            render_scanline(row1, from.x, fy1, to.x, fy2);
            return;
        }

        long first = one_pixel, step = 1;
        if ( dx == 0 )
        {
            // Vertical: one cell a row, all at the same offset.
            const long column = from.x >> pixel_bits;
            const long two_fx = (from.x - (column << pixel_bits)) << 1;
            if ( dy < 0 )
            {
                first = 0;
                step = -1;
            }
            long delta = first - fy1;
            add(two_fx * delta, delta);
            row1 += step;
            set_cell(column, row1);
            delta = first + first - one_pixel;
            while ( row1 != row2 )
            {
                add(two_fx * delta, delta);
                row1 += step;
                set_cell(column, row1);
            }
            delta = fy2 - one_pixel + first;
            add(two_fx * delta, delta);
            return;
        }

        long p = (one_pixel - fy1) * dx;
        if ( dy < 0 )
        {
            p = fy1 * dx;
            first = 0;
            step = -1;
            dy = -dy;
        }
        auto [delta, remainder] = floor_divide(p, dy);
        long x = from.x + delta;
        render_scanline(row1, from.x, fy1, x, first);
        row1 += step;
        set_cell(x >> pixel_bits, row1);
        if ( row1 != row2 )
        {
            FloorSteps steps(one_pixel * dx, dy, remainder);
            while ( row1 != row2 )
            {
                const long x2 = x + steps.next();
                render_scanline(row1, x, one_pixel - first, x2, first);
                x = x2;
                row1 += step;
                set_cell(x >> pixel_bits, row1);
            }
        }
        render_scanline(row1, x, one_pixel - first, to.x, fy2);
    }

    /// Turns the band's cells into coverage, blends it into the image's rows and clears them.
    template<bool odd_even, class Blender>
    void sweep(uchar* image_bits, qsizetype bytes_per_line, int image_width, Blender& blend)
    {
        for ( int row = 0; row < rows_; row++ )
        {
            auto* pixels = reinterpret_cast<quint32*>(image_bits + bytes_per_line * (top_ + row)) + left_;
            const std::size_t base = std::size_t(row) * std::size_t(width_);
            long long cover = std::exchange(left_cover_[std::size_t(row)], 0);
            int next = 0; // first pixel not swept yet
            unsigned long long* words = touched_.data() + std::size_t(row) * std::size_t(words_);
            for ( int w = 0; w < words_; w++ )
            {
                unsigned long long bits = std::exchange(words[w], 0ULL);
                while ( bits )
                {
                    const int x = w * 64 + std::countr_zero(bits);
                    bits &= bits - 1;
                    if ( cover != 0 && x > next )
                        if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                            blend.run(pixels + next, x - next, coverage);
                    cover += std::exchange(cover_[base + std::size_t(x)], 0);
                    const long long area = cover * (one_pixel * 2) - std::exchange(area_[base + std::size_t(x)], 0);
                    if ( int coverage = coverage_of<odd_even>(area) )
                        pixels[x] = blend.blend(pixels[x], coverage);
                    next = x + 1;
                }
            }
            // Covered up to the image's right edge: the rest of the outline lies beyond it.
            const int end = image_width - left_;
            if ( cover != 0 && next < end )
                if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                    blend.run(pixels + next, end - next, coverage);
        }
    }

private:
    void set_cell(long column, long row)
    {
        cell_column_ = column - left_;
        cell_row_ = row - top_;
    }

    /// Adds to the current cell; cells left of the band keep only their cover, which still
    /// counts for the pixels to their right.
    void add(long area, long cover)
    {
        if ( cell_row_ < 0 || cell_row_ >= rows_ || cell_column_ >= width_ )
            return;
        if ( cell_column_ < 0 )
        {
            left_cover_[std::size_t(cell_row_)] += cover;
            return;
        }
        const std::size_t index = std::size_t(cell_row_) * std::size_t(width_) + std::size_t(cell_column_);
        cover_[index] += int(cover);
        area_[index] += area;
        touched_[std::size_t(cell_row_) * std::size_t(words_) + std::size_t(cell_column_ / 64)] |=
            1ULL << (cell_column_ % 64);
    }

    /// A piece of a line inside one row, from (x1, y1) to (x2, y2), the heights within the row.
    void render_scanline(long row, long x1, long y1, long x2, long y2)
    {
        long column1 = x1 >> pixel_bits;
        const long column2 = x2 >> pixel_bits;
        const long fx1 = x1 - (column1 << pixel_bits), fx2 = x2 - (column2 << pixel_bits);
        if ( y1 == y2 )
        {
            set_cell(column2, row);
            return;
        }
        if ( column1 == column2 )
        {
            const long delta = y2 - y1;
            add((fx1 + fx2) * delta, delta);
            return;
        }

        long dx = x2 - x1;
        long p = (one_pixel - fx1) * (y2 - y1), first = one_pixel, step = 1;
        if ( dx < 0 )
        {
            p = fx1 * (y2 - y1);
            first = 0;
            step = -1;
            dx = -dx;
        }
        auto [delta, remainder] = floor_divide(p, dx);
        add((fx1 + first) * delta, delta);
        column1 += step;
        set_cell(column1, row);
        y1 += delta;
        if ( column1 != column2 )
        {
            FloorSteps steps(one_pixel * (y2 - y1 + delta), dx, remainder);
            while ( column1 != column2 )
            {
                delta = steps.next();
                add(one_pixel * delta, delta);
                y1 += delta;
                column1 += step;
                set_cell(column1, row);
            }
        }
        delta = y2 - y1;
        add((fx2 + one_pixel - first) * delta, delta);
    }

    // Kept as long, so that the stores into the int cells cannot be taken to change them.
    long left_ = 0, width_ = 0, top_ = 0, rows_ = 0, words_ = 0;
    long cell_column_ = 0, cell_row_ = 0;
    std::vector<int> cover_;
    std::vector<long long> area_;
    std::vector<long long> left_cover_;
    std::vector<unsigned long long> touched_;
};

/// The image an active painter draws on directly, when it is one handled here.
QImage* target_image(QPainter* painter)
{
    if ( !painter->isActive() || !painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster )
        return nullptr;
    QPaintDevice* device = painter->device();
    if ( !device || device->devType() != QInternal::Image || painter->paintEngine()->paintDevice() != device )
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool format_handled = image->format() == QImage::Format_ARGB32_Premultiplied ||
                                image->format() == QImage::Format_RGBA8888;
    // A shared image would be copied on writing, away from the buffer the painter fills.
    if ( !format_handled || image->devicePixelRatio() != 1 || !image->isDetached() ||
         image->width() > image_limit || image->height() > image_limit )
        return nullptr;
    return image;
}

bool state_handled(const QPainter* painter)
{
    return painter->testRenderHint(QPainter::Antialiasing) &&
           painter->compositionMode() == QPainter::CompositionMode_SourceOver && !painter->hasClipping() &&
           painter->pen().style() == Qt::NoPen && painter->brush().style() == Qt::SolidPattern &&
           painter->combinedTransform().type() < QTransform::TxProject;
}

/// The premultiplied colour the painter blends for a solid brush at an opacity, read from
/// the painter itself so that its rounding holds; the last few are kept, since a document
/// paints the same colours frame after frame.
quint32 premultiplied_color(const QColor& color, double opacity)
{
    struct Known
    {
        QRgba64 color = QRgba64::fromRgba64(0, 0, 0, 0);
        double opacity = -1;
        quint32 premultiplied = 0;
    };
    thread_local std::array<Known, 64> known;
    const QRgba64 wanted = color.rgba64();
    const std::size_t slot = std::hash<quint64>()(quint64(wanted) ^ std::bit_cast<quint64>(opacity)) % known.size();
    Known& entry = known[slot];
    if ( entry.color == wanted && entry.opacity == opacity )
        return entry.premultiplied;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    QPainter painter(&pixel);
    painter.setOpacity(opacity);
    painter.fillRect(QRect(0, 0, 1, 1), color);
    painter.end();
    entry = {wanted, opacity, *reinterpret_cast<const quint32*>(pixel.constBits())};
    return entry.premultiplied;
}

/**
 * One fill cut into bands of rows. Bands share no pixel and no cell, so they may be swept on
 * several threads at once and still give the same pixels; the caller sweeps bands itself
 * too and waits only for bands that another thread has taken.
 */
template<class Pixels>
class BandedFill
{
public:
    BandedFill(const Outline& outline, QImage& image, quint32 color, bool odd_even, QRect area)
        : outline_(outline), bits_(image.bits()), bytes_per_line_(image.bytesPerLine()),
          image_width_(image.width()), color_(color), odd_even_(odd_even), area_(area),
          band_rows_(int(std::max(1L, band_cells / area.width()))),
          band_count_((area.height() + band_rows_ - 1) / band_rows_)
    {
        for ( const Outline::Contour& contour : outline.contours() )
            by_top_.push_back(&contour);
        // Cell sums do not hang on their order, so contours may go band by band, top first.
        // Shapes tend to come in rows, top or bottom first.
        const auto higher = [](const auto* a, const auto* b) { return a->top < b->top; };
        const auto lower = [](const auto* a, const auto* b) { return a->top > b->top; };
        if ( std::is_sorted(by_top_.begin(), by_top_.end(), lower) )
            std::reverse(by_top_.begin(), by_top_.end());
        else if ( !std::is_sorted(by_top_.begin(), by_top_.end(), higher) )
            std::sort(by_top_.begin(), by_top_.end(), higher);
        lowest_so_far_.reserve(by_top_.size());
        long lowest = std::numeric_limits<long>::min();
        for ( const Outline::Contour* contour : by_top_ )
            lowest_so_far_.push_back(lowest = std::max(lowest, contour->bottom));
    }

    int band_count() const { return band_count_; }

    /// Sweeps the bands from first up to last, on the calling thread.
    void sweep_bands(int first, int last) const
    {
        thread_local CellBand band;
        thread_local std::vector<const Outline::Contour*> active;
        active.clear();
        RowBlender<Pixels> blend(color_);
        const std::vector<FixedPoint>& points = outline_.points();
        // The contours before the first that reaches this run's top all end above it.
        const long run_top = area_.top() + first * band_rows_;
        std::size_t next = std::size_t(std::lower_bound(lowest_so_far_.begin(), lowest_so_far_.end(), run_top) -
                                       lowest_so_far_.begin());
        for ( int index = first; index < last; index++ )
        {
            const int band_top = area_.top() + index * band_rows_;
            const int rows = std::min(band_rows_, area_.bottom() + 1 - band_top);
            band.start(area_.left(), area_.width(), band_top, rows);
            std::erase_if(active, [&](const auto* contour) { return contour->bottom < band_top; });
            while ( next < by_top_.size() && by_top_[next]->top < band_top + rows )
                active.push_back(by_top_[next++]);
            for ( const Outline::Contour* contour : active )
                if ( contour->bottom >= band_top )
                    for ( std::size_t i = contour->begin; i + 1 < contour->end; i++ )
                        band.add_line(points[i], points[i + 1]);
            if ( odd_even_ )
                band.template sweep<true>(bits_, bytes_per_line_, image_width_, blend);
            else
                band.template sweep<false>(bits_, bytes_per_line_, image_width_, blend);
        }
    }

private:
    const Outline& outline_;
    std::vector<const Outline::Contour*> by_top_;
    /// The lowest row reached by the contours up to each one in by_top_.
    std::vector<long> lowest_so_far_;
    uchar* bits_;
    qsizetype bytes_per_line_;
    int image_width_;
    quint32 color_;
    bool odd_even_;
    QRect area_;
    int band_rows_;
    int band_count_;
};

/// Fills with fewer points than this go on one thread: handing out bands would not pay.
constexpr std::size_t threaded_points = 4096;

/// Bands handed out in runs; the runs left when the other threads have not started yet are
/// swept by the caller, so a busy pool costs no wait.
class BandRuns
{
public:
    BandRuns(int bands, int runs) : bands_(bands), runs_(runs) {}

    /// Takes the next run of bands, false when none is left.
    bool take(int& first, int& last)
    {
        const int run = next_.fetch_add(1);
        if ( run >= runs_ )
            return false;
        first = int(qint64(bands_) * run / runs_);
        last = int(qint64(bands_) * (run + 1) / runs_);
        return true;
    }

    void done() { finished_.release(); }
    void wait_all() { finished_.acquire(runs_); }

private:
    int bands_, runs_;
    std::atomic<int> next_{0};
    QSemaphore finished_;
};

/// The fill is only reached through a run taken, while its caller still waits for it.
template<class Pixels>
void sweep_in_runs(const BandedFill<Pixels>* fill, const std::shared_ptr<BandRuns>& runs)
{
    int first = 0, last = 0;
    while ( runs->take(first, last) )
    {
        fill->sweep_bands(first, last);
        runs->done();
    }
}

template<class Pixels>
void rasterize(const Outline& outline, QImage& image, quint32 color, bool odd_even)
{
    const std::vector<FixedPoint>& points = outline.points();
    long min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
    for ( const FixedPoint& point : points )
    {
        min_x = std::min(min_x, point.x);
        max_x = std::max(max_x, point.x);
        min_y = std::min(min_y, point.y);
        max_y = std::max(max_y, point.y);
    }
    const int left = int(std::max(0L, min_x >> pixel_bits));
    const int right = int(std::min(long(image.width()), (max_x >> pixel_bits) + 1));
    const int top = int(std::max(0L, min_y >> pixel_bits));
    const int bottom = int(std::min(long(image.height()), (max_y >> pixel_bits) + 1));
    if ( left >= right || top >= bottom )
        return;

    const BandedFill<Pixels> fill(outline, image, color, odd_even, QRect(left, top, right - left, bottom - top));
    QThreadPool* pool = QThreadPool::globalInstance();
    // A fill on one of the pool's own threads stays there: its bands would queue behind it.
    const int helpers = points.size() < threaded_points || fill.band_count() < 4 || pool->contains(QThread::currentThread())
        ? 0 : std::min({pool->maxThreadCount() - 1, fill.band_count() / 2 - 1, 7});
    if ( helpers <= 0 )
    {
        fill.sweep_bands(0, fill.band_count());
        return;
    }
    // Later starters find no run left and touch nothing but the runs they share.
    auto runs = std::make_shared<BandRuns>(fill.band_count(), std::min(fill.band_count(), 4 * (helpers + 1)));
    for ( int i = 0; i < helpers; i++ )
        pool->start([shared = &fill, runs] { sweep_in_runs(shared, runs); });
    sweep_in_runs(&fill, runs);
    runs->wait_all();
}

template<class Geometry>
bool fill_directly(QPainter* painter, const Geometry& geometry, Qt::FillRule rule)
{
    QImage* image = target_image(painter);
    if ( !image || !state_handled(painter) )
        return false;
    const quint32 color = premultiplied_color(painter->brush().color(), painter->opacity());
    // A colour the painter would skip as transparent is left to it.
    if ( qAlpha(color) == 0 )
        return false;

    thread_local Outline outline;
    if ( !outline.build(geometry, painter->combinedTransform()) )
        return false;
    if ( outline.points().empty() )
        return true;

    const bool odd_even = rule == Qt::OddEvenFill;
    if ( image->format() == QImage::Format_RGBA8888 )
        rasterize<StraightRgbaPixels>(outline, *image, color, odd_even);
    else
        rasterize<PremultipliedPixels>(outline, *image, color, odd_even);
    outline.trim();
    return true;
}

} // namespace

bool fill_path_directly(QPainter* painter, const QPainterPath& path)
{
    return fill_directly(painter, path, path.fillRule());
}

bool fill_shapes_directly(QPainter* painter, const math::bezier::MultiBezier& shapes, Qt::FillRule rule)
{
    return fill_directly(painter, shapes, rule);
}

} // namespace kelvane::model

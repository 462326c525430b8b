#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include <QRect>
#include <QtGlobal>

#include "editor/core/model/rasterizer/raster_outline.hpp"
#include "editor/core/model/rasterizer/raster_touched.hpp"

namespace kelvane::model::raster {

/*
 * The painter's fill without antialiasing: a pixel is filled where its centre lies inside
 * the outline, found a row at a time from where each line of the outline crosses the centre
 * of the row. Points are the antialiased fill's, in 1/64 of a pixel; where a line crosses a
 * row is kept in 1/65536 of a pixel, found for its first row by one multiplication and then
 * stepped one row at a time, so that every rounding falls as the painter's. Lines reaching
 * past the left or right of the part of the device the painter fills are cut there into
 * pieces along its edge, as the painter cuts them. Wherever the painter's own arithmetic would
 * overflow, the fill declines.
 */

/// A line as the painter scans it: its x (half a pixel on) at the centre of row top, in
/// 1/65536 of a pixel, its step from each row to the next, and the last row it reaches.
struct ScanLine
{
    int x, delta, top, bottom, winding;
};

/// The scan lines of outlines, within a part of the device.
class ScanLines
{
public:
    /// The lines of the contours of the outlines, scanned within scan (on the device); false
    /// where the painter's arithmetic would overflow.
    bool build(std::span<const Outline> parts, QRect scan)
    {
        lines_.clear();
        long min_y = std::numeric_limits<long>::max(), max_y = std::numeric_limits<long>::min();
        for ( const Outline& part : parts )
        {
            if ( part.points().empty() )
                continue;
            const Outline::Bounds& bounds = part.bounds();
            // Points whose x, in 1/65536 of a pixel, would not fit the painter's integers.
            if ( std::max({-bounds.min_x, bounds.max_x, -bounds.min_y, bounds.max_y}) >= limit )
                return false;
            min_y = std::min(min_y, bounds.min_y >> 2);
            max_y = std::max(max_y, bounds.max_y >> 2);
        }
        if ( min_y > max_y )
            return true;
        top_ = std::max(long(scan.top()), (min_y + 32) >> 6);
        bottom_ = std::min(long(scan.bottom()), (max_y - 32) >> 6);
        left_fp_ = long(scan.left()) << 16;
        right_fp_ = long(scan.right() + 1) << 16;
        if ( top_ > bottom_ )
            return true;
        for ( const Outline& part : parts )
        {
            const std::span<const FixedPoint> points = part.points();
            for ( const Outline::Contour& contour : part.contours() )
                for ( std::size_t i = contour.begin; i + 1 < contour.end; i++ )
                    if ( !add_line(points[i], points[i + 1]) )
                        return false;
        }
        std::sort(lines_.begin(), lines_.end(),
                  [](const ScanLine& a, const ScanLine& b) { return a.top < b.top; });
        lowest_so_far_.clear();
        lowest_so_far_.reserve(lines_.size());
        int lowest = std::numeric_limits<int>::min();
        for ( const ScanLine& line : lines_ )
            lowest_so_far_.push_back(lowest = std::max(lowest, line.bottom));
        return true;
    }

    /// Sorted by their first row.
    const std::vector<ScanLine>& lines() const { return lines_; }
    /// The lowest row reached by the lines up to each one.
    const std::vector<int>& lowest_so_far() const { return lowest_so_far_; }

    /// The rows scanned, empty where none is.
    int top() const { return int(top_); }
    int bottom() const { return int(bottom_); }

    std::size_t capacity() const { return lines_.capacity(); }
    void release()
    {
        lines_ = {};
        lowest_so_far_ = {};
    }

private:
    /// Points, in 1/256 of a pixel, from this far off the origin on: their x in 1/65536 of a
    /// pixel would not fit an int.
    static constexpr long limit = long(1) << 23;

    static bool fits(long long value)
    {
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    }

    void add(long x, long delta, long top, long bottom, int winding)
    {
        lines_.push_back({int(x), int(delta), int(top), int(bottom), winding});
    }

    bool add_line(FixedPoint from, FixedPoint to)
    {
        // In 1/64 of a pixel, top to bottom.
        long ax = from.x >> 2, ay = from.y >> 2, bx = to.x >> 2, by = to.y >> 2;
        int winding = 1;
        if ( ay > by )
        {
            std::swap(ax, bx);
            std::swap(ay, by);
            winding = -1;
        }
        long top = std::max(top_, (ay + 32) >> 6);
        long bottom = std::min(bottom_, (by - 32) >> 6);
        if ( top > bottom )
            return true;
        const long a_fp = 32768 + (ax << 10);
        if ( !fits(a_fp) )
            return false;
        if ( bx == ax )
        {
            add(std::clamp(a_fp, left_fp_, right_fp_), 0, top, bottom, winding);
            return true;
        }
        const double slope = double(bx - ax) / double(by - ay) * 65536.;
        if ( !(std::abs(slope) < 2147483647.) )
            return false;
        const long slope_fp = long(int(slope));
        const long long step =
            (static_cast<long long>(slope_fp) * ((top << 16) + 32768 - (ay << 10))) >> 16;
        if ( !fits(step) || !fits(a_fp + step) )
            return false;
        long x_fp = a_fp + long(step);
        bool done = false;
        if ( !clip(x_fp, top, bottom, slope_fp, left_fp_, winding, done) )
            return false;
        if ( done )
            return true;
        if ( !clip(x_fp, top, bottom, slope_fp, right_fp_, winding, done) )
            return false;
        if ( !done )
            add(x_fp, slope_fp, top, bottom, winding);
        return true;
    }

    /// Cuts a line at the left or the right edge as the painter does: the part beyond goes along
    /// the edge; done where nothing is left of the line itself. False where it would overflow.
    bool clip(long& x_fp, long& top, long& bottom, long slope_fp, long edge_fp, int winding,
              bool& done)
    {
        const bool right = edge_fp == right_fp_;
        done = false;
        if ( x_fp == edge_fp )
        {
            if ( (slope_fp > 0) ^ right )
                return true;
            add(edge_fp, 0, top, bottom, winding);
            done = true;
            return true;
        }
        const long long last = static_cast<long long>(slope_fp) * (bottom - top);
        if ( !fits(last) || !fits(x_fp + last) )
            return false;
        const long last_fp = x_fp + long(last);
        if ( last_fp == edge_fp )
        {
            if ( (slope_fp < 0) ^ right )
                return true;
            add(edge_fp, 0, top, bottom, winding);
            done = true;
            return true;
        }
        if ( (last_fp < edge_fp) ^ (x_fp < edge_fp) )
        {
            const double rows = double(edge_fp - x_fp) / (double(slope_fp) / 65536.);
            if ( !(std::abs(rows) < 2147483647.) )
                return false;
            const long delta_y = long(int(rows));
            if ( (x_fp < edge_fp) ^ right )
            {
                // The top of the line lies beyond the edge.
                const long height = (delta_y + 1) >> 16;
                const long middle = top + height;
                add(edge_fp, 0, top, middle, winding);
                if ( middle == bottom )
                {
                    done = true;
                    return true;
                }
                const long long moved = static_cast<long long>(slope_fp) * (height + 1);
                if ( !fits(moved) || !fits(x_fp + moved) )
                    return false;
                x_fp += long(moved);
                top = middle + 1;
            }
            else
            {
                // The bottom of the line lies beyond the edge.
                const long height = delta_y >> 16;
                const long middle = top + height;
                if ( middle != bottom )
                {
                    add(edge_fp, 0, middle + 1, bottom, winding);
                    bottom = middle;
                }
            }
            return true;
        }
        if ( (x_fp < edge_fp) ^ right )
        {
            add(edge_fp, 0, top, bottom, winding);
            done = true;
        }
        return true;
    }

    long top_ = 0, bottom_ = -1, left_fp_ = 0, right_fp_ = 0;
    std::vector<ScanLine> lines_;
    std::vector<int> lowest_so_far_;
};

/**
 * The crossings of a band of rows: for each pixel column, the windings of the lines that
 * cross the row's centre there (from the painter's x, rounded down to whole pixels).
 */
class CrossingBand
{
public:
    /// Columns left up to right and rows top up to top + rows - 1, on the device.
    void start(int left, int right, int top, int rows)
    {
        left_ = left;
        width_ = right - left + 2;
        top_ = top;
        rows_ = rows;
        const std::size_t cells = std::size_t(width_) * std::size_t(rows);
        if ( windings_.size() < cells )
            windings_.assign(cells, 0);
        touched_.start(width_, rows);
    }

    void add(const ScanLine& line)
    {
        const long first = std::max(long(line.top), top_),
                   last = std::min(long(line.bottom), top_ + rows_ - 1);
        long long x = static_cast<long long>(line.x) +
                      static_cast<long long>(line.delta) * (first - line.top);
        for ( long row = first; row <= last; row++, x += line.delta )
        {
            const long column = std::clamp(long(x >> 16) - left_, 0L, width_ - 1);
            const std::size_t at =
                std::size_t(row - top_) * std::size_t(width_) + std::size_t(column);
            windings_[at] += line.winding;
            touched_.mark(row - top_, column);
        }
    }

    /**
     * Hands each run of pixels inside the outline under the fill rule to blend, within the
     * band's columns, in the rows of an image whose first pixel sits at origin on the device,
     * and clears the band. Crossings left of the band count at its first column, and those
     * right of it at the column after its last, so that the band's pixels come out whole.
     */
    template <bool odd_even, class Blender>
    void sweep(uchar* image_bits, qsizetype bytes_per_line, QPoint origin, Blender& blend)
    {
        const long last_column = width_ - 2;
        for ( long row = 0; row < rows_; row++ )
        {
            auto* pixels = reinterpret_cast<quint32*>(image_bits +
                                                      bytes_per_line * (top_ + row - origin.y())) +
                           (left_ - origin.x());
            int* windings = windings_.data() + std::size_t(row) * std::size_t(width_);
            int winding = 0;
            long start = 0;
            touched_.take_row(row, [&](long column) {
                const bool inside = inside_of<odd_even>(winding);
                winding += std::exchange(windings[column], 0);
                if ( inside == inside_of<odd_even>(winding) )
                    return;
                if ( !inside )
                    start = column;
                else
                    blend.run(pixels + start, int(std::min(column, last_column + 1) - start), 255);
            });
        }
    }

private:
    template <bool odd_even>
    static bool inside_of(int winding)
    {
        return odd_even ? (winding & 1) != 0 : winding != 0;
    }

    long left_ = 0, width_ = 0, top_ = 0, rows_ = 0;
    std::vector<int> windings_;
    TouchedColumns touched_;
};

} // namespace kelvane::model::raster

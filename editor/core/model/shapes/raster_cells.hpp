#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <bit>
#include <tuple>
#include <utility>
#include <vector>

#include <QPoint>
#include <QtGlobal>

#include "editor/core/model/shapes/raster_outline.hpp"
#include "editor/core/model/shapes/raster_touched.hpp"

namespace kelvane::model::raster {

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
        const std::size_t cells = std::size_t(width) * std::size_t(rows);
        if ( cover_.size() < cells )
        {
            // Rounded up: a fill a little wider than the last (of shapes moving frame after
            // frame) finds the cells it needs, where made again they would be new pages.
            const std::size_t room = std::bit_ceil(cells);
            cover_.assign(room, 0);
            area_.assign(room, 0);
        }
        touched_.start(width, rows);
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

        if ( dx == 0 )
            return add_vertical(from.x, row1, row2, fy1, fy2, dy < 0);

        long first = one_pixel, step = 1;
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

    /// Turns the band's cells into coverage, blends it into the rows of an image whose first
    /// pixel sits at origin on the device, up to the device column right_edge, and clears them.
    template <bool odd_even, class Blender>
    void sweep(uchar* image_bits, qsizetype bytes_per_line, QPoint origin, int right_edge,
               Blender& blend)
    {
        for ( int row = 0; row < rows_; row++ )
        {
            auto* pixels = reinterpret_cast<quint32*>(image_bits +
                                                      bytes_per_line * (top_ + row - origin.y())) +
                           (left_ - origin.x());
            const std::size_t base = std::size_t(row) * std::size_t(width_);
            long long cover = std::exchange(left_cover_[std::size_t(row)], 0);
            int next = 0; // first pixel not swept yet
            touched_.take_row(row, [&](long column) {
                const int x = int(column);
                if ( cover != 0 && x > next )
                    if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                        blend.run(pixels + next, x - next, coverage);
                cover += std::exchange(cover_[base + std::size_t(x)], 0);
                const long long area = cover * (one_pixel * 2) - std::exchange(area_[base + std::size_t(x)], 0);
                if ( int coverage = coverage_of<odd_even>(area) )
                    blend.at(pixels + x, coverage);
                next = x + 1;
            });
            // Covered up to the right edge: the rest of the outline lies beyond it.
            const int end = right_edge - int(left_);
            if ( cover != 0 && next < end )
                if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                    blend.run(pixels + next, end - next, coverage);
        }
    }

private:
    /**
     * A vertical line at x from row1 (at height fy1 within it) to row2 (at fy2), rows apart:
     * one cell a row, all in one column at the same offset. Sums do not hang on their order,
     * so only the rows within the band are visited, however tall the line.
     */
    void add_vertical(long x, long row1, long row2, long fy1, long fy2, bool up)
    {
        const long column = (x >> pixel_bits) - left_;
        if ( column >= width_ )
            return;
        const long two_fx = (x - ((x >> pixel_bits) << pixel_bits)) << 1;
        const long first = up ? 0 : one_pixel;
        add_to_column(column, row1 - top_, two_fx, first - fy1);
        add_to_column(column, row2 - top_, two_fx, fy2 - one_pixel + first);
        const long between = first + first - one_pixel;
        const long from = std::max(std::min(row1, row2) + 1 - top_, 0L);
        const long to = std::min(std::max(row1, row2) - 1 - top_, rows_ - 1);
        if ( column < 0 )
        {
            for ( long row = from; row <= to; row++ )
                left_cover_[std::size_t(row)] += between;
            return;
        }
        for ( long row = from; row <= to; row++ )
        {
            const std::size_t index = std::size_t(row) * std::size_t(width_) + std::size_t(column);
            cover_[index] += int(between);
            area_[index] += two_fx * between;
            touched_.mark(row, column);
        }
    }

    /// add() at a cell of a column left of the band's right edge, by its row in the band.
    void add_to_column(long column, long row, long two_fx, long cover)
    {
        if ( row < 0 || row >= rows_ )
            return;
        if ( column < 0 )
        {
            left_cover_[std::size_t(row)] += cover;
            return;
        }
        const std::size_t index = std::size_t(row) * std::size_t(width_) + std::size_t(column);
        cover_[index] += int(cover);
        area_[index] += two_fx * cover;
        touched_.mark(row, column);
    }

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
        touched_.mark(cell_row_, cell_column_);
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
    long left_ = 0, width_ = 0, top_ = 0, rows_ = 0;
    long cell_column_ = 0, cell_row_ = 0;
    std::vector<int> cover_;
    std::vector<long long> area_;
    std::vector<long long> left_cover_;
    TouchedColumns touched_;
};

} // namespace kelvane::model::raster

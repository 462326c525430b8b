#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <bit>
#include <tuple>
#include <utility>
#include <vector>

#include <QPoint>
#include <QtGlobal>

#include "editor/core/model/rasterizer/raster_outline.hpp"
#include "editor/core/model/rasterizer/raster_touched.hpp"

namespace kelvane::model::raster {

/// A pixel's coverage (0-255) from the area the outline covers in it, under the fill rule.
template <bool odd_even>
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
    FloorSteps(long share, long divisor, long first_remainder)
        : divisor_(divisor), carried_(first_remainder - divisor)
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
        if ( cells_.size() < cells )
        {
            // Rounded up: a fill a little wider than the last (of shapes moving frame after
            // frame) finds the cells it needs, where made again they would be new pages.
            cells_.assign(std::bit_ceil(cells), Cell{});
        }
        touched_.start(width, rows);
        if ( left_cover_.size() < std::size_t(rows) )
            left_cover_.assign(std::size_t(rows), 0);
    }

    void add_line(FixedPoint from, FixedPoint to)
    {
        if ( from.x == to.x )
            return add_vertical(from.x, from.y, to.y);
        // A level line crosses no height, and so leaves nothing in any cell.
        if ( from.y == to.y )
            return;
        long row1 = from.y >> pixel_bits, row2 = to.y >> pixel_bits;
        if ( std::min(row1, row2) >= top_ + rows_ || std::max(row1, row2) < top_ )
            return;
        // Right of the band a line's cells count for no pixel of it.
        const long column1 = from.x >> pixel_bits, column2 = to.x >> pixel_bits;
        if ( std::min(column1, column2) >= left_ + width_ )
            return;
        // Left of the band only the heights count, each row's the same however the line
        // slants: taken as a vertical line there.
        if ( std::max(column1, column2) < left_ )
            return add_vertical(from.x, from.y, to.y);
        const long fy1 = from.y - (row1 << pixel_bits), fy2 = to.y - (row2 << pixel_bits);
        long dx = to.x - from.x, dy = to.y - from.y;
        set_cell(column1, row1);
        if ( row1 == row2 )
        {
            render_scanline(row1, from.x, fy1, to.x, fy2);
            return;
        }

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
        // Held here rather than read through the band: the blenders' vector stores may be
        // taken to change anything, the band's own members too.
        Cell* const cells = cells_.data();
        const long end = right_edge - left_;
        for ( int row = 0; row < rows_; row++ )
        {
            auto* pixels = reinterpret_cast<quint32*>(image_bits +
                                                      bytes_per_line * (top_ + row - origin.y())) +
                           (left_ - origin.x());
            Cell* const row_cells = cells + std::size_t(row) * std::size_t(width_);
            long long cover = std::exchange(left_cover_[std::size_t(row)], 0);
            long next = 0; // first pixel not swept yet
            touched_.take_row(row, [&](long x) {
                if ( cover != 0 && x > next )
                    if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                        blend.run(pixels + next, int(x - next), coverage);
                const Cell cell = std::exchange(row_cells[x], Cell{});
                cover += cell.cover;
                if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2) - cell.area) )
                    blend.at(pixels + x, coverage);
                next = x + 1;
            });
            // Covered up to the right edge: the rest of the outline lies beyond it.
            if ( cover != 0 && next < end )
                if ( int coverage = coverage_of<odd_even>(cover * (one_pixel * 2)) )
                    blend.run(pixels + next, int(end - next), coverage);
        }
    }

private:
    /// A pixel's sums: the cover a 32-bit integer, as the painter keeps it.
    struct Cell
    {
        long long area = 0;
        int cover = 0;
    };

    /**
     * A vertical line at x from height y1 to y2: one cell a row, all in one column at the same
     * offset. Sums do not hang on their order, so only the rows within the band are visited,
     * however tall the line.
     */
    void add_vertical(long x, long y1, long y2)
    {
        if ( y1 == y2 )
            return;
        const long top_y = std::min(y1, y2), bottom_y = std::max(y1, y2);
        const long top = (top_y >> pixel_bits) - top_, bottom = (bottom_y >> pixel_bits) - top_;
        const long column = (x >> pixel_bits) - left_;
        // The heights crossed in the top row, the bottom row and each row between, going
        // down; going up they count against.
        const long sign = y1 < y2 ? 1 : -1;
        const long fy_top = top_y & (one_pixel - 1), fy_bottom = bottom_y & (one_pixel - 1);
        const long top_cover = sign * (top == bottom ? fy_bottom - fy_top : one_pixel - fy_top);
        const long bottom_cover = sign * fy_bottom, between = sign * one_pixel;
        const long two_fx = (x & (one_pixel - 1)) << 1;
        // Most lines lie within the band: their rows go without a test each.
        if ( std::size_t(top) >= std::size_t(rows_) || std::size_t(bottom) >= std::size_t(rows_) ||
             std::size_t(column) >= std::size_t(width_) )
            return add_vertical_cut(column, two_fx, top, bottom, top_cover, bottom_cover, between);
        touched_.mark_rows(top, bottom, column);
        Cell* cell = cells_.data() + std::size_t(top) * std::size_t(width_) + std::size_t(column);
        const long width = width_;
        cell->cover += int(top_cover);
        cell->area += two_fx * top_cover;
        if ( bottom == top )
            return;
        const long long between_area = two_fx * between;
        for ( long rows_between = bottom - top - 1; rows_between > 0; rows_between-- )
        {
            cell += width;
            cell->cover += int(between);
            cell->area += between_area;
        }
        cell += width;
        cell->cover += int(bottom_cover);
        cell->area += two_fx * bottom_cover;
    }

    /// add_vertical() for a line that may reach past the band, by its rows and column in the
    /// band.
    void add_vertical_cut(long column, long two_fx, long top, long bottom, long top_cover,
                          long bottom_cover, long between)
    {
        if ( top >= rows_ || bottom < 0 || column >= width_ )
            return;
        const long first = std::max(top, 0L), last = std::min(bottom, rows_ - 1);
        const auto height = [&](long row) {
            return row == top ? top_cover : row == bottom ? bottom_cover : between;
        };
        if ( column < 0 )
        {
            for ( long row = first; row <= last; row++ )
                left_cover_[std::size_t(row)] += height(row);
            return;
        }
        for ( long row = first; row <= last; row++ )
        {
            Cell& cell = cells_[std::size_t(row) * std::size_t(width_) + std::size_t(column)];
            cell.cover += int(height(row));
            cell.area += two_fx * height(row);
        }
        touched_.mark_rows(first, last, column);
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
        Cell& cell =
            cells_[std::size_t(cell_row_) * std::size_t(width_) + std::size_t(cell_column_)];
        cell.cover += int(cover);
        cell.area += area;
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
    std::vector<Cell> cells_;
    std::vector<long long> left_cover_;
    TouchedColumns touched_;
};

} // namespace kelvane::model::raster

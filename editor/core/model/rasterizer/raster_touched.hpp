#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvane::model::raster {

/**
 * Which columns of each row of a band hold something, so that a sweep visits only those, left
 * to right, and leaves the band clear behind it.
 */
class TouchedColumns
{
public:
    /// A word of marks, a bit a column.
    using Word = std::uint64_t;

    /// Room for rows of width columns, all clear (a sweep clears what it visits).
    void start(long width, long rows)
    {
        words_ = (width + 63) / 64;
        const std::size_t size = std::size_t(words_) * std::size_t(rows);
        if ( bits_.size() < size )
            bits_.assign(size, 0);
    }

    void mark(long row, long column)
    {
        bits_[std::size_t(row) * std::size_t(words_) + std::size_t(column / 64)] |=
            Word(1) << (column % 64);
    }

    /// mark() for each row from first to last, in one column.
    void mark_rows(long first, long last, long column)
    {
        Word* word =
            bits_.data() + std::size_t(first) * std::size_t(words_) + std::size_t(column / 64);
        const Word bit = Word(1) << (column % 64);
        for ( long row = first; row <= last; row++, word += words_ )
            *word |= bit;
    }

    /// Calls visit(column) for each marked column of the row, left to right, clearing them.
    template <class Visit>
    void take_row(long row, Visit&& visit)
    {
        // Held here: what visit stores may be taken to change the members.
        const long count = words_;
        Word* words = bits_.data() + std::size_t(row) * std::size_t(count);
        for ( long w = 0; w < count; w++ )
        {
            Word bits = std::exchange(words[w], Word(0));
            while ( bits )
            {
                const long column = w * 64 + long(std::countr_zero(bits));
                bits &= bits - 1;
                visit(column);
            }
        }
    }

private:
    long words_ = 0;
    std::vector<Word> bits_;
};

} // namespace kelvane::model::raster

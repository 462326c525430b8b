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
    /// A word of marks: on most systems a type apart from the cells' sums (long long and int),
    /// so that marking is not taken to change the cells marked beside it.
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

    /// Marks one column row after row, from a first row down.
    class ColumnMarks
    {
    public:
        ColumnMarks(Word* word, Word bit, long stride)
            : word_(word), bit_(bit), stride_(stride)
        {}

        void mark_and_step()
        {
            *word_ |= bit_;
            word_ += stride_;
        }

    private:
        Word* word_;
        Word bit_;
        long stride_;
    };

    ColumnMarks column_marks(long first_row, long column)
    {
        return {bits_.data() + std::size_t(first_row) * std::size_t(words_) + std::size_t(column / 64),
                Word(1) << (column % 64), words_};
    }

    /// mark() for each row from first to last, in one column.
    void mark_rows(long first, long last, long column)
    {
        ColumnMarks marks = column_marks(first, column);
        for ( long row = first; row <= last; row++ )
            marks.mark_and_step();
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

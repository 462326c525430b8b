#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QPainterPath>

namespace kelvane::model {

/**
 * Joins glyph outlines into one text outline. Uniting every glyph with the growing outline
 * costs the square of the glyph count; here a glyph is united only with the pieces whose
 * bounds it meets, so ordinary text (glyphs side by side) joins in about linear time and
 * overlapping glyphs still merge into one contour. The pieces are found through a grid of
 * cells about a glyph in size, so that a glyph looks at its neighbours alone, not at every
 * piece of a long text.
 */
class GlyphOutline
{
public:
    /// Adds the outline of a glyph as the font gives it, simplified: the odd-even rule, and
    /// no edges that cross (a glyph moved or turned stays so).
    void add(const QPainterPath& glyph);
    QPainterPath path() const;

private:
    struct Piece
    {
        QPainterPath path;
        QRectF bounds;
        /// United into a later piece: left empty, its places in the grid stale.
        bool joined = false;
    };
    /// The earliest piece whose bounds meet bounds; pieces.size() when none does.
    std::size_t first_met(const QRectF& bounds) const;
    void place(std::size_t piece);
    /// Calls visit with the key of each cell the rectangle covers; false when it covers too
    /// many (or lies beyond the grid), and visit was not called.
    template <class Visit>
    bool for_each_cell(const QRectF& bounds, const Visit& visit) const;

    std::vector<Piece> pieces;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
    /// Pieces too large for the grid, which every glyph looks at.
    std::vector<std::size_t> oversized;
    double cell_size = 0;
};

} // namespace kelvane::model

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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
 *
 * A glyph that meets no other is kept as the font gave it, shared with every other place of
 * the same glyph, and moved into place only when it is read: a long line holds one copy of
 * each letter's outline, not one for each character.
 */
class GlyphOutline
{
public:
    /// Adds the outline of a glyph as the font gives it, simplified: the odd-even rule, and
    /// no edges that cross (a glyph moved or turned stays so); its origin goes to offset.
    void add(const QPainterPath& glyph, const QPointF& offset = {});
    /// Forgets what finding the pieces a glyph meets needs: no glyph is added after.
    void finish();

    /// The pieces that path() joins, each moved into place (a path of its own), in that order;
    /// visit returns false to stop, and so does this then.
    bool for_each_piece(const std::function<bool(QPainterPath)>& visit) const;
    QPainterPath path() const;
    /// What path().translated(shift).boundingRect() gives, without making the path.
    QRectF bounding_rect(const QPointF& shift) const;

private:
    /// The least and greatest coordinates of a piece's points in place.
    struct Extent
    {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;

        void include(const Extent& other)
        {
            left = std::min(left, other.left);
            top = std::min(top, other.top);
            right = std::max(right, other.right);
            bottom = std::max(bottom, other.bottom);
        }
    };
    struct Piece
    {
        /// The glyph's outline as given (placed at offset), or the pieces it was united with.
        QPainterPath path;
        QPointF offset;
        QRectF bounds;
        Extent extent;
        /// United into a later piece: left empty, its places in the grid stale.
        bool joined = false;
    };
    /// The path of a piece in place.
    static QPainterPath placed(const Piece& piece);
    struct Measure
    {
        QRectF bounds;
        Extent extent;
    };
    /// The bounds and extent of path moved by offset, as the moved path would have them.
    static Measure measure(const QPainterPath& path, const QPointF& offset);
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

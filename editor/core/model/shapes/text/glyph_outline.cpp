#include "editor/core/model/shapes/text/glyph_outline.hpp"

#include <algorithm>
#include <cmath>

namespace kelvane::model {

namespace {

/// A piece covering more cells than this goes on the list every glyph looks at.
constexpr double most_cells = 4096;
/// Cell coordinates stay well within 32 bits.
constexpr double grid_reach = 1 << 30;

} // namespace

template <class Visit>
bool GlyphOutline::for_each_cell(const QRectF& bounds, const Visit& visit) const
{
    const double left = std::floor(bounds.left() / cell_size);
    const double top = std::floor(bounds.top() / cell_size);
    const double right = std::floor(bounds.right() / cell_size);
    const double bottom = std::floor(bounds.bottom() / cell_size);
    // Comparisons that NaN fails too.
    if ( !(left >= -grid_reach && top >= -grid_reach && right <= grid_reach &&
           bottom <= grid_reach && (right - left + 1) * (bottom - top + 1) <= most_cells) )
        return false;
    for ( auto x = std::int64_t(left); x <= std::int64_t(right); x++ )
        for ( auto y = std::int64_t(top); y <= std::int64_t(bottom); y++ )
            visit(std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y));
    return true;
}

std::size_t GlyphOutline::first_met(const QRectF& bounds) const
{
    std::size_t first = pieces.size();
    const auto look_at = [&](const std::vector<std::size_t>& candidates) {
        for ( std::size_t index : candidates )
            if ( index < first && !pieces[index].joined && pieces[index].bounds.intersects(bounds) )
                first = index;
    };
    look_at(oversized);
    const bool in_grid = for_each_cell(bounds, [&](std::uint64_t cell) {
        if ( const auto found = grid.find(cell); found != grid.end() )
            look_at(found->second);
    });
    if ( !in_grid )
    {
        // Too large to look up by cell: every piece.
        for ( std::size_t index = 0; index < first; index++ )
            if ( !pieces[index].joined && pieces[index].bounds.intersects(bounds) )
                first = index;
    }
    return first;
}

void GlyphOutline::place(std::size_t piece)
{
    if ( !for_each_cell(pieces[piece].bounds,
                        [&](std::uint64_t cell) { grid[cell].push_back(piece); }) )
        oversized.push_back(piece);
}

void GlyphOutline::add(const QPainterPath& glyph)
{
    if ( glyph.isEmpty() )
        return;
    // Simplified pieces use the odd-even rule without self-intersections, so pieces that do
    // not meet can be appended to one path and still fill as their union.
    Piece merged{glyph, glyph.boundingRect()};
    if ( !(cell_size > 0) )
    {
        const double extent = std::max(merged.bounds.width(), merged.bounds.height());
        cell_size = std::isfinite(extent) && extent > 0 ? extent : 1;
    }
    // The grown piece may meet pieces it did not before.
    for ( std::size_t met = first_met(merged.bounds); met < pieces.size();
          met = first_met(merged.bounds) )
    {
        Piece& piece = pieces[met];
        merged.path = piece.path.united(merged.path);
        merged.bounds = merged.bounds.united(piece.bounds);
        piece.path = {};
        piece.joined = true;
    }
    pieces.push_back(std::move(merged));
    place(pieces.size() - 1);
}

QPainterPath GlyphOutline::path() const
{
    QPainterPath outline;
    for ( const Piece& piece : pieces )
        if ( !piece.joined )
            outline.addPath(piece.path);
    return outline;
}

} // namespace kelvane::model

#include "editor/core/model/shapes/text/glyph_outline.hpp"

namespace kelvane::model {

void GlyphOutline::add(const QPainterPath& glyph)
{
    if ( glyph.isEmpty() )
        return;
    // Simplified pieces use the odd-even rule without self-intersections, so pieces that do
    // not meet can be appended to one path and still fill as their union. The glyph comes
    // simplified, and so do the unions.
    Piece merged{glyph, glyph.boundingRect()};
    for ( std::size_t i = 0; i < pieces.size(); )
    {
        if ( pieces[i].bounds.intersects(merged.bounds) )
        {
            merged.path = pieces[i].path.united(merged.path);
            merged.bounds = merged.bounds.united(pieces[i].bounds);
            pieces[i] = std::move(pieces.back());
            pieces.pop_back();
            // The grown piece may now meet pieces already passed.
            i = 0;
            continue;
        }
        ++i;
    }
    pieces.push_back(std::move(merged));
}

QPainterPath GlyphOutline::path() const
{
    QPainterPath outline;
    for ( const Piece& piece : pieces )
        outline.addPath(piece.path);
    return outline;
}

} // namespace kelvane::model

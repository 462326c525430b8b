#pragma once

#include <vector>

#include <QPainterPath>

namespace kelvane::model {

/**
 * Joins glyph outlines into one text outline. Uniting every glyph with the growing outline
 * costs the square of the glyph count; here a glyph is united only with the pieces whose
 * bounds it meets, so ordinary text (glyphs side by side) joins in about linear time and
 * overlapping glyphs still merge into one contour.
 */
class GlyphOutline
{
public:
    /// Adds a simplified glyph outline (Font::path_for_glyph() with simplify), placed where
    /// the glyph stands; simplifying it again would only cost the time.
    void add(const QPainterPath& glyph);
    QPainterPath path() const;

private:
    struct Piece
    {
        QPainterPath path;
        QRectF bounds;
    };
    std::vector<Piece> pieces;
};

} // namespace kelvane::model

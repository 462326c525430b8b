#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>

#include "move_handle.hpp"

namespace kelvane::gui::graphics {

/**
 * The device pixels of an area that drawings later in a paint paint opaque, for a walk from
 * the last drawing back to the first: an earlier drawing all of whose pixels are covered is
 * painted over entirely and cannot show. Pixels outside the area count as covered: the area
 * holds every pixel the paint can reach.
 */
class CoveredPixels
{
public:
    explicit CoveredPixels(const QRect& area);

    /// Whether every pixel a sprite with its top-left corner at a device pixel paints is covered.
    bool covers(const QPoint& corner, const SpriteMasks& masks) const
    {
        return uncovered(corner, masks).isEmpty();
    }
    /// The smallest rectangle of a sprite's own pixels, its top-left corner at a device pixel,
    /// that holds every pixel it paints that is not covered; empty when all are. A copy of that
    /// part alone leaves the same picture once the later drawings are painted.
    QRect uncovered(const QPoint& corner, const SpriteMasks& masks) const;
    /// Whether every pixel of a rectangle of device pixels is covered.
    bool covers(const QRect& pixels) const;
    /// Covers the pixels a sprite with its top-left corner at a device pixel paints opaque.
    void cover(const QPoint& corner, const SpriteMasks& masks);
    /// Covers the pixels a sprite with its top-left corner at a device pixel paints opaque, and
    /// returns the part of it that showed before, as uncovered() would have: one pass for both.
    QRect cover_showing(const QPoint& corner, const SpriteMasks& masks);

private:
    std::uint64_t* row(int y) { return bits.data() + std::size_t(y - area.top()) * words; }
    const std::uint64_t* row(int y) const
    {
        return bits.data() + std::size_t(y - area.top()) * words;
    }

    QRect area;
    int words = 0;
    std::vector<std::uint64_t> bits;
};

} // namespace kelvane::gui::graphics

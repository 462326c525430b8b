#include "covered_pixels.hpp"

#include <algorithm>
#include <bit>

namespace kelvane::gui::graphics {

namespace {

constexpr std::uint64_t all = ~std::uint64_t(0);

/// Where a row of mask words lands on a row of the area: its first pixel at a column of the
/// area, its first word at a word of the row, shifted up by so many bits.
struct Placement
{
    int word;
    int shift;

    explicit Placement(int column)
        // Floored, as columns left of the area are negative.
        : word(column >= 0 ? column / 64 : -((63 - column) / 64)), shift(column - 64 * word)
    {}
};

/**
 * The part of a sprite, its top-left corner at a device pixel, that still shows over the bits
 * of an area's rows, as uncovered() answers it; with cover, its opaque pixels are then covered,
 * each row's after its test, as they are not under the sprite itself.
 */
template <bool cover, class Bits>
QRect show_sprite(Bits* bits, int words, const QRect& area, const QPoint& corner,
                  const SpriteMasks& masks)
{
    const int rows = masks.words ? int(masks.painted.size() / masks.words) : 0;
    const Placement at(corner.x() - area.left());
    const auto inside = [words](int word) { return word >= 0 && word < words; };
    // Only the sprite's rows that lie on the area's rows are tested and covered.
    const int first = std::max(0, area.top() - corner.y());
    const int last = std::min(rows - 1, area.bottom() - corner.y());
    // The shown pixels of each column of words, gathered over the rows: their outermost
    // bits are the part's left and right edges.
    constexpr int gathered = 4;
    std::uint64_t columns[gathered] = {};
    int left = 64 * masks.words, right = -1, top = -1, bottom = -1;
    for ( int r = first; r <= last; r++ )
    {
        Bits* covered = bits + std::size_t(corner.y() + r - area.top()) * words;
        const std::size_t start = std::size_t(r) * masks.words;
        bool row_shows = false;
        for ( int k = 0; k < masks.words; k++ )
        {
            const std::uint64_t painted = masks.painted[start + k];
            if ( !painted )
                continue;
            // Words off the area's row stand for pixels outside it: covered.
            const int word = at.word + k;
            const std::uint64_t low = inside(word) ? covered[word] : all;
            const std::uint64_t high = inside(word + 1) ? covered[word + 1] : all;
            const std::uint64_t under =
                at.shift ? (low >> at.shift) | (high << (64 - at.shift)) : low;
            if ( const std::uint64_t shown = painted & ~under )
            {
                row_shows = true;
                if ( k < gathered )
                    columns[k] |= shown;
                else
                {
                    left = std::min(left, 64 * k + std::countr_zero(shown));
                    right = std::max(right, 64 * k + 63 - std::countl_zero(shown));
                }
            }
            if constexpr ( cover )
            {
                const std::uint64_t opaque = masks.opaque[start + k];
                if ( inside(word) )
                    covered[word] |= opaque << at.shift;
                if ( at.shift && inside(word + 1) )
                    covered[word + 1] |= opaque >> (64 - at.shift);
            }
        }
        if ( row_shows )
        {
            if ( top < 0 )
                top = r;
            bottom = r;
        }
    }
    for ( int k = 0; k < std::min(masks.words, gathered); k++ )
        if ( columns[k] )
        {
            left = std::min(left, 64 * k + std::countr_zero(columns[k]));
            right = std::max(right, 64 * k + 63 - std::countl_zero(columns[k]));
        }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

CoveredPixels::CoveredPixels(const QRect& area)
    : area(area.isValid() ? area : QRect()),
      words(this->area.isValid() ? (this->area.width() + 63) / 64 : 0),
      bits(std::size_t(words) * std::max(0, this->area.height()), 0)
{
    // The bits past the right edge stand for pixels outside the area: covered.
    const int spare = words * 64 - this->area.width();
    if ( spare > 0 )
        for ( int y = this->area.top(); y <= this->area.bottom(); y++ )
            row(y)[words - 1] = all << (64 - spare);
}

bool CoveredPixels::covers(const QRect& pixels) const
{
    const QRect inside = pixels & area;
    if ( inside.isEmpty() )
        return true;
    const int first = inside.left() - area.left(), last = inside.right() - area.left();
    const auto row_covered = [&](int y) {
        const std::uint64_t* covered = row(y);
        for ( int word = first / 64; word <= last / 64; word++ )
        {
            const int from = std::max(first - 64 * word, 0), to = std::min(last - 64 * word, 63);
            const std::uint64_t wanted = (all >> (63 - to)) & (all << from);
            if ( (wanted & ~covered[word]) != 0 )
                return false;
        }
        return true;
    };
    // The middle row first: what shows mostly shows there, and is told at once.
    const int middle = (inside.top() + inside.bottom()) / 2;
    if ( !row_covered(middle) )
        return false;
    for ( int y = inside.top(); y <= inside.bottom(); y++ )
        if ( y != middle && !row_covered(y) )
            return false;
    return true;
}

QRect CoveredPixels::uncovered(const QPoint& corner, const SpriteMasks& masks) const
{
    return show_sprite<false>(bits.data(), words, area, corner, masks);
}

void CoveredPixels::cover(const QPoint& corner, const SpriteMasks& masks)
{
    show_sprite<true>(bits.data(), words, area, corner, masks);
}

QRect CoveredPixels::cover_showing(const QPoint& corner, const SpriteMasks& masks)
{
    return show_sprite<true>(bits.data(), words, area, corner, masks);
}

} // namespace kelvane::gui::graphics

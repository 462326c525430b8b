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

/// Calls part(word, bits) for the words of an area's row that a row of mask words lands on;
/// the words off the row are left out, and a part that answers false ends the walk.
template <class Part>
bool each_word(const std::uint64_t* mask, int mask_words, const Placement& at, int row_words,
               const Part& part)
{
    for ( int k = 0; k < mask_words; k++ )
    {
        const std::uint64_t bits = mask[k];
        if ( !bits )
            continue;
        const int word = at.word + k;
        if ( word >= 0 && word < row_words && !part(word, bits << at.shift) )
            return false;
        if ( at.shift && word + 1 >= 0 && word + 1 < row_words &&
             !part(word + 1, bits >> (64 - at.shift)) )
            return false;
    }
    return true;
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

std::uint64_t CoveredPixels::covered_bits(const std::uint64_t* row, int column) const
{
    const Placement at(column);
    const auto word = [&](int index) { return index >= 0 && index < words ? row[index] : all; };
    if ( !at.shift )
        return word(at.word);
    return (word(at.word) >> at.shift) | (word(at.word + 1) << (64 - at.shift));
}

QRect CoveredPixels::uncovered(const QPoint& corner, const SpriteMasks& masks) const
{
    const int rows = masks.words ? int(masks.painted.size() / masks.words) : 0;
    int left = 64 * masks.words, right = -1, top = -1, bottom = -1;
    for ( int r = 0; r < rows; r++ )
    {
        const int y = corner.y() + r;
        if ( y < area.top() || y > area.bottom() )
            continue;
        const std::uint64_t* covered = row(y);
        for ( int k = 0; k < masks.words; k++ )
        {
            const std::uint64_t painted = masks.painted[std::size_t(r) * masks.words + k];
            if ( !painted )
                continue;
            const std::uint64_t shown =
                painted & ~covered_bits(covered, corner.x() - area.left() + 64 * k);
            if ( !shown )
                continue;
            left = std::min(left, 64 * k + std::countr_zero(shown));
            right = std::max(right, 64 * k + 63 - std::countl_zero(shown));
            if ( top < 0 )
                top = r;
            bottom = r;
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool CoveredPixels::covers(const QRect& pixels) const
{
    const QRect inside = pixels & area;
    if ( inside.isEmpty() )
        return true;
    const int first = inside.left() - area.left(), last = inside.right() - area.left();
    for ( int y = inside.top(); y <= inside.bottom(); y++ )
    {
        const std::uint64_t* covered = row(y);
        for ( int word = first / 64; word <= last / 64; word++ )
        {
            const int from = std::max(first - 64 * word, 0), to = std::min(last - 64 * word, 63);
            const std::uint64_t wanted = (all >> (63 - to)) & (all << from);
            if ( (wanted & ~covered[word]) != 0 )
                return false;
        }
    }
    return true;
}

void CoveredPixels::cover(const QPoint& corner, const SpriteMasks& masks)
{
    const int rows = masks.words ? int(masks.opaque.size() / masks.words) : 0;
    const Placement at(corner.x() - area.left());
    for ( int r = 0; r < rows; r++ )
    {
        const int y = corner.y() + r;
        if ( y < area.top() || y > area.bottom() )
            continue;
        std::uint64_t* covered = row(y);
        each_word(masks.opaque.data() + std::size_t(r) * masks.words, masks.words, at, words,
                  [covered](int word, std::uint64_t opaque) {
                      covered[word] |= opaque;
                      return true;
                  });
    }
}

} // namespace kelvane::gui::graphics

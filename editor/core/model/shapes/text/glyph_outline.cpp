#include "editor/core/model/shapes/text/glyph_outline.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include <QCryptographicHash>
#include <QHash>

namespace kelvane::model {

namespace {

/// A piece covering more cells than this goes on the list every glyph looks at.
constexpr double most_cells = 4096;
/// Cell coordinates stay well within 32 bits.
constexpr double grid_reach = 1 << 30;
/// Unions kept for the texts to come; past it they are made again.
constexpr qsizetype max_unions = 4096;

void add_to_digest(QCryptographicHash& digest, const QPainterPath& path)
{
    const int rule = path.fillRule();
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&rule), sizeof(rule)));
    for ( int i = 0; i < path.elementCount(); i++ )
    {
        const QPainterPath::Element& element = path.elementAt(i);
        const double point[3] = {element.x, element.y, double(element.type)};
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(point), sizeof(point)));
    }
    const double end = -1;
    digest.addData(QByteArrayView(reinterpret_cast<const char*>(&end), sizeof(end)));
}

/**
 * first united with second. Texts of one face and size that start alike (labels, the ticks
 * of a chart) lay out the same glyphs at the same places about their origins and unite the
 * same pieces: each union is made once and its path shared, found by a digest of both paths.
 */
QPainterPath shared_union(const QPainterPath& first, const QPainterPath& second)
{
    static std::mutex mutex;
    static QHash<QByteArray, QPainterPath> unions;
    QCryptographicHash digest(QCryptographicHash::Blake2b_256);
    add_to_digest(digest, first);
    add_to_digest(digest, second);
    const QByteArray key = digest.result();
    {
        const std::lock_guard lock(mutex);
        const auto found = unions.constFind(key);
        if ( found != unions.constEnd() )
            return *found;
    }
    QPainterPath united = first.united(second);
    const std::lock_guard lock(mutex);
    if ( unions.size() >= max_unions )
        unions.clear();
    return *unions.insert(key, std::move(united));
}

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

QPainterPath GlyphOutline::placed(const Piece& piece)
{
    QPainterPath path = piece.path;
    path.translate(piece.offset);
    return path;
}

GlyphOutline::Measure GlyphOutline::measure(const QPainterPath& path, const QPointF& offset)
{
    // Bounds worked out once on a shared path, so that threads reading it later only read.
    const QRectF own = path.boundingRect();
    (void)path.controlPointRect();
    bool straight = true;
    Extent extent;
    for ( int i = 0; i < path.elementCount() && straight; i++ )
    {
        const QPainterPath::Element& element = path.elementAt(i);
        straight = element.type != QPainterPath::CurveToElement;
        const Extent point{element.x, element.y, element.x, element.y};
        if ( i == 0 )
            extent = point;
        else
            extent.include(point);
    }
    if ( !straight )
    {
        // Curves reach between their points: the bounds the moved path has.
        const QRectF bounds = offset.isNull() ? own : path.translated(offset).boundingRect();
        return {bounds, {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()}};
    }
    // Rounding keeps order, so the least coordinate moved is the least one moved, and the
    // bounds come out as those of the moved path to the last bit.
    extent = {extent.left + offset.x(), extent.top + offset.y(), extent.right + offset.x(),
              extent.bottom + offset.y()};
    return {QRectF(extent.left, extent.top, extent.right - extent.left, extent.bottom - extent.top),
            extent};
}

void GlyphOutline::add(const QPainterPath& glyph, const QPointF& offset)
{
    if ( glyph.isEmpty() )
        return;
    // Simplified pieces use the odd-even rule without self-intersections, so pieces that do
    // not meet can be appended to one path and still fill as their union.
    const Measure measured = measure(glyph, offset);
    Piece merged{glyph, offset, measured.bounds, measured.extent};
    if ( !(cell_size > 0) )
    {
        const double extent = std::max(merged.bounds.width(), merged.bounds.height());
        cell_size = std::isfinite(extent) && extent > 0 ? extent : 1;
    }
    bool grown = false;
    // The grown piece may meet pieces it did not before.
    for ( std::size_t met = first_met(merged.bounds); met < pieces.size();
          met = first_met(merged.bounds) )
    {
        Piece& piece = pieces[met];
        merged.path = shared_union(placed(piece), placed(merged));
        merged.offset = {};
        merged.bounds = merged.bounds.united(piece.bounds);
        piece.path = {};
        piece.joined = true;
        grown = true;
    }
    if ( grown )
        merged.extent = measure(merged.path, {}).extent;
    pieces.push_back(std::move(merged));
    place(pieces.size() - 1);
}

void GlyphOutline::finish()
{
    grid = {};
    oversized = {};
}

bool GlyphOutline::for_each_piece(const std::function<bool(QPainterPath)>& visit) const
{
    for ( const Piece& piece : pieces )
        if ( !piece.joined && !visit(placed(piece)) )
            return false;
    return true;
}

QPainterPath GlyphOutline::path() const
{
    QPainterPath outline;
    for_each_piece([&](QPainterPath piece) {
        outline.addPath(piece);
        return true;
    });
    return outline;
}

QRectF GlyphOutline::bounding_rect(const QPointF& shift) const
{
    std::optional<Extent> whole;
    for ( const Piece& piece : pieces )
    {
        if ( piece.joined )
            continue;
        if ( whole )
            whole->include(piece.extent);
        else
            whole = piece.extent;
    }
    if ( !whole )
        return {};
    const double left = whole->left + shift.x(), top = whole->top + shift.y();
    return QRectF(left, top, whole->right + shift.x() - left, whole->bottom + shift.y() - top);
}

} // namespace kelvane::model

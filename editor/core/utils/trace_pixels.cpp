/*
 * Splits an image into rectangles of one colour in a single scan from top to bottom. Within a row,
 * equal neighbours widen the current rectangle. Between rows, maps from a rectangle's left column
 * to its position in the list let a new row find what ended just above and make that taller
 * instead. At the end the list is grouped by colour.
 */
#include "editor/core/utils/trace_pixels.hpp"

#include <optional>

namespace kelvane::utils::trace {

namespace {

/// Rectangles are referred to by their position in the list, which stays valid as it grows.
class PixelTracer
{
public:
    explicit PixelTracer(const QImage& image) : image(image) {}

    PixelRectMap run()
    {
        for ( int y = 0; y < image.height(); y++ )
            scan_row(y);

        PixelRectMap result;
        for ( const PixelRect& rect : rects )
            result[rect.color].push_back(rect.rect);
        return result;
    }

private:
    void scan_row(int y)
    {
        const uchar* pixel = image.constScanLine(y);
        current.reset();
        // Zero can stand for no colour, because a pixel that is not skipped has a nonzero alpha
        // byte and so never packs to 0.
        previous_color = 0;
        for ( int x = 0; x < image.width(); x++, pixel += 4 )
        {
            if ( pixel[3] == 0 )
            {
                current.reset();
                previous_color = 0;
                continue;
            }
            QRgb color =
                QRgb(pixel[3]) << 24 | QRgb(pixel[0]) << 16 | QRgb(pixel[1]) << 8 | QRgb(pixel[2]);
            // Growing a one-pixel column comes before starting a run: with one red pixel above the
            // left of two, the left one makes the column 1 by 2 and the right one starts a new
            // rectangle.
            if ( color != previous_color && extend_column_above(x, color) )
            {
                current.reset();
                previous_color = 0;
            }
            else if ( color == previous_color )
            {
                // A match with previous_color implies that current is set, since the two are reset
                // together.
                rects[*current].rect.setWidth(rects[*current].rect.width() + 1);
            }
            else
            {
                finish_current();
                current = rects.size();
                rects.push_back({QRectF(x, y, 1, 1), color});
                current_row[x] = *current;
                previous_color = color;
            }
        }
        finish_current();
        // Only rectangles that reach the row just scanned are carried over, so a gap ends a
        // column. clear() brings the moved-from map to a known state.
        previous_row = std::move(current_row);
        current_row.clear();
    }

    /// A one-pixel-wide rectangle of this colour ending just above grows by one row.
    bool extend_column_above(int x, QRgb color)
    {
        auto it = previous_row.find(x);
        if ( it == previous_row.end() )
            return false;
        PixelRect& above = rects[it->second];
        if ( above.color != color || above.rect.width() != 1 )
            return false;
        above.rect.setHeight(above.rect.height() + 1);
        current_row[x] = it->second;
        return true;
    }

    /// Merges the current run into the rectangle above it when both have the same extent.
    void finish_current()
    {
        if ( !current )
            return;
        std::size_t index = *current;
        current.reset();
        const PixelRect& run = rects[index];
        int x = int(run.rect.x());
        auto it = previous_row.find(x);
        if ( it == previous_row.end() )
            return;
        PixelRect& above = rects[it->second];
        if ( above.color != run.color || above.rect.width() != run.rect.width() )
            return;
        above.rect.setHeight(above.rect.height() + 1);
        // Replaces the run's own position, which is about to be removed from the list.
        current_row[x] = it->second;
        // The run is always the last rectangle created
        rects.pop_back();
    }

    QImage image;
    std::vector<PixelRect> rects;
    std::map<int, std::size_t> previous_row;
    std::map<int, std::size_t> current_row;
    std::optional<std::size_t> current;
    QRgb previous_color = 0;
};

} // namespace

PixelRectMap trace_pixels(QImage image)
{
    if ( image.format() != QImage::Format_RGBA8888 )
        image = image.convertToFormat(QImage::Format_RGBA8888);
    if ( image.height() == 0 )
        return {};
    return PixelTracer(image).run();
}

} // namespace kelvane::utils::trace

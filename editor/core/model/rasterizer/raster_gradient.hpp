#pragma once

// Parts of the direct fill (path_rasterizer.cpp), the only file that includes them.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include "editor/core/model/rasterizer/raster_pixels.hpp"

namespace kelvane::model::raster {

/*
 * A linear gradient as the painter's raster engine paints it. The painter looks each pixel's
 * colour up in a table of 1024 premultiplied colours; the position along the gradient is
 * worked out in floating point where a run of pixels starts and then stepped in fixed point
 * (1/256 of an entry) from pixel to pixel, so a pixel's colour hangs on where its run began.
 * Runs start where the painter's spans do: its rasterizer hands over spans in batches, the
 * blend splits a batch into parts for its thread pool, and a part fetches the colours of
 * adjacent spans together, at most a buffer at a time. All of that is followed here.
 */

/// Entries of the painter's colour table.
constexpr int gradient_table_size = 1024;
/// Fixed point of the painter's stepping: bits below an entry, and the largest position.
constexpr int gradient_fixed_bits = 8;
constexpr int gradient_fixed_one = 1 << gradient_fixed_bits;
constexpr int gradient_fixed_max = std::numeric_limits<int>::max() >> (gradient_fixed_bits + 1);
/// Spans the painter's rasterizer gathers before it blends them.
constexpr int painter_span_batch = 256;
/// Pixels the painter's blend fetches at once.
constexpr int painter_fetch_buffer = 2048;

/// Where a pixel falls along a linear gradient, and which colour that gives.
struct LinearGradientGeometry
{
    // The device-to-gradient transform, as the painter sets it up for the brush.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    bool scale_only = true;
    // The gradient's direction over its squared length, and its offset.
    double along_x = 0, along_y = 0, offset = 0;
    bool degenerate = true;
    bool vertical = false;
    QGradient::Spread spread = QGradient::PadSpread;

    static LinearGradientGeometry of(const QLinearGradient& gradient, const QTransform& device)
    {
        LinearGradientGeometry g;
        const double start_x = gradient.start().x(), start_y = gradient.start().y();
        double lx = gradient.finalStop().x() - start_x, ly = gradient.finalStop().y() - start_y;
        const double length = lx * lx + ly * ly;
        g.degenerate = length == 0;
        if ( !g.degenerate )
        {
            lx /= length;
            ly /= length;
            g.offset = -lx * start_x - ly * start_y;
        }
        g.along_x = lx;
        g.along_y = ly;
        g.spread = gradient.spread();
        if ( device.type() <= QTransform::TxTranslate )
        {
            // The painter takes a translation apart without inverting it.
            g.dx = -device.dx();
            g.dy = -device.dy();
            g.scale_only = true;
        }
        else
        {
            // Moved by a 65536th of a pixel first, as the painter does for its rounding.
            QTransform delta;
            delta.translate(1.0 / 65536, 1.0 / 65536);
            const QTransform inverse = (delta * device).inverted();
            g.m11 = inverse.m11();
            g.m12 = inverse.m12();
            g.m21 = inverse.m21();
            g.m22 = inverse.m22();
            g.dx = inverse.dx();
            g.dy = inverse.dy();
            g.scale_only = inverse.type() <= QTransform::TxScale;
        }
        g.vertical = g.scale_only && gradient.finalStop().x() == start_x;
        return g;
    }

    int clamp(int index) const
    {
        if ( index >= 0 && index < gradient_table_size )
            return index;
        if ( spread == QGradient::RepeatSpread )
        {
            index %= gradient_table_size;
            return index < 0 ? gradient_table_size + index : index;
        }
        if ( spread == QGradient::ReflectSpread )
        {
            constexpr int limit = gradient_table_size * 2;
            index %= limit;
            index = index < 0 ? limit + index : index;
            return index >= gradient_table_size ? limit - 1 - index : index;
        }
        return index < 0 ? 0 : gradient_table_size - 1;
    }

    int entry_fixed(int fixed) const
    {
        return clamp((fixed + gradient_fixed_one / 2) >> gradient_fixed_bits);
    }

    int entry_at(double position) const
    {
        return clamp(int(position * (gradient_table_size - 1) + 0.5));
    }

    /// The entries of length pixels from (x, y) on, fetched as one run.
    void fetch(int* entries, int x, int y, int length) const
    {
        double t = 0, step = 0;
        if ( !degenerate )
        {
            const double rx = m21 * (y + 0.5) + m11 * (x + 0.5) + dx;
            const double ry = m22 * (y + 0.5) + m12 * (x + 0.5) + dy;
            t = (along_x * rx + along_y * ry + offset) * (gradient_table_size - 1);
            step = (along_x * m11 + along_y * m12) * (gradient_table_size - 1);
        }
        if ( step > -1e-5 && step < 1e-5 )
        {
            std::fill_n(entries, length,
                        std::abs(t) < gradient_fixed_max ? entry_fixed(int(t * gradient_fixed_one))
                                                         : entry_at(t / gradient_table_size));
            return;
        }
        if ( std::abs(t) < gradient_fixed_max && std::abs(step) < gradient_fixed_max &&
             std::abs(t + step * length) < gradient_fixed_max )
        {
            int fixed = int(t * gradient_fixed_one);
            const int fixed_step = int(step * gradient_fixed_one);
            for ( int i = 0; i < length; i++, fixed += fixed_step )
                entries[i] = entry_fixed(fixed);
            return;
        }
        // Far out the painter steps in floating point, and scales the position once more
        // than it should: kept, for its pixels.
        for ( int i = 0; i < length; i++, t += step )
            entries[i] = entry_at(t / gradient_table_size);
    }

    /// The entry of a row, for a vertical gradient, which the painter fetches once a span.
    int row_entry(int y) const
    {
        constexpr int last = gradient_table_size - 1;
        const int row_step = int((along_y * m22 * last) * gradient_fixed_one);
        const int row_offset =
            int((along_y * (m22 * 0.5 + dy) + offset) * last * gradient_fixed_one);
        return entry_fixed(row_step * y + row_offset);
    }
};

/// The painter's colour table for a gradient's stops at an opacity, read from the painter.
class GradientTable
{
public:
    /// The table, or null where the painter's could not be read whole.
    static std::shared_ptr<const GradientTable> of(const QGradient& gradient, double opacity)
    {
        struct Known
        {
            QGradientStops stops;
            QGradient::InterpolationMode mode = QGradient::ColorInterpolation;
            double opacity = -1;
            std::shared_ptr<const GradientTable> table;
        };
        thread_local std::array<Known, 16> known;
        thread_local std::size_t next = 0;
        const QGradientStops stops = gradient.stops();
        for ( const Known& entry : known )
            if ( entry.table && entry.opacity == opacity &&
                 entry.mode == gradient.interpolationMode() && entry.stops == stops )
                return entry.table;
        auto table = read(stops, gradient.interpolationMode(), opacity);
        if ( table )
            known[next++ % known.size()] = {stops, gradient.interpolationMode(), opacity, table};
        return table;
    }

    const quint32* colors() const { return colors_.data(); }
    /// Whether every colour came out opaque.
    bool opaque() const { return opaque_; }

private:
    /// A gradient a table long across a row, painted over nothing: each pixel is the entry
    /// the painter fetched for it, which the same fetch here tells.
    static std::shared_ptr<const GradientTable>
    read(const QGradientStops& stops, QGradient::InterpolationMode mode, double opacity)
    {
        constexpr int width = gradient_table_size + 16;
        QImage row(width, 1, QImage::Format_ARGB32_Premultiplied);
        row.fill(0u);
        QLinearGradient gradient(0, 0, gradient_table_size, 0);
        gradient.setStops(stops);
        gradient.setInterpolationMode(mode);
        {
            QPainter painter(&row);
            painter.setOpacity(opacity);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(0, 0, width, 1), gradient);
        }
        const LinearGradientGeometry geometry = LinearGradientGeometry::of(gradient, QTransform());
        std::array<int, width> entries;
        geometry.fetch(entries.data(), 0, 0, width);
        auto table = std::make_shared<GradientTable>();
        std::array<bool, gradient_table_size> read{};
        const auto* pixels = reinterpret_cast<const quint32*>(row.constBits());
        for ( int x = 0; x < width; x++ )
        {
            table->colors_[std::size_t(entries[std::size_t(x)])] = pixels[x];
            read[std::size_t(entries[std::size_t(x)])] = true;
        }
        if ( std::find(read.begin(), read.end(), false) != read.end() )
            return nullptr;
        table->opaque_ = std::all_of(table->colors_.begin(), table->colors_.end(),
                                     [](quint32 color) { return qAlpha(color) == 255; });
        return table;
    }

    std::array<quint32, gradient_table_size> colors_{};
    bool opaque_ = false;
};

/// One gradient fill's source: where pixels fall and the colours they get.
struct GradientPaint
{
    LinearGradientGeometry geometry;
    std::shared_ptr<const GradientTable> table;
    /// Whether the painter would hand parts of its span batches to its thread pool.
    bool parts_on_pool = true;
    /// Whether every colour is opaque, at full opacity: the painter then blends runs as a
    /// source over the pixels (though not the rows of a vertical gradient).
    bool opaque = false;
};

/// Source over with a coverage, as the painter blends a fetched colour.
inline quint32 gradient_over(quint32 dest, quint32 source, int coverage)
{
    if ( coverage != 255 )
        source = byte_mul(source, quint32(coverage));
    else if ( source >= 0xff000000u )
        return source;
    return source + byte_mul(dest, 255 - qAlpha(source));
}

/// The source laid over the pixel with a coverage, as the painter blends an opaque run.
inline quint32 gradient_source(quint32 dest, quint32 source, int coverage)
{
    if ( coverage == 255 )
        return source;
    const quint32 rest = 255 - quint32(coverage);
    quint32 t = (source & 0xff00ff) * quint32(coverage) + (dest & 0xff00ff) * rest;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    quint32 x = ((source >> 8) & 0xff00ff) * quint32(coverage) + ((dest >> 8) & 0xff00ff) * rest;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

/**
 * Blends a gradient into image rows: takes the runs and single pixels the sweep gives, left
 * to right and top to bottom, joins them into spans as the painter's rasterizer does, and
 * blends each batch as the painter would.
 */
template <class Pixels>
class GradientBlender
{
public:
    GradientBlender(const GradientPaint& paint, uchar* image_bits, qsizetype bytes_per_line,
                    const ClipCoverage* clip)
        : paint_(paint), bits_(image_bits), bytes_per_line_(bytes_per_line), clip_(clip),
          row_begin_(image_bits)
    {
        spans_.reserve(painter_span_batch);
    }

    void run(quint32* pixels, int count, int coverage) { add(pixels, count, coverage); }
    void at(quint32* pixel, int coverage) { add(pixel, 1, coverage); }

    /// Blends the spans still gathered, cut by the clip as the painter cuts them: by a
    /// rectangle in place, by any other clip into new spans (whose coverage is both
    /// coverages taken together) handed on a batch at a time, each batch cut in parts.
    void finish()
    {
        if ( !clip_ )
        {
            blend_batch(spans_);
        }
        else if ( clip_->rectangle )
        {
            // A rectangle cuts each part of the batch, after the batch is cut in parts.
            const QRect& rect = clip_->area;
            for_each_part(int(spans_.size()), [&](int first, int last) {
                clipped_.clear();
                for ( int i = first; i < last; i++ )
                {
                    const Span& span = spans_[std::size_t(i)];
                    const int x = std::max(span.x, rect.left());
                    const int end = std::min(span.x + span.length, rect.right() + 1);
                    if ( span.y >= rect.top() && span.y <= rect.bottom() && end > x )
                        clipped_.push_back({x, span.y, end - x, span.coverage});
                }
                blend_part(clipped_, 0, int(clipped_.size()));
            });
        }
        else
        {
            clipped_.clear();
            for ( const Span& span : spans_ )
            {
                for ( const ClipCoverage::Run& run : clip_->runs(span.y) )
                {
                    const int x = std::max(span.x, run.x);
                    const int end = std::min(span.x + span.length, run.x + run.length);
                    if ( end <= x )
                        continue;
                    clipped_.push_back({x, span.y, end - x, div_255(span.coverage * run.coverage)});
                    if ( int(clipped_.size()) == painter_span_batch )
                    {
                        blend_batch(clipped_);
                        clipped_.clear();
                    }
                }
            }
            if ( !clipped_.empty() )
                blend_batch(clipped_);
        }
        spans_.clear();
    }

private:
    struct Span
    {
        int x, y, length, coverage;
    };

    void add(quint32* pixels, int count, int coverage)
    {
        // The sweep goes row by row: the row is worked out again only when it changes.
        const auto* at = reinterpret_cast<const uchar*>(pixels);
        if ( at < row_begin_ || at >= row_begin_ + bytes_per_line_ )
        {
            row_ = int((at - bits_) / bytes_per_line_);
            row_begin_ = bits_ + qsizetype(row_) * bytes_per_line_;
        }
        const int y = row_, x = int((at - row_begin_) / 4);
        if ( !spans_.empty() )
        {
            Span& last = spans_.back();
            if ( last.y == y && last.x + last.length == x && last.coverage == coverage )
            {
                last.length += count;
                return;
            }
            if ( int(spans_.size()) >= painter_span_batch )
                finish();
        }
        spans_.push_back({x, y, count, coverage});
    }

    /// The batch cut as the painter cuts it for its pool (in parts of about 64 spans, when
    /// there are two or more of them), each part blended apart.
    void blend_batch(const std::vector<Span>& spans)
    {
        for_each_part(int(spans.size()),
                      [&](int first, int last) { blend_part(spans, first, last); });
    }

    /// Has part(first, last) done for the parts a batch of count spans is cut in.
    template <class Part>
    void for_each_part(int count, const Part& part) const
    {
        const int parts = (count + 32) / 64;
        if ( parts < 2 || !paint_.parts_on_pool )
            return part(0, count);
        for ( int i = 0, first = 0; i < parts; i++ )
        {
            const int length = (count - first) / (parts - i);
            part(first, first + length);
            first += length;
        }
    }

    void blend_part(const std::vector<Span>& spans, int first, int last)
    {
        const quint32* const table = paint_.table->colors();
        int s = first;
        while ( s < last )
        {
            const int y = spans[std::size_t(s)].y;
            quint32* line = reinterpret_cast<quint32*>(bits_ + bytes_per_line_ * y);
            if ( paint_.geometry.vertical )
            {
                // The painter takes one colour a row, span by span.
                const quint32 color = table[paint_.geometry.row_entry(y)];
                const Span& span = spans[std::size_t(s++)];
                quint32* pixels = line + span.x;
                if ( span.coverage == 255 && qAlpha(color) == 255 )
                    std::fill_n(pixels, span.length, Pixels::store(color));
                else
                    for ( int i = 0; i < span.length; i++ )
                        pixels[i] = Pixels::store(
                            gradient_over(Pixels::load(pixels[i]), color, span.coverage));
                continue;
            }
            // Adjacent spans are fetched together, a buffer at a time; for an opaque source the
            // painter keeps the spans it covers wholly apart from the others.
            int end = s + 1;
            int right = spans[std::size_t(s)].x + spans[std::size_t(s)].length;
            const auto reads_pixels = [&](int span) {
                return !paint_.opaque || spans[std::size_t(span)].coverage < 255;
            };
            while ( end < last && spans[std::size_t(end)].y == y &&
                    spans[std::size_t(end)].x == right && reads_pixels(end) == reads_pixels(s) )
                right += spans[std::size_t(end++)].length;
            int covering = s;
            for ( int from = spans[std::size_t(s)].x; from < right; from += painter_fetch_buffer )
            {
                const int length = std::min(painter_fetch_buffer, right - from);
                paint_.geometry.fetch(entries_.data(), from, y, length);
                // The fetched run, span by span: each of one coverage.
                for ( int x = from; x < from + length; covering++ )
                {
                    const Span& span = spans[std::size_t(covering)];
                    const int stop = std::min(span.x + span.length, from + length);
                    blend_run(line + x, entries_.data() + (x - from), stop - x, span.coverage);
                    x = stop;
                    if ( stop != span.x + span.length )
                        break;
                }
            }
            s = end;
        }
    }

    /// Blends count fetched entries over the pixels at one coverage.
    void blend_run(quint32* pixels, const int* entries, int count, int coverage) const
    {
        const quint32* const table = paint_.table->colors();
        if ( paint_.opaque && coverage == 255 )
        {
            for ( int i = 0; i < count; i++ )
                pixels[i] = Pixels::store(table[entries[i]]);
        }
        else if ( paint_.opaque )
        {
            for ( int i = 0; i < count; i++ )
                pixels[i] = Pixels::store(
                    gradient_source(Pixels::load(pixels[i]), table[entries[i]], coverage));
        }
        else
        {
            for ( int i = 0; i < count; i++ )
                pixels[i] = Pixels::store(
                    gradient_over(Pixels::load(pixels[i]), table[entries[i]], coverage));
        }
    }

    const GradientPaint& paint_;
    uchar* bits_;
    qsizetype bytes_per_line_;
    const ClipCoverage* clip_;
    /// The row last added to, and where it begins.
    int row_ = 0;
    const uchar* row_begin_;
    std::vector<Span> spans_;
    /// The spans of a batch cut by the clip.
    std::vector<Span> clipped_;
    std::array<int, painter_fetch_buffer> entries_;
};

} // namespace kelvane::model::raster

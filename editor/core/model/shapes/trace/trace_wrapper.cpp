#include "editor/core/model/shapes/trace/trace_wrapper.hpp"

#include <algorithm>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/utils/quantize.hpp"

namespace kelvane::utils::trace {

namespace {

/// Results carry opaque colours whatever the alpha of the value they come from.
QColor opaque(QRgb color)
{
    return QColor(qRed(color), qGreen(color), qBlue(color));
}

} // namespace

class TraceWrapper::Private
{
public:
    QImage image;
    TraceOptions options;
    std::vector<QRgb> eem_colors;
    model::Composition* composition = nullptr;
    model::Document* document = nullptr;
    QString name;
};

TraceWrapper::TraceWrapper(model::Composition* composition, const QImage& image, const QString& name)
    : d(std::make_unique<Private>())
{
    d->image = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    d->composition = composition;
    d->document = composition ? composition->document() : nullptr;
    d->name = name;
}

TraceWrapper::~TraceWrapper() = default;

QSize TraceWrapper::size() const
{
    return d->image.size();
}

const QImage& TraceWrapper::image() const
{
    return d->image;
}

TraceOptions& TraceWrapper::options()
{
    return d->options;
}

QString TraceWrapper::name() const
{
    return d->name;
}

model::Composition* TraceWrapper::composition() const
{
    return d->composition;
}

model::Document* TraceWrapper::document() const
{
    return d->document;
}

const std::vector<QRgb>& TraceWrapper::eem_colors()
{
    if ( d->eem_colors.empty() )
        d->eem_colors = quantize::edge_exclusion_modes(d->image, 256, 0.0005);
    return d->eem_colors;
}

TraceWrapper::Preset TraceWrapper::preset_suggestion()
{
    const int w = d->image.width();
    const int h = d->image.height();
    if ( w > 1024 || h > 1024 )
        return Complex;

    auto count = quantize::color_frequencies(d->image, 128).size();
    if ( w < 128 && h < 128 && count < 128 )
        return Pixel;

    if ( eem_colors().size() < 32 && w < 1024 && h < 1024 )
        return Flat;

    return Complex;
}

void TraceWrapper::trace_preset(Preset preset, int palette_size, std::vector<QRgb>& colors, std::vector<TraceResult>& results)
{
    d->options.set_min_area(16);
    d->options.set_smoothness(0.75);
    switch ( preset )
    {
        case Complex:
            colors = quantize::octree(d->image, palette_size);
            trace_closest(colors, results);
            break;
        case Flat:
            colors = eem_colors();
            trace_closest(colors, results);
            break;
        case Pixel:
            trace_pixel(results);
            break;
    }
}

void TraceWrapper::run_tracer(Tracer& tracer, double from, double to, math::bezier::MultiBezier& out)
{
    tracer.set_progress_range(from, to);
    tracer.trace(out);
}

void TraceWrapper::trace_mono(const QColor& color, bool inverted, int alpha_threshold, std::vector<TraceResult>& results)
{
    results.push_back({color, {}, {}});
    emit progress_max_changed(100);
    Tracer tracer(d->image, d->options);
    tracer.set_target_alpha(alpha_threshold, inverted);
    connect(&tracer, &Tracer::progress, this, [this](double value) { emit progress_changed(int(value)); });
    run_tracer(tracer, 0, 100, results.back().bezier);
}

void TraceWrapper::trace_exact(const std::vector<QRgb>& colors, int tolerance, std::vector<TraceResult>& results)
{
    results.reserve(results.size() + colors.size());
    emit progress_max_changed(100 * int(colors.size()));
    for ( std::size_t i = 0; i < colors.size(); i++ )
    {
        results.push_back({opaque(colors[i]), {}, {}});
        Tracer tracer(d->image, d->options);
        tracer.set_target_color(QColor::fromRgba(colors[i]), tolerance * tolerance);
        connect(&tracer, &Tracer::progress, this, [this](double value) { emit progress_changed(int(value)); });
        run_tracer(tracer, 100.0 * i, 100.0 * (i + 1), results.back().bezier);
    }
}

void TraceWrapper::trace_closest(const std::vector<QRgb>& colors, std::vector<TraceResult>& results)
{
    // The indexed image holds the palette entries it can tell apart, then a transparent
    // one; colours past them would select the transparent pixels, so they are left out.
    const int count = std::min(int(colors.size()), max_closest_colors);
    emit progress_max_changed(100 * count);
    if ( count == 0 )
        return;

    QImage indexed = quantize::quantize(d->image, colors);
    Tracer tracer(indexed, d->options);
    connect(&tracer, &Tracer::progress, this, [this](double value) { emit progress_changed(int(value)); });
    for ( int i = 0; i < count; i++ )
    {
        tracer.set_target_index(i);
        results.push_back({opaque(colors[i]), {}, {}});
        run_tracer(tracer, 100.0 * i, 100.0 * (i + 1), results.back().bezier);
    }
}

void TraceWrapper::trace_pixel(std::vector<TraceResult>& results)
{
    PixelRectMap rects = trace_pixels(d->image);
    for ( const auto& [color, color_rects] : rects )
        results.push_back({opaque(color), {}, color_rects});
}

} // namespace kelvane::utils::trace

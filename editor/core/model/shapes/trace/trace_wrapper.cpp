/*
 * Turns a raster image into vector shapes in two stages. The trace methods append one TraceResult
 * per colour to a vector owned by the caller, and apply() later builds model shapes from that
 * vector and pushes them as a command. The image is converted once, on construction, and the modes
 * read that copy; trace_preset only sets options, picks a palette and hands over to trace_closest
 * or trace_pixel. Vector modes go through run_tracer, which gives each colour its share of the
 * progress range.
 */
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"

#include <algorithm>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/quantize.hpp"

namespace kelvane::utils::trace {

namespace {

/// Results carry opaque colours whatever the alpha of the value they come from.
QColor opaque(QRgb color)
{
    return QColor(qRed(color), qGreen(color), qBlue(color));
}

} // namespace

// Holds the state of one job. The model pointers are not owned, so the composition, document and
// image shape must outlive the job's use of them.
class TraceWrapper::Private
{
public:
    QImage image;
    TraceOptions options;
    // Empty also means "not computed yet", so an image that yields no colours is analysed again on
    // each request.
    std::vector<QRgb> eem_colors;
    model::Composition* composition = nullptr;
    model::Document* document = nullptr;
    model::Image* image_shape = nullptr;
    QString name;

    /// Appends the fill, the stroke (when wide enough), the outlines and the rectangles of one result.
    void result_to_shapes(model::ShapeListProperty& list, const TraceResult& result,
                          double stroke_width) const
    {
        auto fill = std::make_unique<model::Fill>(document);
        fill->color.set(result.color);
        list.insert(std::move(fill), -1);

        if ( stroke_width > 0 )
        {
            auto stroke = std::make_unique<model::Stroke>(document);
            stroke->color.set(result.color);
            stroke->width.set(float(stroke_width));
            list.insert(std::move(stroke), -1);
        }

        for ( const math::bezier::Bezier& outline : result.bezier )
        {
            auto path = std::make_unique<model::Path>(document);
            path->shape.set(outline);
            path->closed.set(outline.closed());
            list.insert(std::move(path), -1);
        }

        for ( const QRectF& rect : result.rects )
        {
            auto shape = std::make_unique<model::Rect>(document);
            // The position of a rectangle shape is its centre: a pixel at (5, 3) gives position
            // (5.5, 3.5) and size 1 × 1.
            shape->position.set(rect.center());
            shape->size.set(rect.size());
            list.insert(std::move(shape), -1);
        }
    }
};

TraceWrapper::TraceWrapper(model::Composition* composition, const QImage& image,
                           const QString& name)
    : d(std::make_unique<Private>())
{
    d->image = image.format() == QImage::Format_RGBA8888
                   ? image
                   : image.convertToFormat(QImage::Format_RGBA8888);
    d->composition = composition;
    d->document = composition ? composition->document() : nullptr;
    d->name = name;
}

// A null shape, or one without a bitmap, gives a null image, for which the vector modes produce no
// outlines.
TraceWrapper::TraceWrapper(model::Image* image)
    : TraceWrapper(image ? image->owner_composition() : nullptr,
                   image && image->image.get() ? image->image.get()->pixmap().toImage() : QImage(),
                   image ? image->object_name() : QString())
{
    d->image_shape = image;
    // A shape outside any composition still supplies its document, but apply() returns null for
    // such a job.
    if ( image && !d->document )
        d->document = image->document();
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

model::Image* TraceWrapper::image_shape() const
{
    return d->image_shape;
}

const std::vector<QRgb>& TraceWrapper::eem_colors()
{
    if ( d->eem_colors.empty() )
        d->eem_colors = quantize::edge_exclusion_modes(d->image, 256, 0.0005);
    return d->eem_colors;
}

// Tests run from cheap to costly: size first, then the colour count, then the edge-exclusion
// palette, which stays cached for a later Flat trace. A side of exactly 1024 passes the first test
// but fails the last, so it ends as Complex.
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

// Overwrites the caller's minimum area and smoothness. Complex and Flat replace colors, while
// Pixel leaves it as it was; results are appended in every mode. Only Complex uses palette_size.
void TraceWrapper::trace_preset(Preset preset, int palette_size, std::vector<QRgb>& colors,
                                std::vector<TraceResult>& results)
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

// With a null image out is left untouched, so a result already added by the caller stays without
// outlines.
void TraceWrapper::run_tracer(Tracer& tracer, double from, double to,
                              math::bezier::MultiBezier& out)
{
    if ( d->image.isNull() )
        return;
    tracer.set_progress_range(from, to);
    tracer.trace(out);
}

void TraceWrapper::trace_mono(const QColor& color, bool inverted, int alpha_threshold,
                              std::vector<TraceResult>& results)
{
    // Added before tracing so that the tracer can write straight into its outlines.
    results.push_back({color, {}, {}});
    emit progress_max_changed(100);
    Tracer tracer(d->image, d->options);
    tracer.set_target_alpha(alpha_threshold, inverted);
    connect(&tracer, &Tracer::progress, this,
            [this](double value) { emit progress_changed(int(value)); });
    run_tracer(tracer, 0, 100, results.back().bezier);
}

void TraceWrapper::trace_exact(const std::vector<QRgb>& colors, int tolerance,
                               std::vector<TraceResult>& results)
{
    results.reserve(results.size() + colors.size());
    emit progress_max_changed(100 * int(colors.size()));
    for ( std::size_t i = 0; i < colors.size(); i++ )
    {
        results.push_back({opaque(colors[i]), {}, {}});
        Tracer tracer(d->image, d->options);
        // The tolerance is passed squared, 6 becoming 36. The target keeps its alpha, unlike the
        // result's colour, so alpha takes part in the match.
        tracer.set_target_color(QColor::fromRgba(colors[i]), tolerance * tolerance);
        connect(&tracer, &Tracer::progress, this,
                [this](double value) { emit progress_changed(int(value)); });
        // The colour at index 2 reports from 200 to 300, within the maximum of 100 per colour
        // announced above.
        run_tracer(tracer, 100.0 * i, 100.0 * (i + 1), results.back().bezier);
    }
}

void TraceWrapper::trace_closest(const std::vector<QRgb>& colors, std::vector<TraceResult>& results)
{
    // The indexed image holds the palette entries it can tell apart, then a transparent
    // one; colours past them would select the transparent pixels, so they are left out.
    const int count = std::min(int(colors.size()), max_closest_colors);
    // Sent before the early return, so an empty palette still announces a maximum of 0.
    emit progress_max_changed(100 * count);
    if ( count == 0 || d->image.isNull() )
        return;

    QImage indexed = quantize::quantize(d->image, colors);
    // One tracer serves all the colours, since only the target index changes; palette entry i is
    // index i of the indexed image.
    Tracer tracer(indexed, d->options);
    connect(&tracer, &Tracer::progress, this,
            [this](double value) { emit progress_changed(int(value)); });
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
    // Keys include alpha, so two pixel values that differ only in alpha give two results of the
    // same opaque colour.
    for ( const auto& [color, color_rects] : rects )
        results.push_back({opaque(color), {}, color_rects});
}

model::Group* TraceWrapper::apply(std::vector<TraceResult>& results, double stroke_width)
{
    if ( !d->composition || !d->document )
        return nullptr;

    auto group = std::make_unique<model::Group>(d->document);
    group->name.set(tr("Traced %1").arg(d->name));

    // A single result goes straight into the group, with no subgroup. An empty vector takes the
    // other branch and adds a group without shapes.
    if ( results.size() == 1 )
    {
        d->result_to_shapes(group->shapes, results.front(), stroke_width);
    }
    else
    {
        for ( const TraceResult& result : results )
        {
            auto color_group = std::make_unique<model::Group>(d->document);
            color_group->name.set(result.color.name());
            color_group->group_color.set(result.color);
            d->result_to_shapes(color_group->shapes, result, stroke_width);
            group->shapes.insert(std::move(color_group), -1);
        }
    }

    model::ShapeListProperty* list = &d->composition->shapes;
    int position = -1;
    if ( d->image_shape && d->image_shape->owner() )
    {
        // The outlines are in the image's own pixel coordinates, so the group needs the image's
        // transform to lie over it.
        group->transform->copy(d->image_shape->transform.get());
        list = d->image_shape->owner();
        position = d->image_shape->position() + 1;
    }

    // The pointer and the text are taken before the group is moved into the command, after which
    // group is null.
    model::Group* raw = group.get();
    QString text = tr("Create %1").arg(raw->object_name());
    d->document->push_command(new command::AddObject<model::ShapeElement, model::ShapeListProperty>(
        list, std::move(group), position, nullptr, text));
    return raw;
}

} // namespace kelvane::utils::trace

#include "editor/core/model/shapes/trace/trace_wrapper.hpp"

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/quantize.hpp"
#include "editor/core/utils/trace_pixels.hpp"

namespace kelvane::utils::trace {

namespace {

QColor opaque(QRgb rgb)
{
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

} // namespace

class TraceWrapper::Private
{
public:
    QImage image;
    TraceOptions options;
    std::vector<QRgb> eem_colors;
    model::Image* image_shape = nullptr;
    model::Document* document = nullptr;
    model::Composition* composition = nullptr;
    QString name;

    void set_image(const QImage& source)
    {
        image = source.format() == QImage::Format_RGBA8888 ? source : source.convertToFormat(QImage::Format_RGBA8888);
    }

    void result_to_shapes(model::ShapeListProperty& list, const TraceResult& result, double stroke_width) const
    {
        auto fill = std::make_unique<model::Fill>(document);
        fill->color.set(result.color);
        list.insert(std::move(fill));

        if ( stroke_width > 0 )
        {
            auto stroke = std::make_unique<model::Stroke>(document);
            stroke->color.set(result.color);
            stroke->width.set(float(stroke_width));
            list.insert(std::move(stroke));
        }

        for ( const math::bezier::Bezier& bezier : result.bezier )
        {
            auto path = std::make_unique<model::Path>(document);
            path->shape.set(bezier);
            path->closed.set(bezier.closed());
            list.insert(std::move(path));
        }

        for ( const QRectF& rect : result.rects )
        {
            auto shape = std::make_unique<model::Rect>(document);
            shape->position.set(rect.center());
            shape->size.set(rect.size());
            list.insert(std::move(shape));
        }
    }
};

TraceWrapper::TraceWrapper(model::Composition* composition, const QImage& image, const QString& name)
    : d(std::make_unique<Private>())
{
    d->set_image(image);
    d->composition = composition;
    d->document = composition ? composition->document() : nullptr;
    d->name = name;
}

TraceWrapper::TraceWrapper(model::Image* image)
    : d(std::make_unique<Private>())
{
    d->image_shape = image;
    d->document = image->document();
    d->composition = image->owner_composition();
    d->name = image->object_name();
    if ( image->image.get() )
        d->set_image(image->image.get()->pixmap().toImage());
    else
        d->set_image(QImage());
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

const std::vector<QRgb>& TraceWrapper::eem_colors()
{
    if ( d->eem_colors.empty() && !d->image.isNull() )
        d->eem_colors = quantize::edge_exclusion_modes(d->image, 256, 0.0005);
    return d->eem_colors;
}

TraceWrapper::Preset TraceWrapper::preset_suggestion()
{
    const int w = d->image.width(), h = d->image.height();
    if ( w > 1024 || h > 1024 )
        return Complex;
    const auto frequencies = quantize::color_frequencies(d->image, 128);
    if ( w < 128 && h < 128 && frequencies.size() < 128 )
        return Pixel;
    if ( eem_colors().size() < 32 && w < 1024 && h < 1024 )
        return Flat;
    return Complex;
}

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

void TraceWrapper::trace_mono(const QColor& color, bool inverted, int alpha_threshold, std::vector<TraceResult>& results)
{
    results.push_back({color, {}, {}});
    emit progress_max_changed(100);
    Tracer tracer(d->image, d->options);
    tracer.set_target_alpha(alpha_threshold, inverted);
    connect(&tracer, &Tracer::progress, this, [this](double value) { emit progress_changed(int(value)); });
    tracer.set_progress_range(0, 100);
    tracer.trace(results.back().bezier);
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
        tracer.set_progress_range(100.0 * i, 100.0 * (i + 1));
        tracer.trace(results.back().bezier);
    }
}

void TraceWrapper::trace_closest(const std::vector<QRgb>& colors, std::vector<TraceResult>& results)
{
    emit progress_max_changed(100 * int(colors.size()));
    // The indexed image holds 8-bit indexes: more colours could not be told apart.
    const std::size_t count = std::min<std::size_t>(colors.size(), 256);
    QImage indexed = quantize::quantize(d->image, colors);
    Tracer tracer(indexed, d->options);
    connect(&tracer, &Tracer::progress, this, [this](double value) { emit progress_changed(int(value)); });
    for ( std::size_t i = 0; i < count; i++ )
    {
        tracer.set_target_index(int(i));
        tracer.set_progress_range(100.0 * i, 100.0 * (i + 1));
        results.push_back({opaque(colors[i]), {}, {}});
        tracer.trace(results.back().bezier);
    }
}

void TraceWrapper::trace_pixel(std::vector<TraceResult>& results)
{
    PixelRectMap rects = trace_pixels(d->image);
    for ( const auto& [color, list] : rects )
        results.push_back({opaque(color), {}, list});
}

model::Group* TraceWrapper::apply(std::vector<TraceResult>& results, double stroke_width)
{
    auto group = std::make_unique<model::Group>(d->document);
    group->name.set(tr("Traced %1").arg(d->name));

    if ( results.size() == 1 )
    {
        d->result_to_shapes(group->shapes, results.front(), stroke_width);
    }
    else
    {
        for ( const TraceResult& result : results )
        {
            auto layer = std::make_unique<model::Group>(d->document);
            layer->name.set(result.color.name());
            layer->group_color.set(result.color);
            d->result_to_shapes(layer->shapes, result, stroke_width);
            group->shapes.insert(std::move(layer));
        }
    }

    model::Group* raw = group.get();
    model::ShapeListProperty* list = nullptr;
    int position = -1;
    if ( d->image_shape && d->image_shape->owner() )
    {
        raw->transform->copy(d->image_shape->transform.get());
        list = d->image_shape->owner();
        position = d->image_shape->position() + 1;
    }
    else if ( d->composition )
    {
        list = &d->composition->shapes;
        position = list->size();
    }
    if ( !list || !d->document )
        return nullptr;

    const QString title = tr("Create %1").arg(raw->object_name());
    d->document->undo_stack().push(
        new command::AddObject<model::ShapeElement, model::ShapeListProperty>(list, std::move(group), position, nullptr, title));
    return raw;
}

} // namespace kelvane::utils::trace

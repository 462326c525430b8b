/*
 * Opens a raster picture into a new composition, by one of two paths that the trace setting
 * selects. One decodes the device's bytes and hands the image to the tracer, whose results are
 * applied to the composition. The other stores the picture as a bitmap asset, linked by path when
 * the device is a QFile and embedded otherwise, and shows it through an image shape. On both paths
 * the composition joins the document and gets its last frame before the picture is read.
 */
#include "editor/core/io/raster/raster_format.hpp"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "editor/core/utils/raster_decode.hpp"

namespace kelvane::io::raster {

Autoreg<RasterFormat> RasterFormat::autoreg;

QStringList RasterFormat::extensions() const
{
    // Animated and vector images have formats of their own.
    QStringList list;
    for ( const QByteArray& format : QImageReader::supportedImageFormats() )
        if ( format != "gif" && format != "svg" && format != "webp" )
            list.push_back(QString::fromLatin1(format));
    return list;
}

bool RasterFormat::lists_extension(const QString& extension) const
{
    // The cheap dot test comes first, so a dotted suffix never reaches the base class lookup.
    return plugin_extension(extension) && ImportExport::lists_extension(extension);
}

namespace {

bool trace_image(QIODevice& device, const QString& filename, model::Composition* comp)
{
    // The extension chose this format; the content decides which raster reader reads it.
    const QImage image = utils::decode_raster(device.readAll()).image;
    if ( image.isNull() )
        return false;

    using utils::trace::TraceWrapper;
    TraceWrapper trace(comp, image, filename);
    TraceWrapper::Preset preset = trace.preset_suggestion();
    std::vector<QRgb> colors;
    std::vector<TraceWrapper::TraceResult> results;
    trace.trace_preset(preset, 16, colors, results);
    trace.apply(results, preset == TraceWrapper::Pixel ? 0 : 1);
    return true;
}

} // namespace

bool RasterFormat::on_open(QIODevice& device, const QString& filename, model::Document* document,
                           const QVariantMap& settings)
{
    model::Composition* comp = document->assets()->add_comp_no_undo();
    comp->animation->last_frame.set(comp->fps.get());
    const float default_time = settings.value(QStringLiteral("default_time")).toFloat();
    // A missing or non-numeric default_time reads as 0 and so gives 180; a value of 60 stays 60.
    comp->animation->last_frame.set(default_time != 0 ? default_time : 180);

    if ( settings.value(QStringLiteral("trace")).toBool() )
        return trace_image(device, filename, comp);

    auto bitmap =
        document->assets()->images()->values.insert(std::make_unique<model::Bitmap>(document), -1);
    // A relative name is the user's, from the working folder: kept as it is, the bitmap
    // would look for it beside itself, in the folder of the same name.
    if ( auto file = qobject_cast<QFile*>(&device) )
        bitmap->filename.set(QFileInfo(file->fileName()).absoluteFilePath());
    else
        bitmap->data.set(device.readAll());

    auto image = std::make_unique<model::Image>(document);
    image->image.set(bitmap);
    // baseName() stops at the first dot: "walk.01.png" names the shape "walk".
    if ( !filename.isEmpty() )
        image->name.set(QFileInfo(filename).baseName());
    // Needs the bitmap's source set above. A 640 × 480 picture gives (320, 240) for both anchor
    // and position, so it fills the composition exactly and turns about its middle.
    const QPointF centre(bitmap->pixmap().width() * 0.5, bitmap->pixmap().height() * 0.5);
    image->transform->anchor_point.set(centre);
    image->transform->position.set(centre);
    comp->shapes.insert(std::move(image), -1);

    comp->width.set(bitmap->pixmap().width());
    comp->height.set(bitmap->pixmap().height());
    // A picture that fails to load has a null pixmap, which measures 0 × 0 above and is reported
    // only here.
    return !bitmap->pixmap().isNull();
}

} // namespace kelvane::io::raster

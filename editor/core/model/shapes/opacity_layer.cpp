#include "editor/core/model/shapes/opacity_layer.hpp"

#include <limits>
#include <optional>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"

namespace kelvane::model {

namespace {

/// Layers larger than this many pixels a side would cost more memory than a render holds.
constexpr int layer_limit = 16384;

/// The image the painter's engine paints into, when it paints into one.
const QImage* engine_image(const QPainter* painter)
{
    QPaintEngine* engine = painter->paintEngine();
    if ( !engine || engine->type() != QPaintEngine::Raster )
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if ( !device || device->devType() != QInternal::Image )
        return nullptr;
    return static_cast<const QImage*>(device);
}

/// The pixels of that image that painting within area (in the painter's coordinates) can
/// change: within the engine's system clip and the painter's clip.
QRect reachable_pixels(const QPainter* painter, const QImage& image,
                       const std::optional<QRectF>& area)
{
    const QTransform& device = painter->deviceTransform();
    QRect pixels = image.rect();
    const QRegion system = painter->paintEngine()->systemClip();
    if ( !system.isEmpty() )
        pixels &= system.boundingRect();
    // A pixel more on each side takes in the antialiased edges. An area that does not map
    // to finite coordinates covers nothing.
    const auto device_pixels = [&](const QRectF& rect) {
        const QRectF mapped = device.mapRect(rect);
        if ( !within_reach(mapped, std::numeric_limits<double>::max()) )
        {
            warn_out_of_reach(QStringLiteral("A layer"));
            return QRect();
        }
        const QRectF within = mapped & QRectF(pixels).adjusted(-2, -2, 2, 2);
        return within.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    if ( painter->hasClipping() )
        pixels &= device_pixels(painter->clipBoundingRect());
    if ( area )
        pixels &= device_pixels(*area);
    return pixels;
}

/// Where a layer goes on the painter's device: the pixels it covers, and what is needed to
/// paint into it as into the device and to lay it back on.
struct LayerPlace
{
    QRect pixels;
    /// The device's own scale and offset: what lies under the painter's transform.
    QTransform under;
};

/// The place of a layer over the pixels painting within area can change; none where the
/// device's pixels cannot be reached or the layer would be too large.
std::optional<LayerPlace> layer_place(const QPainter* painter, const std::optional<QRectF>& area)
{
    const QImage* image = engine_image(painter);
    bool invertible = false;
    const QTransform world_inverse = painter->worldTransform().inverted(&invertible);
    if ( !image || !invertible || image->width() > layer_limit || image->height() > layer_limit )
        return std::nullopt;
    return LayerPlace{reachable_pixels(painter, *image, area),
                      world_inverse * painter->deviceTransform()};
}

/// A transparent layer over the place, with paint_parts painted into it at full opacity as
/// they would paint on the painter; a null image, noted as a failure of the frame, where there
/// is no memory for it.
QImage painted_layer(const QPainter* painter, const LayerPlace& place,
                     const std::function<void(QPainter*)>& paint_parts)
{
    QImage layer(place.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if ( layer.isNull() )
    {
        note_failed_offscreen_image(place.pixels.size());
        return layer;
    }
    layer.fill(0u);
    {
        QPainter layer_painter(&layer);
        layer_painter.setRenderHints(painter->renderHints());
        layer_painter.setTransform(painter->deviceTransform() *
                                   QTransform::fromTranslate(-place.pixels.x(), -place.pixels.y()));
        paint_parts(&layer_painter);
    }
    return layer;
}

void lay_on(QPainter* painter, const LayerPlace& place, const QImage& layer)
{
    if ( layer.isNull() )
        return;
    painter->save();
    painter->setWorldTransform(place.under.inverted());
    painter->drawImage(place.pixels.topLeft(), layer);
    painter->restore();
}

} // namespace

void paint_as_one_layer(QPainter* painter, const std::optional<QRectF>& area,
                        const std::function<void(QPainter*)>& paint_parts)
{
    // Wholly transparent, the parts show nothing however they are painted.
    if ( !(painter->opacity() > 0) )
        return;
    const std::optional<LayerPlace> place = layer_place(painter, area);
    if ( !place )
        return paint_parts(painter);
    if ( place->pixels.isEmpty() )
        return;
    const OffscreenReservation layer(image_bytes(place->pixels.size()));
    if ( !layer.held() )
    {
        warn_once(QStringLiteral("A translucent group needs more memory than a frame may take: "
                                 "its opacity is applied to each of its parts instead"));
        return paint_parts(painter);
    }
    lay_on(painter, *place, painted_layer(painter, *place, paint_parts));
}

bool paint_through_mask(QPainter* painter, const std::optional<QRectF>& area, bool inverted,
                        const std::function<void(QPainter*)>& paint_content,
                        const std::function<void(QPainter*)>& paint_mask)
{
    const std::optional<LayerPlace> place = layer_place(painter, area);
    if ( !place )
        return false;
    if ( !(painter->opacity() > 0) || place->pixels.isEmpty() )
        return true;
    // The content's layer and the mask's are held together while either paints.
    const OffscreenReservation layers(2 * image_bytes(place->pixels.size()));
    if ( !layers.held() )
    {
        warn_once(QStringLiteral("A mask needs more memory than a frame may take: it clips by "
                                 "its outline instead"));
        return false;
    }
    QImage content = painted_layer(painter, *place, paint_content);
    const QImage mask = painted_layer(painter, *place, paint_mask);
    if ( content.isNull() || mask.isNull() )
        return true;
    {
        // Both premultiplied: each channel of the content scales by the mask's alpha.
        QPainter multiply(&content);
        multiply.setCompositionMode(inverted ? QPainter::CompositionMode_DestinationOut
                                             : QPainter::CompositionMode_DestinationIn);
        multiply.drawImage(0, 0, mask);
    }
    lay_on(painter, *place, content);
    return true;
}

} // namespace kelvane::model

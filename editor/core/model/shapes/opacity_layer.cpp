#include "editor/core/model/shapes/opacity_layer.hpp"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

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
    // A pixel more on each side takes in the antialiased edges.
    const auto device_pixels = [&](const QRectF& rect) {
        const QRectF mapped = device.mapRect(rect);
        const QRectF within = mapped & QRectF(pixels).adjusted(-2, -2, 2, 2);
        return within.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    if ( painter->hasClipping() )
        pixels &= device_pixels(painter->clipBoundingRect());
    if ( area )
        pixels &= device_pixels(*area);
    return pixels;
}

} // namespace

void paint_as_one_layer(QPainter* painter, const std::optional<QRectF>& area,
                        const std::function<void(QPainter*)>& paint_parts)
{
    // Wholly transparent, the parts show nothing however they are painted.
    if ( !(painter->opacity() > 0) )
        return;
    const QImage* image = engine_image(painter);
    // The device's own scale and offset: what lies under the painter's transform.
    bool invertible = false;
    const QTransform world_inverse = painter->worldTransform().inverted(&invertible);
    if ( !image || !invertible || image->width() > layer_limit || image->height() > layer_limit )
        return paint_parts(painter);
    const QRect pixels = reachable_pixels(painter, *image, area);
    if ( pixels.isEmpty() )
        return;

    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0u);
    {
        QPainter layer_painter(&layer);
        layer_painter.setRenderHints(painter->renderHints());
        layer_painter.setTransform(painter->deviceTransform() *
                                   QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        paint_parts(&layer_painter);
    }

    const QTransform under = world_inverse * painter->deviceTransform();
    painter->save();
    painter->setWorldTransform(under.inverted());
    painter->drawImage(pixels.topLeft(), layer);
    painter->restore();
}

} // namespace kelvane::model

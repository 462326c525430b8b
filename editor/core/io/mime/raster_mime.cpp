/*
 * Renders nodes into images for the clipboard and turns pasted image bytes into an image shape.
 * Copying unites the bounds of the visual nodes, paints them into one transparent image and hands
 * it on as image data or PNG bytes. Pasting builds a private document, puts the bytes into a
 * bitmap asset and adds a shape to the main composition that refers to it, centred on the picture.
 */
#include "editor/core/io/mime/raster_mime.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>

#include "editor/core/io/base.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/sub_object_property.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::io::raster {

namespace {

/// Sets a static value on a property of the object's sub-object, both by name.
void set_sub_value(model::Object* object, const QString& sub, const QString& name,
                   const QVariant& value)
{
    // A name that is missing or is no sub-object gives null in the cast, and the value is dropped
    // silently.
    auto sub_property = dynamic_cast<model::SubObjectPropertyBase*>(object->get_property(sub));
    if ( sub_property )
        sub_property->sub_object()->set(name, value);
}

} // namespace

QString RasterMime::name() const
{
    return QCoreApplication::translate("QObject", "Raster Image");
}

QImage RasterMime::to_image(const std::vector<model::DocumentNode*>& nodes)
{
    if ( nodes.empty() )
        return {};

    std::vector<model::VisualNode*> visual;
    QRectF bounds;
    for ( model::DocumentNode* node : nodes )
    {
        if ( auto v = qobject_cast<model::VisualNode*>(node) )
        {
            visual.push_back(v);
            bounds |= v->local_bounding_rect(v->time());
        }
    }

    // Rounded to whole pixels: bounds of 10.4 by 20.6 give 10 by 21. With no visual node the
    // bounds are empty and the image is null, which is returned unpainted.
    QImage image(qRound(bounds.width()), qRound(bounds.height()),
                 QImage::Format_ARGB32_Premultiplied);
    if ( image.isNull() )
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    for ( model::VisualNode* node : visual )
        node->paint(&painter, node->time(), model::VisualNode::Render);
    // The painter has to let go of the image before its pixels are converted.
    painter.end();
    // Painted premultiplied, where the fill draws straight into the image; handed on with the
    // straight alpha clipboard images have always had.
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

QImage RasterMime::frame_to_image(const model::VisualNode* node, model::FrameTime time)
{
    if ( !node )
        return {};
    // Only the size is used: unlike in to_image, nothing is shifted by the corner of the bounds.
    QSizeF size = node->local_bounding_rect(time).size();
    QImage image(qRound(size.width()), qRound(size.height()), QImage::Format_ARGB32_Premultiplied);
    if ( image.isNull() )
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    node->paint(&painter, time, model::VisualNode::Render);
    painter.end();
    image.convertTo(QImage::Format_ARGB32);
    return image;
}

QByteArray RasterMime::serialize(const std::vector<model::DocumentNode*>& nodes) const
{
    QImage image = to_image(nodes);
    if ( image.isNull() )
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

void RasterMime::to_mime_data(QMimeData& out, const std::vector<model::DocumentNode*>& nodes) const
{
    out.setImageData(to_image(nodes));
}

mime::DeserializedData RasterMime::deserialize(const QByteArray& data) const
{
    mime::DeserializedData out;
    out.initialize_data();
    model::Document* document = out.document.get();

    auto images = document->assets()->images();
    // The list owns the bitmap from here; the pointer stays usable while out holds the document.
    auto bitmap = images->values.insert(std::make_unique<model::Bitmap>(document), -1);
    bitmap->data.set(data);

    // The image shape class belongs to the shape library; it is reached by name.
    std::unique_ptr<model::Object> built(
        model::Factory::static_build(QStringLiteral("Image"), document));
    auto image = qobject_cast<model::ShapeElement*>(built.get());
    // Without the class the data still carries the bitmap but no shape, so its empty() is true,
    // and built frees what was made.
    if ( !image )
        return out;
    // image is unowned from here until the insert below wraps it again.
    built.release();
    image->set(QStringLiteral("image"),
               QVariant::fromValue(static_cast<model::DocumentNode*>(bitmap)));
    // Anchor and position get the same point, so the picture keeps its place and turns about its
    // middle: 200 by 100 gives (100, 50) for both.
    QPointF centre(bitmap->width.get() * 0.5, bitmap->height.get() * 0.5);
    if ( bitmap->width.get() < 0 || bitmap->height.get() < 0 )
        centre = QPointF(0, 0);
    set_sub_value(image, QStringLiteral("transform"), QStringLiteral("anchor_point"), centre);
    set_sub_value(image, QStringLiteral("transform"), QStringLiteral("position"), centre);
    out.main->shapes.insert(std::unique_ptr<model::ShapeElement>(image), -1);
    return out;
}

} // namespace kelvane::io::raster

/*
 * Draws a bitmap from the document's assets under the element's own transform. The reference
 * property asks is_valid_image() before linking a bitmap, and on_image_changed() then moves the
 * loaded connection to it, so that a later load refreshes the kept bounds. Transform edits take a
 * separate path through on_sub_object_changed().
 */
#include "editor/core/model/shapes/content/image.hpp"

#include <QPainter>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

Image::Image(Document* document) : ShapeElement(document) {}

QString Image::type_name_human() const
{
    return tr("Image");
}

QIcon Image::tree_icon() const
{
    return theme_icon(QStringLiteral("x-shape-image"));
}

QRectF Image::local_bounding_rect(FrameTime) const
{
    // A bitmap whose pixels have not come yet has no size (-1): no box rather than one
    // turned inside out.
    if ( !image.get() || image.get()->width.get() <= 0 || image.get()->height.get() <= 0 )
        return {};
    // The box is in the bitmap's own pixels, before the transform: 200 x 100 stays 200 x 100 even
    // when scaled.
    return QRectF(0, 0, image.get()->width.get(), image.get()->height.get());
}

QTransform Image::local_transform_matrix(FrameTime time) const
{
    return transform->transform_matrix(time, false);
}

std::vector<DocumentNode*> Image::valid_images() const
{
    std::vector<DocumentNode*> out;
    if ( !document() || !document()->assets() )
        return out;
    for ( Bitmap* bitmap : document()->assets()->images()->values )
        out.push_back(bitmap);
    return out;
}

bool Image::is_valid_image(DocumentNode* node) const
{
    // Null is refused, so set(nullptr) returns false and keeps the image; set_ref(nullptr) skips
    // this check and clears it.
    if ( !node || !document() || !document()->assets() )
        return false;
    return document()->assets()->images()->values.find_index(qobject_cast<Bitmap*>(node)) != -1;
}

void Image::on_paint(QPainter* painter, FrameTime, PaintMode, Modifier*) const
{
    if ( image.get() )
        image.get()->paint(painter, !pixelated_);
}

QPainterPath Image::to_painter_path_impl(FrameTime time) const
{
    QSizeF size(0, 0);
    if ( image.get() )
        size = image.get()->image().size();
    QPainterPath path;
    // Mapping the corners as a polygon keeps rotation and skew. With a plain move by (10, 20), a
    // 200 x 100 image runs from (10, 20) to (210, 120); without an image the outline shrinks to a
    // point.
    path.addPolygon(
        transform->transform_matrix(time, false).map(QPolygonF(QRectF(QPointF(0, 0), size))));
    return path;
}

void Image::on_sub_object_changed(Object* sub, const BaseProperty* prop, const QVariant& value)
{
    ShapeElement::on_sub_object_changed(sub, prop, value);
    if ( sub == transform.get() )
        on_transform_matrix_changed();
}

void Image::on_transform_matrix_changed()
{
    propagate_bounding_rect_changed();
    emit local_transform_matrix_changed(local_transform_matrix(time()));
    emit transform_matrix_changed(transform_matrix(time()));
}

void Image::on_image_changed(Bitmap* new_image, Bitmap* old_image)
{
    // Otherwise a late load of the replaced bitmap would still call on_update_image() here.
    if ( old_image )
        disconnect(old_image, &Bitmap::loaded, this, &Image::on_update_image);
    if ( new_image )
        connect(new_image, &Bitmap::loaded, this, &Image::on_update_image);
}

void Image::on_update_image()
{
    // The box follows the bitmap's size, which its loading sets: the groups above forget the
    // bounds they keep.
    for ( const VisualNode* node = this; node; node = node->docnode_visual_parent() )
        node->forget_kept_bounds();
    // The link itself is unchanged; the signal announces the new pixels, after the bounds are
    // dropped so that listeners do not read old ones.
    emit property_changed(&image, QVariant());
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Image)

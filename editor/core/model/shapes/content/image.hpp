#pragma once

#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::model {

/**
 * Paints a bitmap asset of the document under a transform of its own. It brings no vector
 * geometry: stylers and modifiers pass it over.
 */
class Image : public ShapeElement
{
    Q_OBJECT
    KELVANE_OBJECT(Image)

    KELVANE_SUBOBJECT(kelvane::model::Transform, transform)
    KELVANE_PROPERTY_REFERENCE(kelvane::model::Bitmap, image, &Image::valid_images,
                               &Image::is_valid_image, &Image::on_image_changed)

public:
    explicit Image(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime time) const override;
    QTransform local_transform_matrix(FrameTime time) const override;
    void add_shapes(FrameTime, math::bezier::MultiBezier&, const QTransform&) const override {}

    /// Whether the bitmap is drawn as sharp blocks of its pixels (nearest sampling) rather than
    /// smoothed when it is scaled: how the file it was read from asks it to be drawn. A paint
    /// setting of the file's, not saved in the editor's own documents.
    bool pixelated() const { return pixelated_; }
    void set_pixelated(bool pixelated) { pixelated_ = pixelated; }

    std::vector<DocumentNode*> valid_images() const;
    bool is_valid_image(DocumentNode* node) const;

public slots:
    void on_transform_matrix_changed();

protected:
    void on_sub_object_changed(Object* sub, const BaseProperty* prop,
                               const QVariant& value) override;
    void on_paint(QPainter* painter, FrameTime time, PaintMode mode,
                  Modifier* modifier) const override;
    QPainterPath to_painter_path_impl(FrameTime time) const override;

private:
    void on_image_changed(Bitmap* new_image, Bitmap* old_image);
    void on_update_image();

    bool pixelated_ = false;
};

} // namespace kelvane::model

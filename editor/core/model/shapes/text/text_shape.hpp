#pragma once

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/shapes/text/font.hpp"

namespace kelvane::model {

/**
 * A string turned into geometry: its glyph outlines, placed at an animated position or bent
 * along another shape of the same composition, handed to the stylers beside it.
 */
class TextShape : public ShapeElement
{
    Q_OBJECT
    KELVANE_OBJECT(TextShape)

    KELVANE_PROPERTY(QString, text, QString(), &TextShape::on_text_changed, {}, PropertyTraits::Visual)
    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_SUBOBJECT(kelvane::model::Font, font)
    KELVANE_PROPERTY_REFERENCE(kelvane::model::ShapeElement, path, &TextShape::valid_paths,
                               &TextShape::is_valid_path, &TextShape::path_changed)
    KELVANE_ANIMATABLE(float, path_offset, 0.f, &TextShape::on_text_changed, std::numeric_limits<float>::lowest(),
                       std::numeric_limits<float>::max(), false)

public:
    explicit TextShape(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;

    const QPainterPath& untranslated_path(FrameTime t) const;
    QPainterPath shape_data(FrameTime t) const;
    QRectF local_bounding_rect(FrameTime t) const override;
    void add_shapes(FrameTime t, math::bezier::MultiBezier& out, const QTransform& transform) const override;
    QPointF offset_to_next_character() const;
    std::unique_ptr<ShapeElement> to_path() const override;

    std::vector<DocumentNode*> valid_paths() const;
    bool is_valid_path(DocumentNode* node) const;

protected:
    QPainterPath to_painter_path_impl(FrameTime) const override { return {}; }

private:
    void on_text_changed();
    void on_font_changed();
    void path_changed(ShapeElement* new_path, ShapeElement* old_path);
    QPainterPath outline_along_path(FrameTime t) const;
    QPainterPath outline_in_lines() const;

    mutable Font::CharDataCache glyph_cache;
    mutable QPainterPath outline_cache;
    mutable bool outline_valid = false;
};

} // namespace kelvane::model

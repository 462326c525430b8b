#pragma once

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::model {

/**
 * Shows another composition of the document, shifted and stretched in time, clipped to a
 * size, transformed and faded. A composition can never be shown inside itself, directly or
 * through other layers.
 */
class PreCompLayer : public ShapeElement
{
    Q_OBJECT
    KELVANE_OBJECT(PreCompLayer)

    KELVANE_SUBOBJECT(kelvane::model::StretchableTime, timing)
    KELVANE_PROPERTY_REFERENCE(kelvane::model::Composition, composition,
                               &PreCompLayer::valid_precomps, &PreCompLayer::is_valid_precomp,
                               &PreCompLayer::composition_changed)
    KELVANE_PROPERTY(QSizeF, size, QSizeF(-1, -1))
    KELVANE_SUBOBJECT(kelvane::model::Transform, transform)
    KELVANE_ANIMATABLE(float, opacity, 1.f, &PreCompLayer::opacity_changed, 0.f, 1.f, false,
                       PropertyTraits::Percent)

public:
    explicit PreCompLayer(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    void set_time(FrameTime time) override;

    /// The local time of the shown composition, in single precision.
    FrameTime relative_time(FrameTime time) const;

    QRectF local_bounding_rect(FrameTime time) const override;
    QTransform local_transform_matrix(FrameTime time) const override;
    void add_shapes(FrameTime, math::bezier::MultiBezier&, const QTransform&) const override {}
    QPainterPath to_clip(FrameTime time) const override;

    std::vector<DocumentNode*> valid_precomps() const;
    bool is_valid_precomp(DocumentNode* node) const;

    /// Whether from shows target, itself or through any chain of pre-composition layers.
    static bool shows(const Composition* from, const Composition* target);

signals:
    void opacity_changed(float opacity);
    void composition_changed();

public slots:
    void on_transform_matrix_changed();

protected:
    void on_sub_object_changed(Object* sub, const BaseProperty* prop,
                               const QVariant& value) override;
    void on_paint(QPainter* painter, FrameTime time, PaintMode mode,
                  Modifier* modifier) const override;
    /// Moves the layer's connection in the document's composition graph.
    void on_composition_changed(Composition* old_comp, Composition* new_comp) override;
    QPainterPath to_painter_path_impl(FrameTime time) const override;
};

} // namespace kelvane::model

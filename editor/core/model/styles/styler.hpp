#pragma once

#include <QBrush>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/property_macros.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"

namespace kelvane::model {

/**
 * A shape operator that paints the geometry it affects: its own colour, or the brush of a
 * colour or gradient asset it uses, at an opacity.
 */
class Styler : public ShapeOperator
{
    Q_OBJECT
    KELVANE_ANIMATABLE(QColor, color, QColor())
    KELVANE_ANIMATABLE(float, opacity, 1, {}, 0, 1, false, PropertyTraits::Percent)
    KELVANE_PROPERTY_REFERENCE(BrushStyle, use, &Styler::valid_uses, &Styler::is_valid_use,
                               &Styler::on_use_changed)

public:
    explicit Styler(Document* document);

    bool paints_shapes() const override { return true; }
    /// Hidden, wholly transparent, or in a colour of no alpha.
    bool paints_nothing(FrameTime t) const override;

    QBrush brush(FrameTime t) const;
    std::vector<DocumentNode*> valid_uses() const;
    bool is_valid_use(DocumentNode* node) const;
    void add_shapes(FrameTime t, math::bezier::MultiBezier& out,
                    const QTransform& transform) const override;
    /// The geometry painted through modifier (null for none): the affected shapes, or the
    /// modifier's processing of them.
    math::bezier::MultiBezier paint_shapes(FrameTime t, Modifier* modifier) const;

public slots:
    void on_update_style();

signals:
    void use_changed(kelvane::model::BrushStyle* new_use);
    void use_changed_from(kelvane::model::BrushStyle* old_use, kelvane::model::BrushStyle* new_use);

protected:
    void on_use_changed(BrushStyle* new_use, BrushStyle* old_use);
    /// The geometry to paint: the affected shapes, or a modifier's processing of them.
    QPainterPath paint_path(FrameTime t, Modifier* modifier) const;
    QPainterPath collected_path(FrameTime t) const;
    /// True when only the area the geometry encloses is painted (fills): the painted path
    /// may then hold straight segments as lines.
    virtual bool paints_area_only() const { return false; }
    /// The painter path of geometry to paint.
    QPainterPath painted_path(const math::bezier::MultiBezier& shapes) const;
};

} // namespace kelvane::model

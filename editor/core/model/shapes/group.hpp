#pragma once

#include <span>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::model {

class Modifier;

/**
 * A shape element with a shape list of its own and a transform, opacity and auto-orient
 * switch that apply to everything inside.
 */
class Group : public ShapeElement
{
    Q_OBJECT
    KELVANE_OBJECT(Group)

    KELVANE_PROPERTY_LIST(ShapeElement, shapes, &DocumentNode::docnode_child_add_end,
                          &DocumentNode::docnode_child_remove_end,
                          &DocumentNode::docnode_child_add_begin,
                          &DocumentNode::docnode_child_remove_begin,
                          &DocumentNode::docnode_child_move_begin,
                          &DocumentNode::docnode_child_move_end)
    KELVANE_SUBOBJECT(kelvane::model::Transform, transform)
    KELVANE_ANIMATABLE(float, opacity, 1.f, &Group::opacity_changed, 0.f, 1.f, false,
                       PropertyTraits::Percent)
    KELVANE_PROPERTY(bool, auto_orient, false, &Group::on_transform_matrix_changed, {},
                     PropertyTraits::Visual | PropertyTraits::Hidden)

public:
    explicit Group(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    NodeKind node_kind() const override { return NodeKind::Group; }
    int docnode_child_count() const override;
    DocumentNode* docnode_child(int index) const override;
    int docnode_child_index(DocumentNode* node) const override;

    QRectF local_bounding_rect(FrameTime time) const override;
    QTransform local_transform_matrix(FrameTime time) const override;
    void add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                    const QTransform& transform) const override;
    QPainterPath to_clip(FrameTime time) const override;
    std::unique_ptr<ShapeElement> to_path() const override;
    std::optional<QRectF> painted_area(FrameTime time) const override;

signals:
    void opacity_changed(float opacity);

public slots:
    void on_transform_matrix_changed();

protected:
    void on_sub_object_changed(Object* sub, const BaseProperty* prop,
                               const QVariant& value) override;
    void on_graphics_changed() override;
    void on_paint(QPainter* painter, FrameTime time, PaintMode mode,
                  Modifier* modifier) const override;
    void paint_children(QPainter* painter, FrameTime time, PaintMode mode,
                        Modifier* modifier) const override;
    bool children_paint_apart(FrameTime time) const override;
    /// Whether more than one of these children paints at time, up to and with the first
    /// modifier.
    static bool more_than_one_paints(std::span<ShapeElement* const> children, FrameTime time);
    void on_composition_changed(Composition* old_comp, Composition* new_comp) override;
    QPainterPath to_painter_path_impl(FrameTime time) const override;

    /// Copies every property but the shapes into target, then the children up to the first modifier as paths.
    void convert_into(Group* target) const;
    void convert_modified_into(Group* target, int index, const Modifier* modifier) const;

private:
    /// The bounds of the last measure on the group's own thread and the time it was at, kept
    /// while the node says so (VisualNode::forget_kept_bounds).
    mutable QRectF kept_bounds;
    mutable FrameTime kept_bounds_time = 0;
};

} // namespace kelvane::model

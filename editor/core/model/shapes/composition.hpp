#pragma once

#include <cmath>

#include <QImage>
#include <QSize>

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/asset_base.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::model {

/**
 * One animated canvas: a frame size, a frame rate, an animation range and the ordered
 * list of its top-level shapes.
 */
class Composition : public VisualNode, public AssetBase
{
    Q_OBJECT
    KELVANE_OBJECT(Composition)

    KELVANE_PROPERTY_LIST(model::ShapeElement, shapes, &DocumentNode::docnode_child_add_end,
                          &DocumentNode::docnode_child_remove_end,
                          &DocumentNode::docnode_child_add_begin,
                          &DocumentNode::docnode_child_remove_begin,
                          &DocumentNode::docnode_child_move_begin,
                          &DocumentNode::docnode_child_move_end)
    KELVANE_SUBOBJECT(kelvane::model::AnimationContainer, animation)
    KELVANE_PROPERTY(float, fps, 60, &Composition::fps_changed, &Composition::validate_fps)
    KELVANE_PROPERTY(int, width, 512, &Composition::width_changed, &Composition::validate_nonzero,
                     PropertyTraits::Visual)
    KELVANE_PROPERTY(int, height, 512, &Composition::height_changed, &Composition::validate_nonzero,
                     PropertyTraits::Visual)

    Q_PROPERTY(QSize size READ size)
    Q_PROPERTY(QRectF rect READ rect)

public:
    explicit Composition(Document* document);

    QSize size() const { return {width.get(), height.get()}; }
    QRectF rect() const { return QRectF(0, 0, width.get(), height.get()); }

    bool validate_fps(float value) const { return std::isfinite(value) && value > 0; }
    bool validate_nonzero(int value) const { return value > 0; }

    /// The composition at time, scaled to size (its own when invalid), over background.
    /// Throws std::length_error for a size past the render limit (scripts see a ValueError).
    Q_INVOKABLE QImage render_image(float time, QSize size = QSize(),
                                    const QColor& background = QColor()) const;
    Q_INVOKABLE QImage render_image() const;

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    int docnode_child_count() const override;
    DocumentNode* docnode_child(int index) const override;
    int docnode_child_index(DocumentNode* node) const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    bool remove_if_unused(bool clean_lists) override;

protected:
    /// A change inside the composition reaches the stylers and modifiers of its own list.
    void on_graphics_changed() override;
    /// Visual changes of its own (the list, the size) reach them the same way.
    void on_property_changed(const BaseProperty* prop, const QVariant& value) override;

private:
    /// The groups inside forget the bounds they keep.
    void forget_kept_bounds_below() const;

signals:
    void fps_changed(float fps);
    void width_changed(int width);
    void height_changed(int height);
};

} // namespace kelvane::model

#pragma once

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/shapes/group.hpp"

namespace kelvane::model {

/**
 * A group with a visible frame range, an optional parent layer whose transform it follows,
 * a switch that keeps it out of rendered output, and a mask made of its first child.
 */
class Layer : public Group
{
    Q_OBJECT
    KELVANE_OBJECT(Layer)

    KELVANE_SUBOBJECT(kelvane::model::AnimationContainer, animation)
    KELVANE_PROPERTY_REFERENCE(Layer, parent, &Layer::valid_parents, &Layer::is_valid_parent,
                               &Layer::on_parent_changed_ref)
    KELVANE_PROPERTY(bool, render, true)
    KELVANE_SUBOBJECT(kelvane::model::MaskSettings, mask)

public:
    /// Walks the layers of one shape list whose parent layer is a given layer.
    class ChildLayerIterator
    {
    public:
        ChildLayerIterator(const ShapeListProperty* list, const Layer* parent, int index);
        void find_first();
        ShapeElement* operator*() const;
        ShapeElement* operator->() const;
        ChildLayerIterator& operator++();
        bool operator==(const ChildLayerIterator& other) const { return index == other.index; }
        bool at_end() const { return index >= list->size(); }

    private:
        const ShapeListProperty* list;
        const Layer* parent_layer;
        int index;
    };

    explicit Layer(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    static QIcon static_tree_icon();

    bool is_top_level() const;
    bool is_valid_parent(DocumentNode* node) const;
    std::vector<DocumentNode*> valid_parents() const;
    bool is_ancestor_of(const Layer* other) const;

    VisualNode* docnode_group_parent() const override;
    int docnode_group_child_count() const override;
    VisualNode* docnode_group_child(int index) const override;

    void paint(QPainter* painter, FrameTime time, PaintMode mode,
               Modifier* modifier = nullptr) const override;
    QPainterPath to_clip(FrameTime time) const override;
    std::unique_ptr<ShapeElement> to_path() const override;

protected:
    QPainterPath to_painter_path_impl(FrameTime time) const override;

private:
    void on_parent_changed_ref();
    /// Inside the frame range with the render switch on.
    bool shows_geometry(FrameTime time) const;
    void paint_masked(QPainter* painter, FrameTime time, PaintMode mode) const;
    /// The composition's rectangle in this layer's coordinates, where an inverted mask shows.
    QPainterPath canvas_area(const QPainter* painter, FrameTime time) const;
    /// Paints what the mask covers, at the alpha it covers it with.
    void paint_mask_coverage(QPainter* painter, FrameTime time) const;
    /// What the mask covers, in this layer's coordinates, when that can be told.
    std::optional<QRectF> mask_area(FrameTime time) const;
    /// The area a masked painting can reach, in this layer's coordinates.
    std::optional<QRectF> masked_area(FrameTime time, const std::optional<QRectF>& covered,
                                      bool inverted) const;
    /// What a mask shows: the children after it, up to and with the first modifier.
    QVarLengthArray<ShapeElement*, 8> masked_children() const;
};

} // namespace kelvane::model

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPainterPath>
#include <QVarLengthArray>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {

class Composition;
class ShapeElement;
class ShapeOperator;

template <>
class ObjectListProperty<ShapeElement>;
/// The "shapes" list of compositions and groups.
using ShapeListProperty = ObjectListProperty<ShapeElement>;

/**
 * Base of every node that lives in a shape list: it knows its list, its index there and
 * the composition holding it, hands its geometry to its group and to the operators of its
 * list, and caches its painter path for one frame at a time.
 */
class ShapeElement : public VisualNode
{
    Q_OBJECT

public:
    explicit ShapeElement(Document* document);
    ~ShapeElement() override;

    ShapeListProperty* owner() const;
    ShapeListProperty* siblings() const;
    int position() const;
    Composition* owner_composition() const;

    void set_position(ShapeListProperty* list, int index);
    void clear_owner();
    void refresh_owner_composition(Composition* composition);

    /// The painter path at time, computed at most once per frame between changes.
    QPainterPath to_painter_path(FrameTime time) const;
    /// All geometry of the element, in its parent's coordinates.
    math::bezier::MultiBezier shapes(FrameTime time) const;

    virtual void add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                            const QTransform& transform) const = 0;
    /// Takes one bezier of the element's geometry.
    using ShapeTake = std::function<bool(const math::bezier::Bezier&)>;
    /// Hands what add_shapes adds (untransformed) to take, one bezier at a time, until take
    /// returns false (and this returns false then). An element of much geometry hands it over
    /// a part at a time, so that a fill painting it as it goes never holds all of it.
    virtual bool feed_shapes(FrameTime time, const ShapeTake& take) const;
    virtual QPainterPath to_clip(FrameTime time) const;
    virtual std::unique_ptr<ShapeElement> to_path() const;
    /// Makes what painting would compute on first use and keep until a change, so that
    /// frames painted on several threads at once only read it. Called on the thread that owns
    /// the document, before such frames.
    virtual void prepare_painting() const {}

    /// Its bounds: what paints (an image, a fill) covers no more.
    std::optional<QRectF> painted_area(FrameTime time) const override;

    int docnode_child_count() const override { return 0; }
    DocumentNode* docnode_child(int) const override { return nullptr; }
    int docnode_child_index(DocumentNode*) const override { return -1; }

signals:
    void position_updated();
    void siblings_changed();

protected:
    class Private;
    ShapeElement(Document* document, std::unique_ptr<Private> d);
    Private* sd() const;

    virtual void on_composition_changed(Composition* old_comp, Composition* new_comp);
    virtual QPainterPath to_painter_path_impl(FrameTime time) const = 0;

    void on_property_changed(const BaseProperty* prop, const QVariant& value) override;
    void on_parent_changed(DocumentNode* old_parent, DocumentNode* new_parent) override;
    void on_graphics_changed() override;

    /// Marks the cached painter path stale.
    void invalidate_painter_path();

    /// The list changed at or after this element's place (its position, or a sibling moved
    /// in or out after it). Told directly by the list, with position_updated and
    /// siblings_changed: connections to its own signals cost each fill or stroke 1.2 KB
    /// of connection data.
    virtual void on_list_changed() {}

    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

    friend class ObjectListProperty<ShapeElement>;
};

class ShapeElement::Private : public VisualNode::Private
{
public:
    ShapeListProperty* owner = nullptr;
    int position = -1;
    Composition* owner_composition = nullptr;
    mutable QPainterPath cached_path;
    mutable FrameTime cached_time = 0;
    mutable bool dirty = true;
    /// Connections to siblings_changed; the list tells only elements that someone listens to.
    int sibling_listeners = 0;
    /// Held by its owner list right now (a removed element keeps its owner but not this).
    bool in_list = false;
    /// Its place among the owner list's elements that are no Shape; -1 for a Shape.
    int non_shape_slot = -1;
};

/**
 * The shape list: keeps each element's owner, index and composition current, and knows
 * which of its elements are operators, so a change inside a group reaches them without a
 * walk over the whole list.
 */
template <>
class ObjectListProperty<ShapeElement> : public detail::ObjectListProperty<ShapeElement>
{
public:
    using detail::ObjectListProperty<ShapeElement>::ObjectListProperty;
    ~ObjectListProperty() override;

    /// As the generic removal; an operator taken out keeps the affected list it had in the list.
    std::unique_ptr<ShapeElement> remove(int index);
    /// As the generic search, read from the place each element keeps: commands on many
    /// elements of one list look each one up.
    int find_index(ShapeElement* element) const;

    /// One past the first modifier, or the end when there is none.
    int past_first_modifier() const;
    /// Union of the mapped bounds of the elements up to the first modifier.
    QRectF bounding_rect(FrameTime time) const;
    /// The operators among the elements, in no particular order.
    const std::vector<ShapeOperator*>& operators() const { return operators_; }
    /// The elements that are no Shape, in list order.
    QVarLengthArray<ShapeElement*, 8> non_shapes_in_order() const;

    /// An element of the list gained its first or lost its last siblings_changed receiver.
    void sibling_listeners_changed(ShapeElement* element, bool listening);

protected:
    void on_insert(int index) override;
    void on_remove(int index) override;
    void on_move(int from, int to) override;

private:
    /// The kept bounds of the owner and the groups above it no longer hold once its elements
    /// change.
    void forget_owner_bounds() const;
    /// Keeps the record of the elements that are no Shape, one removal costing no walk over it.
    void add_non_shape(ShapeElement* element);
    void drop_non_shape(ShapeElement* element);
    /// Emits siblings_changed on the listening elements with positions in [first, last], ascending or not.
    void notify_siblings(int first, int last, bool ascending);
    /// Inside a ShapeListBatch: notes that the elements from index on shifted by shift and
    /// leaves their renumbering to the batch's end; false outside a batch.
    bool defer_renumbering(int index, int shift);
    /// Renumbers what a batch left stale and tells the siblings before the changes, once.
    void flush_renumbering();

    friend class ShapeListBatch;

    std::vector<ShapeOperator*> operators_;
    /// Elements whose kind is not Shape, in no particular order: the kind of a node never
    /// changes, so only insertions and removals touch this.
    std::vector<ShapeElement*> non_shapes_;
    /// Elements with siblings_changed receivers. Telling the others would cost a signal
    /// emission per element before every insertion point and reach nobody.
    std::vector<ShapeElement*> sibling_listeners_;
    /// The element remove() is taking out, for on_remove's records.
    ShapeElement* leaving_ = nullptr;
    /// Within a batch: elements from here on have stale positions (-1: none).
    int stale_from_ = -1;
    /// Within a batch: the elements before this index had followers change.
    int changed_before_ = 0;
};

/**
 * While one is alive, shape lists put off renumbering the elements that follow an insertion
 * or a removal until the outermost one ends; each changed list then renumbers its tail and
 * tells the siblings once. Taking k elements out of a long list would otherwise renumber
 * everything after them k times. Positions after a change are stale in between, so only the
 * list's own insertions and removals (which look elements up by pointer) belong inside.
 */
class ShapeListBatch
{
public:
    ShapeListBatch();
    ~ShapeListBatch();
    ShapeListBatch(const ShapeListBatch&) = delete;
    ShapeListBatch& operator=(const ShapeListBatch&) = delete;
};

/// The index of node in list, read from the place each shape keeps; -1 when it is not there.
int shape_index(const ShapeListProperty& list, const DocumentNode* node);

/// Takes the elements from first on out of list, in order, in one batch: what stays is
/// renumbered once, however many go.
std::vector<std::unique_ptr<ShapeElement>> take_shapes(ShapeListProperty& list, int first = 0);

} // namespace kelvane::model

#pragma once

#include <QGraphicsObject>
#include <QPointer>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/painted_boxes.hpp"
#include "precomp_outline.hpp"

namespace kelvane::model {
class Composition;
class PreCompLayer;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

/**
 * The scene item that stands for one visual node: it follows the node's bounds, visibility,
 * transform and opacity and serves hit tests, selection and stacking. It draws nothing.
 *
 * The scene tells it of the node's changes (node_changed), as the document raises them for
 * every node: the item holds no connection to a shape or group of its own.
 */
class DocumentNodeGraphicsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    /// Compared by size: a hit test for mode m keeps the items whose mode is m or greater.
    enum SelectionMode
    {
        None = 0,
        Group = 1,
        Shape = 2,
    };

    /// What the item takes from its node beyond bounds and visibility.
    enum class Follows : quint8
    {
        Nothing,
        GroupMatrixAndOpacity, ///< the node is a group (a layer among them)
        LocalMatrix,           ///< the node's own matrix (an image, a precomposition layer)
    };

    DocumentNodeGraphicsItem(model::VisualNode* node, QGraphicsItem* parent = nullptr);
    ~DocumentNodeGraphicsItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    model::VisualNode* node() const;
    SelectionMode selection_mode() const;
    void set_selection_mode(SelectionMode mode);
    /// Sets what the item takes from its node, and takes it now.
    void set_follows(Follows follows);
    /// Brings the item up to date with a change of its node.
    void node_changed(model::Document::VisualChange change);
    /// A parked item stays hidden in its place while its node is out of the document (on the
    /// undo stack, say), to come back as it was rather than be made again.
    void set_parked(bool park);
    bool is_parked() const;
    /// Takes the node's bounds, matrix and visibility again, which may have changed while the
    /// item was parked.
    void refresh_from_node();

public slots:
    void set_visible(bool v);
    void set_visible_permitted(bool v);
    void shape_changed();

protected:
    /// The time the node's matrix is taken at.
    virtual model::FrameTime followed_time() const;
    void refresh_followed();

private:
    void refresh_shown();

    QPointer<model::VisualNode> node_;
    bool visible_permitted = true;
    bool visible = true;
    bool parked = false;
    SelectionMode selection_mode_ = Shape;
    Follows follows_ = Follows::Nothing;
    mutable QRectF rect;
    mutable bool dirty = true;
};

/// A node item hit along the node's outline.
class ShapeGraphicsItem : public DocumentNodeGraphicsItem
{
    Q_OBJECT

public:
    using DocumentNodeGraphicsItem::DocumentNodeGraphicsItem;
    QPainterPath shape() const override;
};

/**
 * A pre-composition layer's item, hit where the layer draws: inside its rectangle, where its
 * composition paints at the layer's time. The outline is kept for one time and measured again
 * after any change of the document, so that pointer moves over the layer cost a lookup.
 */
class PreCompGraphicsItem : public DocumentNodeGraphicsItem
{
    Q_OBJECT

public:
    explicit PreCompGraphicsItem(model::PreCompLayer* layer, QGraphicsItem* parent = nullptr);

    bool contains(const QPointF& point) const override;
    QPainterPath shape() const override;

protected:
    /// The layer's own time is its composition's; its matrix goes by its parent's.
    model::FrameTime followed_time() const override;

private:
    void time_changed();
    void contents_changed();
    const PreCompOutline& outline() const;

    QPointer<model::PreCompLayer> layer;
    mutable PreCompOutline cached;
    mutable model::FrameTime cached_time = 0;
    mutable bool cached_valid = false;
};

/**
 * The composition's item, the only node item that paints: it draws the composition, leaving
 * out the groups that lie wholly outside the part of the view being painted.
 */
class CompositionItem : public DocumentNodeGraphicsItem
{
    Q_OBJECT

public:
    explicit CompositionItem(model::Composition* composition, QGraphicsItem* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    /// Whether groups outside the part being painted are left out (they are unless told
    /// otherwise); either way the same pixels are drawn.
    void set_exposed_only(bool exposed_only);

public slots:
    void size_changed();

private:
    /// The part of the painter's device being painted, where it leaves some of the
    /// composition out; empty where all of it is painted.
    QRegion exposed_part(const QPainter* painter) const;
    static const model::VisualNode* visual(const model::DocumentNode* node);
    /// Forgets the boxes a change of the object's values can move.
    void forget_boxes_of(const model::Object* changed);
    void child_list_changed(model::DocumentNode* parent, model::DocumentNode* child,
                            model::Document::ChildChange change);

    QPointer<model::Composition> composition;
    model::PaintedBoxes boxes;
    bool exposed_only = true;
};

} // namespace kelvane::gui::graphics

#pragma once

#include <optional>

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QTransform>

#include "editor/core/model/document_node.hpp"
#include "editor/core/model/document_node_private.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

class Modifier;

/**
 * Base of everything that is drawn: visibility, lock, a group colour that tints the node in
 * the editor's views, the chain of matrices up to the composition, and painting.
 *
 * Besides the tree parent a node may have a group parent (layers follow a parent layer),
 * whose matrix and colour it inherits.
 */
class VisualNode : public DocumentNode
{
    Q_OBJECT

    KELVANE_PROPERTY(QColor, group_color, QColor(0, 0, 0, 0), &VisualNode::on_group_color_changed)
    KELVANE_PROPERTY(bool, visible, true, &VisualNode::on_visible_changed, {},
                     PropertyTraits::Visual | PropertyTraits::Hidden)
    KELVANE_PROPERTY(bool, locked, false, &VisualNode::on_locked_changed)

    Q_PROPERTY(bool visible_recursive READ docnode_visible_recursive)
    Q_PROPERTY(bool locked_recursive READ docnode_locked_recursive)
    Q_PROPERTY(bool selectable READ docnode_selectable)

public:
    enum PaintMode
    {
        Canvas = 0, ///< the editor's canvas
        Render = 1, ///< every output: images, sprite sheets, video, clipboard
    };
    Q_ENUM(PaintMode)

    /// What a node is to the shape tree, told by a virtual call: evaluating and painting ask
    /// it of every node at every frame, where a cast would walk up the meta-objects.
    enum class NodeKind
    {
        Other,    ///< none of the below
        Shape,    ///< a Shape: one outline of its own
        Group,    ///< a Group (layers too)
        Operator, ///< a ShapeOperator that is no Modifier (stylers among them)
        Modifier, ///< a Modifier
    };

    explicit VisualNode(Document* document);
    ~VisualNode() override;

    virtual NodeKind node_kind() const { return NodeKind::Other; }
    bool docnode_is_visual() const final { return true; }

    VisualNode* docnode_visual_parent() const;
    VisualNode* docnode_fuzzy_parent() const;
    VisualNode* docnode_visual_child(int index) const;

    virtual VisualNode* docnode_group_parent() const;
    virtual int docnode_group_child_count() const;
    virtual VisualNode* docnode_group_child(int index) const;
    virtual QRectF local_bounding_rect(FrameTime t) const = 0;
    /// Forgets the bounds the node keeps from its last measure (see Group): what lies below
    /// it is about to change.
    void forget_kept_bounds() const;
    virtual QTransform local_transform_matrix(FrameTime t) const;
    virtual void paint(QPainter* painter, FrameTime t, PaintMode mode,
                       Modifier* modifier = nullptr) const;
    /// Whether painting the node at t shows nothing: it is hidden (stylers also tell when
    /// their paint cannot show).
    virtual bool paints_nothing(FrameTime t) const;
    /// Where in its own coordinates the node's painting at t stays, for nodes that know.
    virtual std::optional<QRectF> painted_area(FrameTime t) const;
    /// Whether everything the node paints stays inside its painted_area, so that a paint of
    /// part of the canvas may pass it by where the area lies outside.
    virtual bool paints_within_area() const { return false; }

    bool docnode_valid_color() const;
    QColor docnode_group_color() const;
    bool docnode_visible_recursive() const;
    bool docnode_locked_recursive() const;
    bool docnode_selectable() const;

    QTransform transform_matrix(FrameTime t) const;
    /// The full matrix at t of this node, given the full matrices of its visual parent and of
    /// its group parent (null where it has none): what transform_matrix multiplies.
    QTransform transform_matrix_over(FrameTime t, const QTransform* parent,
                                     const QTransform* group) const;
    QTransform group_transform_matrix(FrameTime t) const;

    void propagate_transform_matrix_changed(const QTransform& t, const QTransform& group);
    void propagate_bounding_rect_changed();
    void propagate_visible(bool visible);
    void docnode_on_update_group();

    QIcon instance_icon() const override;

    /// Moves the node and everything in it in time; the ancestors whose bounds the move
    /// changes hear of it once, when the outermost move is over.
    void set_time(FrameTime t) override;

    /**
     * While one lives on its thread, the ancestors of nodes whose bounds change hear of it
     * once, when the outermost batch or move in time is over, as they do after a move: a
     * reader sets thousands of values under the same few ancestors, each of which would
     * otherwise hear of every one.
     */
    class BoundsBatch
    {
    public:
        BoundsBatch();
        ~BoundsBatch();
        BoundsBatch(const BoundsBatch&) = delete;
        BoundsBatch& operator=(const BoundsBatch&) = delete;
    };

signals:
    void docnode_visible_changed(bool visible);
    void docnode_locked_changed(bool locked);
    void docnode_visible_recursive_changed(bool visible);
    void docnode_group_color_changed(const QColor& color);
    void bounding_rect_changed();
    void transform_matrix_changed(const QTransform& t);
    void group_transform_matrix_changed(const QTransform& t);
    void local_transform_matrix_changed(const QTransform& t);

protected:
    class Private;
    VisualNode(Document* document, std::unique_ptr<Private> d);
    Private* dd() const;

    virtual void on_paint(QPainter* painter, FrameTime t, PaintMode mode, Modifier* modifier) const;
    /// Paints the children in order, up to and with the first modifier; shapes, which paint
    /// nothing themselves, are passed by.
    virtual void paint_children(QPainter* painter, FrameTime t, PaintMode mode,
                                Modifier* modifier) const;

    /// Whether two or more of the children paint, which at an opacity below one would show
    /// through each other where they overlap.
    virtual bool children_paint_apart(FrameTime t) const;
    /// paint_children, through one layer where the painter's opacity is below one and more
    /// than one child paints: a translucent node is seen through as a whole.
    void paint_children_as_one(QPainter* painter, FrameTime t, PaintMode mode,
                               Modifier* modifier) const;

    /// Whether a node is a modifier, which paints the siblings that follow it itself.
    static bool is_modifier(const VisualNode* node);

private:
    /// Tells the ancestors left waiting by the move in time that just ended; out of the
    /// way of set_time, which thousands of nodes inside the move run at each frame.
    static void tell_waiting_ancestors();
    /// This node or the nearest ancestor (parent layers first) with a colour of its own.
    const VisualNode* docnode_coloured_ancestor() const;
    QTransform transform_matrix_within(FrameTime t, int steps) const;
    void propagate_transform_matrix_within(const QTransform& t, const QTransform& group, int steps);
    void docnode_on_update_group_within(int steps);
    void on_group_color_changed(const QColor& color);
    void on_visible_changed(bool visible);
    void on_locked_changed(bool locked);
};

/// Private state of a visual node; shape elements extend it.
class VisualNode::Private : public DocumentNode::Private
{
public:
    /// The pixmap of the instance icon, made on first use (held apart: most nodes never
    /// show one, and an empty pixmap costs each 24 bytes).
    mutable std::unique_ptr<QPixmap> group_icon;
    /// Waiting for the end of a move in time to hear that its bounds changed.
    bool bounds_pending = false;
    /// The bounds kept from the node's last measure are still its bounds at that time.
    mutable bool bounds_kept = false;
};

} // namespace kelvane::model

#pragma once

#include <QGraphicsObject>
#include <QPointer>

#include "editor/core/model/document/document.hpp"

namespace kelvane::model {
class Composition;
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
    bool is_visible_permitted() const;
    /// Sets what the item takes from its node, and takes it now.
    void set_follows(Follows follows);
    /// Brings the item up to date with a change of its node.
    void node_changed(model::Document::VisualChange change);

public slots:
    void set_visible(bool v);
    void set_visible_permitted(bool v);
    void shape_changed();

private:
    void refresh_shown();
    void refresh_followed();

    QPointer<model::VisualNode> node_;
    bool visible_permitted = true;
    bool visible = true;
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

/// The composition's item, the only node item that paints: it draws the whole composition.
class CompositionItem : public DocumentNodeGraphicsItem
{
    Q_OBJECT

public:
    explicit CompositionItem(model::Composition* composition, QGraphicsItem* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void size_changed();

private:
    QPointer<model::Composition> composition;
};

} // namespace kelvane::gui::graphics

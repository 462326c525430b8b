#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class Composition;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

/**
 * The scene item that stands for one visual node: it follows the node's bounds, visibility,
 * transform and opacity and serves hit tests, selection and stacking. It draws nothing.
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

    DocumentNodeGraphicsItem(model::VisualNode* node, QGraphicsItem* parent = nullptr);
    ~DocumentNodeGraphicsItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    model::VisualNode* node() const;
    SelectionMode selection_mode() const;
    void set_selection_mode(SelectionMode mode);
    bool is_visible_permitted() const;

public slots:
    void set_visible(bool v);
    void set_visible_permitted(bool v);
    void shape_changed();
    void set_transform_matrix(const QTransform& t);
    void set_opacity(double op);

private:
    void refresh_shown();

    QPointer<model::VisualNode> node_;
    bool visible_permitted = true;
    bool visible = true;
    SelectionMode selection_mode_ = Shape;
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

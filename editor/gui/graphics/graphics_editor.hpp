#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

/**
 * The root of one node's on-canvas editors: it carries the node's full transform, so its
 * children work in the node's own coordinates. It draws nothing.
 */
class GraphicsEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GraphicsEditor(model::VisualNode* node);

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    model::VisualNode* node() const { return node_; }

public slots:
    void set_transform_matrix(const QTransform& t);

private:
    QPointer<model::VisualNode> node_;
};

} // namespace kelvane::gui::graphics

/*
 * Declares a graphics item that stores no geometry of its own: it reads the star's values when it
 * needs them and writes changes back as commands.
 */
#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class BaseProperty;
class PolyStar;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/// Handles on a star's outer tip (radius and angle) and its first inner corner (inner radius).
class StarRadiusItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit StarRadiusItem(model::PolyStar* star, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    MoveHandle* outer() const { return outer_; }
    MoveHandle* inner() const { return inner_; }

public slots:
    void on_drag_outer(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void on_drag_inner(const QPointF& point);
    void on_commit_outer();
    void on_commit_inner();
    void on_prop_changed(const kelvane::model::BaseProperty* property);
    // In both push methods commit is false for the steps of a drag and true for the push that ends
    // it.
    void push_outer(const QVariant& radius, const QVariant& angle, bool commit);
    void push_inner(const QVariant& radius, bool commit);

private:
    void place_outer();
    void place_inner();
    void update_inner_visibility();

    // Becomes null when the star is destroyed, which can happen while this item still exists.
    QPointer<model::PolyStar> star;
    MoveHandle* outer_;
    MoveHandle* inner_;
};

} // namespace kelvane::gui::graphics

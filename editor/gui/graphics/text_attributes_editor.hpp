/*
 * Declares the canvas item that shows and edits a text's placement, size and line spacing through
 * three child handles. Drag and commit slots write to the text, and its change notifications move
 * the handles back into place.
 */
#pragma once

#include <QGraphicsObject>
#include <QPointer>

namespace kelvane::model {
class BaseProperty;
class TextShape;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class MoveHandle;

/// Handles on a text's baseline start, its font size above it and its line gap below it.
class TextAttributesEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    // Needs a live text; later on the text may go away before the editor does.
    explicit TextAttributesEditor(model::TextShape* text, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    MoveHandle* baseline() const { return baseline_; }
    MoveHandle* size_handle() const { return size_; }

public slots:
    void on_drag_baseline(QPointF point);
    void on_commit_baseline();
    void on_drag_size(QPointF point);
    void on_commit_size();
    void on_drag_line_gap(QPointF point);
    void on_commit_line_gap();
    void on_prop_changed(const kelvane::model::BaseProperty* property);

private:
    void place_handles();

    // Becomes null by itself when the text is destroyed, after which the slots do nothing and the
    // bounding rectangle is empty.
    QPointer<model::TextShape> text;
    MoveHandle* baseline_;
    MoveHandle* size_;
    MoveHandle* line_gap_;
};

} // namespace kelvane::gui::graphics

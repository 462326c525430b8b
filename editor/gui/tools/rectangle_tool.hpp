#pragma once

#include <QRectF>

#include "draw_tool_drag.hpp"

namespace kelvane::model {
class Shape;
} // namespace kelvane::model

namespace kelvane::gui::tools {

/// Drags out a rectangle: Ctrl makes a square, Shift draws from the centre.
class RectangleTool : public DrawToolDrag
{
    Q_OBJECT

public:
    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;
    int group() const override;

    void mouse_double_click(const MouseEvent& event) override;
    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;

protected:
    void on_drag_start() override;
    void on_drag(const MouseEvent& event) override;
    void on_drag_complete(const MouseEvent& event) override;

    /// Recomputes rect from p1, p2 and the modifiers.
    void update_rect(Qt::KeyboardModifiers modifiers);
    /// Normalises rect and hands a shape of its centre and size to create_shape, unless the
    /// drag has no area: a shape of zero width or height is invisible and cannot be picked.
    template <class ShapeT>
    void create_box_shape(const QString& text, const Event& event);

    QRectF rect;
};

} // namespace kelvane::gui::tools

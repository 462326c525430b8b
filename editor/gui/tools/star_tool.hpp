#pragma once

#include "draw_tool_drag.hpp"
#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::gui {
class StarToolWidget;
} // namespace kelvane::gui

namespace kelvane::gui::tools {

/// Drags out a star or polygon from its centre; Ctrl snaps its angle to 15 degrees.
class StarTool : public DrawToolDrag
{
    Q_OBJECT

public:
    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;
    int group() const override;

    void paint(const PaintEvent& event) override;
    void key_press(const KeyEvent& event) override;
    QWidget* on_create_widget() override;

protected:
    void on_drag_start() override;
    void on_drag(const MouseEvent& event) override;
    void on_drag_complete(const MouseEvent& event) override;

    /// Rebuilds the preview from radius and angle.
    void update_shape();

private:
    StarToolWidget* star_widget();

    double radius = 0;
    double angle = 0;
    math::bezier::Bezier star;
};

} // namespace kelvane::gui::tools

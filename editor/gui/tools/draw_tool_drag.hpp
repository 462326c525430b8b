#pragma once

#include "draw_tool_base.hpp"

namespace kelvane::gui::tools {

/**
 * The press-drag-release gesture of the tools that size a shape by dragging. A click
 * without a move selects what lies under the mouse for editing instead.
 */
class DrawToolDrag : public DrawToolBase
{
    Q_OBJECT

public:
    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    void key_release(const KeyEvent& event) override;
    void enable_event(const Event& event) override;
    void disable_event(const Event& event) override;

protected:
    virtual void on_drag_start() = 0;
    virtual void on_drag(const MouseEvent& event) = 0;
    virtual void on_drag_complete(const MouseEvent& event) = 0;

    bool dragging = false;
    QPointF p1;
    QPointF p2;
};

} // namespace kelvane::gui::tools

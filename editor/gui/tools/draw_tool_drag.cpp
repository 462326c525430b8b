/*
 * Tells a click from a drag: a press stores the start, and the first move with the left button
 * held sets dragging, which decides whether the release completes the shape or starts editing what
 * was clicked.
 */
#include "draw_tool_drag.hpp"

#include <QGraphicsView>
#include <QMouseEvent>

namespace kelvane::gui::tools {

namespace {

void repaint(const Event& event)
{
    if ( event.view )
        event.view->viewport()->update();
}

} // namespace

void DrawToolDrag::mouse_press(const MouseEvent& event)
{
    if ( event.event->button() != Qt::LeftButton )
        return;
    dragging = false;
    p1 = p2 = event.pos;
    on_drag_start();
}

void DrawToolDrag::mouse_move(const MouseEvent& event)
{
    if ( !dragging )
    {
        if ( event.press_button != Qt::LeftButton )
            return;
        dragging = true;
    }
    p2 = event.pos;
    on_drag(event);
    repaint(event);
}

void DrawToolDrag::mouse_release(const MouseEvent& event)
{
    if ( event.event->button() != Qt::LeftButton )
        return;
    if ( dragging )
    {
        // Cleared before the hook runs, so on_drag_complete sees dragging as false and p2 as the
        // last move left it.
        dragging = false;
        on_drag_complete(event);
        repaint(event);
    }
    else
    {
        edit_clicked(event);
    }
}

void DrawToolDrag::mouse_double_click(const MouseEvent& event)
{
    edit_clicked(event);
}

void DrawToolDrag::key_release(const KeyEvent&) {}

void DrawToolDrag::enable_event(const Event&) {}

void DrawToolDrag::disable_event(const Event&) {}

} // namespace kelvane::gui::tools

/*
 * Builds Qt mouse and wheel events by hand and sends them straight to a view's viewport, the
 * widget through which a graphics view receives its mouse input. Every press, move and release
 * passes through one helper, which works out the global position; a drag is put together from
 * these three. Delivery is synchronous, so the view has handled an event by the time the call
 * returns.
 */
#include "view_input.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace kelvane::gui::graphics::test {

namespace {

// By Qt's convention, button is the one that caused the event and buttons are those held after it.
// Hence a press passes its button in both, a move has no causing button and a release leaves none
// held.
void send(QGraphicsView* view, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = view->viewport();
    const QPointF local(at);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

} // namespace

void mouse_press(QGraphicsView* view, QPoint at, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers)
{
    send(view, QEvent::MouseButtonPress, at, button, button, modifiers);
}

void mouse_move(QGraphicsView* view, QPoint to, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers modifiers)
{
    send(view, QEvent::MouseMove, to, Qt::NoButton, buttons, modifiers);
}

void mouse_release(QGraphicsView* view, QPoint at, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers)
{
    send(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void mouse_drag(QGraphicsView* view, const std::vector<QPoint>& path, Qt::MouseButton button,
                Qt::KeyboardModifiers modifiers)
{
    // An empty path sends nothing, and a single point gives a press and release without a move.
    // For a, b, c the events are press a, move b, move c, release c.
    if ( path.empty() )
        return;
    mouse_press(view, path.front(), button, modifiers);
    for ( std::size_t i = 1; i < path.size(); i++ )
        mouse_move(view, path[i], button, modifiers);
    mouse_release(view, path.back(), button, modifiers);
}

void wheel(QGraphicsView* view, QPoint at, QPoint angle_delta)
{
    QWidget* target = view->viewport();
    const QPointF local(at);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), angle_delta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The result is rounded to whole pixels and holds only for the view's present zoom, rotation and
// scroll position.
QPoint view_point(const QGraphicsView* view, const QPointF& scene_point)
{
    return view->mapFromScene(scene_point);
}

} // namespace kelvane::gui::graphics::test

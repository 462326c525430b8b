#pragma once

#include <vector>

#include <QGraphicsView>
#include <QPoint>

namespace kelvane::gui::graphics::test {

/**
 * Mouse input delivered to a view's viewport as the window system would: a press, moves
 * with the button held, a release. QTest's own mouse moves carry no held button, which a
 * drag needs.
 */
void mouse_press(QGraphicsView* view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_move(QGraphicsView* view, QPoint to, Qt::MouseButtons buttons = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse_release(QGraphicsView* view, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// Press at the first point, move through the others, release at the last.
void mouse_drag(QGraphicsView* view, const std::vector<QPoint>& path,
                Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// One wheel step of the given angle delta (120 per notch) over a viewport point.
void wheel(QGraphicsView* view, QPoint at, QPoint angle_delta);
/// Viewport position of a scene point.
QPoint view_point(const QGraphicsView* view, const QPointF& scene_point);

} // namespace kelvane::gui::graphics::test

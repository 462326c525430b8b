/*
 * Turns a drag into a rectangle shape with a live preview. The rectangle is derived from the
 * drag's two points and the modifiers, again on each drag step and on key presses during the drag,
 * and paint() shows it while the drag lasts. When the drag completes, the rectangle is normalised
 * and becomes a shape described by centre and size.
 */
#include "rectangle_tool.hpp"

#include <limits>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "registry.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<RectangleTool> registration(2, std::numeric_limits<int>::min());

} // namespace

QString RectangleTool::id() const
{
    return QStringLiteral("draw-rect");
}

QIcon RectangleTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-rectangle"));
}

QString RectangleTool::name() const
{
    return QObject::tr("Rectangle");
}

QKeySequence RectangleTool::key_sequence() const
{
    return QKeySequence(QObject::tr("F4"), QKeySequence::PortableText);
}

int RectangleTool::group() const
{
    return 2;
}

void RectangleTool::mouse_double_click(const MouseEvent&) {}

void RectangleTool::paint(const PaintEvent& event)
{
    if ( !dragging || !event.view )
        return;
    // A polygon, because a rotated view turns the scene rectangle.
    QPolygon polygon = event.view->mapFromScene(rect);
    polygon.append(polygon.front());
    QPainterPath path;
    path.addPolygon(QPolygonF(polygon));
    path.closeSubpath();
    draw_shape(event, path);
}

void RectangleTool::key_press(const KeyEvent& event)
{
    const int key = event.event->key();
    if ( key == Qt::Key_Escape || key == Qt::Key_Back )
        dragging = false;
    else if ( dragging )
        update_rect(event.event->modifiers());
    if ( event.view )
        event.view->viewport()->update();
}

void RectangleTool::on_drag_start()
{
    rect = QRectF(p1, QSizeF(p2.x() - p1.x(), p2.y() - p1.y()));
}

void RectangleTool::on_drag(const MouseEvent& event)
{
    update_rect(event.event->modifiers());
}

void RectangleTool::update_rect(Qt::KeyboardModifiers modifiers)
{
    QPointF end = p2;
    if ( modifiers & Qt::ControlModifier )
    {
        // The larger signed difference, so the square follows the dominant direction.
        const qreal side = std::max(end.x() - p1.x(), end.y() - p1.y());
        // With p1 (10, 10) and p2 (40, 30) the side is 30 and end becomes (40, 40). p2 itself is
        // untouched, so the next call without Ctrl gives the free rectangle again.
        end = p1 + QPointF(side, side);
    }
    // Measured after the square step, so that Ctrl and Shift combine. With Shift, p1 (10, 10) and
    // end (40, 30) give the origin (-20, -10) and a size of 60 by 40, centred on p1.
    const QPointF size = end - p1;
    if ( modifiers & Qt::ShiftModifier )
        rect = QRectF(2 * p1 - end, QSizeF(2 * size.x(), 2 * size.y()));
    else
        rect = QRectF(p1, QSizeF(size.x(), size.y()));
}

template <class ShapeT>
void RectangleTool::create_box_shape(const QString& text, const Event& event)
{
    // Has to come before the test: a drag up and to the left has negative width and height and
    // would be rejected.
    rect = rect.normalized();
    if ( rect.width() <= 0 || rect.height() <= 0 || !event.window || !event.window->document() )
        return;
    auto shape = std::make_unique<ShapeT>(event.window->document());
    shape->position.set(rect.center());
    shape->size.set(rect.size());
    create_shape(text, event, std::move(shape));
}

void RectangleTool::on_drag_complete(const MouseEvent& event)
{
    create_box_shape<model::Rect>(QObject::tr("Draw Rectangle"), event);
}

// The template body is visible only in this source file, so the ellipse version is instantiated
// here for others to link against.
template void RectangleTool::create_box_shape<model::Ellipse>(const QString&, const Event&);

} // namespace kelvane::gui::tools

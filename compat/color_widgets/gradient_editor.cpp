/*
 * Draws a gradient as a bar with one triangular marker per stop and lets mouse and keyboard edit
 * the stops. Private holds the shared state: the stops, in offset order, and the selected index,
 * which is -1 or a valid position in that list. The input handlers turn a point into an offset or
 * a stop index, then change the list through move_stop, addStop, removeStop or edit_color, which
 * repaint and emit stopsChanged. The public setters never emit editingFinished; it comes from the
 * input handlers and the accepted colour dialog, so listeners can tell a completed user edit from
 * a change made by code.
 */
#include "compat/color_widgets/gradient_editor.hpp"

#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_utils.hpp"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace color_widgets {

namespace {
constexpr int margin = 5; // room for the stop markers at both ends
constexpr int grab_distance = 5;
} // namespace

class GradientEditor::Private
{
public:
    explicit Private(GradientEditor* editor) : editor(editor) {}

    // Usable pixels along the bar. The floor of 1 keeps offset_at from dividing by zero in a tiny
    // widget. A width of 160 gives 150.
    qreal length() const
    {
        int size = orientation == Qt::Horizontal ? editor->width() : editor->height();
        return qMax(1, size - 2 * margin);
    }

    // Inverse of position_of, clamped so that a drag beyond either end stays at 0 or 1. Vertical
    // bars measure from the bottom, so offset 0 is at the lower end. With a width of 160, x = 80
    // gives (80 - 5) / 150 = 0.5.
    qreal offset_at(const QPoint& pos) const
    {
        qreal along = orientation == Qt::Horizontal ? pos.x() : editor->height() - pos.y();
        return qBound(0.0, (along - margin) / length(), 1.0);
    }

    qreal position_of(qreal offset) const { return margin + offset * length(); }

    int stop_at(const QPoint& pos) const
    {
        qreal along = orientation == Qt::Horizontal ? pos.x() : editor->height() - pos.y();
        int best = -1;
        // Starts just past the grab range, so a stop within 5 pixels always beats it; the final
        // check turns away anything between 5 and 6.
        qreal best_distance = grab_distance + 1;
        for ( int i = 0; i < stops.size(); i++ )
        {
            qreal distance = qAbs(position_of(stops[i].first) - along);
            // The selected stop wins ties, so stacked stops can be pulled apart.
            if ( distance < best_distance || (distance == best_distance && i == selected) )
            {
                best = i;
                best_distance = distance;
            }
        }
        return best_distance <= grab_distance ? best : -1;
    }

    // Moves a stop, keeping the list in offset order and the selection on the moved stop.
    void move_stop(int index, qreal offset)
    {
        QColor color = stops[index].second;
        // The stop is taken out before its new place is sought, so it is not compared with itself.
        // It lands after stops of equal offset: moving the first of 0, 0.5, 1 to 0.5 leaves 0.5,
        // 1, is inserted at 1, and the selection becomes 1.
        stops.remove(index);
        int at = 0;
        while ( at < stops.size() && stops[at].first <= offset )
            at++;
        stops.insert(at, {offset, color});
        set_selected(at);
        changed();
    }

    // Does not check the range; callers pass -1 or a valid index. Returning early on an unchanged
    // index keeps a drag that does not reorder the stops from emitting selectedStopChanged at
    // every mouse move.
    void set_selected(int index)
    {
        if ( index == selected )
            return;
        selected = index;
        editor->update();
        Q_EMIT editor->selectedStopChanged(index);
    }

    void changed()
    {
        editor->update();
        Q_EMIT editor->stopsChanged(stops);
    }

    void edit_color(int index)
    {
        auto dialog = new ColorDialog(editor);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setColor(stops[index].second);
        // open() returns at once, so the result arrives through this connection. Naming the editor
        // as context drops the connection if the editor is destroyed first.
        QObject::connect(dialog, &QDialog::accepted, editor, [this, dialog, index] {
            // The list may have shrunk while the dialog was open, and the captured index must not
            // reach past its end.
            if ( index >= stops.size() )
                return;
            stops[index].second = dialog->color();
            changed();
            Q_EMIT editor->editingFinished();
        });
        dialog->open();
    }

    GradientEditor* editor;
    QGradientStops stops{{0.0, Qt::black}, {1.0, Qt::white}};
    Qt::Orientation orientation = Qt::Horizontal;
    int selected = -1;
    bool dragging = false;
    // Set once a drag has moved the stop, so that the release can tell a drag from a plain click.
    bool moved = false;
};

GradientEditor::GradientEditor(QWidget* parent) : GradientEditor(Qt::Horizontal, parent) {}

GradientEditor::GradientEditor(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(this))
{
    d->orientation = orientation;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(orientation == Qt::Horizontal
                      ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                      : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
}

GradientEditor::~GradientEditor() = default;

QGradientStops GradientEditor::stops() const
{
    return d->stops;
}
Qt::Orientation GradientEditor::orientation() const
{
    return d->orientation;
}
int GradientEditor::selectedStop() const
{
    return d->selected;
}

QColor GradientEditor::colorAt(qreal offset) const
{
    const QGradientStops& stops = d->stops;
    if ( stops.isEmpty() )
        return {};
    if ( offset <= stops.front().first )
        return stops.front().second;
    // The first stop at or after the offset closes the segment. Earlier passes rejected stops[i -
    // 1], so the offset lies past it and t is above 0 and at most 1. For black at 0 and white at
    // 1, offset 0.25 gives t = 0.25, a dark grey. Where two stops share an offset, that exact
    // offset yields the colour of the first.
    for ( int i = 1; i < stops.size(); i++ )
    {
        if ( offset <= stops[i].first )
        {
            qreal span = stops[i].first - stops[i - 1].first;
            qreal t = span > 0 ? (offset - stops[i - 1].first) / span : 0;
            QColor a = stops[i - 1].second, b = stops[i].second;
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                                    a.greenF() + (b.greenF() - a.greenF()) * t,
                                    a.blueF() + (b.blueF() - a.blueF()) * t,
                                    a.alphaF() + (b.alphaF() - a.alphaF()) * t);
        }
    }
    return stops.back().second;
}

QSize GradientEditor::sizeHint() const
{
    return d->orientation == Qt::Horizontal ? QSize(160, 24) : QSize(24, 160);
}

void GradientEditor::setStops(const QGradientStops& stops)
{
    QGradientStops sorted = stops;
    // The sort is stable because the order of stops with equal offsets matters: it decides which
    // colour lies on which side of a hard edge.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Setting the same stops again emits nothing, which ends the loop when two objects bind their
    // stops to each other.
    if ( sorted == d->stops )
        return;
    d->stops = sorted;
    // The selection is kept by index, not by stop, and is dropped when the new list is too short
    // for it. This runs after the list is replaced, so a slot reading stops() sees the new ones.
    if ( d->selected >= d->stops.size() )
        d->set_selected(-1);
    d->changed();
}

void GradientEditor::setOrientation(Qt::Orientation orientation)
{
    d->orientation = orientation;
    update();
    // sizeHint depends on the orientation, so layouts have to ask for it again.
    updateGeometry();
}

void GradientEditor::setSelectedStop(int index)
{
    d->set_selected(index >= 0 && index < d->stops.size() ? index : -1);
}

void GradientEditor::addStop(qreal offset)
{
    offset = qBound(0.0, offset, 1.0);
    // The colour is sampled before the insertion, so the new stop takes the colour already shown
    // there. Adding 0.5 between black and white inserts a mid grey at index 1.
    QColor color = colorAt(offset);
    int at = 0;
    while ( at < d->stops.size() && d->stops[at].first <= offset )
        at++;
    d->stops.insert(at, {offset, color});
    // Resetting the field directly makes set_selected emit even when the new stop takes the index
    // that was selected before, since that index now means another stop.
    d->selected = -1;
    d->set_selected(at);
    d->changed();
}

void GradientEditor::removeStop(int index)
{
    // A gradient keeps at least one stop, or it would have no colour at all.
    if ( index < 0 || index >= d->stops.size() || d->stops.size() <= 1 )
        return;
    d->stops.remove(index);
    d->set_selected(-1);
    d->changed();
}

void GradientEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    bool horizontal = d->orientation == Qt::Horizontal;
    // The strip of margin pixels left free, below a horizontal bar or to the left of a vertical
    // one, holds the bases of the markers. The vertical gradient runs from bottom to top to match
    // offset_at.
    QRectF bar = horizontal ? QRectF(margin, 0, d->length(), height() - margin)
                            : QRectF(margin, margin, width() - margin, d->length());
    QLinearGradient gradient = horizontal ? QLinearGradient(bar.topLeft(), bar.topRight())
                                          : QLinearGradient(bar.bottomLeft(), bar.topLeft());
    gradient.setStops(d->stops);
    utils::paint_over_checkerboard(painter, bar, gradient);

    painter.setRenderHint(QPainter::Antialiasing);
    for ( int i = 0; i < d->stops.size(); i++ )
    {
        qreal at = d->position_of(d->stops[i].first);
        QPainterPath marker;
        if ( horizontal )
        {
            qreal y = height();
            marker.moveTo(at, y - margin - 2);
            marker.lineTo(at - margin, y);
            marker.lineTo(at + margin, y);
        }
        else
        {
            qreal y = height() - at;
            marker.moveTo(margin + 2, y);
            marker.lineTo(0, y - margin);
            marker.lineTo(0, y + margin);
        }
        marker.closeSubpath();
        QColor opaque = d->stops[i].second;
        // Markers ignore alpha, so a fully transparent stop still has a visible handle.
        opaque.setAlpha(255);
        painter.setBrush(opaque);
        painter.setPen(
            QPen(i == d->selected ? palette().highlight().color() : palette().windowText().color(),
                 i == d->selected ? 2 : 1));
        painter.drawPath(marker);
        painter.setPen(QPen(utils::contrast_color(opaque), 1));
        if ( horizontal )
            painter.drawLine(QPointF(at, 0), QPointF(at, bar.bottom()));
        else
            painter.drawLine(QPointF(bar.left(), height() - at), QPointF(width(), height() - at));
    }
}

void GradientEditor::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
    {
        QWidget::mousePressEvent(event);
        return;
    }
    int stop = d->stop_at(event->position().toPoint());
    // A press away from the stops gives -1, which clears the selection and starts no drag.
    d->set_selected(stop);
    d->dragging = stop >= 0;
    d->moved = false;
    event->accept();
}

void GradientEditor::mouseMoveEvent(QMouseEvent* event)
{
    if ( !d->dragging || d->selected < 0 )
    {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // move_stop updates the selection when the stop passes a neighbour, so reading it afresh at
    // each move keeps the drag on the same stop.
    d->move_stop(d->selected, d->offset_at(event->position().toPoint()));
    d->moved = true;
    event->accept();
}

void GradientEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton || !d->dragging )
    {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    d->dragging = false;
    event->accept();
    // A click that only selects a stop changes nothing.
    if ( d->moved )
        Q_EMIT editingFinished();
}

void GradientEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
        return;
    // Ends any drag, so later mouse moves cannot shift a stop while the colour dialog is open.
    d->dragging = false;
    int stop = d->stop_at(event->position().toPoint());
    if ( stop >= 0 )
    {
        d->edit_color(stop);
        return;
    }
    addStop(d->offset_at(event->position().toPoint()));
    Q_EMIT editingFinished();
}

void GradientEditor::keyPressEvent(QKeyEvent* event)
{
    int selected = d->selected;
    switch ( event->key() )
    {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if ( selected >= 0 && d->stops.size() > 1 )
            {
                removeStop(selected);
                Q_EMIT editingFinished();
            }
            // The key is consumed even when nothing is selected or one stop remains, and does not
            // reach the parent widget.
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if ( selected >= 0 )
            {
                qreal step = event->key() == Qt::Key_Left ? -0.01 : 0.01;
                // Each press moves the stop by a hundredth of the bar and stops at the ends: 0.995
                // plus 0.01 becomes 1.0. Every press counts as a finished edit of its own.
                d->move_stop(selected, qBound(0.0, d->stops[selected].first + step, 1.0));
                Q_EMIT editingFinished();
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

} // namespace color_widgets

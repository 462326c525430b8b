/*
 * Paints an easing curve as a cubic Bézier and writes each drag of its two handles straight into
 * the transition it was given. Hovering highlights the nearer handle, a press selects the
 * highlighted one, and moves then change the transition and emit that handle's signal. Painting
 * and dragging share one vertical scale, whose margin leaves room for curves that overshoot the
 * unit square. Only a pointer to the transition is kept, so it must stay alive until set_target()
 * replaces it.
 */
#include "keyframe_transition_widget.hpp"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvane::gui {

class KeyframeTransitionWidget::Private
{
public:
    model::KeyframeTransition* target = nullptr;
    int selected_handle = 0;
    int highlighted_handle = 0;
    int handle_radius = 8;
    double y_margin = 0;
    double overshoot = 0;
    QPoint drag_start;
    QPoint handle_start;
    KeyframeTransitionWidget* widget = nullptr;

    // The pixel height of value 1. The margin is a fraction of the widget's height; the radius
    // keeps a handle at the edge whole.
    double top() const { return y_margin * widget->height() + handle_radius; }
    double inner_height() const { return widget->height() - 2 * top(); }

    // Flips y, as values grow upwards and pixels downwards. At 300 by 200, radius 8 and no margin,
    // (0, 0) lands on (8, 192) and (1, 1) on (292, 8).
    QPointF map_from_value(const QPointF& value) const
    {
        double r = handle_radius;
        return {r + value.x() * (widget->width() - 2 * r),
                top() + (1 - value.y()) * inner_height()};
    }

    QPointF handle(int index) const { return index == 1 ? target->before() : target->after(); }

    bool interactive() const { return target && !target->hold(); }
    bool active() const { return widget->isEnabled() && interactive(); }
};

KeyframeTransitionWidget::KeyframeTransitionWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->widget = this;
    // Without tracking, moves arrive only while a button is down: hovering would highlight no
    // handle, and a press would have none to select.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
}

// Defined here because unique_ptr can delete Private only where that class is complete.
KeyframeTransitionWidget::~KeyframeTransitionWidget() = default;

void KeyframeTransitionWidget::set_target(model::KeyframeTransition* transition)
{
    d->target = transition;
    if ( transition )
    {
        // The larger of the after handle's rise above 1 and the before handle's drop below 0. With
        // after at y = 1.5, a is 0.5 and the margin 0.5 / 2 = 0.25: a quarter of the height above
        // the unit square and a quarter below it.
        double a = std::max(transition->after().y() - 1, -transition->before().y());
        if ( a > 0 )
        {
            d->overshoot = a;
            d->y_margin = a / (2 * a + 1);
        }
    }
    update();
    if ( transition )
    {
        // Sent for every non-null target, even the same one again, so that listeners can follow
        // the curve.
        emit before_changed(transition->before_descriptive());
        emit after_changed(transition->after_descriptive());
    }
}

model::KeyframeTransition* KeyframeTransitionWidget::target() const
{
    return d->target;
}

void KeyframeTransitionWidget::set_y_margin(double margin)
{
    d->y_margin = margin;
    update();
}

double KeyframeTransitionWidget::y_margin() const
{
    return d->y_margin;
}

double KeyframeTransitionWidget::overshoot() const
{
    return d->overshoot;
}

int KeyframeTransitionWidget::selected_handle() const
{
    return d->selected_handle;
}

int KeyframeTransitionWidget::highlighted_handle() const
{
    return d->highlighted_handle;
}

QPointF KeyframeTransitionWidget::map_from_value(const QPointF& value) const
{
    return d->map_from_value(value);
}

QSize KeyframeTransitionWidget::sizeHint() const
{
    return {300, 200};
}

void KeyframeTransitionWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette::ColorGroup group =
        !isEnabled() || !d->interactive() ? QPalette::Disabled : QPalette::Active;
    const QPalette& pal = palette();
    int r = d->handle_radius;
    int w = width();
    int h = height();

    painter.fillRect(rect(), pal.brush(group, QPalette::Window));
    painter.fillRect(rect().adjusted(r, r, -r, -r), pal.brush(group, QPalette::Base));

    if ( d->y_margin > 0 )
    {
        painter.setPen(QPen(pal.brush(group, QPalette::Window), 2, Qt::DashLine, Qt::SquareCap,
                            Qt::BevelJoin));
        // The guides mark values 1 and 0: at height 200 and margin 0.25 they lie at 58 and 141.
        int one = int(h * d->y_margin + r);
        int zero = int((h - 1) - h * d->y_margin - r);
        painter.drawLine(0, one, w, one);
        painter.drawLine(0, zero, w, zero);
    }

    if ( !d->target )
        return;

    bool active = d->active();
    painter.setRenderHint(QPainter::Antialiasing);

    QPointF p0 = d->map_from_value({0, 0});
    QPointF p1 = d->map_from_value(d->target->before());
    QPointF p2 = d->map_from_value(d->target->after());
    QPointF p3 = d->map_from_value({1, 1});

    QPainterPath curve;
    curve.moveTo(p0);
    curve.cubicTo(p1, p2, p3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(pal.brush(group, QPalette::Mid), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(curve);
    painter.setPen(QPen(pal.brush(group, QPalette::Text), 1));
    painter.drawPath(curve);

    auto arm_pen = [&](int handle) {
        bool selected = d->selected_handle == handle && active;
        return QPen(pal.brush(group, selected ? QPalette::Highlight : QPalette::Text), 2);
    };
    painter.setPen(arm_pen(1));
    painter.drawLine(p0, p1);
    painter.setPen(arm_pen(2));
    painter.drawLine(p2, p3);

    painter.setBrush(pal.brush(group, QPalette::Text));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(p0, r, r);
    painter.drawEllipse(p3, r, r);

    for ( int handle : {1, 2} )
    {
        if ( d->selected_handle == handle && active )
        {
            painter.setBrush(pal.brush(group, QPalette::Highlight));
            painter.setPen(Qt::transparent);
        }
        else if ( d->highlighted_handle == handle && active )
        {
            painter.setBrush(pal.brush(group, QPalette::HighlightedText));
            painter.setPen(QPen(pal.brush(group, QPalette::Highlight), 1));
        }
        else
        {
            painter.setBrush(pal.brush(group, QPalette::Base));
            painter.setPen(QPen(pal.brush(group, QPalette::Text), 1));
        }
        painter.drawEllipse(handle == 1 ? p1 : p2, r, r);
    }
}

void KeyframeTransitionWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if ( !d->interactive() || event->button() != Qt::LeftButton )
        return;
    event->accept();
    // The last hover decides: a press far from both handles still grabs the highlighted one, and 0
    // means there is nothing to drag.
    d->selected_handle = d->highlighted_handle;
    if ( d->selected_handle )
    {
        d->drag_start = event->position().toPoint();
        // With both start points kept, the handle does not jump to the mouse. Pressed at (100,
        // 100) with the handle at (60, 120), a move to (110, 95) gives (70, 115).
        d->handle_start = d->map_from_value(d->handle(d->selected_handle)).toPoint();
    }
    update();
}

void KeyframeTransitionWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if ( !d->interactive() )
        return;

    QPoint pos = event->position().toPoint();
    double top = d->top();
    double inner = d->inner_height();

    if ( d->selected_handle )
    {
        QPoint p = pos - d->drag_start + d->handle_start;
        // The clamp leaves y between -overshoot and 1 + overshoot. With top 8 and inner 184, pixel
        // 54 gives 46 / 184 = 0.25, so y is 0.75.
        double y = 1 - std::clamp((p.y() - top) / inner, -d->overshoot, 1 + d->overshoot);
        if ( event->modifiers() & Qt::ControlModifier )
            y = std::clamp(y, 0., 1.);
        double x = std::clamp(double(p.x()) / width(), 0., 1.);
        if ( d->selected_handle == 1 )
        {
            d->target->set_before({x, y});
            emit before_changed(d->target->before_descriptive());
        }
        else
        {
            d->target->set_after({x, y});
            emit after_changed(d->target->after_descriptive());
        }
        update();
        return;
    }

    if ( !isEnabled() )
        return;
    event->accept();
    QPointF value(std::clamp(double(pos.x()) / width(), 0., 1.),
                  1 - std::clamp((pos.y() - top) / inner, -d->overshoot, 1 + d->overshoot));
    auto distance = [&value](const QPointF& p) {
        QPointF diff = p - value;
        return QPointF::dotProduct(diff, diff);
    };
    // Squared distances are enough to compare. They are in value units, not pixels, and a tie goes
    // to the after handle.
    d->highlighted_handle = distance(d->target->before()) < distance(d->target->after()) ? 1 : 2;
    update();
}

void KeyframeTransitionWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Hold is not checked here, so a drag also ends when the transition became a hold meanwhile.
    if ( !d->target || event->button() != Qt::LeftButton )
        return;
    event->accept();
    d->selected_handle = 0;
    update();
}

void KeyframeTransitionWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
}

void KeyframeTransitionWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Moves follow selected_handle and not the button, so a selection left over would keep
    // dragging the handle.
    d->selected_handle = 0;
    update();
}

void KeyframeTransitionWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if ( !d->selected_handle )
        d->highlighted_handle = 0;
    update();
}

} // namespace kelvane::gui

/*
 * Paints one colour, optionally with a comparison colour beside it, and reports clicks on itself.
 * The setters store their value in the private state and schedule a repaint; paintEvent then draws
 * the optional sunken frame and hands the remaining rectangle to paint, which picks the fill by
 * display mode. A click is a left press followed by a left release inside the widget, tracked by a
 * flag between the two mouse events.
 */
#include "compat/color_widgets/color_preview.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace color_widgets {

class ColorPreview::Private
{
public:
    // Alpha is kept here even in NoAlpha mode; paint strips it from a copy, so switching the mode
    // later brings the transparency back.
    QColor color = Qt::black;
    QColor comparison = Qt::black;
    DisplayMode mode = NoAlpha;
    bool draw_frame = true;
    bool pressed = false;
};

ColorPreview::ColorPreview(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

ColorPreview::~ColorPreview() = default;

QColor ColorPreview::color() const
{
    return d->color;
}
QColor ColorPreview::comparisonColor() const
{
    return d->comparison;
}
ColorPreview::DisplayMode ColorPreview::displayMode() const
{
    return d->mode;
}
bool ColorPreview::drawFrame() const
{
    return d->draw_frame;
}

QSize ColorPreview::sizeHint() const
{
    return {24, 24};
}

// Equal colours return early, so two widgets that feed each other's setColor stop after one round.
// QColor's comparison includes the colour model, so an HSV colour replacing the same colour in RGB
// still counts as a change.
void ColorPreview::setColor(const QColor& color)
{
    if ( color == d->color )
        return;
    d->color = color;
    update();
    Q_EMIT colorChanged(color);
}

void ColorPreview::setComparisonColor(const QColor& color)
{
    d->comparison = color;
    update();
}

void ColorPreview::setDisplayMode(DisplayMode mode)
{
    d->mode = mode;
    update();
}

void ColorPreview::setDrawFrame(bool draw)
{
    d->draw_frame = draw;
    update();
}

void ColorPreview::paint(QPainter& painter, const QRect& rect) const
{
    QColor opaque = d->color;
    opaque.setAlpha(255);
    // The right half starts where the left one ends, so odd widths leave no gap: with width 25 the
    // left half gets 25 - 12 = 13 pixels and the right half the other 12.
    QRect left = rect.adjusted(0, 0, -rect.width() / 2, 0);
    QRect right = rect.adjusted(left.width(), 0, 0, 0);
    switch ( d->mode )
    {
        case NoAlpha:
            painter.fillRect(rect, opaque);
            break;
        case AllAlpha:
            utils::paint_over_checkerboard(painter, rect, d->color);
            break;
        case SplitAlpha:
            painter.fillRect(left, opaque);
            utils::paint_over_checkerboard(painter, right, d->color);
            break;
        case SplitColor:
            utils::paint_over_checkerboard(painter, left, d->comparison);
            utils::paint_over_checkerboard(painter, right, d->color);
            break;
    }
}

void ColorPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if ( !d->draw_frame )
    {
        paint(painter, rect());
        return;
    }
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.lineWidth = 2;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &panel, &painter, this);
    QRect inner = style()->subElementRect(QStyle::SE_FrameContents, &panel, this);
    // When the style reports no contents area, the fill is inset by the frame's line width of 2
    // instead, so a 24 by 24 widget gets a 20 by 20 fill.
    if ( inner.isEmpty() )
        inner = rect().adjusted(2, 2, -2, -2);
    paint(painter, inner);
}

void ColorPreview::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::LeftButton )
    {
        d->pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ColorPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::LeftButton && d->pressed )
    {
        // Cleared wherever the release lands, so dragging out of the widget before letting go
        // cancels the click and leaves no stale press behind.
        d->pressed = false;
        if ( rect().contains(event->position().toPoint()) )
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace color_widgets

#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;

namespace color_widgets::utils {

// Takes a picture of a rectangle of the desktop, in global coordinates. The default grabs the
// screen under the rectangle; tests and platforms without screen access put their own in.
using ScreenGrabber = std::function<QImage(const QRect& global_rect)>;

// Replaces the grabber (an empty function restores the default) and returns the previous one.
ScreenGrabber set_screen_grabber(ScreenGrabber grabber);

// The colour of the desktop pixel at a global position; invalid when nothing could be grabbed.
QColor get_screen_color(const QPoint& global_pos);

// The transparency checkerboard, from the ":/color_widgets/alphaback.png" resource.
QBrush alpha_brush();

// Fills a rectangle with the checkerboard and then with the brush on top of it.
void paint_over_checkerboard(QPainter& painter, const QRectF& rect, const QBrush& brush);

// Black or white, whichever reads better over the colour.
QColor contrast_color(const QColor& background);

// Runs a change on a colour widget, repaints it, and emits its colorChanged when the change
// altered the colour.
template <class Widget, class Change>
void change_color(Widget* widget, Change&& change)
{
    QColor old = widget->color();
    change();
    widget->update();
    if ( widget->color() != old )
        Q_EMIT widget->colorChanged(widget->color());
}

// The hue to show for a colour: its own, or the fallback when it has none (greys).
qreal hue_or(const QColor& color, qreal fallback);

} // namespace color_widgets::utils

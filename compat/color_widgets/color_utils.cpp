/*
 * Helpers for the colour widgets: reading a desktop pixel, filling over a checkerboard, and
 * choosing a contrasting colour or a usable hue. Pixel reads go through one replaceable grabber
 * held for the whole program, so replacing it affects later reads everywhere.
 */
#include "compat/color_widgets/color_utils.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace color_widgets::utils {

namespace {

QImage grab_screen(const QRect& global_rect)
{
    QScreen* screen = QGuiApplication::screenAt(global_rect.topLeft());
    if ( !screen )
        return {};
    // The grab takes coordinates relative to the screen: on a screen starting at x = 1920, global
    // x 1930 becomes 10.
    QRect local = global_rect.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

ScreenGrabber& current_grabber()
{
    static ScreenGrabber grabber = grab_screen;
    return grabber;
}

} // namespace

ScreenGrabber set_screen_grabber(ScreenGrabber grabber)
{
    ScreenGrabber old = std::move(current_grabber());
    // The slot was just moved from, so it is refilled at once and never left without a callable.
    current_grabber() = grabber ? std::move(grabber) : ScreenGrabber(grab_screen);
    return old;
}

QColor get_screen_color(const QPoint& global_pos)
{
    QImage image = current_grabber()(QRect(global_pos, QSize(1, 1)));
    if ( image.isNull() )
        return {};
    return image.pixelColor(0, 0);
}

QBrush alpha_brush()
{
    // An image rather than a pixmap: the brush outlives the application object at exit.
    static const QBrush brush(QImage(QStringLiteral(":/color_widgets/alphaback.png")));
    return brush;
}

void paint_over_checkerboard(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    painter.fillRect(rect, alpha_brush());
    painter.fillRect(rect, brush);
}

// Mostly transparent colours get black whatever their lightness. Otherwise lightness decides: dark
// red (128, 0, 0) has about 0.25 and gets white.
QColor contrast_color(const QColor& background)
{
    if ( background.alpha() < 128 )
        return Qt::black;
    return background.lightnessF() > 0.5 ? Qt::black : Qt::white;
}

qreal hue_or(const QColor& color, qreal fallback)
{
    // Qt reports a negative hue for colours without one.
    qreal hue = color.hsvHueF();
    if ( hue < 0 )
        hue = color.hslHueF();
    return hue < 0 ? fallback : hue;
}

} // namespace color_widgets::utils

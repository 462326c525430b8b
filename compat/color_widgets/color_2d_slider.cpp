/*
 * Draws a plane of two HSV components and lets the user pick a point on it with the mouse. The
 * colour is held as three separate HSV numbers plus alpha, and each change to them is passed as a
 * lambda to utils::change_color. Painting turns the numbers into pixels and a marker position, and
 * the mouse handlers do the reverse. Press and release both go through mouseMoveEvent, which does
 * its work only while the dragging flag is set.
 */
#include "compat/color_widgets/color_2d_slider.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace color_widgets {

class Color2DSlider::Private
{
public:
    // Converts to RGB, so callers don't get a QColor in the HSV spec.
    QColor color() const
    {
        return QColor::fromHsvF(hsv[Hue], hsv[Saturation], hsv[Value], alpha).toRgb();
    }

    QImage render(QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        // Works on a copy: the component on neither axis keeps its current value across the whole
        // image.
        std::array<qreal, 3> at = hsv;
        for ( int y = 0; y < size.height(); y++ )
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The top row is 1 and the bottom row 0: with a height of 101, row 25 gives 1 - 25/100
            // = 0.75. qMax avoids a division by zero when the height is one pixel.
            at[y_component] = 1 - qreal(y) / qMax(1, size.height() - 1);
            for ( int x = 0; x < size.width(); x++ )
            {
                at[x_component] = qreal(x) / qMax(1, size.width() - 1);
                // Hue 1 would be the full turn, so it is held just below that.
                line[x] = QColor::fromHsvF(qMin(at[Hue], 0.9999), at[Saturation], at[Value]).rgb();
            }
        }
        return image;
    }

    // Indexed by the Component enum, whose values 0, 1 and 2 must match this order. Each entry
    // runs from 0 to 1.
    std::array<qreal, 3> hsv{0, 0, 0};
    qreal alpha = 1;
    Component x_component = Saturation;
    Component y_component = Value;
    bool dragging = false;
};

Color2DSlider::Color2DSlider(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

Color2DSlider::~Color2DSlider() = default;

QColor Color2DSlider::color() const
{
    return d->color();
}
qreal Color2DSlider::hue() const
{
    return d->hsv[Hue];
}
qreal Color2DSlider::saturation() const
{
    return d->hsv[Saturation];
}
qreal Color2DSlider::value() const
{
    return d->hsv[Value];
}
Color2DSlider::Component Color2DSlider::componentX() const
{
    return d->x_component;
}
Color2DSlider::Component Color2DSlider::componentY() const
{
    return d->y_component;
}

QSize Color2DSlider::sizeHint() const
{
    return {128, 128};
}

void Color2DSlider::setColor(const QColor& color)
{
    // An invalid colour is ignored and the current one stays.
    if ( !color.isValid() )
        return;
    utils::change_color(this, [&] {
        d->hsv = {utils::hue_or(color, d->hsv[Hue]), qMax(0.0, color.hsvSaturationF()),
                  color.valueF()};
        d->alpha = color.alphaF();
    });
}

void Color2DSlider::setHue(qreal hue)
{
    utils::change_color(this, [&] { d->hsv[Hue] = qBound(0.0, hue, 1.0); });
}

void Color2DSlider::setSaturation(qreal saturation)
{
    utils::change_color(this, [&] { d->hsv[Saturation] = qBound(0.0, saturation, 1.0); });
}

void Color2DSlider::setValue(qreal value)
{
    utils::change_color(this, [&] { d->hsv[Value] = qBound(0.0, value, 1.0); });
}

void Color2DSlider::setComponentX(Component component)
{
    // Only the axis changes, not the colour, so a repaint is enough.
    d->x_component = component;
    update();
}

void Color2DSlider::setComponentY(Component component)
{
    d->y_component = component;
    update();
}

void Color2DSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, d->render(size()));
    // The inverse of the mapping in mouseMoveEvent: at a width of 101, a component of 0.25 puts
    // the marker at x = 25.
    qreal x = d->hsv[d->x_component] * (width() - 1);
    qreal y = (1 - d->hsv[d->y_component]) * (height() - 1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(utils::contrast_color(d->color().toRgb()), 2));
    painter.drawEllipse(QPointF(x, y), 5, 5);
}

void Color2DSlider::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
    {
        QWidget::mousePressEvent(event);
        return;
    }
    d->dragging = true;
    // Handles the press as a first move, so a click without a drag also picks. The dragging flag
    // must be set before this.
    mouseMoveEvent(event);
}

void Color2DSlider::mouseMoveEvent(QMouseEvent* event)
{
    if ( !d->dragging )
    {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QPointF pos = event->position();
    utils::change_color(this, [&] {
        // The pointer can leave the widget during a drag, so both values are clamped: at a width
        // of 101, x = 150 gives 1.5 and is stored as 1.
        d->hsv[d->x_component] = qBound(0.0, pos.x() / qMax(1, width() - 1), 1.0);
        d->hsv[d->y_component] = qBound(0.0, 1 - pos.y() / qMax(1, height() - 1), 1.0);
    });
    Q_EMIT colorSelected(d->color());
    event->accept();
}

void Color2DSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton || !d->dragging )
    {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Takes the final position while dragging is still true; with the flag cleared first, this
    // call would pick nothing.
    mouseMoveEvent(event);
    d->dragging = false;
    Q_EMIT editingFinished();
}

} // namespace color_widgets

/*
 * A QSlider that paints its own groove as a gradient and its handle as a thin line, and maps the
 * mouse straight to values. QSlider still holds the range, position and value; Private adds just
 * the stops. paintEvent turns the position into a point and valueAt turns a point back into a
 * value, so both must agree on the margin, the direction of vertical sliders and the inverted
 * appearance.
 */
#include "compat/color_widgets/gradient_slider.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace color_widgets {

namespace {
// Pixels kept free at both ends of the groove, so the handle line is not cut off at the minimum or
// maximum.
constexpr int handle_margin = 3;
}

class GradientSlider::Private
{
public:
    QGradientStops stops{{0.0, Qt::black}, {1.0, Qt::white}};
};

GradientSlider::GradientSlider(QWidget* parent) : GradientSlider(Qt::Horizontal, parent) {}

GradientSlider::GradientSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), d(std::make_unique<Private>())
{
    setRange(0, 255);
}

GradientSlider::~GradientSlider() = default;

// Drops the offsets: passing the result back to setColors spaces unevenly placed stops evenly.
QList<QColor> GradientSlider::colors() const
{
    QList<QColor> list;
    for ( const auto& stop : d->stops )
        list.push_back(stop.second);
    return list;
}

void GradientSlider::setColors(const QList<QColor>& colors)
{
    QGradientStops stops;
    // Three colours land at 0, 0.5 and 1. A single colour goes to 0, which also avoids dividing by
    // zero, and an empty list leaves no stops.
    for ( int i = 0; i < colors.size(); i++ )
        stops.push_back({colors.size() > 1 ? qreal(i) / (colors.size() - 1) : 0.0, colors[i]});
    setStops(stops);
}

QGradientStops GradientSlider::stops() const
{
    return d->stops;
}

void GradientSlider::setStops(const QGradientStops& stops)
{
    d->stops = stops;
    update();
}

QColor GradientSlider::firstColor() const
{
    return d->stops.empty() ? QColor() : d->stops.front().second;
}

void GradientSlider::setFirstColor(const QColor& color)
{
    if ( d->stops.empty() )
        d->stops.push_back({0.0, color});
    else
        d->stops.front().second = color;
    update();
}

QColor GradientSlider::lastColor() const
{
    return d->stops.empty() ? QColor() : d->stops.back().second;
}

void GradientSlider::setLastColor(const QColor& color)
{
    // With fewer than two stops a new one is added at 1.0, so a lone first stop keeps its colour
    // instead of being overwritten.
    if ( d->stops.size() < 2 )
        d->stops.push_back({1.0, color});
    else
        d->stops.back().second = color;
    update();
}

QSize GradientSlider::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(128, 20) : QSize(20, 128);
}

QSize GradientSlider::minimumSizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(24, 12) : QSize(12, 24);
}

void GradientSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF groove = QRectF(rect()).adjusted(handle_margin, 0, -handle_margin, 0);
    QPointF start = groove.topLeft();
    QPointF end = groove.topRight();
    // Vertical sliders have their minimum at the bottom, so the gradient starts there.
    if ( orientation() == Qt::Vertical )
    {
        groove = QRectF(rect()).adjusted(0, handle_margin, 0, -handle_margin);
        start = groove.bottomLeft();
        end = groove.topLeft();
    }
    // Swapping the ends flips the gradient and the handle together, as both are computed from
    // start and end.
    if ( invertedAppearance() )
        std::swap(start, end);
    QLinearGradient gradient(start, end);
    gradient.setStops(d->stops);
    utils::paint_over_checkerboard(painter, groove, gradient);

    // An empty range uses a span of 1, which puts the handle at the start instead of dividing by
    // zero. In the default range, position 51 gives 51 / 255 = 0.2.
    qreal span = maximum() > minimum() ? maximum() - minimum() : 1;
    qreal fraction = (sliderPosition() - minimum()) / span;
    QPointF at = start + (end - start) * fraction;
    qreal dim = orientation() == Qt::Horizontal ? height() : width();
    QColor here = d->stops.empty() ? QColor(Qt::black) : d->stops.front().second;
    // Leaves the colour of the last stop at or before the handle, without blending; the handle's
    // contrast colour is based on it.
    for ( const auto& stop : d->stops )
        if ( stop.first <= fraction )
            here = stop.second;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(utils::contrast_color(here), 2));
    if ( orientation() == Qt::Horizontal )
        painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), dim));
    else
        painter.drawLine(QPointF(0, at.y()), QPointF(dim, at.y()));
    if ( hasFocus() )
    {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel outline fully inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Clamps points beyond the groove to its ends. For a width of 128 and the range 0 to 255, x = 64
// gives 61 / 122 = 0.5, which rounds from 127.5 to 128.
int GradientSlider::valueAt(const QPoint& pos) const
{
    qreal length, offset;
    if ( orientation() == Qt::Horizontal )
    {
        length = width() - 2 * handle_margin;
        offset = pos.x() - handle_margin;
    }
    else
    {
        length = height() - 2 * handle_margin;
        offset = height() - handle_margin - pos.y();
    }
    qreal fraction = length > 0 ? qBound(0.0, offset / length, 1.0) : 0;
    if ( invertedAppearance() )
        fraction = 1 - fraction;
    return minimum() + qRound(fraction * (maximum() - minimum()));
}

void GradientSlider::mousePressEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton )
    {
        QSlider::mousePressEvent(event);
        return;
    }
    // The slider must be down before its position changes, because QAbstractSlider emits
    // sliderMoved only while it is down. The handle jumps directly to the point pressed.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().toPoint()));
    event->accept();
}

void GradientSlider::mouseMoveEvent(QMouseEvent* event)
{
    if ( !isSliderDown() )
    {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setSliderPosition(valueAt(event->position().toPoint()));
    event->accept();
}

void GradientSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() != Qt::LeftButton || !isSliderDown() )
    {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    // The final position is set before the slider is let go: without tracking, QAbstractSlider
    // takes the position over as the value at that moment.
    setSliderPosition(valueAt(event->position().toPoint()));
    setSliderDown(false);
    event->accept();
}

} // namespace color_widgets

/*
 * Keeps a hue as the slider's integer position, with saturation, value and alpha stored beside it
 * as fractions. Changing any of those three rebuilds the strip through update_gradient, and
 * color() joins them with the hue of the current position. A change of position, by hand or
 * through setColorHue, reaches the valueChanged handler, which emits the hue and then the full
 * colour.
 */
#include "compat/color_widgets/hue_slider.hpp"

#include "compat/color_widgets/color_utils.hpp"

namespace color_widgets {

class HueSlider::Private
{
public:
    qreal saturation = 1;
    qreal value = 1;
    qreal alpha = 1;
};

HueSlider::HueSlider(QWidget* parent) : HueSlider(Qt::Horizontal, parent) {}

HueSlider::HueSlider(Qt::Orientation orientation, QWidget* parent)
    : GradientSlider(orientation, parent), d(std::make_unique<Private>())
{
    setRange(0, 359);
    update_gradient();
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        Q_EMIT colorHueChanged(colorHue());
        Q_EMIT colorChanged(color());
    });
}

HueSlider::~HueSlider() = default;

qreal HueSlider::colorSaturation() const
{
    return d->saturation;
}
qreal HueSlider::colorValue() const
{
    return d->value;
}
qreal HueSlider::colorAlpha() const
{
    return d->alpha;
}

qreal HueSlider::colorHue() const
{
    // Divides by the number of positions, not the span: 180 gives 180 / 360 = 0.5, and 359 stays
    // just below 1, which would be the same hue as 0.
    qreal span = maximum() - minimum();
    return span > 0 ? qBound(0.0, (value() - minimum()) / (span + 1), 1.0) : 0;
}

QColor HueSlider::color() const
{
    return QColor::fromHsvF(colorHue(), d->saturation, d->value, d->alpha).toRgb();
}

void HueSlider::setColorSaturation(qreal saturation)
{
    d->saturation = qBound(0.0, saturation, 1.0);
    update_gradient();
}

void HueSlider::setColorValue(qreal value)
{
    d->value = qBound(0.0, value, 1.0);
    update_gradient();
}

void HueSlider::setColorAlpha(qreal alpha)
{
    d->alpha = qBound(0.0, alpha, 1.0);
    update_gradient();
}

void HueSlider::setColor(const QColor& color)
{
    QColor hsv = color.toHsv();
    d->saturation = hsv.hsvSaturationF();
    d->value = hsv.valueF();
    d->alpha = hsv.alphaF();
    update_gradient();
    // Moves last, so that slots run by valueChanged already get the new saturation, value and
    // alpha from color().
    setColorHue(utils::hue_or(color, colorHue()));
}

void HueSlider::setColorHue(qreal hue)
{
    // The remainder wraps a full turn to the start: hue 0.25 gives 90, and 1.0 gives 360 % 360 =
    // 0.
    setValue(minimum() + qRound(hue * (maximum() - minimum() + 1)) % (maximum() - minimum() + 1));
}

void HueSlider::update_gradient()
{
    // One stop a sixth of the way round, plus the closing red: the strip a hue circle unrolled.
    QGradientStops stops;
    for ( int i = 0; i <= 6; i++ )
        stops.push_back(
            {i / 6.0, QColor::fromHsvF(i == 6 ? 0.0 : i / 6.0, d->saturation, d->value, d->alpha)});
    setStops(stops);
}

} // namespace color_widgets

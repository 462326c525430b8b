#pragma once

#include "compat/color_widgets/gradient_slider.hpp"

namespace color_widgets {

// A slider over the hues (0 to 359), its strip drawn at a given saturation, value and alpha.
class HueSlider : public GradientSlider
{
    Q_OBJECT
    Q_PROPERTY(qreal colorSaturation READ colorSaturation WRITE setColorSaturation DESIGNABLE true)
    Q_PROPERTY(qreal colorValue READ colorValue WRITE setColorValue DESIGNABLE true)
    Q_PROPERTY(qreal colorAlpha READ colorAlpha WRITE setColorAlpha DESIGNABLE true)
    Q_PROPERTY(
        QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE false STORED false)
    Q_PROPERTY(qreal colorHue READ colorHue WRITE setColorHue DESIGNABLE false STORED false)

public:
    explicit HueSlider(QWidget* parent = nullptr);
    HueSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~HueSlider() override;

    qreal colorSaturation() const;
    qreal colorValue() const;
    qreal colorAlpha() const;
    // The colour at the current position, and its hue (0 to 1).
    QColor color() const;
    qreal colorHue() const;

public Q_SLOTS:
    void setColorSaturation(qreal saturation);
    void setColorValue(qreal value);
    void setColorAlpha(qreal alpha);
    // Takes saturation, value and alpha from the colour and moves to its hue (greys keep theirs).
    void setColor(const QColor& color);
    void setColorHue(qreal hue);

Q_SIGNALS:
    void colorHueChanged(qreal hue);
    void colorChanged(const QColor& color);

private:
    void update_gradient();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets

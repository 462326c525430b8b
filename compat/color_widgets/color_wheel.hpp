#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace color_widgets {

// A hue ring around a square or a triangle that picks saturation and value (or lightness).
class ColorWheel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(
        QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true STORED false)
    Q_PROPERTY(qreal hue READ hue WRITE setHue DESIGNABLE false)
    Q_PROPERTY(qreal saturation READ saturation WRITE setSaturation DESIGNABLE false)
    Q_PROPERTY(qreal value READ value WRITE setValue DESIGNABLE false)
    Q_PROPERTY(unsigned wheelWidth READ wheelWidth WRITE setWheelWidth NOTIFY wheelWidthChanged
                   DESIGNABLE true)
    Q_PROPERTY(ShapeEnum selector_shape READ selectorShape WRITE setSelectorShape NOTIFY
                   selectorShapeChanged DESIGNABLE true)
    Q_PROPERTY(bool rotating_selector READ rotatingSelector WRITE setRotatingSelector NOTIFY
                   rotatingSelectorChanged DESIGNABLE true)
    Q_PROPERTY(ColorSpaceEnum color_space READ colorSpace WRITE setColorSpace NOTIFY
                   colorSpaceChanged DESIGNABLE true)

public:
    enum ShapeEnum
    {
        ShapeTriangle = 0,
        ShapeSquare = 1,
    };
    Q_ENUM(ShapeEnum)

    enum ColorSpaceEnum
    {
        ColorHSV = 0, // the inner shape picks saturation and value
        ColorHSL = 1, // the inner shape picks saturation and lightness
    };
    Q_ENUM(ColorSpaceEnum)

    explicit ColorWheel(QWidget* parent = nullptr);
    ~ColorWheel() override;

    QColor color() const;
    // Hue, saturation and value or lightness (by the colour space), each from 0 to 1.
    qreal hue() const;
    qreal saturation() const;
    qreal value() const;

    unsigned wheelWidth() const;
    ShapeEnum selectorShape() const;
    bool rotatingSelector() const;
    ColorSpaceEnum colorSpace() const;

    QSize sizeHint() const override;

public Q_SLOTS:
    // Shows the colour (greys keep the hue shown before); emits colorChanged only.
    void setColor(const QColor& color);
    void setHue(qreal hue);
    void setSaturation(qreal saturation);
    void setValue(qreal value);
    void setWheelWidth(unsigned width);
    void setSelectorShape(ShapeEnum shape);
    void setRotatingSelector(bool rotating);
    void setColorSpace(ColorSpaceEnum space);

    // The setters form compilers derive from the property names.
    void setSelector_shape(ShapeEnum shape) { setSelectorShape(shape); }
    void setRotating_selector(bool rotating) { setRotatingSelector(rotating); }
    void setColor_space(ColorSpaceEnum space) { setColorSpace(space); }

Q_SIGNALS:
    // The colour changed, by code or by the user.
    void colorChanged(const QColor& color);
    // The user picked a colour (on press and while dragging).
    void colorSelected(const QColor& color);
    // The user released the mouse after picking.
    void editingFinished();
    void wheelWidthChanged(unsigned width);
    void selectorShapeChanged(ShapeEnum shape);
    void rotatingSelectorChanged(bool rotating);
    void colorSpaceChanged(ColorSpaceEnum space);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Geometry for derived wheels: the centre, the ring's radii, the hue under a point and the
    // point on the middle of the ring for a hue.
    QPointF wheelCenter() const;
    qreal outerRadius() const;
    qreal innerRadius() const;
    qreal hueAt(const QPointF& pos) const;
    QPointF ringPoint(qreal hue) const;
    // Sets the hue as the user does: emits colorSelected.
    void selectHue(qreal hue);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets

#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace color_widgets {

// A rectangle that picks two HSV components of a colour at once, one across and one up.
class Color2DSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(
        QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true STORED false)
    Q_PROPERTY(qreal hue READ hue WRITE setHue DESIGNABLE false)
    Q_PROPERTY(qreal saturation READ saturation WRITE setSaturation DESIGNABLE false)
    Q_PROPERTY(qreal value READ value WRITE setValue DESIGNABLE false)
    Q_PROPERTY(Component componentX READ componentX WRITE setComponentX DESIGNABLE true)
    Q_PROPERTY(Component componentY READ componentY WRITE setComponentY DESIGNABLE true)

public:
    enum Component
    {
        Hue = 0,
        Saturation = 1,
        Value = 2,
    };
    Q_ENUM(Component)

    explicit Color2DSlider(QWidget* parent = nullptr);
    ~Color2DSlider() override;

    QColor color() const;
    qreal hue() const;
    qreal saturation() const;
    qreal value() const;
    Component componentX() const;
    Component componentY() const;

    QSize sizeHint() const override;

public Q_SLOTS:
    void setColor(const QColor& color);
    void setHue(qreal hue);
    void setSaturation(qreal saturation);
    void setValue(qreal value);
    void setComponentX(Component component);
    void setComponentY(Component component);

Q_SIGNALS:
    // The colour changed, by code or by the user.
    void colorChanged(const QColor& color);
    // The user picked a colour (on press and while dragging).
    void colorSelected(const QColor& color);
    // The user released the mouse after picking.
    void editingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets

#pragma once

#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QSlider>

#include <memory>

namespace color_widgets {

// A slider whose groove shows a gradient: the colour each value stands for.
class GradientSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors DESIGNABLE false)
    Q_PROPERTY(QGradientStops gradient READ stops WRITE setStops DESIGNABLE false)
    Q_PROPERTY(QColor firstColor READ firstColor WRITE setFirstColor DESIGNABLE true)
    Q_PROPERTY(QColor lastColor READ lastColor WRITE setLastColor DESIGNABLE true)

public:
    explicit GradientSlider(QWidget* parent = nullptr);
    GradientSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~GradientSlider() override;

    // The colours, spread evenly from the minimum to the maximum.
    QList<QColor> colors() const;
    void setColors(const QList<QColor>& colors);
    QGradientStops stops() const;
    void setStops(const QGradientStops& stops);

    QColor firstColor() const;
    void setFirstColor(const QColor& color);
    QColor lastColor() const;
    void setLastColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The value under a point of the widget.
    int valueAt(const QPoint& pos) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets

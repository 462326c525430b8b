#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace color_widgets {

// A swatch showing one colour, optionally beside a comparison colour.
class ColorPreview : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true)
    Q_PROPERTY(
        QColor comparison_color READ comparisonColor WRITE setComparisonColor DESIGNABLE true)
    Q_PROPERTY(DisplayMode display_mode READ displayMode WRITE setDisplayMode DESIGNABLE true)
    Q_PROPERTY(bool draw_frame READ drawFrame WRITE setDrawFrame DESIGNABLE true)

public:
    enum DisplayMode
    {
        NoAlpha = 0,    // the colour as if opaque
        AllAlpha = 1,   // the colour over the transparency checkerboard
        SplitAlpha = 2, // left half opaque, right half over the checkerboard
        SplitColor = 3, // left half the comparison colour, right half the colour
    };
    Q_ENUM(DisplayMode)

    explicit ColorPreview(QWidget* parent = nullptr);
    ~ColorPreview() override;

    QColor color() const;
    QColor comparisonColor() const;
    DisplayMode displayMode() const;
    bool drawFrame() const;

    QSize sizeHint() const override;

    // Draws the swatch into a rectangle, as the widget shows it.
    void paint(QPainter& painter, const QRect& rect) const;

public Q_SLOTS:
    void setColor(const QColor& color);
    void setComparisonColor(const QColor& color);
    void setDisplayMode(DisplayMode mode);
    void setDrawFrame(bool draw);

    // The setters form compilers derive from the property names.
    void setComparison_color(const QColor& color) { setComparisonColor(color); }
    void setDisplay_mode(DisplayMode mode) { setDisplayMode(mode); }
    void setDraw_frame(bool draw) { setDrawFrame(draw); }

Q_SIGNALS:
    // The colour changed, through setColor or through the user.
    void colorChanged(const QColor& color);
    // The user clicked the swatch.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets

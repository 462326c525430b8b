#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "editor/core/model/assets/brush_style.hpp"

namespace kelvane::gui {

/// A small square showing the current fill inside the current stroke, over a checkerboard.
class ShapeStylePreviewWidget : public QWidget
{
public:
    explicit ShapeStylePreviewWidget(QWidget* parent = nullptr);

    void set_fill_color(const QColor& color);
    void set_stroke_color(const QColor& color);

    QColor fill_color;
    /// Weak: the plain colour is drawn again once the asset is gone.
    QPointer<model::BrushStyle> fill_style;
    QColor stroke_color;
    QPointer<model::BrushStyle> stroke_style;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void draw_rect(QPainter& painter, const QRectF& rect,
                          const QPointer<model::BrushStyle>& style, const QColor& color);
};

} // namespace kelvane::gui

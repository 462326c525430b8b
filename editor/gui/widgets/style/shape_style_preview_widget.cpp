/*
 * Paints two nested rectangles: the stroke's style over the whole widget, then the fill's on top,
 * inset. The colour setters ask for a repaint, while the style pointers are plain public fields,
 * so whoever assigns one has to call update() for it to show.
 */
#include "editor/gui/widgets/style/shape_style_preview_widget.hpp"

#include <QPainter>

namespace kelvane::gui {

ShapeStylePreviewWidget::ShapeStylePreviewWidget(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShapeStylePreviewWidget::set_fill_color(const QColor& color)
{
    fill_color = color;
    update();
}

void ShapeStylePreviewWidget::set_stroke_color(const QColor& color)
{
    stroke_color = color;
    update();
}

void ShapeStylePreviewWidget::draw_rect(QPainter& painter, const QRectF& rect,
                                        const QPointer<model::BrushStyle>& style,
                                        const QColor& color)
{
    // A function static, so the pixmap is loaded on the first paint, when the QGuiApplication that
    // QPixmap needs exists.
    static const QBrush background(QPixmap(QStringLiteral(":/color_widgets/alphaback.png")));
    painter.fillRect(rect, background);
    if ( style )
        painter.fillRect(rect, style->constrained_brush_style(0, rect));
    else
        painter.fillRect(rect, QBrush(color, Qt::SolidPattern));
}

void ShapeStylePreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF rect(0, 0, width(), height());
    draw_rect(painter, rect, stroke_style, stroke_color);
    // The inset follows the width alone, so the fill stays centred in a square preview.
    int inset = width() / 5;
    // A 50 by 50 preview gives an inset of 10 and a 30 by 30 fill.
    rect = QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset);
    draw_rect(painter, rect, fill_style, fill_color);
}

} // namespace kelvane::gui

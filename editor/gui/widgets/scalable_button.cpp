/*
 * Draws a tool button whose icon grows with it, and reports a new size hint after each resize
 * because the preferred height is the current width.
 */
#include "scalable_button.hpp"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

using namespace kelvane::gui;

QSize ScalableButton::sizeHint() const
{
    return QSize(32, width());
}

void ScalableButton::resizeEvent(QResizeEvent* event)
{
    // The size hint follows the width.
    updateGeometry();
    QToolButton::resizeEvent(event);
}

void ScalableButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // A button of 48 by 60 gets an icon of 32.
    int side = std::min(width(), height()) - 16;
    option.iconSize = QSize(side, side);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

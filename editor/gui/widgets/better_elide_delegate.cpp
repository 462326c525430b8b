/*
 * Fetches the cell's text, shortens it with elide_mode to the width left inside the focus margins,
 * and hands the result to the widget's style.
 */
#include "better_elide_delegate.hpp"

#include <QApplication>
#include <QStyle>

using namespace kelvane::gui::style;

void BetterElideDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The text is elided here, so the style must not elide it again.
    opt.textElideMode = Qt::ElideNone;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget);
    // With a 100 pixel cell and a margin of 2 the text gets 100 - (4 + 2) = 94 pixels.
    opt.text =
        opt.fontMetrics.elidedText(opt.text, elide_mode, opt.rect.width() - (2 * margin + 2), 0);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

/*
 * Draws item view cells that hold a QColor as swatches and hands the others to
 * QStyledItemDelegate. Both paint and sizeHint choose by the type of the display data, so a cell's
 * size and its look follow the same test. paintItem takes a brush rather than a colour, which lets
 * a subclass fill the swatch with something else.
 */
#include "compat/color_widgets/read_only_color_delegate.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QApplication>
#include <QPainter>

namespace color_widgets {

ReadOnlyColorDelegate::ReadOnlyColorDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

ReadOnlyColorDelegate::~ReadOnlyColorDelegate() = default;

void ReadOnlyColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QVariant display = index.data(Qt::DisplayRole);
    // Tests the stored type itself, because a QVariant holding a string such as "red" could also
    // be converted to a colour; such a cell stays text.
    if ( display.metaType().id() == QMetaType::QColor )
        paintItem(painter, option, index, display.value<QColor>());
    else
        QStyledItemDelegate::paint(painter, option, index);
}

QSize ReadOnlyColorDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if ( index.data(Qt::DisplayRole).metaType().id() == QMetaType::QColor )
        return size_hint;
    return QStyledItemDelegate::sizeHint(option, index);
}

QSize ReadOnlyColorDelegate::sizeHintForColor() const
{
    return size_hint;
}

void ReadOnlyColorDelegate::setSizeHintForColor(const QSize& size)
{
    size_hint = size;
}

void ReadOnlyColorDelegate::paintItem(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index, const QBrush& brush) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style draws selection and focus; the swatch replaces text and icon.
    opt.text.clear();
    opt.icon = {};
    opt.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    // An option without a widget falls back to the application's style.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // A 24 by 16 cell leaves a 20 by 12 swatch; a cell 4 pixels or less in width or height would
    // leave nothing, so it is filled whole.
    QRect swatch = option.rect.adjusted(2, 2, -2, -2);
    if ( swatch.isEmpty() )
        swatch = option.rect;
    painter->save();
    utils::paint_over_checkerboard(*painter, swatch, brush);
    painter->restore();
}

} // namespace color_widgets

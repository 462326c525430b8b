/*
 * Keeps the base delegate's width and truncates height to whole pixels: 23.9 gives 23.
 */
#include "fixed_height_delegate.hpp"

using namespace kelvane::gui::style;

QSize FixedHeightDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), int(height));
}

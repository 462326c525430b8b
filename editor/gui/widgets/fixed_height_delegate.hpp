#pragma once

#include <QStyledItemDelegate>

namespace kelvane::gui::style {

/// Gives every row one height, so the rows line up with another view's rows.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    double height = -1.0;
};

} // namespace kelvane::gui::style

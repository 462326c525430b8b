#pragma once

#include <QStyledItemDelegate>

namespace kelvane::gui::style {

/// Elides a cell's text with its own elide mode before the style paints it.
class BetterElideDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    Qt::TextElideMode elide_mode = Qt::ElideLeft;
};

} // namespace kelvane::gui::style

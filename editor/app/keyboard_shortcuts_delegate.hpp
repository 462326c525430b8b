#pragma once

#include <QStyledItemDelegate>

namespace kelvane::app::settings {

/// Edits key sequence cells with a key sequence editor offering the default and no shortcut.
class KeyboardShortcutsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace kelvane::app::settings

/*
 * Decides row by row what the shortcuts tree shows, testing an entry's name first and its key
 * sequence second.
 */
#include "editor/app/keyboard_shortcuts_filter_model.hpp"

#include <QKeySequence>

namespace kelvane::app::settings {

bool KeyboardShortcutsFilterModel::filterAcceptsRow(int source_row,
                                                    const QModelIndex& source_parent) const
{
    // Top-level rows are groups. They pass without a test, so a group stays visible even when none
    // of its entries match.
    if ( !source_parent.isValid() )
        return true;

    QRegularExpression expression = filterRegularExpression();
    QAbstractItemModel* model = sourceModel();
    QString name = model->index(source_row, 0, source_parent).data(Qt::DisplayRole).toString();
    if ( name.contains(expression) )
        return true;
    QString keys = model->index(source_row, 1, source_parent).data(Qt::DisplayRole).toString();
    return keys.contains(expression);
}

} // namespace kelvane::app::settings

#pragma once

#include <QSortFilterProxyModel>

namespace kelvane::app::settings {

/// Shows every group, and the entries whose name or key sequence text matches the filter.
class KeyboardShortcutsFilterModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
};

} // namespace kelvane::app::settings

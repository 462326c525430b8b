#pragma once

#include <QIdentityProxyModel>

namespace kelvane::gui::item_models {

/// Identity-style proxy whose structure queries all go through the mapping functions,
/// so a subclass only redefines the mapping.
class ProxyBase : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
};

} // namespace kelvane::gui::item_models

#pragma once

#include <vector>

#include <QIdentityProxyModel>

namespace kelvane::gui::item_models {

/**
 * Identity-style proxy whose structure queries all go through the mapping functions,
 * so a subclass only redefines the mapping.
 *
 * A source removes its rows between its begin and end signals, and this proxy (with every
 * persistent index into it) only forgets them at the end. Anything that asks the proxy for an
 * index in between (a view moving its current row from a slot) must get the rows the proxy
 * still has, or the persistent indexes stop matching the rows and later updates corrupt them.
 * So while a removal is pending and the source already dropped its rows, rows after the
 * removed ones keep their old numbers here and the removed rows are still counted.
 */
class ProxyBase : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setSourceModel(QAbstractItemModel* source) override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;

protected:
    /// The row this proxy shows for `source`.
    int proxy_row(const QModelIndex& source) const;
    /// The source index for a proxy row under `source_parent`; invalid for a row being removed.
    QModelIndex source_child(int proxy_row, int column, const QModelIndex& source_parent) const;
    /// The source index of a proxy index's node at the source row matching the proxy row.
    QModelIndex source_of(int proxy_row, int column, void* pointer) const;
    /// The rows this proxy shows under `source_parent`.
    int proxy_row_count(const QModelIndex& source_parent) const;

private:
    struct PendingRemoval
    {
        QModelIndex parent;
        int first = 0;
        int count = 0;
        int rows_before = 0;
    };

    /// The pending removal under `source_parent` that the source has already carried out.
    const PendingRemoval* applied_removal(const QModelIndex& source_parent) const;

    std::vector<PendingRemoval> removals;
    std::vector<QMetaObject::Connection> removal_hooks;
};

} // namespace kelvane::gui::item_models

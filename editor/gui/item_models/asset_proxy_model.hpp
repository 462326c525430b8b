#pragma once

#include "proxy_base.hpp"

namespace kelvane::gui::item_models {

/**
 * The asset view over the layer tree: no colour column, compositions shown as leaves,
 * only compositions and images draggable (tagged as assets), nothing droppable.
 */
class AssetProxyModel : public ProxyBase
{
public:
    using ProxyBase::ProxyBase;

    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    void setSourceModel(QAbstractItemModel* source) override;

private:
    bool hidden(const QModelIndex& source_parent) const;
    QModelIndex source_parent(const QModelIndex& parent) const;
    void forward_structure(QAbstractItemModel* source);

    bool moving_shown = false;
};

} // namespace kelvane::gui::item_models

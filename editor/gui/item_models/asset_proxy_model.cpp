#include "asset_proxy_model.hpp"

#include <algorithm>

#include <QMimeData>

#include "document_model_base.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui::item_models {

namespace {

/// The node of a source index, checked by the source so a stale index gives none.
model::DocumentNode* source_node(const QAbstractItemModel* source, const QModelIndex& index)
{
    auto base = dynamic_cast<const DocumentModelBase*>(source);
    return base ? base->node(index) : nullptr;
}

} // namespace

QModelIndex AssetProxyModel::mapToSource(const QModelIndex& proxy) const
{
    if ( !proxy.isValid() )
        return {};
    return createSourceIndex(proxy.row(), proxy.column() + 1, proxy.internalPointer());
}

QModelIndex AssetProxyModel::mapFromSource(const QModelIndex& source) const
{
    if ( !source.isValid() )
        return {};
    return createIndex(source.row(), std::max(source.column() - 1, 0), source.internalPointer());
}

QModelIndex AssetProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return {};
    return mapFromSource(sourceModel()->index(row, column + 1, mapToSource(parent)));
}

int AssetProxyModel::rowCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    if ( qobject_cast<model::Composition*>(source_node(sourceModel(), mapToSource(parent))) )
        return 0;
    return sourceModel()->rowCount(mapToSource(parent));
}

int AssetProxyModel::columnCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    return std::max(sourceModel()->columnCount(mapToSource(parent)), 0) - 1;
}

QVariant AssetProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( !sourceModel() )
        return {};
    return sourceModel()->headerData(orientation == Qt::Horizontal ? section + 1 : section, orientation, role);
}

Qt::ItemFlags AssetProxyModel::flags(const QModelIndex& index) const
{
    if ( !sourceModel() )
        return {};
    QModelIndex source = mapToSource(index);
    Qt::ItemFlags flags = sourceModel()->flags(source) & ~Qt::ItemIsDropEnabled;
    model::DocumentNode* node = source_node(sourceModel(), source);
    if ( qobject_cast<model::Composition*>(node) || qobject_cast<model::Bitmap*>(node) )
        flags |= Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    return flags;
}

QMimeData* AssetProxyModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* data = QAbstractProxyModel::mimeData(indexes);
    if ( data )
        data->setData(QString::fromLatin1(asset_uuid_mime_type), data->data(QString::fromLatin1(node_uuid_mime_type)));
    return data;
}

} // namespace kelvane::gui::item_models

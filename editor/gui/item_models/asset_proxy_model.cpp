/*
 * Presents a document tree one column narrower than its source: rows keep their numbers and
 * internal pointers, columns shift left by one, and compositions become leaves. Lookups pass
 * through mapToSource() and mapFromSource(), with source_parent() restoring the column that
 * children hang off. Because rowCount() reports nothing under a composition, row and data signals
 * from there have to be held back as well. setSourceModel() installs that filtered forwarding, and
 * hidden() decides what it lets through.
 */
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
    // With no source, or one of another kind, the result is null; qobject_cast passes null on, so
    // callers treat the row as an ordinary one.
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
    // Source column 3 becomes 2 and 1 becomes 0, but 0 also stays 0. Parents arrive in source
    // column 0, and without the clamp they would get column -1, an invalid index. The round trip
    // is therefore not exact: mapToSource() turns proxy column 0 into source column 1.
    return createIndex(source.row(), std::max(source.column() - 1, 0), source.internalPointer());
}

QModelIndex AssetProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return {};
    return mapFromSource(sourceModel()->index(row, column + 1, source_parent(parent)));
}

QModelIndex AssetProxyModel::source_parent(const QModelIndex& parent) const
{
    // Children hang off the first source column, which this proxy does not show, and only
    // the first proxy column has them.
    QModelIndex source = mapToSource(parent);
    if ( !source.isValid() )
        return source;
    return parent.column() == 0 ? source.siblingAtColumn(0) : source;
}

int AssetProxyModel::rowCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    QModelIndex source = source_parent(parent);
    if ( qobject_cast<model::Composition*>(source_node(sourceModel(), source)) )
        return 0;
    return sourceModel()->rowCount(source);
}

int AssetProxyModel::columnCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    // Five source columns give four here; the lower bound keeps a parent without columns from
    // giving -1.
    return std::max(sourceModel()->columnCount(source_parent(parent)) - 1, 0);
}

bool AssetProxyModel::hasChildren(const QModelIndex& parent) const
{
    // Derived from rowCount() so that both agree that a composition is a leaf. The inherited
    // version would ask the source, which does count a composition's children.
    return rowCount(parent) > 0;
}

QVariant AssetProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( !sourceModel() )
        return {};
    // Only horizontal sections shift. Vertical ones stand for rows, which have the same numbers on
    // both sides.
    return sourceModel()->headerData(orientation == Qt::Horizontal ? section + 1 : section,
                                     orientation, role);
}

Qt::ItemFlags AssetProxyModel::flags(const QModelIndex& index) const
{
    if ( !sourceModel() )
        return {};
    QModelIndex source = mapToSource(index);
    Qt::ItemFlags flags = sourceModel()->flags(source) & ~Qt::ItemIsDropEnabled;
    model::DocumentNode* node = source_node(sourceModel(), source);
    // Dragging is switched on here whatever the source said about it, and ItemNeverHasChildren
    // matches the zero that rowCount() gives for compositions.
    if ( qobject_cast<model::Composition*>(node) || qobject_cast<model::Bitmap*>(node) )
        flags |= Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    return flags;
}

QMimeData* AssetProxyModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* data = QAbstractProxyModel::mimeData(indexes);
    // The source's uuid records are copied under the second type and the first is kept, so a drop
    // target may read either. The source gives null when it has no document, and that null is
    // passed on.
    if ( data )
        data->setData(QString::fromLatin1(asset_uuid_mime_type),
                      data->data(QString::fromLatin1(node_uuid_mime_type)));
    return data;
}

void AssetProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // The base call comes first: the forwarding it sets up is what forward_structure() then takes
    // down and replaces.
    ProxyBase::setSourceModel(source);
    if ( source )
        forward_structure(source);
}

bool AssetProxyModel::hidden(const QModelIndex& source_parent) const
{
    // The walk starts at the parent itself, so a composition's own row is shown while rows at any
    // depth below it are hidden.
    for ( QModelIndex parent = source_parent; parent.isValid(); parent = parent.parent() )
        if ( qobject_cast<model::Composition*>(source_node(sourceModel(), parent)) )
            return true;
    return false;
}

void AssetProxyModel::forward_structure(QAbstractItemModel* source)
{
    // Rows inside compositions are not shown: their changes must not reach the views, so
    // the identity forwarding of these signals is replaced by one that skips them.
    using Model = QAbstractItemModel;
    // These four signals share one signature, so a single list can hold them; the move and data
    // signals differ and are handled apart. A null slot drops every connection from the signal to
    // this proxy.
    for ( auto signal : {&Model::rowsAboutToBeInserted, &Model::rowsInserted,
                         &Model::rowsAboutToBeRemoved, &Model::rowsRemoved} )
        disconnect(source, signal, this, nullptr);
    disconnect(source, &Model::rowsAboutToBeMoved, this, nullptr);
    disconnect(source, &Model::rowsMoved, this, nullptr);
    disconnect(source, &Model::dataChanged, this, nullptr);

    connect(source, &Model::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if ( !hidden(parent) )
                    beginInsertRows(mapFromSource(parent), first, last);
            });
    connect(source, &Model::rowsInserted, this, [this](const QModelIndex& parent) {
        // Asking again is sound for insertions and removals: a change below a parent leaves that
        // parent's own ancestors alone, so the answer matches the one given at the begin signal.
        if ( !hidden(parent) )
            endInsertRows();
    });
    connect(source, &Model::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if ( !hidden(parent) )
                    beginRemoveRows(mapFromSource(parent), first, last);
            });
    connect(source, &Model::rowsRemoved, this, [this](const QModelIndex& parent) {
        if ( !hidden(parent) )
            endRemoveRows();
    });
    connect(source, &Model::rowsAboutToBeMoved, this,
            [this](const QModelIndex& from_parent, int first, int last,
                   const QModelIndex& to_parent, int to) {
                // A move can alter the ancestry of the parents, so the answer is kept for
                // rowsMoved instead of being worked out again. endMoveRows() must run only if
                // beginMoveRows() did.
                moving_shown = !hidden(from_parent) && !hidden(to_parent);
                if ( moving_shown )
                    beginMoveRows(mapFromSource(from_parent), first, last, mapFromSource(to_parent),
                                  to);
            });
    connect(source, &Model::rowsMoved, this, [this] {
        if ( moving_shown )
            endMoveRows();
        moving_shown = false;
    });
    connect(source, &Model::dataChanged, this,
            [this](const QModelIndex& top_left, const QModelIndex& bottom_right,
                   const QList<int>& roles) {
                if ( hidden(top_left.parent()) )
                    return;
                // A change over source columns 0 to 2 becomes proxy columns 0 to 1, as the clamp
                // brings the hidden column onto the first shown one.
                QModelIndex first = mapFromSource(top_left);
                QModelIndex last = mapFromSource(bottom_right);
                if ( top_left.column() == 0 && bottom_right.column() == 0 )
                    return; // only the hidden colour column changed
                emit dataChanged(first, last, roles);
            });
}

} // namespace kelvane::gui::item_models

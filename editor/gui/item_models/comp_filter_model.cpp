/*
 * Narrows a document model to one composition, shown as row 0 of the top level with its subtree
 * below. set_composition() stores the composition's source index and internal id, and the mapping
 * methods compare ids to tell the root from rows below it, whose positions the base class helpers
 * work out. While the stored index is invalid, the model has no rows.
 */
#include "comp_filter_model.hpp"

#include "document_model_base.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui::item_models {

CompFilterModel::CompFilterModel(QObject* parent) : ProxyBase(parent)
{
    // Lets the pointer type travel through queued connections as the argument of
    // composition_changed.
    qRegisterMetaType<model::Composition*>();
}

void CompFilterModel::set_composition(model::Composition* composition)
{
    auto source = dynamic_cast<DocumentModelBase*>(sourceModel());
    if ( !source )
        return;
    comp = composition;
    // Looked up before the reset begins, as node_index() may have to make the row in the source.
    QModelIndex shown = source->node_index(composition);
    beginResetModel();
    root_id = shown.internalId();
    root = shown;
    endResetModel();
    emit composition_changed(composition);
}

model::Composition* CompFilterModel::composition() const
{
    return comp;
}

quintptr CompFilterModel::get_root_id() const
{
    return root_id;
}

QModelIndex CompFilterModel::mapFromSource(const QModelIndex& source) const
{
    if ( !root.isValid() || !source.isValid() )
        return {};
    // The root may sit at row 4 in the source yet is row 0 here; mapToSource() puts the real row
    // back.
    int row = source.internalId() == root_id ? 0 : proxy_row(source);
    return createIndex(row, source.column(), source.internalId());
}

QModelIndex CompFilterModel::mapToSource(const QModelIndex& proxy) const
{
    if ( !root.isValid() || !proxy.isValid() )
        return {};
    if ( proxy.internalId() == root_id )
        return createSourceIndex(root.row(), proxy.column(), proxy.internalPointer());
    return source_of(proxy.row(), proxy.column(), proxy.internalPointer());
}

QModelIndex CompFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if ( !root.isValid() || !sourceModel() )
        return {};
    if ( parent.isValid() )
        return mapFromSource(source_child(row, column, mapToSource(parent)));
    if ( row == 0 && column >= 0 && column < columnCount() )
        return mapFromSource(root.sibling(root.row(), column));
    return {};
}

QModelIndex CompFilterModel::parent(const QModelIndex& child) const
{
    if ( !root.isValid() || !child.isValid() || child.internalId() == root_id || !sourceModel() )
        return {};
    // For a direct child of the composition the source parent is the root, which maps to row 0;
    // the root itself was stopped above, so its source ancestors never show.
    return mapFromSource(sourceModel()->parent(mapToSource(child)));
}

int CompFilterModel::rowCount(const QModelIndex& parent) const
{
    if ( !root.isValid() || !sourceModel() )
        return 0;
    if ( !parent.isValid() )
        return 1;
    return proxy_row_count(mapToSource(parent));
}

int CompFilterModel::columnCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    if ( !parent.isValid() )
        return sourceModel()->columnCount();
    return sourceModel()->columnCount(mapToSource(parent));
}

} // namespace kelvane::gui::item_models

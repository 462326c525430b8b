/*
 * Passes a source model through unchanged, except while the source is removing rows. Hooks on the
 * source keep a stack of removals in progress, and applied_removal tells whether the source has
 * already dropped the rows of one of them. The row helpers use that answer to shift between source
 * and proxy numbers, and the mapping functions and structure queries are built on those helpers.
 * With no removal pending, row numbers are the same on both sides.
 */
#include "proxy_base.hpp"

namespace kelvane::gui::item_models {

void ProxyBase::setSourceModel(QAbstractItemModel* source)
{
    // Hooks left on the former source would go on pushing its removals into this proxy's stack.
    for ( const auto& hook : removal_hooks )
        disconnect(hook);
    removal_hooks.clear();
    removals.clear();
    // Connected before the identity proxy's own handlers: the removal is known before this
    // proxy begins it, and forgotten before it ends it (the end renumbers persistent indexes
    // with the source's new rows).
    if ( source )
    {
        // The row count is taken while the source still has all its rows; applied_removal later
        // compares against it.
        removal_hooks.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                        [this](const QModelIndex& parent, int first, int last) {
                                            removals.push_back({parent, first, last - first + 1,
                                                                sourceModel()->rowCount(parent)});
                                        }));
        // Removals end in the reverse order of their beginning, so the last entry is the one that
        // finished.
        removal_hooks.push_back(connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
            if ( !removals.empty() )
                removals.pop_back();
        }));
        // A reset invalidates the stored parent indexes, so no entry may outlive it.
        for ( auto signal :
              {&QAbstractItemModel::modelAboutToBeReset, &QAbstractItemModel::modelReset} )
            removal_hooks.push_back(connect(source, signal, this, [this] { removals.clear(); }));
    }
    QIdentityProxyModel::setSourceModel(source);
}

// Searches from the newest entry and lets the first one under this parent decide. With 10 rows
// before and 2 being removed, the entry counts as applied once the source reports 8; until then
// the result is null and rows need no shift.
const ProxyBase::PendingRemoval* ProxyBase::applied_removal(const QModelIndex& source_parent) const
{
    for ( auto it = removals.rbegin(); it != removals.rend(); ++it )
        if ( it->parent == source_parent )
            return sourceModel()->rowCount(source_parent) == it->rows_before - it->count ? &*it
                                                                                         : nullptr;
    return nullptr;
}

int ProxyBase::proxy_row(const QModelIndex& source) const
{
    if ( removals.empty() || !source.isValid() )
        return source.row();
    const PendingRemoval* removal = applied_removal(source.parent());
    // Example: rows 3 and 4 are being removed, so first is 3 and count is 2. The source's row 3 is
    // the former row 5 and is reported as 5, while row 2 stays 2.
    if ( removal && source.row() >= removal->first )
        return source.row() + removal->count;
    return source.row();
}

QModelIndex ProxyBase::source_child(int proxy_row, int column,
                                    const QModelIndex& source_parent) const
{
    int row = proxy_row;
    if ( const PendingRemoval* removal =
             removals.empty() ? nullptr : applied_removal(source_parent) )
    {
        // The inverse of proxy_row: with rows 3 and 4 going, proxy row 5 becomes source row 3,
        // proxy rows 3 and 4 have no source index, and lower rows pass unchanged.
        if ( row >= removal->first + removal->count )
            row -= removal->count;
        else if ( row >= removal->first )
            return {};
    }
    return sourceModel()->index(row, column, source_parent);
}

QModelIndex ProxyBase::source_of(int proxy_row, int column, void* pointer) const
{
    QModelIndex source = createSourceIndex(proxy_row, column, pointer);
    if ( removals.empty() )
        return source;
    // The parent is asked for with the row still unshifted, so this needs a source whose parent()
    // goes by the internal pointer and not by the row.
    QModelIndex source_parent = sourceModel()->parent(source);
    const PendingRemoval* removal = applied_removal(source_parent);
    if ( removal && proxy_row >= removal->first + removal->count )
        return createSourceIndex(proxy_row - removal->count, column, pointer);
    return source;
}

int ProxyBase::proxy_row_count(const QModelIndex& source_parent) const
{
    int count = sourceModel()->rowCount(source_parent);
    // Counts the dropped rows back in, so the total agrees with the numbers proxy_row hands out.
    if ( const PendingRemoval* removal =
             removals.empty() ? nullptr : applied_removal(source_parent) )
        count += removal->count;
    return count;
}

QModelIndex ProxyBase::mapFromSource(const QModelIndex& source) const
{
    if ( !sourceModel() || !source.isValid() )
        return {};
    return createIndex(proxy_row(source), source.column(), source.internalPointer());
}

QModelIndex ProxyBase::mapToSource(const QModelIndex& proxy) const
{
    if ( !sourceModel() || !proxy.isValid() )
        return {};
    return source_of(proxy.row(), proxy.column(), proxy.internalPointer());
}

QModelIndex ProxyBase::index(int row, int column, const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return {};
    // A row that is being removed yields an invalid source index, which mapFromSource turns into
    // an invalid proxy index.
    return mapFromSource(source_child(row, column, mapToSource(parent)));
}

QModelIndex ProxyBase::parent(const QModelIndex& child) const
{
    if ( !sourceModel() )
        return {};
    return mapFromSource(sourceModel()->parent(mapToSource(child)));
}

int ProxyBase::rowCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    return proxy_row_count(mapToSource(parent));
}

int ProxyBase::columnCount(const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return 0;
    return sourceModel()->columnCount(mapToSource(parent));
}

QModelIndex ProxyBase::sibling(int row, int column, const QModelIndex& index) const
{
    // Through this proxy's own structure: the source's sibling may sit at another place.
    if ( !index.isValid() )
        return {};
    return this->index(row, column, parent(index));
}

} // namespace kelvane::gui::item_models

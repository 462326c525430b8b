#include "proxy_base.hpp"

namespace kelvane::gui::item_models {

QModelIndex ProxyBase::index(int row, int column, const QModelIndex& parent) const
{
    if ( !sourceModel() )
        return {};
    return mapFromSource(sourceModel()->index(row, column, mapToSource(parent)));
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
    return sourceModel()->rowCount(mapToSource(parent));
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

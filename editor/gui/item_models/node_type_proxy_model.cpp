/*
 * Narrows a document tree to the nodes a user may pick while keeping the containers above them
 * reachable. A row passes when its node inherits a container class or an allowed one, and flags()
 * then decides which of the passing rows can be selected. allow_type() widens the second list and
 * filters again.
 */
#include "node_type_proxy_model.hpp"

#include <algorithm>

#include "document_model_base.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"

namespace kelvane::gui::item_models {

namespace {

bool inherits_any(const model::DocumentNode* node, const std::vector<const QMetaObject*>& types)
{
    const QMetaObject* meta = node->metaObject();
    return std::any_of(types.begin(), types.end(),
                       [meta](const QMetaObject* type) { return meta->inherits(type); });
}

} // namespace

NodeTypeProxyModel::NodeTypeProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent), container_types{&model::Group::staticMetaObject,
                                                     &model::Composition::staticMetaObject,
                                                     &model::Assets::staticMetaObject,
                                                     &model::CompositionList::staticMetaObject}
{}

void NodeTypeProxyModel::allow_type(const QMetaObject* type)
{
    allowed_types.push_back(type);
    invalidateFilter();
}

// A rejected row takes its whole branch out of view unless recursive filtering is turned on, which
// is why containers pass even when they cannot be picked.
bool NodeTypeProxyModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    auto source = dynamic_cast<DocumentModelBase*>(sourceModel());
    if ( !source )
        return false;
    model::DocumentNode* node = source->node(source->index(source_row, 0, source_parent));
    if ( !node )
        return false;
    return inherits_any(node, container_types) || inherits_any(node, allowed_types);
}

Qt::ItemFlags NodeTypeProxyModel::flags(const QModelIndex& index) const
{
    // Cleared on every row, so nothing here can be edited or dragged whatever the source model
    // permits; selection alone is given back below.
    constexpr Qt::ItemFlags picking =
        Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    QModelIndex source_index = mapToSource(index);
    Qt::ItemFlags flags = sourceModel() ? sourceModel()->flags(source_index) : Qt::ItemFlags{};
    auto source = dynamic_cast<DocumentModelBase*>(sourceModel());
    model::DocumentNode* node = source ? source->node(source_index) : nullptr;
    if ( !node )
        return flags & ~picking;
    // With no allowed type set, the rows that pass are containers, and each of them becomes
    // selectable.
    if ( allowed_types.empty() || inherits_any(node, allowed_types) )
        return (flags & ~picking) | Qt::ItemIsSelectable;
    return flags & ~picking;
}

} // namespace kelvane::gui::item_models

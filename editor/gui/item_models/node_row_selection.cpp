#include "node_row_selection.hpp"

#include <QScopedValueRollback>

#include "document_model_base.hpp"
#include "editor/core/model/visual_node.hpp"
#include "row_selection.hpp"

namespace kelvane::gui::item_models {

NodeRowSelection::NodeRowSelection(QTreeView* view, QAbstractProxyModel* proxy,
                                   DocumentModelBase* base)
    : QItemSelectionModel(proxy, view), view(view), proxy(proxy), base(base)
{
    connect(view, &QTreeView::expanded, this, &NodeRowSelection::show_rows_below);
}

QModelIndex NodeRowSelection::index_of(model::DocumentNode* node) const
{
    if ( !base || !node )
        return {};
    return proxy->mapFromSource(base->node_index(node));
}

bool NodeRowSelection::shows_children(model::DocumentNode* node,
                                      std::unordered_map<model::DocumentNode*, bool>& open) const
{
    auto known = open.find(node);
    if ( known != open.end() )
        return known->second;
    const QModelIndex row = index_of(node);
    const bool shown = row.isValid() && opens_down_to(row);
    open.emplace(node, shown);
    return shown;
}

bool NodeRowSelection::opens_down_to(QModelIndex row) const
{
    // The top row (the composition) counts as open: the rows of its layers are selected at once
    // however the view shows it, as a view that is not shown yet does not open it.
    for ( ; row.isValid() && row.parent().isValid(); row = row.parent() )
        if ( !view->isExpanded(row) )
            return false;
    return true;
}

void NodeRowSelection::change(const std::vector<model::VisualNode*>& selected,
                              const std::vector<model::VisualNode*>& deselected)
{
    if ( !base )
        return;
    QScopedValueRollback<bool> guard(own, true);
    QScopedValueRollback<bool> following_guard(following, true);
    std::vector<PlacedRow> on, off;
    // The rows of siblings share their parent row, which is asked for once: a rubber band
    // takes thousands of groups in one layer.
    std::unordered_map<model::DocumentNode*, QModelIndex> parent_rows;
    auto placed = [this, &parent_rows](model::VisualNode* node) {
        PlacedRow row{index_of(node), {}};
        if ( row.row.isValid() )
        {
            auto [known, added] = parent_rows.try_emplace(node->docnode_parent());
            if ( added )
                known->second = row.row.parent();
            row.parent = known->second;
        }
        return row;
    };
    for ( model::VisualNode* node : deselected )
    {
        waiting_nodes.erase(node);
        // A row never made was never selected.
        if ( base->has_row(node) )
            off.push_back(placed(node));
    }
    std::unordered_map<model::DocumentNode*, bool> open;
    for ( model::VisualNode* node : selected )
    {
        model::DocumentNode* parent = node->docnode_parent();
        // A row is made before its parent's row first opens: a node without one lies below a
        // row never opened, and its parent need not be looked up (a rubber band takes in the
        // shape inside each of thousands of closed groups). The top row counts as open
        // whether its rows were made or not.
        model::VisualNode* visual_parent = node->docnode_visual_parent();
        const bool unmade =
            visual_parent && visual_parent->docnode_visual_parent() && !base->has_row(node);
        const bool shown = !parent || (!unmade && shows_children(parent, open));
        if ( shown )
        {
            waiting_nodes.erase(node);
            on.push_back(placed(node));
        }
        else
        {
            waiting_nodes.insert(node);
        }
    }
    change_selected_rows(this, on, off);
}

void NodeRowSelection::show_rows_below(const QModelIndex& opened)
{
    if ( waiting_nodes.empty() || !base || opened.model() != proxy )
        return;
    if ( !opens_down_to(opened.parent()) )
        return;
    std::vector<QModelIndex> found;
    auto visit = [this, &found](const QModelIndex& parent, auto& self) -> void {
        for ( int row = 0, count = proxy->rowCount(parent); row < count; row++ )
        {
            const QModelIndex child = proxy->index(row, 0, parent);
            if ( waiting_nodes.erase(base->visual_node(proxy->mapToSource(child))) )
                found.push_back(child);
            if ( view->isExpanded(child) )
                self(child, self);
        }
    };
    visit(opened, visit);
    select_rows(found);
}

void NodeRowSelection::select_rows(const std::vector<QModelIndex>& rows)
{
    if ( rows.empty() )
        return;
    QScopedValueRollback<bool> guard(own, true);
    QScopedValueRollback<bool> following_guard(following, true);
    change_selected_rows(this, rows, {});
}

void NodeRowSelection::select(const QItemSelection& selection,
                              QItemSelectionModel::SelectionFlags command)
{
    // The view or a caller changes the selection itself: a clear takes the waiting rows with
    // it, and rows it names directly are no longer waiting, whatever it does with them.
    std::vector<model::VisualNode*> cleared;
    if ( !own && !waiting_nodes.empty() && base )
    {
        if ( command & QItemSelectionModel::Clear )
        {
            cleared.assign(waiting_nodes.begin(), waiting_nodes.end());
            waiting_nodes.clear();
        }
        else
        {
            for ( const QItemSelectionRange& range : selection )
                for ( int row = range.top(); row <= range.bottom(); row++ )
                    waiting_nodes.erase(base->visual_node(
                        proxy->mapToSource(proxy->index(row, 0, range.parent()))));
        }
    }
    QItemSelectionModel::select(selection, command);
    if ( !cleared.empty() && on_waiting_cleared )
        on_waiting_cleared(cleared);
}

void NodeRowSelection::reset()
{
    // The rows went with the model's reset, the selection with them.
    waiting_nodes.clear();
    QItemSelectionModel::reset();
}

} // namespace kelvane::gui::item_models

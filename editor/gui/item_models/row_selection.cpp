#include "editor/gui/item_models/row_selection.hpp"

#include <algorithm>
#include <unordered_set>

namespace kelvane::gui::item_models {

QItemSelection row_ranges(std::vector<QModelIndex> indices)
{
    // Each index's parent once: through a chain of proxies it is a walk up the source tree,
    // which a sort asking for it in every comparison repeated n log n times.
    struct Placed
    {
        QModelIndex index;
        QModelIndex parent;
    };
    std::vector<Placed> placed;
    placed.reserve(indices.size());
    for ( const QModelIndex& index : indices )
        if ( index.isValid() )
            placed.push_back({index, index.parent()});

    // Rows of one parent end up side by side, in row order.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if ( a.parent != b.parent )
            return a.parent < b.parent;
        if ( a.index.column() != b.index.column() )
            return a.index.column() < b.index.column();
        return a.index.row() < b.index.row();
    });

    QItemSelection selection;
    std::size_t start = 0;
    while ( start < placed.size() )
    {
        const Placed& first = placed[start];
        std::size_t end = start + 1;
        while ( end < placed.size() && placed[end].parent == first.parent &&
                placed[end].index.column() == first.index.column() &&
                placed[end].index.row() <= placed[end - 1].index.row() + 1 )
            ++end;
        selection.append(QItemSelectionRange(first.index, placed[end - 1].index));
        start = end;
    }
    return selection;
}

namespace {

struct IndexHash
{
    std::size_t operator()(const QModelIndex& index) const { return qHash(index); }
};

/// The rows, as indices of column 0, that `model` holds selected.
std::unordered_set<QModelIndex, IndexHash> selected_row_set(const QItemSelectionModel* model)
{
    std::unordered_set<QModelIndex, IndexHash> rows;
    const QAbstractItemModel* items = model->model();
    for ( const QItemSelectionRange& range : model->selection() )
    {
        if ( !range.isValid() )
            continue;
        const QModelIndex parent = range.parent();
        for ( int row = range.top(); row <= range.bottom(); row++ )
            rows.insert(items->index(row, 0, parent));
    }
    return rows;
}

} // namespace

void change_selected_rows(QItemSelectionModel* model, const std::vector<QModelIndex>& selected,
                          const std::vector<QModelIndex>& deselected)
{
    if ( !model || !model->model() || (selected.empty() && deselected.empty()) )
        return;
    const QAbstractItemModel* items = model->model();
    auto rows = selected_row_set(model);
    for ( const QModelIndex& index : deselected )
        if ( index.isValid() )
            rows.erase(index.siblingAtColumn(0));
    for ( const QModelIndex& index : selected )
        if ( index.isValid() )
            rows.insert(index.siblingAtColumn(0));

    QItemSelection whole_rows;
    for ( const QItemSelectionRange& range :
          row_ranges(std::vector<QModelIndex>(rows.begin(), rows.end())) )
    {
        const QModelIndex parent = range.parent();
        const int last_column = std::max(0, items->columnCount(parent) - 1);
        whole_rows.append(QItemSelectionRange(range.topLeft(),
                                              items->index(range.bottom(), last_column, parent)));
    }
    model->select(whole_rows, QItemSelectionModel::ClearAndSelect);
}

} // namespace kelvane::gui::item_models

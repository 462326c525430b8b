#include "editor/gui/item_models/row_selection.hpp"

#include <algorithm>
#include <unordered_set>

#include <QSignalBlocker>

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

using RowSet = std::unordered_set<QModelIndex, IndexHash>;

/// The rows, as indices of column 0, that a selection model holds: those it holds whole, and
/// those of which it holds only some columns.
struct SelectedRows
{
    RowSet rows;
    RowSet partial;
};

SelectedRows selected_rows(const QItemSelectionModel* model)
{
    SelectedRows found;
    const QAbstractItemModel* items = model->model();
    for ( const QItemSelectionRange& range : model->selection() )
    {
        if ( !range.isValid() )
            continue;
        const QModelIndex parent = range.parent();
        const bool whole = range.left() == 0 && range.right() >= items->columnCount(parent) - 1;
        for ( int row = range.top(); row <= range.bottom(); row++ )
        {
            QModelIndex index = items->index(row, 0, parent);
            found.rows.insert(index);
            if ( !whole )
                found.partial.insert(index);
        }
    }
    return found;
}

/// Rows as ranges across all their columns.
QItemSelection whole_rows(const QAbstractItemModel* items, std::vector<QModelIndex> rows)
{
    QItemSelection whole;
    for ( const QItemSelectionRange& range : row_ranges(std::move(rows)) )
    {
        const QModelIndex parent = range.parent();
        const int last_column = std::max(0, items->columnCount(parent) - 1);
        whole.append(QItemSelectionRange(range.topLeft(),
                                         items->index(range.bottom(), last_column, parent)));
    }
    return whole;
}

/// The ranges of a selection that still stand for rows.
QItemSelection valid_ranges(const QItemSelection& selection)
{
    QItemSelection valid;
    valid.reserve(selection.size());
    for ( const QItemSelectionRange& range : selection )
        if ( range.isValid() )
            valid.append(range);
    return valid;
}

/// Makes `rows` the selection of model and tells its listeners once what changed. The selection
/// model's own replacement of one selection by another compares them range by range, which
/// costs the product of their sizes; from or to nothing it compares nothing.
void replace_selection(QItemSelectionModel* model, const QItemSelection& rows,
                       const QItemSelection& gained, const QItemSelection& lost)
{
    {
        const QSignalBlocker quiet(model);
        model->clearSelection();
        model->select(rows, QItemSelectionModel::Select);
    }
    emit model->selectionChanged(gained, lost);
}

} // namespace

void change_selected_rows(QItemSelectionModel* model, const std::vector<QModelIndex>& selected,
                          const std::vector<QModelIndex>& deselected)
{
    if ( !model || !model->model() || (selected.empty() && deselected.empty()) )
        return;
    // Changed in place, and the rows lost and gained gathered on the way: a copy of the rows
    // held, and a comparison of every row held before and after, cost as much again as the
    // change itself when thousands of rows go at once (a deletion).
    SelectedRows held = selected_rows(model);
    RowSet& rows = held.rows;
    const bool from_nothing = rows.empty();
    // Through proxies a sibling is found by way of the parent: the indices of nodes are of the
    // first column already.
    auto first_column = [](const QModelIndex& index) {
        return index.column() == 0 ? index : index.siblingAtColumn(0);
    };
    RowSet chosen;
    for ( const QModelIndex& index : selected )
        if ( index.isValid() )
            chosen.insert(first_column(index));
    std::vector<QModelIndex> lost;
    for ( const QModelIndex& index : deselected )
    {
        if ( !index.isValid() )
            continue;
        const QModelIndex row = first_column(index);
        if ( !chosen.count(row) && rows.erase(row) )
            lost.push_back(row);
    }
    // A row held in part ends whole or not at all: either way all of it changes.
    std::vector<QModelIndex> gained;
    for ( const QModelIndex& row : chosen )
        if ( rows.insert(row).second )
            gained.push_back(row);
    for ( const QModelIndex& row : held.partial )
        if ( rows.count(row) )
            gained.push_back(row);
    if ( gained.empty() && lost.empty() )
        return;

    const QAbstractItemModel* items = model->model();
    // Each row set is measured into ranges once: the rows gained are all the rows held when
    // none were held before (a selection from nothing), and the rows lost are the whole
    // selection, which is whole rows already, when every row goes (a deletion).
    const QItemSelection now =
        whole_rows(items, std::vector<QModelIndex>(rows.begin(), rows.end()));
    const QItemSelection gained_rows =
        from_nothing || gained.size() == rows.size() ? now : whole_rows(items, std::move(gained));
    const QItemSelection lost_rows = rows.empty() && held.partial.empty()
                                         ? valid_ranges(model->selection())
                                         : whole_rows(items, std::move(lost));
    replace_selection(model, now, gained_rows, lost_rows);
}

} // namespace kelvane::gui::item_models

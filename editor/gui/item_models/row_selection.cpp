#include "editor/gui/item_models/row_selection.hpp"

#include <algorithm>
#include <unordered_map>

#include <QSignalBlocker>

namespace kelvane::gui::item_models {

namespace {

struct IndexHash
{
    std::size_t operator()(const QModelIndex& index) const { return qHash(index); }
};

/// Indices gathered by parent, each parent asked of its index once. Through a chain of proxies
/// asking for a parent is a walk up the source tree; a comparison sort of the indices that
/// compared parents repeated it n log n times.
template <class Rows>
class ByParent
{
public:
    struct Group
    {
        QModelIndex parent;
        Rows rows;
    };

    Rows& of(const QModelIndex& parent)
    {
        auto [slot, added] = slot_of.try_emplace(parent, groups.size());
        if ( added )
            groups.push_back({parent, {}});
        return groups[slot->second].rows;
    }

    /// The groups in the order of their parents.
    std::vector<Group*> ordered()
    {
        std::vector<Group*> sorted;
        sorted.reserve(groups.size());
        for ( Group& group : groups )
            sorted.push_back(&group);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Group* a, const Group* b) { return a->parent < b->parent; });
        return sorted;
    }

private:
    std::unordered_map<QModelIndex, std::size_t, IndexHash> slot_of;
    std::vector<Group> groups;
};

/// Runs of neighbouring rows [first, last] under one parent, in row order, apart from each other.
using Runs = std::vector<std::pair<int, int>>;

/// Rows (in any order, repeats allowed) as runs.
Runs runs_of_rows(std::vector<int> rows)
{
    // Nodes mostly come in the order of their rows already.
    if ( !std::is_sorted(rows.begin(), rows.end()) )
        std::sort(rows.begin(), rows.end());
    Runs runs;
    for ( int row : rows )
    {
        if ( !runs.empty() && row <= runs.back().second + 1 )
            runs.back().second = std::max(runs.back().second, row);
        else
            runs.emplace_back(row, row);
    }
    return runs;
}

/// Runs that may overlap or touch, in any order, as runs.
Runs merged(Runs runs)
{
    std::sort(runs.begin(), runs.end());
    Runs out;
    for ( const auto& run : runs )
    {
        if ( !out.empty() && run.first <= out.back().second + 1 )
            out.back().second = std::max(out.back().second, run.second);
        else
            out.push_back(run);
    }
    return out;
}

Runs united(const Runs& a, const Runs& b)
{
    Runs both = a;
    both.insert(both.end(), b.begin(), b.end());
    return merged(std::move(both));
}

/// The rows of a that are not in b.
Runs without(const Runs& a, const Runs& b)
{
    Runs out;
    std::size_t next = 0;
    for ( auto [first, last] : a )
    {
        while ( next < b.size() && b[next].second < first )
            next++;
        for ( std::size_t i = next; i < b.size() && b[i].first <= last && first <= last; i++ )
        {
            if ( b[i].first > first )
                out.emplace_back(first, b[i].first - 1);
            first = std::max(first, b[i].second + 1);
        }
        if ( first <= last )
            out.emplace_back(first, last);
    }
    return out;
}

Runs common(const Runs& a, const Runs& b)
{
    return without(a, without(a, b));
}

} // namespace

QItemSelection row_ranges(std::vector<QModelIndex> indices)
{
    struct Cell
    {
        int column;
        int row;
        std::size_t at;
        bool operator<(const Cell& other) const
        {
            return column != other.column ? column < other.column : row < other.row;
        }
    };
    ByParent<std::vector<Cell>> placed;
    for ( std::size_t at = 0; at < indices.size(); at++ )
        if ( indices[at].isValid() )
            placed.of(indices[at].parent())
                .push_back({indices[at].column(), indices[at].row(), at});

    // Rows of one parent and column end up side by side, in row order.
    QItemSelection selection;
    for ( auto* group : placed.ordered() )
    {
        std::vector<Cell>& cells = group->rows;
        std::sort(cells.begin(), cells.end());
        std::size_t start = 0;
        while ( start < cells.size() )
        {
            std::size_t end = start + 1;
            while ( end < cells.size() && cells[end].column == cells[start].column &&
                    cells[end].row <= cells[end - 1].row + 1 )
                ++end;
            selection.append(
                QItemSelectionRange(indices[cells[start].at], indices[cells[end - 1].at]));
            start = end;
        }
    }
    return selection;
}

namespace {

/// What a change does to the rows of one parent.
struct RowChange
{
    /// Rows the selection model holds, whole or in part, and those it holds only in part.
    Runs held;
    Runs partial;
    /// Rows asked to be selected, and asked to be deselected.
    std::vector<int> chosen;
    std::vector<int> dropped;
};

/// Runs of rows as ranges across all the columns of their parent.
void append_whole_rows(QItemSelection& ranges, const QAbstractItemModel* items,
                       const QModelIndex& parent, const Runs& runs)
{
    if ( runs.empty() )
        return;
    const int last_column = std::max(0, items->columnCount(parent) - 1);
    for ( auto [first, last] : runs )
        ranges.append(QItemSelectionRange(items->index(first, 0, parent),
                                          items->index(last, last_column, parent)));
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
    auto placed = [](const std::vector<QModelIndex>& rows) {
        std::vector<PlacedRow> out;
        out.reserve(rows.size());
        for ( const QModelIndex& row : rows )
            if ( row.isValid() )
                out.push_back({row, row.parent()});
        return out;
    };
    change_selected_rows(model, placed(selected), placed(deselected));
}

void change_selected_rows(QItemSelectionModel* model, const std::vector<PlacedRow>& selected,
                          const std::vector<PlacedRow>& deselected)
{
    if ( !model || !model->model() || (selected.empty() && deselected.empty()) )
        return;
    const QAbstractItemModel* items = model->model();
    // Worked out on runs of rows under each parent: the selection model holds its rows as
    // ranges already, and a rubber band's thousands of rows in one layer are one run. Nothing
    // here goes row by row over the rows held.
    ByParent<RowChange> changes;
    for ( const QItemSelectionRange& range : model->selection() )
    {
        if ( !range.isValid() )
            continue;
        const QModelIndex parent = range.parent();
        RowChange& change = changes.of(parent);
        change.held.emplace_back(range.top(), range.bottom());
        if ( range.left() != 0 || range.right() < items->columnCount(parent) - 1 )
            change.partial.emplace_back(range.top(), range.bottom());
    }
    for ( const PlacedRow& placed : selected )
        if ( placed.row.isValid() )
            changes.of(placed.parent).chosen.push_back(placed.row.row());
    for ( const PlacedRow& placed : deselected )
        if ( placed.row.isValid() )
            changes.of(placed.parent).dropped.push_back(placed.row.row());

    QItemSelection now, gained, lost;
    for ( auto* group : changes.ordered() )
    {
        RowChange& change = group->rows;
        const Runs held = merged(std::move(change.held));
        const Runs chosen = runs_of_rows(std::move(change.chosen));
        // A row both chosen and dropped stays.
        const Runs lost_here =
            common(held, without(runs_of_rows(std::move(change.dropped)), chosen));
        const Runs kept = united(without(held, lost_here), chosen);
        // A row held in part ends whole or not at all: either way all of it changes.
        const Runs gained_here =
            united(without(chosen, held), common(merged(std::move(change.partial)), kept));
        append_whole_rows(now, items, group->parent, kept);
        append_whole_rows(gained, items, group->parent, gained_here);
        append_whole_rows(lost, items, group->parent, lost_here);
    }
    if ( gained.isEmpty() && lost.isEmpty() )
        return;
    replace_selection(model, now, gained, lost);
}

} // namespace kelvane::gui::item_models

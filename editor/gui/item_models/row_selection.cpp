#include "editor/gui/item_models/row_selection.hpp"

#include <algorithm>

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

} // namespace kelvane::gui::item_models

#include "editor/gui/item_models/row_selection.hpp"

#include <algorithm>

namespace kelvane::gui::item_models {

QItemSelection row_ranges(std::vector<QModelIndex> indices)
{
    indices.erase(std::remove_if(indices.begin(), indices.end(), [](const QModelIndex& index) {
        return !index.isValid();
    }), indices.end());

    // Rows of one parent end up side by side, in row order.
    std::sort(indices.begin(), indices.end(), [](const QModelIndex& a, const QModelIndex& b) {
        QModelIndex pa = a.parent(), pb = b.parent();
        if ( pa != pb )
            return pa < pb;
        if ( a.column() != b.column() )
            return a.column() < b.column();
        return a.row() < b.row();
    });

    QItemSelection selection;
    std::size_t start = 0;
    while ( start < indices.size() )
    {
        const QModelIndex& first = indices[start];
        const QModelIndex parent = first.parent();
        std::size_t end = start + 1;
        while ( end < indices.size() && indices[end].parent() == parent &&
                indices[end].column() == first.column() && indices[end].row() <= indices[end - 1].row() + 1 )
            ++end;
        selection.append(QItemSelectionRange(first, indices[end - 1]));
        start = end;
    }
    return selection;
}

} // namespace kelvane::gui::item_models

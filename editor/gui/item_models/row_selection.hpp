#pragma once

#include <vector>

#include <QItemSelectionModel>

namespace kelvane::gui::item_models {

/**
 * `indices` as a selection of as few ranges as it takes: neighbouring rows of one column under
 * the same parent share one range. Selection models merge each range with all those they
 * hold, so one range per index makes large selections cost the square of their size. Invalid
 * indices are left out.
 */
QItemSelection row_ranges(std::vector<QModelIndex> indices);

/**
 * Takes the rows of `deselected` out of the selection of `model` and adds those of `selected`,
 * each row across all its columns, by one replacement of the whole selection, announced by one
 * selectionChanged that holds just the rows that changed. Selecting or deselecting ranges one
 * change after another merges each new range with every range held, and the selection model
 * compares an old selection with a new one range by range: both cost the square of their
 * number once the rows lie apart (shapes each in its own group). Here the cost follows the
 * rows held and changed.
 */
void change_selected_rows(QItemSelectionModel* model, const std::vector<QModelIndex>& selected,
                          const std::vector<QModelIndex>& deselected);

/// A row's index with its parent's, for callers that know the parent already: through proxies
/// an index finds its parent by a walk up the source tree.
struct PlacedRow
{
    QModelIndex row;
    QModelIndex parent;
};

/// change_selected_rows() for rows whose parents the caller knows.
void change_selected_rows(QItemSelectionModel* model, const std::vector<PlacedRow>& selected,
                          const std::vector<PlacedRow>& deselected);

/// Beyond this many ranges a view repaints its whole viewport for a change of selection rather
/// than measure each range: measuring a row inside a closed branch searches every row shown.
constexpr qsizetype measured_selection_ranges = 64;

} // namespace kelvane::gui::item_models

#pragma once

#include <vector>

#include <QItemSelection>

namespace kelvane::gui::item_models {

/**
 * `indices` as a selection of as few ranges as it takes: neighbouring rows of one column under
 * the same parent share one range. Selection models merge each range with all those they
 * hold, so one range per index makes large selections cost the square of their size. Invalid
 * indices are left out.
 */
QItemSelection row_ranges(std::vector<QModelIndex> indices);

} // namespace kelvane::gui::item_models

#pragma once

#include <vector>

#include <QtGlobal>

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::io::raster {

/**
 * The frames among first, first + step, ... (count of them) where comp's picture may change,
 * as indices into them, in order, 0 always among them: each frame up to the next one listed
 * shows the same picture as the one listed before it. Frames repeat one another only when no
 * property painting can reach has keyframes and every node is of a kind that paints from its
 * properties alone: then only a layer's visible range, starting or ending between two frames,
 * changes the picture. Any other kind (a composition shown at a time of its own, one a plugin
 * adds) counts as changing at every frame.
 */
std::vector<qint64> picture_changes(const model::Composition* comp, qint64 first, qint64 count,
                                    int step);

} // namespace kelvane::io::raster

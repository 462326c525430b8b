#pragma once

#include <vector>

#include "editor/core/model/frame_time.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"

namespace kelvane::model {

class ShapeElement;

/**
 * What a fill of plain shapes adds for each one: nothing for a hidden shape, a still shape's
 * outline as it was flattened at an earlier frame where it was for the fill's threshold, a
 * shape of four straight corners as those corners, and otherwise its bezier at time, kept
 * flattened for later frames where the shape keeps one. Each of shapes must be a Shape.
 */
ShapeFeed::AddOutline plain_outlines(const std::vector<ShapeElement*>* shapes, FrameTime time);

} // namespace kelvane::model

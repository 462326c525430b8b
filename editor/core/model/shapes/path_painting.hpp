#pragma once

#include <QPainterPath>

class QPainter;

namespace kelvane::model {

/**
 * Fills a path with the painter's brush, as QPainter::drawPath does with no pen. Where the
 * direct fill handles the painter's state it fills the whole path in one pass; otherwise the
 * groups of subpaths that share no device pixel are painted apart. The painter's rasterizer
 * slows down far faster than the subpath count grows (one path of 10,000 small rectangles is
 * twenty times slower than 10,000 paths of one), while pixels no two groups share come out
 * the same either way: subpaths that overlap, and so meet through the fill rule, stay in one
 * group.
 */
void fill_path_in_parts(QPainter* painter, const QPainterPath& path);

} // namespace kelvane::model

/*
 * Implements the drawing of the test fill and the shift of the test modifier, both of which record
 * their calls for tests to count.
 */
#include "shape_test_nodes.hpp"

#include <QPainter>

#include "editor/core/model/shapes/path_painting.hpp"

namespace kelvane::model::test {

QPainterPath TestFill::to_painter_path_impl(FrameTime t) const
{
    path_computations++;
    return collected_path(t);
}

void TestFill::on_paint(QPainter* painter, FrameTime t, PaintMode, Modifier*) const
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(color.get());
    fill_path_in_parts(painter, to_painter_path(t));
}

math::bezier::MultiBezier TestModifier::process(FrameTime,
                                                const math::bezier::MultiBezier& shapes) const
{
    // One entry is added for each call, so the vector's length tells how often geometry was
    // processed.
    processed_sizes.push_back(shapes.size());
    math::bezier::MultiBezier moved = shapes;
    moved.transform(QTransform::fromTranslate(offset.x(), offset.y()));
    return moved;
}

} // namespace kelvane::model::test

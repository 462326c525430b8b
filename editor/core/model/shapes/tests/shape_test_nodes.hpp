#pragma once

#include <QColor>

#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/styles/styler.hpp"

/**
 * Small operators for the shape-tree tests and benchmark: a fill that paints the affected
 * geometry in one colour, over the real styler, and a modifier that moves geometry.
 */
namespace kelvane::model {

namespace test {

/// Paints the affected geometry in one colour, as a fill without brush or rule options.
class TestFill : public Styler
{
    Q_OBJECT
    KELVANE_OBJECT(TestFill)

public:
    explicit TestFill(Document* document, const QColor& paint = Qt::red) : Styler(document)
    {
        color.set(paint);
    }

    QString type_name_human() const override { return QStringLiteral("Test Fill"); }
    QIcon tree_icon() const override { return {}; }
    QRectF local_bounding_rect(FrameTime t) const override
    {
        return to_painter_path(t).boundingRect();
    }
    void add_shapes(FrameTime, math::bezier::MultiBezier&, const QTransform&) const override {}

    /// Collections made by painter-path computations, to check caching.
    mutable int path_computations = 0;

protected:
    bool paints_area_only() const override { return true; }
    QPainterPath to_painter_path_impl(FrameTime t) const override;
    void on_paint(QPainter* painter, FrameTime t, PaintMode mode,
                  Modifier* modifier) const override;
};

/// Moves geometry by an offset; with collected false each element is processed alone.
class TestModifier : public Modifier
{
    Q_OBJECT
    KELVANE_OBJECT(TestModifier)

public:
    explicit TestModifier(Document* document, QPointF offset = {}, bool collected = true)
        : Modifier(document), offset(offset), collected(collected)
    {}

    QString type_name_human() const override { return QStringLiteral("Test Modifier"); }
    QIcon tree_icon() const override { return {}; }

    math::bezier::MultiBezier process(FrameTime time,
                                      const math::bezier::MultiBezier& shapes) const override;
    bool process_collected() const override { return collected; }

    QPointF offset;
    bool collected;
    /// Curve counts of every process() call.
    mutable std::vector<int> processed_sizes;
};

} // namespace test
} // namespace kelvane::model

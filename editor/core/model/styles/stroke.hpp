#pragma once

#include <limits>

#include <QPen>

#include "editor/core/model/styles/styler.hpp"

namespace kelvane::model {

/// Draws the outline of the geometry it affects with a pen.
class Stroke : public Styler
{
    Q_OBJECT

public:
    enum Cap
    {
        ButtCap = Qt::FlatCap,
        RoundCap = Qt::RoundCap,
        SquareCap = Qt::SquareCap,
    };
    Q_ENUM(Cap)

    enum Join
    {
        MiterJoin = Qt::MiterJoin,
        RoundJoin = Qt::RoundJoin,
        BevelJoin = Qt::BevelJoin,
    };
    Q_ENUM(Join)

private:
    KELVANE_OBJECT(Stroke)
    KELVANE_ANIMATABLE(float, width, 1, {}, 0, std::numeric_limits<float>::max(), false)
    KELVANE_PROPERTY(Cap, cap, RoundCap, {}, {}, PropertyTraits::Visual)
    KELVANE_PROPERTY(Join, join, RoundJoin, {}, {}, PropertyTraits::Visual)
    KELVANE_PROPERTY(float, miter_limit, 0, {}, {}, PropertyTraits::Visual)

public:
    explicit Stroke(Document* document);

    void set_pen_style(const QPen& pen);
    void set_pen_style_undoable(const QPen& pen);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    bool paints_nothing(FrameTime t) const override;
    /// The bounds, widened by as far as a miter or a square cap reaches past half the width.
    std::optional<QRectF> painted_area(FrameTime t) const override;
    bool paints_within_area() const override { return true; }

protected:
    void on_paint(QPainter* painter, FrameTime t, PaintMode mode,
                  Modifier* modifier) const override;
    QPainterPath to_painter_path_impl(FrameTime t) const override;

private:
    /// How far the pen paints past the shapes' bounds: half its width, or as far as a miter
    /// or a square cap reaches past that.
    double painted_margin(FrameTime t) const;
    /// Fills the outlines of the pen along the shapes as they are made, false (with nothing
    /// painted) where the direct fill does not take them.
    bool fill_fed_outlines(QPainter* painter, FrameTime t, const QPen& pen, double scale) const;
};

} // namespace kelvane::model

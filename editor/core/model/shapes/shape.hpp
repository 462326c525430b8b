#pragma once

#include <array>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/rasterizer/still_outline.hpp"

namespace kelvane::model {

/**
 * Base of the elements with one outline of their own (paths, rectangles, ellipses, stars):
 * the outline at a frame as a Bezier, handed on as geometry and painter path, and the
 * conversion into an editable path with the same animation.
 */
class Shape : public ShapeElement
{
    Q_OBJECT

    KELVANE_PROPERTY(bool, reversed, false, {}, {}, PropertyTraits::Visual | PropertyTraits::Hidden)

public:
    using ShapeElement::ShapeElement;

    NodeKind node_kind() const override { return NodeKind::Shape; }

    /// The outline at time, already reversed when reversed is set.
    virtual math::bezier::Bezier to_bezier(FrameTime time) const = 0;
    /// The same written into out, over what it held: shapes that can reuse its memory do.
    virtual void to_bezier_into(FrameTime time, math::bezier::Bezier& out) const
    {
        out = to_bezier(time);
    }

    /// Four corners, each joined to the next and the last to the first by a straight side.
    using Corners = std::array<QPointF, 4>;
    /// Where the outline at time is just four such corners (a closed bezier of them with no
    /// handles, in its order), writes them into out: a fill takes them without the bezier.
    /// False for any other outline, and for kinds that do not tell.
    virtual bool corners_into(FrameTime, Corners&) const { return false; }

    /// Whether none of the properties the outline is made from has keyframes: the outline is
    /// then the same at every time. False for kinds that do not tell.
    virtual bool geometry_still() const { return false; }
    /// What is kept of the outline from one frame to the next while it is still; null while
    /// it changes with time (or where the memory for such outlines is spent).
    const StillOutline* still_outline() const
    {
        const std::uintptr_t word = still_.word();
        return word == StillOutlineSlot::changing ? nullptr : still_outline_checked(word);
    }
    /// The same for an outline the fill flattens, whose flattening is worth keeping; null for others.
    const StillOutline* flattened_still_outline() const
    {
        // Asked of every shape filled at every frame: one known to change or to have no
        // curves costs one load.
        const std::uintptr_t word = still_.word();
        if ( word & (StillOutlineSlot::changing | StillOutlineSlot::straight) )
            return nullptr;
        const StillOutline* still = still_outline_checked(word);
        return still && still->flattens() ? still : nullptr;
    }
    /// Makes what the outline keeps while still once, before frames are painted on workers,
    /// rather than by every worker that paints one of the first frames (each making its own,
    /// all but one thrown away).
    void prepare_painting() const override { still_outline(); }
    /// The bounds of the outline at time (to_bezier(time).bounding_box()).
    QRectF outline_bounds(FrameTime time) const;

    void add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                    const QTransform& transform) const override;
    std::unique_ptr<ShapeElement> to_path() const override;
    /// The same path made for target (null: belonging to no document), so that a reader such
    /// as an exporter converts the shape without touching the shape's own document.
    std::unique_ptr<ShapeElement> to_path(Document* target) const;

protected:
    QPainterPath to_painter_path_impl(FrameTime time) const override;
    /// Any change to the shape drops what was kept of its outline.
    void on_graphics_changed() override;

    /// The box of the given size centred on center: the extent of rectangles and ellipses.
    static QRectF centered_box(const QPointF& center, const QSizeF& size)
    {
        return QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
                      size.height());
    }

private:
    /// The outline the slot's word names, or the one made now where it names none, once the
    /// shape is seen to be still; null otherwise.
    const StillOutline* still_outline_checked(std::uintptr_t word) const;

    StillOutlineSlot still_;
};

} // namespace kelvane::model

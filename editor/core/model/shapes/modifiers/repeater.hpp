#pragma once

#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

/**
 * Draws the affected elements several times, each copy transformed once more by its own
 * transform and faded from a start to an end opacity.
 */
class Repeater : public StaticOverrides<Repeater, Modifier>
{
    Q_OBJECT
    KELVANE_OBJECT(Repeater)

    KELVANE_SUBOBJECT(kelvane::model::Transform, transform)
    KELVANE_ANIMATABLE(int, copies, 1)
    KELVANE_ANIMATABLE(float, start_opacity, 1.f, {}, 0.f, 1.f, false, PropertyTraits::Percent)
    KELVANE_ANIMATABLE(float, end_opacity, 1.f, {}, 0.f, 1.f, false, PropertyTraits::Percent)
    /// How many steps of the transform the first copy is already moved by.
    KELVANE_ANIMATABLE(float, offset, 0.f)

public:
    /**
     * The most copies drawn, processed or converted. A document may ask for any count;
     * beyond this one no more copies appear, so a hostile file cannot make drawing hang or
     * exhaust memory.
     */
    static constexpr int max_copies_drawn = 10000;

    explicit Repeater(Document* document);

    static QString static_type_name_human() { return tr("Repeater"); }
    static QIcon static_tree_icon() { return theme_icon(QStringLiteral("table")); }

    math::bezier::MultiBezier process(FrameTime t,
                                      const math::bezier::MultiBezier& in) const override;
    bool process_collected() const override { return true; }
    std::unique_ptr<ShapeElement> to_path() const override;

    /// The largest of the current value of copies and the values of its keyframes.
    int max_copies() const;
    /// The outline of one copy at t: what each copy repeats, the shapes it affects that show.
    math::bezier::MultiBezier one_copy(FrameTime t) const;

    /**
     * Where copy `step` (its index plus the offset) is drawn: moved step times the position,
     * turned step times the rotation and scaled by the step-th power of the scale, both about
     * the anchor point, as the players of Lottie and After Effects files draw repeaters.
     */
    QTransform copy_matrix(FrameTime t, double step) const;

    /// Copy `step`'s transform in the parts a group transform holds; it turns before it
    /// scales, so with a rotation and an uneven scale one group cannot hold it.
    struct CopyPlacement
    {
        QPointF anchor;
        QPointF position;
        double rotation = 0;
        QVector2D scale;
    };
    /// The parts of copy_matrix(t, step).
    CopyPlacement copy_placement(FrameTime t, double step) const;

protected:
    void on_paint(QPainter* painter, FrameTime t, PaintMode mode,
                  Modifier* modifier) const override;

private:
    int copies_at(FrameTime t) const;
    /// The affected elements in the order their list paints them.
    std::vector<ShapeElement*> painted_in_order() const;
};

} // namespace kelvane::model

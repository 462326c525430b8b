#pragma once

#include <utility>

#include <QMetaType>
#include <QObject>
#include <QPointF>

#include "editor/core/math/bezier/solver.hpp"

namespace kelvane::model {

/**
 * The easing from one keyframe to the next: a cubic Bezier in the unit square from (0,0) to
 * (1,1) mapping the time ratio within the span (x) to the interpolation factor (y), or a
 * step when hold is set.
 */
class KeyframeTransition
{
    Q_GADGET

public:
    enum Descriptive
    {
        Hold = 0,
        Linear = 1,
        Ease = 2,
        Fast = 3,
        Overshoot = 4,
        Custom = 5,
    };
    Q_ENUM(Descriptive)

    KeyframeTransition();
    KeyframeTransition(const QPointF& before, const QPointF& after, bool hold = false);
    explicit KeyframeTransition(Descriptive d);
    KeyframeTransition(Descriptive before, Descriptive after);

    QPointF before() const { return bezier_.points()[1]; }
    QPointF after() const { return bezier_.points()[2]; }
    bool hold() const { return hold_; }
    /// The factor is the time ratio itself: no hold, and both handles on the diagonal.
    bool straight() const { return !hold_ && linear_; }
    const math::bezier::CubicBezierSolver<QPointF>& bezier() const { return bezier_; }

    void set_before(const QPointF& before);
    void set_after(const QPointF& after);
    void set_handles(const QPointF& before, const QPointF& after);
    void set_hold(bool hold) { hold_ = hold; }
    void set_before_descriptive(Descriptive d);
    void set_after_descriptive(Descriptive d);

    Descriptive before_descriptive() const;
    Descriptive after_descriptive() const;

    /// Curve parameter at which the curve's x equals ratio (−1 when no root qualifies).
    double bezier_parameter(double ratio) const;
    /// Interpolation factor for a time ratio; not clamped inside the span.
    double lerp_factor(double ratio) const
    {
        // Handles on the diagonal make y equal x all along the curve: the factor is the ratio
        // itself, with no cubic to solve.
        if ( straight() )
            return straight_factor(ratio);
        return eased_factor(ratio);
    }
    /// The factor of a straight transition: the ratio, held to [0, 1] at the ends.
    static double straight_factor(double ratio)
    {
        if ( ratio <= 0 )
            return 0;
        if ( ratio >= 1 )
            return 1;
        return ratio;
    }
    /// The curve cut at parameter t, each half rescaled to the unit square.
    std::pair<KeyframeTransition, KeyframeTransition> split_t(double t) const;
    /// The curve cut where x equals ratio.
    std::pair<KeyframeTransition, KeyframeTransition> split(double ratio) const;

    /// The handles of a preset (Linear, Ease, Fast, Overshoot); false for the others.
    static bool preset_handles(Descriptive d, QPointF& before, QPointF& after);

    bool operator==(const KeyframeTransition& other) const
    {
        return hold_ == other.hold_ && before() == other.before() && after() == other.after();
    }

private:
    /// lerp_factor of a transition that holds or eases.
    double eased_factor(double ratio) const;
    /// The parameter t with x(t) = ratio chosen among the cubic's real roots.
    double root_parameter(double ratio) const;
    /// Refreshes the curve's coefficients and the linear flag after a handle moved.
    void rebuild();
    void set_handle(int index, const QPointF& p);
    /// Hold sets the hold flag; a preset puts its handle at index (1 before, 2 after) and
    /// clears the flag; Custom only clears it.
    void set_descriptive(int index, Descriptive d);

    math::bezier::CubicBezierSolver<QPointF> bezier_;
    bool hold_ = false;
    /// Both handles lie on the diagonal.
    bool linear_ = false;
};

} // namespace kelvane::model

Q_DECLARE_METATYPE(kelvane::model::KeyframeTransition)

/*
 * Maps a time ratio within a span to a value factor through a cubic curve from (0, 0) to (1, 1),
 * with x as time and y as progress. The two inner control points are the handles, set directly or
 * from presets, and a hold flag overrides the curve without erasing them. Evaluation first finds
 * the curve parameter whose x equals the ratio, then computes y there. Splitting cuts the curve at
 * a parameter and stretches both pieces back to the unit square. The polynomial coefficients and
 * the linear flag are derived from the points, so they must be rebuilt after each change to a
 * handle.
 */
#include "editor/core/model/animation/keyframe_transition.hpp"

#include <algorithm>
#include <cmath>

#include "editor/core/math/math.hpp"

namespace kelvane::model {

namespace {

const QPointF start_point(0, 0);
const QPointF end_point(1, 1);

double clamp_x(double x)
{
    if ( x > 1 )
        return 1;
    // Written as a negation so that NaN also becomes 0.
    if ( !(x > 0) )
        return 0;
    return x;
}

bool relative_equals_one(double r)
{
    // Relative tolerance of 1e-12, for parameters that rounding has moved just off 1.
    return std::abs(r - 1) * 1e12 <= std::min(std::abs(r), 1.0);
}

/// Rescales one coordinate of a split handle; a span of no height or width has no shape
/// to keep, so the handle then sits on the diagonal.
double rescale(double value, double offset, double span, double fallback)
{
    if ( std::abs(span) <= 1e-12 || !std::isfinite(span) )
        return fallback;
    // Example: a value of 0.75 in a piece that starts at 0.5 and spans 0.5 becomes 0.5.
    double result = (value - offset) / span;
    return std::isfinite(result) ? result : fallback;
}

} // namespace

KeyframeTransition::KeyframeTransition() : bezier_(start_point, start_point, end_point, end_point)
{
    rebuild();
}

KeyframeTransition::KeyframeTransition(const QPointF& before, const QPointF& after, bool hold)
    : bezier_(start_point, before, after, end_point), hold_(hold)
{
    rebuild();
}

void KeyframeTransition::rebuild()
{
    bezier_.rebuild_coeff();
    const auto& p = bezier_.points();
    // With both handles on the diagonal, x and y are the same polynomial, so progress equals time
    // wherever on the diagonal they sit. The comparison is exact, unlike the tolerance used for
    // naming a preset.
    linear_ = p[1].x() == p[1].y() && p[2].x() == p[2].y();
}

KeyframeTransition::KeyframeTransition(Descriptive d) : KeyframeTransition()
{
    // Hold and values without preset handles keep the default handles at the end points.
    QPointF before, after;
    if ( d == Hold )
    {
        hold_ = true;
    }
    else if ( preset_handles(d, before, after) )
    {
        bezier_.points()[1] = before;
        bezier_.points()[2] = after;
        rebuild();
    }
}

KeyframeTransition::KeyframeTransition(Descriptive before, Descriptive after) : KeyframeTransition()
{
    // Both calls write the one hold flag, so the second decides: Hold then Ease does not hold,
    // while Ease then Hold does.
    set_before_descriptive(before);
    set_after_descriptive(after);
}

bool KeyframeTransition::preset_handles(Descriptive d, QPointF& before, QPointF& after)
{
    // In each preset the second handle mirrors the first through the centre: (x, y) becomes (1 -
    // x, 1 - y). Without a preset the output points are left untouched.
    switch ( d )
    {
        case Linear:
            before = {1.0 / 3, 1.0 / 3};
            after = {2.0 / 3, 2.0 / 3};
            return true;
        case Ease:
            before = {1.0 / 3, 0};
            after = {2.0 / 3, 1};
            return true;
        case Fast:
            before = {1.0 / 6, 1.0 / 3};
            after = {5.0 / 6, 2.0 / 3};
            return true;
        case Overshoot:
            // The negative y makes the curve dip below 0 at first, and its mirror makes it pass 1
            // before settling.
            before = {2.0 / 3, -1.0 / 3};
            after = {1.0 / 3, 4.0 / 3};
            return true;
        default:
            return false;
    }
}

void KeyframeTransition::set_handle(int index, const QPointF& p)
{
    // Keeping x in 0..1 stops the curve from running backwards in time. y stays free so that
    // easing can overshoot. The caller must rebuild afterwards.
    bezier_.points()[index] = QPointF(clamp_x(p.x()), p.y());
}

void KeyframeTransition::set_before(const QPointF& before)
{
    set_handle(1, before);
    rebuild();
}

void KeyframeTransition::set_after(const QPointF& after)
{
    set_handle(2, after);
    rebuild();
}

void KeyframeTransition::set_handles(const QPointF& before, const QPointF& after)
{
    set_handle(1, before);
    set_handle(2, after);
    rebuild();
}

void KeyframeTransition::set_descriptive(int index, Descriptive d)
{
    QPointF before, after;
    if ( d == Hold )
    {
        // The handles survive a hold, so choosing Custom later brings the earlier curve back. The
        // flag covers the whole span, whichever side is being set.
        hold_ = true;
    }
    else if ( preset_handles(d, before, after) )
    {
        bezier_.points()[index] = index == 1 ? before : after;
        rebuild();
        hold_ = false;
    }
    else if ( d == Custom )
    {
        hold_ = false;
    }
}

void KeyframeTransition::set_before_descriptive(Descriptive d)
{
    set_descriptive(1, d);
}

void KeyframeTransition::set_after_descriptive(Descriptive d)
{
    set_descriptive(2, d);
}

KeyframeTransition::Descriptive KeyframeTransition::before_descriptive() const
{
    if ( hold_ )
        return Hold;
    QPointF p = before();
    // Tested first so that a handle at (0, 0) counts as Linear and not as Ease.
    if ( std::abs(p.x() - p.y()) <= 1e-12 )
        return Linear;
    if ( p.y() == 0 )
        return Ease;
    if ( p.y() < 0 )
        return Overshoot;
    if ( p.x() < p.y() )
        return Fast;
    // Left over are handles below the diagonal with a positive y, such as (0.5, 0.2).
    return Custom;
}

KeyframeTransition::Descriptive KeyframeTransition::after_descriptive() const
{
    if ( hold_ )
        return Hold;
    // Mirror image of the tests for the first handle: y is compared with 1, and Fast lies below
    // the diagonal.
    QPointF p = after();
    if ( std::abs(p.x() - p.y()) <= 1e-12 )
        return Linear;
    if ( p.y() == 1 )
        return Ease;
    if ( p.y() > 1 )
        return Overshoot;
    if ( p.x() > p.y() )
        return Fast;
    return Custom;
}

double KeyframeTransition::root_parameter(double ratio) const
{
    const auto& a = bezier_.a();
    const auto& b = bezier_.b();
    const auto& c = bezier_.c();
    const auto& d = bezier_.d();
    // Subtracting the ratio from the constant term turns x(t) = ratio into a search for roots.
    // Roots a rounding error outside 0..1 are moved to the nearest end.
    for ( double r : math::cubic_roots(a.x(), b.x(), c.x(), d.x() - ratio) )
    {
        if ( r >= 0 && r <= 1 )
            return r;
        if ( r > 1 && relative_equals_one(r) )
            return 1;
        if ( r < 0 && r >= -1e-12 )
            return 0;
    }

    // x runs continuously from 0 to 1, so a parameter exists for every ratio inside the
    // span; when rounding made the roots miss [0, 1] it is found by bisection instead of
    // handing on a parameter that lies off the curve.
    if ( !(ratio > 0 && ratio < 1) )
        return -1;
    double low = 0, high = 1;
    for ( int i = 0; i < 60; i++ )
    {
        double mid = (low + high) / 2;
        // The wanted parameter stays between low and high; 60 halvings narrow the gap to 2^-60.
        if ( bezier_.solve(mid).x() < ratio )
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

double KeyframeTransition::bezier_parameter(double ratio) const
{
    // A held span stays at parameter 0 even for a ratio of 1 or more, because this test comes
    // first.
    if ( ratio <= 0 || hold_ )
        return 0;
    if ( ratio >= 1 )
        return 1;
    return root_parameter(ratio);
}

double KeyframeTransition::eased_factor(double ratio) const
{
    if ( hold_ )
    {
        if ( ratio >= 1 )
            return 1;
        float f = float(ratio);
        // A ratio within about 0.00001 of the end counts as arrived: 0.999995 gives 1, while 0.999
        // still gives 0.
        return std::abs(f - 1.f) * 100000.f <= std::min(std::abs(f), 1.f) ? 1 : 0;
    }

    if ( linear_ || ratio <= 0 || ratio >= 1 )
        return straight_factor(ratio);

    double t = root_parameter(ratio);
    const auto& a = bezier_.a();
    const auto& b = bezier_.b();
    const auto& c = bezier_.c();
    const auto& d = bezier_.d();
    // Evaluates y at the parameter found. For Ease, x(t) equals t, so a ratio of 0.25 gives 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625.
    return ((a.y() * t + b.y()) * t + c.y()) * t + d.y();
}

std::pair<KeyframeTransition, KeyframeTransition> KeyframeTransition::split_t(double t) const
{
    if ( hold_ )
    {
        KeyframeTransition held;
        held.hold_ = true;
        return {held, held};
    }

    // A cut at an end leaves one piece empty; it gets the default transition and the other piece
    // keeps the whole curve.
    if ( std::abs(t) <= 1e-12 )
        return {KeyframeTransition(), *this};

    if ( relative_equals_one(t) )
        return {*this, KeyframeTransition()};

    const auto& p = bezier_.points();
    QPointF e = bezier_.solve(t);
    QPointF q01, q012, q123, q23;
    if ( p[1] == p[0] && p[2] == p[3] )
    {
        q01 = p[0];
        q012 = q123 = math::lerp(p[0], p[3], t);
        q23 = p[3];
    }
    else
    {
        // De Casteljau's construction: q01 and q012 are the handles of the first piece, q123 and
        // q23 those of the second, and both meet at e.
        q01 = math::lerp(p[0], p[1], t);
        QPointF q12 = math::lerp(p[1], p[2], t);
        q23 = math::lerp(p[2], p[3], t);
        q012 = math::lerp(q01, q12, t);
        q123 = math::lerp(q12, q23, t);
    }

    // Each piece is stretched to the unit square, the first from 0..e and the second from e..1.
    // Ease cut at t = 0.5 meets at (0.5, 0.5): the first piece gets (1/3, 0) and (2/3, 0.5), the
    // second (1/3, 0.5) and (2/3, 1).
    KeyframeTransition first(
        QPointF(rescale(q01.x(), 0, e.x(), 0), rescale(q01.y(), 0, e.y(), 0)),
        QPointF(rescale(q012.x(), 0, e.x(), 1), rescale(q012.y(), 0, e.y(), 1)));
    KeyframeTransition second(
        QPointF(rescale(q123.x(), e.x(), 1 - e.x(), 0), rescale(q123.y(), e.y(), 1 - e.y(), 0)),
        QPointF(rescale(q23.x(), e.x(), 1 - e.x(), 1), rescale(q23.y(), e.y(), 1 - e.y(), 1)));
    return {first, second};
}

std::pair<KeyframeTransition, KeyframeTransition> KeyframeTransition::split(double ratio) const
{
    // Takes a time ratio, whereas split_t expects a curve parameter; the two differ unless x(t)
    // equals t.
    return split_t(root_parameter(ratio));
}

} // namespace kelvane::model

namespace {

/// Signals carry transitions and their presets, and widgets and scripts show the names.
[[maybe_unused]] const bool registered =
    (qRegisterMetaType<kelvane::model::KeyframeTransition>("kelvane::model::KeyframeTransition"),
     qRegisterMetaType<kelvane::model::KeyframeTransition::Descriptive>(
         "kelvane::model::KeyframeTransition::Descriptive"),
     true);

} // namespace

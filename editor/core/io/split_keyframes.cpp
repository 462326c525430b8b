/*
 * Cuts eased segments of an animated property where the easing overshoots, working on clones so
 * the property stays as it was. The main loop carries one pending keyframe, asks the root finder
 * for cut parameters on its transition, and emits it whole or in pieces before moving on.
 */
#include "editor/core/io/split_keyframes.hpp"

#include <algorithm>
#include <cmath>

namespace kelvane::io {

namespace {

std::unique_ptr<model::KeyframeBase> copy_keyframe(const model::KeyframeBase* keyframe)
{
    auto copy = keyframe->do_clone();
    copy->set_transition(keyframe->transition());
    return copy;
}

/// Keeps a root inside [0, 1], snapping values within rounding of an end; NaN when dropped.
double normalise_root(double x)
{
    // The divisions that produce roots can give infinity or NaN when the denominator is zero, and
    // those are dropped here.
    if ( !std::isfinite(x) )
        return NAN;
    if ( x >= 0 && x <= 1 )
        return x;
    if ( x >= -1e-12 && x < 0 )
        return 0;
    if ( std::abs(x - 1) * 1e12 <= std::min(std::abs(x), 1.0) )
        return 1;
    return NAN;
}

} // namespace

std::vector<double> detail::overshoot_split_points(const model::KeyframeTransition& transition)
{
    const auto& bezier = transition.bezier();
    const double a = bezier.a().y(), b = bezier.b().y(), c = bezier.c().y(), d = bezier.d().y();
    const double y0 = bezier.points()[0].y(), y3 = bezier.points()[3].y();
    auto y = [&](double t) { return ((a * t + b) * t + c) * t + d; };

    // Coefficients of the derivative, whose roots are the turning points. With a = -5, b = 6, c =
    // d = 0 the roots are 0 and 0.8; y(0.8) is 1.28, so only 0.8 is returned.
    const double q = 3 * a, r = 2 * b, s = c;
    const double disc = r * r - 4 * q * s;
    std::vector<double> roots;
    if ( disc >= 0 )
    {
        // The quadratic formula would divide by almost zero here, so the derivative is solved as a
        // line.
        if ( q >= -1e-12 && q <= 1e-12 )
        {
            roots.push_back(-s / r);
        }
        else
        {
            double sq = std::sqrt(disc);
            roots.push_back((sq - r) / (2 * q));
            if ( disc != 0 )
                roots.push_back((-r - sq) / (2 * q));
        }
    }

    std::vector<double> kept;
    for ( double root : roots )
    {
        double x = normalise_root(root);
        if ( !std::isnan(x) )
            kept.push_back(x);
    }

    // An end not replaced by a root stays at 0 or 1, which keeps lo <= hi and the result
    // ascending.
    double lo = 0, hi = 1;
    if ( kept.size() >= 2 )
    {
        lo = std::min(kept[0], kept[1]);
        hi = std::max(kept[0], kept[1]);
    }
    else if ( kept.size() == 1 )
    {
        double x = kept[0];
        double yx = y(x);
        if ( (yx < y0 && yx <= y3) || (yx > y0 && y0 <= y3) )
            hi = x;
        else
            lo = x;
    }

    std::vector<double> splits;
    double ylo = y(lo), yhi = y(hi);
    if ( ylo < 0 || ylo > 1 )
        splits.push_back(lo);
    if ( yhi < 0 || yhi > 1 )
        splits.push_back(hi);
    return splits;
}

std::vector<std::unique_ptr<model::KeyframeBase>> split_keyframes(model::AnimatableBase* property)
{
    std::vector<std::unique_ptr<model::KeyframeBase>> result;
    // A null property gives an empty result, just as one without keyframes does.
    if ( !property || property->keyframe_count() == 0 )
        return result;

    std::unique_ptr<model::KeyframeBase> previous = copy_keyframe(property->keyframe(0));
    for ( int i = 1; i < property->keyframe_count(); i++ )
    {
        const model::KeyframeBase* next = property->keyframe(i);
        std::vector<double> splits;
        if ( !previous->transition().hold() )
            splits = detail::overshoot_split_points(previous->transition());
        if ( splits.empty() )
        {
            result.push_back(std::move(previous));
            previous = copy_keyframe(next);
            continue;
        }
        auto pieces = previous->split(next, splits);
        for ( std::size_t j = 0; j + 1 < pieces.size(); j++ )
            result.push_back(std::move(pieces[j]));
        // The last piece takes the place of next, so its transition is the one tested in the
        // following round.
        previous = std::move(pieces.back());
    }
    // The loop emits a keyframe only once its successor is handled, so the final one, or a lone
    // one, is still pending.
    result.push_back(std::move(previous));
    return result;
}

} // namespace kelvane::io

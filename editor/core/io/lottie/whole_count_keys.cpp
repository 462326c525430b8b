#include "editor/core/io/lottie/whole_count_keys.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "editor/core/math/math.hpp"
#include "editor/core/model/animation/keyframe.hpp"

namespace kelvane::io::lottie::detail {

namespace {

/// Cuts beyond this many over the whole property leave the spans after them uncut, so that
/// a file of wild counts cannot make keys without end.
constexpr std::size_t cut_budget = std::size_t(1) << 16;

/// Where a span is cut: the curve parameter and the whole count keyed there.
struct Cut
{
    double parameter;
    int count;
};

int whole_part(double value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return int(std::clamp(std::floor(value), low, high));
}

/// Whether a curve parameter lies inside a span, clear of its ends.
bool inside(double parameter)
{
    return parameter > 1e-9 && parameter < 1 - 1e-9;
}

/// The cuts of the span from start to end along transition, in the order of the curve.
std::vector<Cut> span_cuts(const model::KeyframeTransition& transition, double start, double end,
                           int largest)
{
    const auto& bezier = transition.bezier();
    const double delta = end - start;
    const double a = bezier.a().y() * delta, b = bezier.b().y() * delta,
                 c = bezier.c().y() * delta, d = bezier.d().y() * delta + start;
    const auto value = [&](double t) { return ((a * t + b) * t + c) * t + d; };

    std::vector<Cut> cuts;
    double low = std::min(start, end), high = std::max(start, end);
    for ( double turn : math::quadratic_roots(3 * a, 2 * b, c) )
        if ( inside(turn) )
        {
            const double turned = value(turn);
            cuts.push_back({turn, whole_part(turned)});
            low = std::min(low, turned);
            high = std::max(high, turned);
        }
    // Counts below 1 draw nothing and those above largest draw largest: passing whole numbers
    // out there changes no drawing.
    const double first = std::max(std::ceil(low), 0.);
    const double last = std::min(std::floor(high), double(largest) + 1);
    for ( double level = first; level <= last; level++ )
        for ( double t : math::cubic_roots(a, b, c, d - level) )
            if ( inside(t) )
                cuts.push_back({t, int(level)});
    std::sort(cuts.begin(), cuts.end(),
              [](const Cut& x, const Cut& y) { return x.parameter < y.parameter; });
    // A turn that touches a whole number is cut once, keyed by that number.
    std::vector<Cut> merged;
    for ( const Cut& cut : cuts )
    {
        if ( !merged.empty() && cut.parameter - merged.back().parameter <= 1e-9 )
            merged.back().count = std::max(merged.back().count, cut.count);
        else
            merged.push_back(cut);
    }
    return merged;
}

void add_key(model::AnimatableBase& whole, const model::KeyframeBase& key, int count)
{
    if ( model::KeyframeBase* added = whole.set_keyframe(key.time(), count) )
        added->set_transition(key.transition());
}

} // namespace

void whole_count_keys(const model::AnimatableBase& counts, model::AnimatableBase& whole,
                      int largest)
{
    whole.clear_keyframes();
    const int keys = counts.keyframe_count();
    std::size_t budget = cut_budget;
    for ( int i = 0; i + 1 < keys; i++ )
    {
        const model::KeyframeBase* key = counts.keyframe(i);
        const double start = key->value().toDouble();
        const double end = counts.keyframe(i + 1)->value().toDouble();
        std::vector<Cut> cuts;
        if ( !key->transition().hold() && start != end && std::isfinite(start) &&
             std::isfinite(end) )
            cuts = span_cuts(key->transition(), start, end, largest);
        if ( cuts.size() > budget )
            cuts.clear();
        budget -= cuts.size();

        std::vector<double> parameters;
        for ( const Cut& cut : cuts )
            parameters.push_back(cut.parameter);
        const auto pieces = key->split(counts.keyframe(i + 1), parameters);
        add_key(whole, *pieces.front(), whole_part(start));
        for ( std::size_t j = 0; j < cuts.size() && j + 1 < pieces.size(); j++ )
            add_key(whole, *pieces[j + 1], cuts[j].count);
    }
    if ( keys > 0 )
    {
        const model::KeyframeBase* key = counts.keyframe(keys - 1);
        add_key(whole, *key, whole_part(key->value().toDouble()));
    }
}

} // namespace kelvane::io::lottie::detail

// The keyframes of one animated attribute over the whole document: every animation of the
// attribute repeats, freezes or lets go in turn, and where none is in effect the element
// shows its own value.
#include <QCoreApplication>

#include "editor/core/io/svg/animate_parser.hpp"

namespace kelvane::io::svg::detail {

namespace {

using io::detail::PropertyKeyframe;
using io::detail::ValueVariant;
using model::KeyframeTransition;

// A jump (the start of a repeat, a value let go) is drawn as a hold this many frames before.
constexpr double jump_lead = 0.01;
// More keyframes than this for one attribute are not worth the memory: the rest holds.
constexpr std::size_t max_keyframes = 100000;
constexpr double epsilon = 1e-9;

KeyframeTransition hold()
{
    return KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true);
}

bool same_value(const ValueVariant& a, const ValueVariant& b)
{
    if ( a.type() != b.type() )
        return false;
    switch ( a.type() )
    {
        case ValueVariant::Vector:
        {
            if ( a.vector().size() != b.vector().size() )
                return false;
            for ( std::size_t i = 0; i < a.vector().size(); i++ )
                if ( std::abs(a.vector()[i] - b.vector()[i]) > 1e-9 )
                    return false;
            return true;
        }
        case ValueVariant::String:
            return a.string() == b.string();
        case ValueVariant::Color:
            return a.color() == b.color();
        case ValueVariant::Bezier:
            return false;
    }
    return false;
}

/// Where an animation is in effect: while active, or frozen after it.
struct Span
{
    double from;
    double to;
    int source;
    std::size_t interval;
    bool frozen;
};

/// Collects keyframes, turning the end of one stretch and the start of the next into a jump.
class Emitter
{
public:
    Emitter(std::vector<PropertyKeyframe>& out, std::vector<math::bezier::Point>* points)
        : out_(out), points_(points)
    {}

    bool full() const { return out_.size() >= max_keyframes; }

    void start(double time, const ValueVariant& value, const KeyframeTransition& transition,
               bool base = false, const math::bezier::Point* point = nullptr)
    {
        if ( pending_ )
        {
            const Pending pending = *pending_;
            pending_.reset();
            // The value a base keyframe holds may not be the one the element shows.
            if ( base || !same_value(pending.value, value) )
            {
                if ( pending.time - jump_lead > out_.back().time + epsilon )
                    push(pending.time - jump_lead, pending.value, hold(), false,
                         pending.point ? &*pending.point : nullptr);
                else
                    out_.back().transition = hold();
            }
        }
        if ( !out_.empty() && out_.back().time >= time - epsilon )
        {
            const PropertyKeyframe reached = out_.back();
            out_.pop_back();
            std::optional<math::bezier::Point> reached_point;
            if ( points_ )
            {
                reached_point = points_->back();
                points_->pop_back();
            }
            if ( !base && !same_value(reached.value, value) )
                hold_until(reached, reached_point ? &*reached_point : nullptr);
        }
        push(time, value, transition, base, point);
    }

    /// The value a stretch reaches at its end, where the next one may jump from, with the
    /// point of the motion path it reaches there, if any.
    void finish(double time, const ValueVariant& value, const math::bezier::Point* point = nullptr)
    {
        if ( out_.empty() )
            return;
        if ( same_value(out_.back().value, value) )
        {
            out_.back().transition = hold();
            return;
        }
        pending_ = Pending{time, value, {}};
        if ( point )
            pending_->point = *point;
    }

    void close()
    {
        if ( pending_ )
            push(pending_->time, pending_->value, hold(), false,
                 pending_->point ? &*pending_->point : nullptr);
        pending_.reset();
    }

private:
    /// A value reached at the instant the next one starts is a jump: the way to it holds
    /// until then.
    void hold_until(const PropertyKeyframe& reached, const math::bezier::Point* point)
    {
        if ( out_.empty() )
            return;
        if ( same_value(out_.back().value, reached.value) )
            out_.back().transition = hold();
        else if ( reached.time - jump_lead > out_.back().time + epsilon )
            push(reached.time - jump_lead, reached.value, hold(), false, point);
    }

    struct Pending
    {
        double time;
        ValueVariant value;
        /// The point of a motion path reached, which keeps the way into it curved.
        std::optional<math::bezier::Point> point;
    };

    void push(double time, const ValueVariant& value, const KeyframeTransition& transition,
              bool base, const math::bezier::Point* point)
    {
        out_.push_back({time, value, transition, base});
        if ( !points_ )
            return;
        math::bezier::Point corner{QPointF()};
        if ( point )
            corner = *point;
        else if ( value.type() == ValueVariant::Vector && value.vector().size() >= 2 )
            corner = math::bezier::Point(QPointF(value.vector()[0], value.vector()[1]));
        points_->push_back(corner);
    }

    std::vector<PropertyKeyframe>& out_;
    std::vector<math::bezier::Point>* points_;
    std::optional<Pending> pending_;
};

struct Sampler
{
    const AnimationCurve& curve;

    std::size_t segment(double u) const
    {
        std::size_t j = 0;
        while ( j + 1 < curve.times.size() && curve.times[j + 1] <= u )
            j++;
        return j;
    }

    ValueVariant value_at(double u) const
    {
        const std::size_t j = segment(u);
        if ( j + 1 >= curve.values.size() )
            return curve.values.back();
        if ( u < curve.times[j] )
            return curve.values[j];
        const double span = curve.times[j + 1] - curve.times[j];
        const double ratio = span > 0 ? (u - curve.times[j]) / span : 1;
        return curve.values[j].lerp(curve.values[j + 1], curve.transitions[j].lerp_factor(ratio));
    }

    /// The easing of segment j from a to b, both inside it.
    KeyframeTransition part(std::size_t j, double a, double b) const
    {
        if ( j + 1 >= curve.values.size() )
            return hold();
        const KeyframeTransition& whole = curve.transitions[j];
        const double span = curve.times[j + 1] - curve.times[j];
        if ( whole.hold() || span <= 0 )
            return whole;
        const double r0 = std::clamp((a - curve.times[j]) / span, 0.0, 1.0);
        const double r1 = std::clamp((b - curve.times[j]) / span, 0.0, 1.0);
        if ( r0 <= epsilon && r1 >= 1 - epsilon )
            return whole;
        KeyframeTransition rest = r0 > epsilon ? whole.split(r0).second : whole;
        const double r = (r1 - r0) / (1 - r0);
        return r < 1 - epsilon && r > epsilon ? rest.split(r).first : rest;
    }
};

/// One repeat of an animation from u0 to u1 of its simple duration, which starts at origin (s).
/// The value the curve comes to at u from before it, where the sampler gives the value after
/// a jump there: the first of two knots at u, or the value held up to a knot.
ValueVariant value_reached(const Sampler& sampler, double u)
{
    const AnimationCurve& curve = sampler.curve;
    for ( std::size_t m = 1; m < curve.times.size(); m++ )
        if ( std::abs(curve.times[m] - u) < epsilon )
            return curve.transitions[m - 1].hold() ? curve.values[m - 1] : curve.values[m];
    return sampler.value_at(u);
}

/// The point of the motion path that value_reached comes to, when u is at one of its knots.
const math::bezier::Point* point_reached(const Sampler& sampler, double u)
{
    const AnimationCurve& curve = sampler.curve;
    if ( curve.points.empty() )
        return nullptr;
    for ( std::size_t m = 1; m < curve.times.size(); m++ )
        if ( std::abs(curve.times[m] - u) < epsilon )
            return curve.transitions[m - 1].hold() ? &curve.points[m - 1] : &curve.points[m];
    return nullptr;
}

void emit_iteration(const Sampler& sampler, double u0, double u1, double origin, double duration,
                    double fps, Emitter& emitter)
{
    const AnimationCurve& curve = sampler.curve;
    auto frame = [&](double u) { return (origin + u * duration) * fps; };
    const std::size_t first = sampler.segment(u0);
    const bool at_knot = std::abs(curve.times[first] - u0) < epsilon;
    const std::size_t next = first + 1;
    emitter.start(
        frame(u0), sampler.value_at(u0),
        sampler.part(first, u0, next < curve.times.size() ? std::min(curve.times[next], u1) : u1),
        false, at_knot && !curve.points.empty() ? &curve.points[first] : nullptr);
    for ( std::size_t m = next;
          m < curve.times.size() && curve.times[m] < u1 - epsilon && !emitter.full(); m++ )
    {
        if ( curve.times[m] <= u0 + epsilon )
            continue;
        const double to = m + 1 < curve.times.size() ? std::min(curve.times[m + 1], u1) : u1;
        emitter.start(frame(curve.times[m]), curve.values[m], sampler.part(m, curve.times[m], to),
                      false, curve.points.empty() ? nullptr : &curve.points[m]);
    }
    emitter.finish(frame(u1), value_reached(sampler, u1), point_reached(sampler, u1));
}

} // namespace

ValueVariant AnimateParser::base_value(const QString& key, const QDomElement& element,
                                       bool transform) const
{
    if ( transform || key == QLatin1String("motion") )
        return key == QLatin1String("scale") ? ValueVariant(std::vector<double>{1, 1})
                                             : ValueVariant(std::vector<double>{0, 0});
    if ( element.hasAttribute(key) )
        return parse_value(element.attribute(key), value_type(key));
    switch ( value_type(key) )
    {
        case ValueVariant::String:
            return QStringLiteral("inline");
        case ValueVariant::Color:
            return QColor(0, 0, 0);
        case ValueVariant::Bezier:
            return math::bezier::MultiBezier();
        case ValueVariant::Vector:
            break;
    }
    return std::vector<double>{0};
}

void AnimateParser::parse_animate(const QString& key, const std::vector<QDomElement>& animations,
                                  AnimatedProperties& props, bool transform) const
{
    io::detail::AnimatedProperty& target = props.properties[key];
    const bool motion = key == QLatin1String("motion");
    struct Source
    {
        const SmilTiming::Animation* timing;
        AnimationCurve curve;
    };
    std::vector<Source> sources;
    for ( const QDomElement& animation : animations )
    {
        const SmilTiming::Animation* timing = timing_of(animation);
        quiet_ = motion && read_before(animation);
        if ( !timing || !timing->accepted() )
        {
            warning(QCoreApplication::translate("SvgParser", "Invalid timings in `animate`"));
            continue;
        }
        // The range counts an animation whose values turn out unusable.
        widen(0, timing_.length() * fps);
        if ( auto curve = parse_curve(animation, target, motion, transform) )
            sources.push_back({timing, std::move(*curve)});
    }
    quiet_ = false;
    if ( sources.empty() )
        return;

    const double length = timing_.length();
    std::vector<Span> spans;
    for ( std::size_t s = 0; s < sources.size(); s++ )
    {
        const auto& intervals = sources[s].timing->intervals;
        for ( std::size_t i = 0; i < intervals.size(); i++ )
        {
            const double frozen_until =
                i + 1 < intervals.size() ? intervals[i + 1].begin : SmilTiming::indefinite;
            spans.push_back({intervals[i].begin, intervals[i].end, int(s), i, false});
            if ( sources[s].timing->freeze && intervals[i].end < frozen_until )
                spans.push_back({intervals[i].end, frozen_until, int(s), i, true});
        }
    }
    std::vector<double> cuts{0, length};
    for ( const Span& span : spans )
        for ( double at : {span.from, span.to} )
            if ( at > 0 && at < length )
                cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    // Times that differ by rounding alone (0.8 + 0.4 against 1.2) are one.
    cuts.erase(
        std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a < epsilon; }),
        cuts.end());

    // Of the animations in effect, the one that began last is on top; document order breaks
    // ties. Asked at later and later times, so only the spans in effect are looked at.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::size_t next_span = 0;
    std::vector<const Span*> in_effect;
    auto winner = [&](double at) -> const Span* {
        for ( ; next_span < spans.size() && spans[next_span].from <= at; next_span++ )
            in_effect.push_back(&spans[next_span]);
        std::erase_if(in_effect, [at](const Span* span) { return span->to <= at; });
        const Span* best = nullptr;
        double best_begin = 0;
        for ( const Span* span : in_effect )
        {
            const double begin = sources[span->source].timing->intervals[span->interval].begin;
            if ( !best || begin > best_begin ||
                 (begin == best_begin && span->source > best->source) )
            {
                best = span;
                best_begin = begin;
            }
        }
        return best;
    };

    std::vector<math::bezier::Point> points;
    Emitter emitter(target.keyframes, motion ? &points : nullptr);
    const ValueVariant base = base_value(key, props.element, transform);
    for ( std::size_t c = 0; c + 1 < cuts.size() && !emitter.full(); c++ )
    {
        // Asked in the middle of a stretch, rounding at its ends does not matter.
        auto middle = [&](std::size_t at) { return (cuts[at] + cuts[at + 1]) / 2; };
        const double from = cuts[c];
        const Span* span = winner(middle(c));
        // Stretches with the same animation on top are one.
        while ( c + 2 < cuts.size() && winner(middle(c + 1)) == span )
            c++;
        const double to = cuts[c + 1];
        if ( !span )
        {
            emitter.start(from * fps, base, hold(), true);
            continue;
        }
        const Source& source = sources[span->source];
        const SmilTiming::Interval& interval = source.timing->intervals[span->interval];
        const double duration = source.timing->simple_duration(interval);
        const Sampler sampler{source.curve};
        if ( span->frozen )
        {
            const double active = interval.end - interval.begin;
            const double iterations = active / duration;
            const double rest = iterations - std::floor(iterations + epsilon);
            const double at = rest > epsilon ? rest : 1;
            emitter.start(from * fps, sampler.value_at(at), hold(), false,
                          point_reached(sampler, at));
            continue;
        }
        for ( double k = std::floor((from - interval.begin) / duration + epsilon); !emitter.full();
              k++ )
        {
            const double origin = interval.begin + k * duration;
            const double a = std::max(from, origin);
            const double b = std::min(to, origin + duration);
            if ( a >= to - epsilon )
                break;
            if ( b - a > epsilon )
                emit_iteration(sampler, (a - origin) / duration, (b - origin) / duration, origin,
                               duration, fps, emitter);
        }
    }
    emitter.close();
    if ( motion )
        target.motion =
            math::bezier::Bezier(QList<math::bezier::Point>(points.begin(), points.end()));
}

} // namespace kelvane::io::svg::detail

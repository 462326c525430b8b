/*
 * Turns the timing attributes of animation elements into lists of active intervals, and from those
 * derives how long the document lasts. resolve() drives it: it fills animations_ and ids_ from the
 * elements, links every begin or end reference to its source, then runs simulate() and
 * compute_length() in that order. simulate() takes begin and end instances from a queue in time
 * order, and each interval it adds may queue instances for the animations waiting on it. The
 * length is then taken from the finished intervals, and find() hands out the result by the
 * element's timing attributes.
 */
#include "editor/core/io/svg/smil_timing.hpp"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>

#include <QRegularExpression>

namespace kelvane::io::svg::detail {

namespace {

// How far ahead intervals are worked out, and how many instance times that may take: a chain
// of animations that wait on each other runs forever, so the walk stops somewhere.
constexpr double horizon = 1e6;
// Instances that are dropped count as well, since the counter goes up on every turn of the loop.
constexpr int max_events = 200000;
// Looping documents last a whole common period when it is no longer than this.
constexpr double max_common_period = 60;

bool is_animation(const QDomElement& element)
{
    const QString tag = element.tagName();
    return tag == QLatin1String("animate") || tag == QLatin1String("animateTransform") ||
           tag == QLatin1String("animateMotion") || tag == QLatin1String("animateColor");
}

// Walks depth first in document order, which resolve() needs so that the first element of a
// repeated id wins.
void collect(const QDomElement& element, std::vector<QDomElement>& out)
{
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
    {
        if ( is_animation(child) )
            out.push_back(child);
        collect(child, out);
    }
}

// Takes no sign, so a result is never negative; parse_offset() strips the sign beforehand.
// "1.5min" gives 90, "250ms" 0.25, a bare "3" 3 seconds and "01:02:03.5" 3723.5. Without an hour
// part the first capture is empty and counts as 0.
std::optional<double> parse_clock(const QString& text)
{
    static const QRegularExpression full(
        QStringLiteral("^(?:([0-9]+):)?([0-9]{2}):([0-9]{2}(?:\\.[0-9]+)?)$"));
    static const QRegularExpression count(
        QStringLiteral("^([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(h|min|s|ms)?$"));
    const QString trimmed = text.trimmed();
    auto match = count.match(trimmed);
    if ( match.hasMatch() )
    {
        const QString unit = match.captured(2);
        const double factor = unit == QLatin1String("h")     ? 3600
                              : unit == QLatin1String("min") ? 60
                              : unit == QLatin1String("ms")  ? 0.001
                                                             : 1;
        return match.captured(1).toDouble() * factor;
    }
    match = full.match(trimmed);
    if ( match.hasMatch() )
        return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
               match.captured(3).toDouble();
    return {};
}

/// The shortest step after which the sequence of begins repeats, 0 when it does not.
double repeating_step(const std::vector<double>& begins)
{
    const std::size_t n = begins.size();
    // Tries groups of m begins, smallest first, and needs more than two groups as evidence. For 0,
    // 1, 5, 6, 10, 11 a group of one fails (11 - 10 is 1, but 10 - 6 is 4), while a group of two
    // gives 11 - 6 = 5 all the way down.
    for ( std::size_t m = 1; m <= 8 && m * 2 < n; m++ )
    {
        const double step = begins[n - 1] - begins[n - 1 - m];
        bool same = step > 0;
        // Only the last 16 begins are compared, so an irregular start does not hide a later
        // rhythm. Adding 16 to i instead of subtracting it from n keeps the unsigned value from
        // wrapping on short lists.
        for ( std::size_t i = n - 1; same && i >= m && i + 16 >= n; i-- )
            same = std::abs(begins[i] - begins[i - m] - step) < 1e-6;
        if ( same )
            return step;
    }
    return 0;
}

/**
 * What the intervals of an animation follow from: animations alike in these play alike, so a
 * copy of an element made while reading (a clip or a reference drawn again) finds its timing.
 */
QString timing_key(const QDomElement& element)
{
    QString key;
    for ( const char* name :
          {"begin", "end", "dur", "repeatCount", "repeatDur", "fill", "restart"} )
    {
        const QString attribute = QString::fromLatin1(name);
        // A missing attribute and an empty one give different keys, and the end mark keeps one
        // value from running into the next.
        key += element.hasAttribute(attribute) ? u'=' + element.attribute(attribute) + u'\x1f'
                                               : QStringLiteral("\x1e");
    }
    return key;
}

} // namespace

double SmilTiming::Animation::simple_duration(const Interval& interval) const
{
    // With no finite dur the values spread over the whole interval, which makes the result
    // infinite when the interval has no end.
    if ( std::isfinite(dur) )
        return dur;
    return interval.end - interval.begin;
}

double SmilTiming::Animation::active_duration() const
{
    // Without a finite dur there is nothing to multiply, so repeat_count has no say here.
    if ( !std::isfinite(dur) )
        return std::isfinite(repeat_dur) ? repeat_dur : indefinite;
    if ( std::isnan(repeat_count) && std::isnan(repeat_dur) )
        return dur;
    // A missing limit becomes infinity first, because NaN does not order in std::min. With dur 2,
    // a count of 3 and a repeat_dur of 5 the result is min(6, 5) = 5.
    const double by_count = std::isnan(repeat_count) ? indefinite : dur * repeat_count;
    const double by_time = std::isnan(repeat_dur) ? indefinite : repeat_dur;
    return std::min(by_count, by_time);
}

std::optional<double> SmilTiming::parse_offset(const QString& text)
{
    QString trimmed = text.trimmed();
    double sign = 1;
    if ( trimmed.startsWith(u'-') || trimmed.startsWith(u'+') )
    {
        sign = trimmed.startsWith(u'-') ? -1 : 1;
        // Just one sign is removed, so "+-2s" is no offset, while blanks after the sign are
        // trimmed by parse_clock().
        trimmed = trimmed.mid(1);
    }
    if ( auto clock = parse_clock(trimmed) )
        return sign * *clock;
    return {};
}

std::optional<double> SmilTiming::parse_duration(const QString& text)
{
    if ( text.trimmed() == QLatin1String("indefinite") )
        return indefinite;
    return parse_clock(text);
}

// Looks sources up in ids_, so every element must be registered before the first call. An entry
// that cannot be read is left out and the rest of the list still counts.
std::vector<SmilTiming::TimeRef> SmilTiming::parse_list(const QString& text) const
{
    // The id part is greedy and may hold dots itself: "a.b.end+0.5s" refers to the end of "a.b",
    // half a second later.
    static const QRegularExpression syncbase(
        QStringLiteral("^(.+)\\.(begin|end)\\s*(?:([+-])(.+))?$"));
    std::vector<TimeRef> refs;
    for ( const QString& entry : text.split(u';', Qt::SkipEmptyParts) )
    {
        if ( auto offset = parse_offset(entry) )
        {
            refs.push_back({-1, false, *offset});
            continue;
        }
        // Events, access keys and wall-clock times never happen in a file played on its own.
        const auto match = syncbase.match(entry.trimmed());
        if ( !match.hasMatch() )
            continue;
        auto source = ids_.find(match.captured(1));
        if ( source == ids_.end() )
            continue;
        double offset = 0;
        if ( match.hasCaptured(3) )
        {
            auto clock = parse_clock(match.captured(4));
            // An unreadable offset drops the whole entry; it is not taken as zero.
            if ( !clock )
                continue;
            offset = match.captured(3) == QLatin1String("-") ? -*clock : *clock;
        }
        refs.push_back({*source, match.captured(2) == QLatin1String("end"), offset});
    }
    return refs;
}

void SmilTiming::resolve(const QDomElement& root, const std::vector<QDomElement>& others,
                         double min_length, double max_length)
{
    // Nothing is cleared here, and new animations are appended to those present, so an object is
    // meant to be resolved once.
    resolved_ = true;
    std::vector<QDomElement> elements;
    collect(root, elements);
    // The others come last, so an id used in both places belongs to the element under root.
    elements.insert(elements.end(), others.begin(), others.end());
    for ( const QDomElement& element : elements )
    {
        const int index = int(animations_.size());
        const QString id = element.attribute(QStringLiteral("id"));
        // The first element of an id is the one a reference finds, as browsers do it.
        if ( !id.isEmpty() && !ids_.contains(id) )
            ids_.insert(id, index);
        if ( !timings_.contains(timing_key(element)) )
            timings_.insert(timing_key(element), index);
        Animation animation;
        animation.element = element;
        if ( auto dur = parse_duration(element.attribute(QStringLiteral("dur"))) )
            animation.dur = *dur;
        const QString count = element.attribute(QStringLiteral("repeatCount")).trimmed();
        if ( count == QLatin1String("indefinite") )
        {
            animation.repeat_count = indefinite;
        }
        else
        {
            // A count that is zero, negative or unreadable leaves repeat_count at NaN, the same as
            // no count at all.
            bool ok = false;
            const double value = count.toDouble(&ok);
            if ( ok && value > 0 )
                animation.repeat_count = value;
        }
        if ( auto repeat = parse_duration(element.attribute(QStringLiteral("repeatDur"))) )
            if ( *repeat > 0 )
                animation.repeat_dur = *repeat;
        // Presence alone counts: an end list without one usable entry still sets this, and
        // simulate() then withholds intervals from an animation that has no finite dur.
        animation.has_end = element.hasAttribute(QStringLiteral("end"));
        animation.freeze = element.attribute(QStringLiteral("fill")) == QLatin1String("freeze");
        animations_.push_back(std::move(animation));
    }

    // A second pass, since a reference may name an element further down and ids_ is complete only
    // now.
    std::vector<State> states(animations_.size());
    for ( std::size_t i = 0; i < animations_.size(); i++ )
    {
        const QDomElement& element = animations_[i].element;
        State& state = states[i];
        // No begin attribute means a begin at 0, but a list with no usable entry means no begin at
        // all.
        state.begins = element.hasAttribute(QStringLiteral("begin"))
                           ? parse_list(element.attribute(QStringLiteral("begin")))
                           : std::vector<TimeRef>{{-1, false, 0}};
        state.ends = parse_list(element.attribute(QStringLiteral("end")));
        state.restart = element.attribute(QStringLiteral("restart"), QStringLiteral("always"));
        // Turns the references round, so that a source knows whom to tell. If animation 1 begins
        // at "a.end+1s" and a is animation 0, states[0].on_end receives target 1 with offset 1.
        for ( const auto& [refs, into_end] :
              {std::pair{&state.begins, false}, {&state.ends, true}} )
            for ( const TimeRef& ref : *refs )
                if ( ref.source >= 0 )
                    (ref.source_end ? states[ref.source].on_end : states[ref.source].on_begin)
                        .push_back({int(i), into_end, ref.offset});
    }
    simulate(states);
    compute_length(min_length, max_length);
}

void SmilTiming::simulate(std::vector<State>& states)
{
    // std::greater puts the earliest event on top. Events at the same time come out in the order
    // they were queued, which keeps the result repeatable.
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> queue;
    int sequence = 0;
    for ( std::size_t i = 0; i < states.size(); i++ )
    {
        for ( const TimeRef& ref : states[i].begins )
            if ( ref.source < 0 )
                queue.push({ref.offset, sequence++, int(i), false});
        for ( const TimeRef& ref : states[i].ends )
            if ( ref.source < 0 )
                states[i].end_instances.push_back(ref.offset);
        // The upper_bound searches below rely on this order, and later insertions keep it.
        std::sort(states[i].end_instances.begin(), states[i].end_instances.end());
    }

    // Reads the newest interval of the source, so it must run after that interval is added or
    // changed. An infinite time queues nothing.
    auto notify = [&](int source, bool end) {
        const Interval& interval = animations_[source].intervals.back();
        const double time = end ? interval.end : interval.begin;
        if ( !std::isfinite(time) )
            return;
        for ( const Dependent& dependent : end ? states[source].on_end : states[source].on_begin )
            queue.push({time + dependent.offset, sequence++, dependent.target, dependent.into_end,
                        source, int(animations_[source].intervals.size()) - 1, end,
                        dependent.offset});
    };
    // Cuts the running interval of an animation short.
    auto cut = [&](int index, double time) {
        // The end was already announced when the interval was added. Announcing it again queues
        // the new time, and events from the old one no longer match the interval's end and are
        // skipped when they come up.
        animations_[index].intervals.back().end = time;
        notify(index, true);
    };

    for ( int handled = 0; !queue.empty(); handled++ )
    {
        const Event event = queue.top();
        if ( event.time > horizon || handled >= max_events )
        {
            // Set only when the walk is broken off; period_of() takes a finite value as the sign
            // of a chain that goes on.
            simulated_until_ = event.time;
            break;
        }
        queue.pop();
        // An instance from an end that has since moved was replaced by one at the new time.
        if ( event.source >= 0 && event.source_end &&
             animations_[event.source].intervals[event.source_interval].end + event.offset !=
                 event.time )
            continue;
        Animation& animation = animations_[event.target];
        State& state = states[event.target];
        // Points into intervals, so it must not be used after the push_back below.
        Interval* last = animation.intervals.empty() ? nullptr : &animation.intervals.back();
        if ( event.end_instance )
        {
            state.end_instances.insert(std::upper_bound(state.end_instances.begin(),
                                                        state.end_instances.end(), event.time),
                                       event.time);
            // An end exactly at the begin or at the present end changes nothing.
            if ( last && last->begin < event.time && event.time < last->end )
                cut(event.target, event.time);
            continue;
        }
        // A begin during a running interval restarts it only under "always": with 0 to 5 running,
        // a begin at 2 leaves 0 to 2 and starts anew at 2. A second begin at the same moment is
        // ignored.
        if ( last && event.time < last->end )
        {
            if ( event.time <= last->begin || state.restart != QLatin1String("always") )
                continue;
            cut(event.target, event.time);
        }
        if ( last && state.restart == QLatin1String("never") )
            continue;
        double end = event.time + animation.active_duration();
        // Finds the first end strictly after the begin. With dur 4, a begin at 1 and an end at 3,
        // the interval is 1 to 3 instead of 1 to 5.
        auto found =
            std::upper_bound(state.end_instances.begin(), state.end_instances.end(), event.time);
        if ( found != state.end_instances.end() )
            end = std::min(end, *found);
        else if ( animation.has_end && !std::isfinite(animation.dur) )
            continue;
        // Written as a negation so that NaN is turned away too, as when a dur of 0 repeats
        // indefinitely and 0 is multiplied by infinity.
        if ( !(end > event.time) )
            continue;
        animation.intervals.push_back({event.time, end});
        notify(event.target, false);
        // This end is provisional: a later end instance or restart may still cut the interval.
        notify(event.target, true);
    }
}

double SmilTiming::period_of(const Animation& animation) const
{
    if ( animation.intervals.empty() )
        return 0;
    // When the queue ran empty, simulated_until_ is infinite and the chain test below cannot hold,
    // so only endless repetition of a finite dur counts as a period.
    std::vector<double> begins;
    for ( const Interval& interval : animation.intervals )
        begins.push_back(interval.begin);
    // Intervals up to where the walk stopped come from a chain that never stops: they repeat
    // with the chain's period, also when the chain restarts an animation that would repeat
    // on its own without end.
    if ( begins.back() > simulated_until_ * 0.5 )
        if ( const double step = repeating_step(begins); step > 0 )
            return step;
    const Interval& last = animation.intervals.back();
    if ( !std::isfinite(last.end) && std::isfinite(animation.dur) )
        return animation.dur;
    return 0;
}

void SmilTiming::compute_length(double min_length, double max_length)
{
    find_length(min_length);
    // Must come before the clamp, which loses the full length: 90 against a maximum of 60 gives a
    // cut_length_ of 90 and a length_ of 60.
    cut_length_ = length_ > max_length ? length_ : 0;
    length_ = std::min(length_, max_length);
}

void SmilTiming::find_length(double min_length)
{
    double needed = 0;
    std::vector<long long> periods;
    bool common = true;
    for ( const Animation& animation : animations_ )
    {
        if ( animation.intervals.empty() || !animation.accepted() )
            continue;
        const double period = period_of(animation);
        if ( period > 0 )
        {
            // One whole period from when the animation shows.
            needed = std::max(needed, std::max(0.0, animation.intervals.front().begin) + period);
            // Periods are compared in whole milliseconds so that a least common multiple exists.
            // One that rounds to 0 fails the test below, which keeps zero out of the lcm.
            const double ms = period * 1000;
            if ( std::abs(ms - std::round(ms)) > 1e-6 * ms || ms > max_common_period * 1000 )
                common = false;
            else
                periods.push_back((long long)std::round(ms));
        }
        else
        {
            // Without a period, an interval that stays open adds only its begin, as its end is
            // infinite.
            const Interval& last = animation.intervals.back();
            if ( std::isfinite(last.end) )
                needed = std::max(needed, last.end);
            else if ( std::isfinite(last.begin) )
                needed = std::max(needed, last.begin);
        }
    }
    length_ = needed;
    // Without loops min_length has no effect.
    if ( periods.empty() )
        return;
    long long lcm = 1;
    for ( long long period : periods )
    {
        lcm = std::lcm(lcm, period);
        // Checking at each step keeps the numbers small: both operands stay at or below 60000, so
        // the lcm cannot overflow. Periods of 2 s and 3 s give 6000.
        if ( lcm > (long long)(max_common_period * 1000) )
            common = false;
        if ( !common )
            break;
    }
    // A loop played again and again shows no seam when it holds whole common periods.
    const double target = std::max(needed, min_length);
    if ( !common )
    {
        length_ = target;
        return;
    }
    const double period = lcm / 1000.0;
    // With a target of 10 and a common period of 6 this gives 2 periods, 12 seconds. The small
    // subtraction keeps a rounding error just above a whole number from adding another period.
    length_ = std::ceil(target / period - 1e-9) * period;
}

const SmilTiming::Animation* SmilTiming::find(const QDomElement& animation) const
{
    // Matches by attributes, not by node, so the result may carry the first of several alike
    // elements. The pointer leads into animations_ and holds only while that vector does not grow.
    auto found = timings_.find(timing_key(animation));
    return found == timings_.end() ? nullptr : &animations_[*found];
}

} // namespace kelvane::io::svg::detail

#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <QDomElement>
#include <QHash>
#include <QString>

namespace kelvane::io::svg::detail {

/**
 * When each animation element of one file is active, in seconds from the document's start,
 * as a browser plays it: begin and end lists, offsets with their sign, values tied to the
 * begin or end of other animations, repeats and restarts. The intervals are resolved once for
 * the whole file, since an animation may wait on any other.
 */
class SmilTiming
{
public:
    static constexpr double unresolved = std::numeric_limits<double>::quiet_NaN();
    static constexpr double indefinite = std::numeric_limits<double>::infinity();

    struct Interval
    {
        double begin;
        double end; ///< May be infinite
    };

    struct Animation
    {
        QDomElement element;
        double dur = unresolved;          ///< Simple duration; NaN when not given
        double repeat_count = unresolved; ///< NaN when not given, infinite for indefinite
        double repeat_dur = unresolved;   ///< NaN when not given, infinite for indefinite
        bool has_end = false;
        bool freeze = false;
        std::vector<Interval> intervals;

        /// Whether the element has a simple duration or an end to spread its values over.
        bool timed() const
        {
            return (std::isfinite(dur) && dur > 0) || (std::isnan(dur) && has_end);
        }
        /// Whether the animation is read at all: one that is not still drives the animations
        /// that wait on it, but neither shows nor makes the document longer.
        bool accepted() const
        {
            return timed() && !(has_end && intervals.empty() && !std::isfinite(dur));
        }
        /// The simple duration that applies within an interval.
        double simple_duration(const Interval& interval) const;
        /// The length of an interval that begins at begin with nothing ending it early.
        double active_duration() const;
    };

    /**
     * Reads every animation element under root and the others given, and resolves their
     * intervals. min_length (s) is the shortest document that looping animations fill with
     * whole periods, max_length (s) the longest document.
     */
    void resolve(const QDomElement& root, const std::vector<QDomElement>& others, double min_length,
                 double max_length);
    bool resolved() const { return resolved_; }

    /// The timing of one animation element, null when it is not one that was read.
    const Animation* find(const QDomElement& animation) const;
    /// The document length in seconds: every animation that ends has ended and every one that
    /// repeats has played at least one whole period.
    double length() const { return length_; }
    /// The length the animations would make when longer than the longest document, else 0.
    double cut_length() const { return cut_length_; }

    /// A signed clock value ("-0.25s", "1:30", "500ms") in seconds; nothing when it is not one.
    static std::optional<double> parse_offset(const QString& text);
    /// A clock value that may not be negative, or "indefinite"; nothing when it is neither.
    static std::optional<double> parse_duration(const QString& text);

private:
    struct TimeRef
    {
        int source = -1; ///< Animation index for syncbase values, -1 for plain offsets
        bool source_end = false;
        double offset = 0;
    };
    struct Dependent
    {
        int target;
        bool into_end; ///< An instance of the target's end list, not its begin list
        double offset;
    };
    struct Event
    {
        double time;
        int sequence;
        int target;
        bool end_instance;
        int source = -1; ///< The animation whose interval made the event, -1 for static ones
        int source_interval = -1;
        bool source_end = false;
        double offset = 0;
        bool operator>(const Event& other) const
        {
            return time != other.time ? time > other.time : sequence > other.sequence;
        }
    };
    struct State
    {
        std::vector<TimeRef> begins;
        std::vector<TimeRef> ends;
        std::vector<double> end_instances;
        QString restart;
        std::vector<Dependent> on_begin;
        std::vector<Dependent> on_end;
    };

    std::vector<TimeRef> parse_list(const QString& text) const;
    void simulate(std::vector<State>& states);
    void compute_length(double min_length, double max_length);
    void find_length(double min_length);
    double period_of(const Animation& animation) const;

    std::vector<Animation> animations_;
    QHash<QString, int> ids_;
    QHash<QString, int> timings_;
    double length_ = 0;
    double cut_length_ = 0;
    /// Where the walk through the intervals stopped before all were found; infinite when none is left.
    double simulated_until_ = indefinite;
    bool resolved_ = false;
};

} // namespace kelvane::io::svg::detail

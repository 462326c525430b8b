/*
 * Measures curves by summing chords between samples and answers lookups between length and
 * position. Each level of the tree adds up its children, and each child stores the running total
 * at its own end, so a lookup compares against those totals without measuring again. Lookups cover
 * one level: at_length returns the child and the length within it, which can be passed to that
 * child's at_length to go deeper. Only the samples at the bottom carry a curve parameter.
 */
#include "editor/core/math/bezier/length_data.hpp"

#include <cmath>

#include "editor/core/math/math.hpp"

namespace kelvane::math::bezier {

LengthData::LengthData(double t, double own_length, double cumulative_length)
    : t_(t), own_length_(own_length), cumulative_length_(cumulative_length), leaf_(true)
{}

LengthData::LengthData(const CubicBezierSolver<QPointF>& segment, int samples)
{
    // Leaves a table without children and with length 0.
    if ( samples <= 0 )
        return;

    children_.reserve(samples);
    QPointF previous = segment.points()[0];
    for ( int k = 1; k <= samples; k++ )
    {
        // Sampling starts at k = 1 because the start, t = 0 at length 0, is implied. With 20
        // samples the stored parameters run from 0.05 to 1.
        double t = double(k) / samples;
        QPointF point = segment.solve(t);
        // A chord is never longer than its piece of curve, so the total approaches the true length
        // from below as samples increase.
        double chord = math::length(point - previous);
        own_length_ += chord;
        children_.emplace_back(t, chord, own_length_);
        previous = point;
    }
}

LengthData::LengthData(const Bezier& bezier, int samples)
{
    int count = bezier.segment_count();
    children_.reserve(count);
    for ( int i = 0; i < count; i++ )
        add_child(LengthData(CubicBezierSolver<QPointF>(bezier.segment(i)), samples));
}

LengthData::LengthData(const MultiBezier& bezier, int samples)
{
    children_.reserve(bezier.size());
    for ( const Bezier& path : bezier )
        add_child(LengthData(path, samples));
}

void LengthData::add_child(LengthData&& child)
{
    own_length_ += child.own_length_;
    // Set after the sum has grown, so it marks the child's end; the previous child's value marks
    // its start.
    child.cumulative_length_ = own_length_;
    children_.push_back(std::move(child));
}

double LengthData::child_start(int index) const
{
    if ( index <= 0 || children_.empty() )
        return 0;
    if ( index > int(children_.size()) )
        return own_length_;
    return children_[index - 1].cumulative_length_;
}

double LengthData::child_end(int index) const
{
    if ( index < 0 || children_.empty() )
        return 0;
    if ( index >= int(children_.size()) )
        return own_length_;
    return children_[index].cumulative_length_;
}

LengthData::SplitInfo LengthData::at_length(double x) const
{
    // Without children the result has a null child pointer.
    if ( children_.empty() )
        return {};

    int count = int(children_.size());
    if ( x <= 0 )
        return {0, 0, 0, &children_.front()};
    // Past the end the ratio stays at 1, but the length is not clamped and can exceed the child's
    // own.
    if ( x >= own_length_ )
        return {count - 1, 1, x - child_start(count - 1), &children_.back()};

    int index = count - 1;
    for ( int i = 0; i < count; i++ )
    {
        // The strict comparison gives a boundary to the next child and passes over empty ones.
        // With children of length 3 and 5, x = 3 yields index 1 at length 0.
        if ( children_[i].cumulative_length_ > x )
        {
            index = i;
            break;
        }
    }

    const LengthData& child = children_[index];
    double start = child_start(index);
    double f = std::abs(child.own_length_) <= 1e-12 ? 0 : (x - start) / child.own_length_;
    double ratio = f;
    if ( child.leaf_ )
    {
        // Between samples the curve parameter is interpolated: halfway from t = 0.2 to t = 0.25
        // gives 0.225. Children that are not samples keep the plain fraction f.
        double t_prev = index == 0 ? 0 : children_[index - 1].t_;
        ratio = (1 - f) * t_prev + f * child.t_;
    }
    return {index, ratio, x - start, &child};
}

LengthData::SplitInfo LengthData::at_ratio(double r) const
{
    return at_length(r * own_length_);
}

double LengthData::from_ratio(double t) const
{
    if ( t <= 0 )
        return 0;
    if ( t >= 1 )
        return own_length_;

    for ( int i = 0; i < int(children_.size()); i++ )
    {
        const LengthData& sample = children_[i];
        if ( math::fuzzy_compare(sample.t_, t) )
            return sample.cumulative_length_;
        if ( sample.t_ > t )
        {
            // Before the first sample, the interpolation runs from the implied start at length 0.
            if ( i == 0 )
                return t / sample.t_ * sample.cumulative_length_;
            const LengthData& previous = children_[i - 1];
            // With samples at t = 0.5 (length 3) and t = 1 (length 5), t = 0.75 gives f = 0.5 and
            // length 4.
            double f = (t - previous.t_) / (sample.t_ - previous.t_);
            return (1 - f) * previous.cumulative_length_ + f * sample.cumulative_length_;
        }
    }
    return own_length_;
}

} // namespace kelvane::math::bezier

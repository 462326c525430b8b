#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QVariant>

#include "editor/core/math/bezier/point.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/model/animation/interpolate.hpp"
#include "editor/core/model/animation/keyframe_transition.hpp"
#include "editor/core/model/frame_time.hpp"
#include "editor/core/model/variant_cast.hpp"

namespace kelvane::model {

/**
 * One keyframe of an animated property: a time, a value (in the typed subclass) and the
 * easing towards the next keyframe.
 */
class KeyframeBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value)
    Q_PROPERTY(double time READ time)

public:
    /// Builds the keyframes of a span cut at points of its transition curve.
    class KeyframeSplitter
    {
    public:
        virtual ~KeyframeSplitter() = default;
        virtual void step(const QPointF& point) = 0;
        virtual std::unique_ptr<KeyframeBase> left(const QPointF& point) const = 0;
        virtual std::unique_ptr<KeyframeBase> right(const QPointF& point) const = 0;
        virtual std::unique_ptr<KeyframeBase> last() const = 0;
    };

    explicit KeyframeBase(FrameTime time) : time_(time) {}

    virtual QVariant value() const = 0;
    virtual bool set_value(const QVariant& value) = 0;
    virtual std::unique_ptr<KeyframeBase> do_clone() const = 0;
    virtual std::unique_ptr<KeyframeSplitter> splitter(const KeyframeBase* other) const = 0;

    FrameTime time() const { return time_; }
    /// Changed only by the owning property (moving and stretching keyframes).
    void set_time(FrameTime time)
    {
        time_ = time;
        count_edit();
    }

    const KeyframeTransition& transition() const { return transition_; }
    /// Stores the transition and always emits transition_changed.
    void set_transition(const KeyframeTransition& transition);

    /// A full copy, transition included.
    std::unique_ptr<KeyframeBase> clone() const;

    /**
     * Replaces this keyframe and other (the end of the span) by a chain that animates the
     * same way, cut at the curve parameters in cuts (ascending, inside (0, 1)).
     */
    std::vector<std::unique_ptr<KeyframeBase>> split(const KeyframeBase* other,
                                                     std::vector<double> cuts) const;

    /**
     * How many keyframe edits (times, values, transitions, keyframes added, removed or
     * reordered) any document has seen. What a property remembers of its keyframes to move
     * in time faster stays right while the count stays.
     */
    static quint64 edit_count() { return edits.load(std::memory_order_relaxed); }
    /// Counts one edit; keyframe lists call it for their own changes.
    static void count_edit() { edits.fetch_add(1, std::memory_order_relaxed); }

signals:
    void transition_changed(kelvane::model::KeyframeTransition::Descriptive before,
                            kelvane::model::KeyframeTransition::Descriptive after);

private:
    static std::atomic<quint64> edits;

    FrameTime time_;
    KeyframeTransition transition_;
};

/**
 * A keyframe holding a value of type T.
 */
template <class T>
class Keyframe : public KeyframeBase
{
public:
    class TypedKeyframeSplitter : public KeyframeSplitter
    {
    public:
        TypedKeyframeSplitter(const Keyframe* a, const Keyframe* b) : a(a), b(b) {}

        void step(const QPointF&) override {}

        std::unique_ptr<KeyframeBase> left(const QPointF& point) const override
        {
            return std::make_unique<Keyframe>((1 - point.x()) * a->time() + point.x() * b->time(),
                                              detail::interpolate(a->get(), b->get(), point.y()));
        }

        std::unique_ptr<KeyframeBase> right(const QPointF& point) const override
        {
            return left(point);
        }

        std::unique_ptr<KeyframeBase> last() const override { return b->clone(); }

    private:
        const Keyframe* a;
        const Keyframe* b;
    };

    Keyframe(FrameTime time, const T& value) : KeyframeBase(time), value_(value) {}

    const T& get() const { return value_; }
    void set(const T& value)
    {
        value_ = value;
        count_edit();
    }

    QVariant value() const override { return QVariant::fromValue(value_); }

    bool set_value(const QVariant& value) override
    {
        if ( auto v = detail::variant_cast<T>(value) )
        {
            set(*v);
            return true;
        }
        return false;
    }

    std::unique_ptr<KeyframeBase> do_clone() const override
    {
        return std::make_unique<Keyframe>(time(), value_);
    }

    /// Null when other holds another value type.
    std::unique_ptr<KeyframeSplitter> splitter(const KeyframeBase* other) const override
    {
        auto typed = dynamic_cast<const Keyframe*>(other);
        if ( !typed )
            return {};
        return std::make_unique<TypedKeyframeSplitter>(this, typed);
    }

private:
    T value_;
};

/**
 * A position keyframe: the value with the spatial tangents of the motion path.
 */
template <>
class Keyframe<QPointF> : public KeyframeBase
{
public:
    class PointKeyframeSplitter : public KeyframeSplitter
    {
    public:
        PointKeyframeSplitter(const Keyframe* from, const Keyframe* to);

        void step(const QPointF& point) override;
        std::unique_ptr<KeyframeBase> left(const QPointF& point) const override;
        std::unique_ptr<KeyframeBase> right(const QPointF& point) const override;
        std::unique_ptr<KeyframeBase> last() const override;

    private:
        std::unique_ptr<KeyframeBase> build(const QPointF& point,
                                            const math::bezier::Point& curve_point) const;

        const Keyframe* from;
        const Keyframe* to;
        math::bezier::CubicBezierSolver<QPointF> remaining;
        QPointF next_tan_in;
        math::bezier::Point left_point;
        math::bezier::Point right_point;
        double previous_factor = 0;
        bool linear;
    };

    Keyframe(FrameTime time, const QPointF& value);
    Keyframe(FrameTime time, const math::bezier::Point& point);

    QPointF get() const { return point_.pos; }
    /// Moves the point with its tangents to value.
    void set(const QPointF& value);

    const math::bezier::Point& point() const { return point_; }
    /// Replaces the whole point and recomputes the linear flag.
    void set_point(const math::bezier::Point& point);
    bool linear() const { return linear_; }

    /// The whole Point, tangents included.
    QVariant value() const override;
    bool set_value(const QVariant& value) override;
    std::unique_ptr<KeyframeBase> do_clone() const override;
    std::unique_ptr<KeyframeSplitter> splitter(const KeyframeBase* other) const override;

    /// The position between this keyframe and next at a time ratio, along the motion path
    /// at a speed uniform in arc length.
    QPointF lerp(const Keyframe& next, double ratio) const
    {
        const double factor = transition().lerp_factor(ratio);
        if ( linear_ && next.linear_ )
            return blend(point_.pos, next.point_.pos, factor);
        return along_path(next, factor);
    }
    /// The straight blend of two positions, as a span between linear points moves.
    static QPointF blend(const QPointF& from, const QPointF& to, double factor)
    {
        return from * (1 - factor) + to * factor;
    }

private:
    /// The point a factor along the motion path to next, by arc length.
    QPointF along_path(const Keyframe& next, double factor) const;

    math::bezier::Point point_;
    bool linear_ = true;
};

} // namespace kelvane::model

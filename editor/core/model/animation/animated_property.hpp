#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QVector2D>

#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/property_callback.hpp"
#include "editor/core/model/variant_cast.hpp"

namespace kelvane::model {

namespace detail {

/// Exact equality (Qt's point and size comparisons are fuzzy); false for the
/// types that have no cheap exact comparison, which are then always taken as changed.
template <class T>
bool exactly_equal(const T&, const T&)
{
    return false;
}
inline bool exactly_equal(float a, float b)
{
    return a == b;
}
inline bool exactly_equal(int a, int b)
{
    return a == b;
}
inline bool exactly_equal(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}
inline bool exactly_equal(const QSizeF& a, const QSizeF& b)
{
    return a.width() == b.width() && a.height() == b.height();
}
inline bool exactly_equal(const QVector2D& a, const QVector2D& b)
{
    return a.x() == b.x() && a.y() == b.y();
}
inline bool exactly_equal(const QColor& a, const QColor& b)
{
    return a == b;
}

/// A variant holding value. QVariant's own constructors for the plain types make the same
/// variant as fromValue with much less work: every change of an animated value builds one.
template <class T>
QVariant to_variant(const T& value)
{
    if constexpr ( std::is_same_v<T, QPointF> || std::is_same_v<T, QSizeF> ||
                   std::is_same_v<T, float> || std::is_same_v<T, int> )
        return QVariant(value);
    else
        return QVariant::fromValue(value);
}

/**
 * Keyframes in time order, with what the property remembers of them (extra). Most
 * properties never have a keyframe: those pay one pointer, where the list and its extra
 * would cost them four.
 */
template <class K, class Extra>
class KeyframeStore
{
public:
    using List = std::vector<std::unique_ptr<K>>;

    bool empty() const { return !d_ || d_->list.empty(); }
    std::size_t size() const { return d_ ? d_->list.size() : 0; }
    std::unique_ptr<K>& operator[](std::size_t index) { return d_->list[index]; }
    const std::unique_ptr<K>& operator[](std::size_t index) const { return d_->list[index]; }
    const std::unique_ptr<K>& front() const { return d_->list.front(); }
    const std::unique_ptr<K>& back() const { return d_->list.back(); }
    typename List::iterator begin() { return list().begin(); }
    typename List::iterator end() { return list().end(); }
    void push_back(std::unique_ptr<K> keyframe) { list().push_back(std::move(keyframe)); }
    typename List::iterator insert(typename List::const_iterator at, std::unique_ptr<K> keyframe)
    {
        return list().insert(at, std::move(keyframe));
    }
    void erase(typename List::const_iterator at) { list().erase(at); }
    void clear()
    {
        if ( d_ )
            d_->list.clear();
    }

    List& list()
    {
        if ( !d_ )
        {
            d_ = std::make_unique<Data>();
            // Room for three takes the smallest block the allocator hands out: an animated
            // value most often has two keyframes, which then need no second block.
            d_->list.reserve(3);
        }
        return d_->list;
    }
    Extra& extra()
    {
        list();
        return d_->extra;
    }

private:
    struct Data
    {
        List list;
        Extra extra;
    };
    std::unique_ptr<Data> d_;
};

/**
 * A keyframed property of value type T: the current value, the keyframes sorted by time
 * and the owner's emitter. Edits here are direct; the undoable forms are commands.
 */
template <class T>
class AnimatedProperty : public AnimatableBase
{
public:
    using value_type = T;
    using keyframe_type = Keyframe<T>;
    using Emitter = PropertyCallback<void, T>;

    AnimatedProperty(Object* object, const QString& name, const T& default_value,
                     Emitter emitter = {}, std::uint32_t flags = PropertyTraits::NoFlags)
        : AnimatableBase(object, name,
                         PropertyTraits{PropertyTraits::get_type<T>(),
                                        flags | PropertyTraits::Animated | PropertyTraits::Visual}),
          value_(default_value), emitter_(std::move(emitter))
    {}

    // Reading

    const T& get() const { return value_; }

    QVariant value() const override { return to_variant(value_); }

    QVariant value(FrameTime time) const override { return to_variant(get_at(time)); }

    T get_at(FrameTime time) const
    {
        if ( time == current_time )
            return value_;
        return get_at_impl(time).second;
    }

    /// Evaluation without the shortcut for the current time; the keyframe is set when the
    /// value is one keyframe's own value.
    std::pair<const keyframe_type*, T> get_at_impl(FrameTime time) const
    {
        if ( keyframes_.empty() )
            return {nullptr, value_};

        auto [kf, next] = find_span(time);
        if ( next )
            return {nullptr,
                    lerp_keyframes(*kf, *next, span_ratio(time, kf->time(), next->time()))};
        return {kf, kf->get()};
    }

    int keyframe_count() const override { return int(keyframes_.size()); }

    keyframe_type* keyframe(int index) override
    {
        if ( index < 0 || index >= int(keyframes_.size()) )
            return nullptr;
        return keyframes_[index].get();
    }

    const keyframe_type* keyframe(int index) const override
    {
        if ( index < 0 || index >= int(keyframes_.size()) )
            return nullptr;
        return keyframes_[index].get();
    }

    /// A mismatch ends when time moves, also when the owner passed this property by.
    bool value_mismatch() const override
    {
        return mismatched_ && !(keyframes_.empty() && this->passed_by());
    }

    bool valid_value(const QVariant& value) const override { return bool(variant_cast<T>(value)); }

    // Writing the current value

    bool set(const T& value)
    {
        value_ = bound(value);
        mismatched_ = !keyframes_.empty();
        value_changed();
        emitter_(object(), value_);
        return true;
    }

    bool set_value(const QVariant& value) override
    {
        if ( auto converted = variant_cast<T>(value) )
            return set(*converted);
        return false;
    }

    // Keyframes

    keyframe_type* set_keyframe(FrameTime time, const T& value, SetKeyframeInfo* info = nullptr,
                                bool force_insert = false)
    {
        if ( keyframes_.empty() )
        {
            if ( this->passed_by() )
                mismatched_ = false;
            this->keyframes_starting();
            value_ = value;
            value_changed();
            emitter_(object(), value_);
            keyframes_.push_back(std::make_unique<keyframe_type>(time, value));
            KeyframeBase::count_edit();
            keyframe_type* kf = keyframes_.back().get();
            emit keyframe_added(0, kf);
            fill_info(info, true, 0);
            return kf;
        }

        if ( time == current_time )
        {
            value_ = value;
            value_changed();
            emitter_(object(), value_);
        }

        int index = keyframe_index(time);
        keyframe_type* kf = keyframes_[index].get();
        if ( kf->time() == time && !force_insert )
        {
            kf->set(value);
            emit keyframe_updated(index, kf);
            on_keyframe_updated(time, index - 1, index + 1);
            fill_info(info, false, index);
            return kf;
        }

        int insert_at = (index == 0 && time < kf->time()) ? 0 : index + 1;
        auto it = keyframes_.insert(keyframes_.begin() + insert_at,
                                    std::make_unique<keyframe_type>(time, value));
        KeyframeBase::count_edit();
        keyframe_type* added = it->get();
        emit keyframe_added(insert_at, added);
        on_keyframe_updated(time, insert_at - 1, insert_at + 1);
        fill_info(info, true, insert_at);
        return added;
    }

    /// Null when the value does not convert, or when the time is not a number (it would
    /// break the time order).
    KeyframeBase* set_keyframe(FrameTime time, const QVariant& value,
                               SetKeyframeInfo* info = nullptr, bool force_insert = false) override
    {
        if ( std::isnan(time) )
            return nullptr;
        if ( auto converted = variant_cast<T>(value) )
            return set_keyframe(time, bound(*converted), info, force_insert);
        return nullptr;
    }

    void remove_keyframe(int index) override
    {
        if ( index < 0 || index >= int(keyframes_.size()) )
            return;
        keyframes_.erase(keyframes_.begin() + index);
        KeyframeBase::count_edit();
        if ( keyframes_.empty() )
            this->keyframes_ended();
        emit keyframe_removed(index);
        value_changed();
    }

    bool remove_keyframe_at_time(FrameTime time) override
    {
        for ( int i = 0; i < int(keyframes_.size()); i++ )
        {
            if ( keyframes_[i]->time() == time )
            {
                keyframes_.erase(keyframes_.begin() + i);
                KeyframeBase::count_edit();
                if ( keyframes_.empty() )
                    this->keyframes_ended();
                emit keyframe_removed(i);
                on_keyframe_updated(time, i - 1, i);
                return true;
            }
        }
        return false;
    }

    void clear_keyframes() override
    {
        int count = int(keyframes_.size());
        keyframes_.clear();
        KeyframeBase::count_edit();
        if ( count > 0 )
            this->keyframes_ended();
        for ( int i = count - 1; i >= 0; i-- )
            emit keyframe_removed(i);
    }

    int move_keyframe(int index, FrameTime time) override
    {
        int count = int(keyframes_.size());
        if ( index < 0 || index >= count || std::isnan(time) )
            return index;

        int after = count;
        for ( int j = 0; j < count; j++ )
        {
            if ( keyframes_[j]->time() > time )
            {
                after = j;
                break;
            }
        }
        int dest = index < after ? after - 1 : after;

        keyframe_type* moving = keyframes_[index].get();
        moving->set_time(time);
        if ( dest == index )
        {
            emit keyframe_updated(index, moving);
            return index;
        }

        // The after handle shapes the arrival at the next keyframe: hand each arrival over
        // so that it stays with the keyframe that is arrived at.
        QPointF saved(-1, -1);
        if ( index > 0 )
        {
            keyframe_type* previous = keyframes_[index - 1].get();
            saved = previous->transition().after();
            previous->set_transition(
                with_after(previous->transition(), moving->transition().after()));
        }

        auto owned = std::move(keyframes_[index]);
        keyframes_.erase(keyframes_.begin() + index);
        keyframes_.insert(keyframes_.begin() + dest, std::move(owned));
        KeyframeBase::count_edit();

        if ( dest > 0 )
        {
            keyframe_type* predecessor = keyframes_[dest - 1].get();
            QPointF handle = predecessor->transition().after();
            if ( saved.x() != -1 )
                predecessor->set_transition(with_after(predecessor->transition(), saved));
            moving->set_transition(with_after(moving->transition(), handle));
        }

        for ( int m = std::min(index, dest); m <= std::max(index, dest); m++ )
            emit keyframe_updated(m, keyframes_[m].get());
        return dest;
    }

    /// Multiplies every keyframe time and the current time. A negative or non-finite
    /// multiplier would break the time order, so it is ignored.
    void stretch_time(double multiplier) override
    {
        if ( !std::isfinite(multiplier) || multiplier < 0 )
            return;
        for ( int m = 0; m < int(keyframes_.size()); m++ )
        {
            keyframes_[m]->set_time(keyframes_[m]->time() * multiplier);
            emit keyframe_updated(m, keyframes_[m].get());
        }
        current_time *= multiplier;
    }

    /// Refreshes the current value after an edit at time whose neighbours sit at before and after.
    void on_keyframe_updated(FrameTime time, int before, int after)
    {
        FrameTime now = current_time;
        int count = int(keyframes_.size());
        if ( count == 0 || time == now )
        {
            on_set_time(now);
            return;
        }

        if ( time > now )
        {
            if ( before >= 0 && before < count && keyframes_[before]->time() > now )
                return;
        }
        else if ( time < now )
        {
            if ( after >= 0 && after < count && keyframes_[after]->time() < now )
                return;
        }
        on_set_time(now);
    }

protected:
    void on_set_time(FrameTime time) override { refresh_value(time, false); }

public:
    /// Moving in time: a value that stays as it was has nothing to tell, so the spans that
    /// hold still cost no notification.
    void set_time(FrameTime time) override
    {
        this->record_time(time);
        refresh_value(time, true);
    }

protected:
    /// The current value evaluated at time, told to the owner unless quiet_if_same and
    /// nothing changed.
    void refresh_value(FrameTime time, bool quiet_if_same)
    {
        if ( !keyframes_.empty() )
        {
            T value = moving_value(time);
            // A mismatch that ends is news even when the value stays.
            if ( quiet_if_same && !mismatched_ && exactly_equal(value, value_) )
                return;
            value_ = std::move(value);
            value_changed();
            emitter_(object(), value_);
        }
        mismatched_ = false;
    }

    QVariant do_mid_transition_value(const KeyframeBase* before, const KeyframeBase* after,
                                     double ratio) const override
    {
        return QVariant::fromValue(lerp_keyframes(*static_cast<const keyframe_type*>(before),
                                                  *static_cast<const keyframe_type*>(after),
                                                  ratio));
    }

    /// The bound applied to values written directly or through variants.
    virtual T bound(const T& value) const { return value; }

    static T lerp_keyframes(const keyframe_type& kf, const keyframe_type& next, double ratio)
    {
        if constexpr ( std::is_same_v<T, QPointF> )
            return kf.lerp(next, ratio);
        else
            return interpolate(kf.get(), next.get(), kf.transition().lerp_factor(ratio));
    }

    static KeyframeTransition with_after(KeyframeTransition transition, const QPointF& after)
    {
        transition.set_after(after);
        return transition;
    }

    static void fill_info(SetKeyframeInfo* info, bool inserted, int index)
    {
        if ( info )
        {
            info->inserted = inserted;
            info->index = index;
        }
    }

    /// Sets the current value without touching the mismatch flag or notifying the owner.
    void store_value(const T& value) { value_ = value; }
    void emit_value() { emitter_(object(), value_); }
    /// The list itself, for edits of a subclass: taking it counts as a keyframe edit.
    std::vector<std::unique_ptr<keyframe_type>>& keyframe_list()
    {
        KeyframeBase::count_edit();
        return keyframes_.list();
    }

private:
    /// Values of these types are copied into the remembered span, so that a frame inside a
    /// straight span reads no keyframe.
    static constexpr bool span_holds_values = std::is_trivially_copyable_v<T> && sizeof(T) <= 32;
    struct NoValues
    {};
    struct SpanValues
    {
        T from;
        T to;
    };

    /**
     * The span between two keyframes that the last move in time fell inside. Playback
     * moves through each span frame after frame: the span is then found without a search,
     * and a straight one (no easing, no motion path) is evaluated from the copies here
     * without a trip to the keyframes. Any keyframe edit makes it stale.
     */
    struct Span
    {
        quint64 edits = 0;
        FrameTime from = 0;
        FrameTime to = 0;
        const keyframe_type* kf = nullptr;
        const keyframe_type* next = nullptr;
        bool straight = false;
        [[no_unique_address]] std::conditional_t<span_holds_values, SpanValues, NoValues> values;
    };

    static double span_ratio(FrameTime time, FrameTime from, FrameTime to)
    {
        return (time - from) / (to - from);
    }

    /// The keyframe whose value holds at time, with the next one when time falls inside
    /// the span between them. The list is not empty.
    std::pair<const keyframe_type*, const keyframe_type*> find_span(FrameTime time) const
    {
        const keyframe_type* first = keyframes_.front().get();
        int count = int(keyframes_.size());
        if ( count < 2 || time <= first->time() )
            return {first, nullptr};

        // Two keyframes, the most common animation, need no search: time lies past the first.
        // keyframe_index gives the same keyframes, for times in any order.
        if ( count == 2 )
        {
            const keyframe_type* second = keyframes_[1].get();
            if ( time < second->time() )
                return {first, second};
            return {second, nullptr};
        }

        int index = keyframe_index(time);
        const keyframe_type* kf = keyframes_[index].get();
        if ( index + 1 < count && time != kf->time() )
            return {kf, keyframes_[index + 1].get()};
        return {kf, nullptr};
    }

    static bool straight_span(const keyframe_type& kf, const keyframe_type& next)
    {
        if constexpr ( std::is_same_v<T, QPointF> )
            return kf.transition().straight() && kf.linear() && next.linear();
        else
            return kf.transition().straight();
    }

    /// The value at time as get_at_impl gives it, through the remembered span when time
    /// falls inside it; remembers the span time falls in otherwise.
    T moving_value(FrameTime time)
    {
        const quint64 edits = KeyframeBase::edit_count();
        std::unique_ptr<Span>& span_ = keyframes_.extra();
        if ( span_ && span_->edits == edits && time > span_->from && time < span_->to )
            return span_value(*span_, time);

        auto [kf, next] = find_span(time);
        if ( !next )
            return kf->get();

        if ( !span_ )
            span_ = std::make_unique<Span>();
        Span& span = *span_;
        span.edits = edits;
        span.from = kf->time();
        span.to = next->time();
        span.kf = kf;
        span.next = next;
        span.straight = straight_span(*kf, *next);
        if constexpr ( span_holds_values )
            span.values = {kf->get(), next->get()};
        return span_value(span, time);
    }

    /// The same arithmetic as lerp_keyframes, without reading the keyframes of a straight span.
    static T span_value(const Span& span, FrameTime time)
    {
        double ratio = span_ratio(time, span.from, span.to);
        if ( !span.straight )
            return lerp_keyframes(*span.kf, *span.next, ratio);

        double factor = KeyframeTransition::straight_factor(ratio);
        if constexpr ( span_holds_values )
        {
            if constexpr ( std::is_same_v<T, QPointF> )
                return keyframe_type::blend(span.values.from, span.values.to, factor);
            else
                return interpolate(span.values.from, span.values.to, factor);
        }
        else
        {
            return interpolate(span.kf->get(), span.next->get(), factor);
        }
    }

    T value_;
    bool mismatched_ = false;
    /// The span is made at the first move that falls inside one.
    KeyframeStore<keyframe_type, std::unique_ptr<Span>> keyframes_;
    Emitter emitter_;
};

class AnimatedPropertyPosition;
class AnimatedPropertyBezier;

} // namespace detail

/**
 * The keyframed property that model classes declare.
 */
template <class T>
class AnimatedProperty : public detail::AnimatedProperty<T>
{
public:
    AnimatedProperty(Object* object, const QString& name, const T& default_value = T(),
                     typename detail::AnimatedProperty<T>::Emitter emitter = {},
                     std::uint32_t flags = PropertyTraits::NoFlags)
        : detail::AnimatedProperty<T>(object, name, default_value, std::move(emitter), flags)
    {}
};

/**
 * A keyframed float with a clamp to [min, max], or with cycle a wrap into [0, max).
 */
template <>
class AnimatedProperty<float> : public detail::AnimatedProperty<float>
{
public:
    AnimatedProperty(Object* object, const QString& name, float default_value = 0,
                     Emitter emitter = {}, float min = std::numeric_limits<float>::lowest(),
                     float max = std::numeric_limits<float>::max(), bool cycle = false,
                     std::uint32_t flags = PropertyTraits::NoFlags)
        : detail::AnimatedProperty<float>(object, name, default_value, std::move(emitter), flags),
          min_(min), max_(max), cycle_(cycle)
    {}

    float min() const { return min_; }
    float max() const { return max_; }
    bool cycle() const { return cycle_; }

    /**
     * The bound of a written value. Cycling needs a positive finite period: without one the
     * value is kept as it is; values that have no place in the cycle (NaN, infinities) give 0.
     */
    float bound(const float& value) const override
    {
        if ( cycle_ )
        {
            if ( !(max_ > 0) || !std::isfinite(max_) )
                return std::isfinite(value) ? value : 0.f;
            float r = std::fmod(value, max_);
            if ( value < 0 )
                r = std::fmod(r + max_, max_);
            return std::isfinite(r) ? r : 0.f;
        }
        float r = std::min(max_, value);
        if ( std::isnan(value) )
            r = min_;
        return std::max(r, min_);
    }

private:
    float min_;
    float max_;
    bool cycle_;
};

template <>
class AnimatedProperty<QPointF>;
template <>
class AnimatedProperty<math::bezier::Bezier>;

} // namespace kelvane::model

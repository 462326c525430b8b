/*
 * Merges the keyframes of several properties onto one time line and presents the result as a
 * read-only animatable. Loading gathers the distinct keyframe times, asks each property for its
 * value and easing at each of them, and stores the answers in property order. The keyframe objects
 * built afterwards point into that stored list, so they have to be rebuilt whenever it is loaded
 * again. Values asked for at a time bypass the list: they are read from the properties and passed
 * through the converter.
 */
#include "editor/core/model/animation/join_animatables.hpp"

#include <set>

namespace kelvane::model {

JoinAnimatables::Keyframe::Keyframe(FrameTime time, std::size_t count) : time(time)
{
    // Only room is reserved here; loading appends one entry per property, so index k in either
    // list belongs to property k.
    values.reserve(qsizetype(count));
    transitions.reserve(count);
}

KeyframeTransition
JoinAnimatables::Keyframe::mix_transitions(const std::vector<KeyframeTransition>& transitions)
{
    int count = 0;
    QPointF before, after;
    for ( const auto& transition : transitions )
    {
        // A hold has no curve to contribute, so its handles would distort the mean.
        if ( transition.hold() )
            continue;
        before += transition.before();
        after += transition.after();
        count++;
    }

    if ( count == 0 )
        return KeyframeTransition({0, 0}, {1, 1}, true);
    // Handles (0.2, 0) and (0.4, 0.2) average to (0.3, 0.1). The zero count was handled above, so
    // the division is defined.
    return KeyframeTransition(before / count, after / count, false);
}

// The pointers are kept without ownership, so the properties must outlive this object. With
// NoKeyframes the list stays empty, yet current_value and value_at still work because they read
// the properties directly.
JoinAnimatables::JoinAnimatables(std::vector<const AnimatableBase*> properties, int flags)
    : properties_(std::move(properties))
{
    if ( !(flags & NoKeyframes) )
        load_keyframes(flags);
}

void JoinAnimatables::load_keyframes(int flags)
{
    // Reading again replaces what an earlier read found.
    keyframes_.clear();
    // The set sorts the times and drops duplicates: keyframes at 0, 10 and at 10, 20 give 0, 10,
    // 20.
    std::set<FrameTime> time_set;
    for ( auto prop : properties_ )
        for ( int i = 0; i < prop->keyframe_count(); i++ )
            time_set.insert(prop->keyframe(i)->time());

    std::size_t count = properties_.size();
    std::vector<AnimatableBase::MidTransition> previous;
    keyframes_.reserve(keyframes_.size() + time_set.size());
    bool first = true;
    for ( FrameTime time : time_set )
    {
        std::vector<AnimatableBase::MidTransition> current;
        current.reserve(count);
        Keyframe kf(time, count);
        for ( std::size_t k = 0; k < count; k++ )
        {
            // Every property is asked, including those with no keyframe of their own at this time.
            AnimatableBase::MidTransition mid = properties_[k]->mid_transition(time);
            if ( !(flags & NoValues) )
                kf.values.push_back(mid.value);
            kf.transitions.push_back(mid.to_next);
            // This time cuts into a transition that the previous joined keyframe stored before the
            // cut was known, so that entry is replaced by the part leading up to here. The first
            // keyframe has no predecessor to correct.
            if ( mid.kind == AnimatableBase::InsideTransition && !first &&
                 previous[k].kind != AnimatableBase::InsideTransition )
                keyframes_.back().transitions[k] = mid.from_previous;
            // The move comes last because the value, easing and kind are read from mid above.
            current.push_back(std::move(mid));
        }
        keyframes_.push_back(std::move(kf));
        previous = std::move(current);
        first = false;
    }
}

QVariantList JoinAnimatables::current_value() const
{
    QVariantList result;
    result.reserve(qsizetype(properties_.size()));
    for ( auto prop : properties_ )
        result.push_back(prop->value());
    return result;
}

QVariantList JoinAnimatables::value_at(FrameTime time) const
{
    QVariantList result;
    result.reserve(qsizetype(properties_.size()));
    for ( auto prop : properties_ )
        result.push_back(prop->value(time));
    return result;
}

// JoinedAnimatable

JoinedAnimatable::JoinedAnimatable(std::vector<const AnimatableBase*> properties,
                                   Converter converter, int flags)
    : AnimatableBase(nullptr, QString(), PropertyTraits{}),
      JoinAnimatables(std::move(properties), flags), converter(std::move(converter))
{
    // The base constructor ran its own load_keyframes, which knows nothing of keyframe objects, so
    // they are built here.
    build_keyframe_objects();
}

void JoinedAnimatable::load_keyframes(int flags)
{
    // The keyframe objects point into the joined keyframes, which a reload replaces.
    keyframe_objects.clear();
    JoinAnimatables::load_keyframes(flags);
    build_keyframe_objects();
}

void JoinedAnimatable::build_keyframe_objects()
{
    // The list is complete by now, so the addresses taken stay valid until the next load, and both
    // lists share their indexes.
    for ( const auto& joined : keyframes() )
    {
        auto kf = std::make_unique<Keyframe>(joined.time, this, &joined);
        kf->set_transition(JoinAnimatables::Keyframe::mix_transitions(joined.transitions));
        keyframe_objects.push_back(std::move(kf));
    }
}

JoinedAnimatable::~JoinedAnimatable() = default;

const JoinedAnimatable::Keyframe* JoinedAnimatable::keyframe(int index) const
{
    if ( index < 0 || index >= keyframe_count() )
        return nullptr;
    return keyframe_objects[index].get();
}

JoinedAnimatable::Keyframe* JoinedAnimatable::keyframe(int index)
{
    if ( index < 0 || index >= keyframe_count() )
        return nullptr;
    return keyframe_objects[index].get();
}

QVariant JoinedAnimatable::convert(const QVariantList& values) const
{
    // Calling an empty std::function would throw.
    if ( !converter )
        return {};
    return converter(values);
}

QVariant JoinedAnimatable::value() const
{
    return convert(current_value());
}

QVariant JoinedAnimatable::value(FrameTime time) const
{
    return convert(value_at(time));
}

JoinedAnimatable::Keyframe::Keyframe(FrameTime time, const JoinedAnimatable* animatable,
                                     const JoinAnimatables::Keyframe* joined)
    : KeyframeBase(time), animatable(animatable), joined(joined)
{}

QVariant JoinedAnimatable::Keyframe::value() const
{
    // A keyframe from the joined list uses its stored values. One made by a split has no entry
    // there, so its value is computed from the properties at its time.
    if ( joined )
        return animatable->convert(joined->values);
    return animatable->convert(animatable->value_at(time()));
}

std::unique_ptr<KeyframeBase> JoinedAnimatable::Keyframe::do_clone() const
{
    // The copy refers to the same joined entry and animatable, so it depends on both staying
    // alive.
    auto copy = std::make_unique<Keyframe>(joined ? joined->time : time(), animatable, joined);
    copy->set_transition(joined ? JoinAnimatables::Keyframe::mix_transitions(joined->transitions)
                                : transition());
    return copy;
}

std::unique_ptr<KeyframeBase::KeyframeSplitter>
JoinedAnimatable::Keyframe::splitter(const KeyframeBase* other) const
{
    auto typed = dynamic_cast<const Keyframe*>(other);
    if ( !typed )
        return {};
    return std::make_unique<Splitter>(this, typed);
}

std::unique_ptr<KeyframeBase> JoinedAnimatable::Keyframe::Splitter::left(const QPointF& point) const
{
    // Only x matters, as the value follows from the time: between 10 and 20, x = 0.3 gives 13.
    FrameTime time = (1 - point.x()) * from->time() + point.x() * to->time();
    return std::make_unique<Keyframe>(time, from->animatable, nullptr);
}

std::unique_ptr<KeyframeBase>
JoinedAnimatable::Keyframe::Splitter::right(const QPointF& point) const
{
    return left(point);
}

std::unique_ptr<KeyframeBase> JoinedAnimatable::Keyframe::Splitter::last() const
{
    return to->clone();
}

} // namespace kelvane::model

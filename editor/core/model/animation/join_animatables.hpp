#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QVariantList>

#include "editor/core/model/animation/animatable.hpp"

namespace kelvane::model {

/**
 * The keyframes of several animated properties merged: one keyframe per distinct keyframe
 * time of any of them, with every property's value and outgoing easing at that time.
 * A snapshot taken at construction; it never changes the properties.
 */
class JoinAnimatables
{
public:
    enum Flags
    {
        Normal = 0,
        NoKeyframes = 1,
        NoValues = 2,
    };

    struct Keyframe
    {
        Keyframe(FrameTime time, std::size_t count);

        /// One easing for consumers that can write only one: the mean handles of the
        /// transitions that do not hold; a hold when all hold or there are none.
        static KeyframeTransition
        mix_transitions(const std::vector<KeyframeTransition>& transitions);

        FrameTime time;
        QVariantList values;
        std::vector<KeyframeTransition> transitions;
    };

    explicit JoinAnimatables(std::vector<const AnimatableBase*> properties, int flags = Normal);

    void load_keyframes(int flags);

    const std::vector<const AnimatableBase*>& properties() const { return properties_; }
    const std::vector<Keyframe>& keyframes() const { return keyframes_; }

    QVariantList current_value() const;
    QVariantList value_at(FrameTime time) const;

private:
    std::vector<const AnimatableBase*> properties_;
    std::vector<Keyframe> keyframes_;
};

/**
 * A read-only animatable whose value combines the joined properties' values through a
 * converter. Every write is refused.
 */
class JoinedAnimatable : public AnimatableBase, public JoinAnimatables
{
public:
    using Converter = std::function<QVariant(const QVariantList&)>;

    class Keyframe : public KeyframeBase
    {
    public:
        class Splitter : public KeyframeSplitter
        {
        public:
            Splitter(const Keyframe* from, const Keyframe* to) : from(from), to(to) {}
            void step(const QPointF&) override {}
            std::unique_ptr<KeyframeBase> left(const QPointF& point) const override;
            std::unique_ptr<KeyframeBase> right(const QPointF& point) const override;
            std::unique_ptr<KeyframeBase> last() const override;

        private:
            const Keyframe* from;
            const Keyframe* to;
        };

        Keyframe(FrameTime time, const JoinedAnimatable* animatable,
                 const JoinAnimatables::Keyframe* joined);

        QVariant value() const override;
        bool set_value(const QVariant&) override { return false; }
        std::unique_ptr<KeyframeBase> do_clone() const override;
        std::unique_ptr<KeyframeSplitter> splitter(const KeyframeBase* other) const override;

    private:
        const JoinedAnimatable* animatable;
        const JoinAnimatables::Keyframe* joined;
    };

    JoinedAnimatable(std::vector<const AnimatableBase*> properties, Converter converter,
                     int flags = Normal);
    ~JoinedAnimatable() override;

    int keyframe_count() const override { return int(keyframe_objects.size()); }
    const Keyframe* keyframe(int index) const override;
    Keyframe* keyframe(int index) override;
    KeyframeBase* set_keyframe(FrameTime, const QVariant&, SetKeyframeInfo* = nullptr,
                               bool = false) override
    {
        return nullptr;
    }
    void remove_keyframe(int) override {}
    void clear_keyframes() override {}
    bool remove_keyframe_at_time(FrameTime) override { return false; }
    QVariant value() const override;
    QVariant value(FrameTime time) const override;
    bool set_undoable(const QVariant&, bool = true) override { return false; }
    int move_keyframe(int, FrameTime) override { return -1; }
    bool value_mismatch() const override { return false; }
    bool set_value(const QVariant&) override { return false; }
    bool valid_value(const QVariant&) const override { return false; }
    /// Nothing to undo on a read-only combination.
    void clear_keyframes_undoable(QVariant = {}) override {}
    void add_smooth_keyframe_undoable(FrameTime, const QVariant&) override {}

    /// The converter applied to values; a null variant when no converter was given.
    QVariant convert(const QVariantList& values) const;

    /// Reads the joined keyframes again and rebuilds the keyframes that point into them.
    void load_keyframes(int flags);

protected:
    void on_set_time(FrameTime) override {}
    QVariant do_mid_transition_value(const KeyframeBase*, const KeyframeBase*,
                                     double) const override
    {
        return {};
    }

private:
    void build_keyframe_objects();

    Converter converter;
    std::vector<std::unique_ptr<Keyframe>> keyframe_objects;
};

} // namespace kelvane::model

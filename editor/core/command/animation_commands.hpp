#pragma once

#include <cmath>
#include <type_traits>
#include <vector>

#include <QCoreApplication>
#include <QVariant>
#include <QVariantList>

#include "editor/core/command/base.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::model {
class AnimatableBase;
class BaseProperty;
namespace detail {
class AnimatedPropertyPosition;
} // namespace detail
} // namespace kelvane::model

namespace kelvane::command {

/**
 * Animated (and plain) properties changed as one step: keyframes at the command's time when
 * the document records them, the plain current value otherwise.
 */
class SetMultipleAnimated : public MergeableCommand<SetMultipleAnimatedId, SetMultipleAnimated>
{
public:
    SetMultipleAnimated(const QString& name, const std::vector<model::AnimatableBase*>& props,
                        const QVariantList& before, const QVariantList& after, bool commit,
                        QUndoCommand* parent = nullptr);
    SetMultipleAnimated(const QString& name, bool commit, QUndoCommand* parent = nullptr);
    SetMultipleAnimated(model::AnimatableBase* property, const QVariant& value, bool commit,
                        QUndoCommand* parent = nullptr);

    void push_property(model::AnimatableBase* property, const QVariant& value);
    void push_property_not_animated(model::BaseProperty* property, const QVariant& value);
    bool empty() const;
    /// The properties the command sets, in the order they were given.
    const std::vector<model::AnimatableBase*>& properties() const { return props; }

    static QString auto_name(model::AnimatableBase* property);

    void redo() override;
    void undo() override;
    bool merge_with(const SetMultipleAnimated& other);

private:
    void record_property(model::AnimatableBase* property);

    std::vector<model::AnimatableBase*> props;
    QVariantList before;
    QVariantList after;
    std::vector<int> keyframe_before;
    bool keyframe_after = false;
    double time = 0;
    std::vector<bool> add_zero_keyframe;
    std::vector<model::BaseProperty*> props_not_animated;
    /// Per animated property: the value of the keyframe at the command's time (its own
    /// value, not a current value written over the animation), and the mismatch flag.
    QVariantList keyframe_value_before;
    std::vector<bool> mismatch_before;
};

/**
 * The motion path of an animated position replaced as a whole.
 */
class SetPositionBezier : public MergeableCommand<SetPositionBezierId, SetPositionBezier>
{
public:
    SetPositionBezier(model::detail::AnimatedPropertyPosition* property,
                      math::bezier::Bezier before, math::bezier::Bezier after, bool commit,
                      const QString& name = {}, QUndoCommand* parent = nullptr);
    SetPositionBezier(model::detail::AnimatedPropertyPosition* property, math::bezier::Bezier after,
                      bool commit, const QString& name = {}, QUndoCommand* parent = nullptr);

    void redo() override;
    void undo() override;
    bool merge_with(const SetPositionBezier& other);

private:
    model::detail::AnimatedPropertyPosition* property;
    math::bezier::Bezier before;
    math::bezier::Bezier after;
};

/**
 * Scales the timing of a document, a composition or any object by a multiplier as one step.
 * A multiplier that is not a positive finite number cannot be undone by dividing, so such
 * a command does nothing and leaves no history entry.
 */
template <class Target>
class StretchTimeCommand : public QUndoCommand
{
public:
    StretchTimeCommand(Target* target, double multiplier, QUndoCommand* parent = nullptr)
        : QUndoCommand(QObject::tr("Stretch Time"), parent), target(target), multiplier(multiplier)
    {
        if ( !valid() )
            setObsolete(true);
    }

    void redo() override { apply(multiplier); }
    void undo() override { apply(1 / multiplier); }

    bool valid() const { return target && std::isfinite(multiplier) && multiplier > 0; }

private:
    void apply(double factor)
    {
        if ( !valid() )
            return;
        if constexpr ( std::is_base_of_v<model::Object, Target> )
        {
            target->stretch_time(factor);
            if ( auto document = target->document() )
                target->set_time(document->current_time());
        }
        else
        {
            target->stretch_time(factor);
        }
    }

    Target* target;
    double multiplier;
};

} // namespace kelvane::command

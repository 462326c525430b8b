// The drawable writer's attribute recording: current values on the element, values at every
// keyframe time for the animators, and the group transform attributes.
#include "editor/core/io/avd/avd_renderer_private.hpp"

#include <cmath>

#include <QCoreApplication>
#include <QPointF>
#include <QVector2D>

#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"

namespace kelvane::io::avd {

namespace {

// Six significant digits without trailing zeros: 0.5 stays "0.5" and two thirds becomes
// "0.666667".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Whatever is not recognised as a path or a colour is declared a number, so an attribute of
// another kind needs its own branch here.
QString value_type(const QString& attribute)
{
    if ( attribute == QLatin1String("pathData") )
        return QStringLiteral("pathType");
    if ( attribute.contains(QLatin1String("Color")) )
        return QStringLiteral("colorType");
    return QStringLiteral("floatType");
}

} // namespace

// Runs the same callback on the current values and on the values at each keyframe, so the static
// attributes and the animated ones are derived alike. Properties belong in one call when an
// attribute depends on more than one of them, because the join then supplies all their values at
// each keyframe time.
void AvdRenderer::Private::AnimationHelper::render_properties(
    QDomElement& element, std::vector<const model::AnimatableBase*> properties,
    const ValueFunction& callback)
{
    model::JoinAnimatables join(std::move(properties));
    // The callback finds its values by position, in the order in which the properties were passed.
    const QVariantList current = join.current_value();
    for ( const auto& [attribute, text] :
          callback(std::vector<QVariant>(current.begin(), current.end())) )
        element.setAttribute(QStringLiteral("android:") + attribute, text);

    const auto& keyframes = join.keyframes();
    // Fewer than two keyframes leave nothing to move between; the element keeps the current values
    // set above.
    if ( keyframes.size() < 2 )
        return;
    for ( std::size_t i = 0; i < keyframes.size(); i++ )
    {
        const double time = parent->to_milliseconds(keyframes[i].time);
        const Attributes values =
            callback(std::vector<QVariant>(keyframes[i].values.begin(), keyframes[i].values.end()));
        // A held value stays until a frame before the next keyframe, then jumps: readers
        // count whole frames.
        const model::KeyframeTransition transition =
            keyframes[i].transitions.empty()
                ? model::KeyframeTransition()
                : model::JoinAnimatables::Keyframe::mix_transitions(keyframes[i].transitions);
        // The last keyframe has no successor to wait for and is never treated as held.
        const bool held = i + 1 < keyframes.size() && transition.hold();
        const double next = held ? parent->to_milliseconds(keyframes[i + 1].time - 1) : time;
        for ( const auto& [attribute, text] : values )
        {
            // Entries are keyed by time in milliseconds, which keeps them ordered. Recording the
            // same attribute at the same time again replaces the earlier entry.
            this->properties[attribute][time] = Keyframe{text, transition};
            // A hold from frame 10 to frame 20 gets a second entry with the same text at frame 19.
            // If the next keyframe is a frame away or less, that entry would not lie after this
            // one and is left out.
            if ( next > time )
                this->properties[attribute][next] = Keyframe{text, {}};
        }
    }
}

// Turns the recorded keyframes into one animator for each neighbouring pair, under a target that
// refers to the element by name. All animators share one set, which by the platform's default
// starts its parts together, so each offset counts from the start of the whole animation.
QDomElement AvdRenderer::Private::AnimationHelper::render_object_animators() const
{
    QDomDocument& dom = parent->dom;
    QDomElement target = dom.createElement(QStringLiteral("target"));
    target.setAttribute(QStringLiteral("android:name"), name);
    QDomElement attr = dom.createElement(QStringLiteral("aapt:attr"));
    target.appendChild(attr);
    attr.setAttribute(QStringLiteral("name"), QStringLiteral("android:animation"));
    QDomElement set = dom.createElement(QStringLiteral("set"));
    attr.appendChild(set);
    for ( const auto& [attribute, keyframes] : properties )
    {
        // Entries at 0, 500 and 1500 give two animators: offset 0 with duration 500, and offset
        // 500 with duration 1000. A single entry gives none.
        for ( auto it = keyframes.begin(), next = std::next(it);
              it != keyframes.end() && next != keyframes.end(); ++it, ++next )
        {
            QDomElement animator = dom.createElement(QStringLiteral("objectAnimator"));
            set.appendChild(animator);
            animator.setAttribute(QStringLiteral("android:propertyName"), attribute);
            animator.setAttribute(QStringLiteral("android:valueType"), value_type(attribute));
            animator.setAttribute(QStringLiteral("android:startOffset"), number(it->first));
            animator.setAttribute(QStringLiteral("android:valueFrom"), it->second.value);
            animator.setAttribute(QStringLiteral("android:valueTo"), next->second.value);
            animator.setAttribute(QStringLiteral("android:duration"),
                                  number(next->first - it->first));
            // The easing is that of the keyframe the pair starts from, so the transition of the
            // last keyframe is never written.
            write_interpolator(animator, it->second.transition);
        }
    }
    return target;
}

void AvdRenderer::Private::AnimationHelper::write_interpolator(
    QDomElement& animator, const model::KeyframeTransition& transition) const
{
    // An animator without an interpolator eases in and out, as the platform's default does.
    using model::KeyframeTransition;
    // A hold longer than a frame has the same value at both ends, so linear changes nothing there.
    if ( transition.straight() || transition.hold() )
        animator.setAttribute(QStringLiteral("android:interpolator"),
                              QStringLiteral("@android:anim/linear_interpolator"));
    else if ( !(transition ==
                KeyframeTransition(KeyframeTransition::Ease, KeyframeTransition::Ease)) )
        parent->left_out.tell(QCoreApplication::translate(
            "QObject", "Keyframe easing other than linear is written as the platform's ease in "
                       "and out"));
}

// Stretches the recorded animation to end_time by repeating one final value. It has to run after
// all properties are recorded and before the animators are written. With a last keyframe at 800
// and an end of 1000, it adds an entry at 1000, which becomes an animator of 200 between equal
// values.
void AvdRenderer::Private::hold_to_end()
{
    // The attribute recorded furthest carries the hold, which changes no value.
    std::map<double, Keyframe>* latest = nullptr;
    for ( auto& [name, helper] : animators )
        for ( auto& [attribute, keyframes] : helper.properties )
            if ( !keyframes.empty() &&
                 (!latest || keyframes.rbegin()->first > latest->rbegin()->first) )
                latest = &keyframes;
    // Nothing is added when no attribute is animated, when the end is not a finite number or when
    // the keyframes already reach it.
    if ( !latest || !std::isfinite(end_time) || latest->rbegin()->first >= end_time )
        return;
    Keyframe& last = latest->rbegin()->second;
    // This keyframe now starts an animator, so its transition will be written; the easing it had
    // so far led nowhere and is dropped.
    last.transition = model::KeyframeTransition();
    const QString value = last.value;
    (*latest)[end_time] = Keyframe{value, {}};
}

// Returns the one helper for a name and creates it on first use. Calls with the same name
// therefore collect their attributes under the same target.
AvdRenderer::Private::AnimationHelper& AvdRenderer::Private::animator(const QString& name)
{
    auto it = animators.find(name);
    if ( it == animators.end() )
        it = animators.emplace(name, AnimationHelper(this, name)).first;
    return it->second;
}

void AvdRenderer::Private::render_transform(model::Transform* transform, QDomElement& element,
                                            const QString& name)
{
    AnimationHelper& helper = animator(name);
    if ( transform->position.curved() )
    {
        // The warning names the object that owns the transform, or the transform itself when it
        // has no such owner.
        const model::Object* owner =
            transform->sub_object_owner() ? transform->sub_object_owner() : transform;
        warning(QT_TRANSLATE_NOOP("QObject", "%s: the motion path is written as straight lines"),
                owner->object_name());
    }
    // Anchor and position are joined because the translation depends on both: a keyframe on either
    // one changes it.
    helper.render_properties(
        element, {&transform->anchor_point, &transform->position},
        [](const std::vector<QVariant>& values) {
            const QPointF anchor = values[0].toPointF();
            const QPointF position = values[1].toPointF();
            // The platform scales and rotates about the pivot and then translates. With the anchor
            // as pivot, moving by the difference puts the anchor point on the position: anchor
            // (10, 10) and position (50, 30) give a translation of (40, 20).
            return Attributes{
                {QStringLiteral("pivotX"), number(anchor.x())},
                {QStringLiteral("pivotY"), number(anchor.y())},
                {QStringLiteral("translateX"), number(position.x() - anchor.x())},
                {QStringLiteral("translateY"), number(position.y() - anchor.y())},
            };
        });
    // Scale and rotation each have attributes of their own, so they are recorded apart and keep
    // their own keyframe times and easing.
    helper.render_properties(element, {&transform->scale}, [](const std::vector<QVariant>& values) {
        const QVector2D scale = values[0].value<QVector2D>();
        return Attributes{{QStringLiteral("scaleX"), number(double(scale.x()))},
                          {QStringLiteral("scaleY"), number(double(scale.y()))}};
    });
    helper.render_properties(
        element, {&transform->rotation}, [](const std::vector<QVariant>& values) {
            return Attributes{{QStringLiteral("rotation"), number(values[0].toDouble())}};
        });
}

} // namespace kelvane::io::avd

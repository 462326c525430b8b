// SMIL output: property values as attributes, and their keyframes as animation elements that
// run over the composition's time range and repeat.
#include <algorithm>
#include <cmath>

#include <QVector2D>

#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/animation/transform.hpp"

namespace kelvane::io::svg {

// Sets attributes from the current values of properties, then adds SMIL elements for their keys.
// write_properties samples several properties together at the union of their key times, while
// transform_to_attr gives each part of a transform a nested group and passes that part's keys on
// directly. Both feed AnimationData: add_keyframe collects the values in order of time, then
// add_dom fits them to the range from ip to op and writes one animation element per attribute.
// Keys come in the local time of their object and add_keyframe converts them, so callers must not
// convert them first.
std::vector<model::FrameTime> keyframe_times(const std::vector<model::AnimatableBase*>& properties)
{
    std::vector<model::FrameTime> times;
    for ( const model::AnimatableBase* property : properties )
        for ( int i = 0; i < property->keyframe_count(); i++ )
            times.push_back(property->keyframe(i)->time());
    std::sort(times.begin(), times.end());
    // std::unique only drops equal neighbours, so the sort has to come first. Keys at 0 and 30 on
    // one property and at 30 and 60 on another give 0, 30, 60.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// The first property in the list with a key at this time decides the easing for the whole group,
// so the order of the list matters when keys coincide. With no key at that time the result is a
// default transition.
model::KeyframeTransition transition_at(const std::vector<model::AnimatableBase*>& properties,
                                        model::FrameTime time)
{
    for ( const model::AnimatableBase* property : properties )
        for ( int i = 0; i < property->keyframe_count(); i++ )
            if ( property->keyframe(i)->time() == time )
                return property->keyframe(i)->transition();
    return {};
}

namespace {

// Fixed notation with six decimals, never an exponent. It serves for clock values and for the
// fractions in keyTimes alike: 0.25 becomes 0.250000.
QString seconds(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

SvgRenderer::Private::AnimationData::AnimationData(Private* writer, const QStringList& attributes)
    : writer(writer), attributes(attributes)
{}

// A key's spline describes the segment from that key to the next. Keys must arrive in ascending
// time, as nothing here sorts them and add_dom trims from the two ends. A hold key with value A at
// 0, followed by B at 30, is stored as A at 0, A at 30 and B at 30.
void SvgRenderer::Private::AnimationData::add_keyframe(model::FrameTime time,
                                                       const QStringList& values,
                                                       const model::KeyframeTransition& transition)
{
    time = writer->global_time(time);
    // A held value keeps until the next key, which then starts with a jump.
    if ( hold_pending && !keys.empty() )
        keys.push_back({time, keys.back().values, QStringLiteral("0 0 1 1")});
    const QPointF before = transition.before();
    const QPointF after = transition.after();
    // A held segment can take the linear curve because both of its ends carry the same value.
    const QString spline = transition.hold() ? QStringLiteral("0 0 1 1")
                                             : QStringLiteral("%1 %2 %3 %4")
                                                   .arg(number(before.x()), number(before.y()),
                                                        number(after.x()), number(after.y()));
    keys.push_back({time, values, spline});
    // The repeated value needs the time of the next key, which is not known yet, so the hold is
    // only noted here.
    hold_pending = transition.hold();
}

// Writes nothing for fewer than two keys, so the plain attribute stands alone. With an empty type
// the named attributes are animated; otherwise type is the transform function, and the names in
// attributes are not written, only their number counts.
void SvgRenderer::Private::AnimationData::add_dom(QDomElement& element, const char* tag,
                                                  const QString& type)
{
    if ( keys.size() < 2 )
        return;
    const double ip = writer->ip;
    const double op = writer->op;
    // The animation covers the whole range: the first and last values hold at the ends.
    if ( keys.front().time > ip )
        keys.insert(keys.begin(), {ip, keys.front().values, QStringLiteral("0 0 1 1")});
    // The added key needs no spline, as no segment follows it. The segment leading to it runs
    // between equal values, so the curve of the key before has no effect there.
    if ( keys.back().time < op )
        keys.push_back({op, keys.back().values, {}});
    while ( !keys.empty() && keys.back().time > op )
        keys.pop_back();
    // Of the keys before ip at most the last stays. With ip at 10 and keys at 0, 10 and 20, the
    // one at 0 goes.
    while ( keys.size() > 1 && keys[1].time <= ip && keys.front().time < ip )
        keys.erase(keys.begin());

    for ( int attr = 0; attr < attributes.size(); attr++ )
    {
        QString values, times, splines;
        for ( std::size_t i = 0; i < keys.size(); i++ )
        {
            if ( i )
            {
                values += u';';
                times += u';';
            }
            values += keys[i].values.value(attr);
            // keyTimes are fractions of the duration: with ip 0 and op 60, a key at 15 gives 0.25.
            // The clamp puts a key still lying before ip at 0.
            times += seconds(std::clamp((keys[i].time - ip) / (op - ip), 0.0, 1.0));
            // SMIL wants one spline per segment, one fewer than there are values: three keys give
            // two splines.
            if ( i + 1 < keys.size() )
            {
                if ( i )
                    splines += u';';
                splines += keys[i].spline.isEmpty() ? QStringLiteral("0 0 1 1") : keys[i].spline;
            }
        }
        QDomElement anim = writer->element(element, tag);
        anim.setAttribute(QStringLiteral("begin"), seconds(ip / writer->fps));
        anim.setAttribute(QStringLiteral("dur"), seconds((op - ip) / writer->fps));
        if ( !type.isEmpty() )
            anim.setAttribute(QStringLiteral("type"), type);
        else
            anim.setAttribute(QStringLiteral("attributeName"), attributes[attr]);
        if ( tag == QLatin1String("animateTransform") )
            anim.setAttribute(QStringLiteral("attributeName"), QStringLiteral("transform"));
        anim.setAttribute(QStringLiteral("repeatCount"), QStringLiteral("indefinite"));
        anim.setAttribute(QStringLiteral("values"), values);
        anim.setAttribute(QStringLiteral("keyTimes"), times);
        anim.setAttribute(QStringLiteral("calcMode"), QStringLiteral("spline"));
        anim.setAttribute(QStringLiteral("keySplines"), splines);
    }
}

void SvgRenderer::Private::write_property(QDomElement& element, model::AnimatableBase* property,
                                          const QString& attribute,
                                          const std::function<QString(const QVariant&)>& text)
{
    write_properties(element, {property}, {attribute}, [&](model::FrameTime time) {
        return QStringList{text(property->value(time))};
    });
    // Replaces the text write_properties made from the value at the property's time with that of
    // its current value.
    element.setAttribute(attribute, text(property->value()));
}

// texts must return one string per attribute, in the order of attributes, for any time asked: it
// is called at the keys of every property in the list, where the others may have none.
void SvgRenderer::Private::write_properties(
    QDomElement& element, const std::vector<model::AnimatableBase*>& properties,
    const QStringList& attributes, const std::function<QStringList(model::FrameTime)>& texts,
    const QString& transform_type)
{
    const model::FrameTime now = properties.empty() ? 0 : properties.front()->time();
    const QStringList current = texts(now);
    for ( int i = 0; i < attributes.size(); i++ )
        element.setAttribute(attributes[i], transform_type.isEmpty()
                                                ? current.value(i)
                                                : transform_type + u'(' + current.value(i) + u')');
    if ( !writes_animation() )
        return;
    // Distinct times are counted, so two properties with one key each at the same time still count
    // as static.
    const std::vector<model::FrameTime> times = keyframe_times(properties);
    if ( times.size() < 2 )
        return;
    AnimationData data(this, attributes);
    // Keyframes of a pre-composition can lie outside the written range: the values at its
    // ends are keys of their own, so the part inside animates as it should.
    const model::FrameTime local_ip = local_time(ip);
    const model::FrameTime local_op = local_time(op);
    // For a local range of 0 to 60 and keys at -10, 30 and 80, the keys written are 0, 30 and 60,
    // with the values at 0 and 60 sampled between the real keys.
    if ( times.front() < local_ip )
        data.add_keyframe(local_ip, texts(local_ip), transition_at(properties, times.front()));
    for ( model::FrameTime time : times )
        if ( time >= local_ip && time <= local_op )
            data.add_keyframe(time, texts(time), transition_at(properties, time));
    if ( times.back() > local_op )
        data.add_keyframe(local_op, texts(local_op), {});
    if ( transform_type.isEmpty() )
        data.add_dom(element);
    else
        data.add_dom(element, "animateTransform", transform_type);
}

// QTransform multiplies row vectors, so these six members are already in the order SVG expects and
// nothing is transposed.
QString SvgRenderer::Private::matrix_text(const QTransform& m)
{
    return QStringLiteral("matrix(%1, %2, %3, %4, %5, %6)")
        .arg(number(m.m11()), number(m.m12()), number(m.m21()), number(m.m22()), number(m.dx()),
             number(m.dy()));
}

// Returns the element the content belongs in: the given one when the transform is static,
// otherwise the innermost of four new groups. Content added to the given element instead would
// miss the animated transform.
QDomElement SvgRenderer::Private::transform_to_attr(QDomElement& element,
                                                    model::Transform* transform, bool auto_orient)
{
    std::vector<model::AnimatableBase*> parts{&transform->anchor_point, &transform->position,
                                              &transform->scale, &transform->rotation};
    if ( !writes_animation() || keyframe_times(parts).size() < 2 )
    {
        element.setAttribute(QStringLiteral("transform"), matrix_text(transform->transform_matrix(
                                                              transform->time(), auto_orient)));
        return element;
    }

    const bool curved = transform->position.curved();
    const model::Object* owner =
        transform->sub_object_owner() ? transform->sub_object_owner() : transform;
    if ( transform->position.keyframe_count() > 1 && curved )
        left_out_of_file(
            QT_TRANSLATE_NOOP("QObject", "%s: the motion path is written as straight lines"),
            owner->object_name());
    if ( transform->position.keyframe_count() > 1 && auto_orient )
        left_out_of_file(
            QT_TRANSLATE_NOOP("QObject", "%s: the turn along the motion path is not written"),
            owner->object_name());

    // Animated: one wrapper per component, outermost first, so each animates on its own.
    auto point_text = [](const QVariant& v) {
        const QPointF p = v.toPointF();
        return number(p.x()) + u' ' + number(p.y());
    };
    auto wrap = [&](QDomElement outer, model::AnimatableBase* property, const QString& type,
                    const std::function<QString(const QVariant&)>& text) {
        QDomElement g = this->element(outer, "g");
        const QString now = text(property->value());
        g.setAttribute(QStringLiteral("transform"), type + u'(' + now + u')');
        // A position with its only key at 0 and a rotation with its only key at 30 make two key
        // times together, so the groups are written, but neither gets an animation.
        if ( property->keyframe_count() > 1 )
        {
            AnimationData data(this, {type});
            for ( int i = 0; i < property->keyframe_count(); i++ )
            {
                const model::KeyframeBase* kf = property->keyframe(i);
                data.add_keyframe(kf->time(), {text(kf->value())}, kf->transition());
            }
            data.add_dom(g, "animateTransform", type);
        }
        return g;
    };
    // Nesting applies the innermost group first. With anchor (10, 0), scale 2, rotation 90 and
    // position (100, 50), the point (15, 0) goes to (5, 0), (10, 0), (0, 10) and ends at (100,
    // 60).
    QDomElement g = wrap(element, &transform->position, QStringLiteral("translate"), point_text);
    g = wrap(g, &transform->rotation, QStringLiteral("rotate"),
             [](const QVariant& v) { return number(v.toDouble()); });
    g = wrap(g, &transform->scale, QStringLiteral("scale"), [](const QVariant& v) {
        const QVector2D s = v.value<QVector2D>();
        return number(s.x()) + u' ' + number(s.y());
    });
    return wrap(g, &transform->anchor_point, QStringLiteral("translate"), [](const QVariant& v) {
        const QPointF p = v.toPointF();
        return number(-p.x()) + u' ' + number(-p.y());
    });
}

} // namespace kelvane::io::svg

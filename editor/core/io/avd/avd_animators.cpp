// The drawable reader's animators: object animators and their value holders and keyframes,
// millisecond timing and the platform's named interpolators.
#include "editor/core/io/avd/avd_parser_private.hpp"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/core/io/svg/path_parser.hpp"

namespace kelvane::io::avd {

namespace {

using io::detail::ValueVariant;
using Descriptive = model::KeyframeTransition::Descriptive;

// The type is chosen by property name alone, so all keyframes of one property hold the same kind
// of value, which blending between them requires.
ValueVariant::Type property_type(const QString& name)
{
    if ( name == QLatin1String("pathData") )
        return ValueVariant::Bezier;
    if ( name.endsWith(QLatin1String("Color")) )
        return ValueVariant::Color;
    return ValueVariant::Vector;
}

double to_number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

AvdParser::Private::AnimatedProperties&
AvdParser::Private::get_animations(const QDomElement& element)
{
    // The record is created on first access, and elements with the same name share it.
    return animations[value(element, QStringLiteral("name"))];
}

// Reads an animator or a set of any depth. base is the time in milliseconds at which the element
// starts, and the result is the time at which it ends. Two animators of 300 and 200 in a
// sequential set starting at 0 run from 0 and from 300 and end at 500; in any other set both start
// at 0 and the end is 300.
double AvdParser::Private::parse_animators(AnimatedProperties& properties,
                                           const QDomElement& element, double base)
{
    if ( local_tag(element) == QLatin1String("objectAnimator") )
        return parse_animator(properties, element, base);
    // A sequential set starts each of its parts as the one before it ends.
    const bool sequential =
        local_tag(element) == QLatin1String("set") &&
        value(element, QStringLiteral("ordering")) == QLatin1String("sequentially");
    double end = base;
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
    {
        const double child_end = parse_animators(properties, child, sequential ? end : base);
        // The maximum covers parts that run together, where the longest one decides, and keeps a
        // part that ends early from pulling the end back.
        end = std::max(end, child_end);
    }
    return end;
}

// Converts one animator's timing to frames, adds its keyframes to the properties it names and
// returns its end in milliseconds.
double AvdParser::Private::parse_animator(AnimatedProperties& properties,
                                          const QDomElement& animator, double base)
{
    const double offset =
        base + to_number(value(animator, QStringLiteral("startOffset"), QStringLiteral("0")));
    const double duration =
        to_number(value(animator, QStringLiteral("duration"), QStringLiteral("0")));
    const QString repeats = value(animator, QStringLiteral("repeatCount"), QStringLiteral("0"));
    // The text is compared, not a number, so any value other than "0" is reported, including a
    // repeat without end. The animator is still read.
    if ( repeats.trimmed() != QLatin1String("0") )
        left_out.tell(QCoreApplication::translate(
            "AvdParser", "Animator repeats (`repeatCount`) are not imported; each animator "
                         "plays once"));
    if ( has(animator, QStringLiteral("propertyXName")) ||
         has(animator, QStringLiteral("propertyYName")) )
        left_out.tell(QCoreApplication::translate(
            "AvdParser", "Animators along a path (`propertyXName`, `propertyYName`) are not "
                         "imported"));
    const double fps = animate_parser.fps;
    // Times become whole frames, limited to the range of the frame parser. At 30 frames per
    // second, an offset of 250 is 7.5 and rounds to frame 8; a duration of 500 adds 15 frames and
    // ends at frame 23. The end builds on the rounded start, so the length is not rounded twice.
    const double start =
        std::clamp(std::round(offset / 1000 * fps), -svg::detail::AnimateParser::max_frame,
                   svg::detail::AnimateParser::max_frame);
    const double end =
        std::clamp(std::round(duration / 1000 * fps + start),
                   -svg::detail::AnimateParser::max_frame, svg::detail::AnimateParser::max_frame);
    animate_parser.widen(start, end);

    // Collects the names so that each property is sorted once, after the animator and its holders
    // have added their keyframes, even if they name the same one.
    std::set<QString> touched;
    const QString name = value(animator, QStringLiteral("propertyName"));
    if ( !name.isEmpty() )
    {
        // The animator itself can carry values or keyframes, in the same form as a holder, so both
        // go through the same method.
        parse_animated_prop(properties.properties[name], name, animator, start, end);
        touched.insert(name);
    }
    for ( QDomElement holder = animator.firstChildElement(); !holder.isNull();
          holder = holder.nextSiblingElement() )
    {
        if ( local_tag(holder) != QLatin1String("propertyValuesHolder") )
            continue;
        const QString holder_name = value(holder, QStringLiteral("propertyName"));
        if ( holder_name.isEmpty() )
            continue;
        parse_animated_prop(properties.properties[holder_name], holder_name, holder, start, end);
        touched.insert(holder_name);
    }
    // Stable, so keyframes at one time keep the order they were read in and output repeats.
    for ( const QString& touched_name : touched )
    {
        auto& keyframes = properties.properties[touched_name].keyframes;
        // Sorting is needed because several animators may add to one property in any order of
        // time, and the code that merges keyframes steps through them in sequence. If one animator
        // ends on the frame where the next one read begins, the end value stays first and the
        // property jumps to the new start value.
        std::stable_sort(keyframes.begin(), keyframes.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    // Uses the unrounded milliseconds, so frame rounding does not add up along a sequence. A
    // negative duration counts as 0 here, so the reported end never lies before the animator's own
    // start.
    return offset + std::max(duration, 0.0);
}

// Appends keyframes without sorting them; parse_animator does that afterwards. valueFrom gives a
// keyframe at start, valueTo one at end, and each is simply left out when its attribute is
// missing.
void AvdParser::Private::parse_animated_prop(io::detail::AnimatedProperty& property,
                                             const QString& name, const QDomElement& element,
                                             double start, double end)
{
    const ValueVariant::Type type = property_type(name);
    if ( has(element, QStringLiteral("valueFrom")) )
        property.keyframes.push_back(
            {start, parse_animated_value(value(element, QStringLiteral("valueFrom")), type),
             interpolator(value(element, QStringLiteral("interpolator")))});
    if ( has(element, QStringLiteral("valueTo")) )
        property.keyframes.push_back(
            {end, parse_animated_value(value(element, QStringLiteral("valueTo")), type),
             model::KeyframeTransition(model::KeyframeTransition::Ease)});
    for ( QDomElement keyframe = element.firstChildElement(); !keyframe.isNull();
          keyframe = keyframe.nextSiblingElement() )
    {
        if ( local_tag(keyframe) != QLatin1String("keyframe") )
            continue;
        const double fraction = to_number(value(keyframe, QStringLiteral("fraction")));
        // The fraction runs from start to end: 0.25 between frames 10 and 30 gives frame 15. The
        // result is not rounded, so it can fall between frames, and a fraction outside 0 to 1
        // lands outside the animator's span, which is why it is clamped below.
        const double time = (1 - fraction) * start + fraction * end;
        property.keyframes.push_back(
            {std::clamp(time, -svg::detail::AnimateParser::max_frame,
                        svg::detail::AnimateParser::max_frame),
             parse_animated_value(value(keyframe, QStringLiteral("value")), type),
             interpolator(value(keyframe, QStringLiteral("interpolator")))});
    }
}

// A number is stored as a vector with one entry, so numeric properties blend through the vector
// branch of ValueVariant::lerp.
ValueVariant AvdParser::Private::parse_animated_value(const QString& text,
                                                      ValueVariant::Type type) const
{
    switch ( type )
    {
        case ValueVariant::Vector:
            return ValueVariant(to_number(text));
        case ValueVariant::Bezier:
            return ValueVariant(svg::detail::PathDParser(text).parse());
        case ValueVariant::String:
            return ValueVariant(text);
        case ValueVariant::Color:
            return ValueVariant(parse_color(text));
    }
    return ValueVariant(std::vector<double>{});
}

model::KeyframeTransition AvdParser::Private::interpolator(const QString& name) const
{
    using model::KeyframeTransition;
    // Each name maps to the easing at the start and at the end of the stretch after the keyframe.
    // The linear entry matches the name the drawable writer uses, so linear easing survives being
    // written and read again. The table is built on the first call and shared by later ones.
    static const std::map<QString, std::pair<Descriptive, Descriptive>> known = {
        {QStringLiteral("@android:interpolator/fast_out_slow_in"),
         {KeyframeTransition::Fast, KeyframeTransition::Ease}},
        {QStringLiteral("@android:interpolator/fast_out_linear_in"),
         {KeyframeTransition::Fast, KeyframeTransition::Linear}},
        {QStringLiteral("@android:interpolator/linear_out_slow_in"),
         {KeyframeTransition::Linear, KeyframeTransition::Ease}},
        {QStringLiteral("@android:anim/accelerate_decelerate_interpolator"),
         {KeyframeTransition::Ease, KeyframeTransition::Ease}},
        {QStringLiteral("@android:anim/accelerate_interpolator"),
         {KeyframeTransition::Ease, KeyframeTransition::Fast}},
        {QStringLiteral("@android:anim/decelerate_interpolator"),
         {KeyframeTransition::Fast, KeyframeTransition::Ease}},
        {QStringLiteral("@android:anim/linear_interpolator"),
         {KeyframeTransition::Linear, KeyframeTransition::Linear}},
        {QString(), {KeyframeTransition::Ease, KeyframeTransition::Ease}},
    };
    auto found = known.find(name);
    if ( found != known.end() )
        return KeyframeTransition(found->second.first, found->second.second);
    // An unknown name does not stop the import: it is reported, and the keyframe eases at both
    // ends. The placeholder is filled in by hand because the translated text uses %s, which
    // QString's arg does not replace.
    warning(QCoreApplication::translate("QObject", "Unknown interpolator %s")
                .replace(QLatin1String("%s"), name));
    return KeyframeTransition(KeyframeTransition::Ease, KeyframeTransition::Ease);
}

} // namespace kelvane::io::avd

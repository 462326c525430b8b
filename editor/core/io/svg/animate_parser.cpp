/*
 * Turns SMIL animation elements of an SVG document into keyframe data. Control starts at
 * parse_animated_properties or parse_animated_transform, which group the animations of one element
 * by key and hand each group on, so that animations of the same attribute are read together.
 * parse_curve reads a single animation into lists of values, times and transitions that share one
 * index, with get_values or read_motion_path supplying the values. Failures are reported through
 * warning and an empty result, not by exceptions. The reading methods are const, yet they gather
 * shared state on the way: the time range, the resolved timing and the motions already read.
 */
#include "editor/core/io/svg/animate_parser.hpp"

#include <QCoreApplication>

#include "editor/core/io/svg/parse_color.hpp"
#include "editor/core/io/svg/path_parser.hpp"
#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::io::svg::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SvgParser", text);
}

// Control points on two opposite corners of the unit square put the easing curve on the diagonal,
// so progress equals elapsed time. With hold set, the value stays until the next keyframe, which
// is what discrete animations need.
model::KeyframeTransition default_transition(bool hold = false)
{
    return model::KeyframeTransition(QPointF(0, 0), QPointF(1, 1), hold);
}

// Empty entries are dropped, so a closing semicolon does no harm: "0;1;" gives two entries.
// Callers compare this count with the number of values.
QStringList split_entries(const QString& text)
{
    return text.split(AnimateParser::frame_separator_re, Qt::SkipEmptyParts);
}

/// How far apart two values are when they are passed at an even pace, as the browsers measure
/// it: numbers by their difference, colours by their distance in red, green and blue. None
/// for lists of numbers and paths, which the browsers move through at a linear rate.
std::optional<double> paced_distance(const io::detail::ValueVariant& a,
                                     const io::detail::ValueVariant& b)
{
    using Type = io::detail::ValueVariant::Type;
    // Only single numbers have a distance here. The size test also comes before scalar(), so that
    // there is exactly one number to read.
    if ( a.type() == Type::Vector && b.type() == Type::Vector && a.vector().size() == 1 &&
         b.vector().size() == 1 )
        return std::abs(b.scalar() - a.scalar());
    // Alpha takes no part: two colours that differ only in opacity are 0 apart. Pure red to pure
    // green is sqrt(1 + 1), about 1.41.
    if ( a.type() == Type::Color && b.type() == Type::Color )
        return std::hypot(b.color().redF() - a.color().redF(),
                          b.color().greenF() - a.color().greenF(),
                          b.color().blueF() - a.color().blueF());
    return {};
}

/// The distance from each value to the one before it (0 for the first); empty when the values
/// cannot be paced.
std::vector<double> paced_steps(const std::vector<io::detail::ValueVariant>& values)
{
    // The leading 0 keeps steps as long as values, so one index serves both. An empty list still
    // yields this single 0, but parse_curve returns on empty values before it uses the steps.
    std::vector<double> steps{0};
    for ( std::size_t i = 1; i < values.size(); i++ )
    {
        const std::optional<double> step = paced_distance(values[i - 1], values[i]);
        // One pair without a usable distance voids the whole list, because a partial list would no
        // longer line up with the values. Text such as "inf" or "nan" can parse as a number, hence
        // the test for finite steps.
        if ( !step || !std::isfinite(*step) )
            return {};
        steps.push_back(*step);
    }
    return steps;
}

/// The times from 0 to 1 at which values so far apart are reached at an even pace; empty when
/// nothing moves.
std::vector<double> paced_times(const std::vector<double>& steps)
{
    double total = 0;
    for ( double step : steps )
        total += step;
    // Written as a negation so that a NaN total is refused as well as 0. Finite steps can still
    // add up to infinity, which would turn the divisions below into 0 or NaN.
    if ( !(total > 0) || !std::isfinite(total) )
        return {};
    std::vector<double> times;
    double done = 0;
    for ( double step : steps )
    {
        // Each time is the share of the whole way covered so far: steps 0, 3, 1 give times 0,
        // 0.75, 1. Steps are never negative, so the times never go backwards.
        done += step;
        times.push_back(std::min(done / total, 1.0));
    }
    return times;
}

/// The points of a motion path, one value each, with the length of the way to each from the
/// one before: a move to another sub-path has none. close: a closed sub-path ends back at its
/// start, as an even pace goes round it.
void read_motion_path(const math::bezier::MultiBezier& path, bool close, AnimationCurve& curve,
                      std::vector<double>& steps)
{
    // Each sub-path is taken by value, because closing it below changes it and the path passed in
    // must stay as it was.
    for ( math::bezier::Bezier bezier : path )
    {
        if ( close && bezier.closed() && bezier.size() > 1 )
        {
            // The way back to the start becomes an ordinary last segment, so the loop below
            // measures it like the others. The closed flag is then cleared, as the end point is
            // now written out.
            bezier.add_close_point();
            bezier.set_closed(false);
        }
        for ( int i = 0; i < bezier.size(); i++ )
        {
            const math::bezier::Point& point = bezier[i];
            // values, points and steps grow together, one entry per point. The value holds just
            // the position, while points keeps the full bezier point with its tangents.
            curve.values.push_back(std::vector<double>{point.pos.x(), point.pos.y()});
            curve.points.push_back(point);
            // The length is measured along the curve, not straight between the points. The 0 for
            // the first point of a sub-path gives it the same time as the end of the sub-path
            // before, so a jump takes no time.
            steps.push_back(
                i == 0 ? 0
                       : math::bezier::LengthData(
                             math::bezier::CubicBezierSolver<QPointF>(bezier.segment(i - 1)), 20)
                             .length());
        }
    }
}

} // namespace

// The comma form is tried first, so "1 , 2" holds one separator and not a space followed by a
// comma.
const QRegularExpression AnimateParser::separator(QStringLiteral("\\s*,\\s*|\\s+"));
const QRegularExpression AnimateParser::frame_separator_re(QStringLiteral("\\s*;\\s*"));

void AnimateParser::warning(const QString& text) const
{
    if ( on_warning && !quiet_ )
        on_warning(text);
}

// The first range replaces whatever the fields held, so their initial values never count. Later
// ranges can only extend it: 2 to 5 followed by 1 to 3 gives 1 to 5.
void AnimateParser::widen(double begin, double end) const
{
    if ( !has_time_range )
    {
        min_time = begin;
        max_time = end;
        has_time_range = true;
        return;
    }
    min_time = std::min(min_time, begin);
    max_time = std::max(max_time, end);
}

// Tries a list, then a single number, then a colour, and returns an empty list if none fits. "10,
// 20" gives {10, 20} and "red" gives {1, 0, 0, 1}. Only text without commas or spaces gets as far
// as the colour test.
std::vector<double> AnimateParser::split_values(const QString& text)
{
    std::vector<double> out;
    if ( separator.match(text).hasMatch() )
    {
        // A part that is not a number counts as 0 without a warning. Skipping empty parts matters
        // for text with a space at either end: " 5" gives {5}.
        for ( const QString& part : text.split(separator, Qt::SkipEmptyParts) )
            out.push_back(part.toDouble());
        return out;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if ( ok )
        return {value};
    const QColor color = QColor::fromString(text);
    if ( color.isValid() )
        return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    return out;
}

io::detail::ValueVariant AnimateParser::parse_value(const QString& text,
                                                    io::detail::ValueVariant::Type type) const
{
    switch ( type )
    {
        case io::detail::ValueVariant::Vector:
            return split_values(text);
        case io::detail::ValueVariant::Bezier:
            return PathDParser(text).parse();
        case io::detail::ValueVariant::String:
            return text;
        case io::detail::ValueVariant::Color:
            return parse_color(text);
    }
    // Reached only with a type outside the four cases above; the result is then a vector with no
    // numbers.
    return std::vector<double>{};
}

// The attribute name alone decides how text is read, and any name not listed is taken as numbers.
// parse_curve relies on the String type to find values that can only switch.
io::detail::ValueVariant::Type AnimateParser::value_type(const QString& attribute)
{
    using Type = io::detail::ValueVariant::Type;
    if ( attribute == QLatin1String("d") )
        return Type::Bezier;
    if ( attribute == QLatin1String("display") )
        return Type::String;
    if ( attribute == QLatin1String("fill") || attribute == QLatin1String("stroke") ||
         attribute == QLatin1String("stop-color") )
        return Type::Color;
    return Type::Vector;
}

// A `values` list takes precedence over `from`, `to` and `by`. The result holds at least two
// values of matching shape, or is empty after a warning, which parse_curve takes as a failure.
std::vector<io::detail::ValueVariant> AnimateParser::get_values(const QDomElement& animation) const
{
    using Type = io::detail::ValueVariant::Type;
    const QString attribute = animation.attribute(QStringLiteral("attributeName"));
    const Type type = value_type(attribute);

    std::vector<io::detail::ValueVariant> values;
    if ( animation.hasAttribute(QStringLiteral("values")) )
    {
        for ( const QString& part : split_entries(animation.attribute(QStringLiteral("values"))) )
            values.push_back(parse_value(part, type));
        if ( values.size() < 2 )
        {
            warning(tr("Not enough values in `animate`"));
            return {};
        }
        for ( const auto& value : values )
        {
            // Numbers are matched by their place in the list, so every entry needs as many as the
            // first: "0 0;10" is refused for having two and then one. The size is compared only
            // for vectors, as the other types have no number list.
            if ( value.type() != values[0].type() ||
                 (type == Type::Vector && value.vector().size() != values[0].vector().size()) )
            {
                warning(tr("Mismatching `values` in `animate`"));
                return {};
            }
        }
    }
    else
    {
        if ( animation.hasAttribute(QStringLiteral("from")) )
        {
            values.push_back(parse_value(animation.attribute(QStringLiteral("from")), type));
        }
        else if ( attribute == QLatin1String("transform") )
        {
            warning(tr("You need to set `values` or `from` in `animateTransform`"));
            return {};
        }
        else if ( !attribute.isEmpty() && animation.hasAttribute(attribute) )
        {
            values.push_back(parse_value(animation.attribute(attribute), type));
        }
        else
        {
            warning(tr("Missing `from` in `animate`"));
            return {};
        }

        if ( animation.hasAttribute(QStringLiteral("to")) )
        {
            values.push_back(parse_value(animation.attribute(QStringLiteral("to")), type));
        }
        else if ( type == Type::Vector && animation.hasAttribute(QStringLiteral("by")) )
        {
            // `by` is relative, so the end value is the start plus `by`, number by number: from
            // "10 20" by "5 0" ends at "15 20". It is looked at only if `to` is absent.
            const std::vector<double> by = split_values(animation.attribute(QStringLiteral("by")));
            std::vector<double> end = values[0].vector();
            if ( by.size() != end.size() )
            {
                warning(tr("Mismatching `by` and `from` in `animate`"));
                return {};
            }
            for ( std::size_t i = 0; i < end.size(); i++ )
                end[i] += by[i];
            values.push_back(std::move(end));
        }
        else
        {
            warning(tr("Missing `to` or `by` in `animate`"));
            return {};
        }
    }

    if ( type == Type::Bezier )
    {
        // Sub-paths are matched by their place: a path of several animates each of them.
        for ( const auto& value : values )
        {
            // The test for an empty path is needed besides the count, since values that all lack
            // sub-paths would agree on a count of 0.
            if ( value.bezier().empty() || value.bezier().size() != values[0].bezier().size() )
            {
                warning(
                    tr("Can only load animated `d` if each keyframe has the same number of paths"));
                return {};
            }
        }
    }
    return values;
}

// On success values, times and transitions all have the same length, and points is filled only for
// a motion. Failure gives nullopt. target receives only auto_orient, and that stays set even if a
// later check fails.
std::optional<AnimationCurve> AnimateParser::parse_curve(const QDomElement& animation,
                                                         io::detail::AnimatedProperty& target,
                                                         bool motion, bool transform) const
{
    AnimationCurve curve;
    std::vector<io::detail::ValueVariant>& values = curve.values;
    // A motion goes at an even pace along its path unless told otherwise. The browsers move
    // transforms at a linear rate whatever the mode.
    const QString mode = animation.attribute(
        QStringLiteral("calcMode"), motion ? QStringLiteral("paced") : QStringLiteral("linear"));
    // A motion remains paced even with transform set, because parse_animated_transform collects
    // motions too. For other transforms the mode "paced" falls through to key times or equal
    // spacing with linear transitions.
    const bool paced = mode == QLatin1String("paced") && (motion || !transform);
    std::vector<double> steps;
    if ( motion )
    {
        if ( !animation.hasAttribute(QStringLiteral("path")) )
        {
            warning(tr("Missing path for animateMotion"));
            return {};
        }
        if ( animation.hasAttribute(QStringLiteral("rotate")) )
        {
            const QString rotate = animation.attribute(QStringLiteral("rotate"));
            bool ok = false;
            const int degrees = rotate.toInt(&ok);
            if ( rotate == QLatin1String("auto") )
            {
                target.auto_orient = true;
            }
            else if ( !ok || degrees % 360 != 0 )
            {
                // Reading goes on after this warning: "auto-reverse" is treated as "auto", and an
                // angle such as 90 as no orientation along the path. Whole turns such as 0 or 360
                // pass silently and leave auto_orient alone.
                warning(tr("The only supported values for animateMotion.rotate are auto or 0"));
                target.auto_orient = rotate == QLatin1String("auto-reverse");
            }
        }
        // paced doubles as the close argument, so the extra end point of a closed sub-path appears
        // only where distances may set the times. In the other modes, `keyTimes` and `keySplines`
        // are counted against the points as the path parser gives them.
        read_motion_path(PathDParser(animation.attribute(QStringLiteral("path"))).parse(), paced,
                         curve, steps);
    }
    else
    {
        values = get_values(animation);
        if ( paced )
            steps = paced_steps(values);
    }
    if ( values.empty() )
        return {};
    const std::size_t n = values.size();
    // Values that cannot be mixed, such as a display keyword, switch as discrete ones do.
    const bool discrete =
        mode == QLatin1String("discrete") ||
        (!motion && value_type(animation.attribute(QStringLiteral("attributeName"))) ==
                        io::detail::ValueVariant::String);

    // An even pace sets the times itself: key times are not looked at.
    if ( paced && !discrete )
        curve.times = paced_times(steps);
    // Times are still empty here if the mode is not paced, if the values have no distance, or if
    // nothing moves. Key times then serve, and failing those, equal spacing: four values fall at
    // 0, 1/4, 1/2, 3/4 when discrete, and at 0, 1/3, 2/3, 1 otherwise.
    if ( curve.times.empty() && animation.hasAttribute(QStringLiteral("keyTimes")) )
    {
        const QStringList parts = split_entries(animation.attribute(QStringLiteral("keyTimes")));
        if ( std::size_t(parts.size()) != n )
        {
            warning(tr("`keyTimes` (%1) and `values` (%2) mismatch").arg(parts.size()).arg(n));
            return {};
        }
        for ( const QString& part : parts )
        {
            const double t = part.toDouble();
            // Clamping alone would let NaN through, so anything not finite becomes 0 first. Text
            // that is no number also ends up as 0.
            curve.times.push_back(std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0);
        }
    }
    else if ( curve.times.empty() )
    {
        // Discrete values each show for an equal share of the duration, the last one too.
        for ( std::size_t i = 0; i < n; i++ )
            curve.times.push_back(discrete ? double(i) / double(n)
                                  : n > 1  ? double(i) / double(n - 1)
                                           : 0);
    }

    // Transition i shapes the way from value i to value i + 1. The last one has no value after it
    // and is there to keep the lists equally long.
    curve.transitions.assign(n, default_transition());
    if ( mode == QLatin1String("spline") )
    {
        if ( !animation.hasAttribute(QStringLiteral("keySplines")) )
        {
            warning(tr("Missing `keySplines`"));
            return {};
        }
        const QStringList splines =
            split_entries(animation.attribute(QStringLiteral("keySplines")));
        // Splines sit between values, so three values need exactly two. This also keeps the index
        // into transitions below within range.
        if ( std::size_t(splines.size()) + 1 != n )
        {
            warning(tr("Wrong number of `keySplines` values"));
            return {};
        }
        for ( qsizetype i = 0; i < splines.size(); i++ )
        {
            const std::vector<double> numbers = split_values(splines[i]);
            if ( numbers.size() != 4 )
            {
                warning(tr("Invalid value for `keySplines`"));
                return {};
            }
            // The four numbers are x and y of the first control point, then of the second: "0.4 0
            // 0.6 1" gives (0.4, 0) and (0.6, 1).
            curve.transitions[i] = model::KeyframeTransition(QPointF(numbers[0], numbers[1]),
                                                             QPointF(numbers[2], numbers[3]));
        }
    }
    else if ( discrete )
    {
        curve.transitions.assign(n, default_transition(true));
    }
    return curve;
}

// Asking also records: the first call for a motion returns false and later ones true, so a call
// made merely to look would change the next answer.
bool AnimateParser::read_before(const QDomElement& motion) const
{
    // The line goes in the upper 32 bits and the column in the lower, which makes a cheap key.
    // Elements can share a place, for instance when their position is unknown, so the lookup
    // compares the element as well.
    const qint64 place = (qint64(motion.lineNumber()) << 32) ^ qint64(motion.columnNumber());
    if ( motions_read_.contains(place, motion) )
        return true;
    motions_read_.insert(place, motion);
    return false;
}

// Timing is resolved for the whole document on first use, and after that only looked up. fps,
// loop_time, max_frame and referenced_animations must therefore be set before the first call, as
// later changes have no effect on a resolved timing.
const SmilTiming::Animation* AnimateParser::timing_of(const QDomElement& animation) const
{
    if ( !timing_.resolved() )
    {
        // Animations in the definitions may have left the drawing by the time they are read.
        std::vector<QDomElement> elsewhere;
        for ( const auto& list : referenced_animations )
            elsewhere.insert(elsewhere.end(), list.begin(), list.end());
        // Turns the frame limit into seconds, so 600 frames at 60 fps allow 10 seconds, and the
        // general resource limit caps the result. Without a positive fps the division is avoided
        // and max_frame is used as it stands.
        const double longest =
            std::min(fps > 0 ? max_frame / fps : max_frame, utils::limits::max_animation_seconds);
        timing_.resolve(animation.ownerDocument().documentElement(), elsewhere,
                        fps > 0 ? loop_time / fps : 0, longest);
        if ( timing_.cut_length() > 0 )
            warning(tr("The animations last %1 seconds; the document keeps the first %2")
                        .arg(timing_.cut_length())
                        .arg(timing_.length()));
    }
    return timing_.find(animation);
}

// on_child decides which animations count and under which key, which is all that differs between
// the two callers. Direct children are collected first, then the animations registered for the
// element's id, so within a key the element's own come first.
template <class F>
AnimateParser::AnimatedProperties AnimateParser::parse_animated_elements(const QDomElement& element,
                                                                         bool transform,
                                                                         const F& on_child) const
{
    AnimatedProperties props;
    // Kept so that prepare_joined can later read the plain attributes of the same element.
    props.element = element;
    Collected collected;
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        on_child(child, collected);
    if ( element.hasAttribute(QStringLiteral("id")) )
    {
        auto it = referenced_animations.find(element.attribute(QStringLiteral("id")));
        if ( it != referenced_animations.end() )
            for ( const QDomElement& child : *it )
                on_child(child, collected);
    }
    // Several animations of one attribute take turns, so they are read together.
    for ( const auto& [key, animations] : collected )
        parse_animate(key, animations, props, transform);
    return props;
}

// Groups by attribute name, so two animations of "opacity" end up in one list. Motions have no
// attribute name and go under the fixed key "motion", where apply_motion looks them up.
AnimateParser::AnimatedProperties
AnimateParser::parse_animated_properties(const QDomElement& element) const
{
    return parse_animated_elements(
        element, false, [](const QDomElement& child, Collected& collected) {
            // The older name of animate for colours animates the same way.
            if ( (child.tagName() == QLatin1String("animate") ||
                  child.tagName() == QLatin1String("animateColor")) &&
                 child.hasAttribute(QStringLiteral("attributeName")) )
                collected[child.attribute(QStringLiteral("attributeName"))].push_back(child);
            else if ( child.tagName() == QLatin1String("animateMotion") )
                collected[QStringLiteral("motion")].push_back(child);
        });
}

// Groups by transform type, so "rotate" and "scale" animations of one element are read separately.
// Elements without a type are passed over. Motions are collected here as well as in
// parse_animated_properties; read_before can tell whether one has been seen.
AnimateParser::AnimatedProperties
AnimateParser::parse_animated_transform(const QDomElement& element) const
{
    return parse_animated_elements(
        element, true, [](const QDomElement& child, Collected& collected) {
            if ( child.tagName() == QLatin1String("animateTransform") &&
                 child.hasAttribute(QStringLiteral("type")) &&
                 child.attribute(QStringLiteral("attributeName")) == QLatin1String("transform") )
                collected[child.attribute(QStringLiteral("type"))].push_back(child);
            else if ( child.tagName() == QLatin1String("animateMotion") )
                collected[QStringLiteral("motion")].push_back(child);
        });
}
namespace {

/// Places and coordinates of shapes that a file leaves out are 0.
bool zero_by_default(const QString& tag, const QString& name)
{
    if ( name == QLatin1String("x") || name == QLatin1String("y") )
        return tag == QLatin1String("rect") || tag == QLatin1String("text") ||
               tag == QLatin1String("tspan");
    if ( name == QLatin1String("cx") || name == QLatin1String("cy") )
        return tag == QLatin1String("circle") || tag == QLatin1String("ellipse");
    if ( name == QLatin1String("x1") || name == QLatin1String("y1") ||
         name == QLatin1String("x2") || name == QLatin1String("y2") )
        return tag == QLatin1String("line");
    // Anything else, such as the width of a rect, has no default here, and prepare_joined gives up
    // if it is missing.
    return false;
}

/// One radius of a rounded rectangle or an ellipse that the file leaves out is the other.
bool is_radius(const QString& tag, const QString& name)
{
    return (tag == QLatin1String("rect") || tag == QLatin1String("ellipse")) &&
           (name == QLatin1String("rx") || name == QLatin1String("ry"));
}

} // namespace

// Replaces attribute names by values, so that animated properties can be joined with ones that
// stand still. Returns false if a missing attribute has no default; some entries may have been
// replaced by then.
bool AnimateParser::AnimatedProperties::prepare_joined(
    std::vector<io::detail::JoinedProperty>& props) const
{
    // Holds the names still to be filled in, null for entries that are settled. The pointers are
    // borrowed from props and not owned.
    std::vector<const QString*> missing(props.size(), nullptr);
    for ( std::size_t i = 0; i < props.size(); i++ )
    {
        if ( auto name = std::get_if<const QString*>(&props[i].prop) )
        {
            if ( !element.hasAttribute(**name) )
                missing[i] = *name;
            else
                props[i].prop = io::detail::ValueVariant(split_values(element.attribute(**name)));
        }
    }
    // What the file leaves out takes the value the element itself is drawn with.
    const QString tag = element.tagName();
    // This needs a second pass: a missing first radius may copy the second, which has to be
    // settled by then.
    for ( std::size_t i = 0; i < props.size(); i++ )
    {
        if ( !missing[i] )
            continue;
        // A rect with rx 5 and no ry gets 5 for both, and if rx is animated, ry follows the same
        // animation. With both missing there is nothing to copy and the result is false. The size
        // test keeps 1 - i a valid index.
        if ( props.size() == 2 && is_radius(tag, *missing[i]) && !missing[1 - i] )
            props[i] = props[1 - i];
        else if ( zero_by_default(tag, *missing[i]) )
            props[i].prop = io::detail::ValueVariant(std::vector<double>{0});
        else
            return false;
    }
    return true;
}

// Returns false and leaves position untouched if the element has no motion. auto_orient may be
// null for callers that do not need the orientation.
bool AnimateParser::AnimatedProperties::apply_motion(model::AnimatedProperty<QPointF>& position,
                                                     const QPointF& offset,
                                                     model::Property<bool>* auto_orient) const
{
    auto it = properties.find(QStringLiteral("motion"));
    if ( it == properties.end() )
        return false;
    if ( auto_orient )
        auto_orient->set(it->second.auto_orient);
    // The keyframes go in at the origin just to set times and transitions; set_bezier below brings
    // in the real path, so it has to come after them. A transition is set only if a keyframe was
    // returned.
    for ( const auto& keyframe : it->second.keyframes )
        if ( auto added = position.set_keyframe(keyframe.time, QPointF()) )
            added->set_transition(keyframe.transition);
    // A copy is shifted, so the stored motion stays unchanged and the method can be called again
    // with another offset.
    math::bezier::Bezier path = it->second.motion;
    if ( std::hypot(offset.x(), offset.y()) > 1e-12 )
        for ( auto& point : path )
            point.translate(offset);
    position.set_bezier(path);
    return true;
}

} // namespace kelvane::io::svg::detail

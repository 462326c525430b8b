// Basic shapes and transforms of the SVG reader.
#include <algorithm>
#include <cmath>
#include <map>

#include <QCoreApplication>

#include "editor/core/io/svg/path_parser.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/io/svg/svg_parser_private.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"

namespace kelvane::io::svg {

namespace {

// A free function in place of QObject's tr, with the context fixed to "SvgParser" so that these
// messages are looked up beside the reader's others.
QString tr(const char* text)
{
    return QCoreApplication::translate("SvgParser", text);
}

using Value = io::detail::ValueVariant;
using Shapes = std::vector<std::unique_ptr<model::ShapeElement>>;

using detail::copy_joined;

double number(const std::vector<Value>& values, std::size_t index)
{
    return detail::joined_number(values, index);
}

std::vector<double> numbers(const QString& text)
{
    // Minified files run numbers together ("translate(-2.4-1.5)"): read them as path data does.
    return detail::PathDParser::numbers(text);
}

/// Whether the element turns along its motion path, with no turn or scale animated apart.
bool turns_along_motion(const detail::AnimateParser::AnimatedProperties& animations)
{
    // The orientation is a flag of the motion itself. An animated rotate or scale rules the case
    // out, because those keyframes need the transform that the caller would otherwise move to an
    // inner group.
    const auto motion = animations.properties.find(QStringLiteral("motion"));
    return motion != animations.properties.end() && motion->second.auto_orient &&
           !animations.properties.count(QStringLiteral("rotate")) &&
           !animations.properties.count(QStringLiteral("scale"));
}

} // namespace

// Group 1 is the name, group 2 the raw text between the brackets. Blanks may stand before the
// bracket, as in "rotate (45)". Text between matches is passed over here, so svg_transform has to
// look at the gaps itself.
const QRegularExpression
    SvgParser::Private::transform_re(QStringLiteral("([a-zA-Z]+)\\s*\\(([^\\)]*)\\)"));

namespace detail {

// Keeps the anchor point and puts the position where the matrix sends it: with a scale by 2 and
// the anchor at (10, 0) the position is (20, 0). The position is written last so that this value
// is the one that stays.
void set_matrix_about_anchor(model::Transform* transform, const QTransform& matrix)
{
    transform->set_transform_matrix(matrix);
    transform->position.set(matrix.map(transform->anchor_point.get()));
}

// Draws the outline from the left end of the top edge, through the right, bottom and left sides. A
// box of 100 by 50 at the origin with radii 20 and 10 starts at (20, 0), runs to (80, 0) and
// curves to (100, 10). The radii must already be limited to half a side, or the straight edges
// would run backwards.
math::bezier::Bezier rounded_rect(const QRectF& box, double rx, double ry)
{
    constexpr double k = math::quarter_circle_handle;
    math::bezier::Bezier bezier;
    const double l = box.left();
    const double r = box.right();
    const double t = box.top();
    const double b = box.bottom();
    bezier.add_point(QPointF(l + rx, t));
    bezier.line_to(QPointF(r - rx, t));
    // Each handle lies on the line of the edge it leaves or meets, k of the radius away from the
    // curve's end, which makes the corner a quarter of an ellipse and its joins smooth.
    bezier.cubic_to(QPointF(r - rx + rx * k, t), QPointF(r, t + ry - ry * k), QPointF(r, t + ry));
    bezier.line_to(QPointF(r, b - ry));
    bezier.cubic_to(QPointF(r, b - ry + ry * k), QPointF(r - rx + rx * k, b), QPointF(r - rx, b));
    bezier.line_to(QPointF(l + rx, b));
    bezier.cubic_to(QPointF(l + rx - rx * k, b), QPointF(l, b - ry + ry * k), QPointF(l, b - ry));
    bezier.line_to(QPointF(l, t + ry));
    // The last curve ends on the very point the outline began with, so closing adds no visible
    // edge.
    bezier.cubic_to(QPointF(l, t + ry - ry * k), QPointF(l + rx - rx * k, t), QPointF(l + rx, t));
    bezier.close();
    return bezier;
}

} // namespace detail

void SvgParser::Private::parseshape_rect(const ParseFuncArgs& args)
{
    const double w = len_attr(args.element, QStringLiteral("width"));
    const double h = len_attr(args.element, QStringLiteral("height"));
    const double y = len_attr(args.element, QStringLiteral("y"));
    const double x = len_attr(args.element, QStringLiteral("x"));
    const auto& animations = animations_of(args.element);
    // A side of zero may grow during the animation, so an animated width or height keeps the
    // rectangle even when it has no area at rest.
    const bool animated_size = animations.properties.count(QStringLiteral("width")) ||
                               animations.properties.count(QStringLiteral("height"));
    // A rectangle without area is not drawn; a negative side is an error, not drawn either.
    if ( (w <= 0 || h <= 0) && !animated_size )
        return;

    // A radius that is missing or negative takes the other one; both are limited to half a side.
    auto radius = [&](const QString& name) {
        // The mark for a missing radius is negative on purpose: the tests below then treat it and
        // a negative value from the document in the same way.
        if ( !args.element.hasAttribute(name) )
            return -1.0;
        return len_attr(args.element, name);
    };
    double rx = radius(QStringLiteral("rx"));
    double ry = radius(QStringLiteral("ry"));
    if ( rx < 0 && ry < 0 )
        rx = ry = 0;
    else if ( rx < 0 )
        rx = ry;
    else if ( ry < 0 )
        ry = rx;
    // The limits come after the missing radius is filled in, and each has its own side. With
    // rx="30" alone on a box of 100 by 40, both become 30 and then ry is cut to 20, which makes
    // them unequal.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);

    Shapes shapes;
    // A motion moves the group around the shape, which may as well be a path.
    const bool animated =
        animations.properties.size() > animations.properties.count(QStringLiteral("motion"));
    // A motion alone does not count as animated here. With other animations the shape stays a
    // Rect, because its position, size and rounding are what the keyframes below are written to;
    // the larger radius then serves for both.
    if ( std::abs(rx - ry) > 1e-9 && !animated )
    {
        // The model rounds both ways alike: unequal radii become a path.
        auto path = std::make_unique<model::Path>(document);
        path->shape.set(detail::rounded_rect(QRectF(x, y, w, h), rx, ry));
        path->closed.set(true);
        shapes.push_back(std::move(path));
        // The path keeps the document's coordinates, and no keyframes of its own are needed: the
        // only animation possible on this branch is a motion.
        add_shapes(args, std::move(shapes));
        return;
    }

    auto rect = std::make_unique<model::Rect>(document);
    // The model places a rectangle by its centre: x 10 and width 100 give 60.
    rect->position.set(QPointF(x + w / 2, y + h / 2));
    rect->size.set(QSizeF(w, h));
    rect->rounded.set(detail::to_float(std::max(rx, ry)));

    // The numbers come in the order of the names, so index 2 is the width and 3 the height.
    // Position needs all four because the centre depends on the size: with x at 10, a width
    // growing from 100 to 200 moves it from 60 to 110.
    copy_joined(animations.joined({QStringLiteral("x"), QStringLiteral("y"),
                                   QStringLiteral("width"), QStringLiteral("height")}),
                rect->position, [](const std::vector<Value>& v) {
                    return QPointF(number(v, 0) + number(v, 2) / 2,
                                   number(v, 1) + number(v, 3) / 2);
                });
    copy_joined(animations.joined({QStringLiteral("width"), QStringLiteral("height")}), rect->size,
                [](const std::vector<Value>& v) { return QSizeF(number(v, 0), number(v, 1)); });
    // Takes the larger of the two, as the value at rest does, since the model has a single
    // rounding.
    copy_joined(animations.joined({QStringLiteral("rx"), QStringLiteral("ry")}), rect->rounded,
                [](const std::vector<Value>& v) {
                    return detail::to_float(std::max(number(v, 0), number(v, 1)));
                });
    shapes.push_back(std::move(rect));
    add_shapes(args, std::move(shapes));
}

void SvgParser::Private::parseshape_ellipse(const ParseFuncArgs& args)
{
    const double cy = len_attr(args.element, QStringLiteral("cy"));
    const double cx = len_attr(args.element, QStringLiteral("cx"));
    // A missing, "auto" or negative radius takes the other one; without either nothing is
    // drawn.
    auto radius = [&](const QString& name) {
        const QString text = args.element.attribute(name).trimmed();
        return text.isEmpty() || text == QLatin1String("auto") ? -1 : len_attr(args.element, name);
    };
    double rx = radius(QStringLiteral("rx"));
    double ry = radius(QStringLiteral("ry"));
    // With ry="5" alone, rx becomes 5 here and the next test finds nothing to do. With neither
    // given both stay at -1, and the test on the radii below drops the shape unless a radius is
    // animated.
    if ( rx < 0 )
        rx = ry;
    if ( ry < 0 )
        ry = rx;
    const auto& animations = animations_of(args.element);
    if ( (rx <= 0 || ry <= 0) && !animations.properties.count(QStringLiteral("rx")) &&
         !animations.properties.count(QStringLiteral("ry")) )
        return;
    // The model holds the full size, so radii of 30 and 20 become 60 by 40; the keyframes double
    // their numbers for the same reason.
    add_ellipse(args, QPointF(cx, cy), QSizeF(rx * 2, ry * 2),
                [](model::Ellipse* ellipse, const auto& animations) {
                    copy_joined(animations.joined({QStringLiteral("rx"), QStringLiteral("ry")}),
                                ellipse->size, [](const std::vector<Value>& v) {
                                    return QSizeF(number(v, 0) * 2, number(v, 1) * 2);
                                });
                });
}

void SvgParser::Private::parseshape_circle(const ParseFuncArgs& args)
{
    const double cy = len_attr(args.element, QStringLiteral("cy"));
    const double cx = len_attr(args.element, QStringLiteral("cx"));
    const double r = len_attr(args.element, QStringLiteral("r"));
    // A circle without a radius is kept when r is animated, since a keyframe may give it one.
    if ( r <= 0 && !animations_of(args.element).properties.count(QStringLiteral("r")) )
        return;
    add_ellipse(args, QPointF(cx, cy), QSizeF(r * 2, r * 2),
                [](model::Ellipse* ellipse, const auto& animations) {
                    // One attribute drives both sides, so its keyframes are copied directly with
                    // no joining of several tracks.
                    detail::copy_keyframes(animations.single(QStringLiteral("r")), ellipse->size,
                                           [](const Value& v) {
                                               const double radius = detail::first_number(v);
                                               return QSizeF(radius * 2, radius * 2);
                                           });
                });
}

// Shared by circles and ellipses, which differ only in how their radii are animated. The callable
// gets the ellipse and the element's animations and writes the size keyframes; centre and size at
// rest are set here.
template <class SizeAnimation>
void SvgParser::Private::add_ellipse(const ParseFuncArgs& args, const QPointF& center,
                                     const QSizeF& size, const SizeAnimation& size_animation)
{
    auto ellipse = std::make_unique<model::Ellipse>(document);
    ellipse->position.set(center);
    ellipse->size.set(size);
    const auto& animations = animations_of(args.element);
    copy_joined(animations.joined({QStringLiteral("cx"), QStringLiteral("cy")}), ellipse->position,
                [](const std::vector<Value>& v) { return QPointF(number(v, 0), number(v, 1)); });
    // Has to run before the ellipse is moved into the list, after which this pointer would be
    // null.
    size_animation(ellipse.get(), animations);
    Shapes shapes;
    shapes.push_back(std::move(ellipse));
    add_shapes(args, std::move(shapes));
}

void SvgParser::Private::parseshape_line(const ParseFuncArgs& args)
{
    // Serves the shape at rest and each keyframe, so both have the same two points in the same
    // order.
    auto line_bezier = [](double x1, double y1, double x2, double y2) {
        math::bezier::Bezier bezier;
        bezier.add_point(QPointF(x1, y1));
        bezier.add_point(QPointF(x2, y2));
        return bezier;
    };
    auto path = std::make_unique<model::Path>(document);
    const double y1 = len_attr(args.element, QStringLiteral("y1"));
    const double x1 = len_attr(args.element, QStringLiteral("x1"));
    const double y2 = len_attr(args.element, QStringLiteral("y2"));
    const double x2 = len_attr(args.element, QStringLiteral("x2"));
    path->shape.set(line_bezier(x1, y1, x2, y2));
    // Ownership goes to add_shapes below, while the keyframes are written after it through this
    // pointer. The path therefore has to outlive that call.
    model::Path* raw = path.get();
    Shapes shapes;
    shapes.push_back(std::move(path));
    add_shapes(args, std::move(shapes));
    const auto& animations = animations_of(args.element);
    copy_joined(animations.joined({QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"),
                                   QStringLiteral("y2")}),
                raw->shape, [&](const std::vector<Value>& v) {
                    return line_bezier(number(v, 0), number(v, 1), number(v, 2), number(v, 3));
                });
}

// Takes a flat list of x and y in turn. The result is empty for fewer than two points, and callers
// set it as the shape all the same.
math::bezier::Bezier SvgParser::Private::build_poly(const std::vector<double>& coords,
                                                    bool close) const
{
    math::bezier::Bezier bezier;
    // No coordinates at all is a quiet case; one to three are told of below, being too few for two
    // points.
    if ( coords.empty() )
        return bezier;
    if ( coords.size() < 4 )
    {
        warning(tr("Not enough `points` for `polygon` / `polyline`"));
        return bezier;
    }
    bezier.add_point(QPointF(coords[0], coords[1]));
    // Stops before a last number without a partner: "0,0 10,0 10" gives two points and the fifth
    // number is dropped.
    for ( std::size_t i = 2; i + 1 < coords.size(); i += 2 )
        bezier.line_to(QPointF(coords[i], coords[i + 1]));
    if ( close )
        bezier.close();
    return bezier;
}

// Polygon and polyline differ only in the flag, which goes to the shape at rest and to each
// keyframe, so an animated outline stays open or closed throughout.
void SvgParser::Private::handle_poly(const ParseFuncArgs& args, bool close)
{
    auto path = std::make_unique<model::Path>(document);
    // Points are read up to the first error; the shape keeps the whole pairs before it.
    path->shape.set(build_poly(
        detail::PathDParser::numbers(args.element.attribute(QStringLiteral("points")), true),
        close));
    model::Path* raw = path.get();
    Shapes shapes;
    shapes.push_back(std::move(path));
    add_shapes(args, std::move(shapes));
    const auto& animations = animations_of(args.element);
    detail::copy_keyframes(
        animations.single(QStringLiteral("points")), raw->shape, [&](const Value& v) {
            // A value that is no list of numbers becomes an empty shape, without the warning that
            // a list too short would give.
            return build_poly(v.type() == Value::Vector ? v.vector() : std::vector<double>{},
                              close);
        });
}

void SvgParser::Private::parseshape_polyline(const ParseFuncArgs& args)
{
    handle_poly(args, false);
}

void SvgParser::Private::parseshape_polygon(const ParseFuncArgs& args)
{
    handle_poly(args, true);
}

void SvgParser::Private::parseshape_path(const ParseFuncArgs& args)
{
    // The star is tried first: when parse_star takes the element, its path data is not read as a
    // plain path.
    if ( parse_star(args) )
        return;
    const math::bezier::MultiBezier bez =
        detail::PathDParser(args.element.attribute(QStringLiteral("d"))).parse();
    if ( bez.empty() )
        return;
    Shapes shapes;
    std::vector<model::Path*> paths;
    // Each sub-path becomes a Path of its own. The loop works on a copy because a sub-path without
    // length is rewritten below.
    for ( auto bezier : bez )
    {
        // A sub-path of no length still shows the caps of its stroke: it gets a hair of length.
        bool still = !bezier.empty();
        // All points must coincide and both handles of each must sit on its point. "M5 5 L5 5"
        // qualifies, and becomes a line from (5, 5) to (5.001, 5); a curve that leaves a point and
        // returns to it has handles elsewhere and is left alone.
        for ( const auto& point : bezier )
            still = still && point.pos == bezier[0].pos && point.tan_in == point.pos &&
                    point.tan_out == point.pos;
        if ( still )
        {
            const QPointF at = bezier[0].pos;
            bezier.clear();
            bezier.add_point(at);
            bezier.line_to(at + QPointF(1e-3, 0));
        }
        auto path = std::make_unique<model::Path>(document);
        path->shape.set(bezier);
        path->closed.set(bezier.closed());
        // The plain pointers stay in sub-path order after ownership has moved on, and the
        // keyframes below are matched to them by index.
        paths.push_back(path.get());
        shapes.push_back(std::move(path));
    }
    add_shapes(args, std::move(shapes));
    const auto& animations = animations_of(args.element);
    // The shapes at rest are copied before any keyframe is written, since a base keyframe later on
    // has to bring back exactly these.
    std::vector<math::bezier::Bezier> own;
    for ( model::Path* path : paths )
        own.push_back(path->shape.get());
    for ( const auto& keyframe : animations.single(QStringLiteral("d")) )
    {
        // A base keyframe stands for the element's own value, so each sub-path gets its own shape
        // back and the keyframe's value is not looked at.
        if ( keyframe.base )
        {
            for ( std::size_t i = 0; i < paths.size(); i++ )
                if ( auto added = paths[i]->shape.set_keyframe(keyframe.time, own[i]) )
                    added->set_transition(keyframe.transition);
            continue;
        }
        if ( keyframe.value.type() != Value::Bezier )
            continue;
        const auto& beziers = keyframe.value.bezier().beziers();
        // Sub-paths are paired by position up to the shorter count. With three paths and a
        // keyframe of two, the third path gets no keyframe at that time. The transition is set
        // only where a keyframe was really made.
        for ( std::size_t i = 0; i < paths.size() && i < std::size_t(beziers.size()); i++ )
            if ( auto added = paths[i]->shape.set_keyframe(keyframe.time, beziers[int(i)]) )
                added->set_transition(keyframe.transition);
    }
}

// Carries out what parse_transform has queued: the children of each queued group move into a new
// inner group that holds the queued matrix, so they pass through it before the outer transform.
// The children must already be in place, as later ones would miss the matrix. Entries before from
// are left untouched.
void SvgParser::Private::finish_skews(std::size_t from)
{
    for ( std::size_t i = from; i < pending_skew_.size(); i++ )
    {
        // Named apart: older compilers cannot take a structured binding into a lambda.
        model::Group* group = pending_skew_[i].first;
        const QTransform& first = pending_skew_[i].second;
        // A masked layer keeps its mask first: the mask and what it masks turn apart, alike.
        auto layer = qobject_cast<model::Layer*>(group);
        // An empty layer has no first shape to serve as its mask, so it is treated as an unmasked
        // one and nothing is removed from it.
        const bool masked = layer && layer->mask->mask.get() != model::MaskSettings::NoMask &&
                            !group->shapes.empty();
        // Taken out before the other children are gathered, so that the mask does not end up in
        // the same inner group as what it masks.
        std::unique_ptr<model::ShapeElement> mask = masked ? group->shapes.remove(0) : nullptr;
        // Makes a new group at each call, with the same matrix in it, so the mask and the masked
        // shapes stay aligned.
        auto turned = [&](std::vector<std::unique_ptr<model::ShapeElement>> children) {
            auto inner = std::make_unique<model::Group>(document);
            inner->transform->set_transform_matrix(first);
            for ( auto& child : children )
                inner->shapes.insert(std::move(child));
            return inner;
        };
        std::vector<std::unique_ptr<model::ShapeElement>> children =
            model::take_shapes(group->shapes);
        if ( mask )
        {
            // The vector is filled with push_back because an initialiser list cannot hold a
            // unique_ptr that has to be moved out.
            std::vector<std::unique_ptr<model::ShapeElement>> alone;
            alone.push_back(std::move(mask));
            // Goes in before the group of the other children, so that the mask is the layer's
            // first shape again.
            group->shapes.insert(turned(std::move(alone)));
        }
        group->shapes.insert(turned(std::move(children)));
    }
    // Drops the entries just handled. The minimum keeps resize from lengthening the list with null
    // groups when from lies beyond its end.
    pending_skew_.resize(std::min(from, pending_skew_.size()));
}

// Reads the list from left to right and multiplies it onto start. The result also carries the
// centre of the last rotate that names one, for parse_transform to use as the anchor. On any error
// the caller gets start back, without a centre.
SvgParser::Private::TransformResult SvgParser::Private::svg_transform(const QString& text,
                                                                      const QTransform& start) const
{
    // A list with any error in it is no transform at all; every error is still told.
    TransformResult result{start, {}};
    bool valid = true;
    // The end of the last match. What lies between it and the next match may only be blanks and
    // commas.
    qsizetype read = 0;
    auto only_separators = [&text](qsizetype from, qsizetype to) {
        for ( qsizetype i = from; i < to; i++ )
            if ( !text[i].isSpace() && text[i] != u',' )
                return false;
        return true;
    };
    auto it = transform_re.globalMatch(text);
    while ( it.hasNext() )
    {
        const QRegularExpressionMatch match = it.next();
        // In "translate(1) foo rotate(2)" the expression skips foo, and this gap is where it gets
        // noticed.
        if ( !only_separators(read, match.capturedStart()) )
        {
            warning(tr("Unknown transformation %1")
                        .arg(text.mid(read, match.capturedStart() - read).trimmed()));
            valid = false;
        }
        read = match.capturedEnd();
        const QString name = match.captured(1);
        // Only rotate and the skews take angles; the numbers of the other kinds are converted as
        // lengths.
        const std::vector<double> args =
            numbers(without_units(match.captured(2), name.startsWith(QLatin1String("rotate")) ||
                                                         name.startsWith(QLatin1String("skew"))));
        // A comma stands between two numbers only: "10,,10" or "(,10)" is an error.
        static const QRegularExpression empty_item(QStringLiteral(R"(^\s*,|,\s*,|,\s*$)"));
        // Looks at the raw text, because the list of numbers no longer shows where the commas
        // stood.
        if ( empty_item.match(match.captured(2)).hasMatch() )
            valid = false;
        // Skipping the item here also guarantees that args[0] exists in the branches below.
        if ( args.empty() )
        {
            warning(tr("Missing transformation parameters"));
            valid = false;
            continue;
        }
        const std::size_t count = args.size();
        // A wrong count makes the list invalid but does not stop the reading, so later errors are
        // still told. A rotate takes one number or three: "rotate(45 10)" is an error. The count
        // for matrix is checked in its own branch.
        if ( ((name == QLatin1String("translate") || name == QLatin1String("scale")) &&
              count > 2) ||
             (name == QLatin1String("rotate") && count != 1 && count != 3) ||
             (name.startsWith(QLatin1String("skew")) && count != 1) )
            valid = false;
        QTransform f;
        if ( name == QLatin1String("translate") )
        {
            // A missing second number is 0 for translate but repeats the first for scale:
            // translate(5) moves along x only, while scale(2) doubles both ways.
            f.translate(args[0], args.size() > 1 ? args[1] : 0);
        }
        else if ( name == QLatin1String("scale") )
        {
            f.scale(args[0], args.size() > 1 ? args[1] : args[0]);
        }
        else if ( name == QLatin1String("rotate") )
        {
            if ( args.size() >= 3 )
            {
                // The centre becomes the anchor point; the matrix keeps the whole rotation.
                result.center = QPointF(args[1], args[2]);
                // In Qt the call made last acts on a point first: the centre goes to the origin,
                // the turn follows, and the centre goes back. For rotate(90 10 0) the point (20,
                // 0) becomes (10, 0), then (0, 10), then (10, 10), while (10, 0) stays where it
                // is.
                f.translate(args[1], args[2]);
                f.rotate(args[0]);
                f.translate(-args[1], -args[2]);
            }
            else
            {
                f.rotate(args[0]);
            }
        }
        else if ( name == QLatin1String("skewX") )
        {
            // The tangent sits in m21, so x grows with y: skewX(45) sends (0, 10) to (10, 10).
            f = QTransform(1, 0, std::tan(args[0] * M_PI / 180), 1, 0, 0);
        }
        else if ( name == QLatin1String("skewY") )
        {
            // Here it sits in m12 and y grows with x: skewY(45) sends (10, 0) to (10, 10).
            f = QTransform(1, std::tan(args[0] * M_PI / 180), 0, 1, 0, 0);
        }
        else if ( name == QLatin1String("matrix") )
        {
            if ( args.size() != 6 )
            {
                warning(tr("Wrong translation matrix"));
                valid = false;
                continue;
            }
            // The six numbers of an SVG matrix are in the order of QTransform's own arguments,
            // offset last.
            f = QTransform(args[0], args[1], args[2], args[3], args[4], args[5]);
        }
        else
        {
            // Names are compared with their case, so "skewx" ends up here.
            warning(tr("Unknown transformation %1").arg(name));
            valid = false;
            continue;
        }
        // Qt applies the left factor first, so the item read last acts on the point first, as SVG
        // asks. With "translate(10) scale(2)" the point (1, 0) is doubled to 2 and then moved to
        // 12. The start matrix acts after the whole list.
        result.matrix = f * result.matrix;
    }
    // Catches what follows the last match, and the whole text when nothing matched, as with
    // "rotate(45" without its closing bracket.
    if ( !only_separators(read, text.size()) )
    {
        warning(tr("Unknown transformation %1").arg(text.mid(read).trimmed()));
        valid = false;
    }
    if ( !valid )
        return {start, {}};
    return result;
}

// Finds the one transform text that counts, weakest to strongest: the attribute, a plain rule of a
// sheet, the style attribute, an important rule, an important style attribute. The texts replace
// each other and are never combined.
QString SvgParser::Private::transform_of(const QDomElement& element) const
{
    // A style sheet may give the transform too, and then wins over the attribute; the style
    // attribute wins over both, unless the sheet's is important.
    QString sheet;
    bool sheet_important = false;
    if ( !css_blocks.empty() )
    {
        const QStringList words =
            element.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts);
        const QSet<QString> classes(words.begin(), words.end());
        // A later match replaces an earlier one of equal weight, so css_blocks has to be in rising
        // order of precedence.
        for ( const auto& block : css_blocks )
        {
            auto found = block.style.find(QStringLiteral("transform"));
            if ( found == block.style.end() || !block.selector.match(element, classes) )
                continue;
            const bool important = block.important.contains(QStringLiteral("transform"));
            // Once an important rule has matched, only another important one can replace it.
            if ( important || !sheet_important )
                sheet = found->second;
            sheet_important |= important;
        }
    }
    QString own;
    bool own_important = false;
    for ( auto& [name, value] : style_declarations(element) )
    {
        if ( name != QLatin1String("transform") )
            continue;
        // Has to come before the value is kept, as it takes the importance mark off the text that
        // svg_transform will read.
        own_important = detail::strip_important(value);
        own = value;
    }
    // An empty declaration counts as none and leaves the choice to the sheet or the attribute.
    if ( !own.isEmpty() && (own_important || !sheet_important) )
        return own;
    return sheet.isEmpty() ? element.attribute(QStringLiteral("transform")) : sheet;
}

QString SvgParser::Private::without_units(const QString& arguments, bool angles) const
{
    // Transforms from style sheets and style attributes are CSS, whose numbers carry units:
    // each becomes the plain number in user units or degrees. An unknown unit stays, and
    // makes the transform an error.
    if ( std::none_of(arguments.begin(), arguments.end(),
                      [](QChar c) { return c.isLetter() && c != u'e' && c != u'E'; }) )
        return arguments;
    // The letters e and E are let through above because they may belong to an exponent. Here an
    // exponent needs digits after it: "1e3px" is 1e3 with the unit px, while "1em" is 1 with the
    // unit em.
    static const QRegularExpression with_unit(
        QStringLiteral(R"(([-+]?(?:[0-9]*\.)?[0-9]+(?:[eE][-+]?[0-9]+)?)([a-zA-Z]+))"));
    // Factors to degrees: 0.25turn becomes 90, and so does 100grad.
    static const std::map<QString, double> angle_units = {
        {QStringLiteral("deg"), 1},
        {QStringLiteral("rad"), 180 / M_PI},
        {QStringLiteral("grad"), 0.9},
        {QStringLiteral("turn"), 360},
    };
    QString result;
    qsizetype copied = 0;
    auto it = with_unit.globalMatch(arguments);
    while ( it.hasNext() )
    {
        const QRegularExpressionMatch match = it.next();
        const QString unit = match.captured(2);
        // Zero stands for an unknown unit in both branches.
        double factor = 0;
        if ( angles )
            factor = angle_units.count(unit) ? angle_units.at(unit) : 0;
        else
            factor = unit_multiplier(unit);
        // The end of the copied text is not moved on, so the number and its unit go into the
        // result unchanged with the next piece.
        if ( factor == 0 )
            continue;
        result += arguments.mid(copied, match.capturedStart() - copied);
        // Seventeen digits are enough for a double to survive the way through text and back.
        result += QString::number(match.captured(1).toDouble() * factor, 'g', 17);
        copied = match.capturedEnd();
    }
    return result + arguments.mid(copied);
}

// Sets the transform at rest first, then its keyframes, which rely on the position, rotation and
// anchor left by it. A skew, or a motion that turns the element, only queues a matrix in
// pending_skew_; the group is not right until finish_skews has run over that entry.
void SvgParser::Private::parse_transform(const QDomElement& element, model::Group* group,
                                         model::Transform* transform)
{
    const bool inkscape_center =
        has_attr(element, QStringLiteral("inkscape"), QStringLiteral("transform-center-x"));
    // The bounds walk the whole group: only worked out when asked for.
    QPointF center;
    // The centre is given as an offset from the middle of the bounds, so the group's shapes must
    // already be in it. The y offset counts upwards while y here runs down, hence the minus sign.
    if ( inkscape_center )
        center =
            group->local_bounding_rect(0).center() +
            QPointF(attr(element, QStringLiteral("inkscape"), QStringLiteral("transform-center-x"))
                        .toDouble(),
                    -attr(element, QStringLiteral("inkscape"), QStringLiteral("transform-center-y"))
                         .toDouble());

    // Stays zero unless the Inkscape centre is used below. It is also added to the translate
    // keyframes, which would otherwise lose the shift that the anchor needs.
    QPointF offset;
    // Set once a skew or a rotation centre has settled the anchor; the Inkscape centre is then not
    // applied.
    bool done = false;
    const QString transform_text = transform_of(element);
    if ( !transform_text.isEmpty() )
    {
        const TransformResult result =
            svg_transform(transform_text, transform->transform_matrix(0));
        const QTransform& m = result.matrix;
        // The rows of the matrix are the images of the two axes, and their product is zero while
        // these stay at right angles. scale(2, 3) gives 0; skewX(45) gives 1 and is split. The
        // tolerance grows with the matrix, so rounding in large scales is not taken for a skew.
        if ( std::abs(m.m11() * m.m21() + m.m12() * m.m22()) >
             1e-9 * (std::abs(m.m11()) + std::abs(m.m22()) + 1) )
        {
            // A transform only scales and turns: a skew is split into a turn first (on a group
            // made inside this one) and then a scale and turn with the offset, which are exact.
            const double theta = 0.5 * std::atan2(2 * (m.m11() * m.m21() + m.m12() * m.m22()),
                                                  m.m11() * m.m11() + m.m12() * m.m12() -
                                                      m.m21() * m.m21() - m.m22() * m.m22());
            // Theta is the angle at which the rows of the remaining matrix become perpendicular.
            // For skewX(45) the rows are (1, 0) and (1, 1), which gives half of atan2(2, -1),
            // about 58.3 degrees.
            const QTransform first(std::cos(theta), -std::sin(theta), std::sin(theta),
                                   std::cos(theta), 0, 0);
            const QTransform linear(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0);
            // The transpose of a pure turn is its inverse, so first times rest gives back the
            // linear part. The offset is left out of the split and put back unchanged on the outer
            // transform.
            const QTransform rest = first.transposed() * linear;
            transform->set_transform_matrix(
                QTransform(rest.m11(), rest.m12(), rest.m21(), rest.m22(), m.dx(), m.dy()));
            pending_skew_.push_back({group, first});
            done = true;
        }
        else
        {
            transform->set_transform_matrix(result.matrix);
        }
        if ( !done && result.center )
        {
            // Turning about the centre: anchor and position both sit on it.
            const QPointF moved = result.matrix.map(*result.center);
            // Any point may be the anchor as long as the position is its image under the whole
            // matrix, so this also holds with other items in the list. For "translate(5) rotate(90
            // 10 0)" the anchor is (10, 0) and the position (15, 0).
            transform->anchor_point.set(*result.center);
            transform->position.set(moved);
            done = true;
        }
    }
    if ( !done && inkscape_center )
    {
        // Changing the anchor alone would move the element. The shift of the origin is measured
        // before and after, and the position makes up for it: with no other transform and a centre
        // of (10, 5), the origin falls to (-10, -5) and the position becomes (10, 5).
        const QTransform before = transform->transform_matrix(0);
        transform->anchor_point.set(center);
        offset = before.map(QPointF()) - transform->transform_matrix(0).map(QPointF());
        transform->position.set(transform->position.get() + offset);
    }

    const auto animations = animate_parser.parse_animated_transform(element);
    if ( turns_along_motion(animations) && !transform->transform_matrix(0).isIdentity() )
    {
        // The turn along the path turns the element as its own transform leaves it: that
        // transform goes on a group inside, the motion and its turn alone on this one.
        pending_skew_.push_back({group, transform->transform_matrix(0)});
        // The matrix was queued just before, as it is lost here. A skewed group is then queued
        // twice, and finish_skews wraps in that order: the children pass through the split turn
        // first and this matrix after it.
        transform->set_transform_matrix(QTransform());
        transform->anchor_point.set(QPointF());
    }
    // A motion moves the element from where its own transform puts it.
    const QPointF placed = transform->position.get();
    // Motion and translate keyframes both write the position, so the translate ones are used only
    // when apply_motion reports that it did nothing.
    if ( !animations.apply_motion(transform->position, placed, &group->auto_orient) )
    {
        detail::copy_keyframes(
            animations.single(QStringLiteral("translate")), transform->position,
            [&](const Value& v) {
                const auto& n = v.type() == Value::Vector ? v.vector() : std::vector<double>{};
                // A missing y counts as 0: the value "5" moves to (5, 0), plus the offset.
                return QPointF(n.empty() ? 0 : n[0], n.size() > 1 ? n[1] : 0) + offset;
            });
    }
    detail::copy_keyframes(
        animations.single(QStringLiteral("scale")), transform->scale, [](const Value& v) {
            const auto& n = v.type() == Value::Vector ? v.vector() : std::vector<double>{};
            // A single number scales both ways, as in svg_transform.
            const double sx = n.empty() ? 0 : n[0];
            return QVector2D(detail::to_float(sx), detail::to_float(n.size() > 1 ? n[1] : sx));
        });
    // Before and between its turns the group keeps its own rotation and pivot.
    const float own_rotation = transform->rotation.get();
    // Read before the loop below writes keyframes to the same properties, and after the motion or
    // translate above.
    const QPointF own_anchor = transform->anchor_point.get();
    const QPointF own_position = transform->position.get();
    const auto turns = animations.single(QStringLiteral("rotate"));
    // Tells whether any turn names a centre. If one does, the base keyframes must write anchor and
    // position as well, or the element would keep a turn's pivot while it should be at rest.
    const bool pivoted = std::any_of(turns.begin(), turns.end(), [](const auto& keyframe) {
        return !keyframe.base && keyframe.value.type() == Value::Vector &&
               keyframe.value.vector().size() == 3;
    });
    for ( const auto& keyframe : turns )
    {
        // A base keyframe gets an empty list whatever its value holds, so the size test below
        // cannot take it for a turn with a centre.
        const auto& n = keyframe.value.type() == Value::Vector && !keyframe.base
                            ? keyframe.value.vector()
                            : std::vector<double>{};
        const float angle = keyframe.base ? own_rotation : detail::to_float(n.empty() ? 0 : n[0]);
        if ( auto added = transform->rotation.set_keyframe(keyframe.time, angle) )
            added->set_transition(keyframe.transition);
        if ( n.size() == 3 || (keyframe.base && pivoted) )
        {
            // For "45 10 20" the angle is 45 and the pivot (10, 20). The list is indexed only for
            // keyframes that are not base, which got here by having three numbers.
            const QPointF pivot = keyframe.base ? own_anchor : QPointF(n[1], n[2]);
            if ( auto added = transform->anchor_point.set_keyframe(keyframe.time, pivot) )
                added->set_transition(keyframe.transition);
            // During a turn anchor and position are the same point, which holds the pivot still; a
            // base keyframe brings back the group's own pair.
            const QPointF moved = keyframe.base ? own_position : pivot;
            if ( auto added = transform->position.set_keyframe(keyframe.time, moved) )
                added->set_transition(keyframe.transition);
        }
    }
}

} // namespace kelvane::io::svg

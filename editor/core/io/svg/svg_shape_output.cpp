// Shapes, groups, layers, fills and strokes as SVG elements.
#include "editor/core/io/svg/svg_renderer_private.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontInfo>

#include "editor/core/io/motion_path.hpp"
#include "editor/core/io/svg/font_weight.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/modifiers/path_modifier.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/shapes/text/font_face.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::io::svg {

namespace {

// One letter per node for the sodipodi:nodetypes attribute that write_outline sets. Any type other
// than smooth or symmetrical falls to the default and is written as a corner, so a new PointType
// compiles without a case here but loses its own letter.
QChar node_type(math::bezier::PointType type)
{
    switch ( type )
    {
        case math::bezier::Smooth:
            return u's';
        case math::bezier::Symmetrical:
            return u'z';
        default:
            return u'c';
    }
}

// The leading space separates the pair from what precedes it, so path_data can append points one
// after another without handling separators itself.
QString point(const QPointF& p)
{
    return QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
}

/// Every animated property whose keyframes move the outline of a shape: its own, those of its
/// sub-objects (a group's transform), of the elements of a group and of what a modifier changes.
void add_outline_properties(model::Object* object, std::vector<model::AnimatableBase*>& out)
{
    // No filter is applied to what a property affects: each animatable one found is collected, and
    // properties that are neither animatable nor a sub-object are passed over. An extra entry can
    // cost surplus keyframes, while a missed one would leave a movement out of the animation.
    for ( model::BaseProperty* property : object->properties() )
    {
        if ( auto animatable = dynamic_cast<model::AnimatableBase*>(property) )
            out.push_back(animatable);
        else if ( auto sub = dynamic_cast<model::SubObjectPropertyBase*>(property) )
            add_outline_properties(sub->sub_object(), out);
    }
    // A group and a modifier reach further shapes in different ways: a group owns its children,
    // while a modifier changes shapes that stand elsewhere, reached through affected(). The
    // recursion handles groups nested in groups and modifiers that act on whole groups.
    if ( auto group = qobject_cast<model::Group*>(object) )
        for ( model::ShapeElement* child : group->shapes )
            add_outline_properties(child, out);
    else if ( auto modifier = qobject_cast<model::Modifier*>(object) )
        for ( model::ShapeElement* changed : modifier->affected() )
            add_outline_properties(changed, out);
}

/// Whether the outline of element is a modifier's: eased between keyframes of the modifier
/// or of its shapes, it does not move as the keyframed outlines are eased into one another.
bool is_modifier(const model::ShapeElement* element)
{
    return qobject_cast<const model::Modifier*>(element);
}

/// The nearest path modifier before each place in list; null where there is none.
std::vector<model::Modifier*> path_modifiers_before(const model::ShapeListProperty& list)
{
    // The result has one entry per element, so it can be indexed by an element's position. For a
    // list of rect, modifier A, fill, modifier B, stroke it is null, null, A, A, B.
    std::vector<model::Modifier*> before(list.size(), nullptr);
    model::Modifier* last = nullptr;
    for ( int i = 0; i < list.size(); i++ )
    {
        // Stored before the element itself is looked at, so a modifier's own place names the one
        // before it and not itself. Swapping the two steps would make a modifier appear to act on
        // itself.
        before[i] = last;
        if ( auto modifier = qobject_cast<model::PathModifier*>(list[i]) )
            last = modifier;
    }
    return before;
}

/// The CSS font-stretch of a width: its keyword, or its percentage where none names it.
QString stretch_text(int stretch)
{
    // A linear search by width; the first keyword with exactly this width is used. A width between
    // two keywords is not rounded to a neighbour: 110 with no entry of its own gives "110%".
    for ( const auto& [keyword, width] : stretch_keywords )
        if ( width == stretch )
            return QString::fromLatin1(keyword);
    return QStringLiteral("%1%").arg(stretch);
}

// QColor::name() gives #rrggbb without alpha, so partial transparency is lost here and has to be
// written as opacity: paint_alpha supplies it for a still, write_styler_attrs for an animation.
// Full transparency is the one alpha value that shows in the text.
QString colour_text(const QColor& color)
{
    return color.alpha() == 0 ? QStringLiteral("transparent") : color.name();
}

} // namespace

// Returns the path data and the node letters together, since both must skip the same empty curves
// to stay in step. Two open nodes at 0,0 and 3,1 with handles 1,0 and 2,1 give "M 0,0 C 1,0 2,1
// 3,1" and two letters. A shape with no nodes gives two empty strings.
std::pair<QString, QString> path_data(const math::bezier::MultiBezier& shape)
{
    QString d, t;
    for ( const math::bezier::Bezier& bez : shape )
    {
        if ( bez.empty() )
            continue;
        d += QStringLiteral("M %1,%2").arg(bez[0].pos.x()).arg(bez[0].pos.y());
        // A curve command without its numbers ends the path data for every reader.
        if ( bez.size() > 1 || bez.closed() )
            d += QStringLiteral(" C");
        t += node_type(bez[0].type);
        // Each segment takes the outgoing handle of the previous node, the incoming handle of this
        // one, then this node's position. The C command is written once per curve; SVG lets
        // further triples of points follow it without repeating the letter.
        for ( int i = 1; i < bez.size(); i++ )
        {
            d += point(bez[i - 1].tan_out) + point(bez[i].tan_in) + point(bez[i].pos);
            t += node_type(bez[i].type);
        }
        // The closing segment is written as a curve back to the first node, because Z alone would
        // close with a straight line and lose the handles. The first node already has its letter,
        // so none is added for it here.
        if ( bez.closed() )
            d += point(bez.back().tan_out) + point(bez[0].tan_in) + point(bez[0].pos) +
                 QStringLiteral(" Z");
    }
    return {d, t};
}

// Dispatches on the element's type. Plain shapes have no paint of their own and are normally drawn
// by the fill or stroke that affects them, so without force_draw they fall through and write
// nothing. With it, they are written with an empty style.
void SvgRenderer::Private::write_shape(QDomElement& parent, model::ShapeElement* shape,
                                       bool force_draw)
{
    if ( auto group = qobject_cast<model::Group*>(shape) )
        write_group_shape(parent, group);
    else if ( auto stroke = qobject_cast<model::Stroke*>(shape) )
    {
        // A hidden stroke or fill is left out of the document altogether, along with the shape
        // elements it would have produced. A group is still written when hidden and gets
        // visibility attributes instead.
        if ( stroke->visible.get() )
            write_stroke(stroke, parent);
    }
    else if ( auto fill = qobject_cast<model::Fill*>(shape) )
    {
        if ( fill->visible.get() )
            write_fill(fill, parent);
    }
    else if ( auto image = qobject_cast<model::Image*>(shape) )
        write_image(image, parent);
    else if ( auto precomp = qobject_cast<model::PreCompLayer*>(shape) )
        write_precomp_layer(precomp, parent);
    else if ( auto repeater = qobject_cast<model::Repeater*>(shape) )
        write_repeater(repeater, parent, force_draw);
    else if ( force_draw )
    {
        write_shape_shape(parent, shape, {});
        write_visibility_attributes(parent, shape);
    }
}

// Writes a group or layer as a g element: first the mask definition, then the frame range,
// transform and opacity, and last the children. A layer whose render flag is off writes nothing,
// not even its mask.
void SvgRenderer::Private::write_group_shape(QDomElement& parent, model::Group* group)
{
    auto layer = qobject_cast<model::Layer*>(group);
    if ( layer && !layer->render.get() )
        return;
    QDomElement g;
    // A layer with a parent layer goes inside the element that recurse_parents returns, so that it
    // follows its parent's transforms. The parent is a link between layers and not the group that
    // contains them.
    if ( layer )
        g = start_layer(layer->parent.get() ? recurse_parents(parent, layer->parent.get(), layer)
                                            : parent,
                        layer);
    else
        g = start_group(parent, group);

    bool masked = false;
    // The first child serves as the mask and is drawn into the definitions, not into the layer.
    // The masked flag then makes write_children start at index 1, so the mask shape is not painted
    // a second time as content.
    if ( layer && layer->get_mask()->mask.get() != model::MaskSettings::NoMask )
    {
        masked = true;
        QDomElement mask = element(defs, "mask");
        const QString mask_id = QStringLiteral("clip_") + id(layer);
        mask.setAttribute(QStringLiteral("id"), mask_id);
        mask.setAttribute(QStringLiteral("mask-type"), QStringLiteral("alpha"));
        // An inverted mask shows what the mask's content leaves uncovered: the content,
        // turned black at its own alpha, is drawn over a white area covering the whole page,
        // whose luminance is then one less the content's alpha.
        QDomElement content = mask;
        if ( layer->get_mask()->inverted.get() )
        {
            mask.setAttribute(QStringLiteral("mask-type"), QStringLiteral("luminance"));
            QDomElement black = element(mask, "filter");
            black.setAttribute(QStringLiteral("id"), mask_id + QStringLiteral("_black"));
            QDomElement matrix = element(black, "feColorMatrix");
            matrix.setAttribute(QStringLiteral("type"), QStringLiteral("matrix"));
            // Four rows of five factors, for red, green, blue and alpha. The colour rows are all
            // zero, which gives black; the single 1 carries alpha through unchanged. Content at
            // alpha 0.25 over the white area thus leaves a luminance of 0.75.
            matrix.setAttribute(QStringLiteral("values"),
                                QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0"));
            QDomElement page = element(mask, "rect");
            page.setAttribute(QStringLiteral("x"), QStringLiteral("-100000"));
            page.setAttribute(QStringLiteral("y"), QStringLiteral("-100000"));
            page.setAttribute(QStringLiteral("width"), QStringLiteral("200000"));
            page.setAttribute(QStringLiteral("height"), QStringLiteral("200000"));
            page.setAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));
            content = element(mask, "g");
            content.setAttribute(QStringLiteral("filter"),
                                 QStringLiteral("url(#%1_black)").arg(mask_id));
            content.setAttribute(QStringLiteral("class"), QStringLiteral("inverted"));
        }
        // With a mask set and a single child there is nothing left for the mask to act on: the
        // mask gets no content and write_children, starting at 1, writes no children either.
        if ( group->shapes.size() >= 2 )
        {
            // The mask waits with the other definitions, which go out before the body.
            stream_paused++;
            write_shape(content, group->shapes[0], false);
            // A counter and not a flag, because the mask's content may itself hold a masked layer.
            // The inner layer goes from 1 to 2 and back to 1, so streaming stays paused until the
            // outer mask is finished.
            stream_paused--;
        }
        g.setAttribute(QStringLiteral("mask"), QStringLiteral("url(#%1)").arg(mask_id));
    }

    // A layer that is switched off gets no range, since an animation of display would override a
    // static attribute and make the layer appear.
    if ( layer && layer->visible.get() )
        write_layer_range(g, layer);
    // A still shows the layer only inside its frame range.
    if ( layer && !writes_animation() && layer->visible.get() )
    {
        // The range is half open: with first frame 10 and last frame 20 the layer shows at 10 and
        // at 19.5 but no longer at 20. Two layers that meet at frame 20 are therefore not both
        // drawn there.
        const double now = layer->time();
        if ( now < layer->get_animation()->first_frame.get() ||
             now >= layer->get_animation()->last_frame.get() )
            g.setAttribute(QStringLiteral("display"), QStringLiteral("none"));
    }

    // The children go into the element returned by transform_to_attr, which need not be g itself.
    // Mask, display, opacity and visibility stay on g, so they cover everything the layer
    // contains.
    QDomElement content = transform_to_attr(g, group->get_transform(), group->auto_orient.get());
    write_property(g, &group->opacity, QStringLiteral("opacity"),
                   [](const QVariant& v) { return number(v.toDouble()); });
    write_visibility_attributes(g, group);
    write_children(content, group->shapes, masked ? 1 : 0);
}

// Writes the list from index first in order, so later entries are painted over earlier ones. A
// start index past the end, as for a masked layer with no content, writes nothing.
void SvgRenderer::Private::write_children(QDomElement& parent, model::ShapeListProperty& shapes,
                                          int first)
{
    for ( int i = first; i < shapes.size(); i++ )
    {
        write_shape(parent, shapes[i], false);
        stream_children(parent);
        // The repeater draws everything after it in the list: those are its copies.
        if ( qobject_cast<model::Repeater*>(shapes[i]) )
            break;
    }
}

// Shows a layer during its own frames by animating display in discrete steps. With ip 0, op 100
// and a layer from 25 to 75, the values are none;inline;none at the times 0, 0.25 and 0.75. Stills
// are handled in write_group_shape instead.
void SvgRenderer::Private::write_layer_range(QDomElement& element, model::Layer* layer)
{
    if ( !writes_animation() )
        return;
    // The layer's frames in the written time, through the pre-compositions that show it.
    double first = global_time(layer->get_animation()->first_frame.get());
    double last = global_time(layer->get_animation()->last_frame.get());
    // The mapping to written time can run backwards, which puts the last frame before the first.
    // The comparisons below rely on first being the smaller.
    if ( first > last )
        std::swap(first, last);
    // A layer that covers the whole written time needs neither attribute nor animation, and the
    // absence of both shows it throughout.
    if ( first <= ip && last >= op )
        return;
    // A still player draws the first frame, the layer as it is there.
    if ( first > ip || last <= ip )
        element.setAttribute(QStringLiteral("display"), QStringLiteral("none"));
    // No overlap with the written time: the static display="none" set just above is enough. Past
    // this point part of the layer lies inside the range, which also implies op > ip, so the
    // division in fraction cannot be by zero.
    if ( last <= ip || first >= op )
        return;
    auto fraction = [this](double frame) {
        return QString::number((frame - ip) / (op - ip), 'f', 6) + u';';
    };
    // SVG requires as many key times as values and a first key time of 0. The 0 set here pairs
    // with the first value, none or inline, and each later change adds one entry to both lists.
    QString values, times = QStringLiteral("0;");
    if ( first > ip )
    {
        values += QStringLiteral("none;inline;");
        times += fraction(first);
    }
    else
        values += QStringLiteral("inline;");
    if ( last < op )
    {
        values += QStringLiteral("none;");
        times += fraction(last);
    }
    QDomElement anim = this->element(element, "animate");
    // Times without a unit are seconds in SVG. A span of 100 frames at 25 frames per second gives
    // a dur of 4.000000.
    anim.setAttribute(QStringLiteral("begin"), QString::number(ip / fps, 'f', 6));
    anim.setAttribute(QStringLiteral("dur"), QString::number((op - ip) / fps, 'f', 6));
    anim.setAttribute(QStringLiteral("calcMode"), QStringLiteral("discrete"));
    anim.setAttribute(QStringLiteral("attributeName"), QStringLiteral("display"));
    anim.setAttribute(QStringLiteral("repeatCount"), QStringLiteral("indefinite"));
    // Our own list ends with ";"; a list with a trailing empty entry is refused by browsers.
    values.chop(1);
    times.chop(1);
    anim.setAttribute(QStringLiteral("values"), values);
    anim.setAttribute(QStringLiteral("keyTimes"), times);
}

// Writes the geometry of one shape with the given style. Rectangles, ellipses, stars and text go
// to their own writers; anything else, including a whole group or a modifier, is flattened into a
// path. A styler has no outline of its own and is skipped.
void SvgRenderer::Private::write_shape_shape(QDomElement& parent, model::ShapeElement* shape,
                                             const Style& style)
{
    if ( moves_along_curve(shape) )
        left_out_of_file(
            QT_TRANSLATE_NOOP("QObject", "%s: the motion path is written as straight lines"),
            shape->object_name());
    if ( auto rect = qobject_cast<model::Rect*>(shape) )
        write_shape_rect(parent, rect, style);
    else if ( auto ellipse = qobject_cast<model::Ellipse*>(shape) )
        write_shape_ellipse(parent, ellipse, style);
    else if ( auto star = qobject_cast<model::PolyStar*>(shape) )
        write_shape_star(parent, star, style);
    else if ( auto text = qobject_cast<model::TextShape*>(shape) )
        write_shape_text(parent, text, style);
    else if ( !qobject_cast<model::Styler*>(shape) )
        write_bezier(parent, {shape}, style);
}

// Joins the outlines of several shapes into a single path element. The list must not be empty, as
// the current time is taken from its first shape.
QDomElement SvgRenderer::Private::write_bezier(QDomElement& parent,
                                               const std::vector<model::ShapeElement*>& shapes,
                                               const Style& style)
{
    std::vector<model::AnimatableBase*> properties;
    for ( model::ShapeElement* shape : shapes )
        add_outline_properties(shape, properties);
    // The lambda holds shapes by reference, which works because write_outline calls it before
    // returning and does not keep it. Storing the outline for later would leave a dangling
    // reference.
    return write_outline(
        parent, shapes.front()->time(),
        [&shapes](model::FrameTime time) {
            math::bezier::MultiBezier all;
            for ( model::ShapeElement* shape : shapes )
                shape->add_shapes(time, all, QTransform());
            return all;
        },
        properties, style, std::any_of(shapes.begin(), shapes.end(), is_modifier));
}

// Common writer for all path elements built from an outline function. It sets d as it is at the
// current time, so that a reader without animation support still shows a shape, then adds
// keyframes where the properties have them. The properties decide when to sample, the outline
// function what is written.
QDomElement SvgRenderer::Private::write_outline(
    QDomElement& parent, model::FrameTime now, const Outline& outline,
    const std::vector<model::AnimatableBase*>& properties, const Style& style, bool every_frame)
{
    QDomElement path = element(parent, "path");
    write_style(path, style);
    const auto [d, types] = path_data(outline(now));
    path.setAttribute(QStringLiteral("d"), d);
    path.setAttribute(QStringLiteral("sodipodi:nodetypes"), types);
    if ( !writes_animation() )
        return path;
    std::vector<model::FrameTime> times = keyframe_times(properties);
    // With fewer than two keyframe times nothing changes over time, and the static d already says
    // it all.
    if ( times.size() < 2 )
        return path;
    AnimationData data(this, {QStringLiteral("d")});
    if ( !every_frame )
    {
        // One entry per keyframe of any property. The outline is evaluated afresh at each of these
        // times, so properties with keyframes at different moments are all taken into account, and
        // transition_at supplies the easing towards the next entry.
        for ( model::FrameTime time : times )
            data.add_keyframe(time, {path_data(outline(time)).first},
                              transition_at(properties, time));
        data.add_dom(path);
        return path;
    }
    // Each frame of the written time between the first and the last keyframe, where the
    // keyframes themselves fall too; the easing is in the outlines, straight lines join them.
    const double from = std::max(ip, double(global_time(times.front())));
    const double to = std::min(op, double(global_time(times.back())));
    // ceil starts on a whole frame. If local and written time agree, keyframes at 2.5 and 6 add
    // the frames 3, 4, 5 and 6, each turned back into local time because outline expects that.
    for ( double frame = std::ceil(from); frame <= to; frame++ )
        times.push_back(local_time(frame));
    // Sorting has to come first, since std::unique removes equal neighbours only. In the example
    // above 6 occurs twice, as keyframe and as whole frame, and must be left once to give 2.5, 3,
    // 4, 5, 6.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for ( model::FrameTime time : times )
        data.add_keyframe(time, {path_data(outline(time)).first}, {});
    data.add_dom(path);
    return path;
}

// Draws what a styler paints once the modifier has acted on it. The keyframe times come from the
// modifier and the shapes it affects, not from the styler, whose colour, opacity and width are
// animated separately. Each frame is sampled, for the reason given at is_modifier.
void SvgRenderer::Private::write_modified_shapes(QDomElement& parent, model::Styler* styler,
                                                 model::Modifier* modifier, const Style& style)
{
    std::vector<model::AnimatableBase*> properties;
    add_outline_properties(modifier, properties);
    write_outline(
        parent, styler->time(),
        [styler, modifier](model::FrameTime time) { return styler->paint_shapes(time, modifier); },
        properties, style, true);
}

void SvgRenderer::Private::write_shape_rect(QDomElement& parent, model::Rect* rect,
                                            const Style& style)
{
    QDomElement e = element(parent, "rect");
    write_style(e, style);
    // The model keeps the centre of the rectangle, SVG the top left corner: position 100,50 with
    // size 40 by 20 gives x 80 and y 40. Size is listed next to position because a change of size
    // alone moves the corner too.
    write_properties(
        e, {&rect->position, &rect->size}, {QStringLiteral("x"), QStringLiteral("y")},
        [rect](model::FrameTime t) {
            const QPointF p = rect->position.get_at(t);
            const QSizeF s = rect->size.get_at(t);
            return QStringList{number(p.x() - s.width() * 0.5), number(p.y() - s.height() * 0.5)};
        });
    write_properties(e, {&rect->size}, {QStringLiteral("width"), QStringLiteral("height")},
                     [rect](model::FrameTime t) {
                         const QSizeF s = rect->size.get_at(t);
                         return QStringList{number(s.width()), number(s.height())};
                     });
    // Setting ry is enough for round corners in both directions, as SVG takes a missing rx from
    // it.
    write_property(e, &rect->rounded, QStringLiteral("ry"),
                   [](const QVariant& v) { return number(v.toDouble()); });
}

// Writes text as a text element with one tspan per line, so it remains text. Style is taken by
// value because the font entries are added to it: the caller uses the same style again for other
// shapes and must not find them there.
void SvgRenderer::Private::write_shape_text(QDomElement& parent, model::TextShape* text,
                                            Style style)
{
    if ( text->path.get() )
        left_out_of_file(
            QT_TRANSLATE_NOOP("QObject", "%s: the text is written on a line, not along its path"),
            text->object_name());
    // QFontInfo describes the font Qt actually resolved, which may differ from the one requested.
    // Family, size and face are read from it so that the file names what was drawn.
    const QFontInfo info(text->font->query());
    // The face's name tells oblique and width apart where the font database does not.
    const model::FaceTraits face = model::FaceTraits::of_face(info.family(), info.styleName());
    style[QStringLiteral("font-family")] = info.family();
    // A size Qt resolves no font at is written as asked for, not as the size resolved.
    style[QStringLiteral("font-size")] =
        QStringLiteral("%1pt").arg(info.pointSizeF() * text->font->size_factor());
    style[QStringLiteral("line-height")] = QStringLiteral("%1px").arg(text->font->line_spacing());
    // A weight of zero or less bypasses the converter and is written as 100.
    style[QStringLiteral("font-weight")] =
        QString::number(face.weight <= 0 ? 100 : WeightConverter::qt_to_css(face.weight));
    // A slant drawn by slanting an upright face is asked for as the text asks for it, so
    // that the reader slants it too.
    const QFont::Style slant =
        face.slant != QFont::StyleNormal ? face.slant : text->font->synthetic_slant();
    style[QStringLiteral("font-style")] = slant == QFont::StyleItalic    ? QStringLiteral("italic")
                                          : slant == QFont::StyleOblique ? QStringLiteral("oblique")
                                                                         : QStringLiteral("normal");
    if ( face.stretch != QFont::Unstretched )
        style[QStringLiteral("font-stretch")] = stretch_text(face.stretch);

    QDomElement e = element(parent, "text");
    write_style(e, style);
    // Builds the function that gives x and y at a time, shifted by a fixed offset. The offset is
    // captured by value, so the returned function does not depend on the argument staying alive.
    auto position_at = [text](const QPointF& offset) {
        return [text, offset](model::FrameTime t) {
            const QPointF p = text->position.get_at(t) + offset;
            return QStringList{number(p.x()), number(p.y())};
        };
    };
    const QStringList xy{QStringLiteral("x"), QStringLiteral("y")};
    write_properties(e, {&text->position}, xy, position_at({}));
    // A tspan's x and y are absolute, so each line needs the text's position plus its own
    // baseline, and the same animation as the text element. Position 10,20 with baseline 0,30 puts
    // the line at 10,50. The lines come from the text as it is now.
    for ( const model::Font::LineData& line : text->font->layout(text->text.get()) )
    {
        QDomElement span = element(e, "tspan");
        span.appendChild(dom.createTextNode(line.text));
        span.setAttribute(QStringLiteral("sodipodi:role"), QStringLiteral("line"));
        write_properties(span, {&text->position}, xy, position_at(line.baseline));
        // Without this, readers collapse repeated spaces and drop those at the ends of the line.
        span.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    }
}

void SvgRenderer::Private::write_shape_ellipse(QDomElement& parent, model::Ellipse* ellipse,
                                               const Style& style)
{
    QDomElement e = element(parent, "ellipse");
    write_style(e, style);
    write_properties(e, {&ellipse->position}, {QStringLiteral("cx"), QStringLiteral("cy")},
                     [ellipse](model::FrameTime t) {
                         const QPointF p = ellipse->position.get_at(t);
                         return QStringList{number(p.x()), number(p.y())};
                     });
    // SVG wants radii where the model has full width and height, so a size of 40 by 20 becomes rx
    // 20 and ry 10. The centre needs no conversion, unlike that of a rectangle.
    write_properties(e, {&ellipse->size}, {QStringLiteral("rx"), QStringLiteral("ry")},
                     [ellipse](model::FrameTime t) {
                         const QSizeF s = ellipse->size.get_at(t);
                         return QStringList{number(s.width() * 0.5), number(s.height() * 0.5)};
                     });
}

// The paint as a CSS value at the current time. A referenced brush takes precedence over the
// styler's own colour and is written as a link to its definition when asset_ids knows it.
QString SvgRenderer::Private::styler_to_css(model::Styler* styler) const
{
    if ( model::BrushStyle* use = styler->use.get() )
    {
        auto found = asset_ids.find(use);
        // A brush no asset list holds has no definition: its current colour stands in.
        if ( found != asset_ids.end() )
            return QStringLiteral("url(#%1)").arg(found->second);
        return colour_text(use->brush_style(styler->time()).color());
    }
    return colour_text(styler->color.get());
}

/// The colour's alpha, part of the opacity; a referenced brush brings its own.
static double paint_alpha(model::Styler* styler, model::FrameTime t)
{
    // The 1.0 keeps the unused own colour of a styler with a brush from dimming that brush.
    return styler->use.get() ? 1.0 : styler->color.get_at(t).alphaF();
}

// Puts paint and opacity on one shape element with their animations. attr is "fill" or "stroke",
// and the opacity attribute's name is built from it.
void SvgRenderer::Private::write_styler_attrs(QDomElement& element, model::Styler* styler,
                                              const QString& attr)
{
    // The link to a brush is a plain attribute, as the reference itself is not animated here. The
    // opacity is written without a colour alpha, in line with paint_alpha.
    if ( styler->use.get() )
    {
        element.setAttribute(attr, styler_to_css(styler));
        write_property(element, &styler->opacity, attr + QStringLiteral("-opacity"),
                       [](const QVariant& v) { return number(v.toDouble()); });
        return;
    }
    write_property(element, &styler->color, attr,
                   [](const QVariant& v) { return colour_text(v.value<QColor>()); });
    // The colour's own alpha travels as opacity, which every reader understands.
    write_properties(element, {&styler->opacity, &styler->color},
                     {attr + QStringLiteral("-opacity")}, [styler](model::FrameTime t) {
                         return QStringList{
                             number(styler->opacity.get_at(t) * styler->color.get_at(t).alphaF())};
                     });
}

// For a still the paint goes into the style handed to write_styler_shapes. For an animation it is
// left out there and put on each shape element afterwards, since a style property would take
// precedence over the attribute of the same name.
void SvgRenderer::Private::write_fill(model::Fill* fill, QDomElement& parent)
{
    Style style;
    if ( !writes_animation() )
    {
        style[QStringLiteral("fill")] = styler_to_css(fill);
        style[QStringLiteral("fill-opacity")] =
            number(fill->opacity.get() * paint_alpha(fill, fill->time()));
    }
    style[QStringLiteral("stroke")] = QStringLiteral("none");
    if ( fill->fill_rule.get() == model::Fill::EvenOdd )
        style[QStringLiteral("fill-rule")] = QStringLiteral("evenodd");
    QDomElement g = write_styler_shapes(parent, fill, style);
    // The loop touches all direct children of g. This depends on write_styler_shapes returning a
    // group of the styler's own whenever animation is written; with the shared parent, the shapes
    // of other stylers would be repainted.
    if ( writes_animation() )
        for ( QDomElement shape = g.firstChildElement(); !shape.isNull();
              shape = shape.nextSiblingElement() )
            write_styler_attrs(shape, fill, QStringLiteral("fill"));
}

// Follows the same two ways as write_fill, with the width treated like the paint. Cap and join
// have no animation and go into the style in both cases.
void SvgRenderer::Private::write_stroke(model::Stroke* stroke, QDomElement& parent)
{
    Style style;
    style[QStringLiteral("fill")] = QStringLiteral("none");
    if ( !writes_animation() )
    {
        style[QStringLiteral("stroke")] = styler_to_css(stroke);
        style[QStringLiteral("stroke-opacity")] =
            number(stroke->opacity.get() * paint_alpha(stroke, stroke->time()));
        style[QStringLiteral("stroke-width")] = number(stroke->width.get());
    }
    switch ( stroke->cap.get() )
    {
        case model::Stroke::ButtCap:
            style[QStringLiteral("stroke-linecap")] = QStringLiteral("butt");
            break;
        case model::Stroke::RoundCap:
            style[QStringLiteral("stroke-linecap")] = QStringLiteral("round");
            break;
        case model::Stroke::SquareCap:
            style[QStringLiteral("stroke-linecap")] = QStringLiteral("square");
            break;
    }
    switch ( stroke->join.get() )
    {
        case model::Stroke::MiterJoin:
            style[QStringLiteral("stroke-linejoin")] = QStringLiteral("miter");
            // The limit is written for miter joins alone, as it has no effect on the other two.
            style[QStringLiteral("stroke-miterlimit")] = number(stroke->miter_limit.get());
            break;
        case model::Stroke::RoundJoin:
            style[QStringLiteral("stroke-linejoin")] = QStringLiteral("round");
            break;
        case model::Stroke::BevelJoin:
            style[QStringLiteral("stroke-linejoin")] = QStringLiteral("bevel");
            break;
    }
    QDomElement g = write_styler_shapes(parent, stroke, style);
    if ( writes_animation() )
    {
        for ( QDomElement shape = g.firstChildElement(); !shape.isNull();
              shape = shape.nextSiblingElement() )
        {
            write_styler_attrs(shape, stroke, QStringLiteral("stroke"));
            write_property(shape, &stroke->width, QStringLiteral("stroke-width"),
                           [](const QVariant& v) { return number(v.toDouble()); });
        }
    }
}

// Finds the path modifier that applies to a styler, or null. It looks in the styler's own list
// first, then at the place of each enclosing group in its list, so the innermost one wins. For
// modifier A followed by a group with a rect and a fill, the fill's list gives null and the
// group's place gives A.
model::Modifier* SvgRenderer::Private::painting_modifier(model::ShapeElement* styler)
{
    for ( model::ShapeElement* element = styler; element && element->owner();
          element = qobject_cast<model::ShapeElement*>(element->docnode_parent()) )
    {
        const model::ShapeListProperty* list = element->owner();
        // The table is built once per list and then reused for each styler in it. It is indexed by
        // position, so a list must keep its order and size while its cached entry is in use.
        auto found = modifiers_before.find(list);
        if ( found == modifiers_before.end() )
            found = modifiers_before.emplace(list, path_modifiers_before(*list)).first;
        if ( model::Modifier* modifier = found->second[element->position()] )
            return modifier;
    }
    return nullptr;
}

// Writes the shapes a styler paints and returns the element that holds them. In an animation this
// is a group made for the styler; in a still it may be the parent itself, so callers must not
// treat its children as the styler's own there.
QDomElement SvgRenderer::Private::write_styler_shapes(QDomElement& parent, model::Styler* styler,
                                                      const Style& style)
{
    if ( model::Modifier* modifier = painting_modifier(styler) )
    {
        // The outline as the modifier leaves it, in a group of the styler's own, where the
        // paint goes on each shape element as it does for the styler's own shapes.
        QDomElement g = start_group(parent, styler);
        write_style(g, style);
        write_visibility_attributes(g, styler);
        write_modified_shapes(g, styler, modifier, style);
        return g;
    }
    const auto& affected = styler->affected();
    // With animation the paint goes on each shape element of the returned group, where readers
    // look for the animation of a shape's paint; so the styler then always has its own group.
    if ( affected.size() == 1 && !writes_animation() )
    {
        write_shape_shape(parent, affected[0], style);
        write_visibility_attributes(parent, styler);
        return parent;
    }
    // A styler that affects nothing also arrives here and gets an empty group. Text elements are
    // written during the walk and the common path after it, so the path comes last in the group.
    QDomElement g = start_group(parent, styler);
    write_style(g, style);
    write_visibility_attributes(g, styler);
    // The list runs last follower first; the document order is the other way round. The
    // styler paints all of its outlines as one: written as one path, the holes that the fill
    // rule makes between them stay. Text keeps its own element, as text.
    std::vector<model::ShapeElement*> outlines;
    for ( auto it = affected.rbegin(); it != affected.rend(); ++it )
    {
        if ( auto text = qobject_cast<model::TextShape*>(*it) )
            write_shape_text(g, text, style);
        else if ( !qobject_cast<model::Styler*>(*it) )
            outlines.push_back(*it);
    }
    // A single outline keeps its native element, such as rect or ellipse, with separately animated
    // attributes. Two or more have to share one path, because a fill rule works within one element
    // and not across several.
    if ( outlines.size() == 1 )
        write_shape_shape(g, outlines[0], style);
    else if ( outlines.size() > 1 )
        write_bezier(g, outlines, style);
    return g;
}

} // namespace kelvane::io::svg

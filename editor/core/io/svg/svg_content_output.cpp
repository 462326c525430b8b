// Stars, repeaters, pre-compositions and images.
#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/polystar.hpp"

namespace kelvane::io::svg {

// Builds the SVG elements for shapes that need more than a plain path. A repeater writes its
// content once and refers to it from the other copies, with separate groups for placement and
// visibility. A pre-composition keeps its layer's timing on a stack while its children are
// written, and local_time and global_time walk that stack to convert between the document's time
// and the content's. The push and pop of a timing, like the two changes of stream_paused, must
// stay paired, or everything written afterwards is affected.
void SvgRenderer::Private::write_shape_star(QDomElement& parent, model::PolyStar* star,
                                            const Style& style)
{
    QDomElement path = write_bezier(parent, {star}, style);
    // Flat means no keyframes at all and a value within rounding of zero. A single key is enough
    // to make a roundness count as not flat.
    auto flat = [](const model::AnimatedProperty<float>& roundness) {
        return roundness.keyframe_count() == 0 && std::abs(roundness.get()) <= 0.00001f;
    };
    // The attributes below state a roundness of 0, so a rounded star stays a plain path without
    // them.
    if ( !flat(star->outer_roundness) || !flat(star->inner_roundness) )
        return;
    const model::FrameTime t = star->time();
    const int sides = star->points.get_at(t);
    const QPointF center = star->position.get_at(t);
    // SVG angles start at the x axis with y pointing down, so 90 degrees are taken off: an angle
    // of 0 gives -90 degrees, a first point straight up.
    const double arg1 = (star->angle.get_at(t) - 90) * M_PI / 180;
    path.setAttribute(QStringLiteral("sodipodi:type"), QStringLiteral("star"));
    path.setAttribute(QStringLiteral("inkscape:randomized"), QStringLiteral("0"));
    path.setAttribute(QStringLiteral("inkscape:rounded"), QStringLiteral("0"));
    path.setAttribute(QStringLiteral("sodipodi:sides"), QString::number(sides));
    path.setAttribute(QStringLiteral("inkscape:flatsided"),
                      star->type.get() == model::PolyStar::Polygon ? QStringLiteral("true")
                                                                   : QStringLiteral("false"));
    set_attribute(path, QStringLiteral("sodipodi:cx"), center.x());
    set_attribute(path, QStringLiteral("sodipodi:cy"), center.y());
    set_attribute(path, QStringLiteral("sodipodi:r1"), star->outer_radius.get_at(t));
    set_attribute(path, QStringLiteral("sodipodi:r2"), star->inner_radius.get_at(t));
    set_attribute(path, QStringLiteral("sodipodi:arg1"), arg1);
    // The inner points lie half a step past the outer ones: with 5 sides the step is 72 degrees
    // and arg2 is 36 degrees beyond arg1. The test keeps zero sides from dividing by zero.
    set_attribute(path, QStringLiteral("sodipodi:arg2"), arg1 + (sides ? M_PI / sides : 0));
}

// Builds, for copy i, a visibility group holding the placement, which holds the content or a
// reference to it. A count of zero or less returns before stream_paused is raised, and there must
// be no return between raising and lowering it.
void SvgRenderer::Private::write_repeater(model::Repeater* repeater, QDomElement& parent,
                                          bool force_draw)
{
    const int count = written_copies(repeater);
    if ( count <= 0 )
        return;
    // The copies' groups take their opacity and display after their content is written.
    stream_paused++;
    QDomElement outer = start_group(parent, repeater);
    const QString base = id(repeater);
    const QString content = base + QStringLiteral("_0");
    // Every copy shows the content once, placed on its own: the chain of steps that draws copy
    // i is not the transform applied i times once it turns or scales, and the offset moves the
    // first copy as well. The opacity and display sit on a group around each copy, which the
    // other copies do not take in.
    for ( int i = 0; i < count; i++ )
    {
        QDomElement vis = element(outer, "g");
        QDomElement placed = place_copy(vis, repeater, i);
        if ( i == 0 )
        {
            QDomElement first = element(placed, "g");
            // The id sits inside the placement of copy 0, so a reference to it brings in the
            // content alone and not where copy 0 stands.
            first.setAttribute(QStringLiteral("id"), content);
            const auto& affected = repeater->affected();
            for ( auto it = affected.rbegin(); it != affected.rend(); ++it )
                write_shape(first, *it, force_draw);
        }
        else
        {
            QDomElement use = element(placed, "use");
            use.setAttribute(QStringLiteral("xlink:href"), u'#' + content);
            // Numbering goes on from the content's suffix: three copies use _0 for the content,
            // then _1 and _2 for the references, so the ids do not collide.
            use.setAttribute(QStringLiteral("id"), QStringLiteral("%1_%2").arg(base).arg(i));
        }
        write_repeater_vis(vis, repeater, i, count);
    }
    stream_paused--;
}

// The limit comes from two sides: the fixed maximum of copies drawn, and how many copies fit given
// the points in one copy at the current time. The user is told when that falls short of the wanted
// number. The result is also the count that write_repeater_vis spreads the opacities over.
int SvgRenderer::Private::written_copies(model::Repeater* repeater)
{
    // As many copies as the drawing shows: a count of a few bytes in a file must not ask the
    // file for gigabytes.
    const int wanted = repeater->max_copies();
    const int drawn = model::Modifier::copies_fitting(
        std::min(wanted, model::Repeater::max_copies_drawn),
        model::Modifier::point_count(repeater->one_copy(repeater->time())));
    if ( drawn < wanted )
        left_out.tell(QStringLiteral("repeater copies"),
                      QCoreApplication::translate("QObject",
                                                  "%1: only %2 of its %3 copies are written, as "
                                                  "many as are drawn")
                          .arg(repeater->object_name())
                          .arg(drawn)
                          .arg(wanted));
    return drawn;
}

// Returns the innermost group, where the caller puts the copy's content. Without animation that is
// one group with the whole matrix; otherwise it is the last of four nested groups.
QDomElement SvgRenderer::Private::place_copy(QDomElement& parent, model::Repeater* repeater,
                                             int index)
{
    model::Transform* transform = repeater->get_transform();
    // The offset belongs in this list because it shifts the step of every copy: animating it alone
    // already moves them.
    const std::vector<model::AnimatableBase*> moves{&transform->anchor_point, &transform->position,
                                                    &transform->rotation, &transform->scale,
                                                    &repeater->offset};
    // The step is the copy's place in the chain and may be fractional: an offset of 0.5 puts copy
    // 2 at step 2.5.
    auto step = [repeater, index](model::FrameTime t) {
        return repeater->offset.get_at(t) + index;
    };
    if ( !writes_animation() || keyframe_times(moves).size() < 2 )
    {
        QDomElement g = element(parent, "g");
        const model::FrameTime now = repeater->time();
        g.setAttribute(QStringLiteral("transform"),
                       matrix_text(repeater->copy_matrix(now, step(now))));
        return g;
    }
    // Animated, each part of the placement on a group of its own, in the order copy_matrix
    // applies them, outermost first.
    using Placement = model::Repeater::CopyPlacement;
    auto pair = [](double x, double y) { return number(x) + u' ' + number(y); };
    // A point is moved by the negated anchor first, then rotated, scaled and moved to its
    // position. Here scale lies outside rotate, the reverse of transform_to_attr, and swapping
    // them would change the result for uneven scales.
    const std::pair<QString, std::function<QString(const Placement&)>> parts[] = {
        {QStringLiteral("translate"),
         [&](const Placement& p) { return pair(p.position.x(), p.position.y()); }},
        {QStringLiteral("scale"),
         [&](const Placement& p) { return pair(p.scale.x(), p.scale.y()); }},
        {QStringLiteral("rotate"), [](const Placement& p) { return number(p.rotation); }},
        {QStringLiteral("translate"),
         [&](const Placement& p) { return pair(-p.anchor.x(), -p.anchor.y()); }},
    };
    // QDomElement is a handle to a shared node, so reassigning g moves down one level and leaves
    // the parent untouched.
    QDomElement g = parent;
    for ( const auto& [type, text] : parts )
    {
        g = element(g, "g");
        // Every part is sampled at the key times of all five properties, as each can depend on the
        // step and so on the offset. The four groups thus share one set of key times.
        write_properties(
            g, moves, {QStringLiteral("transform")},
            [&, &text = text](model::FrameTime t) {
                return QStringList{text(repeater->copy_placement(t, step(t)))};
            },
            type);
    }
    return g;
}

// count is the number of copies written, while the copies property decides which of them show:
// with copies at 3, index 2 is displayed and index 3 is not.
void SvgRenderer::Private::write_repeater_vis(QDomElement& element, model::Repeater* repeater,
                                              int index, int count)
{
    element.setAttribute(QStringLiteral("display"), index < repeater->copies.get()
                                                        ? QStringLiteral("block")
                                                        : QStringLiteral("none"));
    // Share of the way from start to end opacity. Of five copies, index 2 gets 0.5, so opacities
    // of 1 and 0 give it 0.5. A lone copy has index 0 and takes the start opacity, without
    // dividing by zero.
    const float t = count == 1 ? float(index) : float(index) / float(count - 1);
    write_properties(element, {&repeater->start_opacity, &repeater->end_opacity},
                     {QStringLiteral("opacity")}, [repeater, t](model::FrameTime time) {
                         return QStringList{number(repeater->start_opacity.get_at(time) * (1 - t) +
                                                   repeater->end_opacity.get_at(time) * t)};
                     });
    if ( !writes_animation() || repeater->copies.keyframe_count() < 2 )
        return;
    AnimationData data(this, {QStringLiteral("display")});
    for ( int i = 0; i < repeater->copies.keyframe_count(); i++ )
    {
        const model::KeyframeBase* kf = repeater->copies.keyframe(i);
        // Display is discrete: every key holds until the next one.
        model::KeyframeTransition hold = kf->transition();
        hold.set_hold(true);
        // With copies going from 2 at time 0 to 5 at time 30, index 3 gets none at 0, none again
        // at 30 and block at 30, so it appears at once.
        data.add_keyframe(
            kf->time(),
            {index < kf->value().toInt() ? QStringLiteral("block") : QStringLiteral("none")}, hold);
    }
    data.add_dom(element);
}

// A layer without a composition writes nothing, not even a clip path or a group. The clip path
// goes to defs under an id made from the layer's, and the same size test guards both its
// definition and its use, so no reference is left dangling.
void SvgRenderer::Private::write_precomp_layer(model::PreCompLayer* layer, QDomElement& parent)
{
    model::Composition* comp = layer->composition.get();
    if ( !comp )
        return;
    const QString layer_id = id(layer);
    if ( layer->size.get().isValid() )
    {
        QDomElement clip = element(defs, "clipPath");
        clip.setAttribute(QStringLiteral("id"), QStringLiteral("clip_") + layer_id);
        clip.setAttribute(QStringLiteral("clipPathUnits"), QStringLiteral("userSpaceOnUse"));
        QDomElement rect = element(clip, "rect");
        rect.setAttribute(QStringLiteral("x"), QStringLiteral("0"));
        rect.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
        set_attribute(rect, QStringLiteral("width"), layer->size.get().width());
        set_attribute(rect, QStringLiteral("height"), layer->size.get().height());
    }
    QDomElement g = start_layer(parent, layer);
    // Opacity and visibility go on the outer group g, while the content goes into whatever element
    // this returns, which may be a group nested inside g.
    QDomElement content = transform_to_attr(g, layer->get_transform(), false);
    write_property(g, &layer->opacity, QStringLiteral("opacity"),
                   [](const QVariant& v) { return number(v.toDouble()); });
    write_visibility_attributes(g, layer);
    // The layer's own transform and opacity play in the outer time; what it shows, in its own.
    timings.push_back(layer->get_timing());
    // The pre-composition shows only its own canvas, as the editor draws it.
    if ( layer->size.get().isValid() )
    {
        // The clip sits inside the layer's transform, so its rectangle from the origin is measured
        // in the layer's own coordinates and moves along with it.
        QDomElement clipped = element(content, "g");
        clipped.setAttribute(QStringLiteral("clip-path"),
                             QStringLiteral("url(#clip_%1)").arg(layer_id));
        content = clipped;
    }
    // While the timing is on the stack, the keys of these children are converted through it.
    // Popping it too early would write them in the wrong time.
    write_children(content, comp->shapes);
    timings.pop_back();
}

// An image without a bitmap writes nothing. The transform ends up on the image itself or on groups
// around it, depending on whether animation is written, and visibility goes on the image in both
// cases.
void SvgRenderer::Private::write_image(model::Image* image, QDomElement& parent)
{
    model::Bitmap* bitmap = image->image.get();
    if ( !bitmap )
        return;
    // An image holds no element, so an animated transform wraps it from outside.
    QDomElement holder = parent;
    if ( writes_animation() )
    {
        QDomElement wrapper = element(parent, "g");
        // If the transform turns out to have fewer than two key times, this returns the wrapper
        // itself, so the image still lands inside the transformed group.
        holder = transform_to_attr(wrapper, image->get_transform(), false);
    }
    QDomElement e = element(holder, "image");
    e.setAttribute(QStringLiteral("x"), QStringLiteral("0"));
    e.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
    // A linked picture that has not loaded yet has no size to write: without one it shows at
    // its own size.
    if ( bitmap->width.get() > 0 && bitmap->height.get() > 0 )
    {
        e.setAttribute(QStringLiteral("width"), QString::number(bitmap->width.get()));
        e.setAttribute(QStringLiteral("height"), QString::number(bitmap->height.get()));
    }
    // Without animation transform_to_attr sets a single attribute and returns the same element, so
    // its result can be ignored.
    if ( !writes_animation() )
        transform_to_attr(e, image->get_transform(), false);
    e.setAttribute(QStringLiteral("xlink:href"), bitmap->to_url().toString());
    if ( image->pixelated() )
        e.setAttribute(QStringLiteral("image-rendering"), QStringLiteral("pixelated"));
    // A hidden picture stays hidden.
    write_visibility_attributes(e, image);
}

// The stack runs from the outermost layer to the innermost. With layers A and B pushed in that
// order, the time goes through A first and then B. An empty stack returns the time unchanged.
model::FrameTime SvgRenderer::Private::local_time(model::FrameTime time) const
{
    for ( model::StretchableTime* timing : timings )
        time = timing->time_to_local(float(time));
    return time;
}

// Inverse of local_time, so the layers are undone from the innermost outwards: B first, then A.
// Walking in the other direction would give wrong times once layers are nested.
model::FrameTime SvgRenderer::Private::global_time(model::FrameTime time) const
{
    for ( auto it = timings.rbegin(); it != timings.rend(); ++it )
        time = (*it)->time_from_local(float(time));
    return time;
}

} // namespace kelvane::io::svg

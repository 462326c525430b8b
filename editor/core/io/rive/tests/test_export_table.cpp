// Every kind of node and property the window makes, through every export format: each cell
// exports a small document holding that one feature, reads the file back with our own reader,
// has an outside player draw it where there is one, and is either drawn as the document is
// (mean channel difference over white at most 0.02, at a few frames) or named in a warning of
// that export. Every warning of an export is told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/rive/rive_html_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/gzip.hpp"
#include "local_http_server.hpp"
#include "lottie_fixture.hpp"
#include "svg_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;
using kelvane::io::lottie::test::SceneDocument;

namespace {

/// A cell is drawn as the document is when the mean channel difference stays within this.
constexpr double tolerance = 0.02;
// The features compare frames up to 44, so each picture is taken while the animation still runs.
constexpr int last_frame = 45;

// ---- The documents: one feature each, at 30 frames per second and 45 frames long. ----

using List = ObjectListProperty<ShapeElement>;
// A slow start and a slow end, the same on both sides. Set on a keyframe, it shapes the span from
// that keyframe to the next, which is why the builders put it on the first keyframe of a pair.
const KeyframeTransition ease(QPointF(0.42, 0), QPointF(0.58, 1));

// Adds the fill to the end of list and hands it back, so a caller can go on to set its rule or
// opacity. The builders add the fill ahead of the shapes it paints.
Fill* fill(SceneDocument& s, List& list, const QColor& color)
{
    auto f = s.add<Fill>(list);
    f->color.set(color);
    return f;
}

// The position is the centre, not a corner: the defaults cover x from 40 to 160 and y from 60 to
// 140.
Rect* rect(SceneDocument& s, List& list, QPointF centre = {100, 100}, QSizeF size = {120, 80})
{
    auto r = s.add<Rect>(list);
    r->position.set(centre);
    r->size.set(size);
    return r;
}

/// A layer holding a fill of color and the shapes shape adds after it.
template <class Shapes>
Layer* filled_layer(SceneDocument& s, List& list, const QColor& color, Shapes shapes)
{
    // The fill goes in before shapes runs, so it has index 0 and the first shape added by the
    // callback has index 1. Calls of child() with fixed indexes depend on this order.
    auto layer = s.add_layer(list);
    fill(s, layer->shapes, color);
    shapes(layer->shapes);
    return layer;
}

// A colour passed as {} is a default-constructed, invalid QColor and not the blue given here.
// Callers do that when a gradient takes the place of the colour or when only the motion matters.
Layer* rect_layer(SceneDocument& s, const QColor& color = QColor(40, 120, 220),
                  QPointF centre = {100, 100}, QSizeF size = {120, 80})
{
    return filled_layer(s, s.comp->shapes, color, [&](List& list) { rect(s, list, centre, size); });
}

// The cast checks nothing, so index and T have to agree with the order in which the builder added
// the shapes. In a rect_layer that is the Fill at 0 and the Rect, the default T, at 1.
template <class T = Rect>
T* child(Layer* layer, int index)
{
    return static_cast<T*>(layer->shapes[index]);
}

// The colours and the gradient are two separate assets of the document, and the second refers to
// the first, so the colours are made first. The points run across the area from the upper left to
// the lower right; callers replace them where their type needs others.
Gradient* gradient(SceneDocument& s, Gradient::GradientType type)
{
    Assets* assets = s.document.assets();
    auto colors =
        assets->gradient_colors()->values.insert(std::make_unique<GradientColors>(&s.document));
    colors->colors.set(
        QGradientStops{{0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0)}, {1, QColor(0, 0, 255)}});
    auto out = assets->gradients()->values.insert(std::make_unique<Gradient>(&s.document));
    out->colors.set(colors);
    out->type.set(type);
    out->start_point.set(QPointF(30, 40));
    out->end_point.set(QPointF(170, 160));
    return out;
}

// Gives the inner composition the rate and length of the outer one, so in the plain case an outer
// frame and an inner frame are the same moment. The square in it moves, so that a wrong time shows
// up as a wrong place.
Composition* inner_composition(SceneDocument& s)
{
    auto inner = s.document.assets()->add_comp_no_undo();
    inner->name.set(QStringLiteral("Inner"));
    inner->width.set(200);
    inner->height.set(200);
    inner->fps.set(30);
    inner->animation->last_frame.set(last_frame);
    auto layer = s.add_layer(inner->shapes);
    fill(s, layer->shapes, QColor(240, 120, 0));
    auto moving = rect(s, layer->shapes, {50, 60}, {60, 60});
    moving->position.set_keyframe(0, QPointF(50, 60))->set_transition(ease);
    moving->position.set_keyframe(last_frame, QPointF(150, 140));
    return inner;
}

PreCompLayer* precomp(SceneDocument& s)
{
    Composition* inner = inner_composition(s);
    auto layer = s.add<PreCompLayer>(s.comp->shapes);
    layer->composition.set(inner);
    layer->size.set(QSizeF(200, 200));
    return layer;
}

/// A layer masked by a circle in list: a rectangle of color shows through it.
Layer* masked_layer(SceneDocument& s, List& list, bool inverted, const QColor& color)
{
    auto layer = s.add_layer(list);
    layer->mask->mask.set(MaskSettings::Alpha);
    layer->mask->inverted.set(inverted);
    // Mask and content are both plain groups, and nothing but their order tells them apart: the
    // circle has to be added first. The circle covers 35 to 165 both ways and the rectangle x from
    // 20 to 140, y from 10 to 190, so each reaches past the other and a lost or inverted mask
    // changes the picture.
    auto mask = s.add<Group>(layer->shapes);
    fill(s, mask->shapes, Qt::white);
    auto circle = s.add<Ellipse>(mask->shapes);
    circle->position.set(QPointF(100, 100));
    circle->size.set(QSizeF(130, 130));
    auto content = s.add<Group>(layer->shapes);
    fill(s, content->shapes, color);
    rect(s, content->shapes, {80, 100}, {120, 180});
    return layer;
}

/// A masked layer over a grey background.
void masked(SceneDocument& s, bool inverted)
{
    // The grey covers the whole compared area, so what the mask hides must show grey. Content that
    // was cut to white instead would be seen as a difference.
    rect_layer(s, QColor(230, 230, 230), {100, 100}, {200, 200});
    masked_layer(s, s.comp->shapes, inverted, QColor(20, 160, 80));
}

/// The scene of that name of the Lottie tests.
const io::lottie::test::Scene& lottie_scene(const std::string& name)
{
    const auto& list = io::lottie::test::scenes();
    // The name has to be one of the scenes in the list, because the iterator found is dereferenced
    // without a test for the end.
    return *std::find_if(list.begin(), list.end(),
                         [&](const auto& scene) { return scene.name == name; });
}

// Goes round the corners in the same direction for any size, so two squares of one centre wind
// alike. The even-odd feature depends on that.
math::bezier::Bezier square(QPointF centre, double half)
{
    math::bezier::Bezier bezier;
    bezier.add_point(centre + QPointF(-half, -half));
    bezier.add_point(centre + QPointF(half, -half));
    bezier.add_point(centre + QPointF(half, half));
    bezier.add_point(centre + QPointF(-half, half));
    bezier.set_closed(true);
    return bezier;
}

/// A modifier of type T between the fill and a star, set up by setup.
template <class T>
void modified_star(SceneDocument& s, void (*setup)(T*))
{
    auto layer = s.add_layer(s.comp->shapes);
    // The modifier enters the list ahead of the fill and the star. T is written out at each call,
    // since it cannot be deduced from a lambda, and the lambda must capture nothing to become a
    // plain function pointer.
    setup(s.add<T>(layer->shapes));
    fill(s, layer->shapes, QColor(90, 160, 30));
    auto star = s.add<PolyStar>(layer->shapes);
    star->position.set(QPointF(100, 100));
    star->outer_radius.set(70);
    star->inner_radius.set(35);
}

/// Keyframes a position along an arch over the lower half.
void move_along_arch(AnimatedProperty<QPointF>& position)
{
    position.set_keyframe(0, QPointF(40, 150))->set_transition(ease);
    position.set_keyframe(last_frame, QPointF(160, 150));
    // The curve has one point for each keyframe, so both must be set before points 0 and 1 are
    // touched. It is changed as a copy and takes effect only when set back.
    math::bezier::Bezier path = position.bezier();
    // The handles are given as places, not as offsets from their points. Halfway along the curve y
    // is (150 + 3 × 30 + 3 × 30 + 150) / 8 = 60 and x is 100, so a format that keeps only the end
    // points would draw the shape 90 lower there.
    path.points()[0].tan_out = QPointF(40, 30);
    path.points()[1].tan_in = QPointF(160, 30);
    position.set_bezier(path);
}

/// A layer moving along a curve, turning along it when oriented.
void moving_layer(SceneDocument& s, bool oriented)
{
    // The rectangle is centred on the layer's own origin, so the layer's position is where its
    // middle goes and a turn spins it in place. It is longer than it is high, so that the turn can
    // be seen.
    auto layer = rect_layer(s, QColor(200, 60, 60), {0, 0}, {50, 24});
    layer->auto_orient.set(oriented);
    move_along_arch(layer->transform->position);
}

/// Three copies of a purple square near the top left corner.
Repeater* repeated_square(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto repeater = s.add<Repeater>(layer->shapes);
    repeater->copies.set(3);
    fill(s, layer->shapes, QColor(120, 60, 200));
    // The square spans only 15 to 45, which leaves room for the copies: even three steps of (40,
    // 30) put the centre at (150, 120), still inside the compared area.
    rect(s, layer->shapes, {30, 30}, {30, 30});
    return repeater;
}

/// A star at the centre of a layer filled with a dark blue.
PolyStar* star_layer(SceneDocument& s, float outer_radius)
{
    // filled_layer returns the layer, so the star is passed out through this captured variable.
    // The callback has run by the time filled_layer returns, so the result is not null.
    PolyStar* star = nullptr;
    filled_layer(s, s.comp->shapes, QColor(20, 20, 120), [&](List& list) {
        star = s.add<PolyStar>(list);
        star->position.set(QPointF(100, 100));
        star->outer_radius.set(outer_radius);
        star->inner_radius.set(35);
    });
    return star;
}

/// A dark stroke of circles at the centres, trimmed from 0.1 to 0.7.
Trim* trimmed_stroke(SceneDocument& s, const std::vector<QPointF>& centres)
{
    auto layer = s.add_layer(s.comp->shapes);
    // With a single circle the way a trim treats several shapes makes no difference; the callers
    // that compare those ways pass two circles.
    auto trim = s.add<Trim>(layer->shapes);
    trim->start.set(0.1f);
    trim->end.set(0.7f);
    auto stroke = s.add<Stroke>(layer->shapes);
    stroke->color.set(QColor(30, 30, 30));
    stroke->width.set(10);
    for ( QPointF centre : centres )
    {
        auto e = s.add<Ellipse>(layer->shapes);
        e->position.set(centre);
        e->size.set(QSizeF(100, 100));
    }
    return trim;
}

struct Feature
{
    // Becomes part of the test's name, where every character but letters and digits turns into an
    // underscore, so two names may not differ in punctuation alone. It is also the key in
    // peer_cannot_draw: renaming a feature here means renaming it there.
    const char* name;
    // Runs on a fresh document whose main composition already has its length set. It is a plain
    // function pointer, so the lambdas below cannot capture anything.
    void (*build)(SceneDocument&);
    /// What a warning that names this feature says, as a case-insensitive pattern.
    const char* named;
    /// Frames compared; the first is what the still players draw.
    std::vector<int> frames = {0};
};

// Cells point at these entries, so the list must stay as it is once they are made. An entry with
// more than one frame counts as animated: its rate and length are then checked after reading, and
// players that draw a still are not asked. The pattern should be narrow enough not to match a
// warning about something else.
const std::vector<Feature> features = {
    {"rect", [](SceneDocument& s) { rect_layer(s); }, "rect"},
    {"ellipse",
     [](SceneDocument& s) {
         filled_layer(s, s.comp->shapes, QColor(200, 40, 90), [&](List& list) {
             auto e = s.add<Ellipse>(list);
             e->position.set(QPointF(90, 110));
             e->size.set(QSizeF(140, 90));
         });
     },
     "ellipse"},
    {"star", [](SceneDocument& s) { star_layer(s, 80)->angle.set(10); }, "star"},
    {"polygon",
     [](SceneDocument& s) {
         filled_layer(s, s.comp->shapes, QColor(20, 120, 120), [&](List& list) {
             auto star = s.add<PolyStar>(list);
             star->type.set(PolyStar::Polygon);
             star->position.set(QPointF(100, 100));
             star->outer_radius.set(70);
             star->points.set(6);
         });
     },
     "polygon|star"},
    {"path",
     [](SceneDocument& s) {
         filled_layer(s, s.comp->shapes, QColor(200, 120, 20), [&](List& list) {
             math::bezier::Bezier bezier;
             // The second and third arguments are offsets from the point: the curve leaves (20,
             // 180) towards (50, 60) and reaches (180, 180) from (150, 60). The third point has no
             // handles and makes a sharp notch.
             bezier.add_point({20, 180}, {}, {30, -120});
             bezier.add_point({180, 180}, {-30, -120}, {});
             bezier.add_point({100, 120});
             bezier.set_closed(true);
             s.add<Path>(list)->shape.set(bezier);
         });
     },
     "path"},
    {"group",
     [](SceneDocument& s) {
         auto layer = s.add_layer(s.comp->shapes);
         auto group = s.add<Group>(layer->shapes);
         // Anchor and position differ, so the centre of the rectangle moves from (100, 100) to
         // (110, 90). The scale is uneven, making it 144 by 64 before the turn, so a format that
         // turned first and scaled after would draw a skewed shape.
         group->transform->anchor_point.set(QPointF(100, 100));
         group->transform->position.set(QPointF(110, 90));
         group->transform->rotation.set(25);
         group->transform->scale.set(QVector2D(1.2f, 0.8f));
         group->opacity.set(0.8f);
         fill(s, group->shapes, QColor(30, 160, 60));
         rect(s, group->shapes);
     },
     "group"},
    {"layer",
     [](SceneDocument& s) {
         auto parent = rect_layer(s, QColor(160, 60, 200), {100, 100}, {60, 40});
         parent->transform->anchor_point.set(QPointF(100, 100));
         parent->transform->position.set(QPointF(90, 100));
         parent->transform->rotation.set(-15);
         auto linked = rect_layer(s, QColor(230, 160, 20), {100, 100}, {40, 40});
         linked->transform->position.set(QPointF(40, 50));
         // Both layers stay next to each other in the composition; only this link makes the second
         // follow the first. The parent's shift and its turn of -15 degrees then come on top of
         // the linked layer's own position.
         linked->parent.set(parent);
     },
     "layer|parent"},
    {"precomp", [](SceneDocument& s) { precomp(s); }, "composition|precomp", {0, 20, 44}},
    {"time stretch",
     [](SceneDocument& s) {
         auto layer = precomp(s);
         // A late start and a half-speed run together: losing either one puts the moving square of
         // the inner composition somewhere else in the later frames.
         layer->timing->start_time.set(5);
         layer->timing->stretch.set(2);
     },
     "composition|precomp|stretch|time",
     {0, 20, 44}},
    {"even-odd fill",
     [](SceneDocument& s) {
         auto layer = s.add_layer(s.comp->shapes);
         // Both squares wind the same way, so a non-zero rule would fill the middle while even-odd
         // leaves it open. The hole is 80 by 80, or 16% of the compared area, and filling it by
         // mistake goes well past the tolerance.
         fill(s, layer->shapes, QColor(120, 40, 40))->fill_rule.set(Fill::EvenOdd);
         s.add<Path>(layer->shapes)->shape.set(square({100, 100}, 80));
         s.add<Path>(layer->shapes)->shape.set(square({100, 100}, 40));
     },
     "even|rule"},
    {"stroke",
     [](SceneDocument& s) {
         auto layer = s.add_layer(s.comp->shapes);
         auto stroke = s.add<Stroke>(layer->shapes);
         stroke->color.set(QColor(200, 30, 30));
         stroke->width.set(12);
         stroke->cap.set(Stroke::ButtCap);
         stroke->join.set(Stroke::MiterJoin);
         // The tip at (100, 30) has an angle of about 53 degrees, so its miter is 1 / sin(26.6°),
         // about 2.24 times the stroke width. That is under the limit of 4, so the corner must
         // stay pointed; a player that used a limit below 2.24 would cut it off.
         stroke->miter_limit.set(4);
         // The path is left open so that it has two ends for the butt caps to show at.
         math::bezier::Bezier open;
         open.add_point({30, 170});
         open.add_point({100, 30});
         open.add_point({170, 170});
         s.add<Path>(layer->shapes)->shape.set(open);
     },
     "stroke"},
    {"linear gradient",
     [](SceneDocument& s) {
         auto g = gradient(s, Gradient::Linear);
         // The rectangle spans 10 to 190 by 20 to 180 and so reaches past both ends of the
         // gradient, which brings the colour beyond the first and last stop into the comparison.
         child<Fill>(rect_layer(s, {}, {100, 100}, {180, 160}), 0)->use.set(g);
     },
     "gradient"},
    {"radial gradient",
     [](SceneDocument& s) {
         auto g = gradient(s, Gradient::Radial);
         g->start_point.set(QPointF(100, 100));
         g->end_point.set(QPointF(180, 100));
         // The highlight lies about 36 from the centre, inside the radius of 80, and off-centre on
         // purpose: a format with no focal point draws the rings evenly and differs.
         g->highlight.set(QPointF(70, 80));
         child<Fill>(rect_layer(s, {}, {100, 100}, {180, 160}), 0)->use.set(g);
     },
     "gradient|focal"},
    {"conical gradient",
     [](SceneDocument& s) {
         auto g = gradient(s, Gradient::Conical);
         g->start_point.set(QPointF(100, 100));
         child<Fill>(rect_layer(s, {}, {100, 100}, {180, 160}), 0)->use.set(g);
     },
     "gradient|conical"},
    {"keyframed gradient",
     [](SceneDocument& s) {
         auto g = gradient(s, Gradient::Linear);
         // The first keyframe repeats the still end point, so frame 0 looks like the linear
         // gradient above and only the later frames test the movement.
         g->end_point.set_keyframe(0, QPointF(170, 160))->set_transition(ease);
         g->end_point.set_keyframe(last_frame, QPointF(60, 190));
         child<Fill>(rect_layer(s, {}, {100, 100}, {180, 160}), 0)->use.set(g);
     },
     "gradient|keyframe|anim",
     {0, 20, 44}},
    {"two fills",
     [](SceneDocument& s) {
         auto layer = rect_layer(s, QColor(200, 40, 40));
         // The second fill comes after the first rectangle and before the wide one. A format has
         // to keep which shapes each fill covers and which colour lies on top, not just the two
         // colours.
         auto back = s.add<Fill>(layer->shapes);
         back->color.set(QColor(40, 200, 40));
         auto wide = s.add<Rect>(layer->shapes);
         wide->position.set(QPointF(100, 100));
         wide->size.set(QSizeF(180, 40));
     },
     "fill"},
    {"layer time range",
     [](SceneDocument& s) {
         auto layer = rect_layer(s, QColor(60, 60, 200));
         // The layer is shown for a part of the composition only, and the frames 0, 20 and 40 fall
         // before, inside and after that part.
         layer->animation->first_frame.set(10);
         layer->animation->last_frame.set(30);
     },
     "layer|time|range|visib",
     {0, 20, 40}},
    // The image of the Lottie scenes: a picture of two colours, moved and scaled.
    {"image", [](SceneDocument& s) { lottie_scene("image").build(s); }, "image|bitmap|raster"},
    {"text",
     [](SceneDocument& s) {
         filled_layer(s, s.comp->shapes, QColor(20, 20, 160), [&](List& list) {
             auto text = s.add<TextShape>(list);
             text->text.set(QStringLiteral("Kel"));
             text->font->family.set(QStringLiteral("DejaVu Sans"));
             text->font->style.set(QStringLiteral("Book"));
             text->font->size.set(60);
             text->position.set(QPointF(30, 120));
         });
     },
     "text|font"},
    {"trim",
     [](SceneDocument& s) {
         auto layer = s.add_layer(s.comp->shapes);
         auto trim = s.add<Trim>(layer->shapes);
         trim->start.set(0.1f);
         trim->end.set_keyframe(0, 0.3f)->set_transition(ease);
         trim->end.set_keyframe(last_frame, 0.9f);
         auto stroke = s.add<Stroke>(layer->shapes);
         stroke->color.set(QColor(30, 30, 30));
         stroke->width.set(10);
         auto e = s.add<Ellipse>(layer->shapes);
         e->position.set(QPointF(100, 100));
         e->size.set(QSizeF(140, 140));
     },
     "trim",
     {0, 20, 44}},
    {"trim offset",
     [](SceneDocument& s) {
         auto trim = trimmed_stroke(s, {{100, 100}});
         // The trimmed part is 0.6 of the outline long. With the offset it runs from 0.35 to 0.95
         // at first and from 0.7 to 1.3 at the end, so it has to wrap past the start of the circle
         // on the way, once the offset goes over 0.3.
         trim->offset.set_keyframe(0, 0.25f)->set_transition(ease);
         trim->offset.set_keyframe(last_frame, 0.6f);
     },
     "trim|offset",
     {0, 20, 44}},
    {"trim of shapes one by one",
     [](SceneDocument& s) {
         trimmed_stroke(s, {{60, 70}, {140, 130}});
     },
     "trim"},
    {"trim of shapes together",
     [](SceneDocument& s) {
         trimmed_stroke(s, {{60, 70}, {140, 130}})->multiple.set(Trim::Simultaneously);
     },
     "trim"},
    {"length after the last keyframe",
     [](SceneDocument& s) {
         // The last keyframe is at 20 but the composition runs to 45. A format that takes its
         // length from its keyframes would come back too short, which the check of the frame range
         // catches; at frame 44 the square must still rest at (160, 120).
         auto moving = child(rect_layer(s, {}, {100, 100}, {50, 50}), 1);
         moving->position.set_keyframe(0, QPointF(40, 40))->set_transition(ease);
         moving->position.set_keyframe(20, QPointF(160, 120));
     },
     "length|duration|end",
     {0, 10, 44}},
    {"metadata",
     [](SceneDocument& s) {
         rect_layer(s);
         // None of this is drawn, so the pictures cannot show its loss; same_info compares it
         // after reading back.
         auto& info = s.document.info();
         info.author = QStringLiteral("A. Animator");
         info.description = QStringLiteral("A blue rectangle");
         info.keywords = QStringList{QStringLiteral("rect"), QStringLiteral("blue")};
     },
     "author|description|keyword"},
    {"repeater",
     [](SceneDocument& s) {
         auto repeater = repeated_square(s);
         repeater->offset.set(1);
         repeater->transform->position.set(QPointF(40, 30));
         repeater->end_opacity.set(0.5f);
     },
     "repeater"},
    {"round corners",
     [](SceneDocument& s) {
         modified_star<RoundCorners>(s, [](RoundCorners* m) { m->radius.set(15); });
     },
     "round"},
    {"offset path",
     [](SceneDocument& s) {
         modified_star<OffsetPath>(s, [](OffsetPath* m) { m->amount.set(8); });
     },
     "offset"},
    {"zig-zag",
     [](SceneDocument& s) {
         modified_star<ZigZag>(s, [](ZigZag* m) {
             m->amplitude.set(5);
             m->frequency.set(4);
         });
     },
     "zig"},
    {"inflate",
     [](SceneDocument& s) {
         modified_star<InflateDeflate>(s, [](InflateDeflate* m) { m->amount.set(0.4f); });
     },
     "inflate"},
    {"alpha mask", [](SceneDocument& s) { masked(s, false); }, "mask|clip|matte"},
    {"inverted mask", [](SceneDocument& s) { masked(s, true); }, "mask|clip|matte|invert"},
    {"mask inside a group",
     [](SceneDocument& s) {
         // The masked layer sits inside a group that is itself shifted by 10, so the mask and the
         // content both have to follow the group. A mask left in the composition's coordinates
         // would be 10 to the side.
         auto group = s.add<Group>(s.add_layer(s.comp->shapes)->shapes);
         group->transform->position.set(QPointF(10, 0));
         masked_layer(s, group->shapes, false, QColor(20, 80, 160));
     },
     "mask|clip|matte"},
    {"opacity",
     [](SceneDocument& s) {
         // The dark rectangle lies partly under the yellow one, so the overlap shows how much
         // comes through. The two opacities multiply to 0.6 × 0.7 = 0.42; dropping either is
         // visible.
         rect_layer(s, QColor(20, 20, 20), {60, 60});
         auto layer = rect_layer(s, QColor(240, 200, 20));
         layer->opacity.set(0.6f);
         child<Fill>(layer, 0)->opacity.set(0.7f);
     },
     "opacity"},
    {"keyframed position",
     [](SceneDocument& s) {
         auto moving = child(rect_layer(s, {}, {100, 100}, {50, 50}), 1);
         moving->position.set_keyframe(0, QPointF(40, 40))->set_transition(ease);
         moving->position.set_keyframe(30, QPointF(160, 80));
         moving->position.set_keyframe(last_frame, QPointF(100, 160));
     },
     "position|keyframe|anim",
     {0, 10, 20, 44}},
    {"curved motion",
     [](SceneDocument& s) { moving_layer(s, false); },
     "motion|path|position",
     {0, 20, 44}},
    {"auto orient", [](SceneDocument& s) { moving_layer(s, true); }, "orient|turn", {0, 20, 44}},
    {"curved shape motion",
     [](SceneDocument& s) {
         // Here the rectangle's own position follows the curve, not the layer's transform as in
         // the curved motion feature, since a format may hold one and not the other.
         move_along_arch(child(rect_layer(s, {}, {100, 100}, {40, 40}), 1)->position);
     },
     "motion|path|position",
     {0, 20, 44}},
    {"linear keyframes",
     [](SceneDocument& s) {
         auto& position = child(rect_layer(s, {}, {100, 100}, {80, 80}), 1)->position;
         // Neither keyframe is given a transition. At frame 8 an even pace has reached x = 40 +
         // 120 × 8 / 45, about 61, while the ease used elsewhere would be near 48, so an early
         // frame tells the two apart best.
         position.set_keyframe(0, QPointF(40, 100));
         position.set_keyframe(last_frame, QPointF(160, 100));
     },
     "easing|interpolat|linear",
     {0, 8, 44}},
    {"hold keyframes",
     [](SceneDocument& s) {
         KeyframeTransition hold;
         hold.set_hold(true);
         auto& position = child(rect_layer(s, {}, {100, 100}, {50, 50}), 1)->position;
         // The hold covers only the span that starts here: at frame 20 the square must still be at
         // (50, 50), and it jumps at 30. Frame 40 then falls in the next span, which does move, so
         // a hold spread over all the keyframes is noticed too.
         position.set_keyframe(0, QPointF(50, 50))->set_transition(hold);
         position.set_keyframe(30, QPointF(150, 150));
         position.set_keyframe(last_frame, QPointF(150, 50));
     },
     "hold|easing",
     {0, 20, 40}},
    {"rounded rect",
     [](SceneDocument& s) {
         child(rect_layer(s, QColor(40, 90, 200), {90, 90}, {120, 90}), 1)->rounded.set(25);
     },
     "round|rect"},
    {"round star",
     [](SceneDocument& s) {
         auto star = star_layer(s, 70);
         star->outer_roundness.set(60);
         star->inner_roundness.set(30);
     },
     "round|star"},
    {"repeater fade",
     [](SceneDocument& s) {
         auto repeater = repeated_square(s);
         repeater->start_opacity.set(0.3f);
         repeater->transform->position.set(QPointF(50, 20));
     },
     "repeater"},
    {"wave zig-zag",
     [](SceneDocument& s) {
         modified_star<ZigZag>(s, [](ZigZag* m) {
             m->amplitude.set(8);
             m->frequency.set(3);
             m->style.set(ZigZag::Wave);
         });
     },
     "zig"},
    {"keyframed transform",
     [](SceneDocument& s) {
         auto layer = rect_layer(s, QColor(120, 30, 160), {0, 0}, {60, 30});
         auto* t = layer->transform.get();
         t->position.set(QPointF(100, 100));
         // Rotation is eased while scale has no transition set, so the parts of one transform
         // follow different curves. A format that shares one curve or one set of keyframes among
         // them has to split them up. At the end the rectangle is 120 by 15 and turned by 120
         // degrees.
         t->rotation.set_keyframe(0, 0.f)->set_transition(ease);
         t->rotation.set_keyframe(last_frame, 120.f);
         t->scale.set_keyframe(0, QVector2D(1, 1));
         t->scale.set_keyframe(last_frame, QVector2D(2, 0.5));
         child<Stroke>(layer, 0);
     },
     "rotation|scale|transform|keyframe|anim",
     {0, 20, 44}},
    {"keyframed stroke",
     [](SceneDocument& s) {
         auto layer = s.add_layer(s.comp->shapes);
         auto stroke = s.add<Stroke>(layer->shapes);
         // Colour and width share their keyframes but not their easing: only the width is given a
         // transition.
         stroke->color.set_keyframe(0, QColor(200, 0, 0));
         stroke->color.set_keyframe(last_frame, QColor(0, 0, 200));
         stroke->width.set_keyframe(0, 2.f)->set_transition(ease);
         stroke->width.set_keyframe(last_frame, 20.f);
         rect(s, layer->shapes);
     },
     "stroke|width|keyframe|anim",
     {0, 20, 44}},
    {"keyframed opacity",
     [](SceneDocument& s) {
         auto layer = rect_layer(s, QColor(240, 120, 20));
         layer->opacity.set_keyframe(0, 1.f)->set_transition(ease);
         layer->opacity.set_keyframe(last_frame, 0.2f);
     },
     "opacity|keyframe|anim",
     {0, 20, 44}},
    {"keyframed colour",
     [](SceneDocument& s) {
         auto f = child<Fill>(rect_layer(s), 0);
         f->color.set_keyframe(0, QColor(0, 150, 150))->set_transition(ease);
         f->color.set_keyframe(last_frame, QColor(200, 50, 100));
     },
     "colou?r|keyframe|anim",
     {0, 20, 44}},
};

// ---- The formats and their players. ----

enum class Peer
{
    // Only our own reader judges the file.
    None,
    // Draws every frame asked for, so this is the one peer that also checks animated features.
    Rlottie,
    Rsvg,
    RiveRuntime,
};

struct Format
{
    // Finds the format in the registry, ends the test's name and is the second half of the key in
    // peer_cannot_draw.
    const char* slug;
    // Joined to the cell's temporary folder and handed to both save and open, while the bytes
    // themselves go through memory.
    const char* file_name;
    Peer peer;
};

const std::vector<Format> formats = {
    {"kelvane", "table.deru", Peer::None}, {"lottie", "table.json", Peer::Rlottie},
    {"tgs", "table.tgs", Peer::Rlottie},   {"svg", "table.svg", Peer::Rsvg},
    {"avd", "table.xml", Peer::None},      {"rive", "table.riv", Peer::RiveRuntime},
};

using CellKeys = std::set<std::pair<std::string, std::string>>;

/// Cells whose player draws less than the file holds: Debian's rlottie has no offset path,
/// zig-zag or inflate, and draws track mattes only in compositions of 100 × 100. Their files
/// are still read back by our own reader.
const CellKeys peer_cannot_draw = {
    {"offset path", "lottie"},
    {"zig-zag", "lottie"},
    {"inflate", "lottie"},
    {"wave zig-zag", "lottie"},
    {"alpha mask", "lottie"},
    {"inverted mask", "lottie"},
    {"offset path", "tgs"},
    {"zig-zag", "tgs"},
    {"inflate", "tgs"},
    {"wave zig-zag", "tgs"},
    {"alpha mask", "tgs"},
    {"inverted mask", "tgs"},
    // rlottie turns a star further than its angle; lottie-web turns it as we do.
    {"star", "lottie"},
    {"star", "tgs"},
    // rlottie rounds star corners with shorter handles than we draw them; not yet set
    // against lottie-web.
    {"round star", "lottie"},
    {"round star", "tgs"},
};

struct Exported
{
    // What save returned. The data is kept even when this is false, so it has to be looked at
    // first.
    bool ok = false;
    QByteArray data;
    /// Messages of severity Warning and above.
    QStringList warnings;
};

// Collects the warnings that format sends while run is working. The format comes from the shared
// registry and outlives this call, and the slot writes to a local list, so the connection has to
// be cut before returning; left in place it would write to a list that is gone.
template <class Run>
QStringList warnings_of(io::ImportExport* format, const Run& run)
{
    QStringList warnings;
    auto connection =
        QObject::connect(format, &io::ImportExport::message,
                         [&warnings](const QString& text, app::log::Severity severity) {
                             // Compares by order, so errors count as warnings here as well.
                             if ( severity >= app::log::Warning )
                                 warnings.push_back(text);
                         });
    run();
    QObject::disconnect(connection);
    return warnings;
}

// Saves to memory with no settings given. The warnings and the result come from the same run, so
// they always belong together.
Exported export_file(io::ImportExport* format, Composition* comp, const QString& file_name)
{
    Exported out;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    out.warnings = warnings_of(format, [&] { out.ok = format->save(buffer, file_name, comp, {}); });
    out.data = buffer.data();
    return out;
}

// Returns null when the reader reports failure; otherwise the caller owns the document. Whatever
// messages held is replaced in both cases, so a failure can be explained with the reader's own
// words.
std::unique_ptr<Document> read_back(io::ImportExport* format, const QByteArray& data,
                                    const QString& file_name, QStringList& messages)
{
    auto document = std::make_unique<Document>();
    // QBuffer needs an array it may change, so it works on a copy and the exported bytes stay as
    // they were for the later comparisons.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    bool ok = false;
    messages =
        warnings_of(format, [&] { ok = format->open(buffer, file_name, document.get(), {}); });
    return ok ? std::move(document) : nullptr;
}

/// The Lottie text of a Lottie or sticker file.
QByteArray lottie_text(const QByteArray& data)
{
    // A sticker is the same text compressed with gzip. Testing the bytes and not the format lets
    // one path serve both.
    if ( !utils::gzip::is_compressed(data) )
        return data;
    QByteArray text;
    utils::gzip::decompress(data, text, {});
    return text;
}

/// The Rive runtime's drawing of the file's first frame, through the preview page.
QImage rive_runtime_drawing(Composition* comp, const QDir& dir)
{
    // The browser and the runtime's files are both needed. Without them the result is a null
    // image, which the test reports as a player that drew nothing; the cell is not skipped.
    const QString peer = QStringLiteral(KV_BINARY_DIR "/_deps/rive-peer");
    if ( io::lottie::test::chromium_path().isEmpty() ||
         !QFile::exists(peer + QStringLiteral("/rive.js")) )
        return {};
    QFile::copy(peer + QStringLiteral("/rive.js"), dir.filePath(QStringLiteral("rive.js")));
    QFile::copy(peer + QStringLiteral("/rive.wasm"), dir.filePath(QStringLiteral("rive.wasm")));
    // Started before the page is made, because the page has to carry the server's address. The
    // page itself may be written later, as long as it is there before the browser asks for it, and
    // the server runs until this function returns.
    io::lottie::test::LocalHttpServer server(dir.path());
    // The page is made from the composition itself and not from the bytes exported before, so this
    // drawing goes through a save of its own.
    io::rive::RiveHtmlFormat preview;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if ( !preview.save(buffer, dir.filePath(QStringLiteral("page.html")), comp,
                       {{QStringLiteral("player_url"), server.url(QStringLiteral("rive.js"))}}) )
        return {};
    // The runtime fetches its engine from where the test serves it; the canvas sits in the
    // corner over white so the shot lines up with ours.
    QString html = QString::fromUtf8(buffer.data());
    // Hooks in right after the tag that loads the runtime: the new script needs the runtime to
    // exist and must set the engine's address before an animation is started. If the page's
    // quoting of that tag changes, nothing matches here and the added script and style are
    // silently left out.
    html.replace(QStringLiteral("'></script>"),
                 QStringLiteral(
                     "'></script>\n<script>rive.RuntimeLoader.setWasmUrl('%1');</script>\n"
                     "<style>body { margin: 0; } #animation { position: absolute; left: 0; top: 0;"
                     " margin: 0; background: #fff; }</style>")
                     .arg(server.url(QStringLiteral("rive.wasm"))));
    QFile page(dir.filePath(QStringLiteral("page.html")));
    if ( !page.open(QIODevice::WriteOnly) )
        return {};
    page.write(html.toUtf8());
    // Closed now so that the whole page is on disk when the server is asked for it.
    page.close();
    const QImage shot = io::lottie::test::chromium_screenshot(
        server.url(QStringLiteral("page.html")), QSize(300, 300));
    // Stored beside the page as a png, which is how save_renders finds it.
    shot.save(dir.filePath(QStringLiteral("rive.png")));
    // The window is larger than the drawing, so the shot is cut to the size of the composition;
    // drawing_difference does not accept images of different sizes.
    return shot.isNull() ? shot : shot.copy(QRect(QPoint(0, 0), comp->size()));
}

/// The outside player's drawings of the file at the frames; empty when it draws none.
std::vector<QImage> peer_drawings(Peer peer, const Exported& exported, Composition* comp,
                                  const std::vector<int>& frames, const QDir& dir)
{
    // A stem without an ending. Each player below adds its own, and the folder belongs to a single
    // cell, so cells do not overwrite each other.
    const QString file = dir.filePath(QStringLiteral("peer"));
    switch ( peer )
    {
        case Peer::None:
            return {};
        case Peer::Rlottie:
        {
            QFile out(file + QStringLiteral(".json"));
            if ( !out.open(QIODevice::WriteOnly) )
                return {};
            // Stickers are unpacked first, so the player is given plain text under a json name for
            // both formats.
            out.write(lottie_text(exported.data));
            out.close();
            return io::lottie::test::render_with_rlottie(out.fileName(), comp->size(), frames);
        }
        case Peer::Rsvg:
        {
            const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
            QFile out(file + QStringLiteral(".svg"));
            if ( rsvg.isEmpty() || !out.open(QIODevice::WriteOnly) )
                return {};
            out.write(exported.data);
            out.close();
            // One picture only, since the player draws a still, made at the width of the
            // composition so that it can be compared with ours.
            return {svg_test::render_with_rsvg(rsvg, comp->width.get(), out.fileName(),
                                               file + QStringLiteral(".png"))};
        }
        case Peer::RiveRuntime:
            // Always a list of one, whose image may be null. The caller therefore has to test the
            // image as well as the length.
            return {rive_runtime_drawing(comp, dir)};
    }
    return {};
}

// The pattern may match anywhere in a text, and a single matching warning is enough. An empty list
// gives false.
bool named_in(const QStringList& warnings, const QRegularExpression& pattern)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const QString& text) { return pattern.match(text).hasMatch(); });
}

/// Mean channel difference over white of the corner every document draws in.
double drawing_difference(const QImage& ours, const QImage& theirs)
{
    // Measuring only this corner keeps the tolerance equally strict for all formats. Over a full
    // sticker of 512 × 512 the same wrong pixels would weigh about 6.5 times less, and a missing
    // shape could slip under 0.02.
    const QRect area(0, 0, 200, 200);
    // Images of different sizes count as wholly different, which is far above the tolerance. A
    // null image against a real one ends here too.
    if ( ours.size() != theirs.size() )
        return 1;
    return io::lottie::test::compare_images(ours.copy(area), theirs.copy(area)).mean;
}

bool same_info(const Document::DocumentInfo& a, const Document::DocumentInfo& b)
{
    return a.author == b.author && a.description == b.description && a.keywords == b.keywords;
}

// Follows from the number of frames listed, not from the document, so a feature with keyframes has
// to list several frames to get the checks for rate and length.
bool animated(const Feature& feature)
{
    return feature.frames.size() > 1;
}

// Drawn means that no problem was found, whatever warnings there were. Warned means there was a
// problem and a warning named the feature. Only Failed fails the test.
enum class Outcome
{
    Drawn,
    Warned,
    Failed,
};

const char* outcome_name(Outcome outcome)
{
    switch ( outcome )
    {
        case Outcome::Drawn:
            return "drawn";
        case Outcome::Warned:
            return "warned";
        case Outcome::Failed:
            return "failed";
    }
    return "";
}

// Points into the two lists above, which last as long as the program, so a cell can be copied
// freely.
struct Cell
{
    const Feature* feature;
    const Format* format;
};

// Test names may hold only letters, digits and underscores, and each has to be unique: zig-zag in
// lottie becomes zig_zag_lottie.
std::string cell_name(const Cell& cell)
{
    std::string name = std::string(cell.feature->name) + "_" + cell.format->slug;
    for ( char& c : name )
        if ( !std::isalnum(static_cast<unsigned char>(c)) )
            c = '_';
    return name;
}

std::vector<Cell> cells()
{
    std::vector<Cell> out;
    // Taken by reference, because the address is stored: a copy made by the loop would be gone
    // after each round.
    for ( const Feature& feature : features )
        for ( const Format& format : formats )
            out.push_back({&feature, &format});
    return out;
}

/// Keeps the file and the drawings of a cell in a folder of the temporary folder, to look at.
void save_renders(const std::string& name, const Exported& exported, Composition* comp,
                  Composition* read, const QTemporaryDir& dir)
{
    QDir out(QDir::temp().filePath(QStringLiteral("export-table/") + QString::fromStdString(name)));
    out.mkpath(QStringLiteral("."));
    QFile file(out.filePath(QStringLiteral("exported")));
    if ( file.open(QIODevice::WriteOnly) )
        file.write(exported.data);
    comp->render_image(0).save(out.filePath(QStringLiteral("ours.png")));
    // There is nothing to draw when the file could not be read back, and that is often the cell
    // one wants to look at.
    if ( read )
        read->render_image(0).save(out.filePath(QStringLiteral("read.png")));
    for ( const QString& png : QDir(dir.path()).entryList({QStringLiteral("*.png")}) )
        QFile::copy(QDir(dir.path()).filePath(png), out.filePath(QStringLiteral("peer-") + png));
}

class ExportTable : public ::testing::TestWithParam<Cell>
{};

// Gathers every problem before judging, so one run shows all that is wrong with a cell. Problems
// alone do not fail it: they are weighed against the warnings at the end. The EXPECT checks on
// repeated warnings and on the native format stand apart from that and fail the test by
// themselves.
TEST_P(ExportTable, DrawnAsTheDocumentOrNamedInAWarning)
{
    const Feature& feature = *GetParam().feature;
    const Format& column = *GetParam().format;
    const std::pair<std::string, std::string> key{feature.name, column.slug};
    io::ImportExport* format =
        io::IoRegistry::instance().from_slug(QString::fromLatin1(column.slug));
    // Every column has to read as well as write, since each file is read back by the format that
    // wrote it.
    ASSERT_TRUE(format && format->can_save() && format->can_open()) << column.slug;

    SceneDocument s;
    s.comp->animation->last_frame.set(last_frame);
    feature.build(s);
    io::lottie::test::name_nodes(&s.document);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file_name = dir.filePath(QString::fromLatin1(column.file_name));

    // A sticker is 512 × 512: the drawing stays in the corner that is compared.
    if ( column.slug == std::string("tgs") )
    {
        // Done after the build, and only the canvas grows: the shapes keep their coordinates, so
        // the same corner holds the drawing.
        s.comp->width.set(512);
        s.comp->height.set(512);
    }

    const Exported exported = export_file(format, s.comp, file_name);
    // A copy, because removeDuplicates changes the list and returns how many entries it took out.
    // The full list is still needed for the messages.
    QStringList distinct = exported.warnings;
    EXPECT_EQ(distinct.removeDuplicates(), 0) << "each warning is told once:\n"
                                              << exported.warnings.join(u'\n').toStdString();
    const QRegularExpression pattern(QString::fromLatin1(feature.named),
                                     QRegularExpression::CaseInsensitiveOption);
    const bool named = named_in(exported.warnings, pattern);
    // This warning excuses one thing only, a rate other than 30. It does not stand in for the
    // feature's own pattern.
    const bool timing_named =
        named_in(exported.warnings, QRegularExpression(QStringLiteral("frame rate")));

    // Our reader and, where there is one, an outside player, each against our drawing of the
    // document.
    QStringList problems;
    QStringList read_messages;
    std::unique_ptr<Document> back;
    if ( exported.ok )
        back = read_back(format, exported.data, file_name, read_messages);
    // Null when saving or reading failed or when the file held no composition; everything below
    // that uses it tests for that.
    Composition* read = back ? io::first_composition(back.get()) : nullptr;
    if ( !exported.ok )
        problems.push_back(QStringLiteral("not saved"));
    else if ( !read )
        problems.push_back(QStringLiteral("not read back: ") +
                           read_messages.join(QStringLiteral("; ")));
    else if ( animated(feature) && read->fps.get() != 30 && !timing_named )
        problems.push_back(QStringLiteral("read back at %1 fps").arg(read->fps.get()));
    // A format without frames times its animation in seconds: the frames compared are those
    // at the same times.
    const double frame_scale = read ? read->fps.get() / 30. : 1;
    if ( read && animated(feature) &&
         (read->animation->first_frame.get() != 0 ||
          std::abs(read->animation->last_frame.get() - last_frame * frame_scale) > 0.5) )
        problems.push_back(QStringLiteral("read back from frame %1 to %2 at %3 fps")
                               .arg(read->animation->first_frame.get())
                               .arg(read->animation->last_frame.get())
                               .arg(read->fps.get()));
    // Tests the document and not the composition, so the information is checked even when there is
    // nothing to draw.
    if ( back && !same_info(back->info(), s.document.info()) )
        problems.push_back(
            QStringLiteral("read back without the author, description and keywords"));
    for ( int frame : feature.frames )
    {
        // Why there is nothing to read has been noted above, so no frame adds a second problem for
        // it.
        if ( !read )
            break;
        const double difference = drawing_difference(
            s.comp->render_image(frame), read->render_image(float(frame * frame_scale)));
        if ( difference > tolerance )
            problems.push_back(
                QStringLiteral("read back: %1 at frame %2").arg(difference).arg(frame));
    }

    // These two give one picture of the first frame, which says nothing about movement, so they
    // are left out for animated features altogether.
    const bool still_peer = column.peer == Peer::Rsvg || column.peer == Peer::RiveRuntime;
    // Does not ask whether our reader managed, so a file that only the outside player can draw, or
    // only we can, shows up as such.
    if ( exported.ok && column.peer != Peer::None && !peer_cannot_draw.count(key) &&
         !(still_peer && animated(feature)) )
    {
        const std::vector<int> frames =
            still_peer ? std::vector<int>{feature.frames[0]} : feature.frames;
        const std::vector<QImage> drawn =
            peer_drawings(column.peer, exported, s.comp, frames, QDir(dir.path()));
        // The length is tested first, so drawn[0] is not touched when the list is empty. A player
        // that is not installed ends up here as well and counts as a problem.
        if ( drawn.size() != frames.size() || drawn[0].isNull() )
            problems.push_back(QStringLiteral("the outside player drew nothing"));
        for ( std::size_t i = 0; i < drawn.size(); i++ )
        {
            const double difference = drawing_difference(s.comp->render_image(frames[i]), drawn[i]);
            if ( difference > tolerance )
                problems.push_back(QStringLiteral("outside player: %1 at frame %2")
                                       .arg(difference)
                                       .arg(frames[i]));
        }
    }

    // The native format holds everything: nothing to warn about, and a second save is the first.
    if ( column.slug == std::string("kelvane") )
    {
        // As no warning is allowed in this column, nothing can excuse a difference: any problem in
        // it is a failure.
        EXPECT_TRUE(exported.warnings.isEmpty()) << exported.warnings.join(u'\n').toStdString();
        if ( read )
        {
            // Compares bytes, so the writer has to give the same output each time and the reader
            // must not lose or reorder anything, even what no picture shows.
            EXPECT_EQ(export_file(format, read, file_name).data.toStdString(),
                      exported.data.toStdString());
        }
    }

    // It is enough that the variable is set, with any value. This comes after the outside player
    // has run, so that its pictures are already in the folder to be copied.
    if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        save_renders(cell_name(GetParam()), exported, s.comp, read, dir);

    // The order matters: a cell without problems is drawn even if a warning named the feature, and
    // a named feature excuses every problem of the cell, including a file that was not saved. A
    // conical gradient that comes back different passes as warned if some warning mentions a
    // gradient.
    const Outcome outcome = problems.isEmpty() ? Outcome::Drawn
                            : named            ? Outcome::Warned
                                               : Outcome::Failed;
    // One line for every cell that gets this far, passed or not, so the whole table can be picked
    // out of the test's output.
    std::printf("export table: %s x %s: %s%s%s\n", feature.name, column.slug, outcome_name(outcome),
                problems.isEmpty() ? "" : ": ",
                problems.join(QStringLiteral("; ")).toUtf8().constData());
    EXPECT_NE(outcome, Outcome::Failed) << problems.join(u'\n').toStdString() << "\nwarnings:\n"
                                        << exported.warnings.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cells, ExportTable, ::testing::ValuesIn(cells()),
                         [](const auto& info) { return cell_name(info.param); });

} // namespace

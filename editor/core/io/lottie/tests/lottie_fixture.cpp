/*
 * Builds small documents in memory and gives the means to check what becomes of them as Lottie:
 * export to bytes, import from bytes, and pictures from rlottie in a helper process or from
 * headless Chromium. The functions listed in scenes() fill a SceneDocument, export_lottie() turns
 * its composition into JSON, and compare_images() measures how far two renderings are apart.
 * rlottie and Chromium take a file name or an address, not bytes, so an export has to be stored or
 * served before they run. Their failures come back as an empty list, a null image or an empty
 * text, which the caller has to tell from a real result.
 */
#include "lottie_fixture.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::lottie::test {

using namespace model;

// Sixty frames at 30 per second make two seconds. The scenes place their shapes by fixed
// coordinates within these 200 by 200 units, so another size here changes what they show.
SceneDocument::SceneDocument() : comp(document.assets()->add_comp_no_undo())
{
    comp->width.set(200);
    comp->height.set(200);
    comp->fps.set(30);
    comp->animation->last_frame.set(60);
    comp->name.set(QStringLiteral("Scene"));
}

// Ends the layer at frame 60 like the composition, so that it lasts through the frames a scene is
// sampled at. The list may be a composition's or another layer's, as in matte_scene.
Layer* SceneDocument::add_layer(ObjectListProperty<ShapeElement>& list)
{
    auto layer = add<Layer>(list);
    layer->animation->last_frame.set(60);
    return layer;
}

namespace {

// Slow at both ends and symmetric about its middle, so half the time gives half the change: a
// value going from 0 to 0.5 stands at 0.25 halfway.
const KeyframeTransition ease(QPointF(0.42, 0), QPointF(0.58, 1));

// Returns the fill so that a caller can go on with it: gradients_scene passes an empty colour and
// sets a gradient on the result.
Fill* fill(SceneDocument& s, ObjectListProperty<ShapeElement>& list, const QColor& color)
{
    auto f = s.add<Fill>(list);
    f->color.set(color);
    return f;
}

// The position is the middle, not a corner: {60, 60} with size {80, 60} covers x 20 to 100 and y
// 30 to 90.
Rect* rect(SceneDocument& s, ObjectListProperty<ShapeElement>& list, QPointF centre, QSizeF size,
           float radius = 0)
{
    auto r = s.add<Rect>(list);
    r->position.set(centre);
    r->size.set(size);
    r->rounded.set(radius);
    return r;
}

Ellipse* ellipse(SceneDocument& s, ObjectListProperty<ShapeElement>& list, QPointF centre,
                 QSizeF size)
{
    auto e = s.add<Ellipse>(list);
    e->position.set(centre);
    e->size.set(size);
    return e;
}

void shapes_scene(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    fill(s, layer->shapes, QColor(40, 120, 220));
    rect(s, layer->shapes, {60, 60}, {80, 60}, 10);
    ellipse(s, layer->shapes, {140, 60}, {70, 50});

    auto group = s.add<Group>(layer->shapes);
    group->transform->position.set(QPointF(100, 150));
    group->transform->rotation.set(20);
    // The stroke, 6 wide, overlaps the fill by 3 along the star's edge. Opacity put on the two
    // styles one by one, instead of on the group as a whole, would give another colour in that
    // band.
    group->opacity.set(0.8f);
    auto stroke = s.add<Stroke>(group->shapes);
    stroke->color.set(QColor(200, 30, 30));
    stroke->width.set(6);
    stroke->cap.set(Stroke::ButtCap);
    stroke->join.set(Stroke::MiterJoin);
    // The star's tips, with radii 35 and 15, have a miter ratio of about 2.8, so under a limit of
    // 4 they stay pointed; a limit lost on the way and replaced by a smaller one could cut them
    // off.
    stroke->miter_limit.set(4);
    fill(s, group->shapes, QColor(250, 200, 40));
    auto star = s.add<PolyStar>(group->shapes);
    star->outer_radius.set(35);
    star->inner_radius.set(15);
    star->points.set(5);

    auto path = s.add<Path>(layer->shapes);
    math::bezier::Bezier bezier;
    // Handles are offsets from their point: (20, -40) at (10, 190) puts the control at (30, 150).
    // Only the side between the first two points has any, so the other two sides of the closed
    // path are straight.
    bezier.add_point({10, 190}, {}, {20, -40});
    bezier.add_point({60, 190}, {-20, -40}, {});
    bezier.add_point({35, 150});
    bezier.set_closed(true);
    path->shape.set(bezier);
}

void gradients_scene(SceneDocument& s)
{
    Assets* assets = s.document.assets();
    // One list of stops serves both gradients, and the linear gradient serves a fill and a stroke,
    // so the scene also covers assets that are used more than once.
    auto colors =
        assets->gradient_colors()->values.insert(std::make_unique<GradientColors>(&s.document));
    colors->colors.set(
        QGradientStops{{0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0)}, {1, QColor(0, 0, 255)}});

    auto linear = assets->gradients()->values.insert(std::make_unique<Gradient>(&s.document));
    linear->colors.set(colors);
    linear->start_point.set(QPointF(10, 10));
    linear->end_point.set(QPointF(190, 90));

    auto radial = assets->gradients()->values.insert(std::make_unique<Gradient>(&s.document));
    radial->colors.set(colors);
    radial->type.set(Gradient::Radial);
    radial->start_point.set(QPointF(100, 150));
    radial->end_point.set(QPointF(160, 150));
    // The highlight sits on the centre, so the colours spread evenly round it; the radius is the
    // distance from start to end, 160 - 100 = 60.
    radial->highlight.set(QPointF(100, 150));

    auto top = s.add_layer(s.comp->shapes);
    fill(s, top->shapes, {})->use.set(linear);
    rect(s, top->shapes, {100, 50}, {180, 80});

    auto outline = s.add_layer(s.comp->shapes);
    auto stroke = s.add<Stroke>(outline->shapes);
    stroke->width.set(8);
    stroke->use.set(linear);
    rect(s, outline->shapes, {100, 100}, {170, 170});

    auto bottom = s.add_layer(s.comp->shapes);
    fill(s, bottom->shapes, {})->use.set(radial);
    ellipse(s, bottom->shapes, {100, 150}, {120, 80});
}

void mask_scene(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    layer->mask->mask.set(MaskSettings::Alpha);
    auto mask = s.add<Group>(layer->shapes);
    fill(s, mask->shapes, Qt::white);
    // The ellipse spans 25 to 175 on both axes, while the rectangles below span x 10 to 130 and
    // 110 to 190. Both stick out of it, so a mask that is dropped shows in the picture.
    ellipse(s, mask->shapes, {100, 100}, {150, 150});
    auto content = s.add<Group>(layer->shapes);
    fill(s, content->shapes, QColor(20, 160, 80));
    rect(s, content->shapes, {70, 100}, {120, 190});
    auto other = s.add<Group>(layer->shapes);
    fill(s, other->shapes, QColor(160, 20, 120));
    rect(s, other->shapes, {150, 100}, {80, 60});
}

void matte_scene(SceneDocument& s)
{
    auto back = s.add_layer(s.comp->shapes);
    fill(s, back->shapes, QColor(230, 230, 230));
    rect(s, back->shapes, {100, 100}, {200, 200});

    auto layer = s.add_layer(s.comp->shapes);
    layer->mask->mask.set(MaskSettings::Alpha);
    auto matte = s.add_layer(layer->shapes);
    // Black has full alpha but no brightness, so a matte read by luminance instead of alpha would
    // hide the whole content.
    fill(s, matte->shapes, Qt::black);
    auto star = s.add<PolyStar>(matte->shapes);
    star->position.set(QPointF(100, 100));
    star->outer_radius.set(90);
    star->inner_radius.set(40);
    for ( QColor color : {QColor(220, 80, 20), QColor(20, 80, 220)} )
    {
        auto child = s.add_layer(layer->shapes);
        fill(s, child->shapes, color);
        // Tells the two colours apart by their red, 220 or 20. The first child covers x 20 to 100
        // and the second 100 to 180, so they meet in the middle of the star.
        bool first = color.red() > 100;
        rect(s, child->shapes, first ? QPointF(60, 100) : QPointF(140, 100), {80, 200});
    }
}

void trim_scene(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto trim = s.add<Trim>(layer->shapes);
    // With end 0.8 and offset 0.1 the visible part runs from 0.1 to 0.9 of the outline at frame 0,
    // and from 0.35 to 0.9 at frame 30, where the eased start has reached 0.25. Start stays below
    // end throughout, so the stroke never vanishes.
    trim->start.set_keyframe(0, 0.f)->set_transition(ease);
    trim->start.set_keyframe(60, 0.5f);
    trim->end.set(0.8f);
    trim->offset.set(0.1f);
    auto stroke = s.add<Stroke>(layer->shapes);
    stroke->color.set(QColor(30, 30, 30));
    stroke->width.set(10);
    ellipse(s, layer->shapes, {100, 100}, {140, 140});
}

// The editor draws copy k of a repeater with its transform applied k times and with the
// opacity factors of copies 0 to k multiplied; Lottie players scale the transform's values
// by k and give each copy its own factor. The copies here are placed and faded alike both ways.
void repeater_scene(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto repeater = s.add<Repeater>(layer->shapes);
    repeater->copies.set(4);
    // A plain shift gives the same places by either rule: copy 3 lies at 3 times (40, 30), which
    // puts its square's middle at (150, 120).
    repeater->transform->position.set(QPointF(40, 30));
    fill(s, layer->shapes, QColor(120, 60, 200));
    rect(s, layer->shapes, {30, 30}, {40, 40});

    auto faded = s.add_layer(s.comp->shapes);
    auto pair = s.add<Repeater>(faded->shapes);
    // Keep this at two copies. With a first factor of 1, copy 1 has the product 1 x 0.4 = 0.4, the
    // same as its own factor; a third copy would also multiply in the factor between them, and the
    // two rules would part.
    pair->copies.set(2);
    pair->transform->position.set(QPointF(60, 0));
    pair->end_opacity.set(0.4f);
    fill(s, faded->shapes, QColor(200, 60, 60));
    ellipse(s, faded->shapes, {50, 170}, {40, 40});
}

void precomp_scene(SceneDocument& s)
{
    auto inner = s.document.assets()->add_comp_no_undo();
    inner->name.set(QStringLiteral("Inner"));
    inner->width.set(200);
    inner->height.set(200);
    inner->fps.set(30);
    inner->animation->last_frame.set(60);
    auto layer = s.add_layer(inner->shapes);
    fill(s, layer->shapes, QColor(240, 120, 0));
    // Moves inside the inner composition, so its place in the picture tells which inner frame is
    // shown.
    auto moving = rect(s, layer->shapes, {50, 50}, {60, 60});
    moving->position.set_keyframe(0, QPointF(50, 50))->set_transition(ease);
    moving->position.set_keyframe(60, QPointF(150, 50));

    // Shown as it plays and later at half speed; each layer moves and fades by the outer
    // frames, whatever the time it shows.
    for ( int i = 0; i < 2; i++ )
    {
        auto precomp = s.add<PreCompLayer>(s.comp->shapes);
        precomp->composition.set(inner);
        precomp->size.set(QSizeF(200, 200));
        precomp->transform->position.set_keyframe(0, QPointF(0, i * 90));
        precomp->transform->position.set_keyframe(60, QPointF(60, i * 90));
        // The second layer starts at frame 20 with stretch 2: at outer frame 45 it shows inner
        // frame (45 - 20) / 2 = 12.5, while the first shows 45.
        precomp->timing->start_time.set(i * 20);
        precomp->timing->stretch.set(1 + i);
        precomp->opacity.set_keyframe(0, 0.1f);
        precomp->opacity.set_keyframe(60, 1.f);
    }
}

void keyframes_scene(SceneDocument& s)
{
    auto layer = s.add_layer(s.comp->shapes);
    // The anchor is the middle of the rectangle drawn below, so scale and rotation act about its
    // own centre and position says where that centre goes.
    layer->transform->anchor_point.set(QPointF(100, 100));
    layer->transform->position.set_keyframe(0, QPointF(60, 60))->set_transition(ease);
    auto middle = layer->transform->position.set_keyframe(30, QPointF(140, 80));
    // A transition belongs to the key it starts from and shapes the way to the next one, so this
    // curve holds from frame 30 to 60 and the last keys need none.
    middle->set_transition(KeyframeTransition(QPointF(0.2, 0.6), QPointF(0.4, 1)));
    layer->transform->position.set_keyframe(60, QPointF(100, 140));
    layer->transform->scale.set_keyframe(0, QVector2D(0.5f, 0.5f))->set_transition(ease);
    layer->transform->scale.set_keyframe(60, QVector2D(1.f, 1.2f));
    layer->transform->rotation.set_keyframe(0, 0.f)->set_transition(
        KeyframeTransition(QPointF(0, 0), QPointF(0, 0), true));
    // Rotation has its last key here, well before the other properties. The sampled frames 10 and
    // 25 fall on either side of it, so both the stretch before the key and the value kept after it
    // are seen.
    layer->transform->rotation.set_keyframe(20, 45.f);
    layer->opacity.set_keyframe(0, 1.f)->set_transition(ease);
    layer->opacity.set_keyframe(60, 0.5f);

    auto f = fill(s, layer->shapes, QColor(0, 150, 150));
    f->color.set_keyframe(0, QColor(0, 150, 150))->set_transition(ease);
    f->color.set_keyframe(60, QColor(200, 50, 100));
    rect(s, layer->shapes, {100, 100}, {60, 40});
}

/// A layer turning along a curved motion path: handles on the first and last points, a corner
/// between them, a shape away from the layer's origin so a wrong turn moves it.
void auto_orient_scene(SceneDocument& s)
{
    using math::bezier::Corner;
    using math::bezier::Point;
    auto layer = s.add_layer(s.comp->shapes);
    layer->auto_orient.set(true);
    auto& position = layer->transform->position;
    position.set_keyframe(0, QVariant::fromValue(Point({40, 40}, {40, 40}, {40, 40}, Corner)))
        ->set_transition(ease);
    position.set_keyframe(30, QVariant::fromValue(Point({160, 60}, {160, 20}, {160, 60}, Corner)))
        ->set_transition(KeyframeTransition(QPointF(0.2, 0.6), QPointF(0.4, 1)));
    // The last key is at 59, the last frame sampled, so the angle at the very end of the path is
    // checked too. Frames 29 and 30 show the layer just before the corner and on it.
    position.set_keyframe(59,
                          QVariant::fromValue(Point({80, 160}, {140, 160}, {80, 160}, Corner)));
    fill(s, layer->shapes, QColor(150, 60, 150));
    rect(s, layer->shapes, {30, 0}, {40, 16});
}

void modifiers_scene(SceneDocument& s)
{
    // Two modifiers stand in each of the two layers, so the scene depends on the order in which
    // they are applied as well as on what each does alone.
    auto layer = s.add_layer(s.comp->shapes);
    auto corners = s.add<RoundCorners>(layer->shapes);
    corners->radius.set(12);
    auto zig = s.add<ZigZag>(layer->shapes);
    zig->amplitude.set(4);
    zig->frequency.set(6);
    zig->style.set(ZigZag::Wave);
    fill(s, layer->shapes, QColor(90, 160, 30));
    rect(s, layer->shapes, {60, 60}, {80, 80});

    auto other = s.add_layer(s.comp->shapes);
    auto offset = s.add<OffsetPath>(other->shapes);
    offset->amount.set(5);
    offset->join.set(Stroke::BevelJoin);
    auto inflate = s.add<InflateDeflate>(other->shapes);
    inflate->amount.set(0.3f);
    fill(s, other->shapes, QColor(160, 60, 30));
    auto polygon = s.add<PolyStar>(other->shapes);
    polygon->type.set(PolyStar::Polygon);
    polygon->position.set(QPointF(140, 140));
    polygon->outer_radius.set(40);
    polygon->points.set(6);
    polygon->angle.set(30);
}

void image_scene(SceneDocument& s)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    // Paints the left half blue and leaves the right half red, so a mirrored picture or one with
    // red and blue swapped does not pass for the right one.
    for ( int x = 0; x < 20; x++ )
        for ( int y = 0; y < 30; y++ )
            picture.setPixelColor(x, y, QColor(40, 40, 200));
    auto bitmap =
        s.document.assets()->images()->values.insert(std::make_unique<Bitmap>(&s.document));
    bitmap->set_pixmap(picture, QStringLiteral("png"));
    auto image = s.add<Image>(s.comp->shapes);
    image->image.set(bitmap);
    image->transform->position.set(QPointF(50, 60));
    image->transform->scale.set(QVector2D(2, 2));
}

} // namespace

// Gives a name to the nodes that have none and keeps the names already set. It walks the trees of
// the compositions, parents before their children, and does not go through the other asset lists.
void name_nodes(Document* document)
{
    // A std::function, because a lambda cannot call itself by name; it is captured by reference
    // and used only while this call lasts.
    std::function<void(DocumentNode*)> walk = [&](DocumentNode* node) {
        if ( node->name.get().isEmpty() )
            document->set_best_name(node, {});
        for ( int i = 0; i < node->docnode_child_count(); i++ )
            walk(node->docnode_child(i));
    };
    for ( Composition* comp : document->assets()->compositions()->values )
        walk(comp);
}

/// A text laid along a curve drawn beside it.
void text_along_a_path_scene(SceneDocument& s)
{
    // The guide comes first because the text refers to its curve. Neither layer is given a
    // transform, so the letters should sit right on the drawn line.
    auto guide = s.add_layer(s.comp->shapes);
    auto stroke = s.add<Stroke>(guide->shapes);
    stroke->color.set(QColor(30, 30, 30));
    stroke->width.set(2);
    auto curve = s.add<Path>(guide->shapes);
    math::bezier::Bezier bezier;
    bezier.add_point({20, 150}, {}, {40, -130});
    bezier.add_point({180, 150}, {-40, -130}, {});
    curve->shape.set(bezier);

    auto layer = s.add_layer(s.comp->shapes);
    fill(s, layer->shapes, QColor(200, 40, 120));
    auto text = s.add<TextShape>(layer->shapes);
    // The picture depends on this font being installed: with a substitute, letter widths and
    // places along the curve change.
    text->font->set_face(QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"), 18);
    text->text.set(QStringLiteral("Along the curve"));
    text->path.set(curve);
    text->path_offset.set(10);
}

// The list is built on the first call and lives to the end of the program, so references into it
// stay valid. The frames stop at 59 although the scenes end at 60, since a Lottie animation's out
// point is not itself shown.
const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> list = {
        {"shapes", shapes_scene, {0}},
        {"gradients", gradients_scene, {0}},
        {"mask", mask_scene, {0}, false},
        {"matte", matte_scene, {0}, false},
        {"trim", trim_scene, {0, 30, 59}},
        {"repeater", repeater_scene, {0}},
        {"precomp", precomp_scene, {0, 15, 45}},
        {"keyframes", keyframes_scene, {0, 10, 25, 45, 59}},
        {"auto_orient", auto_orient_scene, {0, 12, 29, 30, 45, 59}, false},
        {"modifiers", modifiers_scene, {0}, false},
        {"image", image_scene, {0}},
        {"text_along_a_path", text_along_a_path_scene, {0}},
    };
    return list;
}

// Returns the mean channel difference and the share of pixels with a channel off by more than 64,
// both from 0 to 1. If 400 of 200 x 200 pixels differ by 65 in one channel, the mean is 26000 /
// 30600000, about 0.00085, while the share is 0.01: a small but clear fault hardly moves the first
// and shows in the second.
ImageDifference compare_images(const QImage& a, const QImage& b)
{
    // Laying both pictures on white makes transparent and white count as equal and leaves no alpha
    // to compare.
    auto flatten = [](const QImage& image) {
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, image);
        return out;
    };
    // Pictures of different sizes get the worst result in both measures, so a limit set on either
    // one rejects them.
    if ( a.size() != b.size() )
        return {1, 1};
    const QImage fa = flatten(a), fb = flatten(b);
    double total = 0;
    qint64 far = 0;
    for ( int y = 0; y < fa.height(); y++ )
    {
        // Reading a row as QRgb is right only because flatten() has made both images RGB32,
        // whatever format they came in.
        auto la = reinterpret_cast<const QRgb*>(fa.constScanLine(y));
        auto lb = reinterpret_cast<const QRgb*>(fb.constScanLine(y));
        for ( int x = 0; x < fa.width(); x++ )
        {
            int dr = std::abs(qRed(la[x]) - qRed(lb[x]));
            int dg = std::abs(qGreen(la[x]) - qGreen(lb[x]));
            int db = std::abs(qBlue(la[x]) - qBlue(lb[x]));
            total += dr + dg + db;
            if ( std::max({dr, dg, db}) > 64 )
                far++;
        }
    }
    const double pixels = double(fa.width()) * fa.height();
    return {total / (pixels * 3 * 255), far / pixels};
}

// The JSON is collected in memory; output_file is only handed on to the format as the name of the
// file being saved.
QByteArray export_lottie(Composition* comp, const QVariantMap& settings, const QString& output_file)
{
    LottieFormat format;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    format.on_save(buffer, output_file, comp, settings);
    return buffer.data();
}

// Replaces each UUID by the rank of its first appearance, so texts with different ids compare
// equal if the ids recur in the same pattern: ids A, B, A become 0, 1, 0. A reference to the wrong
// object still shows as a different rank.
QByteArray uuids_ranked(const QByteArray& json)
{
    // Matches lower-case ids in braces: 8 digits, a dash and 27 more digits or dashes make the 36
    // characters of a UUID.
    static const QRegularExpression uuid(QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f-]{27}\\}"));
    QString text = QString::fromUtf8(json);
    QHash<QString, int> ranks;
    QString out;
    qsizetype from = 0;
    for ( auto it = uuid.globalMatch(text); it.hasNext(); )
    {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        auto rank = ranks.find(match.captured());
        // The size is taken before the insertion, so the first id gets 0 and the ranks have no
        // gaps.
        if ( rank == ranks.end() )
            rank = ranks.insert(match.captured(), int(ranks.size()));
        out += QStringLiteral("{uuid %1}").arg(*rank);
        from = match.capturedEnd();
    }
    // The loop copies only what stands before a match, so the text after the last one, or the
    // whole text if there is none, is added here.
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

// Checks that saving writes the same text as building the whole tree with to_json() and writing
// that, in both layouts. The ids are ranked on both sides, as the two runs may give different
// ones.
void expect_saved_text_of_tree(Composition* comp)
{
    for ( bool pretty : {false, true} )
    {
        LottieFormat format;
        const QByteArray tree = uuids_ranked(cbor_write_json(format.to_json(comp), !pretty));
        const QByteArray saved =
            uuids_ranked(export_lottie(comp, {{QStringLiteral("pretty"), pretty}}));
        // The sizes are compared first to give a short hint. The texts go through EXPECT_TRUE,
        // since EXPECT_EQ would print both in full on a failure.
        EXPECT_EQ(saved.size(), tree.size()) << (pretty ? "pretty" : "compact");
        EXPECT_TRUE(saved == tree) << (pretty ? "pretty" : "compact");
    }
}

// Returns the document whatever load_json() made of the text, so a caller learns of trouble from
// the messages or the content. messages may be null; otherwise lines are appended to what it
// already holds.
std::unique_ptr<Document> import_lottie(const QByteArray& json, QStringList* messages,
                                        const QString& base_dir, bool in_pieces)
{
    auto document = std::make_unique<Document>();
    LottieFormat format;
    if ( in_pieces )
        format.set_pieces_from(0);
    // Connected before loading, or messages sent during it would be lost. The connection ends with
    // format at the return, so the pointer is not kept.
    QObject::connect(&format, &ImportExport::message,
                     [messages](const QString& text, app::log::Severity severity) {
                         // The severity is used as an index into the three letters, so it has to
                         // be 0, 1 or 2: 1 gives "W: " before the text.
                         if ( messages )
                             messages->push_back(QString("IWE"[severity]) + QStringLiteral(": ") +
                                                 text);
                     });
    format.load_json(json, document.get(), base_dir);
    return document;
}

// The first composition of the list, or null if there is none; the document goes on owning it.
Composition* main_comp(Document* document)
{
    auto& list = document->assets()->compositions()->values;
    return list.empty() ? nullptr : list[0];
}

// Gives one image per frame asked for, in the same order, or an empty list if the helper does not
// start, runs over a minute or ends with an error. A single picture that cannot be read is a null
// image in its place.
std::vector<QImage> render_with_rlottie(const QString& json_file, QSize size,
                                        const std::vector<int>& frames)
{
    // rlottie counts frames from the file's first one ("ip"), not from zero.
    int first = 0;
    QFile file(json_file);
    // In a file whose "ip" is 10, frame 15 is asked of the helper as 5, and its picture is read
    // back from 5.png. Without a readable "ip" the numbers stay as they are.
    if ( file.open(QIODevice::ReadOnly) )
        first = int(
            QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("ip")).toDouble());
    QTemporaryDir dir;
    QStringList args{json_file, QString::number(size.width()), QString::number(size.height()),
                     dir.path()};
    for ( int frame : frames )
        args.push_back(QString::number(frame - first));
    QProcess process;
    process.start(QStringLiteral(KV_RLOTTIE_HELPER), args);
    if ( !process.waitForFinished(60000) || process.exitCode() != 0 )
        return {};
    std::vector<QImage> images;
    for ( int frame : frames )
        images.push_back(QImage(dir.filePath(QStringLiteral("%1.png").arg(frame - first))));
    return images;
}

// The first of the two places that holds an executable, or an empty string if neither does.
QString chromium_path()
{
    for ( const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"} )
        if ( QFileInfo(QString::fromLatin1(path)).isExecutable() )
            return QString::fromLatin1(path);
    return {};
}

namespace {

// Runs the browser once on a page and returns what it printed, or nothing if it had to be stopped
// after two minutes.
QByteArray run_chromium(const QStringList& extra, const QString& url)
{
    // A new profile for each run keeps caches and settings from carrying over. It is also the
    // working directory, so files left there go with it.
    QTemporaryDir profile;
    // A scale factor of 1 makes one page unit one pixel, so a screenshot can be compared with a
    // rendering of the same size. The virtual time budget, in milliseconds, lets the page's timers
    // run ahead without real waiting before the result is taken.
    QStringList args{
        QStringLiteral("--headless"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--hide-scrollbars"),
        QStringLiteral("--force-device-scale-factor=1"),
        QStringLiteral("--virtual-time-budget=20000"),
        QStringLiteral("--user-data-dir=") + profile.path(),
    };
    // The sandbox cannot start as root, which is how tests run on the build machines.
    if ( ::geteuid() == 0 )
        args.push_back(QStringLiteral("--no-sandbox"));
    args += extra;
    args.push_back(url);
    QProcess process;
    process.setWorkingDirectory(profile.path());
    process.start(chromium_path(), args);
    if ( !process.waitForFinished(120000) )
    {
        // Waits again after the kill, so that the browser is gone before its profile folder is
        // removed.
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

// The picture comes through a file, not the output. If the browser wrote none, the image is null;
// it is loaded before the temporary folder goes.
QImage chromium_screenshot(const QString& url, QSize window)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    run_chromium({QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                  QStringLiteral("--screenshot=") + file},
                 url);
    return QImage(file);
}

// The document as it stands after its scripts have run, so a page can hand results to a test by
// writing them into its own elements.
QString chromium_dom(const QString& url)
{
    return QString::fromUtf8(run_chromium({QStringLiteral("--dump-dom")}, url));
}

// The path is put together at compile time from the build folder; whether the folder exists is not
// checked here.
QString lottie_peers_dir()
{
    return QStringLiteral(KV_BINARY_DIR "/_deps/lottie-peers");
}

} // namespace kelvane::io::lottie::test

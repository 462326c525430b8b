// The SVG writer: exact text for a small drawing, and whole drawings checked through our own
// reader, librsvg and xmllint.
#include <functional>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "editor/app/settings/settings_group.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include "svg_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

/// Mean absolute difference of premultiplied RGBA, 0 to 255, that two renderings of the same
/// drawing may have: anti-aliasing of edges differs between renderers.
constexpr double tolerance = 3.0;

// A document of 200 x 200 units and 60 frames at 30 a second, so two seconds long, for a scene to
// be built into. The document owns all that is added; comp and the pointers the helpers return are
// good only while the Drawing lives.
struct Drawing
{
    Drawing()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->name.set(QStringLiteral("Main"));
        comp->width.set(200);
        comp->height.set(200);
        comp->fps.set(30);
        comp->get_animation()->last_frame.set(60);
    }

    // The list takes ownership and the plain pointer is for setting properties. The order of the
    // calls is the order of the list, and it matters: the scenes add a fill, stroke or modifier
    // before the shapes it works on.
    template <class T>
    T* add(ObjectListProperty<ShapeElement>& list)
    {
        return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
    }
    // A layer has a frame range of its own, set here to that of the composition. Tests that need a
    // shorter one change it afterwards.
    Layer* layer()
    {
        auto layer = add<Layer>(comp->shapes);
        layer->get_animation()->last_frame.set(60);
        return layer;
    }

    Document document;
    Composition* comp;
};

// The position is the centre, not a corner: (50, 50) with a size of 20 x 10 covers x from 40 to 60
// and y from 45 to 55.
Rect* rect(Drawing& d, ObjectListProperty<ShapeElement>& list, QPointF pos, QSizeF size)
{
    auto r = d.add<Rect>(list);
    r->position.set(pos);
    r->size.set(size);
    return r;
}

// Three layers without animation: a gradient fill, a turned layer whose opacity adds to that of
// its paints, and an outline with a hole.
void still_scene(Drawing& d)
{
    auto back = d.layer();
    auto colors = d.document.assets()->add_gradient_colors();
    colors->colors.set(QGradientStops{{0, QColor(40, 120, 200)}, {1, QColor(240, 240, 40)}});
    auto gradient = d.document.assets()->add_gradient();
    // The stops are an asset apart from the gradient that places them on the page. The fill in
    // turn refers to the gradient through use, so three objects have to be linked before the paint
    // shows.
    gradient->colors.set(colors);
    gradient->start_point.set(QPointF(10, 20));
    gradient->end_point.set(QPointF(190, 180));
    d.add<Fill>(back->shapes)->use.set(gradient);
    rect(d, back->shapes, {100, 100}, {180, 160});

    auto front = d.layer();
    // This applies on top of the fill's own alpha: 128 / 255 is about 0.5, so where only the fill
    // lies the layer covers about 0.4.
    front->opacity.set(0.8f);
    front->get_transform()->rotation.set(20);
    // With anchor and position at the same point the layer turns by 20 degrees about the middle of
    // the page and is not shifted.
    front->get_transform()->anchor_point.set(QPointF(100, 100));
    front->get_transform()->position.set(QPointF(100, 100));
    auto stroke = d.add<Stroke>(front->shapes);
    stroke->color.set(QColor(250, 200, 20));
    stroke->width.set(8);
    stroke->join.set(Stroke::MiterJoin);
    stroke->miter_limit.set(4);
    auto fill = d.add<Fill>(front->shapes);
    fill->color.set(QColor(200, 30, 60, 128));
    auto ellipse = d.add<Ellipse>(front->shapes);
    ellipse->position.set(QPointF(80, 90));
    ellipse->size.set(QSizeF(90, 60));
    rect(d, front->shapes, {130, 130}, {60, 50})->rounded.set(10);

    // Two nested squares with the even-odd rule leave a hole.
    auto ring = d.layer();
    auto even_odd = d.add<Fill>(ring->shapes);
    even_odd->color.set(QColor(20, 160, 80));
    even_odd->fill_rule.set(Fill::EvenOdd);
    auto path = d.add<Path>(ring->shapes);
    math::bezier::Bezier outer, inner;
    // Both squares run the same way round. Under the non-zero rule the inner one would be filled
    // too, so the hole is there only if the even-odd rule gets through.
    for ( QPointF p : {QPointF(20, 20), QPointF(80, 20), QPointF(80, 80), QPointF(20, 80)} )
        outer.points().push_back(math::bezier::Point(p));
    for ( QPointF p : {QPointF(35, 35), QPointF(65, 35), QPointF(65, 65), QPointF(35, 65)} )
        inner.points().push_back(math::bezier::Point(p));
    outer.close();
    inner.close();
    path->shape.set(outer);
    auto hole = d.add<Path>(ring->shapes);
    hole->shape.set(inner);
}

// Covers the kinds of change an animated file has to carry: a colour, a position, a rotation, an
// opacity and a layer that comes and goes.
void animated_scene(Drawing& d)
{
    auto layer = d.layer();
    auto fill = d.add<Fill>(layer->shapes);
    fill->color.set_keyframe(0, QColor(200, 40, 40));
    fill->color.set_keyframe(60, QColor(40, 40, 200));
    auto moving = rect(d, layer->shapes, {50, 50}, {60, 60});
    moving->position.set_keyframe(0, QPointF(50, 50));
    moving->position.set_keyframe(60, QPointF(150, 150));

    auto spinning = d.layer();
    // The bar lies around the layer's origin, which is moved to the middle of the page, so the
    // rotation spins it in place.
    spinning->get_transform()->position.set(QPointF(100, 100));
    spinning->get_transform()->rotation.set_keyframe(0, 0.f);
    spinning->get_transform()->rotation.set_keyframe(60, 90.f);
    spinning->opacity.set_keyframe(0, 1.f);
    spinning->opacity.set_keyframe(60, 0.4f);
    d.add<Fill>(spinning->shapes)->color.set(QColor(20, 160, 80));
    rect(d, spinning->shapes, {0, 0}, {80, 20});

    // Visible only from frame 20 to 40.
    auto blink = d.layer();
    // Of the frames sampled for this scene, 0, 15, 30 and 45, only 30 falls inside this range, so
    // both the showing and the hiding are checked.
    blink->get_animation()->first_frame.set(20);
    blink->get_animation()->last_frame.set(40);
    d.add<Fill>(blink->shapes)->color.set(QColor(250, 200, 20));
    auto dot = d.add<Ellipse>(blink->shapes);
    dot->position.set(QPointF(160, 40));
    dot->size.set(QSizeF(40, 40));
}

// Covers shapes that have to be worked out before they can be drawn: stars, the copies of a
// repeater and a pre-composition with timing of its own.
void content_scene(Drawing& d)
{
    auto stars = d.layer();
    d.add<Fill>(stars->shapes)->color.set(QColor(220, 80, 20));
    auto star = d.add<PolyStar>(stars->shapes);
    star->position.set(QPointF(60, 60));
    star->outer_radius.set(50);
    star->inner_radius.set(20);
    // A rounded star goes out as its outline alone: its roundness grows from pinched corners.
    auto rounded = d.add<PolyStar>(stars->shapes);
    rounded->position.set(QPointF(170, 160));
    rounded->outer_radius.set(28);
    rounded->inner_radius.set(12);
    rounded->inner_roundness.set(0.5f);
    // The last keyframe is at frame 40, which is also the last frame sampled, so the samples at 0,
    // 20 and 40 see the start, the middle and the end of the change.
    rounded->outer_roundness.set_keyframe(0, -0.5f);
    rounded->outer_roundness.set_keyframe(40, 1.f);

    auto copies = d.layer();
    auto repeater = d.add<Repeater>(copies->shapes);
    repeater->copies.set(3);
    // Each copy stands 40 units to the right of the one before. The squares are 30 wide, which
    // leaves a gap of 10 between them.
    repeater->get_transform()->position.set(QPointF(40, 0));
    repeater->end_opacity.set(0.3f);
    d.add<Fill>(copies->shapes)->color.set(QColor(120, 60, 200));
    rect(d, copies->shapes, {30, 150}, {30, 30});

    // A composition added here gets none of the values the Drawing gave the main one, so size,
    // frame rate and last frame are set again.
    auto inner = d.document.assets()->add_comp_no_undo();
    inner->width.set(80);
    inner->height.set(80);
    inner->fps.set(30);
    inner->get_animation()->last_frame.set(60);
    auto layer = d.add<Layer>(inner->shapes);
    layer->get_animation()->last_frame.set(60);
    d.add<Fill>(layer->shapes)->color.set(QColor(20, 160, 80));
    auto moving = rect(d, layer->shapes, {20, 40}, {30, 30});
    moving->position.set_keyframe(0, QPointF(20, 40));
    moving->position.set_keyframe(60, QPointF(70, 40));
    auto precomp = d.add<PreCompLayer>(d.comp->shapes);
    precomp->composition.set(inner);
    // A valid size makes the writer clip what the pre-composition shows, which is one of the
    // things adds_definitions looks for.
    precomp->size.set(QSizeF(80, 80));
    // It moves by the document's frames while what it shows plays ten frames late.
    precomp->get_transform()->position.set_keyframe(0, QPointF(110, 10));
    precomp->get_transform()->position.set_keyframe(60, QPointF(100, 40));
    // At the document's frame 40 the inner composition is therefore at its frame 30, while the
    // layer's own position is still taken at 40.
    precomp->get_timing()->start_time.set(10);
}

/// A group of one rectangle filled as set_fill sets its fill.
template <class SetFill>
void filled_rect(Drawing& d, ObjectListProperty<ShapeElement>& list, QPointF pos, QSizeF size,
                 const SetFill& set_fill)
{
    // The group keeps the fill from painting its neighbours in the list. It also makes the
    // rectangle and its paint one shape, which masks_scene needs, as a layer's first shape is its
    // mask.
    auto group = d.add<Group>(list);
    set_fill(d.add<Fill>(group->shapes));
    rect(d, group->shapes, pos, size);
}

// In each layer the first rectangle is the mask and the second is what shows through it.
void masks_scene(Drawing& d)
{
    // Through a mask at half opacity, and through one that fades in from left to right.
    auto half = d.layer();
    half->get_mask()->mask.set(MaskSettings::Alpha);
    // The mask covers x from 20 to 180 and y from 20 to 80, while the red below it fills the whole
    // width and y from 0 to 100. A mask that got lost would show at the edges as well as in the
    // opacity.
    filled_rect(d, half->shapes, {100, 50}, {160, 60}, [](Fill* fill) {
        fill->color.set(Qt::white);
        fill->opacity.set(0.5f);
    });
    filled_rect(d, half->shapes, {100, 50}, {200, 100},
                [](Fill* fill) { fill->color.set(QColor(200, 30, 60)); });

    auto graded = d.layer();
    graded->get_mask()->mask.set(MaskSettings::Alpha);
    auto colors = d.document.assets()->add_gradient_colors();
    // Both stops are white and differ in alpha alone, since this mask works by alpha. The gradient
    // runs from x 20 to 180, just the width of the mask's rectangle, so at x 100 half of the blue
    // shows.
    colors->colors.set(QGradientStops{{0, QColor(255, 255, 255, 0)}, {1, Qt::white}});
    auto gradient = d.document.assets()->add_gradient();
    gradient->colors.set(colors);
    gradient->start_point.set(QPointF(20, 0));
    gradient->end_point.set(QPointF(180, 0));
    filled_rect(d, graded->shapes, {100, 150}, {160, 60},
                [gradient](Fill* fill) { fill->use.set(gradient); });
    filled_rect(d, graded->shapes, {100, 150}, {200, 100},
                [](Fill* fill) { fill->color.set(QColor(20, 60, 200)); });

    // Everywhere but where a white square at half opacity covers, and there at half.
    auto inverted = d.layer();
    inverted->get_mask()->mask.set(MaskSettings::Alpha);
    // The green covers x from 130 to 190 and y from 70 to 130, the mask the middle of it from 145
    // to 175 and from 85 to 115. A ring 15 units wide thus stays at full strength.
    inverted->get_mask()->inverted.set(true);
    filled_rect(d, inverted->shapes, {160, 100}, {30, 30}, [](Fill* fill) {
        fill->color.set(Qt::white);
        fill->opacity.set(0.5f);
    });
    filled_rect(d, inverted->shapes, {160, 100}, {60, 60},
                [](Fill* fill) { fill->color.set(QColor(20, 160, 80)); });
}

// The builder is a plain function pointer, and the frames are counted in the document's own 30 a
// second.
struct Scene
{
    const char* name;
    void (*build)(Drawing&);
    std::vector<double> frames;
};

// Both the round trip and the browser test run through this table, so a scene added here is
// checked by each of them. Scenes that do not move need frame 0 alone.
const Scene scenes[] = {
    {"still", still_scene, {0}},
    {"animated", animated_scene, {0, 15, 30, 45}},
    {"content", content_scene, {0, 20, 40}},
    {"masks", masks_scene, {0}},
};

// Uses the renderer directly, which lets a test choose how animation is written. A still shows the
// document at its current time, so callers that want another frame have to set that time first.
QByteArray write_svg(Composition* comp, io::svg::AnimationType type)
{
    io::svg::SvgRenderer renderer(type, io::svg::FontFaceUrl);
    renderer.write_main(comp);
    return renderer.to_bytes(true);
}

// Goes through the registered format with no settings given, so its defaults apply and its
// messages are sent, unlike in write_svg.
QByteArray save_svg(Composition* comp)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    // An ASSERT would return without a value, which gtest allows only in void functions. The test
    // goes on with whatever bytes were written.
    EXPECT_TRUE(format && format->save(buffer, QStringLiteral("out.svg"), comp, QVariantMap{}));
    return out;
}

// The path is empty when the program is not installed; the tests use that to leave out or skip
// what needs it.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

/// Runs a tool to its end; its exit code, or -1 when it did not finish.
int run(const QString& program, const QStringList& args, QByteArray* errors = nullptr)
{
    QProcess process;
    process.start(program, args);
    // False both when the program could not be started and when it ran for more than 60 seconds.
    if ( !process.waitForFinished(60000) )
        return -1;
    if ( errors )
        *errors = process.readAllStandardError();
    // A program that crashed has no meaningful exit code, so it gives -1 like one that never
    // ended. Callers compare with 0 and need not tell these apart.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Passes without a check when xmllint is not installed. The ASSERT inside ends this helper alone,
// not the test that called it.
void expect_well_formed(const QTemporaryDir& dir, const QByteArray& svg, const QString& name)
{
    const QString xmllint = tool("xmllint");
    if ( xmllint.isEmpty() )
        return;
    const QString path = dir.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg);
    // Closing flushes the bytes, which xmllint reads from the file in a process of its own.
    file.close();
    QByteArray errors;
    EXPECT_EQ(run(xmllint, {QStringLiteral("--noout"), path}, &errors), 0)
        << name.toStdString() << errors.toStdString();
}

} // namespace

TEST(SvgExport, SmallDrawingGivesExactText)
{
    Drawing d;
    d.comp->width.set(100);
    d.comp->height.set(80);
    // The fill and the rectangle are put straight into the composition, so the expected text has a
    // single g element and no layer inside it.
    auto fill = d.add<Fill>(d.comp->shapes);
    fill->color.set(QColor(255, 0, 0));
    fill->opacity.set(0.5f);
    // Given by its centre, the rectangle has to come out with its corner at x = 50 - 20 / 2 = 40
    // and y = 50 - 10 / 2 = 45.
    rect(d, d.comp->shapes, {50, 50}, {20, 10});
    QString text = QString::fromUtf8(write_svg(d.comp, io::svg::Still));
    // Ids end in 32 hexadecimal digits that are not the same from run to run. With these replaced,
    // the composition's id reads "Composition_X".
    text.replace(QRegularExpression(QStringLiteral("_[0-9a-f]{32}")), QStringLiteral("_X"));
    const QString expected = QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:cc="http://creativecommons.org/ns#" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns:osb="http://www.openswatchbook.org/uri/2009/osb" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd" xmlns:svg="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" style="fill:none;stroke:none;" inkscape:export-xdpi="96" inkscape:export-ydpi="96" version="1.1" width="100" height="80" viewBox="0 0 100 80">
    <title>Main</title>
    <defs/>
    <sodipodi:namedview inkscape:pagecheckerboard="true" borderlayer="true" bordercolor="#666666" pagecolor="#ffffff" inkscape:document-units="px"/>
    <metadata>
        <rdf:RDF>
            <cc:Work>
                <dc:format>image/svg+xml</dc:format>
                <dc:type rdf:resource="http://purl.org/dc/dcmitype/StillImage"/>
                <dc:title>Main</dc:title>
            </cc:Work>
        </rdf:RDF>
    </metadata>
    <g id="Composition_X" inkscape:label="Main" inkscape:groupmode="layer">
        <rect style="fill:#ff0000;fill-opacity:0.5;stroke:none;" x="40" y="45" width="20" height="10" ry="0"/>
    </g>
</svg>
)");
    // Both sides are sorted, so the attributes in the expected text may stand in whatever order
    // reads best. All else, blanks and line breaks included, has to match exactly.
    EXPECT_EQ(svg_test::sorted_attributes(text).toStdString(),
              svg_test::sorted_attributes(expected).toStdString());
}

// Each scene goes out through the format with SMIL animation and comes back through our reader,
// which must render every sampled frame as the original does; a still written at each frame
// must render the same in librsvg; xmllint must accept every output.
TEST(SvgExport, ScenesRoundTripAndRenderAlikeInLibrsvg)
{
    const QString rsvg = tool("rsvg-convert");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Scene& scene : scenes )
    {
        SCOPED_TRACE(scene.name);
        Drawing d;
        // The author and keywords are not drawn, so the pictures could not tell if they were lost;
        // they are compared by themselves below.
        d.document.info().author = QStringLiteral("Ada");
        d.document.info().keywords = QStringList({QStringLiteral("one"), QStringLiteral("two")});
        scene.build(d);
        const QByteArray animated = save_svg(d.comp);
        expect_well_formed(dir, animated,
                           QString::fromLatin1(scene.name) + QStringLiteral("_smil.svg"));
        svg_test::Imported back = svg_test::import_svg(animated);
        // The assertion ends the whole test, not just this scene, since without a document the
        // rest has nothing to look at. The reader's messages are printed to show why.
        ASSERT_TRUE(back.ok) << back.messages.join(u'\n').toStdString();
        ASSERT_NE(back.comp(), nullptr);
        EXPECT_EQ(back.comp()->width.get(), 200);
        EXPECT_EQ(back.document->info().author, QStringLiteral("Ada"));
        EXPECT_EQ(back.document->info().keywords,
                  QStringList({QStringLiteral("one"), QStringLiteral("two")}));

        for ( double frame : scene.frames )
        {
            SCOPED_TRACE(frame);
            // This picture of the original is what both the read-back file and the still in
            // librsvg are measured against.
            const QImage expected = d.comp->render_image(frame, QSize(200, 200));
            // SVG times are seconds: the reader has its own frame rate.
            const double back_frame = frame / d.comp->fps.get() * back.comp()->fps.get();
            // Frame 45 at 30 frames a second is 1.5 seconds; in a document read back at 60 a
            // second that moment would be frame 90.
            EXPECT_LE(svg_test::image_difference(
                          back.comp()->render_image(back_frame, QSize(200, 200)), expected),
                      tolerance);

            // A still has no time of its own: it is written as the document stands at its current
            // time, so this has to come before write_svg.
            d.document.set_current_time(frame);
            const QByteArray still = write_svg(d.comp, io::svg::Still);
            const QString name =
                QStringLiteral("%1_%2").arg(QString::fromLatin1(scene.name)).arg(frame);
            expect_well_formed(dir, still, name + QStringLiteral(".svg"));
            // Going on rather than skipping here keeps the checks through our own reader running
            // for every frame and scene. The skip is reported after the loops.
            if ( rsvg.isEmpty() )
                continue;
            const QString png = dir.filePath(name + QStringLiteral(".png"));
            ASSERT_EQ(
                run(rsvg, {QStringLiteral("-o"), png, dir.filePath(name + QStringLiteral(".svg"))}),
                0);
            EXPECT_LE(svg_test::image_difference(QImage(png), expected), tolerance);
        }
    }
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
}

// A held colour stays until its next keyframe when read back, a hold up to the end of the
// animation included: that one was eased into the colour after it.
TEST(SvgExport, HeldKeyframesStayHeldWhenReadBack)
{
    // The first keyframe is always at frame 0 and holds its colour; next_key is where the second
    // colour takes over, and frame is when the drawing is looked at.
    struct Case
    {
        const char* name;
        double next_key;
        double frame;
        QColor drawn;
    };
    const QColor held(20, 160, 80), after(250, 250, 0);
    // Frame 59 is the sharpest case: an eased colour would by then be almost the yellow of the
    // keyframe at 60, while a held one is still the green.
    const Case cases[] = {
        {"to_the_end", 60, 30, held},
        {"to_the_end_late", 60, 59, held},
        {"to_the_middle", 30, 20, held},
        {"after_the_middle", 30, 45, after},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        Drawing d;
        auto layer = d.layer();
        auto fill = d.add<Fill>(layer->shapes);
        // The last argument makes the transition a hold; the two points alone would describe a
        // straight change.
        fill->color.set_keyframe(0, held)->set_transition(
            KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true));
        fill->color.set_keyframe(c.next_key, after);
        // The rectangle covers the whole page, so the pixel in the middle is the colour of the
        // fill, with no edge near it.
        rect(d, layer->shapes, {100, 100}, {200, 200});
        svg_test::Imported back = svg_test::import_svg(save_svg(d.comp));
        ASSERT_TRUE(back.ok) << back.messages.join(u'\n').toStdString();
        // The frame is used without converting it, which relies on the frame rate coming back as
        // the original 30.
        const QImage image = back.comp()->render_image(c.frame, QSize(200, 200));
        EXPECT_EQ(image.pixelColor(100, 100).name(), c.drawn.name());
    }
}

// A device that refuses bytes makes the save fail, and through the framework's safe save the
// file already there stays as it was; ".svgz" writes a gzip stream that opens again.
TEST(SvgExport, FailedSaveIsReportedAndCompressedSaveOpens)
{
    Drawing d;
    still_scene(d);
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    ASSERT_NE(format, nullptr);

    QFile full(QStringLiteral("/dev/full"));
    // Every write to this device fails as if the disk were full. Opened unbuffered, it refuses the
    // bytes at the write itself and not at some later flush. Where it cannot be opened, this part
    // is passed over.
    if ( full.open(QIODevice::WriteOnly | QIODevice::Unbuffered) )
    {
        EXPECT_FALSE(format->save(full, QStringLiteral("out.svg"), d.comp, QVariantMap{}));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.svgz"));
    // No format option asks for compression here: the ending of the path is what differs from a
    // plain save.
    ASSERT_TRUE(io::save_file(format, path, d.comp, {}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 2);
    // These two bytes begin every gzip stream. They show that the file was really compressed,
    // which opening it again would not prove.
    EXPECT_EQ(uchar(bytes[0]), 0x1f);
    EXPECT_EQ(uchar(bytes[1]), 0x8b);
    svg_test::Imported back = svg_test::import_svg(bytes, QStringLiteral("out.svgz"));
    ASSERT_TRUE(back.ok);
    EXPECT_LE(svg_test::image_difference(back.comp()->render_image(0, QSize(200, 200)),
                                         d.comp->render_image(0, QSize(200, 200))),
              tolerance);
}

// A document font in each mode: what the writer puts in the style sheet, and which modes the
// format's save options offer.
TEST(SvgExport, FontsFollowTheirMode)
{
    QFile ttf(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if ( !ttf.open(QIODevice::ReadOnly) )
        GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
    Drawing d;
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    // While the document holds no font, there is no choice to offer and the settings are null. The
    // same call gives settings once a font has been added.
    EXPECT_EQ(format->save_settings(d.comp), nullptr);

    EmbeddedFont* font = d.document.assets()->add_font(ttf.readAll());
    ASSERT_NE(font, nullptr);
    // Writes the same document afresh in the mode given, so each check sees the document as it is
    // at that moment, with the addresses set further down.
    auto text_of = [&](io::svg::CssFontType mode) {
        io::svg::SvgRenderer renderer(io::svg::Still, mode);
        renderer.write_main(d.comp);
        return QString::fromUtf8(renderer.to_bytes(false));
    };
    const QString embedded = text_of(io::svg::EmbeddedData);
    EXPECT_TRUE(embedded.contains(QStringLiteral("font-family: 'DejaVu Sans';")));
    EXPECT_TRUE(embedded.contains(QStringLiteral("font-style: normal;")));
    EXPECT_TRUE(embedded.contains(QStringLiteral("font-weight: 400;")));
    // The first 40 characters of base64 stand for 30 bytes of the font, enough to tell that its
    // data was put in, and a failure stays readable.
    EXPECT_TRUE(embedded.contains(
        QStringLiteral("src: url(data:application/x-font-ttf;charset=utf-8;base64,") +
        QString::fromLatin1(font->data.get().toBase64().left(40))));
    EXPECT_FALSE(text_of(io::svg::Ignore).contains(QStringLiteral("<style")));
    // Returns how many modes the save options offer and the number of the one preselected. If the
    // options or the setting are missing it returns 0 and -1, so the comparison fails instead of a
    // null pointer being followed.
    auto offered = [&] {
        auto settings = format->save_settings(d.comp);
        EXPECT_NE(settings, nullptr);
        // Points into settings, so it must not be used after this lambda returns.
        const app::settings::Setting* font_type = nullptr;
        if ( settings )
            for ( const auto& setting : settings->settings() )
                if ( setting.slug == QStringLiteral("font_type") )
                    font_type = &setting;
        EXPECT_NE(font_type, nullptr);
        return font_type
                   ? std::make_pair(font_type->choices.size(), font_type->default_value.toInt())
                   : std::make_pair(qsizetype(0), -1);
    };
    // The font has its data but no address yet, so only two of the modes are offered. The cast is
    // needed because the count is a qsizetype and the pairs must be of one type.
    EXPECT_EQ(offered(), std::make_pair(qsizetype(2), 1));

    // The two addresses serve different modes: the first is that of the font file, for a font-face
    // rule, the second that of a style sheet, for a link.
    font->source_url.set(QStringLiteral("https://fonts.example/dejavu.ttf"));
    font->css_url.set(QStringLiteral("https://fonts.example/dejavu.css"));
    EXPECT_TRUE(text_of(io::svg::FontFaceUrl)
                    .contains(QStringLiteral("src: url(https://fonts.example/dejavu.ttf);")));
    const QString linked = text_of(io::svg::ExternalStylesheet);
    EXPECT_TRUE(linked.contains(QStringLiteral("href=\"https://fonts.example/dejavu.css\"")));
    EXPECT_FALSE(linked.contains(QStringLiteral("<style")));
    // All four modes are offered, the external address preselected.
    EXPECT_EQ(offered(), std::make_pair(qsizetype(4), 2));
}

// Readable, unique ids for definitions; the display animation of a layer with a shorter range.
TEST(SvgExport, DefinitionIdsAndLayerRange)
{
    Drawing d;
    // Each name tests one rule for ids: a blank, a repeated name, a leading digit, letters outside
    // ASCII and no name. One literal is split because a hexadecimal escape takes all the digits
    // that follow and would swallow the c of "code".
    for ( const char* name : {"Brand Blue", "Brand Blue", "3D",
                              "\xc3\x9cn\xc3\xaf"
                              "code",
                              ""} )
        d.document.assets()->add_color(QColor(10, 20, 30), QString::fromUtf8(name));
    auto layer = d.layer();
    layer->get_animation()->first_frame.set(10);
    layer->get_animation()->last_frame.set(50);

    io::svg::SvgRenderer renderer(io::svg::Smil, io::svg::Ignore);
    renderer.write_main(d.comp);
    const QDomNodeList swatches =
        renderer.dom().elementsByTagName(QStringLiteral("linearGradient"));
    QStringList ids;
    for ( int i = 0; i < swatches.size(); i++ )
        ids.push_back(swatches.at(i).toElement().attribute(QStringLiteral("id")));
    // Two colours of the same name stay two definitions, so all five are there. The count is
    // asserted because the lines below index the list.
    ASSERT_EQ(ids.size(), 5);
    // A blank becomes an underscore, the second "Brand Blue" gets a 1 to stay unique, and "3D"
    // gets an underscore in front because an XML name cannot begin with a digit. The nameless
    // colour is left for the next check, since only the start of its id is fixed.
    EXPECT_EQ(ids.mid(0, 4),
              QStringList({QStringLiteral("Brand_Blue"), QStringLiteral("Brand_Blue1"),
                           QStringLiteral("_3D"), QStringLiteral("_ncode")}));
    EXPECT_TRUE(ids[4].startsWith(QStringLiteral("NamedColor_")));

    const QDomNodeList animations = renderer.dom().elementsByTagName(QStringLiteral("animate"));
    // Nothing in the drawing has keyframes, so the one animation is that of the layer's shorter
    // range.
    ASSERT_EQ(animations.size(), 1);
    const QDomElement display = animations.at(0).toElement();
    EXPECT_EQ(display.attribute(QStringLiteral("attributeName")), QStringLiteral("display"));
    EXPECT_EQ(display.attribute(QStringLiteral("values")), QStringLiteral("none;inline;none"));
    // The layer shows from frame 10 to 50 of 60: 10 / 60 = 0.166667 and 50 / 60 = 0.833333, as
    // fractions of the whole document with six decimals.
    EXPECT_EQ(display.attribute(QStringLiteral("keyTimes")), QStringLiteral("0;0.166667;0.833333"));
}

// SMIL times in seconds and says nothing of how long a looping document is: the frame rate and
// frame range come back as they were, whatever the loops would make of them.
TEST(SvgExport, FrameRateAndRangeRoundTrip)
{
    struct Timing
    {
        float fps, first, last;
    };
    // The cases cover a length other than that of the Drawing, a range that does not start at 0
    // and a rate that is no whole number. The second runs for (58 - 10) / 24 = 2 seconds, which by
    // itself would not tell where it began.
    for ( const Timing& timing : {Timing{30, 0, 45}, Timing{24, 10, 58}, Timing{29.97f, 0, 100}} )
    {
        SCOPED_TRACE(timing.fps);
        Drawing d;
        d.comp->fps.set(timing.fps);
        d.comp->get_animation()->first_frame.set(timing.first);
        d.comp->get_animation()->last_frame.set(timing.last);
        // The layer itself keeps its range of 0 to 60, so in each case it differs from the range
        // of the composition that has to come back.
        auto moving = rect(d, d.layer()->shapes, {50, 50}, {20, 20});
        moving->position.set_keyframe(timing.first, QPointF(50, 50));
        moving->position.set_keyframe(timing.last, QPointF(150, 150));
        svg_test::Imported back = svg_test::import_svg(save_svg(d.comp));
        ASSERT_TRUE(back.ok);
        // Compared to within a few steps of a float, so 29.97 may go through text but may not be
        // rounded to 30.
        EXPECT_FLOAT_EQ(back.comp()->fps.get(), timing.fps);
        EXPECT_FLOAT_EQ(back.comp()->animation->first_frame.get(), timing.first);
        EXPECT_FLOAT_EQ(back.comp()->animation->last_frame.get(), timing.last);
    }
}

// A layer of a pre-composition that starts later and plays slower shows over its own frames as
// the document times them, and a still player, drawing the first frame, does not show it.
TEST(SvgExport, LayerRangeFollowsThePreCompositionTiming)
{
    Drawing d;
    auto inner = d.document.assets()->add_comp_no_undo();
    inner->fps.set(30);
    inner->get_animation()->last_frame.set(60);
    auto shown = d.add<Layer>(inner->shapes);
    shown->get_animation()->first_frame.set(0);
    // These are frames of the inner composition, not of the document; the timing set below moves
    // and stretches them.
    shown->get_animation()->last_frame.set(20);
    filled_rect(d, shown->shapes, {50, 50}, {40, 40}, [](Fill* fill) { fill->color.set(Qt::red); });
    auto layer = d.add<PreCompLayer>(d.comp->shapes);
    layer->composition.set(inner);
    // An inner frame f shows at the document's frame 6 + 2 * f, so the range from 0 to 20 becomes
    // 6 to 46. As parts of 60 frames these are 0.1 and 0.766667.
    layer->timing->start_time.set(6);
    layer->timing->stretch.set(2);

    io::svg::SvgRenderer renderer(io::svg::Smil, io::svg::Ignore);
    renderer.write_main(d.comp);
    const QDomNodeList animations = renderer.dom().elementsByTagName(QStringLiteral("animate"));
    ASSERT_EQ(animations.size(), 1);
    const QDomElement display = animations.at(0).toElement();
    EXPECT_EQ(display.attribute(QStringLiteral("values")), QStringLiteral("none;inline;none"));
    // Frames 6 and 46 of 60.
    EXPECT_EQ(display.attribute(QStringLiteral("keyTimes")), QStringLiteral("0;0.100000;0.766667"));
    // The attribute on the element itself is what holds without animation. The document starts at
    // frame 0 and the layer at 6, so it has to be hidden there.
    EXPECT_EQ(display.parentNode().toElement().attribute(QStringLiteral("display")),
              QStringLiteral("none"));
}

// A browser plays the SMIL output: paused at each sampled time it shows what we render.
TEST(SvgExport, ChromiumPlaysTheAnimationAsWeRenderIt)
{
    const QString chromium = tool("chromium");
    if ( chromium.isEmpty() )
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Scene& scene : scenes )
    {
        SCOPED_TRACE(scene.name);
        Drawing d;
        scene.build(d);
        const QByteArray svg = save_svg(d.comp);
        for ( double frame : scene.frames )
        {
            SCOPED_TRACE(frame);
            const QString name =
                QStringLiteral("%1_%2").arg(QString::fromLatin1(scene.name)).arg(frame);
            QFile page(dir.filePath(name + QStringLiteral(".html")));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            // The drawing stands inside the page, where the script can stop its clock and set it
            // in seconds: frame 45 becomes 1.5. Without the margin removed, the picture would be
            // shifted against ours.
            page.write("<!DOCTYPE html><html><body style='margin:0;background:transparent'>" + svg +
                       "<script>const s = document.querySelector('svg'); s.pauseAnimations(); "
                       "s.setCurrentTime(" +
                       QByteArray::number(frame / d.comp->fps.get()) + ");</script></body></html>");
            // The page has to be on disk in full before the browser opens it.
            page.close();
            const QString png = dir.filePath(name + QStringLiteral(".png"));
            // The window has the size of the drawing, so the screenshot can be compared pixel by
            // pixel. The background is transparent because image_difference counts alpha, and the
            // profile lies in the temporary folder so that the user's own is not touched.
            ASSERT_EQ(
                run(chromium,
                    {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                     QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                     QStringLiteral("--default-background-color=00000000"),
                     QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--window-size=200,200"), QStringLiteral("--screenshot=") + png,
                     QUrl::fromLocalFile(page.fileName()).toString()}),
                0);
            EXPECT_LE(svg_test::image_difference(QImage(png),
                                                 d.comp->render_image(frame, QSize(200, 200))),
                      tolerance);
        }
    }
}

namespace {

/// Every text shape in the list and the groups inside it, in order.
std::vector<TextShape*> texts_in(ObjectListProperty<ShapeElement>& list)
{
    std::vector<TextShape*> texts;
    for ( ShapeElement* shape : list )
    {
        // A text is taken as it is and only groups are entered, so the result follows the order of
        // drawing even when the texts lie at different depths.
        if ( auto text = qobject_cast<TextShape*>(shape) )
            texts.push_back(text);
        else if ( auto group = qobject_cast<Group*>(shape) )
            for ( TextShape* inner : texts_in(group->shapes) )
                texts.push_back(inner);
    }
    return texts;
}

/// librsvg's drawing of the composition's still file, 200 pixels wide.
QImage rsvg_still(Composition* comp, const QString& rsvg)
{
    QTemporaryDir dir;
    QFile still(dir.filePath(QStringLiteral("still.svg")));
    // The null image returned here makes image_difference give 255, so a file that could not be
    // written fails the comparison.
    if ( !dir.isValid() || !still.open(QIODevice::WriteOnly) )
        return {};
    still.write(write_svg(comp, io::svg::Still));
    still.close();
    // The picture is loaded into memory before the temporary folder goes away with the end of this
    // function.
    return svg_test::render_with_rsvg(rsvg, 200, still.fileName(),
                                      dir.filePath(QStringLiteral("still.png")));
}

} // namespace

// Text goes out as a text element with the font in its style and one line per tspan, and
// comes back through our reader as the same lines in the same places.
TEST(SvgExport, TextIsWrittenAsLines)
{
    Drawing d;
    auto layer = d.layer();
    d.add<Fill>(layer->shapes)->color.set(QColor(20, 20, 160));
    auto text = d.add<TextShape>(layer->shapes);
    // Each line break starts a new tspan, so three are expected below, and the reader gives back
    // three texts of one line each.
    text->text.set(QStringLiteral("One\nTwo\nThree"));
    text->font->family.set(QStringLiteral("DejaVu Sans"));
    text->font->size.set(20);
    // "Book" is the regular face of this family, hence the weight of 400 and the normal style
    // expected below.
    text->font->style.set(QStringLiteral("Book"));
    text->position.set_keyframe(0, QPointF(20, 40));
    text->position.set_keyframe(60, QPointF(60, 40));

    const QString svg = QString::fromUtf8(write_svg(d.comp, io::svg::Smil));
    // Read without namespace processing, so attributes keep their prefix and are asked for by
    // their full name, such as "sodipodi:role".
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(svg));
    const QDomElement element = dom.elementsByTagName(QStringLiteral("text")).at(0).toElement();
    ASSERT_FALSE(element.isNull()) << svg.toStdString();
    const QString style = element.attribute(QStringLiteral("style"));
    EXPECT_TRUE(style.contains(QLatin1String("font-family:DejaVu Sans;"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QLatin1String("font-weight:400;"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QLatin1String("font-style:normal;"))) << style.toStdString();
    EXPECT_TRUE(style.contains(QLatin1String("font-size:"))) << style.toStdString();
    // The attribute holds the position at the first keyframe; the movement to x 60 is left to the
    // animate element checked next.
    EXPECT_EQ(element.attribute(QStringLiteral("x")), QStringLiteral("20"));
    EXPECT_FALSE(element.firstChildElement(QStringLiteral("animate")).isNull())
        << "the position moves";
    const QDomNodeList spans = element.elementsByTagName(QStringLiteral("tspan"));
    ASSERT_EQ(spans.size(), 3);
    const double spacing = text->font->line_spacing();
    for ( int i = 0; i < 3; i++ )
    {
        const QDomElement span = spans.at(i).toElement();
        EXPECT_EQ(span.attribute(QStringLiteral("sodipodi:role")), QStringLiteral("line"));
        EXPECT_EQ(span.text(), (QStringList{"One", "Two", "Three"})[i]);
        // The first line lies at the y of the text's position, 40, and each further one a line
        // spacing lower: 40, 40 + spacing and 40 + 2 * spacing.
        EXPECT_NEAR(span.attribute(QStringLiteral("y")).toDouble(), 40 + i * spacing, 0.01);
    }

    auto imported = svg_test::import_svg(save_svg(d.comp));
    ASSERT_TRUE(imported.ok) << imported.messages.join(u'\n').toStdString();
    QStringList lines;
    for ( TextShape* read : texts_in(imported.comp()->shapes) )
        lines.push_back(read->text.get());
    EXPECT_EQ(lines, (QStringList{"One", "Two", "Three"}));
    const QImage ours = d.comp->render_image(0, QSize(200, 200), Qt::transparent);
    const QImage back = imported.comp()->render_image(0, QSize(200, 200), Qt::transparent);
    EXPECT_LT(svg_test::image_difference(ours, back), 2.0);
    // Two empty pictures would be alike as well. Comparing with a blank one makes sure that the
    // small difference found above is between drawn texts.
    QImage blank(ours.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_GT(svg_test::image_difference(ours, blank), 1.0) << "the text is drawn";

    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        return;
    // 0.05 here; the empty image is 3.0 away.
    EXPECT_LT(svg_test::image_difference(ours, rsvg_still(d.comp, rsvg)), 1.0);
}

// A text's face goes out with its weight, slant and width, so that our reader and librsvg both
// take the face the document names: an oblique face stays oblique, a condensed one condensed.
TEST(SvgExport, TextKeepsItsFace)
{
    // Each pair is a family and a face name. Between them they cover weight, slant and width,
    // alone and combined.
    const std::pair<const char*, const char*> faces[] = {
        {"DejaVu Sans", "Bold Oblique"},
        {"DejaVu Sans", "Condensed Oblique"},
        {"DejaVu Serif", "Condensed Bold Italic"},
        {"DejaVu Sans", "ExtraLight"},
    };
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    for ( const auto& [family, face] : faces )
    {
        SCOPED_TRACE(std::string(family) + " " + face);
        // Without the face the system would put another in its place and the comparison would say
        // nothing about it. One missing face skips the rest of the test.
        if ( !QFontDatabase::styles(QString::fromLatin1(family))
                  .contains(QString::fromLatin1(face)) )
            GTEST_SKIP() << family << " " << face << " is not installed (fonts-dejavu)";
        Drawing d;
        auto layer = d.layer();
        d.add<Fill>(layer->shapes)->color.set(QColor(20, 20, 160));
        auto text = d.add<TextShape>(layer->shapes);
        text->text.set(QStringLiteral("Kel"));
        // The large size makes a wrong weight, slant or width change many pixels, so the limit on
        // the difference can catch it.
        text->font->set_face(QString::fromLatin1(family), QString::fromLatin1(face), 60);
        text->position.set(QPointF(10, 120));

        auto imported = svg_test::import_svg(save_svg(d.comp));
        ASSERT_TRUE(imported.ok) << imported.messages.join(u'\n').toStdString();
        const std::vector<TextShape*> read_texts = texts_in(imported.comp()->shapes);
        // The text is a single line, so exactly one shape has to come back; the line below indexes
        // it.
        ASSERT_EQ(read_texts.size(), 1u);
        TextShape* read = read_texts[0];
        EXPECT_EQ(read->font->family.get().toStdString(), text->font->family.get().toStdString());
        EXPECT_EQ(read->font->style.get().toStdString(), text->font->style.get().toStdString());

        if ( rsvg.isEmpty() )
            continue;
        const QImage ours = d.comp->render_image(0, QSize(200, 200), Qt::transparent);
        EXPECT_LT(svg_test::image_difference(ours, rsvg_still(d.comp, rsvg)), 1.0);
    }
}

namespace {

/// A closed polygon through the points.
math::bezier::Bezier polygon(std::initializer_list<QPointF> points)
{
    // The order of the points decides which way round the outline runs, and with it whether the
    // non-zero rule sees a hole.
    math::bezier::Bezier bezier;
    for ( QPointF p : points )
        bezier.points().push_back(math::bezier::Point(p));
    bezier.close();
    return bezier;
}

Path* path(Drawing& d, ObjectListProperty<ShapeElement>& list, const math::bezier::Bezier& shape)
{
    auto p = d.add<Path>(list);
    p->shape.set(shape);
    return p;
}

/// A square over most of the page.
math::bezier::Bezier page_square()
{
    // Runs clockwise on the page: right along the top, down, then back to the left. The winding
    // test relies on this when it adds an inner square the other way round.
    return polygon({{10, 10}, {190, 10}, {190, 190}, {10, 190}});
}

/// A layer whose fill paints the shapes added to it after.
Layer* filled_layer(Drawing& d, const QColor& color, Fill::Rule rule)
{
    Layer* layer = d.layer();
    auto fill = d.add<Fill>(layer->shapes);
    fill->color.set(color);
    fill->fill_rule.set(rule);
    return layer;
}

/// How far each reading of the written file is from our drawing of the original, 0 to 1 over
/// white: librsvg's and resvg's pictures of the still at the frame (negative where the peer is
/// not installed) and our own reader's picture of the animated file at the same time.
struct Distances
{
    // The starting values make a missing peer pass and a failed import fail: -1 is below every
    // limit, while 1 is the greatest difference there is.
    double rsvg = -1;
    double resvg = -1;
    double reimported = 1;
};

// The animated file is read back first. Then the document's time is moved to the frame, and the
// still written from it goes to the two peers.
Distances distances(Drawing& d, double frame, const QTemporaryDir& dir, const QString& name)
{
    Distances out;
    // librsvg is asked for a square as wide as the composition, so a drawing measured here has to
    // be as high as it is wide.
    const QSize size(d.comp->width.get(), d.comp->height.get());
    const QImage expected = d.comp->render_image(frame, size, Qt::white);
    const svg_test::Imported back = svg_test::import_svg(save_svg(d.comp));
    if ( back.ok && back.comp() )
        out.reimported = svg_test::difference_over_white(
            back.comp()->render_image(frame / d.comp->fps.get() * back.comp()->fps.get(), size,
                                      Qt::white),
            expected);

    d.document.set_current_time(frame);
    const QString file = dir.filePath(name + QStringLiteral(".svg"));
    QFile still(file);
    if ( !still.open(QIODevice::WriteOnly | QIODevice::Truncate) )
        return out;
    still.write(write_svg(d.comp, io::svg::Still));
    // The peers open the file in processes of their own, so the bytes must have left the buffer by
    // now.
    still.close();
    const QString rsvg = tool("rsvg-convert");
    if ( !rsvg.isEmpty() )
        out.rsvg = svg_test::difference_over_white(
            svg_test::render_with_rsvg(rsvg, size.width(), file,
                                       file + QStringLiteral(".rsvg.png")),
            expected);
    const QImage resvg = svg_test::render_with_resvg(QStringLiteral(KV_BINARY_DIR), file,
                                                     file + QStringLiteral(".resvg.png"));
    // A null picture stands for a peer that is not there, and the distance then stays negative.
    if ( !resvg.isNull() )
        out.resvg = svg_test::difference_over_white(resvg, expected);
    return out;
}

/// The greatest mean difference over white that a reading of a file may have from our drawing.
constexpr double drawn_alike = 0.02;

void expect_drawn_alike(Drawing& d, double frame, const QTemporaryDir& dir, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    const Distances found = distances(d, frame, dir, name);
    // Printed also when all is well, so that a distance creeping up towards the limit can be seen.
    std::cout << name.toStdString() << ": rsvg-convert " << found.rsvg << ", resvg " << found.resvg
              << ", our reader " << found.reimported << '\n';
    // A peer that is not installed has -1 here and passes; our own reader is always measured.
    EXPECT_LE(found.rsvg, drawn_alike);
    EXPECT_LE(found.resvg, drawn_alike);
    EXPECT_LE(found.reimported, drawn_alike);
}

// The builder is a function pointer, so the lambdas in the tables of cases cannot capture
// anything.
struct Built
{
    const char* name;
    void (*build)(Drawing&);
    double frame;
};

} // namespace

// A fill paints all of its shapes as one outline: the holes its rule cuts between them stay
// holes in every reader, ours included.
TEST(SvgExport, OneFillOverSeveralShapesKeepsItsHoles)
{
    const Built cases[] = {
        {"even_odd_paths",
         [](Drawing& d) {
             Layer* layer = filled_layer(d, QColor(20, 160, 80), Fill::EvenOdd);
             path(d, layer->shapes, page_square());
             // Runs the same way round as the page square, so only the even-odd rule makes it a
             // hole. Filled by mistake, its 120 x 120 pixels of green instead of white would give
             // a difference of about 0.24, far above the limit.
             path(d, layer->shapes, polygon({{40, 40}, {160, 40}, {160, 160}, {40, 160}}));
         },
         0},
        {"even_odd_rect_and_ellipse",
         [](Drawing& d) {
             Layer* layer = filled_layer(d, QColor(200, 30, 60), Fill::EvenOdd);
             rect(d, layer->shapes, {100, 100}, {180, 180});
             auto ellipse = d.add<Ellipse>(layer->shapes);
             // The ellipse is 120 across inside a rectangle of 180, both around the same centre.
             // Unlike paths, the two would otherwise be elements of different kinds, which could
             // not share one outline.
             ellipse->position.set(QPointF(100, 100));
             ellipse->size.set(QSizeF(120, 120));
         },
         0},
        // Wound against the outer square, the inner one is a hole under the non-zero rule too.
        {"non_zero_opposite_winding",
         [](Drawing& d) {
             Layer* layer = filled_layer(d, QColor(40, 60, 200), Fill::NonZero);
             path(d, layer->shapes, page_square());
             // This square goes down first, against the page square. Inside it the windings add up
             // to 1 - 1 = 0, which the non-zero rule leaves empty.
             path(d, layer->shapes, polygon({{40, 40}, {40, 160}, {160, 160}, {160, 40}}));
         },
         0},
        // The hole moves: the one outline animates as both shapes do.
        {"even_odd_moving_hole",
         [](Drawing& d) {
             Layer* layer = filled_layer(d, QColor(20, 160, 80), Fill::EvenOdd);
             path(d, layer->shapes, page_square());
             auto hole = rect(d, layer->shapes, {70, 100}, {100, 100});
             // The hole is 100 wide and its centre goes from 70 to 130, so it moves from x 20 to
             // 120 over to 80 to 180 and stays inside the page square all the while.
             hole->position.set_keyframe(0, QPointF(70, 100));
             hole->position.set_keyframe(60, QPointF(130, 100));
         },
         30},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Built& c : cases )
    {
        Drawing d;
        c.build(d);
        // The shapes of the fill are one path element.
        QDomDocument dom;
        // Written as separate elements, the shapes would each be filled alone and the hole would
        // be painted over. The count comes before the pictures because it names that cause
        // directly.
        ASSERT_TRUE(dom.setContent(write_svg(d.comp, io::svg::Still)));
        EXPECT_EQ(dom.elementsByTagName(QStringLiteral("path")).size(), 1) << c.name;
        expect_drawn_alike(d, c.frame, dir, QString::fromLatin1(c.name));
    }
}

// A modifier's output is geometry a path holds: the fill or stroke it paints draws what the
// modifier leaves, also through a group, and an eased trim between its keyframes. A modifier
// below its fill, which paints the modifier's outline, was written at its keyframes only and
// eased from one outline to the other.
TEST(SvgExport, ModifiedOutlinesAreWrittenAsTheyArePainted)
{
    // Being static, this lambda and the next can be used in the cases without a capture, which
    // would stop those from turning into function pointers.
    static const auto star = [](Drawing& d, ObjectListProperty<ShapeElement>& list) {
        auto fill = d.add<Fill>(list);
        fill->color.set(QColor(90, 160, 30));
        auto shape = d.add<PolyStar>(list);
        shape->position.set(QPointF(100, 100));
        shape->outer_radius.set(80);
        shape->inner_radius.set(30);
    };
    // Shared by three cases that look at the first keyframe, inside the ease and at the last
    // keyframe. The trim comes before the stroke, which therefore is given only the part of the
    // outline that is left.
    static const auto trimmed = [](Drawing& d) {
        Layer* layer = d.layer();
        auto trim = d.add<Trim>(layer->shapes);
        trim->start.set(0.1f);
        // The end goes from 0.2 to 0.95 over 50 frames. At frame 17 a straight change would have
        // reached 0.455; the slow start of the ease stays below that, so an ease that got lost
        // shows in the picture.
        trim->end.set_keyframe(0, 0.2f)->set_transition(
            KeyframeTransition(QPointF(0.42, 0), QPointF(0.58, 1)));
        trim->end.set_keyframe(50, 0.95f);
        auto stroke = d.add<Stroke>(layer->shapes);
        stroke->color.set(QColor(30, 30, 30));
        stroke->width.set(12);
        rect(d, layer->shapes, {100, 100}, {150, 110});
    };
    const Built cases[] = {
        {"round_corners",
         [](Drawing& d) {
             Layer* layer = d.layer();
             // The modifier stands before the fill and the star, so the fill paints the star with
             // its corners already rounded.
             d.add<RoundCorners>(layer->shapes)->radius.set(30);
             star(d, layer->shapes);
         },
         0},
        {"offset_path_over_a_group",
         [](Drawing& d) {
             Layer* layer = d.layer();
             d.add<OffsetPath>(layer->shapes)->amount.set(12);
             // The star and its fill lie in a group under the modifier, so the offset has to reach
             // through the group to the outline inside.
             star(d, d.add<Group>(layer->shapes)->shapes);
         },
         0},
        {"inflate",
         [](Drawing& d) {
             Layer* layer = d.layer();
             d.add<InflateDeflate>(layer->shapes)->amount.set(0.6f);
             star(d, layer->shapes);
         },
         0},
        {"offset_eased_below_its_fill",
         [](Drawing& d) {
             Layer* layer = d.layer();
             // Here the fill stands before the modifier, the other way round from the cases above,
             // and paints the outline that the modifier makes.
             d.add<Fill>(layer->shapes)->color.set(QColor(90, 160, 30));
             auto offset = d.add<OffsetPath>(layer->shapes);
             offset->amount.set_keyframe(0, 0.f)->set_transition(
                 KeyframeTransition(QPointF(0.42, 0), QPointF(0.58, 1)));
             // By this frame the outline stands 20 units out from each side of the 60 x 40
             // rectangle. The case is drawn at frame 21, between the keyframes, where outlines
             // taken at the keyframes alone would not do.
             offset->amount.set_keyframe(50, 20.f);
             rect(d, layer->shapes, {100, 100}, {60, 40});
         },
         21},
        {"trim_start", trimmed, 0},
        {"trim_eased", trimmed, 17},
        {"trim_end", trimmed, 50},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Built& c : cases )
    {
        // Each case needs a document of its own, as the builders only ever add to it.
        Drawing d;
        c.build(d);
        expect_drawn_alike(d, c.frame, dir, QString::fromLatin1(c.name));
    }
}

// Repeated copies land where we draw them: moved by the offset, and each placed on its own
// rather than by the transform applied again and again, which turns a rotated step elsewhere.
TEST(SvgExport, RepeaterCopiesKeepTheirOffset)
{
    struct Case
    {
        const char* name;
        float rotation;
        float scale;
        bool offset_animated;
        double frame;
    };
    // The second case turns and shrinks each step, so a transform applied again and again would
    // land elsewhere than copies placed one by one. The third moves the offset and is drawn
    // midway.
    const Case cases[] = {
        {"offset", 0, 1, false, 0},
        {"offset_turning", 25, 0.9f, false, 0},
        {"offset_animated", 0, 1, true, 30},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Case& c : cases )
    {
        Drawing d;
        auto layer = d.layer();
        auto repeater = d.add<Repeater>(layer->shapes);
        repeater->copies.set(4);
        repeater->end_opacity.set(0.4f);
        Transform* step = repeater->get_transform();
        step->position.set(QPointF(45, 0));
        // This is the centre of the rectangle added below, so the copies turn and shrink about
        // their own middle.
        step->anchor_point.set(QPointF(30, 60));
        step->rotation.set(c.rotation);
        step->scale.set(QVector2D(c.scale, c.scale));
        // An offset of one and a half steps puts the copies between the places that whole steps
        // would give, so a rounded or dropped offset shows.
        repeater->offset.set(1.5f);
        if ( c.offset_animated )
        {
            // From here on the keyframes decide, and the fixed offset of 1.5 set above no longer
            // counts.
            repeater->offset.set_keyframe(0, 0.f);
            repeater->offset.set_keyframe(60, 2.f);
        }
        d.add<Fill>(layer->shapes)->color.set(QColor(120, 60, 200));
        rect(d, layer->shapes, {30, 60}, {40, 40});
        expect_drawn_alike(d, c.frame, dir, QString::fromLatin1(c.name));
    }
}

// A text whose fill changes colour plays the change in the file and comes back with it.
TEST(SvgExport, TextColourAnimationRoundTrips)
{
    Drawing d;
    auto layer = d.layer();
    auto fill = d.add<Fill>(layer->shapes);
    fill->color.set_keyframe(0, QColor(200, 20, 20));
    fill->color.set_keyframe(60, QColor(20, 20, 200));
    auto text = d.add<TextShape>(layer->shapes);
    text->text.set(QStringLiteral("Hello\nthere"));
    text->font->family.set(QStringLiteral("DejaVu Sans"));
    text->font->size.set(30);
    text->position.set(QPointF(20, 60));

    const QByteArray svg = save_svg(d.comp);
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(svg));
    const QDomNodeList animations = dom.elementsByTagName(QStringLiteral("animate"));
    bool colour_animated = false;
    // Looks through all the animations for one on the fill, since the file may hold others and
    // their order is not what is tested.
    for ( int i = 0; i < animations.size(); i++ )
        colour_animated |= animations.at(i).toElement().attribute(
                               QStringLiteral("attributeName")) == QLatin1String("fill");
    EXPECT_TRUE(colour_animated) << svg.toStdString();

    const svg_test::Imported back = svg_test::import_svg(svg);
    ASSERT_TRUE(back.ok) << back.messages.join(u'\n').toStdString();
    std::vector<Fill*> fills;
    // A lambda cannot name itself, so the recursion goes through a std::function held by
    // reference.
    std::function<void(ObjectListProperty<ShapeElement>&)> walk =
        [&](ObjectListProperty<ShapeElement>& list) {
            // A first pass finds out whether this list holds a text. The fill stands before the
            // text it paints, so a single pass would meet it too early to know.
            bool has_text = false;
            for ( ShapeElement* shape : list )
                has_text |= qobject_cast<TextShape*>(shape) != nullptr;
            for ( ShapeElement* shape : list )
            {
                // Only fills next to a text are kept; a fill elsewhere in the document would spoil
                // the count checked below.
                if ( auto read = qobject_cast<Fill*>(shape); read && has_text )
                    fills.push_back(read);
                else if ( auto group = qobject_cast<Group*>(shape) )
                    walk(group->shapes);
            }
        };
    walk(back.comp()->shapes);
    ASSERT_EQ(fills.size(), 2u) << "one fill for each line";
    // Turns a frame of the original into the frame of the read document at the same moment in
    // seconds.
    const double ratio = back.comp()->fps.get() / d.comp->fps.get();
    for ( Fill* read : fills )
    {
        EXPECT_GE(read->color.keyframe_count(), 2);
        for ( double frame : {0., 15., 30., 45.} )
        {
            const QColor want = fill->color.get_at(frame);
            const QColor got = read->color.get_at(frame * ratio);
            // Green is 20 in both keyframes, so only red and blue are compared. Together they may
            // be off by 4 of 255 steps, which leaves room for rounding in the file.
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.blue() - want.blue()), 4)
                << frame << ' ' << got.name().toStdString() << " for " << want.name().toStdString();
        }
    }
}

// What the file cannot hold is told once for each kind, naming where it was met first.
TEST(SvgExport, WhatIsLeftOutIsToldOncePerKind)
{
    Drawing d;
    auto layer = d.layer();
    auto gradient = d.document.assets()->add_gradient();
    gradient->name.set(QStringLiteral("Sweep"));
    gradient->type.set(Gradient::Conical);
    // A second conical gradient, which must not add a message of its own. The names differ so that
    // the message shows which of the two was met first.
    auto other = d.document.assets()->add_gradient();
    other->name.set(QStringLiteral("Sweep again"));
    other->type.set(Gradient::Conical);
    d.add<Fill>(layer->shapes)->use.set(gradient);
    auto curve = path(d, layer->shapes, polygon({{20, 20}, {180, 20}, {180, 100}}));
    // Both texts follow the same path, and only "First" may be named in the message.
    for ( const char* name : {"First", "Second"} )
    {
        auto text = d.add<TextShape>(layer->shapes);
        text->name.set(QString::fromLatin1(name));
        text->text.set(QStringLiteral("along"));
        text->path.set(curve);
    }
    auto moving = d.layer();
    moving->name.set(QStringLiteral("Moving"));
    // Turning along the path only matters for a layer that moves, hence the position keyframes
    // below.
    moving->auto_orient.set(true);
    moving->get_transform()->position.set_keyframe(0, QPointF(20, 20));
    moving->get_transform()->position.set_keyframe(60, QPointF(180, 180));

    QStringList messages;
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    auto connection = QObject::connect(
        format, &io::ImportExport::message,
        [&messages](const QString& text, app::log::Severity severity) {
            messages.push_back(QString("IWE"[severity]) + QStringLiteral(": ") + text);
        });
    // The second export has to give the same messages again: what was already told must not be
    // remembered by the format, which is the same object both times.
    for ( int run = 0; run < 2; run++ )
        save_svg(d.comp);
    QObject::disconnect(connection);
    // The whole list is compared as one text, so the order of the messages and their wording count
    // as well as their number.
    const QStringList once{
        QStringLiteral("W: Sweep: a conical gradient is written as a radial one"),
        QStringLiteral("W: First: the text is written on a line, not along its path"),
        QStringLiteral("W: Moving: the turn along the motion path is not written"),
    };
    // Each export tells its own.
    EXPECT_EQ(messages.join(u'\n').toStdString(), (once + once).join(u'\n').toStdString());
}

namespace {

/// A group that counts how often it is asked for its type, as every qobject_cast on it asks.
class CountedGroup : public Group
{
public:
    // All groups of a drawing share the counter, which belongs to the caller. The class declares
    // no Q_OBJECT, so to Qt it stays an ordinary Group.
    CountedGroup(Document* document, long* type_queries)
        : Group(document), type_queries(type_queries)
    {}
    const QMetaObject* metaObject() const override
    {
        // qobject_cast asks an object for its meta object to find out its type, so counting these
        // calls counts the casts. It measures work without a clock, so the speed of the machine
        // does not matter.
        ++*type_queries;
        return Group::metaObject();
    }

private:
    long* type_queries;
};

/// How often the groups of a layer of that many filled rectangles are asked for their type
/// while the drawing is written.
long type_queries_writing(int groups, const std::function<QByteArray(Composition*)>& write)
{
    Drawing d;
    Layer* layer = d.layer();
    long queries = 0;
    for ( int i = 0; i < groups; i++ )
    {
        // Drawing::add makes its shapes from the document alone, and this class needs the counter
        // too, so it is put into the list directly.
        auto group = static_cast<Group*>(
            layer->shapes.insert(std::make_unique<CountedGroup>(&d.document, &queries), -1));
        d.add<Fill>(group->shapes)->color.set(QColor(i % 256, 90, 40));
        rect(d, group->shapes, {double(i % 200), 100}, {4, 3});
    }
    // Building the drawing asks for types as well; from here on only the writing is counted.
    queries = 0;
    EXPECT_FALSE(write(d.comp).isEmpty());
    return queries;
}

} // namespace

// A shape costs the writer the same however many come before it: a fill finds the modifier
// it paints through, if any, without looking again at every group before its own.
TEST(SvgExport, WorkPerShapeDoesNotGrowWithItsSiblings)
{
    // One writer uses the renderer directly and the other saves through the format, so both ways a
    // file is made are held to the same growth.
    const std::pair<const char*, std::function<QByteArray(Composition*)>> writers[] = {
        {"still", [](Composition* comp) { return write_svg(comp, io::svg::Still); }},
        {"saved", save_svg},
    };
    for ( const auto& [name, write] : writers )
    {
        SCOPED_TRACE(name);
        const long few = type_queries_writing(200, write);
        const long many = type_queries_writing(2000, write);
        // A count of zero would mean that the groups were never asked, and the comparison after it
        // would say nothing about the work done.
        EXPECT_GT(few, 0);
        // Ten times the shapes: about ten times the queries, not a hundred times.
        EXPECT_LT(many, 12 * few);
    }
}

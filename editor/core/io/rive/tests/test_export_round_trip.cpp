// Documents exported to Rive files and read again, by this editor and by the Rive web runtime:
// the timeline keeps its rate and length, masks clip as they masked, and what the file cannot
// hold is told once per kind.
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "lottie_fixture.hpp"
#include "rive_peer.hpp"
#include "tests/support/fixtures.hpp"

using namespace kelvane;
using namespace kelvane::io;
using namespace kelvane::io::lottie::test;
using namespace kelvane::io::rive::test;

namespace {

/// Opens path with format into a new document; the messages are left out.
std::unique_ptr<model::Document> open_with(ImportExport& format, const QString& path)
{
    auto document = std::make_unique<model::Document>();
    QFile file(path);
    EXPECT_TRUE(format.open(file, path, document.get(), {})) << path.toStdString();
    return document;
}

/// Saves the document's main composition as a Rive file; returns the warnings.
QStringList export_rive(model::Document* document, const QString& path)
{
    QStringList warnings;
    rive::RiveFormat format;
    QObject::connect(&format, &ImportExport::message, &format,
                     [&](const QString& text, app::log::Severity) { warnings << text; });
    QFile file(path);
    EXPECT_TRUE(format.save(file, path, document->assets()->compositions()->values[0], {}));
    return warnings;
}

model::Composition* main_of(model::Document* document)
{
    return document->assets()->compositions()->values[0];
}

/// A square sliding across a 100 by 100 canvas, as a Lottie file.
QByteArray sliding_square(double rate, int in_point, int out_point)
{
    return QStringLiteral(
               "{\"v\":\"5.7.0\",\"fr\":%1,\"ip\":%2,\"op\":%3,\"w\":100,\"h\":100,\"layers\":[{"
               "\"ty\":4,\"ind\":1,\"ip\":%2,\"op\":%3,\"st\":0,\"ks\":{\"p\":{\"a\":1,\"k\":["
               "{\"t\":%2,\"s\":[20,50],\"o\":{\"x\":[0],\"y\":[0]},\"i\":{\"x\":[1],\"y\":[1]}},"
               "{\"t\":%4,\"s\":[80,50]}]}},\"shapes\":[{\"ty\":\"rc\",\"p\":{\"a\":0,\"k\":[0,0]},"
               "\"s\":{\"a\":0,\"k\":[20,20]},\"r\":{\"a\":0,\"k\":0}},{\"ty\":\"fl\",\"c\":{\"a\":"
               "0,"
               "\"k\":[1,0,0,1]},\"o\":{\"a\":0,\"k\":100}}]}]}")
        .arg(rate)
        .arg(in_point)
        .arg(out_point)
        .arg(out_point - 1)
        .toUtf8();
}

bool have_peer()
{
    return !chromium_path().isEmpty() &&
           QFile::exists(QStringLiteral(KV_BINARY_DIR "/_deps/rive-peer/rive.js"));
}

/**
 * A folder of its own for each test, served from 127.0.0.1, into which the Rive runtime is put
 * when it can draw here (peer tells); a test that ran without it is marked skipped.
 */
class RiveExportRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if ( !have_peer() )
            return;
        copy_runtime(dir);
        peer = !HasFatalFailure();
    }

    void TearDown() override
    {
        if ( !peer && !IsSkipped() )
            GTEST_SKIP()
                << "read back by this editor only: chromium or the Rive runtime is missing";
    }

    QTemporaryDir dir;
    LocalHttpServer server{dir.path()};
    bool peer = false;
};

/// Exports the document to riv in dir without a warning, and checks that it draws as
/// expected shows: by this editor from the file read back, and by the runtime that server
/// serves, when there is one.
void expect_drawn_after_trip(model::Document* document, const QImage& expected, const QDir& dir,
                             const QString& riv, LocalHttpServer* server)
{
    EXPECT_EQ(export_rive(document, dir.filePath(riv)), QStringList{});
    Opened again = open_rive(dir.filePath(riv));
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
    const QImage ours = main_of(again.document.get())->render_image(0, expected.size(), Qt::white);
    const ImageDifference read_back = compare_images(expected, ours);
    std::printf("%s: read back mean %.4f far %.4f\n", qPrintable(riv), read_back.mean,
                read_back.far_pixels);
    EXPECT_LT(read_back.mean, 0.02);
    if ( !server )
        return;
    bool loads = false;
    const QImage shot = runtime_frame(*server, dir, riv, expected.size(), &loads);
    ASSERT_TRUE(loads);
    const ImageDifference drawn = compare_images(expected, shot);
    std::printf("%s: runtime mean %.4f far %.4f\n", qPrintable(riv), drawn.mean, drawn.far_pixels);
    EXPECT_LT(drawn.mean, 0.02);
    if ( ::testing::Test::HasFailure() || qEnvironmentVariableIsSet("KV_KEEP_SHOTS") )
    {
        expected.save(QDir::temp().filePath(QStringLiteral("rive-expected-%1.png").arg(riv)));
        ours.save(QDir::temp().filePath(QStringLiteral("rive-again-%1.png").arg(riv)));
        shot.save(QDir::temp().filePath(QStringLiteral("rive-runtime-%1.png").arg(riv)));
    }
}

} // namespace

// A 30 fps animation of 231 frames plays as long and as fast after the trip as before.
TEST_F(RiveExportRoundTrip, FrameRateAndLengthStay)
{
    struct Case
    {
        const char* name;
        int in_point;
        /// What the runtime reads: fps, duration, work area start and end, and whether it is on.
        const char* runtime;
    };
    const std::vector<Case> cases{
        // The runtime's own "none" for a work area not written.
        {"whole timeline", 0, "30 231 4294967295 4294967295 false"},
        {"timeline starting late", 40, "30 231 40 231 true"},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QString base = QString::fromLatin1(test.name).replace(' ', '_');
        QFile json(dir.filePath(base + ".json"));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(sliding_square(30, test.in_point, 231));
        json.close();
        lottie::LottieFormat lottie;
        auto original = open_with(lottie, json.fileName());
        ASSERT_EQ(main_of(original.get())->fps.get(), 30);

        const QString riv = base + ".riv";
        EXPECT_EQ(export_rive(original.get(), dir.filePath(riv)), QStringList{});
        Opened again = open_rive(dir.filePath(riv));
        ASSERT_TRUE(again.ok);
        EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
        // The main composition and the artboard's own alike.
        for ( model::Composition* comp : again.document->assets()->compositions()->values )
        {
            EXPECT_EQ(comp->fps.get(), 30);
            EXPECT_EQ(comp->animation->first_frame.get(), float(test.in_point));
            EXPECT_EQ(comp->animation->last_frame.get(), 231);
        }
        // The square is where it was halfway through, so it moves as fast as before.
        const float half = float(test.in_point + 231) / 2;
        const QSize size(100, 100);
        const ImageDifference moved =
            compare_images(main_of(original.get())->render_image(half, size, Qt::white),
                           main_of(again.document.get())->render_image(half, size, Qt::white));
        EXPECT_LT(moved.mean, 0.01);

        if ( peer )
        {
            EXPECT_EQ(runtime_timeline(server, dir.path(), riv).toStdString(), test.runtime);
        }
    }
}

// Clip paths and radial gradients of the SVG suite, exported and read again, draw as they drew:
// drawn by this editor from the file read back and by the runtime from the exported file, each
// against this editor's drawing of the SVG file.
TEST_F(RiveExportRoundTrip, SvgFilesDrawAsTheyDid)
{
    if ( !kelvane::test::have_fixtures("svg-suite") )
        GTEST_SKIP() << kelvane::test::fixtures_missing("svg-suite");
    const QDir suite(QString::fromStdString(kelvane::test::fixture_path("svg-suite")));
    for ( const char* name :
          {"masking_clipPath_simple-case.svg", "masking_clipPath_transform-on-clipPath.svg",
           // White at the centre to black at the rim, as a fill and as a stroke.
           "paint-servers_radialGradient_invalid-gradientUnits.svg",
           "painting_stroke_radial-gradient.svg"} )
    {
        SCOPED_TRACE(name);
        svg::SvgFormat svg;
        auto original = open_with(svg, suite.filePath(QString::fromLatin1(name)));
        model::Composition* comp = main_of(original.get());
        const QSize size(comp->width.get(), comp->height.get());
        const QImage expected = comp->render_image(0, size, Qt::white);

        const QString riv = QString::fromLatin1(name).replace(".svg", ".riv");
        expect_drawn_after_trip(original.get(), expected, dir.path(), riv,
                                peer ? &server : nullptr);
    }
}

namespace {

template <class T>
T* add(model::Document* document, model::ObjectListProperty<model::ShapeElement>& list)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(document), -1));
}

model::Rect* add_rect(model::Document* document,
                      model::ObjectListProperty<model::ShapeElement>& list, QPointF centre,
                      QSizeF size)
{
    auto rect = add<model::Rect>(document, list);
    rect->position.set(centre);
    rect->size.set(size);
    return rect;
}

/// An empty layer lasting the 60 frames of a new square composition.
model::Layer* layer_in_composition(model::Document* document, int size)
{
    model::Composition* comp = document->assets()->add_comp_no_undo();
    comp->width.set(size);
    comp->height.set(size);
    comp->animation->last_frame.set(60);
    auto layer = add<model::Layer>(document, comp->shapes);
    layer->animation->last_frame.set(60);
    return layer;
}

/// A layer with a filled square, in a 100 by 100 composition.
model::Layer* square_layer(model::Document* document)
{
    model::Layer* layer = layer_in_composition(document, 100);
    add<model::Fill>(document, layer->shapes);
    add_rect(document, layer->shapes, {50, 50}, {40, 40});
    return layer;
}

model::Fill* add_fill(model::Document* document,
                      model::ObjectListProperty<model::ShapeElement>& list, const QColor& color)
{
    auto fill = add<model::Fill>(document, list);
    fill->color.set(color);
    return fill;
}

/// A gradient from red through yellow to blue of the given kind, from start to end.
model::Gradient* add_gradient(model::Document* document, model::Gradient::GradientType type,
                              QPointF start, QPointF end)
{
    model::Assets* assets = document->assets();
    auto colors = assets->gradient_colors()->values.insert(
        std::make_unique<model::GradientColors>(document), -1);
    colors->colors.set(
        QGradientStops{{0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0)}, {1, QColor(0, 0, 255)}});
    auto gradient =
        assets->gradients()->values.insert(std::make_unique<model::Gradient>(document), -1);
    gradient->colors.set(colors);
    gradient->type.set(type);
    gradient->start_point.set(start);
    gradient->end_point.set(end);
    gradient->highlight.set(start);
    return gradient;
}

} // namespace

// A paint paints the outlines after it in its list: paints of one list that paint different
// outlines each paint theirs, drawn by this editor after the trip and by the runtime.
TEST_F(RiveExportRoundTrip, PaintsPaintTheOutlinesAfterThem)
{
    struct Case
    {
        const char* name;
        std::function<void(model::Document*, model::Layer*)> build;
    };
    const std::vector<Case> cases{
        {"a fill over two outlines and another over the second",
         [](model::Document* document, model::Layer* layer) {
             add_fill(document, layer->shapes, QColor(200, 40, 40));
             add_rect(document, layer->shapes, {100, 100}, {120, 80});
             add_fill(document, layer->shapes, QColor(40, 200, 40));
             add_rect(document, layer->shapes, {100, 100}, {180, 40});
         }},
        {"a stroke between two outlines, and a fill after both that paints nothing",
         [](model::Document* document, model::Layer* layer) {
             add_fill(document, layer->shapes, QColor(40, 40, 200));
             add_rect(document, layer->shapes, {60, 100}, {60, 60});
             auto stroke = add<model::Stroke>(document, layer->shapes);
             stroke->color.set(QColor(0, 0, 0));
             stroke->width.set(8);
             add_rect(document, layer->shapes, {140, 100}, {60, 60});
             add_fill(document, layer->shapes, QColor(200, 40, 40));
         }},
        {"a radial gradient that spreads from its centre",
         [](model::Document* document, model::Layer* layer) {
             add_fill(document, layer->shapes, {})
                 ->use.set(add_gradient(document, model::Gradient::Radial, {100, 100}, {180, 100}));
             add_rect(document, layer->shapes, {100, 100}, {180, 160});
         }},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        model::Document document;
        test.build(&document, layer_in_composition(&document, 200));
        const QSize size(200, 200);
        const QImage expected = main_of(&document)->render_image(0, size, Qt::white);

        const QString riv = QString::fromLatin1(test.name).replace(' ', '_') + ".riv";
        expect_drawn_after_trip(&document, expected, dir.path(), riv, peer ? &server : nullptr);
    }
}

// Whatever a file leaves out is told once per kind, however often it occurs.
TEST(RiveExportLeftOut, IsToldOncePerKind)
{
    const auto radial_gradient = [](model::Document* document, QPointF centre, QPointF focal) {
        auto gradient = add_gradient(document, model::Gradient::Radial, centre, {90, 50});
        gradient->highlight.set(focal);
        return gradient;
    };
    const QString focal_left_out = QStringLiteral(
        "Radial gradient focal points are not exported to Rive; the gradients spread from "
        "their centres");
    struct Case
    {
        const char* name;
        std::function<void(model::Document*, model::Layer*)> build;
        QStringList warnings;
    };
    const std::vector<Case> cases{
        {"two texts and two repeaters, in the layer and in a group",
         [](model::Document* document, model::Layer* layer) {
             auto group = add<model::Group>(document, layer->shapes);
             for ( auto* list : {&layer->shapes, &group->shapes} )
             {
                 add<model::TextShape>(document, *list)->text.set(QStringLiteral("Hi"));
                 add<model::Repeater>(document, *list);
             }
         },
         {QStringLiteral("Text is not exported to Rive"),
          QStringLiteral("Repeater is not exported to Rive")}},
        {"two inverted masks and two half transparent ones",
         [](model::Document* document, model::Layer* layer) {
             for ( bool inverted : {true, true, false, false} )
             {
                 auto masked = add<model::Layer>(document, layer->shapes);
                 masked->animation->last_frame.set(60);
                 masked->mask->mask.set(model::MaskSettings::Alpha);
                 masked->mask->inverted.set(inverted);
                 add<model::Fill>(document, add<model::Group>(document, masked->shapes)->shapes)
                     ->opacity.set(0.5);
                 add<model::Group>(document, masked->shapes);
             }
         },
         {QStringLiteral(
              "Inverted masks are not exported to Rive; what they mask is drawn unmasked"),
          QStringLiteral(
              "Masks are exported to Rive as clips: what they cover partly shows wholly")}},
        {"two of each kind of timing and parenting",
         [](model::Document* document, model::Layer* layer) {
             model::Composition* comp = document->assets()->compositions()->values[0];
             for ( int i = 0; i < 2; i++ )
             {
                 auto child = add<model::Layer>(document, comp->shapes);
                 child->parent.set(layer);
                 child->animation->first_frame.set(10);
                 child->animation->last_frame.set(60);
                 child->opacity.set_keyframe(0, 0)->set_transition(
                     model::KeyframeTransition(QPointF(0.4, 0), QPointF(0.6, 1)));
                 child->opacity.set_keyframe(30, 1);
                 auto shown = add<model::PreCompLayer>(document, comp->shapes);
                 shown->composition.set(comp);
                 shown->timing->stretch.set(2);
             }
         },
         {QStringLiteral("Parent layers are not exported to Rive; layers move on their own"),
          QStringLiteral("Layer time ranges are not exported to Rive; layers show throughout"),
          QStringLiteral(
              "Keyframe easing is not exported to Rive; values change evenly between keyframes"),
          QStringLiteral("Pre-composition start times and stretches are not exported to Rive")}},
        {"two strokes mitred past four times their width and one cut at four",
         [](model::Document* document, model::Layer* layer) {
             for ( float limit : {12.f, 1.5f, 4.f} )
             {
                 auto stroke = add<model::Stroke>(document, layer->shapes);
                 stroke->join.set(model::Stroke::MiterJoin);
                 stroke->miter_limit.set(limit);
             }
             add<model::Stroke>(document, layer->shapes)->miter_limit.set(12);
         },
         {QStringLiteral("Miter limits are not exported to Rive; miter joins are cut at four "
                         "times the stroke width")}},
        {"two conical gradients",
         [](model::Document* document, model::Layer* layer) {
             for ( int i = 0; i < 2; i++ )
                 add_fill(document, layer->shapes, {})
                     ->use.set(
                         add_gradient(document, model::Gradient::Conical, {50, 50}, {90, 50}));
         },
         {QStringLiteral(
             "Conical gradients are not exported to Rive; they are written as linear ones")}},
        {"two radial gradients whose focal points leave the centre",
         [&](model::Document* document, model::Layer* layer) {
             for ( int i = 0; i < 2; i++ )
                 add_fill(document, layer->shapes, {})
                     ->use.set(radial_gradient(document, {50, 50}, {40, 40}));
         },
         {focal_left_out}},
        {"a radial gradient whose centre moves off its focal point",
         [&](model::Document* document, model::Layer* layer) {
             auto gradient = radial_gradient(document, {50, 50}, {50, 50});
             gradient->start_point.set_keyframe(0, QPointF(50, 50));
             gradient->start_point.set_keyframe(30, QPointF(60, 50));
             add_fill(document, layer->shapes, {})->use.set(gradient);
         },
         {focal_left_out}},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        QTemporaryDir dir;
        model::Document document;
        test.build(&document, square_layer(&document));
        QStringList warnings = export_rive(&document, dir.filePath("out.riv"));
        warnings.sort();
        QStringList expected = test.warnings;
        expected.sort();
        EXPECT_EQ(warnings.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

// Files made with the Rive editor, from the shared fixtures: each is read to its end, each
// artboard becomes a composition of its size, and the first frame agrees with the Rive web
// runtime's canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/io/rive/rive_serializer.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "lottie_fixture.hpp"
#include "rive_peer.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/png_bytes.hpp"

using namespace kelvane;
using namespace kelvane::io;
using namespace kelvane::io::lottie::test;
using namespace kelvane::io::rive::test;

namespace {

QString fixture_dir()
{
    return QString::fromStdString(kelvane::test::fixture_path("rive"));
}

struct FileFacts
{
    const char* file;
    /// Every artboard's width and height, in file order, as its record gives them.
    std::vector<QSizeF> artboards;
};

/// Sizes as the artboard records hold them.
const std::vector<FileFacts> facts{
    {"clipping_and_draw_order.riv", {{786, 786}, {176, 176}}},
    {"coffee_cup.riv", {{200, 600}, {286.98046875, 500}}},
    {"coin_demo.riv", {{1920, 1080}}},
    {"follow_path_shapes.riv", {{500, 500}}},
    {"image_fit_alignment_3.riv", {{600, 800}}},
    {"juice.riv", {{1080, 1080}}},
    {"rocket.riv", {{600, 600}}},
    {"travel_icons.riv",
     {{390.81640625, 164},
      {128, 128},
      {128, 128},
      {65, 78},
      {128, 128},
      {128, 128},
      {128, 128},
      {14.669677734375, 33.55743408203125},
      {128, 128},
      {128, 128}}},
    {"trim_path.riv", {{500, 500}, {1114, 1277}}},
};

} // namespace

TEST(RiveRealFiles, ReadToTheEnd)
{
    if ( !QDir(fixture_dir()).exists() )
        GTEST_SKIP() << kelvane::test::fixtures_missing("rive");
    for ( const FileFacts& file : facts )
    {
        SCOPED_TRACE(file.file);
        const QString path = QDir(fixture_dir()).filePath(QString::fromLatin1(file.file));
        Opened opened = open_rive(path);
        std::printf("%s: %d warnings: %s\n", file.file, int(opened.warnings.size()),
                    qPrintable(opened.warnings.join("; ")));
        ASSERT_TRUE(opened.ok);
        EXPECT_TRUE(opened.errors.isEmpty()) << opened.errors.join('\n').toStdString();

        QFile bytes(path);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        rive::RiveFormat format;
        EXPECT_FALSE(
            format.to_json(bytes.readAll()).object()["header"].toObject().contains("stopped"));

        // The main composition first, then one per artboard at its own size.
        const auto& comps = opened.document->assets()->compositions()->values;
        ASSERT_EQ(comps.size(), int(file.artboards.size()) + 1);
        for ( std::size_t i = 0; i < file.artboards.size(); i++ )
        {
            EXPECT_EQ(comps[int(i) + 1]->width.get(), int(std::lround(file.artboards[i].width())));
            EXPECT_EQ(comps[int(i) + 1]->height.get(),
                      int(std::lround(file.artboards[i].height())));
            EXPECT_GT(comps[int(i) + 1]->animation->last_frame.get(), 0);
        }
        EXPECT_EQ(comps[0]->width.get(), comps[1]->width.get());
        EXPECT_EQ(comps[0]->height.get(), comps[1]->height.get());
        EXPECT_EQ(comps[0]->shapes.size(), 1);

        // Exported and read again, the first frame stays the same.
        QBuffer saved;
        saved.open(QIODevice::WriteOnly);
        ASSERT_TRUE(format.save(saved, QStringLiteral("again.riv"), comps[0], {}));
        saved.close();
        Opened again;
        ASSERT_TRUE(format.open(saved, QStringLiteral("again.riv"), again.document.get(), {}));
        const QSize size(comps[0]->width.get(), comps[0]->height.get());
        const QImage before = comps[0]->render_image(0, size, Qt::white);
        const QImage after =
            again.document->assets()->compositions()->values[0]->render_image(0, size, Qt::white);
        ImageDifference diff = compare_images(before, after);
        std::printf("%s: again mean %.4f far %.4f\n", file.file, diff.mean, diff.far_pixels);
        EXPECT_LT(diff.mean, 0.01);
    }
}

// Frame 0 of each file's first artboard, drawn by the Rive web runtime in headless Chromium
// (the file served from 127.0.0.1, not playing, so the canvas holds the artboard as it
// starts) and by our renderer from the imported main composition, both over white.
TEST(RiveRealFiles, FirstFrameAgreesWithTheRuntime)
{
    if ( !QDir(fixture_dir()).exists() )
        GTEST_SKIP() << kelvane::test::fixtures_missing("rive");
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(copy_runtime(dir));
    LocalHttpServer server(dir.path());

    enum Peer
    {
        Draws,
        /// The runtime is older than the file and refuses it: compared by structure only.
        Refuses,
        /// The runtime loads the file but leaves the canvas empty until it plays (the first
        /// artboard shows only nested artboards): compared by structure only.
        Empty,
    };
    struct Expectation
    {
        const char* file;
        Peer peer;
        /// Mean channel difference and share of far pixels allowed, a little above what was
        /// measured; the known differences are named.
        double mean;
        double far;
    };
    const std::vector<Expectation> expected{
        {"clipping_and_draw_order.riv", Refuses, 0, 0},
        // Clipping is not imported.
        {"coffee_cup.riv", Draws, 0.015, 0.015},
        // A radial glow that the runtime clips is drawn whole.
        {"coin_demo.riv", Draws, 0.03, 0.065},
        {"follow_path_shapes.riv", Draws, 0.01, 0.01},
        {"image_fit_alignment_3.riv", Refuses, 0, 0},
        // Bones and skins are not imported: the glass and the legs keep their rest shape.
        {"juice.riv", Draws, 0.03, 0.07},
        {"rocket.riv", Draws, 0.01, 0.01},
        {"travel_icons.riv", Empty, 0, 0},
        // Trim paths are not imported: the strokes are drawn whole.
        {"trim_path.riv", Draws, 0.01, 0.01},
    };
    QStringList again;
    for ( const Expectation& e : expected )
    {
        SCOPED_TRACE(e.file);
        const QString name = QString::fromLatin1(e.file);
        ASSERT_TRUE(QFile::copy(QDir(fixture_dir()).filePath(name), dir.filePath(name)));
        Opened opened = open_rive(dir.filePath(name));
        ASSERT_TRUE(opened.ok);
        model::Composition* main = opened.document->assets()->compositions()->values[0];
        const QSize size(main->width.get(), main->height.get());

        bool loads = false;
        QImage shot = runtime_frame(server, dir.path(), name, size, &loads);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(loads, e.peer != Refuses);
        if ( !loads )
        {
            std::printf("%s: the runtime does not load it\n", e.file);
            continue;
        }
        QImage ours = main->render_image(0, size, Qt::white);
        // Ours is never blank: every artboard here draws something.
        EXPECT_LT(ours.convertToFormat(QImage::Format_RGB32)
                      .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .pixel(0, 0),
                  QColor(Qt::white).rgb());
        bool blank = true;
        for ( int y = 0; y < shot.height() && blank; y += 2 )
            for ( int x = 0; x < shot.width() && blank; x += 2 )
                blank = QColor(shot.pixel(x, y)) == QColor(Qt::white);
        EXPECT_EQ(blank, e.peer == Empty);
        if ( blank )
        {
            std::printf("%s: the runtime draws nothing before it plays\n", e.file);
            continue;
        }
        ImageDifference diff = compare_images(shot, ours);
        std::printf("%s %dx%d: mean %.4f far %.4f\n", e.file, size.width(), size.height(),
                    diff.mean, diff.far_pixels);
        EXPECT_LT(diff.mean, e.mean);
        EXPECT_LT(diff.far_pixels, e.far);
        // Our export of the import, for the runtime to load below.
        QFile exported(dir.filePath("again_" + name));
        ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
        rive::RiveFormat writer;
        ASSERT_TRUE(writer.save(exported, exported.fileName(), main, {}));
        exported.close();
        again.push_back("again_" + name);
        if ( HasFailure() || qEnvironmentVariableIsSet("KV_KEEP_SHOTS") )
        {
            shot.save(QDir::temp().filePath(QStringLiteral("rive-runtime-%1.png").arg(name)));
            ours.save(QDir::temp().filePath(QStringLiteral("rive-ours-%1.png").arg(name)));
        }
    }

    // Every export loads in the runtime: one page, one canvas and one mark per file, and a
    // last mark for any script error.
    QString canvases, players;
    for ( int i = 0; i < again.size(); i++ )
    {
        canvases +=
            QStringLiteral("<canvas id='c%1' width='32' height='32' style='left: %2px'></canvas>"
                           "<div id='m%1' class='mark' style='left: %2px'></div>\n")
                .arg(i)
                .arg(i * 40);
        players += QStringLiteral("new rive.Rive({src: '%1', canvas: "
                                  "document.getElementById('c%2'), autoplay: true,\n"
                                  "    onLoad: function() { mark('m%2', '#00ff00'); }, "
                                  "onLoadError: function() { mark('m%2', '#ff0000'); }});\n")
                       .arg(server.url(again[i]))
                       .arg(i);
    }
    const QString page =
        QStringLiteral(
            "<html><head><script src='%1'></script><script>rive.RuntimeLoader.setWasmUrl('%2');\n"
            "function mark(id, colour) { document.getElementById(id).style.background = colour; }\n"
            "window.onerror = function() { mark('error', '#ff0000'); };</script>\n"
            "<style>body { margin: 0; } canvas, div { position: absolute; top: 0; } .mark, #error "
            "{ top: 40px; width: 12px; height: 12px; }</style>"
            "</head><body>%3<div id='error' style='left: "
            "%4px'></div><script>\n%5</script></body></html>\n")
            .arg(server.url("rive.js"), server.url("rive.wasm"), canvases)
            .arg(again.size() * 40)
            .arg(players);
    QFile file(dir.filePath("exports.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page.toUtf8());
    file.close();
    const QImage shot =
        chromium_screenshot(server.url("exports.html"), QSize(int(again.size()) * 40 + 40, 80));
    ASSERT_FALSE(shot.isNull());
    for ( int i = 0; i < again.size(); i++ )
        EXPECT_EQ(QColor(shot.pixel(i * 40 + 6, 46)), QColor(Qt::green)) << again[i].toStdString();
    EXPECT_EQ(QColor(shot.pixel(int(again.size()) * 40 + 6, 46)), QColor(Qt::white))
        << "a script error";
}

namespace {

/// One record of a hand-made file: a type and its values.
struct Record
{
    rive::TypeId type;
    std::vector<std::pair<QString, QVariant>> values;
};

/// A whole Rive file of the given records after the header and an empty property table.
QByteArray rive_file(const std::vector<Record>& records)
{
    rive::TypeSystem types;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rive::RiveSerializer serializer(&buffer);
    serializer.write_header(7, 0, 0);
    serializer.write_property_table({});
    for ( const Record& record : records )
    {
        rive::Object object(types.get_type(record.type));
        for ( const auto& [name, value] : record.values )
            object.properties[object.type->property(name)] = value;
        serializer.write_object(object);
    }
    return buffer.data();
}

QVariant id(unsigned long long value)
{
    return QVariant::fromValue(value);
}

} // namespace

// Small files made here, each of one rule the runtime follows, drawn by the runtime and by us.
TEST(RiveRealFiles, HandMadeFilesAgreeWithTheRuntime)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(copy_runtime(dir));
    LocalHttpServer server(dir.path());

    using rive::TypeId;
    const Record board{TypeId::Artboard, {{"name", "A"}, {"width", 200.0}, {"height", 200.0}}};
    const Record animation{
        TypeId::LinearAnimation,
        {{"name", "A"}, {"fps", id(60)}, {"duration", id(60)}, {"loopValue", id(1)}}};
    struct Case
    {
        const char* name;
        std::vector<Record> records;
    };
    const std::vector<Case> cases{
        // A colour keyed once shows that colour for the whole animation, not the colour the
        // paint holds outside it.
        {"single colour keyframe",
         {{TypeId::Backboard, {}},
          board,
          {TypeId::Shape, {{"parentId", id(0)}, {"x", 100.0}, {"y", 100.0}}},
          {TypeId::Rectangle, {{"parentId", id(1)}, {"width", 120.0}, {"height", 120.0}}},
          {TypeId::Fill, {{"parentId", id(1)}}},
          {TypeId::SolidColor, {{"parentId", id(3)}, {"colorValue", QColor(255, 0, 0)}}},
          animation,
          {TypeId::KeyedObject, {{"objectId", id(4)}}},
          {TypeId::KeyedProperty, {{"propertyKey", id(37)}}},
          {TypeId::KeyFrameColor,
           {{"frame", id(0)}, {"interpolationType", id(1)}, {"value", QColor(0, 128, 0)}}}}},
        // An image is placed by its centre.
        {"image by its centre",
         {{TypeId::Backboard, {}},
          {TypeId::ImageAsset,
           {{"name", "pic"}, {"assetId", id(0)}, {"width", 80.0}, {"height", 40.0}}},
          {TypeId::FileAssetContents,
           {{"bytes", kelvane::test::png_bytes(QColor(0, 0, 255), 80, 40)}}},
          board,
          {TypeId::Image, {{"parentId", id(0)}, {"assetId", id(0)}, {"x", 100.0}, {"y", 100.0}}},
          // The runtime refuses an artboard without an animation.
          animation}},
    };
    for ( const Case& test : cases )
    {
        SCOPED_TRACE(test.name);
        const QString name = QString::fromLatin1(test.name).replace(' ', '_') + ".riv";
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rive_file(test.records));
        file.close();
        Opened opened = open_rive(dir.filePath(name));
        ASSERT_TRUE(opened.ok);
        EXPECT_TRUE(opened.warnings.isEmpty()) << opened.warnings.join('\n').toStdString();
        model::Composition* main = opened.document->assets()->compositions()->values[0];
        const QSize size(main->width.get(), main->height.get());
        ASSERT_EQ(size, QSize(200, 200));

        bool loads = false;
        // Playing, so the picture is drawn again once the runtime has decoded the image.
        const QImage shot = runtime_frame(server, dir.path(), name, size, &loads, true);
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(loads);
        const QImage ours = main->render_image(0, size, Qt::white);
        const ImageDifference diff = compare_images(shot, ours);
        std::printf("%s: mean %.4f far %.4f\n", test.name, diff.mean, diff.far_pixels);
        EXPECT_LT(diff.mean, 0.01);
        EXPECT_LT(diff.far_pixels, 0.01);
        if ( HasFailure() || qEnvironmentVariableIsSet("KV_KEEP_SHOTS") )
        {
            shot.save(QDir::temp().filePath(QStringLiteral("rive-runtime-%1.png").arg(name)));
            ours.save(QDir::temp().filePath(QStringLiteral("rive-ours-%1.png").arg(name)));
        }
    }
}

namespace {

/// How many records of a file derive from each of the given type keys, as its dump tells.
std::map<int, int> records_deriving(const QByteArray& bytes, const std::vector<int>& keys)
{
    rive::RiveFormat format;
    std::map<int, int> counts;
    for ( const QJsonValue record : format.to_json(bytes).object()["detail"].toArray() )
        for ( const QJsonValue type : record.toObject()["class"].toArray() )
            if ( std::find(keys.begin(), keys.end(), type.toObject()["id"].toInt()) != keys.end() )
                counts[type.toObject()["id"].toInt()]++;
    return counts;
}

} // namespace

// Each kind of record the import leaves out, or draws only as its base type, is told once in
// a file that holds any, however many it holds; a file without any is told nothing of it.
// The real files and a made one with two solos.
TEST(RiveRealFiles, LeftOutIsToldOncePerKind)
{
    if ( !QDir(fixture_dir()).exists() )
        GTEST_SKIP() << kelvane::test::fixtures_missing("rive");
    struct Kind
    {
        int type;
        const char* warning;
    };
    const std::vector<Kind> kinds{
        {81, "IK constraints are not imported; the bones keep their own rotations"},
        {87, "Translation constraints are not imported; the shapes keep their own places"},
        {88, "Scale constraints are not imported; the shapes keep their own scale"},
        {89, "Rotation constraints are not imported; the shapes keep their own rotations"},
        {165, "Follow path constraints are not imported; the shapes keep their own places"},
        {147, "Solos are not imported; all their children are drawn"},
        {148, "Joysticks are not imported; the animations they drive are left out"},
        {533, "Feathering is not imported; the edges are drawn sharp"},
        {559, "Artboard lists are not imported"},
        {446, "Data binding is not imported; bound values keep those the file gives them"},
        {49, "Draw order rules are not imported; the shapes are drawn in the order of the file"},
        {98, "Time remapping of nested artboards is not imported; they play at their own pace"},
        {409, "Layouts are not imported; their contents keep the places the file gives them"},
        {40, "Bones, skins and meshes are not imported; the shapes keep their rest pose"},
        {43, "Bones, skins and meshes are not imported; the shapes keep their rest pose"},
        {47, "Trim paths are not imported; the paths are drawn whole"},
    };
    std::vector<int> keys;
    for ( const Kind& kind : kinds )
        keys.push_back(kind.type);

    QTemporaryDir dir;
    using rive::TypeId;
    // Two solos; a path whose point moves, from a keyframe that holds (Rive's default).
    const Record solo{TypeId(147), {{"parentId", id(0)}}};
    const Record square{TypeId::Rectangle,
                        {{"parentId", id(1)}, {"width", 20.0}, {"height", 20.0}}};
    const Record point_x{TypeId::KeyFrameDouble, {{"frame", id(0)}, {"value", 0.0}}};
    QFile made(dir.filePath("two_solos.riv"));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write(rive_file({{TypeId::Backboard, {}},
                          {TypeId::Artboard, {{"width", 100.0}, {"height", 100.0}}},
                          solo,
                          square,
                          square,
                          solo,
                          {TypeId::PointsPath, {{"parentId", id(0)}}},
                          {TypeId::StraightVertex, {{"parentId", id(5)}}},
                          {TypeId::LinearAnimation, {{"fps", id(60)}, {"duration", id(60)}}},
                          {TypeId::KeyedObject, {{"objectId", id(6)}}},
                          {TypeId::KeyedProperty, {{"propertyKey", id(24)}}},
                          point_x,
                          {TypeId::KeyFrameDouble, {{"frame", id(30)}, {"value", 50.0}}}}));
    made.close();
    // What is told by keyframes rather than by types.
    const QStringList keyed{
        "Keyframe easing is not imported; values change evenly between keyframes",
        "Path point animation is not imported; the paths keep their first shape"};
    // What is told by the values records hold rather than by their types, file by file.
    const QString rounded =
        QStringLiteral("Rounded path corners are not imported; the corners are sharp");
    const QString corners = QStringLiteral("Rectangles with corners of different radii are not "
                                           "imported as such; every corner takes their mean");
    const QString kept_width = QStringLiteral("Strokes that keep their width when scaled are not "
                                              "imported; they scale with their shapes");
    const std::map<QString, QStringList> valued{
        {QStringLiteral("coin_demo.riv"), {rounded}},
        {QStringLiteral("follow_path_shapes.riv"), {corners}},
        {QStringLiteral("juice.riv"), {rounded}},
        {QStringLiteral("rocket.riv"), {rounded}},
        {QStringLiteral("travel_icons.riv"), {rounded, kept_width}},
    };
    QStringList paths{made.fileName()};
    for ( const FileFacts& file : facts )
        paths.push_back(QDir(fixture_dir()).filePath(QString::fromLatin1(file.file)));

    std::set<int> met;
    for ( const QString& path : paths )
    {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::map<int, int> held = records_deriving(file.readAll(), keys);
        const bool made_here = path == made.fileName();
        QStringList expected = made_here ? keyed : QStringList{};
        for ( const Kind& kind : kinds )
            if ( held.count(kind.type) && !expected.contains(QString::fromLatin1(kind.warning)) )
                expected.push_back(QString::fromLatin1(kind.warning));
        for ( const auto& [type, count] : held )
        {
            std::printf("%s: %d of type %d\n", qPrintable(QFileInfo(path).fileName()), count, type);
            met.insert(type);
        }

        // Clipping shapes are told only where they cannot become masks, by their own tests;
        // of the real files' keyframes, only the made file's are counted here.
        Opened opened = open_rive(path);
        ASSERT_TRUE(opened.ok);
        QStringList told, told_by_value;
        for ( const QString& warning : opened.warnings )
            if ( warning == rounded || warning == corners || warning == kept_width )
                told_by_value.push_back(warning);
            else if ( warning.contains(QLatin1String("not imported")) &&
                      !warning.startsWith(QLatin1String("Clipping")) &&
                      (made_here || !keyed.contains(warning)) )
                told.push_back(warning);
        told.sort();
        expected.sort();
        EXPECT_EQ(told.join('\n').toStdString(), expected.join('\n').toStdString());
        const auto by_value = valued.find(QFileInfo(path).fileName());
        EXPECT_EQ(told_by_value, by_value == valued.end() ? QStringList{} : by_value->second);
    }
    // Every kind of constraint above and the solo are met in some file.
    for ( int type : {81, 87, 88, 89, 165, 147} )
        EXPECT_TRUE(met.count(type)) << type;
}

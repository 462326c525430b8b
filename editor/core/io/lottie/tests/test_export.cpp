/*
 * Checks what the exporter writes for small scenes: key order, layer structure, keyframe forms,
 * assets, messages and the exact JSON text. The LottieExport tests build a scene in the fixture's
 * document, convert it with to_json and walk down the resulting CBOR tree, whose maps keep the
 * order in which keys were added. Tests about messages connect to the format first, because the
 * messages arrive during the conversion. The parent test goes the other way round: it imports JSON
 * text, exports it again and checks the links between layers.
 */
#include <set>

#include <gtest/gtest.h>

#include <QCborArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGradientStops>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/lottie_exporter_state.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie;
using namespace kelvane::io::lottie::test;

namespace {

// Lists the keys in stored order. QCborMap keeps insertion order where QJsonObject sorts its keys,
// so order can be tested on the CBOR tree but not after a trip through QJsonDocument.
QStringList keys(const QCborMap& map)
{
    QStringList list;
    for ( auto it = map.begin(); it != map.end(); ++it )
        list.push_back(it.key().toString());
    return list;
}

// A value that is not a map becomes an empty one, so a wrong structure shows up as a failed
// expectation further on and not as a crash.
QCborMap object(const QCborValue& value)
{
    return value.toMap();
}

// GoogleTest makes a new fixture object for each test, so scene changes and signal connections do
// not leak from one test into the next. The format is declared after the document and is therefore
// destroyed before it.
class LottieExport : public ::testing::Test
{
protected:
    // Converts the scene as it stands at the moment of the call. Tests rely on this when they
    // change a property and call it again; a map taken earlier does not follow the change.
    QCborMap to_json(bool strip = false, bool strip_raster = false,
                     const QVariantMap& settings = {})
    {
        return format.to_json(s.comp, strip, strip_raster, settings);
    }
    QCborArray layers(const QCborMap& json) { return json[QLatin1String("layers")].toArray(); }

    SceneDocument s;
    LottieFormat format;
};

TEST_F(LottieExport, EmptyCompositionKeysInOrder)
{
    EXPECT_EQ(keys(to_json()), QStringList({"v", "ip", "op", "nm", "mn", "fr", "w", "h", "assets",
                                            "layers", "meta"}));
    // Stripping drops the names "nm" and "mn" and the "meta" block, and leaves the order of the
    // remaining keys alone.
    EXPECT_EQ(keys(to_json(true)),
              QStringList({"v", "ip", "op", "fr", "w", "h", "assets", "layers"}));
    QCborMap json = to_json();
    EXPECT_EQ(json[QLatin1String("v")].toString(), "5.7.1");
    EXPECT_EQ(json[QLatin1String("op")].toDouble(), 60);
    EXPECT_EQ(json[QLatin1String("fr")].toDouble(), 30);
}

TEST_F(LottieExport, HiddenNodes)
{
    // Two of the three layers must vanish whether or not the output is stripped: one is invisible,
    // the other visible but excluded from rendering.
    auto hidden = s.add_layer(s.comp->shapes);
    hidden->visible.set(false);
    auto not_rendered = s.add_layer(s.comp->shapes);
    not_rendered->render.set(false);
    auto layer = s.add_layer(s.comp->shapes);
    // The hidden fill is inside a layer that is written, so its fate depends on strip: kept and
    // marked "hd", or left out.
    s.add<model::Fill>(layer->shapes)->visible.set(false);
    s.add<model::Rect>(layer->shapes);

    for ( bool strip : {false, true} )
    {
        QCborArray list = layers(to_json(strip));
        ASSERT_EQ(list.size(), 1) << strip;
        QCborArray shapes = object(list[0])[QLatin1String("shapes")].toArray();
        // Shapes are written in reverse, so the rectangle added last is at 0 and the hidden fill
        // at 1. The size is asserted first because the lookup of shapes[1] depends on it.
        ASSERT_EQ(shapes.size(), strip ? 1 : 2);
        if ( !strip )
        {
            EXPECT_TRUE(object(shapes[1])[QLatin1String("hd")].toBool());
        }
    }
}

// The model holds fill, rectangle, ellipse, and the file must hold "el", "rc", "fl". The reversal
// matters because a Lottie fill paints the shapes listed before it. The group's transform is no
// child shape in the model, but is appended as the item "tr".
TEST_F(LottieExport, GroupItemsReversedWithTransformLast)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto group = s.add<model::Group>(layer->shapes);
    s.add<model::Fill>(group->shapes);
    s.add<model::Rect>(group->shapes);
    s.add<model::Ellipse>(group->shapes);
    QCborArray items =
        object(
            object(layers(to_json())[0])[QLatin1String("shapes")].toArray()[0])[QLatin1String("it")]
            .toArray();
    QStringList types;
    for ( const QCborValue& item : items )
        types.push_back(object(item)[QLatin1String("ty")].toString());
    EXPECT_EQ(types, QStringList({"el", "rc", "fl", "tr"}));
}

// A Lottie shape layer cannot contain layers, so the outer layer turns into a null layer (type 3)
// and its children become separate layers that point back to it through "parent". The loose
// rectangle needs a shape layer of its own, which makes three entries: the null, the nested layer
// and the wrapped rectangle.
TEST_F(LottieExport, LayerWithLayerChildrenBecomesNullLayer)
{
    auto outer = s.add_layer(s.comp->shapes);
    s.add<model::Rect>(outer->shapes);
    s.add_layer(outer->shapes);
    QCborArray list = layers(to_json());
    ASSERT_EQ(list.size(), 3);
    QCborMap top = object(list[0]);
    EXPECT_EQ(top[QLatin1String("ty")].toInteger(), 3);
    EXPECT_FALSE(top.contains(QLatin1String("shapes")));
    for ( int i : {1, 2} )
        EXPECT_EQ(object(list[i])[QLatin1String("parent")].toInteger(),
                  top[QLatin1String("ind")].toInteger());
    // The rectangle was added before the nested layer, so the reversed order puts its wrapper
    // last.
    EXPECT_EQ(object(list[2])[QLatin1String("ty")].toInteger(), 4);
}

// The first child, the ellipse, acts as the mask. A Lottie matte applies to the layer after it, so
// the ellipse is written once for each of the two masked siblings. The list is: null layer, matte,
// star, matte, rectangle.
TEST_F(LottieExport, MaskBecomesMatteCopiesBeforeEachSibling)
{
    auto layer = s.add_layer(s.comp->shapes);
    layer->mask->mask.set(model::MaskSettings::Alpha);
    s.add<model::Ellipse>(layer->shapes);
    s.add<model::Rect>(layer->shapes);
    s.add<model::PolyStar>(layer->shapes);
    QCborArray list = layers(to_json());
    ASSERT_EQ(list.size(), 5);
    auto at = [&](int i) { return object(list[i]); };
    EXPECT_EQ(at(0)[QLatin1String("ty")].toInteger(), 3);
    // "td" marks a layer as a matte source and "tt" marks the layer that uses it; the value 1 of
    // "tt" is an alpha matte, matching the mask setting above.
    EXPECT_EQ(at(1)[QLatin1String("td")].toInteger(), 1);
    EXPECT_EQ(at(3)[QLatin1String("td")].toInteger(), 1);
    // Each copy has an index of its own (rlottie draws nothing of a file where two share one).
    std::set<qint64> indices;
    for ( int i = 0; i < 5; i++ )
        indices.insert(at(i)[QLatin1String("ind")].toInteger());
    EXPECT_EQ(indices.size(), 5u);
    EXPECT_EQ(at(2)[QLatin1String("tt")].toInteger(), 1);
    EXPECT_EQ(at(4)[QLatin1String("tt")].toInteger(), 1);
    // The star was added after the rectangle, so it comes out first here as well.
    EXPECT_EQ(object(at(2)[QLatin1String("shapes")].toArray()[0])[QLatin1String("ty")].toString(),
              "sr");
    EXPECT_EQ(object(at(4)[QLatin1String("shapes")].toArray()[0])[QLatin1String("ty")].toString(),
              "rc");
    EXPECT_EQ(keys(at(2)).last(), "tt");
}

TEST_F(LottieExport, PolygonHasNoInnerKeys)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto star = s.add<model::PolyStar>(layer->shapes);
    QCborMap shape = object(object(layers(to_json())[0])[QLatin1String("shapes")].toArray()[0]);
    // Tests for absence use contains, since the subscript of a non-const QCborMap inserts a
    // missing key and would change the map being examined.
    EXPECT_TRUE(shape.contains(QLatin1String("ir")));
    star->type.set(model::PolyStar::Polygon);
    // The shape read before is a copy of the old state, so the scene has to be converted again
    // after the type changes.
    shape = object(object(layers(to_json())[0])[QLatin1String("shapes")].toArray()[0]);
    EXPECT_FALSE(shape.contains(QLatin1String("ir")));
    EXPECT_FALSE(shape.contains(QLatin1String("is")));
    EXPECT_EQ(shape[QLatin1String("sy")].toInteger(), 2);
}

TEST_F(LottieExport, ImagesAndRasterStripping)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The directory and the picture in it are deleted when this object goes out of scope, so the
    // exports below must run while it lives.
    QTemporaryDir dir;
    const QString file = dir.filePath("red.png");
    ASSERT_TRUE(picture.save(file));
    auto bitmap =
        s.document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&s.document));
    bitmap->filename.set(file);
    auto image = s.add<model::Image>(s.comp->shapes);
    image->image.set(bitmap);

    QCborMap json = to_json();
    QCborMap asset = object(json[QLatin1String("assets")].toArray()[0]);
    // "e" is 0 for an image linked by path and 1 for one whose data is in the file. In the
    // embedded case further down, "p" carries the whole data URL and "u" must be empty, as the two
    // are joined.
    EXPECT_EQ(asset[QLatin1String("e")].toInteger(), 0);
    EXPECT_EQ(asset[QLatin1String("p")].toString(), "red.png");
    // Players join "u" and "p" as they stand.
    EXPECT_EQ(asset[QLatin1String("u")].toString() + asset[QLatin1String("p")].toString(),
              QFileInfo(file).absoluteFilePath());
    QCborMap layer = object(layers(json)[0]);
    EXPECT_EQ(layer[QLatin1String("ty")].toInteger(), 2);
    EXPECT_EQ(layer[QLatin1String("refId")].toString(), asset[QLatin1String("id")].toString());

    asset =
        object(to_json(false, false, {{"auto_embed", true}})[QLatin1String("assets")].toArray()[0]);
    EXPECT_EQ(asset[QLatin1String("e")].toInteger(), 1);
    EXPECT_EQ(asset[QLatin1String("u")].toString(), "");
    EXPECT_TRUE(asset[QLatin1String("p")].toString().startsWith("data:image/png;base64,"));
    // Embedding concerns the written file alone: the bitmap in the document must still be a linked
    // one after the export.
    EXPECT_FALSE(bitmap->embedded());

    // With rasters stripped the layer itself stays in the list, but loses its type and its
    // reference, which would otherwise name an asset that is no longer written.
    json = to_json(false, true);
    EXPECT_TRUE(json[QLatin1String("assets")].toArray().isEmpty());
    layer = object(layers(json)[0]);
    EXPECT_FALSE(layer.contains(QLatin1String("ty")));
    EXPECT_FALSE(layer.contains(QLatin1String("refId")));
}

TEST_F(LottieExport, AnImageLinkedByAddressKeepsItsAddress)
{
    // Not fetched yet, as after opening a drawing that names it.
    auto bitmap =
        s.document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&s.document));
    bitmap->url.set("http://127.0.0.1:9/art/far.png");
    auto image = s.add<model::Image>(s.comp->shapes);
    image->image.set(bitmap);

    // The address is cut after its last slash: "u" keeps everything up to and including "/art/",
    // "p" gets "far.png", and joining them gives the address back.
    QCborMap asset = object(to_json()[QLatin1String("assets")].toArray()[0]);
    EXPECT_EQ(asset[QLatin1String("e")].toInteger(), 0);
    EXPECT_EQ(asset[QLatin1String("u")].toString(), "http://127.0.0.1:9/art/");
    EXPECT_EQ(asset[QLatin1String("p")].toString(), "far.png");
}

TEST_F(LottieExport, KeyframeForms)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto rect = s.add<model::Rect>(layer->shapes);
    // The first handle is written as "o" and the second as "i", so the "x" of "o" must come out as
    // 0.3 below.
    rect->rounded.set_keyframe(0, 0.f)->set_transition(
        model::KeyframeTransition(QPointF(0.3, 0.1), QPointF(0.6, 0.9)));
    rect->rounded.set_keyframe(30, 100.f);
    // The last argument makes this a hold keyframe, which jumps to the next value. It is written
    // with "h" set to 1 and without the easing handles "o" and "i".
    rect->position.set_keyframe(0, QPointF(0, 0))
        ->set_transition(model::KeyframeTransition({0, 0}, {1, 1}, true));
    rect->position.set_keyframe(10, QPointF(10, 0));
    rect->position.set_keyframe(20, QPointF(20, 5));
    layer->transform->scale.set(QVector2D(1, 1.5));

    // The old form differs by the end value "e" in keyframes that have a successor; everything
    // else checked in this loop must be the same in both forms.
    for ( bool legacy : {false, true} )
    {
        QCborMap json = object(layers(to_json(false, false, {{"old_kf", legacy}}))[0]);
        QCborMap shape = object(json[QLatin1String("shapes")].toArray()[0]);
        QCborMap rounded = object(shape[QLatin1String("r")]);
        EXPECT_EQ(rounded[QLatin1String("a")].toInteger(), 1);
        QCborArray kfs = rounded[QLatin1String("k")].toArray();
        ASSERT_EQ(kfs.size(), 2);
        EXPECT_EQ(keys(object(kfs[0])), legacy ? QStringList({"t", "s", "h", "o", "i", "e"})
                                               : QStringList({"t", "s", "h", "o", "i"}));
        // The last keyframe has no segment after it, so it carries a time and a value and no
        // easing, in the old form too.
        EXPECT_EQ(keys(object(kfs[1])), QStringList({"t", "s"}));
        EXPECT_EQ(object(kfs[0])[QLatin1String("s")].toArray(), QCborArray{0.0});
        EXPECT_EQ(object(object(kfs[0])[QLatin1String("o")])[QLatin1String("x")].toArray(),
                  QCborArray{0.3});

        QCborArray positions = object(shape[QLatin1String("p")])[QLatin1String("k")].toArray();
        ASSERT_EQ(positions.size(), 3);
        // Positions also carry the tangents of the motion path, "to" and "ti". In the old form "e"
        // stands between the two.
        EXPECT_EQ(keys(object(positions[0])), legacy ? QStringList({"t", "s", "h", "to", "e", "ti"})
                                                     : QStringList({"t", "s", "h", "to", "ti"}));
        EXPECT_EQ(object(positions[0])[QLatin1String("h")].toInteger(), 1);
        EXPECT_TRUE(object(positions[1]).contains(QLatin1String("ti")));
        EXPECT_EQ(keys(object(positions[2])), QStringList({"t", "s"}));

        // Scale is a factor in the model and a percentage in Lottie: (1, 1.5) becomes [100, 150].
        EXPECT_EQ(object(object(json[QLatin1String("ks")])[QLatin1String("s")])[QLatin1String("k")]
                      .toArray(),
                  QCborArray({100.0, 150.0}));
    }
}

TEST_F(LottieExport, StaticValuesAreNotWrapped)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto rect = s.add<model::Rect>(layer->shapes);
    // A lone keyframe has nothing to move towards, so the property must be written like a fixed
    // one: "k" is the plain number 3 and not a list of keyframes.
    rect->rounded.set_keyframe(5, 3.f);
    auto path = s.add<model::Path>(layer->shapes);
    math::bezier::Bezier bezier;
    bezier.add_point({1, 2}, {-1, 0}, {1, 0});
    path->shape.set(bezier);
    QCborArray shapes = object(layers(to_json())[0])[QLatin1String("shapes")].toArray();
    // The path was added last and is therefore shapes[0], which leaves the rectangle at 1.
    EXPECT_EQ(object(object(shapes[1])[QLatin1String("r")])[QLatin1String("k")].toDouble(), 3);
    QCborMap ks = object(object(object(shapes[0])[QLatin1String("ks")])[QLatin1String("k")]);
    EXPECT_EQ(keys(ks), QStringList({"c", "v", "i", "o"}));
    // Tangents are written relative to their point: for the point (1, 2) the incoming one stays
    // [-1, 0] and does not become [0, 2].
    EXPECT_EQ(ks[QLatin1String("i")].toArray()[0].toArray(), QCborArray({-1.0, 0.0}));
}

// The exported colour has three channels, so its alpha has to go into the opacity: 128 / 255 is
// about 0.502, times 0.5 gives 0.251, written as 25.1 percent.
TEST_F(LottieExport, StylerOpacityJoinsColourAlpha)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto fill = s.add<model::Fill>(layer->shapes);
    fill->color.set(QColor(255, 0, 0, 128));
    fill->opacity.set(0.5f);
    QCborMap json = object(object(layers(to_json())[0])[QLatin1String("shapes")].toArray()[0]);
    EXPECT_EQ(keys(json), QStringList({"ty", "nm", "mn", "o", "r", "c"}));
    EXPECT_NEAR(object(json[QLatin1String("o")])[QLatin1String("k")].toDouble(), 25.1, 0.01);
    EXPECT_EQ(object(json[QLatin1String("c")])[QLatin1String("k")].toArray(),
              QCborArray({1.0, 0.0, 0.0}));
    EXPECT_EQ(json[QLatin1String("r")].toInteger(), 1);
}

TEST_F(LottieExport, GradientAlphaPairs)
{
    using detail::LottieExporterState;
    // The state is created directly because value conversion can be tested on a bare variant,
    // without a shape that uses the gradient.
    LottieExporterState state(&format, s.comp, false, false, {});
    QGradientStops opaque{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}};
    // A stop takes four numbers, its offset and three colour channels, so two stops make 8. Two
    // pairs of offset and alpha add 4 more, which gives 12.
    EXPECT_EQ(state.value_from_variant(QVariant::fromValue(opaque)).toArray().size(), 12);
    QGradientStops clear{{0, QColor(255, 0, 0, 0)}, {1, QColor(0, 0, 255, 0)}};
    EXPECT_EQ(state.value_from_variant(QVariant::fromValue(clear)).toArray().size(), 8);
}

TEST_F(LottieExport, MessagesAboutShapesOutOfPlace)
{
    QStringList messages;
    QObject::connect(&format, &io::ImportExport::message,
                     [&messages](const QString& text, app::log::Severity severity) {
                         // The severity is used as an index into the letters, so the prefixes
                         // depend on the numeric order of the enumeration.
                         messages.push_back(QString("IWE"[severity]) + QStringLiteral(": ") + text);
                     });
    auto layer = s.add_layer(s.comp->shapes);
    auto group = s.add<model::Group>(layer->shapes);
    s.add<model::Image>(group->shapes);
    s.add<model::PreCompLayer>(group->shapes);
    s.add_layer(group->shapes);
    s.add<model::Group>(group->shapes)->auto_orient.set(true);
    // The conversion must come before the messages are compared, as it is what sends them.
    QCborArray items =
        object(
            object(layers(to_json())[0])[QLatin1String("shapes")].toArray()[0])[QLatin1String("it")]
            .toArray();
    // The image and the composition layer are dropped with a warning. The nested layer and the
    // group are kept with a notice, and with the group's transform they make three items.
    EXPECT_EQ(items.size(), 3);
    // The messages come in the order in which the children were added, although the items are
    // written in reverse.
    EXPECT_EQ(messages,
              QStringList({
                  "W: Images cannot be grouped with other shapes, they must be inside a layer",
                  "W: Composition layers cannot be grouped with other shapes, they must be inside "
                  "a layer",
                  "I: Lottie only supports layers in the top level",
                  "I: Lottie only supports auto-orient layers in the top level",
              }));
}

TEST_F(LottieExport, PrecompositionAssets)
{
    auto inner = s.document.assets()->add_comp_no_undo();
    // The inner composition ends at frame 20 and the exported one at 60, so the "op" checked below
    // shows which of the two ranges was used.
    inner->animation->last_frame.set(20);
    s.add<model::Rect>(inner->shapes);
    auto shown = s.add<model::PreCompLayer>(s.comp->shapes);
    shown->composition.set(inner);
    shown->timing->start_time.set(5);
    shown->timing->stretch.set(2);

    QCborMap json = to_json();
    QCborMap asset = object(json[QLatin1String("assets")].toArray()[0]);
    // The asset's id is the uuid of the composition, and the layer's "refId" has to repeat it for
    // a player to find the asset.
    EXPECT_EQ(asset[QLatin1String("id")].toString(), inner->uuid.get().toString());
    // A shape at the top of another composition takes the exported composition's range.
    QCborMap wrapped = object(asset[QLatin1String("layers")].toArray()[0]);
    EXPECT_EQ(wrapped[QLatin1String("op")].toDouble(), 60);
    QCborMap layer = object(layers(json)[0]);
    EXPECT_EQ(keys(layer), QStringList({"ty", "ddd", "nm", "mn", "ip", "op", "ind", "st", "sr",
                                        "ks", "refId", "w", "h"}));
    EXPECT_EQ(layer[QLatin1String("refId")].toString(), asset[QLatin1String("id")].toString());
    // Start time and stretch are passed on unchanged as "st" and "sr".
    EXPECT_EQ(layer[QLatin1String("st")].toDouble(), 5);
    EXPECT_EQ(layer[QLatin1String("sr")].toDouble(), 2);
    // Layer indices are not reused between the main composition and an asset, although each has a
    // layer list of its own.
    EXPECT_NE(layer[QLatin1String("ind")], wrapped[QLatin1String("ind")]);
}

// Every layer a layer names as parent is written in the same list: a parent left out
// leaves its children where no player can place them.
TEST(LottieExportParents, EveryParentIsWritten)
{
    // This transform shifts by 20 pixels, while the next one leaves its layer where it is.
    const QByteArray transform =
        R"("ks":{"o":{"k":100},"r":{"k":0},"p":{"k":[20,0,0]},"a":{"k":[0,0,0]},"s":{"k":[100,100,100]}})";
    const QByteArray still =
        R"("ks":{"o":{"k":100},"r":{"k":0},"p":{"k":[0,0,0]},"a":{"k":[0,0,0]},"s":{"k":[100,100,100]}})";
    const QByteArray square =
        R"("shapes":[{"ty":"rc","p":{"k":[50,50]},"s":{"k":[50,50]},"r":{"k":0}},{"ty":"fl","c":{"k":[1,0,0,1]},"o":{"k":100},"r":1}])";
    // Builds one shape layer around the same red square. The commas on both sides of the keys are
    // added here, so the argument must be a non-empty list of members without a comma at either
    // end.
    const auto layer = [&](const QByteArray& keys, const QByteArray& placed) {
        return R"({"ty":4,"ip":0,"op":10,"st":0,"sr":1,)" + keys + "," + placed + "," + square +
               "}";
    };
    const auto file = [](const QByteArray& layers, const QByteArray& assets) {
        return R"({"v":"5.7.1","fr":30,"ip":0,"op":10,"w":100,"h":100,"assets":)" + assets +
               R"(,"layers":)" + layers + "}";
    };
    const QByteArray red_asset = R"({"id":"red","layers":[)" + layer(R"("ind":1)", still) + "]}";
    // A matte, the pre-composition it mattes, and a layer parented to that pre-composition.
    const QByteArray matted =
        "[" + layer(R"("ind":4,"td":1)", still) +
        R"(,{"ty":0,"ind":5,"refId":"red","w":100,"h":100,"ip":0,"op":10,"st":0,"sr":1,"tt":1,)" +
        still + "}," + layer(R"("ind":6,"parent":5)", transform) + "]";
    struct Case
    {
        const char* what;
        QByteArray json;
    };
    // The cases give a parent different reasons to go missing: it is hidden, it is matted, or it
    // is matted and has a parent itself. The last case repeats the matted pre-composition one
    // level down, so that the layers of assets are covered too.
    const std::vector<Case> cases{
        {"hidden parent",
         file("[" + layer(R"("ind":2,"parent":1)", transform) +
                  R"(,{"ty":3,"ind":1,"hd":true,"ip":0,"op":10,"st":0,"sr":1,)" + transform + "}]",
              "[]")},
        {"child of a matted pre-composition", file(matted, "[" + red_asset + "]")},
        // The matted layer follows its parent through groups, drawn as shapes of another.
        {"child of a matted layer with a parent of its own",
         file("[" + layer(R"("ind":4,"td":1)", still) + "," +
                  layer(R"("ind":5,"tt":1,"parent":7)", still) + "," +
                  layer(R"("ind":6,"parent":5)", still) +
                  R"(,{"ty":3,"ind":7,"ip":0,"op":10,"st":0,"sr":1,)" + transform + "}]",
              "[]")},
        {"the same inside a pre-composition",
         file(R"([{"ty":0,"ind":1,"refId":"outer","w":100,"h":100,"ip":0,"op":10,"st":0,"sr":1,)" +
                  still + "}]",
              "[" + red_asset + R"(,{"id":"outer","layers":)" + matted + "}]")},
    };
    // Indices are collected in a pass of their own because a parent may come after its child, as
    // in the hidden parent case, where layer 2 precedes its parent 1.
    const auto expect_parents_written = [](const QJsonArray& layers) {
        std::set<int> indices;
        for ( const QJsonValue& written : layers )
            indices.insert(written[QLatin1String("ind")].toInt());
        for ( const QJsonValue& written : layers )
        {
            // A missing key would read as 0 and look like a link to layer 0, so layers without a
            // parent have to be skipped.
            if ( written.toObject().contains(QLatin1String("parent")) )
            {
                EXPECT_TRUE(indices.count(written[QLatin1String("parent")].toInt()))
                    << "parent " << written[QLatin1String("parent")].toInt();
            }
        }
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.what);
        // The document owns the composition that main_comp returns, so it is kept in a variable
        // until the export is done.
        auto document = import_lottie(c.json);
        const QJsonObject exported =
            QJsonDocument::fromJson(export_lottie(main_comp(document.get()))).object();
        expect_parents_written(exported[QLatin1String("layers")].toArray());
        // A parent index refers to a layer in the same list, so every asset is checked against its
        // own indices and not against those of the main composition.
        for ( const QJsonValue& asset : exported[QLatin1String("assets")].toArray() )
            expect_parents_written(asset[QLatin1String("layers")].toArray());
    }
}

TEST_F(LottieExport, TextIsWrittenAsPaths)
{
    auto layer = s.add_layer(s.comp->shapes);
    auto text = s.add<model::TextShape>(layer->shapes);
    text->text.set(QStringLiteral("Hi"));
    text->font->family.set(QStringLiteral("DejaVu Sans"));
    // Compact text has no space after the colon, which the search below depends on. Searching the
    // text finds the outline at whatever depth it is nested.
    const QByteArray json = cbor_write_json(to_json(), true);
    EXPECT_TRUE(json.contains("\"ty\":\"sh\"")) << json.toStdString();
    EXPECT_FALSE(json.contains("\"fonts\""));
}

// A text along a path is written as its outline there; where the path or the offset along it
// moves, the movement is lost and told once, however many texts follow it.
TEST_F(LottieExport, TextAlongAMovingPathIsToldOnce)
{
    QStringList messages;
    QObject::connect(&format, &io::ImportExport::message,
                     [&messages](const QString& text, app::log::Severity) {
                         messages.push_back(text);
                     });
    auto layer = s.add_layer(s.comp->shapes);
    auto still = s.add<model::Path>(layer->shapes);
    auto moving = s.add<model::Path>(layer->shapes);
    math::bezier::Bezier line;
    line.add_point({0, 50});
    line.add_point({200, 50});
    still->shape.set(line);
    // The line is reused for both keyframes: it has two points at frame 0 and gains a third before
    // frame 30, so the two shapes differ and the path counts as moving.
    moving->shape.set_keyframe(0, line);
    line.add_point({200, 150});
    moving->shape.set_keyframe(30, line);
    // One text on the still path must cause no message, and two on the moving path must cause one
    // between them.
    for ( model::Path* followed : {still, moving, moving} )
    {
        auto text = s.add<model::TextShape>(layer->shapes);
        text->text.set(QStringLiteral("Hi"));
        text->path.set(followed);
    }
    to_json();
    EXPECT_EQ(messages, QStringList({"Text along a path is written as it lies at the current "
                                     "frame: its movement along the path is lost"}));
}

TEST(LottieFormats, AreRegistered)
{
    auto& registry = io::IoRegistry::instance();
    auto lottie = registry.from_slug("lottie");
    // Asserted and not merely expected, because the pointer is dereferenced on the next line.
    ASSERT_TRUE(qobject_cast<LottieFormat*>(lottie));
    EXPECT_EQ(lottie->name(), "Lottie Animation");
    // Import and export of .json must find the very same object as the slug, so pointers are
    // compared and not names.
    EXPECT_EQ(registry.from_filename("a.json", io::ImportExport::Import), lottie);
    EXPECT_EQ(registry.from_filename("a.json", io::ImportExport::Export), lottie);
    auto tgs = registry.from_filename("sticker.tgs", io::ImportExport::Export);
    ASSERT_TRUE(tgs);
    EXPECT_EQ(tgs->slug(), "tgs");
    // A format without options returns null here, so callers have to check before they read the
    // settings, as is done for the other format below.
    EXPECT_FALSE(tgs->save_settings(nullptr));
    EXPECT_EQ(registry.from_slug("lottie_html"), nullptr);
    auto settings = lottie->save_settings(nullptr);
    ASSERT_TRUE(settings);
    QStringList slugs;
    for ( const auto& setting : settings->settings() )
        slugs.push_back(setting.slug);
    // The order is part of the expectation, not just the set of slugs.
    EXPECT_EQ(slugs, QStringList({"pretty", "strip", "auto_embed", "old_kf"}));
}

// The golden files hold the exact text of both layouts, so that a change to the key order,
// the number format or the layer structure shows up as a diff.
TEST_F(LottieExport, GoldenFiles)
{
    // The golden files belong to the first scene in the list. Changing that scene, or putting
    // another before it, makes them out of date.
    scenes()[0].build(s);
    int n = 0;
    // New nodes get fresh uuids, which would make the text differ from run to run. The nodes are
    // numbered parent first, then children in order: the composition ends in 000000000001, its
    // first child in 000000000002. A std::function is used because the lambda calls itself.
    std::function<void(model::DocumentNode*)> fix_uuids = [&](model::DocumentNode* node) {
        node->uuid.set(
            QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(++n, 12, 10, QChar('0'))));
        for ( int i = 0; i < node->docnode_child_count(); i++ )
            fix_uuids(node->docnode_child(i));
    };
    fix_uuids(s.comp);

    for ( bool pretty : {false, true} )
    {
        QCborMap json = to_json();
        QCborMap meta = json[QLatin1String("meta")].toMap();
        // The generator entry is replaced by a fixed word so that the golden text does not depend
        // on what the exporter writes there. The map is a copy and must be stored back; assigning
        // to existing keys keeps their positions.
        meta[QLatin1String("g")] = QStringLiteral("generator");
        json[QLatin1String("meta")] = meta;
        QByteArray text = cbor_write_json(json, !pretty);
        QFile golden(
            QStringLiteral(KV_TEST_DATA_DIR "/shapes_%1.json").arg(pretty ? "pretty" : "compact"));
        // With this variable set, the test rewrites both files and compares nothing, so it has to
        // be run again without the variable to check anything.
        if ( qEnvironmentVariableIsSet("KV_UPDATE_GOLDEN") )
        {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(text);
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
        // Compared as std::string so that GoogleTest can print the differing text when the two do
        // not match.
        EXPECT_EQ(text.toStdString(), golden.readAll().toStdString());
    }
}

} // namespace

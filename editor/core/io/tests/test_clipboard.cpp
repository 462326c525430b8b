/*
 * Tests copying and pasting nodes through the native and the plain JSON clipboard serializers. A
 * copy is a JSON array that holds the outside nodes the selection refers to, followed by the
 * selection itself. Pasting builds a separate document: pasted shapes go into its main
 * composition, assets into its asset lists, and references are bound to the pasted objects. Most
 * tests start from the fixture's rich composition and compare nodes by uuid or by pointer. Bad
 * input is checked through the log lines it leaves.
 */
#include "native_fixture.hpp"

#include <QMimeData>

#include "editor/core/io/tests/log_capture.hpp"
#include "editor/core/io/mime/json_mime.hpp"
#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/network_downloader.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

using namespace kelvane;
using namespace kelvane::io::test;
using io::kelvane::KelvaneMime;

namespace {

class Clipboard : public NativeFixture
{
protected:
    // Lists the class name of each top-level element in order; nested nodes are not visited.
    static QStringList types(const QJsonArray& array)
    {
        QStringList out;
        for ( const auto& element : array )
            out.push_back(element.toObject()["__type__"].toString());
        return out;
    }

    static QStringList uuids(const QJsonArray& array)
    {
        QStringList out;
        for ( const auto& element : array )
            out.push_back(element.toObject()["uuid"].toString());
        return out;
    }

    KelvaneMime native;
    io::mime::JsonMime json_mime;
};

} // namespace

TEST_F(Clipboard, SerializerIdentities)
{
    EXPECT_EQ(native.slug(), "kelvane");
    EXPECT_EQ(native.name(), "Kelvane Animation");
    EXPECT_EQ(native.mime_types(), QStringList{"application/vnd.kelvane.deru+json"});
    EXPECT_TRUE(native.can_deserialize());
    EXPECT_EQ(json_mime.slug(), "json");
    EXPECT_EQ(json_mime.mime_types(), (QStringList{"application/json", "text/plain"}));
    EXPECT_FALSE(json_mime.can_deserialize());
    // An empty selection is still a valid JSON array. The indented form may contain white space,
    // so it is compared after parsing.
    EXPECT_EQ(native.serialize({}), "[]");
    EXPECT_EQ(QJsonDocument::fromJson(json_mime.serialize({})).array(), QJsonArray());
}

TEST_F(Clipboard, DependenciesComeFirstInDescendingUuidOrder)
{
    build_rich_composition();
    // The child layer's parent is not followed; the nodes its values reference outside the
    // copy are carried, while one inside the copied layer is not copied a second time.
    QJsonArray array = KelvaneMime::serialize_json({child_layer}).array();
    // The rectangle, which lies in the other layer and is the target of values, and then the child
    // layer. The values node is the target of the later one but is already inside the copied
    // layer.
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(types(array).last(), "Layer");
    EXPECT_EQ(array.last().toObject()["uuid"],
              child_layer->uuid.get().toString(QUuid::WithoutBraces));
    EXPECT_EQ(uuids(array).first(), rect->uuid.get().toString(QUuid::WithoutBraces));
    EXPECT_FALSE(uuids(array).contains(layer->uuid.get().toString(QUuid::WithoutBraces)));
    EXPECT_FALSE(uuids(array).contains(values->uuid.get().toString(QUuid::WithoutBraces)));

    // The later values alone carry the values they reference, and those carry the rectangle:
    // dependencies come first, in descending uuid order.
    auto later = qobject_cast<model::test::IoValues*>(child_layer->shapes[1]);
    ASSERT_NE(later, nullptr);
    QJsonArray chain = KelvaneMime::serialize_json({later}).array();
    // The later node refers to values and values refers to the rectangle, so references are
    // followed through carried nodes too.
    ASSERT_EQ(chain.size(), 3);
    QStringList deps = uuids(chain).mid(0, 2);
    QStringList sorted = deps;
    // The uuids are random, so the expected order has to be computed on each run. The texts sort
    // as the uuids do because they have a fixed width and the same letter case.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(deps, sorted);
    QStringList expected_deps{rect->uuid.get().toString(QUuid::WithoutBraces),
                              values->uuid.get().toString(QUuid::WithoutBraces)};
    std::sort(expected_deps.begin(), expected_deps.end(), std::greater<>());
    EXPECT_EQ(deps, expected_deps);

    // A copied node referenced by another copied node appears once, in its place.
    QJsonArray both = KelvaneMime::serialize_json({values, rect}).array();
    // The selection keeps its own order. If the rectangle were also treated as a dependency, it
    // would come first or appear twice.
    EXPECT_EQ(types(both), (QStringList{"IoValues", "Rect"}));

    // Compact native bytes, indented JSON text, the same array.
    QMimeData mime;
    // The two serializers use different mime types, so both can write into the same data without
    // replacing each other's entry.
    native.to_mime_data(mime, {child_layer});
    json_mime.to_mime_data(mime, {child_layer});
    QByteArray compact = mime.data("application/vnd.kelvane.deru+json");
    EXPECT_FALSE(compact.contains('\n'));
    EXPECT_EQ(mime.data("application/json"), mime.data("text/plain"));
    // Array elements are indented by four spaces.
    EXPECT_TRUE(mime.data("text/plain").contains("\n    {"));
    EXPECT_EQ(QJsonDocument::fromJson(compact),
              QJsonDocument::fromJson(mime.data("application/json")));
}

TEST_F(Clipboard, PasteGivesTheSameNodes)
{
    build_rich_composition();
    QMimeData mime;
    native.to_mime_data(mime, {layer, child_layer});
    // An unrelated format next to the native one must not disturb the paste.
    mime.setData("image/png", "not read by the native serializer");

    // This serializer only writes, so it gives an empty result.
    EXPECT_TRUE(json_mime.from_mime_data(mime).empty());
    io::mime::DeserializedData data = native.from_mime_data(mime);
    ASSERT_FALSE(data.empty());
    // Nodes referenced from inside the copied layers are inside them too: nothing else comes.
    ASSERT_EQ(data.main->shapes.size(), 2);
    auto pasted_layer = qobject_cast<model::Layer*>(data.main->shapes[0]);
    auto pasted_child = qobject_cast<model::Layer*>(data.main->shapes[1]);
    ASSERT_TRUE(pasted_layer && pasted_child);
    // The casts to Object select the overload that returns the JSON of a single object. Equal JSON
    // means that the properties and the nested shapes survived the round trip.
    EXPECT_EQ(KelvaneFormat::to_json(static_cast<model::Object*>(pasted_layer)),
              KelvaneFormat::to_json(static_cast<model::Object*>(layer)));
    // References among the pasted nodes are bound to the pasted objects.
    EXPECT_EQ(pasted_child->parent.get(), pasted_layer);
    auto pasted_values = static_cast<model::test::IoValues*>(
        static_cast<model::Group*>(pasted_child->shapes[0])->shapes[0]);
    ASSERT_NE(pasted_values->target.get(), nullptr);
    EXPECT_EQ(pasted_values->target.get()->uuid.get(), rect->uuid.get());
    // The uuid alone would not tell the pasted rectangle from the original, since both have the
    // same one. The pointer and the document show that the reference leads to the copy, which is
    // the first shape of the pasted layer.
    EXPECT_EQ(pasted_values->target.get(), pasted_layer->shapes[0]);
    EXPECT_EQ(pasted_values->target.get()->document(), data.document.get());
    EXPECT_EQ(pasted_values->document(), data.document.get());

    // Moving the data keeps the pasted nodes alive.
    io::mime::DeserializedData moved = std::move(data);
    // The source gives up its document when moved from, while main in the new holder still points
    // to a live composition.
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(moved.main->shapes.size(), 2);
}

TEST_F(Clipboard, BadPastes)
{
    LogCapture log;
    EXPECT_TRUE(native.deserialize("{}").empty());
    EXPECT_TRUE(native.deserialize("not json").empty());
    // The first text is valid JSON but an object instead of an array, and the second does not
    // parse, so each fails with its own message.
    EXPECT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines.value(0), "kelvane: No JSON object found");
    EXPECT_TRUE(log.lines.value(1).startsWith("kelvane: Could not parse JSON: "));

    // Drops the two earlier messages so that the comparison below covers only the next paste.
    log.lines.clear();
    // One element of each awkward kind: not an object, an unknown class, no class, a known class
    // that has no place in a paste, a composition that nothing refers to, and a rectangle with an
    // unknown property.
    QJsonArray array{
        3,
        QJsonObject{{"__type__", "NoSuchClass"}},
        QJsonObject{{"name", "no type"}},
        QJsonObject{{"__type__", "AnimationContainer"}},
        QJsonObject{{"__type__", "Composition"},
                    {"name", "Referenced"},
                    {"width", 77},
                    {"shapes", QJsonArray{QJsonObject{{"__type__", "Rect"}}}}},
        QJsonObject{{"__type__", "Rect"}, {"name", "Box"}, {"unknown", 1}},
    };
    auto data = native.deserialize(QJsonDocument(array).toJson());
    // Only the known class without a place is logged. The other bad elements are skipped silently,
    // and the unknown property neither logs nor stops the rectangle from being pasted.
    EXPECT_EQ(log.lines, QStringList{"I/O: Could not deserialize AnimationContainer"});
    ASSERT_FALSE(data.empty());
    // Box alone: the unnamed rectangle inside the composition element is not added.
    ASSERT_EQ(data.main->shapes.size(), 1);
    EXPECT_EQ(data.main->shapes[0]->name.get(), "Box");
    // The referenced composition's values go to the paste's own composition, not its shapes.
    EXPECT_EQ(data.main->width.get(), 77);
    EXPECT_EQ(data.main->name.get(), "Referenced");

    // Only assets (nothing to paste as shapes) is empty.
    EXPECT_TRUE(native.deserialize("[]").empty());
    EXPECT_TRUE(io::mime::DeserializedData().empty());
}

TEST_F(Clipboard, PasteCarriesAssets)
{
    build_rich_composition();
    auto assets = document.assets();
    auto stops = assets->add_gradient_colors();
    stops->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::blue}});
    auto gradient = assets->add_gradient();
    gradient->colors.set(stops);
    // Replaces the reference to the rectangle, so the rectangle is no longer a dependency of the
    // group.
    values->target.set(gradient);
    auto named = assets->add_color(QColor(1, 2, 3), "Named");
    auto other_values = static_cast<model::test::IoValues*>(child_layer->shapes[1]);
    // Likewise replaces the reference to values, leaving the named colour as this node's only
    // dependency.
    other_values->target.set(named);

    // Copying the values group: the gradient, its colour stops (found through the gradient)
    // and nothing else come first.
    auto group = static_cast<model::Group*>(child_layer->shapes[0]);
    QJsonArray array = KelvaneMime::serialize_json({group, other_values}).array();
    // The three assets come in random uuid order, so their class names are sorted before they are
    // compared.
    QStringList head = types(array).mid(0, 3);
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (QStringList{"Gradient", "GradientColors", "NamedColor"}));
    // After the assets come the two selected nodes in the order they were passed.
    EXPECT_EQ(types(array).mid(3), (QStringList{"Group", "IoValues"}));

    auto data = native.deserialize(native.serialize({group, other_values}));
    ASSERT_FALSE(data.empty());
    // Carried assets land in the matching lists of the pasted document, one in each, and not among
    // the shapes of main.
    auto pasted_assets = data.document->assets();
    ASSERT_EQ(pasted_assets->gradients()->values.size(), 1);
    ASSERT_EQ(pasted_assets->gradient_colors()->values.size(), 1);
    ASSERT_EQ(pasted_assets->colors()->values.size(), 1);
    auto pasted_gradient = pasted_assets->gradients()->values[0];
    // The link from gradient to colour stops is between two assets, and it too must lead to the
    // pasted object.
    EXPECT_EQ(pasted_gradient->colors.get(), pasted_assets->gradient_colors()->values[0]);
    auto pasted_group = static_cast<model::Group*>(data.main->shapes[0]);
    auto pasted_values = static_cast<model::test::IoValues*>(pasted_group->shapes[0]);
    EXPECT_EQ(pasted_values->target.get(), pasted_gradient);
    EXPECT_EQ(static_cast<model::test::IoValues*>(data.main->shapes[1])->target.get(),
              pasted_assets->colors()->values[0]);
    EXPECT_EQ(pasted_assets->colors()->values[0]->color.get(), QColor(1, 2, 3));
}

TEST_F(Clipboard, PastedCompositionValuesLandOnThePasteWithoutLosingShapes)
{
    // A composition element after pasted shapes: its values (size, rate) reach the paste's own
    // composition, which keeps its shapes and its identity.
    QJsonArray array{
        QJsonObject{{"__type__", "Rect"}, {"name", "kept"}},
        QJsonObject{{"__type__", "Composition"},
                    {"width", 300},
                    {"height", 200},
                    {"fps", 24},
                    {"uuid", "{00000000-0000-0000-0000-000000000001}"},
                    {"shapes", QJsonArray{QJsonObject{
                                   {"__type__", "Layer"},
                                   {"parent", "{00000000-0000-0000-0000-000000000002}"}}}}},
    };
    // The nested layer names a parent that exists nowhere in the data. It is dropped with the
    // other shapes of the composition element, so the paste still succeeds.
    auto data = native.deserialize(QJsonDocument(array).toJson());
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(data.main->shapes.size(), 1);
    EXPECT_EQ(data.main->shapes[0]->name.get(), "kept");
    EXPECT_EQ(data.main->width.get(), 300);
    EXPECT_EQ(data.main->height.get(), 200);
    EXPECT_FLOAT_EQ(data.main->fps.get(), 24);
    // Size and rate are taken over, but the uuid of the element is not.
    EXPECT_NE(data.main->uuid.get(), QUuid("{00000000-0000-0000-0000-000000000001}"));
}

TEST_F(Clipboard, PasteFollowsNoLinks)
{
    QJsonArray array{
        QJsonObject{{"__type__", "Bitmap"}, {"url", "http://127.0.0.1:9/linked.png"}},
        QJsonObject{{"__type__", "Rect"}},
    };
    auto data = native.deserialize(QJsonDocument(array).toJson());
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(data.document->assets()->images()->values.size(), 1);
    // The bitmap is created with its link, yet loading it starts no download.
    EXPECT_EQ(data.document->assets()->network_downloader()->running_downloads(), 0);
    // The link is recorded instead, which leaves it to the code that receives the paste to decide
    // about loading it.
    auto pending = data.document->pending_assets();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].url, QUrl("http://127.0.0.1:9/linked.png"));
}

TEST_F(Clipboard, PasteKeepsTextOnItsPathAndThePreCompositionItShows)
{
    auto copied =
        static_cast<model::Layer*>(comp->shapes.insert(std::make_unique<model::Layer>(&document)));
    auto path =
        static_cast<model::Path*>(copied->shapes.insert(std::make_unique<model::Path>(&document)));
    auto text = static_cast<model::TextShape*>(
        copied->shapes.insert(std::make_unique<model::TextShape>(&document)));
    // The set call reports whether the reference was accepted. The path and the text are in the
    // same layer by now, and the test means nothing if the text has no path.
    ASSERT_TRUE(text->path.set(path));

    // This composition is not part of the selection; it can reach the clipboard only through the
    // reference of the pre-composition layer.
    model::Composition* shown = document.assets()->add_comp_no_undo();
    shown->shapes.insert(std::make_unique<model::Rect>(&document));
    auto precomp = static_cast<model::PreCompLayer*>(
        comp->shapes.insert(std::make_unique<model::PreCompLayer>(&document)));
    ASSERT_TRUE(precomp->composition.set(shown));

    auto data = native.deserialize(native.serialize({copied, precomp}));
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(data.main->shapes.size(), 2);
    auto pasted_layer = qobject_cast<model::Layer*>(data.main->shapes[0]);
    auto pasted_precomp = qobject_cast<model::PreCompLayer*>(data.main->shapes[1]);
    ASSERT_TRUE(pasted_layer && pasted_precomp);
    ASSERT_EQ(pasted_layer->shapes.size(), 2);
    auto pasted_text = qobject_cast<model::TextShape*>(pasted_layer->shapes[1]);
    ASSERT_NE(pasted_text, nullptr);
    // The path is at index 0 because it was inserted before the text, so this checks that the text
    // follows the pasted path.
    EXPECT_EQ(pasted_text->path.get(), pasted_layer->shapes[0]);

    model::Composition* pasted_shown = pasted_precomp->composition.get();
    ASSERT_NE(pasted_shown, nullptr);
    // A composition that a pasted node refers to becomes a composition of its own, with its
    // shapes. This differs from the unreferenced elements in the tests above, whose values go to
    // main and whose shapes are dropped.
    EXPECT_NE(pasted_shown, data.main);
    EXPECT_EQ(pasted_shown->document(), data.document.get());
    EXPECT_EQ(pasted_shown->shapes.size(), 1);
}

/*
 * Builds documents in memory or opens stored ones, passes them through the native format, and
 * compares bytes, properties and the targets of references. The usual path is to fill the
 * fixture's document, save it through one of its compositions, load the bytes into a second
 * document and save or inspect that one. Where assets are needed, the rich composition is built
 * first, because the asset builder points one of its objects at a colour. A message log is
 * attached to the format before a load whose messages matter.
 */
#include "native_fixture.hpp"

#include <limits>

#include <QFile>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/factory.hpp"

using namespace kelvane;
using namespace kelvane::io::test;

namespace {

class NativeDocument : public NativeFixture
{
protected:
    // Adds assets that refer to each other and are referred to from the shapes: the gradient uses
    // the stops, and values->target uses the colour. Needs values to be set already. Tests rely on
    // the resulting counts (one colour, one gradient, one image, two compositions) and on the 4
    // pixel image width, so an asset added here changes their expectations.
    void build_assets()
    {
        auto assets = document.assets();
        named = assets->add_color(QColor(10, 20, 30, 40), "Brand");
        auto stops = assets->add_gradient_colors();
        // Two keyframes make the stops an animated property, so the round trip covers keyframed
        // gradient values as well as plain ones.
        stops->colors.set_keyframe(
            0, QVariant::fromValue(QGradientStops{{0, Qt::red}, {1, Qt::blue}}));
        stops->colors.set_keyframe(
            15, QVariant::fromValue(QGradientStops{{0, Qt::green}, {1, Qt::yellow}}));
        auto gradient = assets->add_gradient();
        gradient->colors.set(stops);
        gradient->type.set(model::Gradient::Radial);
        gradient->end_point.set(QPointF(30, 40));
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        assets->add_image(image);
        auto second = assets->add_comp_no_undo();
        second->name.set("Second");
        second->width.set(32);
        values->target.set(named);
        document.info().author = "Author";
        document.info().keywords = {"one", "two"};
        document.metadata() = {{"custom", QVariantList{1, "x"}}};
    }

    QByteArray save(model::Composition* through) { return format.save(through); }

    // Null until build_assets() runs; the asset list owns the colour.
    model::NamedColor* named = nullptr;
    // Target for loads, kept apart from document so that a reference still pointing into the
    // source shows up as a different pointer.
    model::Document other;
};

// Uses EXPECT because ASSERT needs a function returning void; a file that fails to open therefore
// yields an empty array and the caller carries on.
QByteArray read_file(const QString& name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace

TEST_F(NativeDocument, SaveLoadSaveIsIdentical)
{
    build_rich_composition();
    build_assets();
    QByteArray first = save(comp);
    // Any composition of the document saves the whole document.
    EXPECT_EQ(save(document.assets()->compositions()->values[1]), first);

    // load() can succeed and still report something, so the log is checked as well as the result.
    MessageLog log(&format);
    ASSERT_TRUE(format.load(&other, first));
    EXPECT_EQ(log.text(), "");
    QByteArray second = format.save(io::first_composition(&other));
    EXPECT_EQ(first.toStdString(), second.toStdString());

    EXPECT_EQ(other.info().author, "Author");
    EXPECT_EQ(other.info().keywords, (QStringList{"one", "two"}));
    EXPECT_EQ(other.metadata(), document.metadata());
    auto assets = other.assets();
    // The sizes are asserted, not just expected, since the lines below index into these lists.
    ASSERT_EQ(assets->compositions()->values.size(), 2);
    ASSERT_EQ(assets->colors()->values.size(), 1);
    ASSERT_EQ(assets->gradients()->values.size(), 1);
    ASSERT_EQ(assets->images()->values.size(), 1);
    // References across the tree land on the loaded objects.
    EXPECT_EQ(assets->gradients()->values[0]->colors.get(), assets->gradient_colors()->values[0]);
    // The casts are unchecked and follow the layout of build_rich_composition(): the second shape
    // is a layer, its first shape a group, and that group's first shape the IoValues. Reordering
    // the builder breaks this path.
    auto loaded_comp = assets->compositions()->values[0];
    auto child = static_cast<model::Layer*>(loaded_comp->shapes[1]);
    auto loaded_values = static_cast<model::test::IoValues*>(
        static_cast<model::Group*>(child->shapes[0])->shapes[0]);
    EXPECT_EQ(loaded_values->target.get(), assets->colors()->values[0]);
    EXPECT_EQ(assets->images()->values[0]->width.get(), 4);
    EXPECT_EQ(assets->colors()->values[0]->color.get(), QColor(10, 20, 30, 40));
}

TEST_F(NativeDocument, SavedBytesAreThoseOfTheJsonTree)
{
    // The file is written straight from the model; its bytes must stay those of Qt's
    // indented form of the document's tree, down to escapes, numbers and key order.
    build_rich_composition();
    build_assets();
    // Covers characters with a short JSON escape (quote, backslash, tab, newline), a control
    // character without one (0x07), DEL, and UTF-8 sequences of two, three and four bytes, the
    // last being a surrogate pair in a QString.
    layer->name.set(QString::fromUtf8("quote \" backslash \\ tab \t newline \n bell \x07 del \x7f "
                                      "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
    // Appended as a QChar because valid UTF-8 cannot encode half a surrogate pair.
    layer->name.set(layer->name.get() + QChar(0xd800) + QStringLiteral(" lone surrogate"));
    // 1e21 lies beyond the 64-bit integers and 0.1 has no exact binary form, so both the exponent
    // and the shortest-digits side of number writing are compared.
    rect->size.set(QSizeF(1e21, 0.1));
    // JSON has no NaN, so the two writers must agree on what they put in its place.
    rect->rounded.set(std::numeric_limits<float>::quiet_NaN());
    // Given out of order on purpose: by code unit the keys sort as Alpha, _under, big, zeta. The
    // value 1 << 53 is 9007199254740992, past which a double no longer holds every integer.
    document.metadata() = {
        {"zeta", 1},
        {"Alpha", QVariantMap{{"nested", QVariantList{QVariantList{}, QVariantMap{}, true, 2.5, -3,
                                                      QVariant()}}}},
        {"_under", "x"},
        {"big", qint64(1) << 53},
    };
    document.info().description = QStringLiteral("line one\nline two");

    QByteArray saved = save(comp);
    EXPECT_EQ(saved.toStdString(),
              KelvaneFormat::to_json(&document).toJson(QJsonDocument::Indented).toStdString());

    // An empty document has empty lists, written as Qt writes them.
    model::Document empty;
    // save() takes a composition, so even an otherwise empty document needs one.
    empty.assets()->add_comp_no_undo();
    QByteArray empty_saved = format.save(io::first_composition(&empty));
    EXPECT_EQ(empty_saved.toStdString(),
              KelvaneFormat::to_json(&empty).toJson(QJsonDocument::Indented).toStdString());
}

TEST_F(NativeDocument, EveryShapeClassRoundTrips)
{
    build_rich_composition();
    build_assets();
    auto assets = document.assets();
    auto group = add<model::Group>(comp->shapes);
    group->name.set("Every class");
    // The order matters: the loaded shapes are looked up by their index in this list, and Rect
    // must stay first because the text path is later compared with shape 0.
    const QStringList classes = {
        "Rect",   "Trim", "Repeater", "InflateDeflate", "RoundCorners", "OffsetPath",
        "ZigZag", "Fill", "Stroke",   "Image",          "PreCompLayer", "TextShape",
    };
    QMap<QString, model::ShapeElement*> made;
    for ( const QString& name : classes )
    {
        auto element =
            qobject_cast<model::ShapeElement*>(model::Factory::static_build(name, &document));
        ASSERT_TRUE(element) << name.toStdString();
        // The group takes ownership and -1 appends, which keeps the shapes in the order of
        // classes; made holds borrowed pointers.
        group->shapes.insert(std::unique_ptr<model::ShapeElement>(element), -1);
        made[name] = element;
    }
    auto gradient = assets->gradients()->values[0];
    // The parameter type makes every variant hold a DocumentNode pointer, whatever the class of
    // the target.
    auto node = [](model::DocumentNode* target) { return QVariant::fromValue(target); };
    // set() finds the property by name, so a true result shows that the property exists and
    // accepted the value.
    EXPECT_TRUE(made["Fill"]->set("use", node(gradient)));
    EXPECT_TRUE(made["Stroke"]->set("use", node(named)));
    EXPECT_TRUE(made["Stroke"]->set("cap", 0));
    EXPECT_TRUE(made["Trim"]->set("end", 0.75f));
    EXPECT_TRUE(made["Image"]->set("image", node(assets->images()->values[0])));
    EXPECT_TRUE(made["PreCompLayer"]->set("composition", node(assets->compositions()->values[1])));
    EXPECT_TRUE(made["TextShape"]->set("text", QStringLiteral("Two\nlines")));
    // Unlike the references to assets above, this one points at a sibling inside the same group.
    EXPECT_TRUE(made["TextShape"]->set("path", node(made["Rect"])));

    QByteArray first = save(comp);
    MessageLog log(&format);
    ASSERT_TRUE(format.load(&other, first));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(first.toStdString(), format.save(io::first_composition(&other)).toStdString());

    // The loaded group holds the same classes, with their references landing on loaded nodes.
    auto loaded_assets = other.assets();
    // Index 2 because the group was added after the two shapes of the rich composition.
    auto loaded_group =
        static_cast<model::Group*>(loaded_assets->compositions()->values[0]->shapes[2]);
    ASSERT_EQ(loaded_group->shapes.size(), classes.size());
    for ( int i = 0; i < classes.size(); i++ )
        EXPECT_EQ(loaded_group->shapes[i]->type_name(), classes[i]);
    // Reads a reference by property name. The variant gives null when it holds no convertible
    // pointer, so an unresolved reference fails against the expected node.
    auto reference = [&](int index, const char* property) {
        return loaded_group->shapes[index]->get_property(property)->value().value<model::Object*>();
    };
    EXPECT_EQ(reference(classes.indexOf("Fill"), "use"), loaded_assets->gradients()->values[0]);
    EXPECT_EQ(reference(classes.indexOf("Stroke"), "use"), loaded_assets->colors()->values[0]);
    EXPECT_EQ(reference(classes.indexOf("Image"), "image"), loaded_assets->images()->values[0]);
    EXPECT_EQ(reference(classes.indexOf("PreCompLayer"), "composition"),
              loaded_assets->compositions()->values[1]);
    EXPECT_EQ(reference(classes.indexOf("TextShape"), "path"), loaded_group->shapes[0]);
    EXPECT_EQ(loaded_group->shapes[classes.indexOf("TextShape")]->get("text").toString(),
              "Two\nlines");
}

TEST_F(NativeDocument, OlderFilesOpenAsCurrentDocuments)
{
    struct Case
    {
        const char* file;
        QStringList compositions;
    };
    // The names are compared in list order. EXPECT lets the remaining versions run after one
    // fails, and the log is only printed with a failure: messages alone do not fail this test.
    for ( const Case& c : {
              Case{"v0.deru", {"Main"}},
              Case{"v1.deru", {"Main"}},
              Case{"v2.deru", {"Main", "Inner"}},
              Case{"v5.deru", {"Main"}},
              Case{"v7.deru", {"Main", "First", "Second"}},
          } )
    {
        model::Document opened;
        MessageLog log(&format);
        EXPECT_TRUE(format.load(&opened, read_file(c.file))) << c.file << log.text();
        QStringList names;
        for ( auto composition : opened.assets()->compositions()->values )
            names.push_back(composition->name.get());
        EXPECT_EQ(names, c.compositions) << c.file;
    }

    model::Document v1;
    // The result is not checked here, as the loop above has already checked loading this file.
    format.load(&v1, read_file("v1.deru"));
    auto main = v1.assets()->compositions()->values[0];
    EXPECT_EQ(main->fps.get(), 30);
    EXPECT_EQ(main->animation->last_frame.get(), 60);
    auto layer = static_cast<model::Layer*>(main->shapes[0]);
    EXPECT_EQ(layer->animation->first_frame.get(), 10);
    EXPECT_EQ(layer->mask->mask.get(), model::MaskSettings::Alpha);
    EXPECT_EQ(layer->shapes[0]->name.get(), "Box");

    model::Document v2;
    format.load(&v2, read_file("v2.deru"));
    EXPECT_EQ(v2.assets()->colors()->values[0]->name.get(), "Red");

    // Precompositions without their own size take the main composition's.
    model::Document v7;
    format.load(&v7, read_file("v7.deru"));
    auto comps = v7.assets()->compositions();
    // Main is 300 wide and First keeps its own 100, while Second comes out at 300, the width taken
    // from Main.
    EXPECT_EQ(comps->values[0]->width.get(), 300);
    EXPECT_EQ(comps->values[1]->width.get(), 100);
    EXPECT_EQ(comps->values[2]->fps.get(), 12);
    EXPECT_EQ(comps->values[2]->width.get(), 300);
}

// Takes a current tree without its format block, so it is read by the oldest rules, which do not
// find a composition where the current layout keeps it.
TEST_F(NativeDocument, FileWithoutFormatBlockIsVersionZero)
{
    build_rich_composition();
    QJsonObject top = KelvaneFormat::to_json(&document).object();
    top.remove("format");
    MessageLog log(&format);
    EXPECT_FALSE(format.load(&other, QJsonDocument(top).toJson()));
    EXPECT_EQ(log.lines.last(), "E: Missing composition");
    // Even after the failed load the document holds one composition.
    EXPECT_EQ(other.assets()->compositions()->values.size(), 1);
}

// Only the curve is closed here, not the path's own closed property. Both are compared with the
// original path after loading, so the test holds them to the state before saving, not to a fixed
// value.
TEST_F(NativeDocument, PathClosedByItsCurveReloadsClosed)
{
    auto path =
        static_cast<model::Path*>(comp->shapes.insert(std::make_unique<model::Path>(&document)));
    math::bezier::Bezier curve;
    curve.add_point(QPointF(0, 0)).add_point(QPointF(10, 0)).add_point(QPointF(10, 10));
    curve.set_closed(true);
    path->shape.set(curve);

    model::Document loaded;
    ASSERT_TRUE(format.load(&loaded, format.save(comp)));
    auto reloaded =
        qobject_cast<model::Path*>(io::first_composition(&loaded)->shapes[comp->shapes.size() - 1]);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->shape.get().closed(), path->shape.get().closed());
    EXPECT_EQ(reloaded->closed.get(), path->closed.get());
}

TEST_F(NativeDocument, FileLeavesOutDefaultsButKeepsEveryValue)
{
    build_rich_composition();
    build_assets();
    auto plain = add<model::Rect>(comp->shapes);
    // Near a default is not a default: points compare fuzzily, the file must not.
    auto near_default = add<model::Rect>(comp->shapes);
    // QPointF's == accepts a difference from zero of up to 1e-12, so a default check based on it
    // would drop this position from the file.
    near_default->position.set(QPointF(1e-12, 0));

    QByteArray file = save(comp);
    ASSERT_TRUE(format.load(&other, file));
    // Every property of every object, defaults included, as loaded from the shorter file.
    auto whole = [](model::Document* doc) {
        // The cast picks the overload for a single object. Only the assets are compared, so info
        // and metadata are outside this check.
        QJsonObject json = KelvaneFormat::to_json(static_cast<model::Object*>(doc->assets()));
        return QJsonDocument(json).toJson().toStdString();
    };
    EXPECT_EQ(whole(&other), whole(&document));

    QJsonArray shapes = QJsonDocument::fromJson(file)
                            .object()["assets"]
                            .toObject()["compositions"]
                            .toObject()["values"]
                            .toArray()[0]
                            .toObject()["shapes"]
                            .toArray();
    // plain and near_default were added last, in that order, so they are the last two shapes. With
    // nothing set on it, plain keeps only its type and uuid.
    QJsonObject plain_json = shapes[shapes.size() - 2].toObject();
    EXPECT_EQ(plain_json.keys(), (QStringList{"__type__", "uuid"}));
    EXPECT_EQ(plain_json["uuid"].toString(), plain->uuid.get().toString(QUuid::WithoutBraces));
    EXPECT_EQ(shapes[shapes.size() - 1].toObject()["position"].toObject()["value"].toObject()["x"],
              1e-12);
}

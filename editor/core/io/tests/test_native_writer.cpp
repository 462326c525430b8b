/*
 * Pins down the exact JSON that the native format writes, and how saving behaves when the output
 * fails. The first tests turn a document, an object or a single value into JSON and compare it
 * with literal text and numbers. The later ones save to buffers, to devices of limited size and to
 * real files, taking the output of to_json as the reference for the bytes. The literals describe
 * the files themselves, so a change here usually means that the format has changed and the reader
 * must follow.
 */
#include "native_fixture.hpp"

#include <QBuffer>
#include <QTemporaryDir>

#include "editor/app/info/app_info.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/io/io_registry.hpp"
#include "tests/support/short_device.hpp"

using namespace kelvane;
using namespace kelvane::io::test;

namespace {

class NativeWriter : public NativeFixture
{};

// Returns an empty object when the key is missing or holds something else, so chained calls are
// harmless. A check that a key is absent would therefore also pass on a mistyped path, and needs a
// positive check on the same path beside it.
QJsonObject prop(const QJsonObject& object, const char* name)
{
    return object[name].toObject();
}

} // namespace

TEST_F(NativeWriter, FormatIdentity)
{
    EXPECT_EQ(format.slug(), "kelvane");
    EXPECT_EQ(format.extensions(), QStringList{"deru"});
    EXPECT_EQ(format.name_filter(), "Kelvane Animation (*.deru)");
    EXPECT_TRUE(format.can_open());
    EXPECT_TRUE(format.can_save());
    EXPECT_EQ(format.priority(), 0);
    // The number is written out again in DocumentTopLevel, so both have to change together.
    EXPECT_EQ(KelvaneFormat::format_version, 8);
    // Compares pointers: the registry must return the very instance that registered itself, not a
    // second one.
    EXPECT_EQ(KelvaneFormat::autoreg.registered, io::IoRegistry::instance().from_slug("kelvane"));
}

TEST_F(NativeWriter, DocumentTopLevel)
{
    QJsonObject top = KelvaneFormat::to_json(&document).object();
    // QJsonObject keeps its keys sorted, so this is the order in the file whatever order they were
    // inserted in.
    EXPECT_EQ(top.keys(), (QStringList{"assets", "format", "info", "metadata"}));
    EXPECT_EQ(top["metadata"].toObject(), QJsonObject());
    EXPECT_EQ(top["info"].toObject(),
              (QJsonObject{{"author", ""}, {"description", ""}, {"keywords", QJsonArray()}}));
    EXPECT_EQ(top["format"].toObject(), (QJsonObject{
                                            {"generator", AppInfo::instance().name()},
                                            {"generator_version", AppInfo::instance().version()},
                                            {"format_version", 8},
                                        }));
    QJsonObject assets = top["assets"].toObject();
    EXPECT_EQ(assets["__type__"], "Assets");
    EXPECT_EQ(assets["uuid"].toString(),
              document.assets()->uuid.get().toString(QUuid::WithoutBraces));

    document.info().author = "Me";
    document.info().keywords = QStringList{"a", "b"};
    document.metadata() = QVariantMap{{"k", 3}};
    // The JSON is a snapshot, so it has to be made again to show the changes to the document.
    top = KelvaneFormat::to_json(&document).object();
    EXPECT_EQ(top["info"].toObject()["keywords"].toArray(), (QJsonArray{"a", "b"}));
    EXPECT_EQ(top["metadata"].toObject(), (QJsonObject{{"k", 3}}));
}

TEST_F(NativeWriter, ObjectForm)
{
    build_rich_composition();
    QJsonObject json = KelvaneFormat::to_json(static_cast<model::Object*>(comp));
    EXPECT_EQ(json["__type__"], "Composition");
    // Every property is written, defaults included.
    for ( auto property : comp->properties() )
        EXPECT_TRUE(json.contains(property->name())) << property->name().toStdString();
    EXPECT_EQ(json["width"], 640);
    EXPECT_EQ(json["fps"], 30);
    EXPECT_EQ(prop(json, "animation")["__type__"], "AnimationContainer");

    QJsonObject layer_json = json["shapes"].toArray()[0].toObject();
    EXPECT_EQ(layer_json["__type__"], "Layer");
    EXPECT_EQ(layer_json["parent"], QJsonValue::Null);
    EXPECT_EQ(prop(layer_json, "mask")["mask"], "Alpha");
    // This is the float 0.3 widened to a double. The stored value is a float, so comparing with
    // 0.3 would fail.
    EXPECT_EQ(prop(layer_json, "opacity"), (QJsonObject{{"value", 0.30000001192092896}}));

    // Position keyframes carry their spatial tangents; other keyframes never do.
    QJsonArray pos_kfs = prop(prop(layer_json, "transform"), "position")["keyframes"].toArray();
    ASSERT_EQ(pos_kfs.size(), 2);
    QJsonObject kf1 = pos_kfs[1].toObject();
    EXPECT_EQ(kf1["time"], 30);
    EXPECT_EQ(kf1["value"], (QJsonObject{{"x", 100}, {"y", 50}}));
    // Tangents are written as positions, not as offsets from the value: (80, 40) lies 20 left of
    // and 10 above the point (100, 50).
    EXPECT_EQ(kf1["tan_in"], (QJsonObject{{"x", 80}, {"y", 40}}));
    EXPECT_EQ(kf1["tan_out"], (QJsonObject{{"x", 120}, {"y", 60}}));
    EXPECT_EQ(kf1["point_type"], 1);
    EXPECT_EQ(pos_kfs[0].toObject()["before"], (QJsonObject{{"x", 0.25}, {"y", 0.1}}));
    // A property writes either its keyframes or a value, not both. The keyframes read from the
    // same path above show that the path is right.
    EXPECT_FALSE(prop(prop(layer_json, "transform"), "position").contains("value"));

    QJsonArray rot = prop(prop(layer_json, "transform"), "rotation")["keyframes"].toArray();
    QJsonObject hold = rot[0].toObject();
    // A hold has no curve, so both handles are left out. The reader depends on this: a keyframe
    // without a full pair of handles loads as a hold.
    EXPECT_FALSE(hold.contains("before"));
    EXPECT_FALSE(hold.contains("after"));
    EXPECT_FALSE(hold.contains("tan_in"));
    QJsonObject linear = rot[1].toObject();
    EXPECT_EQ(linear["before"], (QJsonObject{{"x", 0}, {"y", 0}}));
    EXPECT_EQ(linear["after"], (QJsonObject{{"x", 1}, {"y", 1}}));
    EXPECT_EQ(prop(prop(layer_json, "transform"), "scale"),
              (QJsonObject{{"value", QJsonObject{{"x", 1.5}, {"y", 0.5}}}}));

    QJsonObject child = json["shapes"].toArray()[1].toObject();
    // References are written as the target's uuid without braces, and as null when unset, like the
    // parent of the base layer above.
    EXPECT_EQ(child["parent"], layer->uuid.get().toString(QUuid::WithoutBraces));
    QJsonObject values_json =
        child["shapes"].toArray()[0].toObject()["shapes"].toArray()[0].toObject();
    EXPECT_EQ(values_json["__type__"], "IoValues");
    QJsonArray colors = prop(values_json, "color")["keyframes"].toArray();
    // Alpha comes last, and is left out when the colour is opaque, as in the next keyframe.
    EXPECT_EQ(colors[0].toObject()["value"], "#ff000080");
    EXPECT_EQ(colors[1].toObject()["value"], "#0000ff");
    EXPECT_EQ(prop(values_json, "stops")["value"],
              (QJsonArray{
                  QJsonObject{{"offset", 0}, {"color", "#ffffff"}},
                  QJsonObject{{"offset", 0.5}, {"color", "#0102030f"}},
                  QJsonObject{{"offset", 1}, {"color", "#000000"}},
              }));
    // Bytes are stored as base64 text. The length of 10 takes in the literal's closing zero, and
    // must agree with the data that the fixture sets.
    EXPECT_EQ(values_json["data"], QString::fromLatin1(QByteArray("\x00\x01"
                                                                  "binary\xff",
                                                                  10)
                                                           .toBase64()));
    EXPECT_EQ(values_json["amount"], 0.30000001192092896);
    EXPECT_EQ(values_json["extent"], (QJsonObject{{"width", 1.5}, {"height", 2.25}}));
    EXPECT_EQ(values_json["target"], rect->uuid.get().toString(QUuid::WithoutBraces));
    // 32 hex digits and 4 hyphens. With braces it would be 38.
    EXPECT_EQ(values_json["link_id"].toString().size(), 36);

    QJsonObject path_json =
        json["shapes"].toArray()[0].toObject()["shapes"].toArray()[3].toObject();
    QJsonObject path_kf =
        prop(path_json, "shape")["keyframes"].toArray()[0].toObject()["value"].toObject();
    EXPECT_EQ(path_kf["closed"], true);
    EXPECT_EQ(path_kf["points"].toArray()[1], (QJsonObject{
                                                  {"pos", QJsonObject{{"x", 10}, {"y", 0}}},
                                                  {"tan_in", QJsonObject{{"x", 8}, {"y", -2}}},
                                                  {"tan_out", QJsonObject{{"x", 12}, {"y", 2}}},
                                                  {"type", 0},
                                              }));
    // This choice is written by its name, unlike the type of a path point above, which is a
    // number.
    EXPECT_EQ(json["shapes"].toArray()[0].toObject()["shapes"].toArray()[2].toObject()["type"],
              "Polygon");
}

TEST_F(NativeWriter, ColourForms)
{
    struct Case
    {
        QColor color;
        const char* text;
    };
    // Channels are padded to two digits, so 15 becomes "0f". Full transparency still writes its
    // "00", since leaving it out would read back as opaque. An invalid colour becomes an empty
    // string.
    for ( const Case& c :
          {Case{QColor(255, 0, 0), "#ff0000"}, Case{QColor(255, 0, 0, 128), "#ff000080"},
           Case{QColor(255, 0, 0, 0), "#ff000000"}, Case{QColor(0, 16, 255, 15), "#0010ff0f"},
           Case{QColor(), ""}} )
    {
        EXPECT_EQ(KelvaneFormat::to_json(QVariant::fromValue(c.color)), QJsonValue(c.text));
        // Every form reads back as the same colour, no colour included.
        EXPECT_EQ(io::kelvane::detail::ImportState::load_color(QJsonValue(c.text)), c.color)
            << c.text;
    }
    EXPECT_EQ(KelvaneFormat::to_json(QVariant()), QJsonValue::Null);
    EXPECT_EQ(KelvaneFormat::to_json(QVariant::fromValue(QSize(2, 3))),
              (QJsonObject{{"width", 2}, {"height", 3}}));
    EXPECT_EQ(KelvaneFormat::to_json(QVariant::fromValue(QPoint(2, 3))),
              (QJsonObject{{"x", 2}, {"y", 3}}));
    EXPECT_EQ(KelvaneFormat::to_json(
                  QVariant::fromValue(QUuid("{01234567-89ab-cdef-0123-456789abcdef}"))),
              QJsonValue("01234567-89ab-cdef-0123-456789abcdef"));
    // A type without a JSON form of its own becomes null.
    EXPECT_EQ(KelvaneFormat::to_json(QVariant::fromValue(QRect())), QJsonValue::Null);
}

TEST_F(NativeWriter, SavedBytesAreIndentedSortedJson)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The save is given one composition but writes the whole document, as the next check shows.
    EXPECT_TRUE(format.save(buffer, "x.deru", comp, {}));
    EXPECT_EQ(data, KelvaneFormat::to_json(&document).toJson(QJsonDocument::Indented));
    EXPECT_TRUE(data.startsWith("{\n    \"assets\": {\n"));

    // A device that refuses the bytes makes the save fail.
    QBuffer closed;
    // Writing to a buffer opened for reading fails, which the save must pass on as its own result.
    closed.open(QIODevice::ReadOnly);
    EXPECT_FALSE(format.save(closed, "x.deru", comp, {}));
}

TEST_F(NativeWriter, ShortWriteIsAFailedSave)
{
    QByteArray whole = KelvaneFormat::to_json(&document).toJson(QJsonDocument::Indented);
    // A device with room for half of the bytes. The save has to notice that fewer bytes were taken
    // than it offered, not just that a write returned an error.
    kelvane::test::FillingDevice nearly_full(whole.size() / 2);
    EXPECT_FALSE(format.save(nearly_full, "x.deru", comp, {}));
    EXPECT_EQ(nearly_full.kept.size(), whole.size() / 2);

    // Exactly as much room as needed, so that a device which ends up full is not mistaken for a
    // failure.
    kelvane::test::FillingDevice roomy(whole.size());
    EXPECT_TRUE(format.save(roomy, "x.deru", comp, {}));
    EXPECT_EQ(roomy.kept, whole);
}

TEST_F(NativeWriter, SaveFileReplacesOnlyOnSuccess)
{
    QTemporaryDir dir;
    QString path = dir.filePath("doc.deru");
    {
        // The inner block closes the file before the save replaces it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("good old content");
    }
    EXPECT_TRUE(io::save_file(&format, path, comp, {}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), KelvaneFormat::to_json(&document).toJson(QJsonDocument::Indented));
    // Closed so that the same object can be opened again below, where it must read whatever is
    // then at the path.
    file.close();

    // A format that fails leaves the previous file in place and no temporary beside it.
    struct Failing : io::ImportExport
    {
        QString name() const override { return "failing"; }
        QString slug() const override { return "failing"; }
        QStringList extensions() const override { return {"deru"}; }
        bool can_open() const override { return false; }
        bool can_save() const override { return true; }
        // Writes some bytes before it reports failure. If save_file wrote straight to the target,
        // the good document would already be damaged by then.
        bool on_save(QIODevice& device, const QString&, model::Composition*,
                     const QVariantMap&) override
        {
            device.write("partial");
            return false;
        }
    } failing;
    EXPECT_FALSE(io::save_file(&failing, path, comp, {}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), KelvaneFormat::to_json(&document).toJson(QJsonDocument::Indented));
    // The listing must hold the document alone, which shows that the failed save left no partial
    // file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.deru"});
    // Missing folders are not created: the save fails.
    EXPECT_FALSE(io::save_file(&format, dir.filePath("missing/folder/doc.deru"), comp, {}));
}

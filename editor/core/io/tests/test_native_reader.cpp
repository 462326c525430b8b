/*
 * Checks that JSON turns back into the right model objects, with the right messages when parts of
 * it are wrong. The main path writes a composition from the fixture's document to JSON, loads it
 * into a second document, and compares both the JSON and the live trees. Other tests edit the JSON
 * first to cover tolerated errors, or call ImportState directly to test upgrades step by step.
 * Message texts and their order are compared exactly in many places, so rewording a warning in the
 * loader means changing it here too.
 */
#include "native_fixture.hpp"

#include <QFile>
#include <QTemporaryDir>

#include "editor/core/model/animation/keyframe.hpp"

using namespace kelvane;
using namespace kelvane::io::test;

namespace {

class NativeReader : public NativeFixture
{
protected:
    // The document that receives loaded objects. Keeping it apart from the fixture's document
    // means that a reference left pointing at the source tree can be told from one that was
    // resolved in the loaded tree.
    model::Document other;
};

/// Compares two object trees property by property, references by their targets' uuids.
void expect_same(const model::Object* a, const model::Object* b, const QString& where = {})
{
    // A failed ASSERT leaves just this call. In a nested object the comparison stops there, while
    // the callers carry on with their remaining properties.
    ASSERT_EQ(a->type_name(), b->type_name()) << where.toStdString();
    for ( auto pa : a->properties() )
    {
        auto pb = b->get_property(pa->name());
        // The path shown on failure. An index is added for single objects too, so the rotation of
        // the second shape reads "/shapes1/transform0/rotation".
        QString here = where + "/" + pa->name();
        ASSERT_NE(pb, nullptr) << here.toStdString();
        auto traits = pa->traits();
        if ( traits.type == model::PropertyTraits::Object )
        {
            // A single object is wrapped in a list of one, so that lists and single objects share
            // the loop below.
            QVariantList la = traits.flags & model::PropertyTraits::List
                                  ? pa->value().toList()
                                  : QVariantList{pa->value()};
            QVariantList lb = traits.flags & model::PropertyTraits::List
                                  ? pb->value().toList()
                                  : QVariantList{pb->value()};
            ASSERT_EQ(la.size(), lb.size()) << here.toStdString();
            for ( int i = 0; i < la.size(); i++ )
                expect_same(la[i].value<model::Object*>(), lb[i].value<model::Object*>(),
                            here + QString::number(i));
        }
        else if ( traits.type == model::PropertyTraits::Reference )
        {
            // The two trees hold different objects, so pointers can't be compared across them. The
            // targets' uuids are compared instead, once both sides agree on whether there is a
            // target.
            auto ra = dynamic_cast<model::ReferencePropertyBase*>(pa)->get_ref();
            auto rb = dynamic_cast<model::ReferencePropertyBase*>(pb)->get_ref();
            EXPECT_EQ(ra == nullptr, rb == nullptr) << here.toStdString();
            if ( ra && rb )
            {
                EXPECT_EQ(ra->uuid.get(), rb->uuid.get()) << here.toStdString();
                // Asks on each side whether the target lives in its owner's document. If a loaded
                // reference still pointed into the source document, the uuids would match but this
                // would be true on one side and false on the other.
                EXPECT_EQ(ra->document() == a->document(), rb->document() == b->document())
                    << here.toStdString();
            }
        }
        else if ( traits.flags & model::PropertyTraits::Animated )
        {
            auto aa = dynamic_cast<model::AnimatableBase*>(pa);
            auto ab = dynamic_cast<model::AnimatableBase*>(pb);
            // An ASSERT, because the loop below uses the same index on both sides.
            ASSERT_EQ(aa->keyframe_count(), ab->keyframe_count()) << here.toStdString();
            // Values are compared in their written form, so two values count as equal when they
            // would be saved alike.
            EXPECT_EQ(KelvaneFormat::to_json(aa->value(), traits),
                      KelvaneFormat::to_json(ab->value(), traits))
                << here.toStdString();
            for ( int i = 0; i < aa->keyframe_count(); i++ )
            {
                EXPECT_EQ(aa->keyframe(i)->time(), ab->keyframe(i)->time()) << here.toStdString();
                EXPECT_EQ(KelvaneFormat::to_json(aa->keyframe(i)->value(), traits),
                          KelvaneFormat::to_json(ab->keyframe(i)->value(), traits))
                    << here.toStdString();
                EXPECT_EQ(aa->keyframe(i)->transition(), ab->keyframe(i)->transition())
                    << here.toStdString();
            }
        }
        else
        {
            EXPECT_EQ(KelvaneFormat::to_json(pa->value(), traits),
                      KelvaneFormat::to_json(pb->value(), traits))
                << here.toStdString();
            // The written form can hide a change of type, since an int 3 and a double 3 look the
            // same in JSON. The stored types are therefore compared as well.
            EXPECT_EQ(pa->value().metaType(), pb->value().metaType()) << here.toStdString();
        }
    }
}

QJsonObject read_json(const QString& name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + name);
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value. If the
    // file can't be opened the failure is recorded and an empty object is returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Removes the "uuid" key at every level of nested objects, in place. Uuids made during an upgrade
// are random, so they could never match a stored expectation.
void strip_uuids(QJsonObject& json)
{
    json.remove("uuid");
    for ( auto it = json.begin(); it != json.end(); ++it )
    {
        if ( it->isObject() )
        {
            // The Qt JSON classes are values: toObject and toArray return copies. Each changed
            // copy has to be assigned back, or the removal would be lost.
            QJsonObject child = it->toObject();
            strip_uuids(child);
            *it = child;
        }
        else if ( it->isArray() )
        {
            QJsonArray array = it->toArray();
            for ( auto element = array.begin(); element != array.end(); ++element )
            {
                // Strings, numbers and arrays lying directly in an array are left as they are.
                if ( !element->isObject() )
                    continue;
                QJsonObject child = element->toObject();
                strip_uuids(child);
                *element = child;
            }
            *it = array;
        }
    }
}

} // namespace

TEST_F(NativeReader, RoundTripIsIdentical)
{
    build_rich_composition();
    // The cast picks the form of to_json for objects, which is also called with a document and
    // with plain values.
    QJsonObject first = KelvaneFormat::to_json(static_cast<model::Object*>(comp));

    model::Composition loaded(&other);
    MessageLog log(&format);
    QJsonObject second = reload(&loaded, first);
    EXPECT_EQ(log.text(), "");
    QString kept;
    if ( first != second )
    {
        // Both sides are left, in a folder of this run's own, to compare.
        QTemporaryDir dir;
        // Without this the folder would be deleted at the end of this block, before the message
        // below could name it.
        dir.setAutoRemove(false);
        kept = dir.path();
        QFile a(dir.filePath("first.json")), b(dir.filePath("second.json"));
        a.open(QIODevice::WriteOnly);
        a.write(QJsonDocument(first).toJson());
        b.open(QIODevice::WriteOnly);
        b.write(QJsonDocument(second).toJson());
    }
    EXPECT_TRUE(first == second) << "both are in " << kept.toStdString();
    // Equal JSON is not enough: this compares the live objects, including the types of their
    // values and the documents their references lead to.
    expect_same(comp, &loaded);

    // References point into the loaded tree, forward and backward.
    auto loaded_layer = static_cast<model::Layer*>(loaded.shapes[0]);
    // The casts below are unchecked and rely on the layout that build_rich_composition gives: a
    // base layer first, then its child layer, which holds a group followed by a second IoValues.
    auto loaded_child = static_cast<model::Layer*>(loaded.shapes[1]);
    EXPECT_EQ(loaded_child->parent.get(), loaded_layer);
    auto loaded_group = static_cast<model::Group*>(loaded_child->shapes[0]);
    auto loaded_values = static_cast<model::test::IoValues*>(loaded_group->shapes[0]);
    auto loaded_later = static_cast<model::test::IoValues*>(loaded_child->shapes[1]);
    EXPECT_EQ(loaded_values->target.get(), loaded_layer->shapes[0]);
    EXPECT_EQ(loaded_later->target.get(), loaded_values);

    // Spatial tangents and the linear flag of position keyframes come back.
    auto kf = static_cast<model::Keyframe<QPointF>*>(loaded_layer->transform->position.keyframe(1));
    EXPECT_EQ(kf->point().tan_in, QPointF(80, 40));
    EXPECT_EQ(kf->point().type, math::bezier::Smooth);
    EXPECT_FALSE(kf->linear());
    EXPECT_TRUE(loaded_layer->transform->rotation.keyframe(0)->transition().hold());
    // The literal is split because "\x01b" would be read as one longer hex escape. Nine bytes are
    // spelled out and the tenth is the literal's closing zero; the explicit length is needed
    // because the data starts with a zero byte.
    EXPECT_EQ(loaded_values->data.get(), QByteArray("\x00\x01"
                                                    "binary\xff",
                                                    10));
    EXPECT_EQ(loaded_values->color.keyframe(0)->value().value<QColor>(), QColor(255, 0, 0, 128));
}

TEST_F(NativeReader, UnreadableInputFails)
{
    struct Case
    {
        QByteArray data;
        QString message;
    };
    // An array is valid JSON but not an object, so it gets a message of its own. A bare string is
    // already refused by the parser, which wants an object or an array at the top.
    for ( const Case& c : {
              Case{"", "E: Could not parse JSON: illegal value"},
              Case{"{\"format\": ", "E: Could not parse JSON: unterminated object"},
              Case{"[1, 2]", "E: No JSON object found"},
              Case{"\"text\"", "E: Could not parse JSON: illegal value"},
          } )
    {
        MessageLog log(&format);
        EXPECT_FALSE(format.load(&other, c.data));
        EXPECT_EQ(log.text(), c.message.toStdString()) << c.data.toStdString();
    }
    // The same document was used for every case, so this shows that no failed attempt left
    // metadata behind.
    EXPECT_TRUE(other.metadata().isEmpty());
}

TEST_F(NativeReader, MetadataAndMissingComposition)
{
    QJsonObject top = KelvaneFormat::to_json(&document).object();
    top["metadata"] = QJsonObject{{"key", "value"}};
    top["info"] =
        QJsonObject{{"author", "A"}, {"description", "D"}, {"keywords", QJsonArray{"x", 2}}};
    // One above the version that the writer puts in its files, which is what triggers the warning
    // about a newer file. Raising the format version means raising this number as well.
    top["format"] = QJsonObject{{"format_version", 9}};
    top["unknown_top_level"] = 1;
    // Each level is a copy, so the emptied list has to be put back from the inside out: values
    // into compositions, compositions into assets, assets into the top.
    QJsonObject assets = top["assets"].toObject();
    QJsonObject compositions = assets["compositions"].toObject();
    compositions["values"] = QJsonArray();
    assets["compositions"] = compositions;
    top["assets"] = assets;

    MessageLog log(&format);
    // The load fails for want of a composition, yet the metadata and info must already have been
    // taken over, as the checks below require.
    EXPECT_FALSE(format.load(&other, QJsonDocument(top).toJson()));
    EXPECT_EQ(log.lines.first(), "W: Opening a file from a newer version of Kelvane");
    EXPECT_EQ(log.lines.last(), "E: Missing composition");
    EXPECT_EQ(other.metadata(), (QVariantMap{{"key", "value"}}));
    EXPECT_EQ(other.info().author, "A");
    EXPECT_EQ(other.info().description, "D");
    // The keyword 2 is not a string. It becomes an empty entry instead of being dropped, so the
    // list keeps its length.
    EXPECT_EQ(other.info().keywords, (QStringList{"x", ""}));
    // Whatever holds the compositions ends with exactly one, empty.
    ASSERT_NE(io::composition_list(&other), nullptr);
    EXPECT_EQ(io::composition_list(&other)->value().toList().size(), 1);
}

TEST_F(NativeReader, TolerantLoadingWarnings)
{
    build_rich_composition();
    QJsonObject json = KelvaneFormat::to_json(static_cast<model::Object*>(comp));
    QJsonArray shapes = json["shapes"].toArray();
    QJsonObject base = shapes[0].toObject();
    QJsonArray base_shapes = base["shapes"].toArray();
    // The bad elements go in between good ones. The path that was at index 3 moves to 5, and must
    // be back at 3 once both bad elements are refused.
    base_shapes.insert(1, QJsonObject{{"__type__", "Nope"}, {"name", "x"}});
    base_shapes.insert(2, 17);
    base["shapes"] = base_shapes;
    base["misspelt"] = true;
    // An object of a known type, but one that this property can't hold.
    base["animation"] = QJsonObject{{"__type__", "Layer"}};
    // Four keyframes, of which one is usable: the first lacks a time, the second a value, and the
    // third has a value that can't be converted. The fourth has a "before" handle but no "after".
    QJsonObject rotation{
        {"keyframes",
         QJsonArray{
             QJsonObject{{"value", 3}},
             QJsonObject{{"time", 3}},
             QJsonObject{{"time", 4}, {"value", "not a number"}},
             QJsonObject{
                 {"time", 5}, {"value", 1}, {"before", QJsonObject{{"x", 0.5}, {"y", 0.5}}}},
         }}};
    QJsonObject transform = base["transform"].toObject();
    transform["rotation"] = rotation;
    base["transform"] = transform;
    shapes[0] = base;

    QJsonObject child = shapes[1].toObject();
    QJsonArray child_shapes = child["shapes"].toArray();
    QJsonObject later = child_shapes[1].toObject();
    // A new random uuid that no object in the file has. It is written without braces, while the
    // warning prints it with them.
    QUuid dangling = QUuid::createUuid();
    later["target"] = dangling.toString(QUuid::WithoutBraces);
    child_shapes[1] = later;
    child["shapes"] = child_shapes;
    shapes[1] = child;
    json["shapes"] = shapes;

    model::Composition loaded(&other);
    MessageLog log(&format);
    reload(&loaded, json);
    // The whole log is compared, so the order counts too. The dangling target is reported after
    // the problems of the objects themselves, because references are resolved once the objects are
    // loaded.
    EXPECT_EQ(log.text(), rows(QStringList{
                              "W: Unknown object of type 'Nope'",
                              "W: Item 1 for shapes in Base layer is not acceptable",
                              "W: Item 2 for shapes in Base layer isn't an object",
                              "W: Keyframe must specify a time",
                              "W: Keyframe must specify a value",
                              "W: Could not add keyframe",
                              "W: Could not load animation for Base layer",
                              "W: Could not set property misspelt",
                              "W: Property target of Later values refers to unexisting object " +
                                  dangling.toString(),
                              "W: Object Layer is invalid",
                          }));

    // Everything after the refused elements still loads, references included.
    auto loaded_layer = static_cast<model::Layer*>(loaded.shapes[0]);
    EXPECT_EQ(loaded_layer->shapes.size(), 4);
    EXPECT_EQ(loaded_layer->shapes[3]->type_name(), "Path");
    // The refused object must not replace the layer's own timing, which is still there with its
    // first frame at 0.
    EXPECT_EQ(loaded_layer->animation->first_frame.get(), 0);
    auto loaded_child = static_cast<model::Layer*>(loaded.shapes[1]);
    EXPECT_EQ(loaded_child->parent.get(), loaded_layer);
    auto rotation_prop = &loaded_layer->transform->rotation;
    ASSERT_EQ(rotation_prop->keyframe_count(), 1);
    // One handle without the other is not enough for a curve, so the keyframe holds its value. The
    // writer likewise leaves out both handles for a hold.
    EXPECT_TRUE(rotation_prop->keyframe(0)->transition().hold());
    EXPECT_EQ(static_cast<model::test::IoValues*>(loaded_child->shapes[1])->target.get(), nullptr);
}

TEST_F(NativeReader, UnacceptableReference)
{
    model::test::IoValues values(&document);
    QJsonObject json = KelvaneFormat::to_json(static_cast<model::Object*>(&values));
    json["name"] = "Self";
    json["link_id"] = QUuid::createUuid().toString();
    // The object points at itself. The uuid does exist, so the message must say that the target is
    // unacceptable, not that it is missing.
    json["target"] = json["uuid"];
    model::test::IoValues loaded(&other);
    MessageLog log(&format);
    reload(&loaded, json);
    EXPECT_EQ(log.text(),
              rows(QStringList{
                  "W: Could not load target for Self: uuid refers to an unacceptable object"}));
    EXPECT_EQ(loaded.target.get(), nullptr);
}

TEST_F(NativeReader, WrongObjectType)
{
    model::Rect source(&document);
    source.size.set(QSizeF(3, 4));
    QJsonObject json = KelvaneFormat::to_json(static_cast<model::Object*>(&source));
    model::Ellipse ellipse(&other);
    MessageLog log(&format);
    // A wrong type name is reported but doesn't stop the load. Properties are matched by name:
    // size exists in both types and is taken, while rounded is unknown to an ellipse and gets a
    // warning.
    reload(&ellipse, json);
    EXPECT_EQ(log.text(), rows(QStringList{
                              "W: Wrong object type: expected 'Ellipse' but got 'Rect'",
                              "W: Could not set property rounded",
                          }));
    EXPECT_EQ(ellipse.size.get(), QSizeF(3, 4));
}

TEST_F(NativeReader, ColourStrings)
{
    struct Case
    {
        const char* text;
        QColor color;
    };
    // Eight digits are read with alpha last, whereas QColor's own parser expects it first. So
    // "#80ff0000" is red 0x80, green 0xff and alpha 0, not a half transparent red. Unreadable
    // alpha digits count as 0 and the colour stays valid.
    for ( const Case& c : {
              Case{"#ff000080", QColor(255, 0, 0, 128)},
              Case{"#80ff0000", QColor(0x80, 0xff, 0, 0)},
              Case{"#ff0000", QColor(255, 0, 0)},
              Case{"#f00", QColor(255, 0, 0)},
              Case{"red", QColor(255, 0, 0)},
              Case{"#ff0000zz", QColor(255, 0, 0, 0)},
          } )
        EXPECT_EQ(ImportState::load_color(QJsonValue(c.text)), c.color) << c.text;
    // Here the colour digits are unreadable, and a good alpha doesn't save it.
    EXPECT_FALSE(ImportState::load_color(QJsonValue("#zzzzzz80")).isValid());
    EXPECT_FALSE(ImportState::load_color(QJsonValue(5)).isValid());

    QPointF out(7, 7);
    // With neither key present, or with something that isn't an object, the call returns false and
    // must leave the output point alone.
    EXPECT_FALSE(ImportState::load_2d(QJsonObject(), "x", "y", out));
    EXPECT_FALSE(ImportState::load_2d(QJsonValue(3), "x", "y", out));
    EXPECT_EQ(out, QPointF(7, 7));
    // One key is enough. The missing one becomes 0 instead of keeping the old value, so (7, 7)
    // turns into (2, 0).
    EXPECT_TRUE(ImportState::load_2d(QJsonObject{{"x", 2}}, "x", "y", out));
    EXPECT_EQ(out, QPointF(2, 0));
}

TEST_F(NativeReader, OlderVersionsUpgrade)
{
    struct Case
    {
        const char* name;
        int version;
    };
    for ( const Case& c : {Case{"v0", 0}, Case{"v1", 1}, Case{"v2", 2}, Case{"v3", 3},
                           Case{"v5", 5}, Case{"v7", 7}} )
    {
        QJsonObject top = read_json(QString(c.name) + ".deru");
        // A file without a version number counts as version 0.
        EXPECT_EQ(top["format"].toObject()["format_version"].toInt(0), c.version);
        // No format is given, since the upgrades are tested purely on JSON and nothing is loaded
        // into the model here.
        ImportState state(nullptr, &other, c.version);
        QJsonObject assets = state.upgraded_assets(top);
        // The order matters: upgraded_assets first brings the top level into the current layout,
        // then this upgrades the objects inside it.
        upgrade_tree(state, assets, false);
        // Fresh uuids are given to every list that the upgrades create.
        EXPECT_EQ(assets["compositions"].toObject()["uuid"].isString() || c.version > 2, true)
            << c.name;
        // The expected files are not stripped, so they must be stored without any "uuid" keys.
        strip_uuids(assets);
        EXPECT_EQ(assets, read_json(QString(c.name) + ".expected.json"))
            << c.name << "\n"
            << QJsonDocument(assets).toJson().toStdString();
    }
}

TEST_F(NativeReader, UpgradedObjectsLoadIntoTheModel)
{
    QJsonObject top = read_json("v1.deru");
    ImportState state(&format, &other, 1);
    QJsonObject main = top["animation"].toObject();
    model::Composition loaded(&other);
    MessageLog log(&format);
    // The steps of a load done by hand: upgrade the JSON, fill the object from it, then resolve
    // references. Resolving comes last because a reference may name an object that appears later
    // in the file.
    state.version_fixup(main);
    state.do_load_object(&loaded, main, ImportState::UnresolvedPath(&loaded));
    state.resolve();
    // The old empty layer had no end frame: it arrives as null and the default stays.
    EXPECT_EQ(log.text(), "W: Could not load last_frame for Animation Timing");
    EXPECT_EQ(loaded.name.get(), "Main");
    EXPECT_EQ(loaded.animation->last_frame.get(), 60);
    ASSERT_EQ(loaded.shapes.size(), 2);
    auto layer = static_cast<model::Layer*>(loaded.shapes[0]);
    EXPECT_EQ(layer->type_name(), "Layer");
    EXPECT_EQ(layer->animation->first_frame.get(), 10);
    EXPECT_EQ(layer->animation->last_frame.get(), 50);
    EXPECT_EQ(layer->mask->mask.get(), model::MaskSettings::Alpha);
    EXPECT_EQ(layer->shapes[0]->name.get(), "Box");
    EXPECT_EQ(static_cast<model::Layer*>(loaded.shapes[1])->shapes.size(), 0);
}

TEST_F(NativeReader, HostileStructuresDoNotCrash)
{
    // Deep nesting of groups stops at the loader's depth limit with a message.
    QJsonObject inner{{"__type__", "Group"}};
    // Each pass makes the group built so far the sole shape of a new one, which gives 401 nested
    // groups.
    for ( int i = 0; i < 400; i++ )
        inner = QJsonObject{{"__type__", "Group"}, {"shapes", QJsonArray{inner}}};
    model::Group group(&other);
    MessageLog log(&format);
    reload(&group, inner);
    EXPECT_TRUE(log.lines.contains("W: Could not load Group: objects are nested too deeply"));

    // Wrong kinds everywhere.
    QJsonObject wrong{
        {"__type__", "Rect"},    {"position", "x"}, {"size", QJsonArray{1}},
        {"name", QJsonObject{}}, {"uuid", 3},       {"rounded", QJsonObject{{"keyframes", 5}}}};
    model::Rect rect(&other);
    // Returning from this call is the main check. The values are of the wrong kind for their
    // properties, such as an array for a size and a number for a list of keyframes.
    reload(&rect, wrong);
    EXPECT_EQ(rect.size.keyframe_count(), 0);
}

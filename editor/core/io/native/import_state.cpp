/*
 * Rebuilds a document from its native JSON, held as a QJsonObject or a JsonTree. Both ways load
 * the metadata, then the assets: do_load_object walks an object's properties, and
 * load_owned_objects or load_prop fills each, coming back to do_load_object for nested objects.
 * References are only noted, with the path to their property, and resolve sets them at the end.
 * Older versions are upgraded object by object on the QJsonObject way; the tree way expects the
 * current form and converts values it does not read directly, passing them to the other. Both
 * share the depth count, open references and refused objects.
 */
#include "editor/core/io/native/import_state.hpp"

#include <cmath>

#include <QCoreApplication>
#include <QGradientStops>
#include <QJsonArray>
#include <QMetaEnum>
#include <QSizeF>
#include <QVector2D>

#include "editor/core/io/base.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/sub_object_property.hpp"
#include "editor/core/model/random_id.hpp"

namespace kelvane::io::kelvane::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("KelvaneFormat", text);
}

// Names the class of an object in the JSON; the loaders leave it out when they set unknown keys.
const QString type_key = QStringLiteral("__type__");

/// Text taken from the file, cut to a length a message can show: a hostile file could
/// otherwise put megabytes into every warning it causes.
QString excerpt(const QString& text)
{
    constexpr int limit = 64;
    if ( text.size() <= limit )
        return text;
    return text.left(limit) + QStringLiteral("\u2026");
}

// Gives null for a variant that holds no object. A pointer to a subclass is stored under its own
// type, so it is reached through QObject and cast back.
model::Object* object_in(const QVariant& value)
{
    if ( value.metaType() == QMetaType::fromType<model::Object*>() )
        return value.value<model::Object*>();
    if ( value.canConvert<QObject*>() )
        return qobject_cast<model::Object*>(value.value<QObject*>());
    return nullptr;
}

/// Moves first_frame and last_frame of an old layer or composition into an animation container.
void move_animation_range(QJsonObject& json)
{
    QJsonObject animation;
    animation[type_key] = QStringLiteral("AnimationContainer");
    animation[QStringLiteral("first_frame")] = json[QStringLiteral("first_frame")];
    animation[QStringLiteral("last_frame")] = json[QStringLiteral("last_frame")];
    json.remove(QStringLiteral("first_frame"));
    json.remove(QStringLiteral("last_frame"));
    json[QStringLiteral("animation")] = animation;
}

/**
 * An enumeration value by name or number, only when the enumeration declares it: a number
 * outside the declared values would give the property a value its type cannot hold.
 */
QVariant enum_value(model::BaseProperty* property, const QJsonValue& value)
{
    // With no enclosing meta object or no enumerator of that name there is nothing to check
    // against, and the value is handed on as it stands.
    QMetaType type = property->value().metaType();
    const QMetaObject* meta = type.metaObject();
    if ( !meta )
        return value.toVariant();
    QString name = QString::fromLatin1(type.name());
    // The enumerator is registered without its scope: for a type named A::B::Mode the text after
    // the last colon, Mode, is looked up. A name with no colon is used whole, since lastIndexOf
    // gives -1.
    int index = meta->indexOfEnumerator(name.mid(name.lastIndexOf(':') + 1).toLatin1().constData());
    if ( index < 0 )
        return value.toVariant();
    QMetaEnum meta_enum = meta->enumerator(index);

    bool ok = false;
    int number = 0;
    // An unknown name leaves ok false. For numbers, toInt gives 0 when the value is not a whole
    // int, so 2.5 fails the comparison; 2 passes it and is still refused unless the enumeration
    // declares it.
    if ( value.isString() )
        number = meta_enum.keyToValue(value.toString().toLatin1().constData(), &ok);
    else if ( value.isDouble() && value.toDouble() == double(value.toInt()) )
        number = value.toInt(), ok = meta_enum.valueToKey(number) != nullptr;
    if ( !ok )
        return {};
    QVariant result(number);
    if ( !result.convert(type) )
        return {};
    return result;
}

} // namespace

// ---- paths ----

ImportState::UnresolvedPath ImportState::UnresolvedPath::sub(const QString& name, int index) const
{
    // Works on a copy: the path of the parent goes on to serve its other properties.
    UnresolvedPath path = *this;
    path.items.push_back({name, index});
    return path;
}

ImportState::UnresolvedPath ImportState::UnresolvedPath::with_last_index(int index) const
{
    // Sets the position within a list: a path ending in shapes becomes shapes[2] for its third
    // element. An empty path comes back unchanged.
    UnresolvedPath path = *this;
    if ( !path.items.empty() )
        path.items.back().index = index;
    return path;
}

// Walks all items but the last as objects and looks the last up as a property. For
// compositions[0], shapes[2], use it takes the first composition, then its third shape, and
// returns that shape's property use. Null means that a step is missing, is no object or has an
// index out of range.
model::BaseProperty* ImportState::UnresolvedPath::prop() const
{
    model::Object* current = object;
    if ( !current || items.empty() )
        return nullptr;
    for ( std::size_t i = 0; i + 1 < items.size(); i++ )
    {
        model::BaseProperty* step = current->get_property(items[i].name);
        if ( !step || step->traits().type != model::PropertyTraits::Object )
            return nullptr;
        if ( step->traits().flags & model::PropertyTraits::List )
        {
            QVariantList list = step->value().toList();
            if ( items[i].index < 0 || items[i].index >= list.size() )
                return nullptr;
            current = object_in(list[items[i].index]);
        }
        else
        {
            current = object_in(step->value());
        }
        if ( !current )
            return nullptr;
    }
    return current->get_property(items.back().name);
}

// ---- state ----

ImportState::ImportState(ImportExport* format, model::Document* document, int document_version)
    : format(format), document(document), document_version(document_version)
{}

ImportState::~ImportState() = default;

// Kept per class by its meta object, so objects of one class ask type_name() once.
const QString& ImportState::type_name(model::Object* object)
{
    auto it = type_names.find(object->metaObject());
    if ( it == type_names.end() )
        it = type_names.emplace(object->metaObject(), object->type_name()).first;
    return it->second;
}

void ImportState::warning(const QString& message) const
{
    if ( format )
        format->warning(message);
}

void ImportState::load_document(QJsonObject json)
{
    // The tree is handed down and let go of as objects are built from it, so that a large
    // file does not hold its whole tree and its whole document at once.
    load_metadata(json);
    QJsonObject assets = upgraded_assets(std::move(json));
    do_load_object(document->assets(), std::move(assets), UnresolvedPath(document->assets()));
    // A reference may name an object that comes later in the file, so this has to wait until the
    // assets are loaded.
    resolve();
}

QJsonObject ImportState::upgraded_assets(QJsonObject json)
{
    // The defs of versions 1 and 2 are turned into assets by version_fixup below.
    QJsonObject assets =
        json[document_version <= 2 ? QStringLiteral("defs") : QStringLiteral("assets")].toObject();

    // Up to version 7 the main composition stands apart, under animation. It is put in front of
    // the others: main M and precompositions A, B become M, A, B. version_fixup relies on this
    // order when it completes A and B from the first composition.
    if ( document_version <= 7 )
    {
        QJsonObject precomps;
        QJsonArray values;
        if ( assets.contains(QStringLiteral("precompositions")) )
        {
            precomps = assets[QStringLiteral("precompositions")].toObject();
            // Before version 3 the list was a bare array of compositions.
            if ( assets[QStringLiteral("precompositions")].isArray() )
                values = assets[QStringLiteral("precompositions")].toArray();
            else
                values = precomps[QStringLiteral("values")].toArray();
        }
        else
        {
            precomps[type_key] = QStringLiteral("CompositionList");
        }
        if ( json[QStringLiteral("animation")].isObject() )
        {
            values.prepend(json[QStringLiteral("animation")]);
            json.remove(QStringLiteral("animation"));
        }
        if ( document_version <= 2 )
        {
            // The list object is built by the upgrade of the old definitions: hand it the array.
            assets[QStringLiteral("precompositions")] = values;
        }
        else
        {
            precomps[QStringLiteral("values")] = values;
            assets[QStringLiteral("precompositions")] = precomps;
        }
    }

    // Comes last, because the upgrade of the assets renames the precompositions filled in above.
    version_fixup(assets);
    return assets;
}

void ImportState::load_metadata(const QJsonObject& json)
{
    // Missing sections read as empty objects. metadata is replaced, whereas keywords are added to
    // those the document already holds.
    document->metadata() = json[QStringLiteral("metadata")].toObject().toVariantMap();
    QJsonObject info = json[QStringLiteral("info")].toObject();
    auto& doc_info = document->info();
    doc_info.author = info[QStringLiteral("author")].toString();
    doc_info.description = info[QStringLiteral("description")].toString();
    for ( const QJsonValue& keyword : info[QStringLiteral("keywords")].toArray() )
        doc_info.keywords.push_back(keyword.toString());
}

QJsonObject ImportState::fixed_asset_list(const QString& type_name, const QJsonValue& values)
{
    // The uuid is random, so loading the same old file twice gives these lists different ones.
    return QJsonObject{
        {type_key, type_name},
        {QStringLiteral("values"), values},
        {QStringLiteral("uuid"), model::random_uuid().toString()},
    };
}

// Upgrades one object and leaves nested ones to be upgraded as they are loaded. The steps run from
// old to new, and later ones build on earlier ones. It has to see an object once only: the Trim
// step swaps two values and would swap them back on a second run.
void ImportState::version_fixup(QJsonObject& json)
{
    if ( document_version >= KelvaneFormat::format_version )
        return;

    const QString type = json[type_key].toString();

    if ( document_version == 1 )
    {
        // The class keeps its name here; the step for versions up to 7 renames it to Composition.
        if ( type == QLatin1String("MainComposition") )
        {
            move_animation_range(json);
            json[QStringLiteral("shapes")] = json[QStringLiteral("layers")];
            json.remove(QStringLiteral("layers"));
        }
        else if ( type == QLatin1String("ShapeLayer") )
        {
            move_animation_range(json);
            json[type_key] = QStringLiteral("Layer");
        }
        else if ( type == QLatin1String("EmptyLayer") )
        {
            // Becomes an ordinary layer with an empty shape list.
            move_animation_range(json);
            json[type_key] = QStringLiteral("Layer");
            json[QStringLiteral("shapes")] = QJsonArray();
        }
    }

    if ( document_version <= 2 && type == QLatin1String("Defs") )
    {
        static const std::vector<std::pair<QString, QString>> lists = {
            {QStringLiteral("colors"), QStringLiteral("NamedColorList")},
            {QStringLiteral("gradient_colors"), QStringLiteral("GradientColorsList")},
            {QStringLiteral("gradients"), QStringLiteral("GradientList")},
            {QStringLiteral("images"), QStringLiteral("BitmapList")},
            {QStringLiteral("precompositions"), QStringLiteral("PrecompositionList")},
        };
        // A list the file leaves out is not added; its property keeps what the new document has.
        for ( const auto& [key, list_type] : lists )
            if ( json.contains(key) )
                json[key] = fixed_asset_list(list_type, json[key]);
        json[QStringLiteral("uuid")] = model::random_uuid().toString();
        json[type_key] = QStringLiteral("Assets");
    }

    // Read again: a Defs object has just become Assets, and the steps below have to see the new
    // name.
    const QString upgraded_type = json[type_key].toString();

    if ( document_version <= 3 && upgraded_type == QLatin1String("Assets") )
        json[QStringLiteral("fonts")] = fixed_asset_list(QStringLiteral("FontList"), QJsonArray());

    if ( document_version <= 4 && upgraded_type == QLatin1String("Trim") )
    {
        // The two names trade places: Individually is written as Simultaneously, and any other
        // value, or none, as Individually.
        bool individually =
            json[QStringLiteral("multiple")].toString() == QLatin1String("Individually");
        json[QStringLiteral("multiple")] =
            individually ? QStringLiteral("Simultaneously") : QStringLiteral("Individually");
    }

    // The switch becomes an enumeration number, which enum_value then checks; anything but true
    // gives 0.
    if ( document_version <= 5 && upgraded_type == QLatin1String("MaskSettings") )
        json[QStringLiteral("mask")] = json[QStringLiteral("mask")].toBool() ? 1 : 0;

    if ( document_version <= 7 )
    {
        if ( upgraded_type == QLatin1String("MainComposition") )
        {
            json[type_key] = QStringLiteral("Composition");
        }
        else if ( upgraded_type == QLatin1String("Precomposition") )
        {
            json[type_key] = QStringLiteral("Composition");
            // The compositions load in order, so the main one is complete by the time the next is
            // upgraded. It lends the fps, width and height that an old precomposition lacks; a
            // value the file gives is kept.
            if ( model::Composition* main = first_composition(document) )
            {
                if ( !json.contains(QStringLiteral("fps")) )
                    json[QStringLiteral("fps")] = double(main->fps.get());
                if ( !json.contains(QStringLiteral("width")) )
                    json[QStringLiteral("width")] = main->width.get();
                if ( !json.contains(QStringLiteral("height")) )
                    json[QStringLiteral("height")] = main->height.get();
            }
        }
        else if ( upgraded_type == QLatin1String("PrecompositionList") )
        {
            json[type_key] = QStringLiteral("CompositionList");
        }
        else if ( upgraded_type == QLatin1String("Assets") )
        {
            json[QStringLiteral("compositions")] =
                json[QStringLiteral("precompositions")].toObject();
            json.remove(QStringLiteral("precompositions"));
        }
    }
}

// Gives the caller a new object to own, and a plain Object for an unknown type, so that loading
// goes on after the warning.
model::Object* ImportState::build_object(const QString& type_name)
{
    model::Object* object = model::Factory::static_build(type_name, document);
    if ( !object )
    {
        warning(tr("Unknown object of type '%1'").arg(excerpt(type_name)));
        object = new model::Object(document);
    }
    return object;
}

// For objects that no list takes over at once: each is also entered in created.
model::Object* ImportState::create_object(const QString& type_name)
{
    model::Object* object = build_object(type_name);
    created.emplace_back(object);
    return object;
}

void ImportState::do_load_object(model::Object* object, QJsonObject json,
                                 const UnresolvedPath& path)
{
    // Nested objects come back here through load_prop and load_owned_objects, so a deeply nested
    // file would otherwise exhaust the stack. The refused object stays as it was built.
    if ( depth >= max_depth )
    {
        warning(tr("Could not load %1: objects are nested too deeply")
                    .arg(excerpt(object->object_name())));
        return;
    }
    // Paired with the decrement at the end; nothing in between returns.
    depth++;

    QString json_type = json[type_key].toString();
    // Only a warning: the object still takes the properties it shares with the file.
    if ( json_type != type_name(object) )
        warning(tr("Wrong object type: expected '%1' but got '%2'")
                    .arg(object->type_name(), excerpt(json_type)));

    // Follows the order of the object's properties, not of the keys in the file.
    for ( model::BaseProperty* property : object->properties() )
    {
        auto it = json.constFind(property->name());
        if ( it == json.constEnd() )
            continue;
        // The iterator stays usable after false, because json is changed only when the call
        // returns true.
        if ( load_owned_objects(property, json, path) )
            continue;
        // Only objects and references keep where they were found.
        const auto type = property->traits().type;
        // A path is copied and extended only where it will be needed: a reference is set later
        // through it, and an object passes it on to its members.
        bool located =
            type == model::PropertyTraits::Object || type == model::PropertyTraits::Reference;
        if ( !load_prop(property, *it, located ? path.sub(property->name()) : path) )
            warning(tr("Could not load %1 for %2")
                        .arg(property->name(), excerpt(object->object_name())));
    }

    // Keys that match no property are offered to the object by name. Those emptied by
    // load_owned_objects are still here, but has() finds them.
    for ( auto it = json.constBegin(); it != json.constEnd(); ++it )
    {
        if ( it.key() == type_key || object->has(it.key()) )
            continue;
        if ( !object->set(it.key(), it.value().toVariant()) )
            warning(tr("Could not set property %1").arg(excerpt(it.key())));
    }

    depth--;
}

// Loads objects that stand inside this one, moving their JSON out of json so that it is freed on
// the way. On false json is unchanged and load_prop takes over.
bool ImportState::load_owned_objects(model::BaseProperty* property, QJsonObject& json,
                                     const UnresolvedPath& path)
{
    const model::PropertyTraits traits = property->traits();
    if ( traits.type != model::PropertyTraits::Object )
        return false;
    const QString& name = property->name();
    QJsonValue value = json.value(name);
    if ( traits.flags & model::PropertyTraits::List )
    {
        if ( !value.isArray() )
            return false;
        QJsonArray array = value.toArray();
        // The key stays, empty, so that it is not taken for an unknown property.
        value = QJsonValue();
        // value and the member in json both drop their hold on the array. Qt shares it between
        // copies, so otherwise clearing an element would copy the array and free nothing.
        json[name] = QJsonValue();
        load_object_list(property, std::move(array), path.sub(name));
        return true;
    }
    auto sub = dynamic_cast<model::SubObjectPropertyBase*>(property);
    if ( !sub || !value.isObject() )
        return false;
    QJsonObject sub_json = value.toObject();
    // The class name is compared after the upgrade, since an old file may use an older name.
    // sub_json is a copy, so on a mismatch load_prop still finds the original and upgrades it
    // once.
    version_fixup(sub_json);
    if ( sub_json[type_key].toString() != sub->sub_object()->type_name() )
        return false;
    value = QJsonValue();
    json[name] = QJsonValue();
    do_load_object(sub->sub_object(), std::move(sub_json), path.sub(name));
    return true;
}

void ImportState::load_object_list(model::BaseProperty* property, QJsonArray array,
                                   const UnresolvedPath& path)
{
    // Each element is built and put in the list first, then loaded where it stands: no
    // template is kept, so a large file costs one set of objects, not two. The element's
    // JSON is let go of as it loads.
    auto list = dynamic_cast<model::ObjectListPropertyBase*>(property);
    for ( qsizetype i = 0; i < array.size(); i++ )
    {
        if ( !array[i].isObject() )
        {
            warning(tr("Item %1 for %2 in %3 isn't an object")
                        .arg(i)
                        .arg(property->name(), excerpt(property->object()->object_name())));
            continue;
        }
        QJsonObject json = array[i].toObject();
        array[i] = QJsonValue();
        version_fixup(json);
        std::unique_ptr<model::Object> object(build_object(json[type_key].toString()));
        // Ownership goes to the list; a refused element is gone afterwards, as is one for a
        // property that is no list.
        model::Object* inserted = list ? list->insert_owned(std::move(object), -1) : nullptr;
        if ( !inserted )
        {
            warning(tr("Item %1 for %2 in %3 is not acceptable")
                        .arg(i)
                        .arg(property->name(), excerpt(property->object()->object_name())));
        }
        else
        {
            // The position in the list, not in the file, since skipped elements count only in i.
            // For 5, A, B read into an empty list the number is skipped, so A has i = 1 and index
            // 0.
            int index = property->value().toList().size() - 1;
            do_load_object(inserted, std::move(json), path.with_last_index(index));
        }
    }
}

void ImportState::load_keyframes(model::BaseProperty* property, const QJsonObject& json)
{
    auto animated = dynamic_cast<model::AnimatableBase*>(property);
    if ( !animated )
        return;

    // A bad keyframe is skipped with a warning; the others still load.
    for ( const QJsonValue& element : json[QStringLiteral("keyframes")].toArray() )
    {
        QJsonObject kf = element.toObject();
        if ( !kf.contains(QStringLiteral("time")) )
        {
            warning(tr("Keyframe must specify a time"));
            continue;
        }
        if ( !kf.contains(QStringLiteral("value")) )
        {
            warning(tr("Keyframe must specify a value"));
            continue;
        }
        KeyframeData data;
        data.time = kf[QStringLiteral("time")].toDouble();
        data.value = load_prop_value(property, kf[QStringLiteral("value")], false, {});
        // False for a missing or empty member, which add_keyframe treats as not given.
        auto point = [&](const QString& key, QPointF& out) {
            return load_2d(kf[key], QStringLiteral("x"), QStringLiteral("y"), out);
        };
        data.has_before = point(QStringLiteral("before"), data.before);
        data.has_after = point(QStringLiteral("after"), data.after);
        data.has_in = point(QStringLiteral("tan_in"), data.tan_in);
        data.has_out = point(QStringLiteral("tan_out"), data.tan_out);
        data.point_type = kf[QStringLiteral("point_type")].toInt(0);
        add_keyframe(property, animated, data);
    }
}

void ImportState::add_keyframe(model::BaseProperty* property, model::AnimatableBase* animated,
                               const KeyframeData& data)
{
    model::KeyframeBase* keyframe =
        std::isfinite(data.time) ? animated->set_keyframe(data.time, data.value, nullptr, false)
                                 : nullptr;
    if ( !keyframe )
    {
        warning(tr("Could not add keyframe"));
        return;
    }

    // Both handles are needed; one alone is dropped and the keyframe gets the fixed transition
    // from (0, 0) to (1, 1).
    if ( data.has_before && data.has_after )
        keyframe->set_transition(model::KeyframeTransition(data.before, data.after, false));
    else
        keyframe->set_transition(model::KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true));

    if ( property->traits().type != model::PropertyTraits::Point )
        return;
    // Tangents are read only for Point properties. With neither in the file the point stays as
    // set_keyframe made it.
    auto point_kf = dynamic_cast<model::Keyframe<QPointF>*>(keyframe);
    if ( !point_kf || !(data.has_in || data.has_out) )
        return;
    // A missing tangent lies on the point.
    QPointF pos = point_kf->get();
    // With the point at (10, 10) and only tan_out (20, 10) given, tan_in becomes (10, 10).
    point_kf->set_point(math::bezier::Point(pos, data.has_in ? data.tan_in : pos,
                                            data.has_out ? data.tan_out : pos,
                                            math::bezier::PointType(data.point_type)));
}

// Handles a property in order of its form: list, animated, reference, uuid, embedded object, then
// a plain value. False makes the caller warn with the names of the property and the object.
bool ImportState::load_prop(model::BaseProperty* property, const QJsonValue& value,
                            const UnresolvedPath& path)
{
    const model::PropertyTraits traits = property->traits();

    if ( traits.flags & model::PropertyTraits::List )
    {
        if ( !value.isArray() )
            return false;
        if ( traits.type == model::PropertyTraits::Object )
        {
            load_object_list(property, value.toArray(), path);
            return true;
        }
        QVariantList items;
        for ( const QJsonValue& element : value.toArray() )
            items.push_back(load_prop_value(property, element, false, {}));
        return property->set_value(items);
    }

    if ( traits.flags & model::PropertyTraits::Animated )
    {
        QJsonObject json = value.toObject();
        // A static value wins: when value is present, keyframes are not read. Refused keyframes
        // warn for themselves, so the property counts as loaded either way.
        if ( json.contains(QStringLiteral("value")) )
            return property->set_value(
                load_prop_value(property, json[QStringLiteral("value")], true, path));
        load_keyframes(property, json);
        return true;
    }

    if ( traits.type == model::PropertyTraits::Reference )
    {
        // An unreadable uuid stands for no reference and passes without a warning. A real one
        // waits in unresolved, as its target may not be loaded yet.
        QUuid uuid = QUuid::fromString(value.toString());
        if ( !uuid.isNull() )
            unresolved.emplace_back(path, uuid);
        return true;
    }

    if ( traits.type == model::PropertyTraits::Uuid )
    {
        // Here an unreadable uuid is refused, and the object keeps the one it has.
        QUuid uuid = QUuid::fromString(value.toString());
        if ( uuid.isNull() )
            return false;
        return property->set_value(uuid);
    }

    // An embedded object of the class the file names is read where it stands: loading a copy
    // and assigning it would build the whole subtree twice (the assets hold every composition).
    if ( traits.type == model::PropertyTraits::Object && value.isObject() )
    {
        if ( auto sub = dynamic_cast<model::SubObjectPropertyBase*>(property) )
        {
            QJsonObject json = value.toObject();
            version_fixup(json);
            if ( json[type_key].toString() == sub->sub_object()->type_name() )
            {
                do_load_object(sub->sub_object(), json, path);
                return true;
            }
        }
    }

    // Reached for plain values and for embedded objects whose class differs from the one in place:
    // those are built apart, loaded and then offered to the property.
    QVariant converted = load_prop_value(property, value, true, path);
    bool result = property->set_value(converted);
    // A refused value that the property already holds (a default such as an open frame
    // range) is no loss.
    if ( !result && traits.type != model::PropertyTraits::Object && converted.isValid() &&
         property->value() == converted )
        return true;
    // The warning about it comes from resolve, after loading; object_in may give null for a value
    // that was no object.
    if ( !result && traits.type == model::PropertyTraits::Object )
        invalid.push_back(object_in(converted));
    return result;
}

// Converts a value without setting it on the property; an invalid QVariant means that it could not
// be read.
QVariant ImportState::load_prop_value(model::BaseProperty* property, const QJsonValue& value,
                                      bool load_objects, const UnresolvedPath& path)
{
    switch ( property->traits().type )
    {
        case model::PropertyTraits::Object:
        {
            if ( !value.isObject() )
                return {};
            QJsonObject json = value.toObject();
            version_fixup(json);
            model::Object* object = create_object(json[type_key].toString());
            // With load_objects false the object is left as built and its JSON, already upgraded,
            // is kept in deferred.
            if ( load_objects )
                do_load_object(object, json, path);
            else
                deferred[object] = json;
            return QVariant::fromValue(object);
        }
        case model::PropertyTraits::Reference:
        case model::PropertyTraits::Uuid:
            return {};
        case model::PropertyTraits::Point:
        {
            QPointF p;
            if ( load_2d(value, QStringLiteral("x"), QStringLiteral("y"), p) )
                return p;
            return {};
        }
        case model::PropertyTraits::Color:
            return load_color(value);
        case model::PropertyTraits::Size:
        {
            QJsonObject json = value.toObject();
            // An empty object counts as no value, but a single missing side reads as 0: a width of
            // 10 alone gives 10 by 0.
            if ( json.isEmpty() )
                return {};
            return QSizeF(json[QStringLiteral("width")].toDouble(),
                          json[QStringLiteral("height")].toDouble());
        }
        case model::PropertyTraits::Vector2D:
        {
            QJsonObject json = value.toObject();
            if ( json.isEmpty() )
                return {};
            return QVector2D(json[QStringLiteral("x")].toDouble(),
                             json[QStringLiteral("y")].toDouble());
        }
        case model::PropertyTraits::Bezier:
        {
            if ( !value.isObject() )
                return {};
            QJsonObject json = value.toObject();
            math::bezier::Bezier bezier;
            bezier.set_closed(json[QStringLiteral("closed")].toBool(false));
            for ( const QJsonValue& element : json[QStringLiteral("points")].toArray() )
            {
                // Skipped, not replaced: the points after it move up by one.
                if ( !element.isObject() )
                    continue;
                QJsonObject p = element.toObject();
                // load_2d leaves its target alone when the member is missing, so such a point
                // keeps what it was built with.
                math::bezier::Point point;
                load_2d(p[QStringLiteral("pos")], QStringLiteral("x"), QStringLiteral("y"),
                        point.pos);
                load_2d(p[QStringLiteral("tan_in")], QStringLiteral("x"), QStringLiteral("y"),
                        point.tan_in);
                load_2d(p[QStringLiteral("tan_out")], QStringLiteral("x"), QStringLiteral("y"),
                        point.tan_out);
                point.type = math::bezier::PointType(p[QStringLiteral("type")].toInt(0));
                bezier.points().push_back(point);
            }
            return QVariant::fromValue(bezier);
        }
        case model::PropertyTraits::Bytes:
            return QByteArray::fromBase64(value.toString().toLatin1());
        case model::PropertyTraits::GradientStops:
        {
            if ( !value.isArray() )
                return {};
            QGradientStops stops;
            for ( const QJsonValue& element : value.toArray() )
            {
                if ( !element.isObject() )
                    continue;
                QJsonObject stop = element.toObject();
                // A stop without an offset lies at 0.
                stops.push_back({stop[QStringLiteral("offset")].toDouble(0),
                                 load_color(stop[QStringLiteral("color")])});
            }
            return QVariant::fromValue(stops);
        }
        case model::PropertyTraits::Enum:
            return enum_value(property, value);
        default:
            return value.toVariant();
    }
}

bool ImportState::load_2d(const QJsonValue& value, const QString& x_key, const QString& y_key,
                          QPointF& out)
{
    // out is written only on success. One missing coordinate reads as 0, so x = 3 alone gives (3,
    // 0).
    QJsonObject json = value.toObject();
    if ( json.isEmpty() )
        return false;
    out = QPointF(json[x_key].toDouble(0), json[y_key].toDouble(0));
    return true;
}

QColor ImportState::load_color(const QJsonValue& value)
{
    return load_color(value.toString());
}

QColor ImportState::load_color(const QString& text)
{
    // The file puts alpha last, where Qt reads nine characters as alpha first, so the text is
    // split: #ff000080 gives red #ff0000 with alpha 0x80 = 128. Alpha digits that cannot be read
    // give 0.
    if ( text.startsWith(QLatin1Char('#')) && text.size() == 9 )
    {
        bool ok = false;
        int alpha = text.right(2).toInt(&ok, 16);
        QColor color = QColor::fromString(text.left(7));
        if ( color.isValid() )
            color.setAlpha(ok ? alpha : 0);
        return color;
    }
    return QColor::fromString(text);
}

// ---- from a tree ----

const std::vector<quint32>& ImportState::property_keys(JsonTree& tree, model::Object* object,
                                                       std::vector<quint32>& scratch)
{
    // Key numbers belong to one tree, so another tree empties the cache and looks the type key up
    // anew.
    if ( keys_tree != &tree )
    {
        class_keys.clear();
        keys_tree = &tree;
        type_key_id = tree.key_id(type_key);
    }
    const auto& properties = object->properties();
    ClassKeys& cached = class_keys[object->metaObject()];
    // Filled by the first object of its class that has properties.
    bool fill = cached.names.empty() && !properties.empty();
    // Names are compared by address and length, which costs no text comparison. A name stored
    // elsewhere counts as different, and the only cost is a fresh lookup into scratch.
    bool same = cached.names.size() == properties.size();
    for ( std::size_t i = 0; same && !fill && i < properties.size(); i++ )
        same = cached.names[i] ==
               std::make_pair(properties[i]->name().constData(), properties[i]->name().size());
    if ( same && !fill )
        return cached.keys;

    // Filled once; an object that differs gets its own, so that the kept ones never change
    // while a caller walks them.
    std::vector<quint32>& keys = fill ? cached.keys : scratch;
    keys.clear();
    for ( model::BaseProperty* property : properties )
    {
        // Parallel to properties: keys[i] is the number of properties[i].
        keys.push_back(tree.key_id(property->name()));
        if ( fill )
            cached.names.emplace_back(property->name().constData(), property->name().size());
    }
    return keys;
}

QString ImportState::json_type(JsonTree& tree, const JsonTree::Node& json) const
{
    // type_key_id holds only for the tree property_keys last saw; for another the number is looked
    // up.
    const JsonTree::Node* type =
        tree.member(json, keys_tree == &tree ? type_key_id : tree.key_id(type_key));
    return type ? tree.string(*type) : QString();
}

// Compares the bytes in the tree with the name directly, so the usual match builds no QString.
bool ImportState::has_type(JsonTree& tree, const JsonTree::Node& json, const QString& name) const
{
    const JsonTree::Node* type =
        tree.member(json, keys_tree == &tree ? type_key_id : tree.key_id(type_key));
    QByteArrayView bytes = type ? tree.bytes(*type) : QByteArrayView();
    return QAnyStringView::equal(QUtf8StringView(bytes), name);
}

// Applies no upgrades to the assets, so the tree has to be in the current form already.
void ImportState::load_document(JsonTree& tree)
{
    JsonTree::Node& root = tree.root();
    QJsonObject top;
    for ( const QString& key : {QStringLiteral("metadata"), QStringLiteral("info")} )
        if ( const JsonTree::Node* value = tree.member(root, key) )
            top[key] = tree.to_json(*value);
    load_metadata(top);

    JsonTree::Node* assets = tree.member(root, QStringLiteral("assets"));
    // Without usable assets an empty object is loaded all the same, and its missing class name
    // brings the warning.
    if ( assets && assets->type == JsonTree::Object )
        do_load_object(document->assets(), tree, *assets, UnresolvedPath(document->assets()));
    else
        do_load_object(document->assets(), QJsonObject(), UnresolvedPath(document->assets()));
    resolve();
}

void ImportState::do_load_object(model::Object* object, JsonTree& tree, const JsonTree::Node& json,
                                 const UnresolvedPath& path)
{
    if ( depth >= max_depth )
    {
        warning(tr("Could not load %1: objects are nested too deeply")
                    .arg(excerpt(object->object_name())));
        return;
    }
    depth++;

    // keys may refer to scratch, which therefore has to live as long as it.
    std::vector<quint32> scratch;
    const std::vector<quint32>& keys = property_keys(tree, object, scratch);
    if ( !has_type(tree, json, type_name(object)) )
        warning(tr("Wrong object type: expected '%1' but got '%2'")
                    .arg(object->type_name(), excerpt(json_type(tree, json))));
    const auto& properties = object->properties();
    for ( std::size_t i = 0; i < properties.size(); i++ )
    {
        model::BaseProperty* property = properties[i];
        // Loading may change the properties while this runs; the bound keeps an added one from
        // reading past keys.
        JsonTree::Node* value = i < keys.size() ? tree.member(json, keys[i]) : nullptr;
        if ( !value )
            continue;
        if ( load_owned_objects(property, tree, *value, path) )
            continue;
        const auto type = property->traits().type;
        bool located =
            type == model::PropertyTraits::Object || type == model::PropertyTraits::Reference;
        if ( !load_prop(property, tree, *value, located ? path.sub(property->name()) : path) )
            warning(tr("Could not load %1 for %2")
                        .arg(property->name(), excerpt(object->object_name())));
    }

    for ( const JsonTree::Node* it = tree.begin(json); it != tree.end(json); ++it )
    {
        const QString& key = tree.key_name(*it);
        // A key is a property's when one of the names has its number (unless loading
        // changed the properties).
        bool known = properties.size() == keys.size()
                         ? std::find(keys.begin(), keys.end(), it->key) != keys.end()
                         : object->has(key);
        // type_key_id is right for this tree, because property_keys set it above.
        if ( it->key == type_key_id || known )
            continue;
        // Converted only here, for keys no property claims.
        if ( !object->set(key, tree.to_json(*it).toVariant()) )
            warning(tr("Could not set property %1").arg(excerpt(key)));
    }

    depth--;
}

// On false the node is unchanged and load_prop gets its turn.
bool ImportState::load_owned_objects(model::BaseProperty* property, JsonTree& tree,
                                     JsonTree::Node& value, const UnresolvedPath& path)
{
    const model::PropertyTraits traits = property->traits();
    if ( traits.type != model::PropertyTraits::Object )
        return false;
    const QString& name = property->name();
    if ( traits.flags & model::PropertyTraits::List )
    {
        if ( value.type != JsonTree::Array )
            return false;
        // The key stays, as null, so that it is not taken for an unknown property.
        JsonTree::Node array = value;
        value.type = JsonTree::Null;
        load_object_list(property, tree, array, path.sub(name));
        return true;
    }
    auto sub = dynamic_cast<model::SubObjectPropertyBase*>(property);
    if ( !sub || value.type != JsonTree::Object )
        return false;
    // No upgrade comes before the comparison here, unlike in the QJsonObject form.
    if ( !has_type(tree, value, sub->sub_object()->type_name()) )
        return false;
    // The copy is taken first: it still leads to the children after the node itself is marked
    // null.
    JsonTree::Node json = value;
    value.type = JsonTree::Null;
    do_load_object(sub->sub_object(), tree, json, path.sub(name));
    return true;
}

void ImportState::load_object_list(model::BaseProperty* property, JsonTree& tree,
                                   const JsonTree::Node& array, const UnresolvedPath& path)
{
    auto list = dynamic_cast<model::ObjectListPropertyBase*>(property);
    // Counts skipped elements too, for the warnings; the index further down counts those in the
    // list.
    qsizetype i = 0;
    for ( const JsonTree::Node* it = tree.begin(array); it != tree.end(array); ++it, ++i )
    {
        if ( it->type != JsonTree::Object )
        {
            warning(tr("Item %1 for %2 in %3 isn't an object")
                        .arg(i)
                        .arg(property->name(), excerpt(property->object()->object_name())));
            continue;
        }
        std::unique_ptr<model::Object> object(build_object(json_type(tree, *it)));
        model::Object* inserted = list ? list->insert_owned(std::move(object), -1) : nullptr;
        if ( !inserted )
        {
            warning(tr("Item %1 for %2 in %3 is not acceptable")
                        .arg(i)
                        .arg(property->name(), excerpt(property->object()->object_name())));
        }
        else
        {
            int index = property->value().toList().size() - 1;
            do_load_object(inserted, tree, *it, path.with_last_index(index));
        }
    }
}

// Reads object lists, animated properties, references and uuids straight from the tree, which
// avoids building QJson copies of large parts. The rest is converted and goes to the other
// load_prop.
bool ImportState::load_prop(model::BaseProperty* property, JsonTree& tree, JsonTree::Node& value,
                            const UnresolvedPath& path)
{
    const model::PropertyTraits traits = property->traits();

    if ( (traits.flags & model::PropertyTraits::List) &&
         traits.type == model::PropertyTraits::Object )
    {
        if ( value.type != JsonTree::Array )
            return false;
        load_object_list(property, tree, value, path);
        return true;
    }

    // Lists of plain values skip this and are converted below.
    if ( !(traits.flags & model::PropertyTraits::List) )
    {
        if ( traits.flags & model::PropertyTraits::Animated )
        {
            if ( const JsonTree::Node* current = tree.member(value, QStringLiteral("value")) )
                return property->set_value(load_prop_value(property, tree, *current, true, path));
            load_keyframes(property, tree, value);
            return true;
        }

        if ( traits.type == model::PropertyTraits::Reference ||
             traits.type == model::PropertyTraits::Uuid )
        {
            QUuid uuid = QUuid::fromString(QUtf8StringView(tree.bytes(value)));
            // A uuid has to be readable, while a reference without one counts as empty and loaded.
            if ( traits.type == model::PropertyTraits::Uuid )
                return !uuid.isNull() && property->set_value(uuid);
            if ( !uuid.isNull() )
                unresolved.emplace_back(path, uuid);
            return true;
        }
    }

    return load_prop(property, tree.to_json(value), path);
}

void ImportState::load_keyframes(model::BaseProperty* property, JsonTree& tree,
                                 const JsonTree::Node& json)
{
    auto animated = dynamic_cast<model::AnimatableBase*>(property);
    if ( !animated )
        return;
    const JsonTree::Node* keyframes = tree.member(json, QStringLiteral("keyframes"));
    // A property with neither a value nor a keyframe array is left as it is, without a warning.
    if ( !keyframes || keyframes->type != JsonTree::Array )
        return;

    for ( const JsonTree::Node* kf = tree.begin(*keyframes); kf != tree.end(*keyframes); ++kf )
    {
        auto member = [&](const QString& key) { return tree.member(*kf, key); };
        const JsonTree::Node* time_json = member(QStringLiteral("time"));
        if ( !time_json )
        {
            warning(tr("Keyframe must specify a time"));
            continue;
        }
        const JsonTree::Node* value_json = member(QStringLiteral("value"));
        if ( !value_json )
        {
            warning(tr("Keyframe must specify a value"));
            continue;
        }
        KeyframeData data;
        data.time = JsonTree::to_double(time_json);
        data.value = load_prop_value(property, tree, *value_json, false, {});
        // load_2d takes a null node, so a missing member needs no test here.
        data.has_before = load_2d(tree, member(QStringLiteral("before")), data.before);
        data.has_after = load_2d(tree, member(QStringLiteral("after")), data.after);
        data.has_in = load_2d(tree, member(QStringLiteral("tan_in")), data.tan_in);
        data.has_out = load_2d(tree, member(QStringLiteral("tan_out")), data.tan_out);
        const JsonTree::Node* type = member(QStringLiteral("point_type"));
        data.point_type = type ? tree.to_json(*type).toInt(0) : 0;
        add_keyframe(property, animated, data);
    }
}

// The same rule as in the QJsonObject form: missing or empty gives false and leaves out alone.
bool ImportState::load_2d(JsonTree& tree, const JsonTree::Node* value, QPointF& out)
{
    if ( !value || value->type != JsonTree::Object || value->size == 0 )
        return false;
    out = QPointF(JsonTree::to_double(tree.member(*value, QStringLiteral("x"))),
                  JsonTree::to_double(tree.member(*value, QStringLiteral("y"))));
    return true;
}

// Points, sizes, vectors and colours are read in place; other types are converted and left to the
// other form, together with load_objects and path.
QVariant ImportState::load_prop_value(model::BaseProperty* property, JsonTree& tree,
                                      const JsonTree::Node& value, bool load_objects,
                                      const UnresolvedPath& path)
{
    auto number = [&](const QString& key) { return JsonTree::to_double(tree.member(value, key)); };
    // Anything that is no object counts as empty, and so gives no size or vector.
    bool empty = value.type != JsonTree::Object || value.size == 0;
    switch ( property->traits().type )
    {
        case model::PropertyTraits::Point:
        {
            QPointF p;
            if ( load_2d(tree, &value, p) )
                return p;
            return {};
        }
        case model::PropertyTraits::Size:
            if ( empty )
                return {};
            return QSizeF(number(QStringLiteral("width")), number(QStringLiteral("height")));
        case model::PropertyTraits::Vector2D:
            if ( empty )
                return {};
            return QVector2D(number(QStringLiteral("x")), number(QStringLiteral("y")));
        case model::PropertyTraits::Color:
            return load_color(tree.string(value));
        default:
            return load_prop_value(property, tree.to_json(value), load_objects, path);
    }
}

model::DocumentNode* ImportState::find_node(const UnresolvedPath& path, const QUuid& uuid) const
{
    if ( model::DocumentNode* node = document->find_by_uuid(uuid) )
        return node;
    // Loaded trees that do not hang in the document's assets (yet) are searched from their top.
    auto root = qobject_cast<model::DocumentNode*>(path.object);
    if ( !root )
        return nullptr;
    // Climbs to the top, so a reference can also reach objects beside or above the start of the
    // path.
    while ( model::DocumentNode* parent = root->docnode_parent() )
        root = parent;
    return root->docnode_find_by_uuid(uuid);
}

// Called once loading is done. Both lists are emptied, so a further load in the same state starts
// without old entries.
void ImportState::resolve()
{
    for ( const auto& [path, uuid] : unresolved )
    {
        model::BaseProperty* property = path.prop();
        // The path no longer leads to a property: the object along it was refused or replaced.
        if ( !property )
            continue;
        model::DocumentNode* node = find_node(path, uuid);
        if ( !node )
        {
            warning(tr("Property %1 of %2 refers to unexisting object %3")
                        .arg(property->name(), excerpt(property->object()->object_name()),
                             uuid.toString()));
            continue;
        }
        // The property decides whether the node suits it; a refusal leaves only a warning.
        if ( !property->set_value(QVariant::fromValue(node)) )
            warning(tr("Could not load %1 for %2: uuid refers to an unacceptable object")
                        .arg(property->name(), excerpt(property->object()->object_name())));
    }
    unresolved.clear();

    // Holds null where the refused value was no object, hence the test.
    for ( model::Object* object : invalid )
        if ( object )
            warning(tr("Object %1 is invalid").arg(excerpt(object->object_name())));
    invalid.clear();
}

} // namespace kelvane::io::kelvane::detail

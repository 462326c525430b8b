/*
 * Turns the model into the native JSON by two routes. The to_json overloads for objects,
 * properties and values build a JSON tree with every property in it, which the clipboard uses.
 * Saving goes through StreamWriter, which asks DocumentWriter for the entries of each object,
 * defaults left out, and puts their text straight into a buffer, falling back to to_json for
 * values it cannot write directly. The document overload of to_json builds a tree from the same
 * entries. A change to the form of a common value type therefore has to be made both in to_json
 * and in StreamWriter::scalar().
 */
#include "editor/core/io/native/kelvane_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <QGradientStops>
#include <QCborValue>
#include <QJsonArray>
#include <QSize>
#include <QUuid>
#include <QSizeF>
#include <QVector2D>

#include "editor/app/info/app_info.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/document_node.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::kelvane {

namespace {

QJsonObject point_json(const QPointF& p)
{
    return QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

QString color_name(const QColor& color)
{
    // No colour at all is written as no name, which reads back as no colour (not as black).
    if ( !color.isValid() )
        return QString();
    QString name = color.name();
    // Alpha goes at the end, after the colour digits. Adding 256 forces three hex digits, so the
    // last two keep a leading zero: alpha 10 becomes 266, which is 10a, cut to "0a".
    if ( color.alpha() != 255 )
        name += QString::number(color.alpha() + 256, 16).right(2);
    return name;
}

QJsonObject bezier_json(const math::bezier::Bezier& bezier)
{
    QJsonArray points;
    for ( const auto& point : bezier.points() )
    {
        // The point type is stored as its number, so the numeric values of that enum are part of
        // the file format.
        points.push_back(QJsonObject{
            {QStringLiteral("pos"), point_json(point.pos)},
            {QStringLiteral("tan_in"), point_json(point.tan_in)},
            {QStringLiteral("tan_out"), point_json(point.tan_out)},
            {QStringLiteral("type"), int(point.type)},
        });
    }
    return QJsonObject{{QStringLiteral("closed"), bezier.closed()},
                       {QStringLiteral("points"), points}};
}

model::Object* object_from_variant(const QVariant& value)
{
    // A variant of exactly this pointer type is taken as it is; other QObject pointers are
    // accepted if the object turns out to be a model::Object. Anything else gives null, which the
    // callers write as JSON null.
    if ( value.metaType() == QMetaType::fromType<model::Object*>() )
        return value.value<model::Object*>();
    if ( value.canConvert<QObject*>() )
        return qobject_cast<model::Object*>(value.value<QObject*>());
    return nullptr;
}

QJsonObject keyframe_json(const model::KeyframeBase* keyframe, model::PropertyTraits traits)
{
    QJsonObject json;
    json[QStringLiteral("time")] = double(keyframe->time());
    auto point_kf = dynamic_cast<const model::Keyframe<QPointF>*>(keyframe);
    if ( traits.type == model::PropertyTraits::Point && point_kf )
    {
        // Tangents and point type exist only in the bezier point; the plain value in the other
        // branch would keep nothing but the position.
        const math::bezier::Point& point = point_kf->point();
        json[QStringLiteral("value")] = point_json(point.pos);
        json[QStringLiteral("tan_in")] = point_json(point.tan_in);
        json[QStringLiteral("tan_out")] = point_json(point.tan_out);
        json[QStringLiteral("point_type")] = int(point.type);
    }
    else
    {
        json[QStringLiteral("value")] = KelvaneFormat::to_json(keyframe->value(), traits);
    }
    const auto& transition = keyframe->transition();
    // A held keyframe writes neither "before" nor "after", so the absence of both is what marks it
    // in the file.
    if ( !transition.hold() )
    {
        json[QStringLiteral("before")] = point_json(transition.before());
        json[QStringLiteral("after")] = point_json(transition.after());
    }
    return json;
}

/// Equality that keeps every bit of a number: a value that differs from the default only
/// by its sign of zero or in the last digit must still be written.
bool same_json(const QJsonValue& a, const QJsonValue& b)
{
    if ( a.type() != b.type() )
        return false;
    switch ( a.type() )
    {
        case QJsonValue::Double:
        {
            double x = a.toDouble();
            double y = b.toDouble();
            // Compares the bytes, as == would call 0.0 and -0.0 equal and a NaN unequal to itself.
            return std::memcmp(&x, &y, sizeof(x)) == 0;
        }
        case QJsonValue::Array:
        {
            QJsonArray x = a.toArray();
            QJsonArray y = b.toArray();
            if ( x.size() != y.size() )
                return false;
            for ( qsizetype i = 0; i < x.size(); i++ )
                if ( !same_json(x[i], y[i]) )
                    return false;
            return true;
        }
        case QJsonValue::Object:
        {
            QJsonObject x = a.toObject();
            QJsonObject y = b.toObject();
            if ( x.size() != y.size() )
                return false;
            // Both objects keep their keys sorted, so equal objects show the same key at the same
            // step and one joint walk is enough.
            for ( auto it = x.constBegin(), jt = y.constBegin(); it != x.constEnd(); ++it, ++jt )
                if ( it.key() != jt.key() || !same_json(it.value(), jt.value()) )
                    return false;
            return true;
        }
        default:
            return a == b;
    }
}

/// Whether two values are the same to the last bit, told without their JSON forms for the
/// plain types most properties hold. False also means "not known": the caller then compares
/// the JSON forms.
bool same_plain_value(const QVariant& a, const QVariant& b, bool& known)
{
    known = false;
    if ( a.metaType() != b.metaType() )
        return false;
    // The metatype id of such an enum is given at run time and cannot be a case of the switch
    // below.
    if ( a.metaType().flags() & QMetaType::IsEnumeration )
    {
        known = true;
        return std::memcmp(a.constData(), b.constData(), a.metaType().sizeOf()) == 0;
    }
    // The tag's type sets how many bytes are compared, so it must be the type the variant holds.
    // Only types without padding fit here, because padding bytes may differ between equal values.
    auto bits = [&](auto type_tag) {
        using T = decltype(type_tag);
        known = true;
        return std::memcmp(a.constData(), b.constData(), sizeof(T)) == 0;
    };
    switch ( a.metaType().id() )
    {
        case QMetaType::Bool:
            known = true;
            return a.toBool() == b.toBool();
        case QMetaType::Int:
            return bits(int());
        case QMetaType::Float:
            return bits(float());
        case QMetaType::Double:
            return bits(double());
        case QMetaType::QPointF:
            return bits(QPointF());
        case QMetaType::QSizeF:
            return bits(QSizeF());
        case QMetaType::QVector2D:
            return bits(QVector2D());
        case QMetaType::QString:
            known = true;
            return a.toString() == b.toString();
        case QMetaType::QColor:
        {
            // A colour's JSON form is its name: unequal colours may still share one.
            known = true;
            auto x = static_cast<const QColor*>(a.constData());
            auto y = static_cast<const QColor*>(b.constData());
            // Names have 8 bits a channel while QColor keeps 16: red 0x8000 and red 0x80ff are
            // unequal colours, yet both are written as 80, so nothing would be lost by leaving the
            // property out.
            return *x == *y || color_name(*x) == color_name(*y);
        }
        default:
            return false;
    }
}

/// Whether a property holds its default: a cheap answer where there is one.
bool holds_default(model::BaseProperty* property, model::BaseProperty* fallback, bool& known)
{
    known = false;
    const model::PropertyTraits traits = property->traits();
    if ( traits.flags & model::PropertyTraits::List )
        return false;
    if ( traits.flags & model::PropertyTraits::Animated )
    {
        // Without keyframes the JSON form is just the value wrapped in an object, so comparing the
        // values decides it. Once either side has a keyframe, the question is left to the JSON
        // forms.
        auto animated = dynamic_cast<model::AnimatableBase*>(property);
        auto default_animated = dynamic_cast<model::AnimatableBase*>(fallback);
        if ( !animated || !default_animated || animated->keyframe_count() ||
             default_animated->keyframe_count() )
            return false;
    }
    return same_plain_value(property->value(), fallback->value(), known);
}

/**
 * Decides what a whole document writes, leaving out every property that still holds the
 * value a newly built object of its class has. The reader leaves a property it finds no key
 * for as built, so the file loads to the same values, in this version and in earlier ones;
 * a document of many plain shapes shrinks to a fraction. Object ids, sub-objects and
 * keyframes are always written.
 */
class DocumentWriter
{
public:
    /// One key of an object: a plain value, a sub-object, or a list of objects.
    struct Entry
    {
        enum Kind
        {
            Plain,
            SubObject,
            List
        };
        // Points at the property's own name or at type_key, so an entry must not outlive its
        // object or the DocumentWriter.
        const QString* key;
        Kind kind;
        /// A plain value: its JSON form, or null with the property to take it from.
        QJsonValue value;
        // For a SubObject, the object to write, where null gives JSON null; prototype is the
        // object its properties are compared with.
        model::Object* object = nullptr;
        model::Object* prototype = nullptr;
        // For a List, the items as the property returned them; an item that holds no object is
        // written as null, so positions are kept.
        QVariantList items;
        // Set when the JSON form has not been made yet. In that case value means nothing, and
        // StreamWriter may write the property without a tree.
        model::BaseProperty* property = nullptr;
        /// The type name, kept once per class.
        const QString* text = nullptr;

        QJsonValue plain_json() const
        {
            // Tested first, since the type entry has neither a property nor a value.
            if ( text )
                return *text;
            return property ? KelvaneFormat::to_json(property) : value;
        }
    };

    /// The keys of object in the order they are written (sorted, as a JSON object keeps
    /// them; of two properties with one name, the later one that is written).
    std::vector<Entry> entries(model::Object* object, model::Object* prototype)
    {
        std::vector<Entry> result;
        result.reserve(object->properties().size() + 1);
        const auto& properties = object->properties();
        const std::vector<model::BaseProperty*>* defaults = nullptr;
        // Defaults are matched to properties by index, which needs a prototype of the very same
        // class with as many properties. Otherwise defaults stays null and every property is
        // written.
        if ( prototype && prototype->metaObject() == object->metaObject() &&
             prototype->properties().size() == properties.size() )
            defaults = &prototype->properties();

        // Adds the entry of the property at index (the type for -1); false when it holds
        // its default and is left out.
        auto add = [&](int index) {
            if ( index < 0 )
            {
                result.push_back({&type_key,
                                  Entry::Plain,
                                  {},
                                  nullptr,
                                  nullptr,
                                  {},
                                  nullptr,
                                  &type_name(object)});
                return true;
            }
            model::BaseProperty* property = properties[std::size_t(index)];
            model::BaseProperty* fallback = defaults ? (*defaults)[std::size_t(index)] : nullptr;
            // Another name at the same index means the two lists are out of step here; with no
            // fallback the property is written in any case.
            if ( fallback && fallback->name() != property->name() )
                fallback = nullptr;
            const model::PropertyTraits traits = property->traits();

            if ( traits.type == model::PropertyTraits::Object )
            {
                if ( traits.flags & model::PropertyTraits::List )
                {
                    QVariantList items = property->value().toList();
                    // Left out only if empty on both sides. A list that is empty where a new
                    // object has items must be written, or loading would bring those items back.
                    if ( items.isEmpty() && fallback && fallback->value().toList().isEmpty() )
                        return false;
                    result.push_back(
                        {&property->name(), Entry::List, {}, nullptr, nullptr, std::move(items)});
                }
                else
                {
                    model::Object* sub = object_from_variant(property->value());
                    // The sub-object is compared with the one its container's prototype built, not
                    // with a fresh object of its own class. If a container gives its sub-object an
                    // opacity of 0.5 when built, then 0.5 is the default here, and a value of 1 is
                    // written.
                    model::Object* sub_default =
                        fallback ? object_from_variant(fallback->value()) : nullptr;
                    result.push_back(
                        {&property->name(), Entry::SubObject, {}, sub, sub_default, {}});
                }
                return true;
            }

            // A uuid is written without comparison: it identifies the object, and references store
            // nothing else about their target.
            bool compare = fallback && traits.type != model::PropertyTraits::Uuid;
            bool known = false;
            if ( compare && holds_default(property, fallback, known) )
                return false;
            if ( known || !compare )
            {
                // The JSON form is made by whoever writes it, straight into the text if it can.
                result.push_back(
                    {&property->name(), Entry::Plain, {}, nullptr, nullptr, {}, property});
                return true;
            }
            // The cheap comparison gave no answer, so the JSON forms decide. The one made here
            // moves into the entry instead of being made a second time.
            QJsonValue value = KelvaneFormat::to_json(property);
            if ( same_json(value, default_json(fallback)) )
                return false;
            result.push_back(
                {&property->name(), Entry::Plain, std::move(value), nullptr, nullptr, {}});
            return true;
        };

        const KeyOrder& order = key_order(object);
        // The groups end with an extra mark, hence the group + 1 in the condition: each pair of
        // neighbours bounds one name. If the last property of a name is left out as a default, the
        // one before it gets its turn.
        for ( std::size_t group = 0; group + 1 < order.groups.size(); group++ )
        {
            // Of equal keys the last written one stays, as when each overwrites the one before.
            for ( int k = order.groups[group + 1] - 1; k >= order.groups[group]; k-- )
                if ( add(order.indices[std::size_t(k)]) )
                    break;
        }
        return result;
    }

    model::Object* prototype_of(model::Object* object)
    {
        // A class the factory cannot build is kept as null, so it is not tried again, and
        // entries() then writes all properties of its objects.
        auto it = prototypes.find(object->metaObject());
        if ( it == prototypes.end() )
            it = prototypes
                     .emplace(object->metaObject(),
                              std::unique_ptr<model::Object>(
                                  model::Factory::static_build(type_name(object), &scratch)))
                     .first;
        return it->second.get();
    }

    /// The object's type_name, made once per class.
    const QString& type_name(model::Object* object)
    {
        auto it = type_names.find(object->metaObject());
        if ( it == type_names.end() )
            it = type_names.emplace(object->metaObject(), object->type_name()).first;
        // unordered_map does not move its elements when it grows, so this reference stays valid;
        // Entry::text relies on that.
        return it->second;
    }

    // A member rather than a local, because entries point at it and the sorting in key_order()
    // returns references to it.
    const QString type_key = QStringLiteral("__type__");

private:
    /// The keys of a class in sorted order: the indices of its properties (-1 for the type),
    /// cut into groups of equal names.
    struct KeyOrder
    {
        // Address and length of each name's text when the order was made; comparing these is
        // quicker than comparing the text.
        std::vector<std::pair<const QChar*, qsizetype>> names;
        std::vector<int> indices;
        // Start positions within indices, plus an end mark. Properties "name", "color", "name"
        // give indices -1, 1, 0, 2 ("__type__", "color", "name", "name") and groups 0, 1, 2, 4.
        std::vector<int> groups;
    };

    /// The key order of the object's class, made again only for an object whose property
    /// names are not those the class had (names are literals, shared by all instances).
    const KeyOrder& key_order(model::Object* object)
    {
        const auto& properties = object->properties();
        KeyOrder& order = key_orders[object->metaObject()];
        // A fresh KeyOrder has no names and would match an object without properties; its empty
        // groups show that it has not been filled yet.
        bool same = order.names.size() == properties.size() && !order.groups.empty();
        for ( std::size_t i = 0; same && i < properties.size(); i++ )
            same = order.names[i] ==
                   std::make_pair(properties[i]->name().constData(), properties[i]->name().size());
        if ( same )
            return order;

        order.names.clear();
        for ( model::BaseProperty* property : properties )
            order.names.emplace_back(property->name().constData(), property->name().size());
        auto name = [&](int index) -> const QString& {
            return index < 0 ? type_key : properties[std::size_t(index)]->name();
        };
        // One place more than there are properties, for the type. Position i starts as index i -
        // 1, so three properties give -1, 0, 1, 2 before sorting.
        order.indices.resize(properties.size() + 1);
        for ( std::size_t i = 0; i < order.indices.size(); i++ )
            order.indices[i] = int(i) - 1;
        // Must be stable: equal names stay in property order, so the back of a group is the
        // property that would overwrite the others. The order must also be that of a JSON object's
        // keys, or the streamed text would differ from the tree's.
        std::stable_sort(order.indices.begin(), order.indices.end(),
                         [&](int a, int b) { return name(a) < name(b); });
        order.groups.clear();
        for ( std::size_t i = 0; i < order.indices.size(); i++ )
            if ( i == 0 || name(order.indices[i]) != name(order.indices[i - 1]) )
                order.groups.push_back(int(i));
        order.groups.push_back(int(order.indices.size()));
        return order;
    }

    const QJsonValue& default_json(model::BaseProperty* property)
    {
        // Keyed by the address of a prototype's property, which holds as long as the prototypes
        // live. Many objects of one class ask for the same default, so its JSON form is made once.
        auto it = default_values.find(property);
        if ( it == default_values.end() )
            it = default_values.emplace(property, KelvaneFormat::to_json(property)).first;
        return it->second;
    }

    // Prototypes belong to a document of their own, as the objects a reader builds do.
    model::Document scratch;
    // Declared after scratch, so the prototypes are destroyed before the document they were built
    // for.
    std::unordered_map<const QMetaObject*, std::unique_ptr<model::Object>> prototypes;
    std::unordered_map<const QMetaObject*, QString> type_names;
    std::unordered_map<const QMetaObject*, KeyOrder> key_orders;
    std::unordered_map<model::BaseProperty*, QJsonValue> default_values;
};

/// The document object as a JSON tree.
QJsonObject tree(DocumentWriter& writer, model::Object* object, model::Object* prototype)
{
    QJsonObject json;
    for ( DocumentWriter::Entry& entry : writer.entries(object, prototype) )
    {
        // For a sub-object or a list this is merely null and is replaced below.
        QJsonValue value = entry.plain_json();
        if ( entry.kind == DocumentWriter::Entry::SubObject )
        {
            value = entry.object ? QJsonValue(tree(writer, entry.object, entry.prototype))
                                 : QJsonValue();
        }
        else if ( entry.kind == DocumentWriter::Entry::List )
        {
            QJsonArray items;
            for ( const QVariant& item : entry.items )
            {
                model::Object* child = object_from_variant(item);
                // A list item has no counterpart in the container's prototype, so it is compared
                // with a new object of its own class.
                items.push_back(child ? QJsonValue(tree(writer, child, writer.prototype_of(child)))
                                      : QJsonValue());
            }
            value = items;
        }
        json[*entry.key] = value;
    }
    return json;
}

/// The top-level keys other than the assets, in the order a JSON object keeps them.
QJsonObject top_level(model::Document* document)
{
    // "assets" is left to the callers, as one adds a tree and the other streams text.
    // StreamWriter::document() counts on every key here sorting after "assets": "format", "info",
    // "metadata".
    QJsonObject top;
    top[QStringLiteral("format")] = KelvaneFormat::format_metadata();
    top[QStringLiteral("metadata")] = QJsonObject::fromVariantMap(document->metadata());
    const auto& info = document->info();
    QJsonArray keywords;
    for ( const QString& keyword : info.keywords )
        keywords.push_back(keyword);
    top[QStringLiteral("info")] = QJsonObject{
        {QStringLiteral("author"), info.author},
        {QStringLiteral("description"), info.description},
        {QStringLiteral("keywords"), keywords},
    };
    return top;
}

/**
 * Writes the indented text QJsonDocument::toJson gives for the document's tree, byte for
 * byte, without building the tree: the tree of a large document costs several times the
 * file in memory and most of the time of a save. The text goes to the device in pieces.
 */
class StreamWriter
{
public:
    // The extra quarter, 262,144 bytes, lets the buffer run past the chunk size a little without
    // being allocated anew.
    StreamWriter(QIODevice& device) : device(device) { buffer.reserve(chunk + chunk / 4); }

    void document(model::Document* document)
    {
        // "assets" sorts before the other keys.
        buffer += "{\n";
        key(QStringLiteral("assets"), 1);
        // Without a prototype the assets object writes all of its own properties, empty lists
        // included; the objects in its lists are compared with theirs again.
        object(document->assets(), nullptr, 1);
        const QJsonObject top = top_level(document);
        for ( auto it = top.constBegin(); it != top.constEnd(); ++it )
        {
            buffer += ",\n";
            key(it.key(), 1);
            value(it.value(), 1);
        }
        buffer += "\n}\n";
    }

    void object(model::Object* object, model::Object* prototype, int level)
    {
        buffer += '{';
        buffer += '\n';
        auto entries = writer.entries(object, prototype);
        for ( std::size_t i = 0; i < entries.size(); i++ )
        {
            DocumentWriter::Entry& entry = entries[i];
            key(*entry.key, level + 1);
            if ( entry.kind == DocumentWriter::Entry::Plain )
            {
                // property() writes nothing when it returns false, so value() can still follow the
                // key without half a value left in between.
                if ( entry.text )
                    string(*entry.text);
                else if ( !entry.property || !property(entry.property, level + 1) )
                    value(entry.plain_json(), level + 1);
            }
            else if ( entry.kind == DocumentWriter::Entry::SubObject )
            {
                if ( entry.object )
                    this->object(entry.object, entry.prototype, level + 1);
                else
                    buffer += "null";
            }
            else
            {
                buffer += "[\n";
                for ( qsizetype j = 0; j < entry.items.size(); j++ )
                {
                    indent(level + 2);
                    if ( model::Object* child = object_from_variant(entry.items[j]) )
                        this->object(child, writer.prototype_of(child), level + 2);
                    else
                        buffer += "null";
                    buffer += j + 1 < entry.items.size() ? ",\n" : "\n";
                    // Apart from finish(), the buffer goes out only here, after a list item, so it
                    // may pass the chunk size by the text of one item. After a failed write the
                    // text is left incomplete, and finish() reports the failure.
                    if ( !flush_some() )
                        return;
                }
                indent(level + 1);
                buffer += ']';
            }
            buffer += i + 1 < entries.size() ? ",\n" : "\n";
        }
        indent(level);
        buffer += '}';
    }

    /// Any JSON value, as Qt's writer writes it.
    void value(const QJsonValue& value, int level)
    {
        switch ( value.type() )
        {
            case QJsonValue::Bool:
                buffer += value.toBool() ? "true" : "false";
                break;
            case QJsonValue::Double:
            {
                QCborValue cbor = QCborValue::fromJsonValue(value);
                // An integer takes its digits from the 64-bit value. Going through a double would
                // round numbers beyond 2^53: 9007199254740993 would come out as 9007199254740992.
                if ( cbor.isInteger() )
                    buffer += QByteArray::number(cbor.toInteger());
                else
                    number(cbor.toDouble());
                break;
            }
            case QJsonValue::String:
                string(value.toString());
                break;
            case QJsonValue::Array:
            {
                QJsonArray array = value.toArray();
                // The line break follows even if the array is empty, which then becomes an opening
                // bracket, a new line and the indented closing bracket.
                buffer += "[\n";
                for ( qsizetype i = 0; i < array.size(); i++ )
                {
                    indent(level + 1);
                    this->value(array[i], level + 1);
                    buffer += i + 1 < array.size() ? ",\n" : "\n";
                }
                indent(level);
                buffer += ']';
                break;
            }
            case QJsonValue::Object:
            {
                QJsonObject object = value.toObject();
                buffer += "{\n";
                for ( auto it = object.constBegin(); it != object.constEnd(); )
                {
                    key(it.key(), level + 1);
                    this->value(it.value(), level + 1);
                    // Moved on before the separator is chosen, since only the next position tells
                    // whether another key follows and a comma is due.
                    ++it;
                    buffer += it != object.constEnd() ? ",\n" : "\n";
                }
                indent(level);
                buffer += '}';
                break;
            }
            default:
                buffer += "null";
        }
    }

    /// Writes what is left; false when the device took less than all of it.
    bool finish()
    {
        // After an earlier failure part of the text is lost, so the rest is not sent either.
        if ( failed )
            return false;
        failed = !write_all(device, buffer);
        buffer.resize(0); // keeps the room
        return !failed;
    }

    DocumentWriter writer;

private:
    /// A property written without its JSON tree: an animated one without keyframes, or a
    /// plain one, of the common value types. False, with nothing written, for the others.
    bool property(model::BaseProperty* property, int level)
    {
        const model::PropertyTraits traits = property->traits();
        if ( traits.flags & model::PropertyTraits::List )
            return false;
        if ( !(traits.flags & model::PropertyTraits::Animated) )
            return scalar(property->value(), traits, level);
        auto animated = dynamic_cast<model::AnimatableBase*>(property);
        // Follows the rule of to_json(): a property flagged as animated that is no AnimatableBase
        // counts as having no keyframes.
        if ( animated && animated->keyframe_count() )
            return false;
        QVariant current = property->value();
        // Checked before the opening brace is written. Were scalar() to refuse the type
        // afterwards, the buffer would already hold the start of an object and the caller's
        // fallback would add a second value behind it.
        if ( !scalar_type(current, traits) )
            return false;
        buffer += "{\n";
        indent(level + 1);
        buffer += "\"value\": ";
        scalar(current, traits, level + 1);
        buffer += '\n';
        indent(level);
        buffer += '}';
        return true;
    }

    static bool scalar_type(const QVariant& value, model::PropertyTraits traits)
    {
        // An enum is written as its string whatever metatype holds it, so this comes before the
        // look at the type.
        if ( traits.type == model::PropertyTraits::Enum )
            return true;
        if ( traits.type == model::PropertyTraits::Object ||
             traits.type == model::PropertyTraits::Reference ||
             traits.type == model::PropertyTraits::Bezier ||
             traits.type == model::PropertyTraits::GradientStops )
            return false;
        // This list must match the cases in scalar(): a type accepted here without a case there
        // would leave a key with no value. Types not listed, such as UInt or QSize, take the way
        // through to_json() and value().
        switch ( value.metaType().id() )
        {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Float:
            case QMetaType::Double:
            case QMetaType::QString:
            case QMetaType::QUuid:
            case QMetaType::QPointF:
            case QMetaType::QSizeF:
            case QMetaType::QVector2D:
            case QMetaType::QColor:
                return true;
            default:
                return false;
        }
    }

    /// One value as to_json(value, traits) and Qt's writer would give it.
    bool scalar(const QVariant& value, model::PropertyTraits traits, int level)
    {
        if ( !scalar_type(value, traits) )
            return false;
        if ( traits.type == model::PropertyTraits::Enum )
        {
            string(value.toString());
            return true;
        }
        switch ( value.metaType().id() )
        {
            case QMetaType::Bool:
                buffer += value.toBool() ? "true" : "false";
                break;
            case QMetaType::Int:
                buffer += QByteArray::number(*static_cast<const int*>(value.constData()));
                break;
            case QMetaType::Float:
                // The float is widened to double first, so 0.1f is written as 0.10000000149011612,
                // the shortest text for that double.
                number(*static_cast<const float*>(value.constData()));
                break;
            case QMetaType::Double:
                number(*static_cast<const double*>(value.constData()));
                break;
            case QMetaType::QString:
                string(*static_cast<const QString*>(value.constData()));
                break;
            case QMetaType::QUuid:
                uuid(*static_cast<const QUuid*>(value.constData()));
                break;
            case QMetaType::QPointF:
            {
                auto p = static_cast<const QPointF*>(value.constData());
                pair("x", p->x(), "y", p->y(), level);
                break;
            }
            case QMetaType::QSizeF:
            {
                auto size = static_cast<const QSizeF*>(value.constData());
                // Height comes first because pair() writes keys as given and a JSON object would
                // sort them this way.
                pair("height", size->height(), "width", size->width(), level);
                break;
            }
            case QMetaType::QVector2D:
            {
                auto v = static_cast<const QVector2D*>(value.constData());
                pair("x", v->x(), "y", v->y(), level);
                break;
            }
            case QMetaType::QColor:
                string(color_name(*static_cast<const QColor*>(value.constData())));
                break;
        }
        return true;
    }

    /// As its text without braces, which is plain ASCII, quoted.
    void uuid(const QUuid& id)
    {
        static constexpr char digits[] = "0123456789abcdef";
        qsizetype at = buffer.size();
        // 32 hex digits, 4 dashes and 2 quotes. The space is made in one step and filled through
        // out, so nothing else may append to the buffer until the end of this method.
        buffer.resize(at + 38);
        char* out = buffer.data() + at;
        *out++ = '"';
        // Writes the highest digit first and always count digits, so leading zeros stay: 0x2f with
        // count 2 uses shifts 4 and 0 and gives 2, f.
        auto hex = [&](quint64 value, int count) {
            for ( int shift = 4 * (count - 1); shift >= 0; shift -= 4 )
                *out++ = digits[(value >> shift) & 0xf];
        };
        hex(id.data1, 8);
        *out++ = '-';
        hex(id.data2, 4);
        *out++ = '-';
        hex(id.data3, 4);
        *out++ = '-';
        // The fourth group joins the first two bytes of data4: 0x8a and 0x1b give 8a1b. The other
        // six bytes make up the last group of twelve digits.
        hex(quint64(id.data4[0]) << 8 | id.data4[1], 4);
        *out++ = '-';
        for ( int i = 2; i < 8; i++ )
            hex(id.data4[i], 2);
        *out = '"';
    }

    void number(double value)
    {
        // JSON has no form for infinity or NaN, so these become null. Other values get the
        // shortest text that still reads back as the same double.
        if ( std::isfinite(value) )
            buffer += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        else
            buffer += "null";
    }

    /// An object of two numbers, keys in sorted order.
    void pair(const char* first_key, double first, const char* second_key, double second, int level)
    {
        // The keys go out without escaping, so they must be plain names. The opening brace follows
        // a key on its line, and level only indents what comes on the lines after it.
        buffer += "{\n";
        indent(level + 1);
        buffer += '"';
        buffer += first_key;
        buffer += "\": ";
        number(first);
        buffer += ",\n";
        indent(level + 1);
        buffer += '"';
        buffer += second_key;
        buffer += "\": ";
        number(second);
        buffer += '\n';
        indent(level);
        buffer += '}';
    }

    void indent(int level)
    {
        qsizetype at = buffer.size();
        // Four spaces a level: the members of the top object are at level 1 and start in column 5,
        // while level 0 adds nothing.
        buffer.resize(at + 4 * level);
        std::memset(buffer.data() + at, ' ', std::size_t(4 * level));
    }

    void key(const QString& name, int level)
    {
        indent(level);
        string(name);
        buffer += ": ";
    }

    void string(const QString& text)
    {
        // Plain ASCII goes as it is; anything Qt escapes or encodes is left to Qt, so the
        // bytes stay those of its writer.
        const ushort* chars = text.utf16();
        bool plain = true;
        // Accepts 0x20 to 0x7e except the quote and the backslash. A text without characters
        // passes as well and is written as two quotes.
        for ( qsizetype i = 0; i < text.size() && plain; i++ )
            plain = chars[i] >= 0x20 && chars[i] < 0x7f && chars[i] != '"' && chars[i] != '\\';
        if ( plain )
        {
            qsizetype at = buffer.size();
            buffer.resize(at + text.size() + 2);
            char* out = buffer.data() + at;
            *out++ = '"';
            for ( qsizetype i = 0; i < text.size(); i++ )
                *out++ = char(chars[i]);
            *out = '"';
            return;
        }
        // A compact array of one string is that string in brackets, which the slice drops: a"b
        // gives 8 bytes with its escaped quote, of which the middle 6 are kept.
        QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        buffer += QByteArrayView(quoted).sliced(1, quoted.size() - 2);
    }

    bool flush_some()
    {
        if ( failed )
            return false;
        // Below this size the text just waits, which spares the device a write for each list item.
        if ( buffer.size() >= chunk )
        {
            failed = !write_all(device, buffer);
            buffer.resize(0); // keeps the room
        }
        return !failed;
    }

    // 1,048,576 bytes, the fill at which flush_some() passes the buffer on.
    static constexpr qsizetype chunk = 1 << 20;
    // Held by reference, so the device must outlive the writer.
    QIODevice& device;
    QByteArray buffer;
    // Set by the first failed write and not cleared again, as later writes are skipped once it is
    // set.
    bool failed = false;
};

} // namespace

// KelvaneFormat::on_open() reads "format_version" back to choose its parser and to warn about
// newer files, so the key names here and there must agree.
QJsonObject KelvaneFormat::format_metadata()
{
    return QJsonObject{
        {QStringLiteral("generator"), AppInfo::instance().name()},
        {QStringLiteral("generator_version"), AppInfo::instance().version()},
        {QStringLiteral("format_version"), format_version},
    };
}

// Holds the same content as the text on_save() writes, but builds the whole tree in memory. As
// there, properties that hold their default are left out below the assets object.
QJsonDocument KelvaneFormat::to_json(model::Document* document)
{
    QJsonObject top = top_level(document);
    DocumentWriter writer;
    top[QStringLiteral("assets")] = tree(writer, document->assets(), nullptr);
    return QJsonDocument(top);
}

// Writes every property, defaults included, and nested objects likewise, since an Object value
// leads back here. A later property overwrites an earlier one of the same name.
QJsonObject KelvaneFormat::to_json(model::Object* object)
{
    QJsonObject json;
    json[QStringLiteral("__type__")] = object->type_name();
    for ( model::BaseProperty* property : object->properties() )
        json[property->name()] = to_json(property);
    return json;
}

QJsonValue KelvaneFormat::to_json(model::BaseProperty* property)
{
    const model::PropertyTraits traits = property->traits();
    if ( traits.flags & model::PropertyTraits::List )
    {
        QJsonArray items;
        // Items are converted one by one with the traits of the list, so a list of references
        // becomes an array of uuids.
        for ( const QVariant& item : property->value().toList() )
            items.push_back(to_json(item, traits));
        return items;
    }

    if ( traits.flags & model::PropertyTraits::Animated )
    {
        // An animated property becomes an object with a single key that tells the two cases apart:
        // "value" without keyframes, "keyframes" with them. In the second case the current value
        // is not written.
        auto animated = dynamic_cast<model::AnimatableBase*>(property);
        if ( !animated || animated->keyframe_count() == 0 )
            return QJsonObject{{QStringLiteral("value"), to_json(property->value(), traits)}};
        QJsonArray keyframes;
        for ( int i = 0; i < animated->keyframe_count(); i++ )
            keyframes.push_back(keyframe_json(animated->keyframe(i), traits));
        return QJsonObject{{QStringLiteral("keyframes"), keyframes}};
    }

    return to_json(property->value(), traits);
}

QJsonValue KelvaneFormat::to_json(const QVariant& value, model::PropertyTraits traits)
{
    switch ( traits.type )
    {
        case model::PropertyTraits::Object:
        {
            model::Object* object = object_from_variant(value);
            if ( !object )
                return QJsonValue::Null;
            return to_json(object);
        }
        case model::PropertyTraits::Reference:
        {
            // Only the uuid of the target is stored, so the target itself has to be written
            // elsewhere: with the assets in a saved file, or among the dependencies that
            // KelvaneMime::serialize_json() puts in front.
            auto node = qobject_cast<model::DocumentNode*>(object_from_variant(value));
            if ( !node )
                return QJsonValue::Null;
            return QJsonValue::fromVariant(QVariant::fromValue(node->uuid.get()));
        }
        case model::PropertyTraits::Enum:
            return value.toString();
        case model::PropertyTraits::Bezier:
            return bezier_json(value.value<math::bezier::Bezier>());
        case model::PropertyTraits::GradientStops:
        {
            QJsonArray stops;
            // A stop is a pair of offset and colour. The colour goes through the plain value
            // overload and so takes the form color_name() gives.
            for ( const auto& stop : value.value<QGradientStops>() )
                stops.push_back(QJsonObject{
                    {QStringLiteral("offset"), stop.first},
                    {QStringLiteral("color"), to_json(QVariant::fromValue(stop.second))},
                });
            return stops;
        }
        default:
            return to_json(value);
    }
}

QJsonValue KelvaneFormat::to_json(const QVariant& value)
{
    if ( !value.isValid() )
        return QJsonValue::Null;

    switch ( value.metaType().id() )
    {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::QChar:
        case QMetaType::QString:
        case QMetaType::QUuid:
        case QMetaType::QJsonValue:
        case QMetaType::QJsonObject:
        case QMetaType::QJsonArray:
            return QJsonValue::fromVariant(value);
        case QMetaType::QByteArray:
            // JSON has no type for raw bytes, so they are written as Base64, which is plain ASCII
            // text.
            return QString::fromLatin1(value.toByteArray().toBase64());
        case QMetaType::QSize:
        {
            QSize size = value.toSize();
            return QJsonObject{{QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}};
        }
        case QMetaType::QSizeF:
        {
            QSizeF size = value.toSizeF();
            return QJsonObject{{QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}};
        }
        case QMetaType::QPoint:
        {
            QPoint p = value.toPoint();
            return QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
        }
        case QMetaType::QPointF:
            return point_json(value.toPointF());
        case QMetaType::QVector2D:
        {
            QVector2D v = value.value<QVector2D>();
            return QJsonObject{{QStringLiteral("x"), double(v.x())},
                               {QStringLiteral("y"), double(v.y())}};
        }
        case QMetaType::QColor:
            return color_name(value.value<QColor>());
        default:
            break;
    }

    // The metatype id of this type is known only at run time, so it is tested outside the switch.
    // Only the position is kept; tangents are written by keyframe_json() and bezier_json(), which
    // do not come through here.
    if ( value.metaType() == QMetaType::fromType<math::bezier::Point>() )
        return point_json(value.value<math::bezier::Point>().pos);
    // Last resort for other types that convert to a point; whatever does not convert is written as
    // null.
    if ( value.canConvert<QPointF>() )
        return point_json(value.toPointF());
    return QJsonValue::Null;
}

bool KelvaneFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                            const QVariantMap&)
{
    if ( !composition )
        return false;
    // The composition only leads to its document, which is written whole whichever of its
    // compositions was passed.
    model::Document* document = composition->document();
    if ( !document )
        return false;
    StreamWriter stream(file);
    stream.document(document);
    // The last part of the text, or all of it in a small document, is still in the buffer at this
    // point, so only the result of finish() tells whether the save succeeded.
    return stream.finish();
}

} // namespace kelvane::io::kelvane

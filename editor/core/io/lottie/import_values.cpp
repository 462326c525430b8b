// Values, keyframes and transforms of the Lottie reader, and its reporting helpers.
#include <algorithm>

#include <QCoreApplication>
#include <QGradientStops>
#include <QUuid>
#include <QVector2D>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/lottie/lottie_importer_state.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/random_id.hpp"
#include "editor/core/model/shapes/layer.hpp"

namespace kelvane::io::lottie::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

bool LottieImporterState::single_valued(model::PropertyTraits::Type type)
{
    switch ( type )
    {
        case model::PropertyTraits::Bool:
        case model::PropertyTraits::Int:
        case model::PropertyTraits::Float:
        case model::PropertyTraits::String:
        case model::PropertyTraits::Enum:
        case model::PropertyTraits::Uuid:
            return true;
        default:
            return false;
    }
}

bool LottieImporterState::unwraps_array(model::PropertyTraits::Type type)
{
    return single_valued(type) || type == model::PropertyTraits::Bezier;
}

UnconsumedKeys::UnconsumedKeys(const QJsonObject& json)
    : json(json), taken(json.size(), false), left(json.size())
{}

QJsonValue UnconsumedKeys::take(QLatin1String key)
{
    const auto found = json.constFind(key);
    mark(found, key);
    return found == json.constEnd() ? QJsonValue(QJsonValue::Undefined) : found.value();
}

void UnconsumedKeys::erase(QLatin1String key)
{
    // Once every member is read, only a member taken out before can be left to find.
    if ( left == 0 )
        mark(json.constEnd(), key);
    else
        mark(json.constFind(key), key);
}

void UnconsumedKeys::mark(QJsonObject::const_iterator found, QLatin1String key)
{
    if ( found == json.constEnd() )
    {
        if ( !extra.isEmpty() )
            extra.removeOne(key);
        return;
    }
    bool& read = taken[found - json.constBegin()];
    left -= !read;
    read = true;
}

void UnconsumedKeys::insert(const QString& key)
{
    if ( !json.contains(key) && !extra.contains(key) )
        extra.push_back(key);
}

QStringList UnconsumedKeys::keys() const
{
    QStringList names = extra;
    for ( qsizetype i = 0; i < taken.size(); i++ )
        if ( !taken[i] )
            names.push_back((json.constBegin() + i).key());
    // The object's own order need not be that of the names' UTF-16 text.
    std::sort(names.begin(), names.end());
    return names;
}

void LottieImporterState::load_visibility(model::VisualNode* node, const QJsonObject& json)
{
    if ( json.contains(QLatin1String("hd")) && json[QLatin1String("hd")].toBool() )
        node->visible.set(false);
}

void LottieImporterState::load_basic_check(const UnconsumedKeys& unconsumed)
{
    if ( unconsumed.empty() )
        return;
    QString prefix;
    if ( current_layer && static_cast<model::Object*>(current_layer) != current_node )
        prefix = '(' + current_layer->object_name() + QStringLiteral(") ");
    if ( current_node )
        prefix += current_node->object_name() + '.';
    for ( const QString& key : unconsumed.keys() )
        emit format->message(tr("Unknown field %2%1").arg(key).arg(prefix), app::log::Info);
}

void LottieImporterState::warning(QString message, const QJsonObject& json)
{
    if ( json.contains(QLatin1String("nm")) )
        message = json[QLatin1String("nm")].toString() + QStringLiteral(": ") + message;
    emit format->message(message, app::log::Warning);
}

QString LottieImporterState::object_error_string(model::Object* object) const
{
    QString text;
    if ( current_layer && static_cast<model::Object*>(current_layer) != current_node )
        text = '(' + current_layer->object_name() + QStringLiteral(") ");
    if ( current_node && current_node != object )
        text += current_node->object_name() + '.';
    return text;
}

QString LottieImporterState::property_error_string(model::BaseProperty* property) const
{
    return object_error_string(property->object()) + property->object()->object_name() + '.' +
           property->name();
}

void LottieImporterState::load_basic(const QJsonObject& json, model::Object* object)
{
    UnconsumedKeys unconsumed(json);
    load_class_rows(object, unconsumed);
    load_basic_check(unconsumed);
}

void LottieImporterState::load_class_rows(model::Object* object, UnconsumedKeys& unconsumed)
{
    for ( const QList<FieldInfo>* rows : rows_of_classes(object) )
        load_properties(object, *rows, unconsumed);
}

const std::vector<const QList<FieldInfo>*>&
LottieImporterState::rows_of_classes(model::Object* object)
{
    const QMetaObject* type = object->metaObject();
    auto found = class_rows.find(type);
    if ( found == class_rows.end() )
    {
        std::vector<const QList<FieldInfo>*> rows;
        for ( const QMetaObject* meta = type; meta; meta = meta->superClass() )
        {
            auto table = fields.find(model::detail::naked_type_name(meta));
            if ( table != fields.end() )
                rows.push_back(&*table);
        }
        found = class_rows.emplace(type, std::move(rows)).first;
    }
    return found->second;
}

void LottieImporterState::load_properties(model::Object* object, const QList<FieldInfo>& rows,
                                          UnconsumedKeys& unconsumed)
{
    for ( const FieldInfo& row : rows )
    {
        if ( row.mode == Ignored || row.mode == Custom )
        {
            unconsumed.erase(row.key());
            continue;
        }
        const QJsonValue value = unconsumed.take(row.key());
        if ( value.isUndefined() )
            continue;
        model::BaseProperty* property = object->get_property(row.name);
        if ( !property )
        {
            logger.log(row.name + QStringLiteral(" is not a property"), app::log::Warning);
            continue;
        }
        if ( property->traits().has(model::PropertyTraits::Animated) )
            load_animated(dynamic_cast<model::AnimatableBase*>(property), value, row.transform);
        else if ( row.mode == AnimatedToStatic && value.isObject() &&
                  value.toObject().contains(QLatin1String("k")) )
            load_value(property, value.toObject().value(QLatin1String("k")), row.transform);
        else
            load_value(property, value, row.transform);
    }
}

void LottieImporterState::load_value(model::BaseProperty* property, const QJsonValue& value,
                                     const TransformFunc& transform)
{
    set_read_value(property, value_to_variant(property, value), transform);
}

void LottieImporterState::set_read_value(model::BaseProperty* property,
                                         const std::optional<QVariant>& converted,
                                         const TransformFunc& transform)
{
    if ( converted && property->set_value(transform.from_lottie(*converted, 0)) )
        return;
    emit format->message(tr("Invalid value for %1").arg(property->name()), app::log::Warning);
}

std::optional<QVariant> LottieImporterState::variant_of_pair(model::PropertyTraits::Type type,
                                                             const QPointF& pair)
{
    switch ( type )
    {
        case model::PropertyTraits::Point:
            return QVariant(pair);
        case model::PropertyTraits::Size:
            return QVariant(QSizeF(pair.x(), pair.y()));
        case model::PropertyTraits::Vector2D:
            return QVariant(QVector2D(float(pair.x() * 0.01), float(pair.y() * 0.01)));
        default:
            return {};
    }
}

std::optional<QVariant> LottieImporterState::value_to_variant(model::BaseProperty* property,
                                                              const QJsonValue& value)
{
    switch ( property->traits().type )
    {
        case model::PropertyTraits::Bool:
        case model::PropertyTraits::Int:
        case model::PropertyTraits::Float:
        case model::PropertyTraits::String:
            return value.toVariant();
        case model::PropertyTraits::Point:
        case model::PropertyTraits::Size:
        case model::PropertyTraits::Vector2D:
        {
            QPointF point;
            if ( compound_value_2d_raw(value, point) )
                return variant_of_pair(property->traits().type, point);
            return {};
        }
        case model::PropertyTraits::Color:
        {
            QColor color;
            if ( compound_value_color(value, color) )
                return QVariant(color);
            return {};
        }
        case model::PropertyTraits::Enum:
            return QVariant(value.toInt());
        case model::PropertyTraits::Uuid:
        {
            QUuid uuid = QUuid::fromString(value.toString());
            return QVariant(uuid.isNull() ? model::random_uuid() : uuid);
        }
        case model::PropertyTraits::Bezier:
        {
            const QJsonObject json = value.toObject();
            math::bezier::Bezier bezier;
            bezier.set_closed(json[QLatin1String("c")].toBool());
            const QJsonArray vertices = json[QLatin1String("v")].toArray();
            const QJsonArray in = json[QLatin1String("i")].toArray();
            const QJsonArray out = json[QLatin1String("o")].toArray();
            const qsizetype count = std::min({vertices.size(), in.size(), out.size()});
            bezier.points().reserve(count);
            for ( qsizetype k = 0; k < count; k++ )
            {
                QPointF pos;
                if ( !compound_value_2d_raw(vertices[k], pos) )
                {
                    emit format->message(tr("Invalid bezier point %1 in %2")
                                             .arg(k)
                                             .arg(property_error_string(property)),
                                         app::log::Warning);
                    continue;
                }
                QPointF tan_in, tan_out;
                compound_value_2d_raw(in[k], tan_in);
                compound_value_2d_raw(out[k], tan_out);
                bezier.points().push_back(
                    math::bezier::Point(pos, pos + tan_in, pos + tan_out, math::bezier::Corner));
            }
            return QVariant::fromValue(bezier);
        }
        case model::PropertyTraits::GradientStops:
            return QVariant(value.toArray().toVariantList());
        default:
            app::log::LogStream(logger, app::log::Error)
                << QStringLiteral("Unsupported type") << QString::number(property->traits().type)
                << QStringLiteral("for") << property_error_string(property);
            return {};
    }
}

bool LottieImporterState::compound_value_2d_raw(const QJsonValue& value, QPointF& out, double scale)
{
    if ( !value.isArray() )
        return false;
    const QJsonArray array = value.toArray();
    if ( array.size() < 2 )
        return false;
    // Read in place: a point is read for every vertex and tangent of every path.
    const QJsonValueConstRef x = array.constBegin()[0];
    const QJsonValueConstRef y = array.constBegin()[1];
    if ( !x.isDouble() || !y.isDouble() )
        return false;
    out = QPointF(x.toDouble() * scale, y.toDouble() * scale);
    return true;
}

bool LottieImporterState::compound_value_color(const QJsonValue& value, QColor& out)
{
    const QJsonArray array = value.toArray();
    if ( array.size() != 3 && array.size() != 4 )
        return false;
    // Files of major version 4 and below may hold 0 to 255 integers, but the exporters of
    // that time mostly wrote fractions already: only a component above 1 marks the integers.
    bool integers = false;
    if ( version[0] <= 4 )
        for ( const QJsonValue& component : array )
            integers = integers || component.toDouble() > 1;
    if ( !integers )
    {
        float alpha = array.size() == 4 ? std::min(float(array[3].toDouble()), 1.f) : 1.f;
        out = QColor::fromRgbF(float(array[0].toDouble()), float(array[1].toDouble()),
                               float(array[2].toDouble()), alpha);
    }
    else
    {
        int alpha = array.size() == 4 ? std::min(array[3].toInt(), 255) : 255;
        out = QColor(array[0].toInt(), array[1].toInt(), array[2].toInt(), alpha);
    }
    return true;
}

bool LottieImporterState::animated(const QJsonObject& value)
{
    const QJsonValue a = value.value(QLatin1String("a"));
    if ( !a.isUndefined() )
        return a.toInt() != 0;
    const QJsonValue k = value.value(QLatin1String("k"));
    if ( !k.isArray() || k.toArray().isEmpty() )
        return false;
    const QJsonValue first = k.toArray()[0];
    return first.isObject() && first.toObject().contains(QLatin1String("s"));
}

bool LottieImporterState::nonzero(const QJsonObject& value)
{
    if ( animated(value) )
        return true;
    const QJsonValue k = value[QLatin1String("k")];
    if ( k.isArray() )
    {
        for ( const QJsonValue& item : k.toArray() )
            if ( item.toDouble() != 0 )
                return true;
        return false;
    }
    return k.toDouble() != 0;
}

QPointF LottieImporterState::keyframe_bezier_handle(const QJsonValue& handle)
{
    auto coordinate = [](const QJsonValue& value) {
        if ( !value.isArray() )
            return value.toDouble();
        const QJsonArray array = value.toArray();
        return array.isEmpty() ? 0. : array.constBegin()->toDouble();
    };
    const QJsonObject json = handle.toObject();
    return QPointF(coordinate(json[QLatin1String("x")]), coordinate(json[QLatin1String("y")]));
}

void LottieImporterState::load_animated(model::AnimatableBase* property, const QJsonValue& value,
                                        const TransformFunc& transform)
{
    const QJsonObject json = value.toObject();
    const QJsonValue k = json.value(QLatin1String("k"));
    if ( !value.isObject() || k.isUndefined() )
    {
        emit format->message(tr("Invalid value for %1").arg(property_error_string(property)),
                             app::log::Warning);
        return;
    }
    // The players work an expression out at every frame; the model keeps what the file
    // holds beside it.
    if ( !json.value(QLatin1String("x")).toString().isEmpty() )
        warning_once(tr("Expressions are not supported, drawn without them"), current_layer_json);
    if ( !animated(json) )
    {
        load_value(property, k, transform);
        return;
    }
    if ( !k.isArray() )
    {
        emit format->message(tr("Invalid keyframes for %1").arg(property_error_string(property)),
                             app::log::Warning);
        return;
    }

    const QJsonArray keyframes = k.toArray();
    const model::PropertyTraits::Type type = property->traits().type;
    // Each keyframe reads the one before it: its "e" and "ti".
    auto read_keyframe = [&](qsizetype n, const QJsonObject& kf, const QJsonObject& previous) {
        KeyframeRead read;
        read.time = kf[QLatin1String("t")].toDouble();
        QJsonValue start = kf.value(QLatin1String("s"));
        if ( start.isUndefined() && n == keyframes.size() - 1 && n > 0 )
        {
            // A missing "e" reads as null, not as nothing, as it always has: the messages
            // about a refused value name its type.
            start = previous.value(QLatin1String("e"));
            if ( start.isUndefined() )
                start = QJsonValue(QJsonValue::Null);
        }
        if ( start.isArray() && unwraps_array(type) )
            start = start.toArray().isEmpty() ? QJsonValue() : start.toArray()[0];
        read.value = value_to_variant(property, start);
        read.out = keyframe_bezier_handle(kf[QLatin1String("o")]);
        read.in = keyframe_bezier_handle(kf[QLatin1String("i")]);
        read.hold = kf[QLatin1String("h")].toInt() != 0;
        if ( type == model::PropertyTraits::Point )
        {
            compound_value_2d_raw(kf[QLatin1String("to")], read.tan_out);
            if ( n > 0 )
                compound_value_2d_raw(previous[QLatin1String("ti")], read.tan_in);
        }
        return read;
    };
    QJsonObject previous;
    for ( qsizetype n = 0; n < keyframes.size(); n++ )
    {
        const QJsonObject kf = keyframes.at(n).toObject();
        add_keyframe(property, transform, read_keyframe(n, kf, previous));
        previous = kf;
    }
}

void LottieImporterState::add_keyframe(model::AnimatableBase* property,
                                       const TransformFunc& transform, const KeyframeRead& read)
{
    auto report = [&](const QString& value_text) {
        emit format->message(tr("Cannot load keyframe at %1 for %2 with value %3")
                                 .arg(read.time)
                                 .arg(property_error_string(property))
                                 .arg(value_text),
                             app::log::Warning);
    };
    if ( !read.value )
    {
        report(tr("(null)"));
        return;
    }
    model::KeyframeBase* keyframe =
        property->set_keyframe(read.time, transform.from_lottie(*read.value, read.time));
    if ( !keyframe )
    {
        QString text = read.value->toString();
        if ( text.isEmpty() )
            text = tr("(empty)");
        text += ' ';
        if ( read.value->metaType().isValid() )
            text += QString::fromLatin1(read.value->metaType().name());
        report(text);
        return;
    }
    keyframe->set_transition(model::KeyframeTransition(read.out, read.in, read.hold));
    if ( property->traits().type == model::PropertyTraits::Point )
    {
        if ( auto point_kf = dynamic_cast<model::Keyframe<QPointF>*>(keyframe) )
        {
            const QPointF pos = point_kf->get();
            point_kf->set_point(math::bezier::Point(pos, pos + read.tan_in, pos + read.tan_out,
                                                    math::bezier::Corner));
        }
    }
}

void LottieImporterState::load_transform(const QJsonObject& json, model::Transform* transform,
                                         model::AnimatableBase* opacity)
{
    const QJsonValue position = json[QLatin1String("p")];
    const bool split = position.isObject() && position.toObject().contains(QLatin1String("x")) &&
                       position.toObject().contains(QLatin1String("y"));
    if ( split )
    {
        QJsonObject without = json;
        without.remove(QLatin1String("p"));
        load_basic(without, transform);
    }
    else
    {
        load_basic(json, transform);
    }

    // A layer of a 3D scene writes its turn in the plane as "rz", next to the tilts "rx" and
    // "ry"; the players then read "rz" alone and draw the layer flat, so a flat drawing keeps
    // that turn and drops only the tilts.
    if ( json.contains(QLatin1String("rx")) && json.contains(QLatin1String("rz")) )
        load_animated(&transform->rotation, json[QLatin1String("rz")], {});
    if ( json.contains(QLatin1String("rx")) && (nonzero(json[QLatin1String("rx")].toObject()) ||
                                                nonzero(json[QLatin1String("ry")].toObject()) ||
                                                nonzero(json[QLatin1String("or")].toObject())) )
        warning_once(tr("3D rotation is not supported, drawn flat"), current_layer_json);

    if ( opacity && json.contains(QLatin1String("o")) )
        load_animated(opacity, json[QLatin1String("o")], FloatMult(100));

    if ( nonzero(json[QLatin1String("sk")].toObject()) )
        warning_once(tr("Skew is not supported, drawn without it"), current_layer_json);

    if ( split )
        position_from_split(position.toObject(), transform);
}

model::Document* LottieImporterState::curves_document()
{
    if ( !curves_document_ )
        curves_document_ = std::make_unique<model::Document>();
    return curves_document_.get();
}

void LottieImporterState::position_from_split(const QJsonObject& position,
                                              model::Transform* transform)
{
    TemporaryCurves curves(curves_document());
    load_animated(&curves.first.rotation, position[QLatin1String("x")], {});
    load_animated(&curves.second.rotation, position[QLatin1String("y")], {});
    model::JoinAnimatables join({&curves.first.rotation, &curves.second.rotation});

    auto& target = transform->position;
    target.clear_keyframes();
    target.set(QPointF(curves.first.rotation.get(), curves.second.rotation.get()));
    for ( const auto& keyframe : join.keyframes() )
    {
        QPointF value(curves.first.rotation.get_at(keyframe.time),
                      curves.second.rotation.get_at(keyframe.time));
        if ( auto added = target.set_keyframe(keyframe.time, value) )
            added->set_transition(
                model::JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions));
    }
}

} // namespace kelvane::io::lottie::detail

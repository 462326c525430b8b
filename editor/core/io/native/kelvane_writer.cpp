#include "editor/core/io/native/kelvane_format.hpp"

#include <cstring>
#include <memory>
#include <unordered_map>

#include <QGradientStops>
#include <QJsonArray>
#include <QSize>
#include <QSizeF>
#include <QVector2D>

#include "editor/app/info/app_info.hpp"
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
    if ( color.alpha() != 255 )
        name += QString::number(color.alpha() + 256, 16).right(2);
    return name;
}

QJsonObject bezier_json(const math::bezier::Bezier& bezier)
{
    QJsonArray points;
    for ( const auto& point : bezier.points() )
    {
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
            for ( auto it = x.constBegin(), jt = y.constBegin(); it != x.constEnd(); ++it, ++jt )
                if ( it.key() != jt.key() || !same_json(it.value(), jt.value()) )
                    return false;
            return true;
        }
        default:
            return a == b;
    }
}

/**
 * Writes a whole document leaving out every property that still holds the value a newly
 * built object of its class has. The reader leaves a property it finds no key for as built,
 * so the file loads to the same values, in this version and in earlier ones; a document of
 * many plain shapes shrinks to a fraction. Object ids, sub-objects and keyframes are always
 * written.
 */
class DocumentWriter
{
public:
    QJsonObject write(model::Object* object, model::Object* prototype)
    {
        QJsonObject json;
        json[QStringLiteral("__type__")] = object->type_name();
        const auto& properties = object->properties();
        const std::vector<model::BaseProperty*>* defaults = nullptr;
        if ( prototype && prototype->metaObject() == object->metaObject() &&
             prototype->properties().size() == properties.size() )
            defaults = &prototype->properties();

        for ( std::size_t i = 0; i < properties.size(); i++ )
        {
            model::BaseProperty* property = properties[i];
            model::BaseProperty* fallback = defaults ? (*defaults)[i] : nullptr;
            if ( fallback && fallback->name() != property->name() )
                fallback = nullptr;
            const model::PropertyTraits traits = property->traits();

            if ( traits.type == model::PropertyTraits::Object )
            {
                if ( traits.flags & model::PropertyTraits::List )
                {
                    QJsonArray items;
                    for ( const QVariant& item : property->value().toList() )
                    {
                        model::Object* child = object_from_variant(item);
                        items.push_back(child ? QJsonValue(write(child, prototype_of(child)))
                                              : QJsonValue());
                    }
                    if ( items.isEmpty() && fallback && fallback->value().toList().isEmpty() )
                        continue;
                    json[property->name()] = items;
                }
                else
                {
                    model::Object* sub = object_from_variant(property->value());
                    model::Object* sub_default =
                        fallback ? object_from_variant(fallback->value()) : nullptr;
                    json[property->name()] =
                        sub ? QJsonValue(write(sub, sub_default)) : QJsonValue();
                }
                continue;
            }

            QJsonValue value = KelvaneFormat::to_json(property);
            if ( fallback && traits.type != model::PropertyTraits::Uuid &&
                 same_json(value, default_json(fallback)) )
                continue;
            json[property->name()] = value;
        }
        return json;
    }

private:
    model::Object* prototype_of(model::Object* object)
    {
        QString type = object->type_name();
        auto it = prototypes.find(type);
        if ( it == prototypes.end() )
            it = prototypes
                     .emplace(type, std::unique_ptr<model::Object>(
                                        model::Factory::static_build(type, &scratch)))
                     .first;
        return it->second.get();
    }

    const QJsonValue& default_json(model::BaseProperty* property)
    {
        auto it = default_values.find(property);
        if ( it == default_values.end() )
            it = default_values.emplace(property, KelvaneFormat::to_json(property)).first;
        return it->second;
    }

    // Prototypes belong to a document of their own, as the objects a reader builds do.
    model::Document scratch;
    std::unordered_map<QString, std::unique_ptr<model::Object>> prototypes;
    std::unordered_map<model::BaseProperty*, QJsonValue> default_values;
};

} // namespace

QJsonObject KelvaneFormat::format_metadata()
{
    return QJsonObject{
        {QStringLiteral("generator"), AppInfo::instance().name()},
        {QStringLiteral("generator_version"), AppInfo::instance().version()},
        {QStringLiteral("format_version"), format_version},
    };
}

QJsonDocument KelvaneFormat::to_json(model::Document* document)
{
    QJsonObject top;
    top[QStringLiteral("format")] = format_metadata();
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
    top[QStringLiteral("assets")] = DocumentWriter().write(document->assets(), nullptr);
    return QJsonDocument(top);
}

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
        for ( const QVariant& item : property->value().toList() )
            items.push_back(to_json(item, traits));
        return items;
    }

    if ( traits.flags & model::PropertyTraits::Animated )
    {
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

    if ( value.metaType() == QMetaType::fromType<math::bezier::Point>() )
        return point_json(value.value<math::bezier::Point>().pos);
    if ( value.canConvert<QPointF>() )
        return point_json(value.toPointF());
    return QJsonValue::Null;
}

bool KelvaneFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                            const QVariantMap&)
{
    if ( !composition )
        return false;
    model::Document* document = composition->document();
    if ( !document )
        return false;
    QByteArray data = to_json(document).toJson(QJsonDocument::Indented);
    return write_all(file, data);
}

} // namespace kelvane::io::kelvane

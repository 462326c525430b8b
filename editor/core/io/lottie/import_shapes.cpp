// Shapes, modifiers and stylers of the Lottie reader.
#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/lottie/lottie_importer_state.hpp"
#include "editor/core/io/lottie/whole_count_keys.hpp"
#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/styles/styler.hpp"

namespace kelvane::io::lottie::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

/// The focal point: the highlight length is a percentage of the radius, the angle turns away
/// from the line from start to end. Players keep the point just inside the circle, where a
/// focal point on the edge would leave the gradient undefined.
QPointF highlight(const QPointF& start, const QPointF& end, float length, float angle)
{
    const QPointF delta = end - start;
    const double theta = std::atan2(delta.y(), delta.x()) + angle * M_PI / 180;
    const double share = std::clamp(length / 100., -0.99, 0.99);
    const double distance = std::hypot(delta.x(), delta.y()) * share;
    return start + distance * QPointF(std::cos(theta), std::sin(theta));
}

/// Whether value keys counts, each a number, one at least with a fraction.
bool keys_fractional_counts(const QJsonValue& value)
{
    if ( !value.isObject() || !LottieImporterState::animated(value.toObject()) )
        return false;
    const QJsonValue keys = value[QLatin1String("k")];
    if ( !keys.isArray() )
        return false;
    bool fraction = false;
    for ( const QJsonValue& key : keys.toArray() )
    {
        QJsonValue count = key[QLatin1String("s")];
        if ( count.isArray() )
            count = count[0];
        if ( !count.isDouble() )
            return false;
        fraction = fraction || count.toDouble() != std::floor(count.toDouble());
    }
    return fraction;
}

} // namespace

void LottieImporterState::load_shapes(ShapeList& shapes, QJsonArray json)
{
    deferred.clear();
    for ( qsizetype i = json.size() - 1; i >= 0; i-- )
        create_shape(json.at(i).toObject(), shapes);
    // The deferred shapes are left holding their trees alone, each freed once read.
    json = QJsonArray();
    auto pending = std::move(deferred);
    deferred.clear();
    for ( auto& [object, shape_json] : pending )
        load_shape(std::exchange(shape_json, {}), static_cast<model::ShapeElement*>(object));
}

void LottieImporterState::load_shapes(ShapeList& shapes, const std::vector<JsonSpan>& spans)
{
    // As the array form, but no tree is kept between the two passes: making a shape reads
    // only its type and name, and the whole shape is parsed when loaded. The ancestors hear
    // of the bounds the shapes change once, when all are read.
    const model::VisualNode::BoundsBatch batch;
    deferred.clear();
    std::vector<std::size_t> created;
    for ( std::size_t i = spans.size(); i-- > 0; )
    {
        const std::size_t before = deferred.size();
        create_shape(pieces->head(spans[i]), shapes);
        if ( deferred.size() != before )
        {
            deferred.back().second = QJsonObject();
            created.push_back(i);
        }
    }
    auto pending = std::move(deferred);
    deferred.clear();
    for ( std::size_t k = 0; k < pending.size(); k++ )
        load_shape(spans[created[k]], static_cast<model::ShapeElement*>(pending[k].first));
}

void LottieImporterState::load_shape(const JsonSpan& span, model::ShapeElement* shape)
{
    if ( load_plain_shape(span, shape) )
        return;
    // A group's items are parsed one at a time as they are read, as the layer's shapes are.
    QJsonObject json;
    std::vector<JsonSpan> items;
    if ( qobject_cast<model::Group*>(shape) && pieces->without_items(span, json, items) )
        load_shape(std::move(json), shape, &items);
    else
        load_shape(pieces->object(span), shape);
}

void LottieImporterState::create_shape(const QJsonObject& json, ShapeList& shapes)
{
    const QJsonValue type_value = json[QLatin1String("ty")];
    if ( !type_value.isString() )
    {
        warning(tr("Missing shape type"), json);
        return;
    }
    const QString type = type_value.toString();
    const QString class_name = shape_class(type);
    if ( class_name.isEmpty() )
    {
        if ( type != QLatin1String("mm") )
            warning(tr("Unsupported shape type %1").arg(type), json);
        return;
    }
    auto shape =
        qobject_cast<model::ShapeElement*>(model::Factory::static_build(class_name, document));
    if ( !shape )
    {
        warning(tr("Unsupported shape type %1").arg(type), json);
        return;
    }
    deferred.emplace_back(shape, json);
    shapes.insert(std::unique_ptr<model::ShapeElement>(shape), -1);
}

void LottieImporterState::load_shape(QJsonObject owned, model::ShapeElement* shape,
                                     std::vector<JsonSpan>* item_spans)
{
    // A group's items go apart from its own fields, so that each is freed once read.
    auto group = qobject_cast<model::Group*>(shape);
    QJsonArray items = group ? owned.take(QLatin1String("it")).toArray() : QJsonArray();
    const QJsonObject& json = owned;
    current_node = shape;
    tell_left_out_of_shape(json);
    if ( auto styler = qobject_cast<model::Styler*>(shape) )
    {
        load_styler(styler, json);
        return;
    }

    auto star = qobject_cast<model::PolyStar*>(shape);
    const QJsonValue fractional_points = star && keys_fractional_counts(json[QLatin1String("pt")])
                                             ? owned.take(QLatin1String("pt"))
                                             : QJsonValue();
    load_basic(json, shape);
    name_if_unnamed(shape);
    load_visibility(shape, json);
    if ( !fractional_points.isUndefined() && !fractional_points.isNull() )
        load_fractional_points(star, fractional_points);

    if ( group )
    {
        QJsonObject transform;
        const qsizetype count = item_spans ? qsizetype(item_spans->size()) : items.size();
        for ( qsizetype i = count - 1; i >= 0; i-- )
        {
            QJsonObject item = item_spans ? pieces->head((*item_spans)[i]) : items.at(i).toObject();
            if ( item.value(QLatin1String("ty")).toString() == QLatin1String("tr") )
            {
                if ( item_spans )
                {
                    transform = pieces->object((*item_spans)[i]);
                    item_spans->erase(item_spans->begin() + i);
                }
                else
                {
                    // Moved, so that the transform is its only holder once out of the list
                    // and loses its type without being copied.
                    transform = std::move(item);
                    items.removeAt(i);
                }
                transform.remove(QLatin1String("ty"));
                break;
            }
        }
        if ( !transform.isEmpty() )
            load_transform(transform, group->transform.get(), &group->opacity);
        if ( item_spans )
            load_shapes(group->shapes, *item_spans);
        else
            load_shapes(group->shapes, std::move(items));
    }
    else if ( auto repeater = qobject_cast<model::Repeater*>(shape) )
    {
        // The model paints each copy over the ones before it. lottie-web does so for "m" 2
        // (below), fading from the last copy to the first, which is read so; for 1 (above,
        // what most files and the exporter write) it paints the first copy on top, rlottie
        // the last, as the model does, for either.
        const bool below = json[QLatin1String("m")].toInt(1) == 2;
        if ( !below )
            stacked_above.emplace_back(repeater, current_layer_json);
        QJsonObject transform = json[QLatin1String("tr")].toObject();
        load_animated(below ? &repeater->end_opacity : &repeater->start_opacity,
                      transform[QLatin1String("so")], FloatMult(100));
        load_animated(below ? &repeater->start_opacity : &repeater->end_opacity,
                      transform[QLatin1String("eo")], FloatMult(100));
        for ( const char* key : {"so", "eo", "ty"} )
            transform.remove(QString::fromLatin1(key));
        load_transform(transform, repeater->transform.get(), nullptr);
    }
    else if ( version[0] <= 4 )
    {
        auto path = qobject_cast<model::Path*>(shape);
        if ( path && json.contains(QLatin1String("closed")) )
            path->shape.set_closed(json[QLatin1String("closed")].toBool());
    }
}

void LottieImporterState::load_styler(model::Styler* styler, const QJsonObject& json)
{
    load_visibility(styler, json);
    UnconsumedKeys unconsumed(json);
    load_class_rows(styler, unconsumed);
    if ( json.contains(QLatin1String("fillEnabled")) )
        styler->visible.set(json[QLatin1String("fillEnabled")].toBool());
    if ( auto stroke = qobject_cast<model::Stroke*>(styler) )
        load_miter_limit(stroke, json);

    if ( json[QLatin1String("ty")].toString().startsWith('g') )
    {
        model::Assets* assets = document->assets();
        auto gradient =
            assets->gradients()->values.insert(std::make_unique<model::Gradient>(document));
        styler->use.set(gradient);
        auto colors = assets->gradient_colors()->values.insert(
            std::make_unique<model::GradientColors>(document));
        gradient->colors.set(colors);
        load_properties(gradient, fields[QStringLiteral("Gradient")], unconsumed);
        load_gradient_highlight(styler, json);

        const QJsonObject stops = json[QLatin1String("g")].toObject();
        load_animated(&colors->colors, stops[QLatin1String("k")],
                      GradientLoad(stops[QLatin1String("p")].toInt()));
    }
    else
    {
        load_animated(&styler->color, json[QLatin1String("c")], {});
    }

    name_if_unnamed(styler);
    load_basic_check(unconsumed);
}

void LottieImporterState::name_if_unnamed(model::ShapeElement* shape)
{
    if ( !shape->name.get().isEmpty() )
        return;
    // The name of the type is asked once per type: it is a translated text, looked up anew
    // at each call, and a large file has thousands of shapes of a few types.
    const QMetaObject* type = shape->metaObject();
    auto found = type_names.find(type);
    if ( found == type_names.end() )
        found = type_names.emplace(type, shape->type_name_human()).first;
    document->set_best_name(shape, found->second);
}

void LottieImporterState::load_fractional_points(model::PolyStar* star, const QJsonValue& points)
{
    TemporaryCurves curves(curves_document());
    load_animated(&curves.first.rotation, points, {});
    if ( curves.first.rotation.keyframe_count() > 0 )
        whole_count_keys(curves.first.rotation, star->points, model::PolyStar::max_points);
}

void LottieImporterState::load_miter_limit(model::Stroke* stroke, const QJsonObject& json)
{
    // The animatable form of the miter limit; the model's limit holds one value, the one the
    // stroke starts with.
    const QJsonValue limit = json[QLatin1String("ml2")][QLatin1String("k")];
    QJsonValue value = limit;
    if ( limit.isArray() && !limit[0].isDouble() )
        value = limit[0][QLatin1String("s")];
    if ( value.isArray() )
        value = value[0];
    if ( value.isDouble() && value.toDouble() > 0 )
        stroke->miter_limit.set(float(value.toDouble()));
}

void LottieImporterState::load_gradient_highlight(model::Styler* styler, const QJsonObject& json)
{
    auto gradient = static_cast<model::Gradient*>(styler->use.get());
    if ( !json.contains(QLatin1String("h")) && !json.contains(QLatin1String("a")) )
    {
        gradient->highlight.set(gradient->start_point.get());
        return;
    }

    TemporaryCurves curves(curves_document());
    auto& length = curves.first.rotation;
    auto& angle = curves.second.rotation;
    if ( json.contains(QLatin1String("h")) )
        load_animated(&length, json[QLatin1String("h")], {});
    if ( json.contains(QLatin1String("a")) )
        load_animated(&angle, json[QLatin1String("a")], {});

    model::JoinAnimatables join({&gradient->start_point, &gradient->end_point, &length, &angle});
    gradient->highlight.clear_keyframes();
    gradient->highlight.set(highlight(gradient->start_point.get(), gradient->end_point.get(),
                                      length.get(), angle.get()));
    for ( const auto& keyframe : join.keyframes() )
    {
        const double t = keyframe.time;
        QPointF value = highlight(gradient->start_point.get_at(t), gradient->end_point.get_at(t),
                                  length.get_at(t), angle.get_at(t));
        if ( auto added = gradient->highlight.set_keyframe(t, value) )
            added->set_transition(
                model::JoinAnimatables::Keyframe::mix_transitions(keyframe.transitions));
    }
}

} // namespace kelvane::io::lottie::detail

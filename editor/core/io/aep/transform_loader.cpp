/*
 * Fills a model transform from an imported property group by matching the end of each property's
 * match name. load_transform walks the group once and converts anchor, scale, rotation and opacity
 * on the spot, while position may arrive whole or as separate x and y properties. The separate
 * form is settled only after the walk, when join_position loads both axes into temporary
 * properties and merges their keyframes into points. mixed_transition gives each of those points
 * its easing.
 */
#include "editor/core/io/aep/transform_loader.hpp"

#include "editor/core/io/aep/property_conversion.hpp"
#include "editor/core/model/animation/join_animatables.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::io::aep::detail {

namespace {

// Only the end of the name counts, so any prefix is ignored. "ADBE Position_0" does not end in
// "Position", which keeps single axes out of the branch for a whole position.
bool ends(const QString& name, std::initializer_list<const char*> suffixes)
{
    for ( const char* suffix : suffixes )
        if ( name.endsWith(QLatin1String(suffix)) )
            return true;
    return false;
}

} // namespace

model::KeyframeTransition mixed_transition(const model::JoinAnimatables& join,
                                           const model::JoinAnimatables::Keyframe& keyframe)
{
    // A property without keyframes has no transition of its own to mix in.
    std::vector<model::KeyframeTransition> transitions;
    // Index i means the same joined property in transitions and in properties().
    for ( std::size_t i = 0; i < keyframe.transitions.size(); i++ )
        if ( join.properties()[i]->keyframe_count() > 0 )
            transitions.push_back(keyframe.transitions[i]);
    return model::JoinAnimatables::Keyframe::mix_transitions(transitions);
}

namespace {

void join_position(ImportExport* io, model::Transform* transform, const PropertyGroup& group,
                   bool split)
{
    // x and y are built on an owner object and that on a document. Declared in this order, each
    // outlives what is built on it.
    model::Document scratch_document;
    model::Object scratch(&scratch_document);
    model::AnimatedProperty<float> x(&scratch, QStringLiteral("x"));
    model::AnimatedProperty<float> y(&scratch, QStringLiteral("y"));
    bool loaded_x = load_position_component(io, group, 0, x, split);
    bool loaded_y = load_position_component(io, group, 1, y, split);
    // Without split, finding neither axis leaves the transform's position untouched. If just one
    // axis is found, the other takes part with its initial value.
    if ( !split && !loaded_x && !loaded_y )
        return;
    model::JoinAnimatables join({&x, &y});
    transform->position.clear_keyframes();
    transform->position.set(QPointF(x.get(), y.get()));
    for ( const auto& kf : join.keyframes() )
    {
        // The values follow the order of the join's list: x first, then y.
        QPointF value(kf.values[0].toDouble(), kf.values[1].toDouble());
        model::KeyframeBase* set =
            transform->position.set_keyframe(kf.time, QVariant::fromValue(value));
        if ( set )
            set->set_transition(mixed_transition(join, kf));
    }
}

} // namespace

bool load_position_component(ImportExport* io, const PropertyGroup& group, int index,
                             model::AnimatedProperty<float>& target, bool force)
{
    const PropertyPair* pair = group.get_pair(QStringLiteral("ADBE Position_%1").arg(index));
    if ( !pair || !pair->value || pair->value->class_type() != PropertyBase::Property )
        return false;
    // Unless forced, an axis counts only when it is flagged as a component. The class check above
    // is what makes this cast valid.
    if ( !force && !static_cast<const Property&>(*pair->value).component )
        return false;
    load_property_check(io, target, *pair->value, pair->match_name, DefaultConverter<float>());
    return true;
}

void load_transform(ImportExport* io, model::Transform* transform, const PropertyBase& group,
                    model::AnimatedProperty<float>* opacity, const QPointF& anchor_scale,
                    bool percent)
{
    // The cast to PropertyGroup at the end of this method relies on this check.
    if ( group.class_type() != PropertyBase::PropertyGroup )
    {
        report(io, app::log::Warning, AepFormat::tr("Expected property group for transform"));
        return;
    }
    // None means no usable position property was met, so axes are taken only if flagged as
    // components. Split means one was met that defers to its axes, which are then loaded
    // regardless of that flag. Loaded means position is complete and the join is skipped.
    enum
    {
        None,
        Split,
        Loaded
    } state = None;
    auto anchor = [&](const PropertyValue& value) {
        QPointF p = convert_value<QPointF>(value);
        return QPointF(p.x() * anchor_scale.x(), p.y() * anchor_scale.y());
    };
    for ( const PropertyPair* it = group.begin(); it != group.end(); ++it )
    {
        const QString& name = it->match_name;
        // Stands in for a missing value so that the branches below can work on a reference without
        // testing for null.
        static const PropertyBase empty;
        const PropertyBase& value = it->value ? *it->value : empty;
        if ( ends(name, {"Anchor Point", "Anchor"}) )
        {
            load_property_check(io, transform->anchor_point, value, name, anchor);
        }
        else if ( ends(name, {"Position"}) )
        {
            if ( value.class_type() != PropertyBase::Property )
                continue;
            state = Split;
            if ( !static_cast<const Property&>(value).split )
            {
                load_property_check(io, transform->position, value, name,
                                    DefaultConverter<QPointF>());
                state = Loaded;
            }
        }
        else if ( ends(name, {"Scale"}) )
        {
            // With percent, a stored 150 becomes 1.5. Dividing by 1 keeps the number while giving
            // both arms of the choice the same function type.
            load_property_check(io, transform->scale, value, name,
                                percent ? &convert_divide<100, QVector2D>
                                        : &convert_divide<1, QVector2D>);
        }
        else if ( ends(name, {"Rotation", "Rotate Z"}) )
        {
            load_property_check(io, transform->rotation, value, name, DefaultConverter<float>());
        }
        else if ( opacity && ends(name, {"Opacity"}) )
        {
            load_property_check(io, *opacity, value, name,
                                percent ? &convert_divide<100, double>
                                        : &convert_divide<1, double>);
        }
        else if ( !ends(name, {"Rotate X", "Rotate Y", "Orientation", "Position_2", "Position_1",
                               "Position_0", "Opacity", "Envir Appear in Reflect"}) )
        {
            // The names listed above are skipped silently. Opacity is among them because it gets
            // that far when the caller passes no opacity target.
            report(io, app::log::Info, AepFormat::tr("Unknown property \"%1\"").arg(name));
        }
    }
    if ( state != Loaded )
        join_position(io, transform, static_cast<const PropertyGroup&>(group), state == Split);
}

} // namespace kelvane::io::aep::detail

// Shapes of a large file read from their text without the parsed tree: the tree of a small
// shape costs several times what reading its values does, and a large file has thousands.
// Only what the tree reader reads without a word is read here; anything else goes to it.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "editor/core/io/lottie/lottie_importer_state.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/styles/styler.hpp"

namespace kelvane::io::lottie::detail {

bool LottieImporterState::load_plain_shape(const JsonSpan& span, model::ShapeElement* shape)
{
    // A plain tree holds each value in more room than the parsed one: a shape of much text
    // (what a hostile file may hold in a member no row reads) is read from the tree instead.
    constexpr qsizetype largest_plain_shape = qsizetype(1) << 20;
    if ( qobject_cast<model::Group*>(shape) || qobject_cast<model::Styler*>(shape) ||
         qobject_cast<model::Repeater*>(shape) || qobject_cast<model::Path*>(shape) ||
         qobject_cast<model::PolyStar*>(shape) || span.second - span.first > largest_plain_shape )
        return false;
    if ( !plain.read(
             QByteArrayView(pieces->text.constData() + span.first, span.second - span.first)) )
        return false;
    plain_reads.clear();
    plain_keyframes.clear();
    // A blend mode is told by the tree reader.
    if ( const int blend = plain.member(PlainJson::root, QLatin1String("bm"));
         blend >= 0 && plain.scalar(blend).toInt() != 0 )
        return false;
    if ( !plan_plain_rows(shape) )
        return false;

    // As load_shape reads the tree: the rows in their order, the name, the visibility.
    current_node = shape;
    for ( const PlainRead& read : plain_reads )
    {
        if ( !read.animated )
        {
            set_read_value(read.property, read.value, *read.transform);
            continue;
        }
        auto animatable = static_cast<model::AnimatableBase*>(read.property);
        for ( std::size_t k = 0; k < read.keyframe_count; k++ )
            add_keyframe(animatable, *read.transform, plain_keyframes[read.first_keyframe + k]);
    }
    name_if_unnamed(shape);
    const int hidden = plain.member(PlainJson::root, QLatin1String("hd"));
    if ( hidden >= 0 && plain.scalar(hidden).toBool() )
        shape->visible.set(false);
    return true;
}

LottieImporterState::PlainRowPlan& LottieImporterState::plain_row_plan(model::ShapeElement* shape)
{
    // Most shapes of a large file have the members of the one before them, in its order: the
    // rows are matched to the members again only where the names differ from the last.
    PlainRowPlan& plan = plain_row_plans[shape->metaObject()];
    qsizetype at = 0;
    bool same = true;
    for ( int name = plain.first_name(PlainJson::root); same && name < plain.past(PlainJson::root);
          name = plain.next(name) )
    {
        const QLatin1String key = plain.string(name);
        same = at + key.size() < plan.names.size() &&
               std::memcmp(plan.names.constData() + at, key.data(), std::size_t(key.size())) == 0 &&
               plan.names[at + key.size()] == '\0';
        at += key.size() + 1;
    }
    if ( same && at == plan.names.size() )
        return plan;

    // Names hold no zero byte in the plain grammar, so one closes each.
    plan.names.clear();
    plan.members.clear();
    plan.known = true;
    const std::vector<const QList<FieldInfo>*>& tables = rows_of_classes(shape);
    for ( const QList<FieldInfo>* rows : tables )
        plan.members.resize(plan.members.size() + std::size_t(rows->size()), -1);
    int member = 0;
    for ( int name = plain.first_name(PlainJson::root); name < plain.past(PlainJson::root);
          name = plain.next(name), member++ )
    {
        const QLatin1String key = plain.string(name);
        plan.names.append(key.data(), key.size()).append('\0');
        // A member no row reads is an unknown field, which the tree reader tells of.
        bool known = false;
        std::size_t index = 0;
        for ( const QList<FieldInfo>* rows : tables )
        {
            for ( const FieldInfo& row : *rows )
            {
                if ( row.key() == key )
                {
                    known = true;
                    plan.members[index] = member;
                }
                index++;
            }
        }
        plan.known = plan.known && known;
    }
    return plan;
}

bool LottieImporterState::plan_plain_rows(model::ShapeElement* shape)
{
    PlainRowPlan& plan = plain_row_plan(shape);
    if ( !plan.known )
        return false;
    plain_member_values.clear();
    for ( int name = plain.first_name(PlainJson::root); name < plain.past(PlainJson::root);
          name = plain.next(name) )
        plain_member_values.push_back(plain.past(name));
    std::size_t index = 0;
    for ( const QList<FieldInfo>* rows : rows_of_classes(shape) )
    {
        for ( const FieldInfo& row : *rows )
        {
            const int member = plan.members[index++];
            if ( member < 0 || row.mode == Ignored || row.mode == Custom )
                continue;
            int value = plain_member_values[std::size_t(member)];
            model::AnimatableBase* animatable = nullptr;
            model::BaseProperty* property =
                row_property(shape, plan, index - 1, row.name, animatable);
            if ( !property )
                return false;
            if ( property->traits().has(model::PropertyTraits::Animated) )
            {
                if ( !animatable || !plan_plain_animated(animatable, value, row.transform) )
                    return false;
                continue;
            }
            if ( row.mode == AnimatedToStatic && plain.kind(value) == PlainJson::Object )
            {
                const int k = plain.member(value, QLatin1String("k"));
                if ( k >= 0 )
                    value = k;
            }
            if ( !plan_plain_value(property, value, row.transform) )
                return false;
        }
    }
    return true;
}

model::BaseProperty* LottieImporterState::row_property(model::ShapeElement* shape,
                                                       PlainRowPlan& plan, std::size_t row,
                                                       const QString& name,
                                                       model::AnimatableBase*& animatable)
{
    // Found by name for the first shape of a class, then at the same place in the next:
    // names are compared by the address of their one shared copy.
    const std::vector<model::BaseProperty*>& properties = shape->properties();
    if ( plan.properties.size() <= row )
        plan.properties.resize(row + 1);
    PlainRowPlan::RowProperty& known = plan.properties[row];
    if ( known.name && plan.property_count == properties.size() &&
         &properties[known.index]->name() == known.name )
    {
        model::BaseProperty* property = properties[known.index];
        animatable = known.animatable ? static_cast<model::AnimatableBase*>(property) : nullptr;
        return property;
    }
    model::BaseProperty* property = shape->get_property(name);
    animatable = property ? dynamic_cast<model::AnimatableBase*>(property) : nullptr;
    known = {};
    const auto place = std::find(properties.begin(), properties.end(), property);
    if ( property && place != properties.end() )
    {
        known.index = std::size_t(place - properties.begin());
        known.name = &property->name();
        known.animatable = animatable != nullptr;
        plan.property_count = properties.size();
    }
    return property;
}

bool LottieImporterState::plan_plain_value(model::BaseProperty* property, int node,
                                           const TransformFunc& transform)
{
    std::optional<QVariant> value;
    if ( !plain_variant(property, node, value) )
        return false;
    plain_reads.push_back({property, &transform, std::move(value)});
    return true;
}

bool LottieImporterState::plan_plain_animated(model::AnimatableBase* property, int node,
                                              const TransformFunc& transform)
{
    if ( plain.kind(node) != PlainJson::Object )
        return false;
    const int k = plain.member(node, QLatin1String("k"));
    // An expression is told by the tree reader.
    if ( k < 0 || plain.member(node, QLatin1String("x")) >= 0 )
        return false;
    // As animated() reads the tree.
    const int a = plain.member(node, QLatin1String("a"));
    bool is_animated = false;
    if ( a >= 0 )
    {
        is_animated = plain.scalar(a).toInt() != 0;
    }
    else if ( plain.kind(k) == PlainJson::Array && plain.count(k) > 0 )
    {
        const int first = plain.element(k, 0);
        is_animated =
            plain.kind(first) == PlainJson::Object && plain.member(first, QLatin1String("s")) >= 0;
    }
    if ( !is_animated )
        return plan_plain_value(property, k, transform);
    if ( plain.kind(k) != PlainJson::Array )
        return false;

    PlainRead read{property, &transform, {}, true, plain_keyframes.size(), 0};
    int previous = -1;
    for ( int keyframe = k + 1; keyframe < plain.past(k); keyframe = plain.past(keyframe) )
    {
        KeyframeRead keyframe_read;
        if ( !plain_keyframe(property, keyframe, previous, keyframe_read) )
            return false;
        plain_keyframes.push_back(std::move(keyframe_read));
        read.keyframe_count++;
        previous = keyframe;
    }
    plain_reads.push_back(std::move(read));
    return true;
}

bool LottieImporterState::plain_keyframe(model::AnimatableBase* property, int node, int previous,
                                         KeyframeRead& read)
{
    if ( plain.kind(node) != PlainJson::Object )
        return false;
    static const QLatin1String keys[] = {QLatin1String("t"), QLatin1String("s"),
                                         QLatin1String("o"), QLatin1String("i"),
                                         QLatin1String("h"), QLatin1String("to")};
    int members[std::size(keys)];
    plain.members(node, keys, members, int(std::size(keys)));
    const int time = members[0];
    int start = members[1];
    if ( (time >= 0 && plain.kind(time) != PlainJson::Number) || start < 0 )
        return false;
    read.time = time >= 0 ? plain.to_double(time) : 0;
    const model::PropertyTraits::Type type = property->traits().type;
    if ( plain.kind(start) == PlainJson::Array && unwraps_array(type) )
    {
        if ( plain.count(start) == 0 )
            return false;
        start = plain.element(start, 0);
    }
    if ( !plain_variant(property, start, read.value) || !plain_handle(members[2], read.out) ||
         !plain_handle(members[3], read.in) )
        return false;
    const int hold = members[4];
    if ( hold >= 0 && plain.kind(hold) != PlainJson::Number )
        return false;
    read.hold = hold >= 0 && plain.scalar(hold).toInt() != 0;
    if ( type == model::PropertyTraits::Point )
    {
        // As the tree reader: a tangent that is no pair of numbers is none.
        plain_pair(members[5], read.tan_out);
        if ( previous >= 0 )
            plain_pair(plain.member(previous, QLatin1String("ti")), read.tan_in);
    }
    return true;
}

bool LottieImporterState::plain_variant(model::BaseProperty* property, int node,
                                        std::optional<QVariant>& out)
{
    const model::PropertyTraits::Type type = property->traits().type;
    if ( single_valued(type) )
    {
        const PlainJson::Kind kind = plain.kind(node);
        if ( kind == PlainJson::Array || kind == PlainJson::Object )
            return false;
        out = value_to_variant(property, plain.scalar(node));
        return out.has_value();
    }
    QPointF pair;
    if ( !plain_pair(node, pair) )
        return false;
    // None for a type of another form, which is left to the tree.
    out = variant_of_pair(type, pair);
    return out.has_value();
}

bool LottieImporterState::plain_pair(int node, QPointF& out) const
{
    if ( node < 0 || plain.kind(node) != PlainJson::Array || plain.count(node) < 2 )
        return false;
    const int x = node + 1;
    const int y = plain.past(x);
    if ( plain.kind(x) != PlainJson::Number || plain.kind(y) != PlainJson::Number )
        return false;
    out = QPointF(plain.to_double(x), plain.to_double(y));
    return true;
}

bool LottieImporterState::plain_handle(int node, QPointF& out) const
{
    // As keyframe_bezier_handle reads the tree, with its numbers where it finds them.
    out = QPointF();
    if ( node < 0 )
        return true;
    if ( plain.kind(node) != PlainJson::Object )
        return false;
    double x = 0, y = 0;
    if ( !plain_coordinate(plain.member(node, QLatin1String("x")), x) ||
         !plain_coordinate(plain.member(node, QLatin1String("y")), y) )
        return false;
    out = QPointF(x, y);
    return true;
}

bool LottieImporterState::plain_coordinate(int node, double& out) const
{
    out = 0;
    if ( node < 0 )
        return true;
    if ( plain.kind(node) == PlainJson::Array )
    {
        if ( plain.count(node) == 0 )
            return true;
        node++;
    }
    if ( plain.kind(node) != PlainJson::Number )
        return false;
    out = plain.to_double(node);
    return true;
}

} // namespace kelvane::io::lottie::detail

#include "editor/core/model/shapes/group.hpp"

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/shapes/mapped_bounds.hpp"
#include "editor/core/model/shapes/painted_boxes.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

Group::Group(Document* document) : ShapeElement(document) {}

QString Group::type_name_human() const
{
    return tr("Group");
}

QIcon Group::tree_icon() const
{
    return theme_icon(QStringLiteral("object-group"));
}

int Group::docnode_child_count() const
{
    return shapes.size();
}

DocumentNode* Group::docnode_child(int index) const
{
    return shapes[index];
}

int Group::docnode_child_index(DocumentNode* node) const
{
    // Each shape keeps its own place in its list: no search, however many siblings it has.
    return shape_index(shapes, node);
}

QRectF Group::local_bounding_rect(FrameTime time) const
{
    if ( shapes.empty() )
    {
        // Outside any composition there is no canvas to stand for an empty group.
        if ( Composition* comp = owner_composition() )
            return QRectF(0, 0, comp->width.get(), comp->height.get());
        return {};
    }
    // The editors of a selection, the canvas and the group above ask for the same bounds
    // again and again, each a walk over every child: they are kept until a change below the
    // group forgets them. A node waiting to hear of changes below it keeps none, and frames
    // painted on several threads at once each measure their own.
    const VisualNode::Private* p = dd();
    if ( !FrameWorkers::keeps_per_time(this) || p->bounds_pending )
        return shapes.bounding_rect(time);
    // A NaN time never equals the kept one, so it is measured every time.
    if ( !p->bounds_kept || !(time == kept_bounds_time) )
    {
        kept_bounds = shapes.bounding_rect(time);
        kept_bounds_time = time;
        p->bounds_kept = true;
    }
    return kept_bounds;
}

QTransform Group::local_transform_matrix(FrameTime time) const
{
    return transform->transform_matrix(time, auto_orient.get());
}

void Group::add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                       const QTransform& parent_transform) const
{
    QTransform matrix = local_transform_matrix(time) * parent_transform;
    // The elements up to the first modifier, which stands for those after it.
    for ( ShapeElement* child : shapes )
    {
        child->add_shapes(time, out, matrix);
        if ( child->node_kind() == NodeKind::Modifier )
            break;
    }
}

QPainterPath Group::to_painter_path_impl(FrameTime time) const
{
    QPainterPath path;
    // The elements up to the first modifier; plain shapes, most children by far, paint
    // nothing themselves and are passed by at the cost of one virtual call.
    for ( ShapeElement* child : shapes )
    {
        NodeKind kind = child->node_kind();
        if ( kind == NodeKind::Shape )
            continue;
        if ( kind == NodeKind::Group || ShapeOperator::is_styler(child) )
            path.addPath(child->to_clip(time));
        if ( kind == NodeKind::Modifier )
            break;
    }
    return path;
}

QPainterPath Group::to_clip(FrameTime time) const
{
    return local_transform_matrix(time).map(to_painter_path(time));
}

void Group::on_paint(QPainter* painter, FrameTime time, PaintMode, Modifier*) const
{
    painter->setOpacity(painter->opacity() * opacity.get_at(time));
}

void Group::paint_children(QPainter* painter, FrameTime time, PaintMode mode,
                           Modifier* modifier) const
{
    // The list knows the children that are no shapes (the only ones that paint): the
    // rectangles of a large group are not visited at all.
    for ( ShapeElement* child : shapes.non_shapes_in_order() )
    {
        if ( PaintArea::passes_by(child, painter, time, modifier) )
            continue;
        child->paint(painter, time, mode, modifier);
        if ( is_modifier(child) )
            break;
    }
}

bool Group::children_paint_apart(FrameTime time) const
{
    const auto children = shapes.non_shapes_in_order();
    return more_than_one_paints({children.data(), std::size_t(children.size())}, time);
}

bool Group::more_than_one_paints(std::span<ShapeElement* const> children, FrameTime time)
{
    int painting = 0;
    for ( ShapeElement* child : children )
    {
        painting += !child->paints_nothing(time);
        if ( painting > 1 )
            return true;
        if ( is_modifier(child) )
            break;
    }
    return false;
}

std::optional<QRectF> Group::painted_area(FrameTime time) const
{
    if ( shapes.empty() )
        return local_bounding_rect(time);
    // The bounds of the children leave out what a stroke's joins reach beyond them. What a
    // group inside paints holds its bounds: they are not walked again here, or groups inside
    // groups thousands deep (the cut-outs of a mask) would walk all below them at each one.
    QRectF area;
    for ( int i = 0, end = shapes.past_first_modifier(); i < end; i++ )
    {
        const ShapeElement* child = shapes[i];
        if ( qobject_cast<const Group*>(child) )
            continue;
        const QRectF rect = child->local_bounding_rect(time);
        if ( rect.width() == 0 && rect.height() == 0 )
            continue;
        area |= mapped_bounds(child->local_transform_matrix(time), rect);
    }
    for ( ShapeElement* child : shapes.non_shapes_in_order() )
    {
        const std::optional<QRectF> painted = child->painted_area(time);
        if ( !painted )
            return std::nullopt;
        area |= child->local_transform_matrix(time).mapRect(*painted);
        if ( is_modifier(child) )
            break;
    }
    return area;
}

void Group::convert_into(Group* target) const
{
    for ( BaseProperty* prop : properties() )
    {
        if ( prop == &shapes )
            continue;
        if ( BaseProperty* other = target->get_property(prop->name()) )
            other->assign_from(prop);
    }

    for ( int i = 0; i < shapes.size(); i++ )
    {
        if ( auto modifier = qobject_cast<Modifier*>(shapes[i]) )
        {
            convert_modified_into(target, i, modifier);
            return;
        }
    }
    for ( ShapeElement* element : shapes )
        if ( std::unique_ptr<ShapeElement> converted = element->to_path() )
            target->shapes.insert(std::move(converted), -1);
}

void Group::convert_modified_into(Group* target, int index, const Modifier* modifier) const
{
    // The modifier's whole output stands where the modifier was: the elements and stylers
    // ahead of it paint it, and the enclosing group collects it, as before.
    std::vector<std::unique_ptr<ShapeElement>> head;
    bool head_has_stylers = false;
    for ( int i = 0; i < index; i++ )
    {
        head_has_stylers = head_has_stylers || ShapeOperator::is_styler(shapes[i]);
        if ( std::unique_ptr<ShapeElement> converted = shapes[i]->to_path() )
            head.push_back(std::move(converted));
    }
    std::unique_ptr<ShapeElement> output = modifier->to_path();

    // Each styler after the modifier painted the modifier's processing of its own elements
    // (a fill) or the whole output (a stroke), up the list as the group paints. Each becomes
    // a group of its own holding exactly those outlines, in that painting order.
    std::vector<std::unique_ptr<ShapeElement>> tail;
    bool bakeable = true;
    for ( int j = index + 1; j < shapes.size() && bakeable; j++ )
    {
        auto styler = qobject_cast<ShapeOperator*>(shapes[j]);
        if ( !styler || !ShapeOperator::is_styler(styler) )
            continue;
        std::unique_ptr<ShapeElement> outlines = styler->paints_own_shapes_through_modifier()
                                                     ? modifier->to_path_of(styler->affected())
                                                     : modifier->to_path();
        bakeable = outlines != nullptr;
        if ( bakeable )
        {
            auto group = std::make_unique<Group>(document());
            group->name.set(styler->name.get());
            group->shapes.insert(styler->to_path(), -1);
            group->shapes.insert(std::move(outlines), -1);
            tail.push_back(std::move(group));
        }
    }

    if ( !bakeable )
    {
        // A modifier that cannot bake part of its input: its stylers go ahead of its whole
        // output, so that they still act on it.
        tail.clear();
        for ( int j = index + 1; j < shapes.size(); j++ )
            if ( ShapeOperator::is_styler(shapes[j]) )
                head.push_back(shapes[j]->to_path());
    }
    head.push_back(std::move(output));

    // The stylers ahead of the modifier must not reach the tail's groups.
    if ( head_has_stylers && !tail.empty() )
    {
        auto group = std::make_unique<Group>(document());
        group->name.set(modifier->name.get());
        for ( auto& element : head )
            if ( element )
                group->shapes.insert(std::move(element), -1);
        head.clear();
        head.push_back(std::move(group));
    }
    for ( auto* part : {&head, &tail} )
        for ( auto& element : *part )
            if ( element )
                target->shapes.insert(std::move(element), -1);
}

std::unique_ptr<ShapeElement> Group::to_path() const
{
    auto group = std::make_unique<Group>(document());
    convert_into(group.get());
    return group;
}

void Group::on_sub_object_changed(Object* sub, const BaseProperty* prop, const QVariant& value)
{
    ShapeElement::on_sub_object_changed(sub, prop, value);
    if ( sub == transform.get() )
        on_transform_matrix_changed();
}

void Group::on_transform_matrix_changed()
{
    propagate_bounding_rect_changed();
    emit local_transform_matrix_changed(local_transform_matrix(time()));
    propagate_transform_matrix_changed(transform_matrix(time()), group_transform_matrix(time()));
}

void Group::on_composition_changed(Composition*, Composition* new_comp)
{
    // An empty group inside stands for its composition's canvas.
    forget_kept_bounds();
    for ( ShapeElement* child : shapes )
        child->refresh_owner_composition(new_comp);
}

void Group::on_graphics_changed()
{
    invalidate_painter_path();
    // Only the operators need telling; the list knows them without a walk over every child.
    for ( ShapeOperator* op : shapes.operators() )
        op->on_graphics_changed();
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Group)

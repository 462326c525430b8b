#include "editor/core/model/shapes/group.hpp"

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"

namespace kelvane::model {

Group::Group(Document* document)
    : ShapeElement(document)
{
    connect(transform.get(), &Object::property_changed, this, &Group::on_transform_matrix_changed);
}

QString Group::type_name_human() const
{
    return tr("Group");
}

QIcon Group::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("object-group"));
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
    for ( int i = 0; i < shapes.size(); i++ )
        if ( shapes[i] == node )
            return i;
    return -1;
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
    return shapes.bounding_rect(time);
}

QTransform Group::local_transform_matrix(FrameTime time) const
{
    return transform->transform_matrix(time, auto_orient.get());
}

void Group::add_shapes(FrameTime time, math::bezier::MultiBezier& out, const QTransform& parent_transform) const
{
    QTransform matrix = local_transform_matrix(time) * parent_transform;
    for ( int i = 0, end = shapes.past_first_modifier(); i < end; i++ )
        shapes[i]->add_shapes(time, out, matrix);
}

QPainterPath Group::to_painter_path_impl(FrameTime time) const
{
    QPainterPath path;
    for ( int i = 0, end = shapes.past_first_modifier(); i < end; i++ )
    {
        ShapeElement* child = shapes[i];
        if ( ShapeOperator::is_styler(child) || qobject_cast<Group*>(child) )
            path.addPath(child->to_clip(time));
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
        if ( qobject_cast<Modifier*>(shapes[i]) )
        {
            // The stylers after a modifier paint its output: keep them, ahead of the
            // converted output so that they still act on it.
            for ( int j = i + 1; j < shapes.size(); j++ )
                if ( ShapeOperator::is_styler(shapes[j]) )
                    if ( std::unique_ptr<ShapeElement> styler = shapes[j]->to_path() )
                        target->shapes.insert(std::move(styler), -1);
            if ( std::unique_ptr<ShapeElement> converted = shapes[i]->to_path() )
                target->shapes.insert(std::move(converted), -1);
            break;
        }
        if ( std::unique_ptr<ShapeElement> converted = shapes[i]->to_path() )
            target->shapes.insert(std::move(converted), -1);
    }
}

std::unique_ptr<ShapeElement> Group::to_path() const
{
    auto group = std::make_unique<Group>(document());
    convert_into(group.get());
    return group;
}

void Group::on_transform_matrix_changed()
{
    propagate_bounding_rect_changed();
    emit local_transform_matrix_changed(local_transform_matrix(time()));
    propagate_transform_matrix_changed(transform_matrix(time()), group_transform_matrix(time()));
}

void Group::on_composition_changed(Composition*, Composition* new_comp)
{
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

#include "transform_graphics_item.hpp"

#include <cmath>
#include <optional>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QVector2D>

#include "canvas.hpp"
#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/visual_node.hpp"
#include "editor/gui/item_models/update_batch.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"

namespace kelvane::gui::graphics {

using DragSlot = void (TransformGraphicsItem::*)(const QPointF&, Qt::KeyboardModifiers);

class TransformGraphicsItem::Private
{
public:
    using Getter = QPointF (Private::*)() const;

    struct Handle
    {
        MoveHandle* handle;
        Getter get;
        DragSlot drag;
    };

    Private(TransformGraphicsItem* item, model::Transform* transform, model::VisualNode* node)
        : transform(transform), node(node), item(item)
    {
        struct HandlePlace
        {
            MoveHandle::Direction direction;
            MoveHandle::Shape shape;
            double radius;
            Getter get;
            DragSlot drag;
        };
        const HandlePlace places[HandleCount] = {
            {MoveHandle::Any, MoveHandle::DiagonalCross, 16, &Private::get_a, &TransformGraphicsItem::drag_a},
            {MoveHandle::Rotate, MoveHandle::Circle, 6, &Private::get_rot, &TransformGraphicsItem::drag_rot},
            {MoveHandle::Any, MoveHandle::Cross, 6, &Private::get_pos, &TransformGraphicsItem::drag_pos},
            {MoveHandle::DiagonalDown, MoveHandle::Square, 6, &Private::get_tl, &TransformGraphicsItem::drag_tl},
            {MoveHandle::DiagonalUp, MoveHandle::Square, 6, &Private::get_tr, &TransformGraphicsItem::drag_tr},
            {MoveHandle::DiagonalDown, MoveHandle::Square, 6, &Private::get_br, &TransformGraphicsItem::drag_br},
            {MoveHandle::DiagonalUp, MoveHandle::Square, 6, &Private::get_bl, &TransformGraphicsItem::drag_bl},
            {MoveHandle::Vertical, MoveHandle::Diamond, 8, &Private::get_t, &TransformGraphicsItem::drag_t},
            {MoveHandle::Vertical, MoveHandle::Diamond, 8, &Private::get_b, &TransformGraphicsItem::drag_b},
            {MoveHandle::Horizontal, MoveHandle::Diamond, 8, &Private::get_l, &TransformGraphicsItem::drag_l},
            {MoveHandle::Horizontal, MoveHandle::Diamond, 8, &Private::get_r, &TransformGraphicsItem::drag_r},
        };
        for ( int i = 0; i < HandleCount; i++ )
        {
            auto handle = new MoveHandle(item, places[i].direction, places[i].shape, places[i].radius, true);
            handles[i] = Handle{handle, places[i].get, places[i].drag};
            if ( i == Anchor )
                handle->set_associated_properties({&transform->anchor_point, &transform->position});
            else if ( i == Rot )
                handle->set_associated_property(&transform->rotation);
            else if ( i == Pos )
                handle->set_associated_property(&transform->position);
            else
                handle->set_associated_properties({&transform->position, &transform->scale});
        }
        handles[Pos].handle->set_offset(QPointF(-48, 0));
        handles[Rot].handle->set_offset(QPointF(0, -48));
    }

    QPointF get_a() const { return transform->anchor_point.get(); }
    QPointF get_rot() const { return {box.x() + box.width() / 2, box.y()}; }
    QPointF get_pos() const { return {box.x(), box.y() + box.height() / 2}; }
    QPointF get_tl() const { return box.topLeft(); }
    QPointF get_tr() const { return {box.x() + box.width(), box.y()}; }
    QPointF get_br() const { return {box.x() + box.width(), box.y() + box.height()}; }
    QPointF get_bl() const { return {box.x(), box.y() + box.height()}; }
    QPointF get_t() const { return {box.x() + box.width() / 2, box.y()}; }
    QPointF get_b() const { return {box.x() + box.width() / 2, box.y() + box.height()}; }
    QPointF get_l() const { return {box.x(), box.y() + box.height() / 2}; }
    QPointF get_r() const { return {box.x() + box.width(), box.y() + box.height() / 2}; }

    void push_command(model::AnimatableBase& property, const QVariant& value, bool commit)
    {
        transform->push_command(
            new command::SetMultipleAnimated(property.name(), {&property}, {property.value()}, {value}, commit));
    }

    /**
     * One scale component that moves the edge at coordinate edge to the dragged coordinate
     * with the anchor fixed; nothing when the edge sits on the anchor. Zero would collapse the
     * node, so it becomes a hundredth on the side of the drag.
     */
    static std::optional<float> scale_component(double scale, double edge, double anchor, double dragged)
    {
        const double d0 = edge - anchor;
        if ( d0 == 0 )
            return std::nullopt;
        double result = scale * (dragged - anchor) / d0;
        if ( result == 0 )
            result = dragged >= anchor ? 0.01 : -0.01;
        return float(result);
    }

    void drag_side(bool horizontal, double edge, const QPointF& p)
    {
        const QVector2D scale = transform->scale.get();
        const QPointF anchor = transform->anchor_point.get();
        std::optional<float> component = horizontal ? scale_component(scale.x(), edge, anchor.x(), p.x())
                                                    : scale_component(scale.y(), edge, anchor.y(), p.y());
        if ( !component )
            return;
        QVector2D value = scale;
        if ( horizontal )
            value.setX(*component);
        else
            value.setY(*component);
        push_command(transform->scale, QVariant::fromValue(value), false);
    }

    void drag_corner(double edge_x, double edge_y, const QPointF& p, Qt::KeyboardModifiers modifiers)
    {
        const QVector2D scale = transform->scale.get();
        const QPointF anchor = transform->anchor_point.get();
        std::optional<float> sy = scale_component(scale.y(), edge_y, anchor.y(), p.y());
        std::optional<float> sx = scale_component(scale.x(), edge_x, anchor.x(), p.x());
        if ( !sx && !sy )
            return;
        QVector2D value(sx.value_or(scale.x()), sy.value_or(scale.y()));
        if ( modifiers & Qt::ControlModifier )
        {
            const float mean = (value.x() + value.y()) * 0.5f;
            value = QVector2D(mean, mean);
        }
        push_command(transform->scale, QVariant::fromValue(value), false);
    }

    QPointer<model::Transform> transform;
    QPointer<model::VisualNode> node;
    Handle handles[HandleCount];
    QRectF box;
    QTransform matrix;
    QTransform inverse;
    QPointF drag_start_point;
    QTransform parent_inverse;
    QPointF drag_start_position;
    TransformGraphicsItem* item;
    QPointer<Canvas> canvas;
};

TransformGraphicsItem::TransformGraphicsItem(model::Transform* transform, model::VisualNode* target,
                                             QGraphicsItem* parent)
    : QGraphicsObject(parent), d(std::make_unique<Private>(this, transform, target))
{
    // A group's box is a walk over its children: a batch adding or removing many of them
    // places the handles once.
    connect(target, &model::VisualNode::bounding_rect_changed, this,
            [this] { UpdateBatch::run(this, 0, [this] { update_handles(); }); });
    connect(target, &model::VisualNode::transform_matrix_changed, this, &TransformGraphicsItem::update_offshoots);
    connect(transform, &model::Object::property_changed, this, &TransformGraphicsItem::update_transform);
    update_transform();
    update_handles();

    for ( const Private::Handle& record : d->handles )
        connect(record.handle, &MoveHandle::dragged, this, record.drag);
    connect(d->handles[Anchor].handle, &MoveHandle::drag_finished, this, &TransformGraphicsItem::commit_anchor);
    connect(d->handles[Rot].handle, &MoveHandle::drag_finished, this, &TransformGraphicsItem::commit_rot);
    connect(d->handles[Pos].handle, &MoveHandle::drag_starting, this, &TransformGraphicsItem::drag_pos_start);
    connect(d->handles[Pos].handle, &MoveHandle::drag_finished, this, &TransformGraphicsItem::commit_pos);
    for ( int i = TopLeft; i < HandleCount; i++ )
        connect(d->handles[i].handle, &MoveHandle::drag_finished, this, &TransformGraphicsItem::commit_scale);
}

TransformGraphicsItem::~TransformGraphicsItem() = default;

MoveHandle* TransformGraphicsItem::handle(HandleIndex index) const
{
    return d->handles[index].handle;
}

void TransformGraphicsItem::set_transform_matrix(const QTransform& t)
{
    setTransform(t);
}

void TransformGraphicsItem::update_transform()
{
    if ( !d->transform || !d->node )
        return;
    d->matrix = d->transform->transform_matrix(d->transform->time(), false);
    d->inverse = d->matrix.inverted();
    update_offshoots();
}

void TransformGraphicsItem::update_handles()
{
    if ( !d->transform || !d->node )
        return;
    prepareGeometryChange();
    d->box = d->node->local_bounding_rect(d->node->time());
    for ( const Private::Handle& record : d->handles )
        record.handle->setPos((d.get()->*record.get)());
    update_offshoots();
}

void TransformGraphicsItem::update_offshoots()
{
    if ( !d->transform || !d->node )
        return;
    prepareGeometryChange();
    d->handles[Anchor].handle->setPos(d->get_a());

    QTransform to_screen = sceneTransform();
    if ( d->canvas )
        to_screen = to_screen * d->canvas->transform();
    const QPointF origin = to_screen.map(QPointF(0, 0));
    const QPointF x_axis = to_screen.map(QPointF(10, 0)) - origin;
    const double angle = std::atan2(x_axis.y(), x_axis.x());
    d->handles[Pos].handle->set_offset(48 * QPointF(std::cos(angle - 3.141592653589793), std::sin(angle - 3.141592653589793)));
    d->handles[Rot].handle->set_offset(48 * QPointF(std::cos(angle - 1.5707963267948966), std::sin(angle - 1.5707963267948966)));
}

void TransformGraphicsItem::drag_a(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    const QPointF before = d->matrix.map(QPointF(0, 0));
    const QPointF old_anchor = d->transform->anchor_point.get();
    // Try the anchor at p to see where the node's origin would go, then put it back.
    d->transform->anchor_point.set(p);
    const QPointF after = d->matrix.map(QPointF(0, 0));
    d->transform->anchor_point.set(old_anchor);
    const QPointF position = d->transform->position.get() + (before - after);
    d->transform->push_command(new command::SetMultipleAnimated(
        tr("Drag anchor point"), {&d->transform->anchor_point, &d->transform->position}, {},
        {QVariant::fromValue(p), QVariant::fromValue(position)}, false));
}

void TransformGraphicsItem::commit_anchor()
{
    if ( !d->transform || !d->node )
        return;
    d->transform->push_command(new command::SetMultipleAnimated(
        tr("Drag anchor point"), {&d->transform->anchor_point, &d->transform->position}, {},
        {d->transform->anchor_point.value(), d->transform->position.value()}, true));
}

void TransformGraphicsItem::drag_pos_start(const QPointF& p)
{
    if ( !d->transform || !d->node )
        return;
    model::VisualNode* parent = d->node->docnode_fuzzy_parent();
    const QTransform parent_matrix = parent ? parent->transform_matrix(d->node->time()) : QTransform();
    d->parent_inverse = parent_matrix.inverted();
    d->drag_start_point = d->parent_inverse.map(mapToScene(p));
    d->drag_start_position = d->transform->position.get();
}

void TransformGraphicsItem::drag_pos(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    QPointF delta = d->parent_inverse.map(mapToScene(p)) - d->drag_start_point;
    if ( modifiers & Qt::ControlModifier )
    {
        if ( std::abs(delta.y()) > std::abs(delta.x()) )
            delta.setX(0);
        else
            delta.setY(0);
    }
    d->push_command(d->transform->position, QVariant::fromValue(d->drag_start_position + delta), false);
}

void TransformGraphicsItem::commit_pos()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->position, d->transform->position.value(), true);
}

void TransformGraphicsItem::drag_rot(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    const QPointF anchor = d->transform->anchor_point.get();
    const QVector2D scale = d->transform->scale.get();
    const double base = std::atan2((d->box.y() - anchor.y()) * scale.y(),
                                   (d->box.x() + d->box.width() / 2 - anchor.x()) * scale.x());
    const QPointF arm = d->matrix.map(p) - d->matrix.map(anchor);
    double degrees = (std::atan2(arm.y(), arm.x()) - base) * 57.29577951308232;
    if ( modifiers & Qt::ControlModifier )
    {
        const double k = degrees / 15;
        degrees = 15 * double(long(k + (k < 0 ? -0.5 : 0.5)));
    }
    d->push_command(d->transform->rotation, QVariant::fromValue(float(degrees)), false);
}

void TransformGraphicsItem::commit_rot()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->rotation, d->transform->rotation.value(), true);
}

void TransformGraphicsItem::drag_tl(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x(), d->box.y(), p, modifiers);
}

void TransformGraphicsItem::drag_tr(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x() + d->box.width(), d->box.y(), p, modifiers);
}

void TransformGraphicsItem::drag_br(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x() + d->box.width(), d->box.y() + d->box.height(), p, modifiers);
}

void TransformGraphicsItem::drag_bl(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_corner(d->box.x(), d->box.y() + d->box.height(), p, modifiers);
}

void TransformGraphicsItem::drag_t(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(false, d->box.y(), p);
}

void TransformGraphicsItem::drag_b(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(false, d->box.y() + d->box.height(), p);
}

void TransformGraphicsItem::drag_l(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(true, d->box.x(), p);
}

void TransformGraphicsItem::drag_r(const QPointF& p, Qt::KeyboardModifiers)
{
    if ( !d->transform || !d->node )
        return;
    d->drag_side(true, d->box.x() + d->box.width(), p);
}

void TransformGraphicsItem::commit_scale()
{
    if ( !d->transform || !d->node )
        return;
    d->push_command(d->transform->scale, d->transform->scale.value(), true);
}

QRectF TransformGraphicsItem::boundingRect() const
{
    const QRectF& box = d->box;
    const bool pos_shown = d->handles[Pos].handle->isVisible();
    return QRectF(pos_shown ? box.x() - 48 : box.x(), box.y() - 48, pos_shown ? box.width() + 48 : box.width(),
                  box.height() + 48);
}

void TransformGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if ( !d->canvas && scene() && !scene()->views().empty() )
    {
        if ( auto canvas = qobject_cast<Canvas*>(scene()->views().front()) )
        {
            d->canvas = canvas;
            connect(canvas, &Canvas::rotated, this, &TransformGraphicsItem::update_offshoots);
            update_offshoots();
        }
    }
    painter->save();
    painter->setPen(outline_pen(option->palette));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(d->box);
    painter->restore();
}

QVariant TransformGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if ( change == ItemSceneHasChanged )
        update_offshoots();
    return QGraphicsObject::itemChange(change, value);
}

} // namespace kelvane::gui::graphics

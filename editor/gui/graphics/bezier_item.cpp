/*
 * Keeps a local copy of a path and one point item per vertex in step with an animated property,
 * which holds either a shape or a motion path. Changes from the property come in through
 * update_bezier, which reuses, trims or adds point items. Edits made here change the local path
 * first and then go through do_update, which pushes the whole path as a command. While that
 * command runs a flag makes update_bezier ignore the property's signals. Splitting a segment is
 * left to the property itself.
 */
#include "bezier_item.hpp"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/model/animation/animated_bezier.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/visual_node.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"
#include "point_item.hpp"

namespace kelvane::gui::graphics {

using math::bezier::Bezier;

// items[i] stands for vertex i of bezier, and selected holds indices into both, so whatever
// reorders or removes vertices has to change all three. Each constructor sets just one of shape
// and position; the other stays null.
class BezierItem::Private
{
public:
    Bezier bezier;
    std::vector<std::unique_ptr<PointItem>> items;
    QPointer<model::AnimatedProperty<Bezier>> shape;
    QPointer<model::AnimatedProperty<QPointF>> position;
    // True while do_update pushes its command, so that the signals it causes don't replace the
    // path being edited.
    bool updating = false;
    std::set<int> selected;
    QPointer<model::VisualNode> target;
};

BezierItem::BezierItem(model::AnimatedProperty<Bezier>* property, QGraphicsItem* parent)
    : TypedItem(parent), d(std::make_unique<Private>())
{
    // No signal is connected here, unlike for a position: a later change of the property shows
    // once update_bezier is called.
    d->shape = property;
    d->target = qobject_cast<model::VisualNode*>(property->object());
    update_bezier(property->get());
}

BezierItem::BezierItem(model::AnimatedProperty<QPointF>* property, model::VisualNode* target,
                       QGraphicsItem* parent)
    : TypedItem(parent), d(std::make_unique<Private>())
{
    d->position = property;
    // Without an explicit target the property's owner is used, or null if that is not a visual
    // node.
    d->target = target ? target : qobject_cast<model::VisualNode*>(property->object());
    update_bezier(property->bezier());
    // The keyframe signals lead to a slot that reads the whole path again; bezier_set brings the
    // new path with it.
    connect(property, &model::AnimatableBase::keyframe_added, this,
            &BezierItem::refresh_from_position_property);
    connect(property, &model::AnimatableBase::keyframe_removed, this,
            &BezierItem::refresh_from_position_property);
    connect(property, &model::AnimatableBase::keyframe_updated, this,
            &BezierItem::refresh_from_position_property);
    connect(property, &model::detail::AnimatedPropertyPosition::bezier_set, this,
            &BezierItem::update_bezier);
}

BezierItem::~BezierItem()
{
    // Frees the point items while this object is still whole, before the QGraphicsItem destructor
    // deletes any children left.
    d->items.clear();
}

const Bezier& BezierItem::bezier() const
{
    return d->bezier;
}

model::VisualNode* BezierItem::target_object() const
{
    return d->target;
}

model::AnimatedProperty<Bezier>* BezierItem::target_bezier_property() const
{
    return d->shape;
}

model::AnimatedProperty<QPointF>* BezierItem::target_position_property() const
{
    return d->position;
}

model::AnimatableBase* BezierItem::target_property() const
{
    if ( d->shape )
        return d->shape.data();
    return d->position.data();
}

const std::set<int>& BezierItem::selected_indices() const
{
    return d->selected;
}

const std::vector<std::unique_ptr<PointItem>>& BezierItem::points() const
{
    return d->items;
}

void BezierItem::clear_selected_indices()
{
    for ( auto& item : d->items )
        item->set_selected(false);
    d->selected.clear();
}

void BezierItem::select_index(int index)
{
    // Keeps selected free of indices that have no point item.
    if ( d->selected.count(index) || index < 0 || index >= int(d->items.size()) )
        return;
    d->selected.insert(index);
    d->items[index]->set_selected(true);
    update();
}

void BezierItem::deselect_index(int index)
{
    if ( !d->selected.erase(index) )
        return;
    if ( index >= 0 && index < int(d->items.size()) )
        d->items[index]->set_selected(false);
    update();
}

void BezierItem::toggle_index(int index)
{
    if ( d->selected.count(index) )
        deselect_index(index);
    else
        select_index(index);
}

void BezierItem::set_type(int index, math::bezier::PointType type)
{
    if ( index >= 0 && index < int(d->items.size()) )
        d->items[index]->set_point_type(type);
}

void BezierItem::split_segment(int index, double t)
{
    // The updating flag stays unset here, so for a motion path the property's signals can bring
    // the new vertex back through update_bezier.
    if ( d->shape )
        d->shape->split_segment(index, t);
    else if ( d->position )
        d->position->split_segment(index, t);
}

void BezierItem::update_bezier(const Bezier& bezier)
{
    if ( d->updating )
        return;

    // The caller may pass the reference that bezier() returned, which needs no copy.
    if ( &bezier != &d->bezier )
        d->bezier = bezier;

    const int count = d->bezier.size();
    if ( count < int(d->items.size()) )
    {
        // The set is ordered, so everything from count on can go at once: with 3 vertices left,
        // {1, 3, 4} becomes {1}.
        d->selected.erase(d->selected.lower_bound(count), d->selected.end());
        d->items.resize(count);
    }

    // Surviving items are matched by index, not by vertex: a selected index stays selected even if
    // another vertex now has it.
    for ( int j = 0; j < int(d->items.size()); j++ )
    {
        PointItem* item = d->items[j].get();
        item->set_index(j);
        item->set_point(d->bezier[j]);
        item->set_selected(d->selected.count(j));
    }

    if ( count > int(d->items.size()) )
    {
        // The old last point is about to be followed by a segment.
        if ( !d->items.empty() )
            d->items.back()->set_has_tan_out(true);
        for ( int k = int(d->items.size()); k < count; k++ )
            do_add_point(k);
    }

    // An open path has no segment before its first point or after its last, so those tangents are
    // shown only when it is closed. The check keeps front() and back() off an empty vector.
    if ( !d->bezier.empty() )
    {
        d->items.front()->set_has_tan_in(d->bezier.closed());
        d->items.back()->set_has_tan_out(d->bezier.closed());
    }
    prepareGeometryChange();
}

void BezierItem::do_add_point(int index)
{
    // The item is appended, so index must equal the number of items so far.
    auto item = std::make_unique<PointItem>(index, d->bezier[index], this, target_property());
    connect(item.get(), &PointItem::modified, this, &BezierItem::on_dragged);
    d->items.push_back(std::move(item));
    // From the third point of an open path on, the point before the new one is no longer the end
    // and gets its outgoing tangent.
    if ( !d->bezier.closed() && index == int(d->items.size()) - 1 && d->items.size() >= 3 )
        d->items[index - 1]->set_has_tan_out(true);
}

void BezierItem::do_update(bool commit, const QString& name)
{
    // The old value is put back afterwards, so a nested call does not clear the flag for the outer
    // one.
    const bool was_updating = d->updating;
    d->updating = true;
    if ( d->shape )
    {
        d->shape->object()->push_command(new command::SetMultipleAnimated(
            name, {d->shape.data()}, {}, {QVariant::fromValue(d->bezier)}, commit));
    }
    else if ( d->position )
    {
        d->position->object()->push_command(
            new command::SetPositionBezier(d->position, d->bezier, commit, name));
    }
    d->updating = was_updating;
    prepareGeometryChange();
}

void BezierItem::on_dragged(int index, const math::bezier::Point& point, bool commit,
                            const QString& name)
{
    // Stored first, because do_update sends the whole local path and not the single point.
    if ( index >= 0 && index < d->bezier.size() )
        d->bezier[index] = point;
    do_update(commit, name.isEmpty() ? tr("Update shape") : name);
}

void BezierItem::set_bezier(const Bezier& bezier, bool commit)
{
    // The command is built from the local path, not from the argument, so the copy has to be
    // refreshed before it.
    if ( !d->updating )
        update_bezier(bezier);
    do_update(commit, tr("Update path"));
}

void BezierItem::remove_point(int index)
{
    if ( index < 0 || index >= d->bezier.size() )
        return;
    d->bezier.remove_point(index);
    d->items.erase(d->items.begin() + index);
    for ( int j = index; j < int(d->items.size()); j++ )
        d->items[j]->set_index(j);

    // Indices above the removed one move down: removing 2 turns {1, 2, 4} into {1, 3}.
    std::set<int> selected;
    for ( int i : d->selected )
        if ( i != index )
            selected.insert(i > index ? i - 1 : i);
    d->selected = selected;

    if ( !d->bezier.closed() && !d->items.empty() )
        d->items.back()->set_has_tan_out(false);
    do_update(true, tr("Remove Point"));
}

void BezierItem::make_first(int index)
{
    const int n = d->bezier.size();
    // Only a closed path can start elsewhere without changing its outline; index 0 is the start
    // already.
    if ( !d->bezier.closed() || index <= 0 || index >= n )
        return;

    // With 5 points and index 2 the new order is 2, 3, 4, 0, 1.
    QList<math::bezier::Point> rotated;
    for ( int j = 0; j < n; j++ )
        rotated.push_back(d->bezier[(index + j) % n]);
    d->bezier.points() = rotated;

    std::vector<std::unique_ptr<PointItem>> reordered(n);
    for ( int j = 0; j < n; j++ )
    {
        // The same rotation seen from the old index: with n = 5 and index = 2, item 2 moves to 0
        // and item 0 to 3. The items are moved, not made anew, so their connections survive.
        const int moved_to = j >= index ? j - index : j + n - index;
        d->items[j]->set_index(moved_to);
        reordered[moved_to] = std::move(d->items[j]);
    }
    d->items = std::move(reordered);

    // The selection follows its vertices: in that example {0, 3} becomes {1, 3}.
    std::set<int> selected;
    for ( int i : d->selected )
        selected.insert(i >= index ? i - index : i + n - index);
    d->selected = selected;

    do_update(true, tr("Set Start"));
}

void BezierItem::refresh_from_position_property()
{
    // The property may have been deleted, which leaves position null.
    if ( !d->updating && d->position )
        update_bezier(d->position->bezier());
}

QRectF BezierItem::boundingRect() const
{
    return d->bezier.bounding_box();
}

void BezierItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QPainterPath path;
    d->bezier.add_to_painter_path(path);
    painter->save();
    painter->setPen(outline_pen(option->palette));
    // Without this a brush left in the painter would fill the path.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

} // namespace kelvane::gui::graphics

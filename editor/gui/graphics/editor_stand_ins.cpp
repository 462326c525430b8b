#include "editor_stand_ins.hpp"

#include <algorithm>
#include <cmath>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"
#include "rect_rounder.hpp"
#include "size_pos_item.hpp"

namespace kelvane::gui::graphics {

namespace {

// The shape editors' handles: squares and circles of this radius, in screen pixels.
constexpr double handle_radius = 6;
// How far a marker reaches past its centre on screen, its pen and antialiasing included.
constexpr double marker_reach = handle_radius + 2;

struct Marker
{
    QPointF at;
    MoveHandle::Shape shape;
};

/// What a rectangle's or an ellipse's editor shows, in the order its items paint: the
/// position handle, the rectangle's rounding handle, then the size box with its corners.
struct Look
{
    QTransform to_scene;
    Marker markers[4];
    int count = 0;
    int before_box = 0;
    QRectF box;

    /// The box and the markers' centres, kept even when the box has no width or height.
    QRectF local_area() const
    {
        double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
        for ( int i = 0; i < count; i++ )
        {
            left = std::min(left, markers[i].at.x());
            right = std::max(right, markers[i].at.x());
            top = std::min(top, markers[i].at.y());
            bottom = std::max(bottom, markers[i].at.y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
};

template <class Shape>
void add_box(Look& look, Shape* shape)
{
    look.before_box = look.count;
    look.box = SizePosItem::box(shape->size.get(), shape->position.get());
    look.markers[look.count++] = {look.box.topLeft(), MoveHandle::Square};
    look.markers[look.count++] = {look.box.bottomRight(), MoveHandle::Square};
}

Look look_of(model::VisualNode* node)
{
    Look look;
    look.to_scene = node->transform_matrix(node->time());
    if ( auto rect = qobject_cast<model::Rect*>(node) )
    {
        look.markers[look.count++] = {rect->position.get(), MoveHandle::Square};
        look.markers[look.count++] = {RectRounder::handle_place(rect), MoveHandle::Circle};
        add_box(look, rect);
    }
    else if ( auto ellipse = qobject_cast<model::Ellipse*>(node) )
    {
        look.markers[look.count++] = {ellipse->position.get(), MoveHandle::Square};
        add_box(look, ellipse);
    }
    return look;
}

/// The scene area a look covers, its markers reaching so far past their centres.
QRectF scene_area(const Look& look, double reach)
{
    return look.to_scene.mapRect(look.local_area()).adjusted(-reach, -reach, reach, reach);
}

/// Scene units per screen pixel through a view transform.
double scene_per_pixel(const QTransform& view)
{
    const double det = std::abs(view.determinant());
    return det > 0 ? 1 / std::sqrt(det) : 1;
}

void draw_marker(QPainter* painter, const QPointF& device, MoveHandle::Shape shape)
{
    // Handles ignore the view's transformations: only their place goes through it.
    painter->setWorldTransform(QTransform::fromTranslate(device.x(), device.y()));
    paint_handle_marker(painter, shape, handle_radius, handle_colors::rest(),
                        handle_colors::border());
}

} // namespace

EditorStandIns::EditorStandIns()
{
    setFlag(ItemUsesExtendedStyleOption);
    // Above the editors that the scene makes, which stand at 1000 in the order they came.
    setZValue(std::nextafter(1000.0, 2000.0));
}

bool EditorStandIns::can_stand_for(model::VisualNode* node)
{
    if ( !node )
        return false;
    // Exactly these classes: the factory's builders for them make the editors drawn here,
    // and a position moving along keyframes adds a motion path they do not draw.
    const QMetaObject* meta = node->metaObject();
    if ( meta == &model::Rect::staticMetaObject )
        return static_cast<model::Rect*>(node)->position.keyframe_count() < 2;
    if ( meta == &model::Ellipse::staticMetaObject )
        return static_cast<model::Ellipse*>(node)->position.keyframe_count() < 2;
    return false;
}

bool EditorStandIns::contains(model::VisualNode* node) const
{
    // A place whose node was destroyed meanwhile is empty: another node may have its address.
    auto found = places.find(node);
    return found != places.end() && order[found->second] == node;
}

void EditorStandIns::add(model::VisualNode* node)
{
    if ( contains(node) )
        return;
    places[node] = order.size();
    order.emplace_back(node);
}

bool EditorStandIns::remove(model::VisualNode* node)
{
    auto found = places.find(node);
    if ( found == places.end() )
        return false;
    const bool present = order[found->second] == node;
    order[found->second] = nullptr;
    places.erase(found);
    // Gaps are closed when they outnumber the nodes, so removing many stays linear.
    if ( ++gaps > places.size() )
    {
        std::vector<QPointer<model::VisualNode>> kept;
        kept.reserve(places.size());
        places.clear();
        for ( const auto& entry : order )
            if ( entry )
            {
                places[entry.data()] = kept.size();
                kept.push_back(entry);
            }
        order = std::move(kept);
        gaps = 0;
    }
    return present;
}

void EditorStandIns::clear()
{
    order.clear();
    places.clear();
    gaps = 0;
}

std::vector<model::VisualNode*> EditorStandIns::nodes() const
{
    std::vector<model::VisualNode*> result;
    result.reserve(places.size());
    // Entries taken away are emptied in place, and a node destroyed meanwhile empties its own.
    for ( const auto& entry : order )
        if ( entry )
            result.push_back(entry.data());
    return result;
}

std::vector<model::VisualNode*> EditorStandIns::under(const QPointF& scene_point,
                                                      const QTransform& view) const
{
    std::vector<model::VisualNode*> found;
    const QPointF device_point = view.map(scene_point);
    const double reach = scene_per_pixel(view) * marker_reach;
    for ( model::VisualNode* node : nodes() )
    {
        const Look look = look_of(node);
        if ( !scene_area(look, reach).contains(scene_point) )
            continue;
        const QTransform to_device = look.to_scene * view;
        for ( int i = 0; i < look.count; i++ )
        {
            const QPointF offset = to_device.map(look.markers[i].at) - device_point;
            if ( std::abs(offset.x()) <= marker_reach && std::abs(offset.y()) <= marker_reach )
            {
                found.push_back(node);
                break;
            }
        }
    }
    return found;
}

void EditorStandIns::geometry_changed()
{
    if ( bounds_dirty )
        return;
    prepareGeometryChange();
    // Set after: the change above may ask for the old area, which must not be measured anew
    // for every shape of a large selection.
    bounds_dirty = true;
}

QRectF EditorStandIns::boundingRect() const
{
    if ( !bounds_dirty )
        return bounds;
    double reach = marker_reach;
    if ( scene() )
        for ( QGraphicsView* view : scene()->views() )
            reach = std::max(reach, scene_per_pixel(view->viewportTransform()) * marker_reach);
    // United by hand: a flat shape's area has no width or height, and QRectF would drop it.
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for ( model::VisualNode* node : nodes() )
    {
        const QRectF area = scene_area(look_of(node), reach);
        left = any ? std::min(left, area.left()) : area.left();
        top = any ? std::min(top, area.top()) : area.top();
        right = any ? std::max(right, area.right()) : area.right();
        bottom = any ? std::max(bottom, area.bottom()) : area.bottom();
        any = true;
    }
    bounds = any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
    bounds_reach = reach;
    bounds_dirty = false;
    return bounds;
}

void EditorStandIns::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QTransform view = painter->worldTransform();
    const double reach = scene_per_pixel(view) * marker_reach;
    const QRectF exposed = option->exposedRect;
    // Zoomed out since the area was measured: handles at its edges now reach past it.
    if ( !bounds_dirty && reach > bounds_reach * 1.0001 )
        QTimer::singleShot(0, &remeasure, [this] { geometry_changed(); });
    const QPen box_pen = outline_pen(option->palette);
    painter->save();
    for ( model::VisualNode* node : nodes() )
    {
        const Look look = look_of(node);
        if ( !scene_area(look, reach).intersects(exposed) )
            continue;
        const QTransform to_device = look.to_scene * view;
        for ( int i = 0; i < look.before_box; i++ )
            draw_marker(painter, to_device.map(look.markers[i].at), look.markers[i].shape);
        painter->setWorldTransform(to_device);
        painter->setPen(box_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(look.box);
        for ( int i = look.before_box; i < look.count; i++ )
            draw_marker(painter, to_device.map(look.markers[i].at), look.markers[i].shape);
    }
    painter->restore();
}

} // namespace kelvane::gui::graphics

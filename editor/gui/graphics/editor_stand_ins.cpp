// A batched overlay for large selections. Past 64 selected nodes (full_editors in
// document_scene.cpp) the scene no longer builds an editor item tree per node; this one item
// draws all their handles and boxes instead, pixel for pixel as the editors would, and the
// scene makes a node's real editor when a handle is pressed ("stand-ins" for the editors).
// Its fast paint uses a sprite cache: each handle's look at a device size is drawn once and
// kept (HandleSprite in move_handle.hpp), then copied by whole device pixels. The paint finds
// its drawings from the last back to the first over a coverage mask of the device pixels that
// later ones paint opaque (covered_pixels.cpp): a node, a handle or a sprite that later ones
// hide entirely is left out as soon as it is found, and of a sprite that shows only the part
// that still shows is copied. That is occlusion culling, since a large selection's handles
// pile up on each other. Where a copy would not be exact (scaled device, another composition
// mode, not the raster engine) every handle is drawn anew instead.
#include "editor_stand_ins.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "covered_pixels.hpp"
#include "move_handle.hpp"
#include "outline_pen.hpp"
#include "rect_rounder.hpp"
#include "size_pos_item.hpp"
#include "transform_graphics_item.hpp"

namespace kelvane::gui::graphics {

namespace {

// The shape editors' handles: squares and circles of this radius, in screen pixels.
constexpr double handle_radius = 6;
// How far a marker reaches past its radius on screen, its pen and antialiasing included.
constexpr double marker_margin = 2;

using Handle = TransformGraphicsItem::HandleIndex;

struct Marker
{
    QPointF at;
    MoveHandle::Shape shape;
    double radius = handle_radius;
    /// The transform editor's handle this is, whose place on screen may lie off its point.
    int handle = -1;

    /// How far from its point on screen the marker is drawn, the node seen through to_device.
    QPointF offset(const QTransform& to_device) const
    {
        return handle < 0 ? QPointF()
                          : TransformGraphicsItem::handle_offset(Handle(handle), to_device);
    }
};

/// What a node's editor shows, in the order its items paint: for a rectangle or an ellipse
/// the position handle, the rectangle's rounding handle, then the size box with its corners;
/// for a transform editor the box around the node, then its eleven handles.
struct HandleSet
{
    QTransform to_scene;
    Marker markers[TransformGraphicsItem::HandleCount];
    int count = 0;
    int before_box = 0;
    QRectF box;
    /// How far past their points the markers reach on screen, in pixels.
    double reach = handle_radius + marker_margin;

    /// How many drawings the look takes at most: its box, its markers and their lines.
    std::size_t drawings() const
    {
        std::size_t lines = 0;
        for ( int i = 0; i < count; i++ )
            lines += markers[i].handle == TransformGraphicsItem::Pos ||
                     markers[i].handle == TransformGraphicsItem::Rot;
        return 1 + std::size_t(count) + lines;
    }

    /// The box and the markers' points, kept even when the box has no width or height.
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
void add_box(HandleSet& look, Shape* shape)
{
    look.before_box = look.count;
    look.box = SizePosItem::box(shape->size.get(), shape->position.get());
    look.markers[look.count++] = {look.box.topLeft(), MoveHandle::Square};
    look.markers[look.count++] = {look.box.bottomRight(), MoveHandle::Square};
}

void add_transform_handles(HandleSet& look, model::VisualNode* node,
                           const model::Transform* transform)
{
    look.box = node->local_bounding_rect(node->time());
    const QPointF anchor = transform->anchor_point.get();
    double reach = 0;
    for ( int i = 0; i < TransformGraphicsItem::HandleCount; i++ )
    {
        const auto& handle = TransformGraphicsItem::handle_look(Handle(i));
        look.markers[look.count++] = {
            TransformGraphicsItem::handle_place(Handle(i), look.box, anchor), handle.shape,
            handle.radius, i};
        const bool offshoot = i == TransformGraphicsItem::Pos || i == TransformGraphicsItem::Rot;
        reach = std::max(reach,
                         handle.radius + (offshoot ? TransformGraphicsItem::offshoot_length : 0));
    }
    look.reach = reach + marker_margin;
}

/// The transform that a node's editor, if it is the factory's transform editor, edits.
const model::Transform* edited_transform(model::VisualNode* node)
{
    const QMetaObject* meta = node->metaObject();
    if ( meta == &model::Group::staticMetaObject || meta == &model::Layer::staticMetaObject )
        return static_cast<model::Group*>(node)->transform.get();
    if ( meta == &model::Image::staticMetaObject )
        return static_cast<model::Image*>(node)->transform.get();
    if ( meta == &model::PreCompLayer::staticMetaObject )
        return static_cast<model::PreCompLayer*>(node)->transform.get();
    return nullptr;
}

/**
 * The nodes' matrices to the scene for one walk over them: a large selection's nodes share a
 * few parents, whose matrices are found once rather than walked up to for every node, and
 * put together with the node's own as its full matrix puts them.
 */
class SceneMatrices
{
public:
    QTransform of(model::VisualNode* node)
    {
        const model::FrameTime time = node->time();
        model::VisualNode* parent = node->docnode_visual_parent();
        model::VisualNode* group = node->docnode_group_parent();
        if ( !known || parent != last_parent || group != last_group || time != last_time )
        {
            parent_matrix = parent ? parent->transform_matrix(time) : QTransform();
            group_matrix = group ? group->transform_matrix(time) : QTransform();
            last_parent = parent;
            last_group = group;
            last_time = time;
            known = true;
        }
        return node->transform_matrix_over(time, parent ? &parent_matrix : nullptr,
                                           group ? &group_matrix : nullptr);
    }

private:
    bool known = false;
    model::VisualNode* last_parent = nullptr;
    model::VisualNode* last_group = nullptr;
    model::FrameTime last_time = 0;
    QTransform parent_matrix;
    QTransform group_matrix;
};

HandleSet handle_set_of(model::VisualNode* node, SceneMatrices& matrices)
{
    HandleSet look;
    look.to_scene = matrices.of(node);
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
    else if ( const model::Transform* transform = edited_transform(node) )
    {
        add_transform_handles(look, node, transform);
    }
    return look;
}

/// Scene units per screen pixel through a view transform.
double scene_per_pixel(const QTransform& view)
{
    const double det = std::abs(view.determinant());
    return det > 0 ? 1 / std::sqrt(det) : 1;
}

/// The scene area a look covers seen through a view of so many scene units per pixel.
QRectF scene_area(const HandleSet& look, double per_pixel)
{
    const double reach = look.reach * per_pixel;
    return look.to_scene.mapRect(look.local_area()).adjusted(-reach, -reach, reach, reach);
}

/**
 * The part of the view that a paint covers, in the view's pixels. The scene paints a handle's
 * item only where its box, grown to whole pixels and by two more, meets that part: the line out
 * to an offset marker shows only with the marker.
 */
QRegion painted_region(QPainter* painter, const QTransform& view, const QRectF& exposed)
{
    if ( const QPaintEngine* engine = painter->paintEngine() )
    {
        const QRegion clip = engine->systemClip();
        const QTransform view_to_device = view.inverted() * painter->deviceTransform();
        if ( !clip.isEmpty() && view_to_device.type() <= QTransform::TxTranslate )
            return clip.translated(-qRound(view_to_device.dx()), -qRound(view_to_device.dy()));
    }
    return QRegion(view.mapRect(exposed).toAlignedRect());
}

/// Whether the scene would paint a handle of a radius at a point of the view.
bool handle_painted(const QRegion& region, const QPointF& at, double radius)
{
    const double extent = radius + 1;
    const QRectF box(at.x() - extent, at.y() - extent, 2 * extent, 2 * extent);
    return region.intersects(box.toAlignedRect().adjusted(-2, -2, 2, 2));
}

/// Draws a marker as its handle does, the handle's point at a device point.
void draw_marker(QPainter* painter, const QPointF& device, const QPointF& offset,
                 const Marker& marker, const QColor& line)
{
    // Handles ignore the view's transformations: only their place goes through it.
    painter->setWorldTransform(QTransform::fromTranslate(device.x(), device.y()));
    paint_handle(painter, offset, line, marker.shape, marker.radius, handle_colors::rest(),
                 handle_colors::border());
}

/// The device pixels of an area of the device, any area too far out to measure reaching
/// everywhere: such a drawing is never taken as painted over.
QRect device_pixels(const QRectF& area)
{
    const QRectF limit(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
    return limit.contains(area) ? area.toAlignedRect() : limit.toAlignedRect();
}

/// The pixels a box drawn with the one-pixel outline pen may touch: its outline, the pen's
/// square caps and a pixel of antialiasing, and one to spare.
QRectF box_footprint(const QTransform& to_device, const QRectF& box)
{
    return to_device.mapRect(box).adjusted(-3, -3, 3, 3);
}

/// The pixels a handle drawn anew may touch, the line out to an offset marker included.
QRectF handle_footprint(const QPointF& device, const QPointF& offset, double radius)
{
    const double extent = radius + 3;
    const QRectF marker(device + offset - QPointF(extent, extent),
                        device + offset + QPointF(extent, extent));
    return marker | QRectF(device, device + offset).normalized().adjusted(-3, -3, 3, 3);
}

/**
 * What a paint of the stand-ins draws, found from the last drawing back to the first over a
 * map of the device pixels that later ones paint opaque: a drawing painted over pixel for
 * pixel is left out as soon as it is found, before its sprite is even looked up, so a large
 * selection piled onto few pixels costs about what shows. Only cached sprites are known pixel
 * by pixel: they alone cover, while boxes and handles drawn anew are left out only inside what
 * covers them whole.
 */
class Drawings
{
public:
    struct BoxDrawing
    {
        QTransform to_device;
        QRectF box;
    };
    struct HandleDrawing
    {
        QPointF at;
        QPointF offset;
        Marker marker;
    };

    /// Emptied for a paint that reaches no pixel outside an area, keeping the room the last
    /// one took; an area too large for a map of its pixels has every drawing drawn.
    void start(const QRect& area)
    {
        shown.clear();
        boxes.clear();
        handles.clear();
        left_out = 0;
        if ( area.isEmpty() || qint64(area.width()) * area.height() > (qint64(1) << 26) )
            covered.reset();
        else
            covered.emplace(area);
    }

    /// Whether later drawings paint over every pixel of an area of the device.
    bool painted_over(const QRectF& area) const
    {
        return covered && covered->covers(device_pixels(area));
    }

    /// One more drawing found painted over.
    void leave_out(std::size_t count = 1) { left_out += count; }

    void add_sprite(const HandleSprite& sprite)
    {
        // Only the part that shows is copied: what later drawings cover they paint anew.
        QRect part = sprite.picture->rect();
        if ( covered )
        {
            part = covered->cover_showing(sprite.corner, *sprite.masks);
            if ( part.isEmpty() )
            {
                left_out++;
                return;
            }
        }
        shown.push_back({Drawing::Sprite, sprite, 0, part});
    }

    void add_box(const BoxDrawing& box, const QRectF& footprint)
    {
        if ( painted_over(footprint) )
            return leave_out();
        shown.push_back({Drawing::Box, {}, boxes.size(), {}});
        boxes.push_back(box);
    }

    void add_handle(const HandleDrawing& handle, const QRectF& footprint)
    {
        if ( painted_over(footprint) )
            return leave_out();
        shown.push_back({Drawing::Handle, {}, handles.size(), {}});
        handles.push_back(handle);
    }

    std::size_t count_left_out() const { return left_out; }

    /// Draws what shows, first to last: pictures copied to their pixels, boxes through their
    /// nodes' transformations, handles drawn anew as their items draw them.
    void draw(QPainter* painter, const QPen& box_pen, const QColor& line) const
    {
        bool translated = false;
        for ( auto drawing = shown.rbegin(); drawing != shown.rend(); ++drawing )
        {
            switch ( drawing->kind )
            {
                case Drawing::Sprite:
                    if ( translated )
                        painter->setWorldTransform(QTransform());
                    translated = false;
                    draw_sprite_part(painter, drawing->sprite, drawing->part);
                    break;
                case Drawing::Box:
                {
                    const BoxDrawing& box = boxes[drawing->index];
                    painter->setWorldTransform(box.to_device);
                    painter->setPen(box_pen);
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(box.box);
                    translated = true;
                    break;
                }
                case Drawing::Handle:
                {
                    const HandleDrawing& handle = handles[drawing->index];
                    draw_marker(painter, handle.at, handle.offset, handle.marker, line);
                    translated = true;
                    break;
                }
            }
        }
    }

private:
    /// One drawing: a copy of a cached sprite, a node's box or a handle drawn anew.
    struct Drawing
    {
        enum Kind
        {
            Sprite,
            Box,
            Handle,
        };
        Kind kind;
        HandleSprite sprite;
        /// The box's or the handle's entry.
        std::size_t index = 0;
        /// The sprite's pixels that are copied.
        QRect part;
    };

    /// The drawings that show, last to first.
    std::vector<Drawing> shown;
    std::vector<BoxDrawing> boxes;
    std::vector<HandleDrawing> handles;
    std::optional<CoveredPixels> covered;
    std::size_t left_out = 0;
};

/// The device pixels a look's drawings can paint, the node seen through to_device.
QRectF device_area(const HandleSet& look, const QTransform& to_device)
{
    // Past their reach by the pen's half width and a pixel of antialiasing, and one to spare.
    const double reach = look.reach + 2;
    return to_device.mapRect(look.local_area()).adjusted(-reach, -reach, reach, reach);
}

/// The device pixels a paint can reach: the device's clip, or where the nodes' drawings reach.
QRect paintable_pixels(QPainter* painter, const std::vector<model::VisualNode*>& nodes,
                       const QTransform& to_pixels)
{
    if ( const QPaintEngine* engine = painter->paintEngine() )
        if ( !engine->systemClip().isEmpty() )
            return engine->systemClip().boundingRect();
    QRect pixels;
    SceneMatrices matrices;
    for ( model::VisualNode* node : nodes )
    {
        const HandleSet look = handle_set_of(node, matrices);
        pixels |= device_pixels(device_area(look, look.to_scene * to_pixels));
    }
    return pixels;
}

/**
 * Finds a handle's drawings, its marker before the line out to it as the walk goes from the
 * last drawing back, the handle's point at a device point: sprites where both have one, the
 * handle drawn anew otherwise. What later drawings cover whole is left out unlooked-for.
 */
void add_handle(Drawings& drawings, const QPointF& at, const QPointF& offset, const Marker& marker,
                const QPointF& to_pixels, const QColor& line, bool antialiased)
{
    // Where a handle drawn there puts its line and its marker, to the bit.
    const QPointF origin(at.x() + to_pixels.x(), at.y() + to_pixels.y());
    const QPointF centre(at.x() + offset.x() + to_pixels.x(), at.y() + offset.y() + to_pixels.y());
    const bool has_line = !offset.isNull();
    const bool marker_over = drawings.painted_over(marker_sprite_area(centre, marker.radius));
    const bool line_over =
        !has_line || drawings.painted_over(offset_line_sprite_area(origin, offset));
    if ( marker_over && line_over )
        return drawings.leave_out(has_line ? 2 : 1);
    const HandleSprite marker_sprite_ =
        marker_over ? HandleSprite()
                    : marker_sprite(centre, marker.shape, marker.radius, handle_colors::rest(),
                                    handle_colors::border(), antialiased);
    const HandleSprite line_sprite =
        line_over ? HandleSprite() : offset_line_sprite(origin, offset, line, antialiased);
    if ( (marker_over || marker_sprite_) && (line_over || line_sprite) )
    {
        if ( marker_sprite_ )
            drawings.add_sprite(marker_sprite_);
        if ( line_sprite )
            drawings.add_sprite(line_sprite);
        drawings.leave_out(marker_over + (has_line && line_over));
        return;
    }
    drawings.add_handle({at, offset, marker}, handle_footprint(origin, offset, marker.radius));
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
    // and a position moving along keyframes adds a motion path they do not draw. A layer's
    // editor is the group's.
    const QMetaObject* meta = node->metaObject();
    if ( meta == &model::Rect::staticMetaObject )
        return static_cast<model::Rect*>(node)->position.keyframe_count() < 2;
    if ( meta == &model::Ellipse::staticMetaObject )
        return static_cast<model::Ellipse*>(node)->position.keyframe_count() < 2;
    return edited_transform(node);
}

bool EditorStandIns::contains(model::VisualNode* node) const
{
    // A place whose node was destroyed meanwhile is empty: another node may have its address.
    auto found = places.find(node);
    return found != places.end() && found->second != taken_away && order[found->second] == node;
}

void EditorStandIns::add(model::VisualNode* node)
{
    if ( contains(node) )
        return;
    // Gaps are closed when they outnumber the nodes, here rather than as nodes go, so that
    // taking a large selection away touches each place once and no table is rebuilt meanwhile.
    if ( gaps > count )
        compact();
    auto [place, added] = places.try_emplace(node, order.size());
    if ( added || place->second == taken_away )
        count++;
    place->second = order.size();
    order.emplace_back(node);
}

bool EditorStandIns::remove(model::VisualNode* node)
{
    auto found = places.find(node);
    if ( found == places.end() || found->second == taken_away )
        return false;
    const bool present = order[found->second] == node;
    order[found->second] = nullptr;
    // Marked rather than erased: a miss and a removal then cost one look-up each.
    found->second = taken_away;
    gaps++;
    if ( --count == 0 )
        clear();
    return present;
}

void EditorStandIns::compact()
{
    std::vector<QPointer<model::VisualNode>> kept;
    kept.reserve(count);
    places.clear();
    for ( const auto& entry : order )
        if ( entry )
        {
            places[entry.data()] = kept.size();
            kept.push_back(entry);
        }
    order = std::move(kept);
    count = places.size();
    gaps = 0;
}

void EditorStandIns::clear()
{
    order.clear();
    places.clear();
    count = 0;
    gaps = 0;
}

std::vector<model::VisualNode*> EditorStandIns::nodes() const
{
    std::vector<model::VisualNode*> result;
    result.reserve(count);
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
    const double per_pixel = scene_per_pixel(view);
    SceneMatrices matrices;
    for ( model::VisualNode* node : nodes() )
    {
        const HandleSet look = handle_set_of(node, matrices);
        if ( !scene_area(look, per_pixel).contains(scene_point) )
            continue;
        const QTransform to_device = look.to_scene * view;
        for ( int i = 0; i < look.count; i++ )
        {
            const Marker& marker = look.markers[i];
            const QPointF offset =
                to_device.map(marker.at) + marker.offset(to_device) - device_point;
            const double reach = marker.radius + marker_margin;
            if ( std::abs(offset.x()) <= reach && std::abs(offset.y()) <= reach )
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
    double per_pixel = 1;
    if ( scene() )
        for ( QGraphicsView* view : scene()->views() )
            per_pixel = std::max(per_pixel, scene_per_pixel(view->viewportTransform()));
    // United by hand: a flat shape's area has no width or height, and QRectF would drop it.
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    SceneMatrices matrices;
    for ( model::VisualNode* node : nodes() )
    {
        const QRectF area = scene_area(handle_set_of(node, matrices), per_pixel);
        left = any ? std::min(left, area.left()) : area.left();
        top = any ? std::min(top, area.top()) : area.top();
        right = any ? std::max(right, area.right()) : area.right();
        bottom = any ? std::max(bottom, area.bottom()) : area.bottom();
        any = true;
    }
    bounds = any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
    bounds_per_pixel = per_pixel;
    bounds_dirty = false;
    return bounds;
}

void EditorStandIns::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QTransform view = painter->worldTransform();
    const double per_pixel = scene_per_pixel(view);
    // Zoomed out since the area was measured: handles at its edges now reach past it.
    if ( !bounds_dirty && per_pixel > bounds_per_pixel * 1.0001 )
        QTimer::singleShot(0, &remeasure, [this] { geometry_changed(); });
    const QRegion region = painted_region(painter, view, option->exposedRect);
    painter->save();
    // Through the painter's own transformation alone, view pixels to device pixels.
    painter->setWorldTransform(QTransform());
    if ( sprites_are_exact(painter) )
        paint_sprites(painter, view, region, option);
    else
        paint_anew(painter, view, region, option);
    painter->restore();
}

void EditorStandIns::paint_anew(QPainter* painter, const QTransform& view, const QRegion& region,
                                const QStyleOptionGraphicsItem* option)
{
    const double per_pixel = scene_per_pixel(view);
    const QRectF exposed = option->exposedRect;
    const QPen box_pen = outline_pen(option->palette);
    const QColor line = option->palette.brush(QPalette::Current, QPalette::Highlight).color();
    painted_over = 0;
    SceneMatrices matrices;
    for ( model::VisualNode* node : nodes() )
    {
        const HandleSet look = handle_set_of(node, matrices);
        if ( !scene_area(look, per_pixel).intersects(exposed) )
            continue;
        const QTransform to_device = look.to_scene * view;
        auto draw_markers = [&](int from, int to) {
            for ( int i = from; i < to; i++ )
            {
                const Marker& marker = look.markers[i];
                const QPointF at = to_device.map(marker.at);
                const QPointF offset = marker.offset(to_device);
                if ( handle_painted(region, at + offset, marker.radius) )
                    draw_marker(painter, at, offset, marker, line);
            }
        };
        draw_markers(0, look.before_box);
        painter->setWorldTransform(to_device);
        painter->setPen(box_pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(look.box);
        draw_markers(look.before_box, look.count);
    }
}

void EditorStandIns::paint_sprites(QPainter* painter, const QTransform& view, const QRegion& region,
                                   const QStyleOptionGraphicsItem* option)
{
    const double per_pixel = scene_per_pixel(view);
    const QRectF exposed = option->exposedRect;
    const QColor line = option->palette.brush(QPalette::Current, QPalette::Highlight).color();
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // View pixels to device pixels: a translation, as copies are exact.
    const QTransform to_pixels = painter->deviceTransform();
    const QPointF shift(to_pixels.dx(), to_pixels.dy());

    // A paint of a large selection finds hundreds of thousands of drawings: the room for
    // them is kept from one paint to the next rather than taken from the system anew.
    thread_local Drawings drawings;
    const std::vector<model::VisualNode*> listed = nodes();
    drawings.start(paintable_pixels(painter, listed, view * to_pixels));
    // The sprites are all found before any is copied.
    const SpritesKept kept;
    auto add_markers = [&](const HandleSet& look, const QTransform& to_device, int from, int to) {
        for ( int i = to - 1; i >= from; i-- )
        {
            const Marker& marker = look.markers[i];
            const QPointF at = to_device.map(marker.at);
            const QPointF offset = marker.offset(to_device);
            if ( handle_painted(region, at + offset, marker.radius) )
                add_handle(drawings, at, offset, marker, shift, line, antialiased);
        }
    };
    SceneMatrices matrices;
    for ( auto node = listed.rbegin(); node != listed.rend(); ++node )
    {
        const HandleSet look = handle_set_of(*node, matrices);
        if ( !scene_area(look, per_pixel).intersects(exposed) )
            continue;
        const QTransform to_device = look.to_scene * view;
        // A node all of whose drawings are painted over is left out before any is found.
        if ( drawings.painted_over(device_area(look, to_device * to_pixels)) )
        {
            drawings.leave_out(look.drawings());
            continue;
        }
        add_markers(look, to_device, look.before_box, look.count);
        drawings.add_box({to_device, look.box}, box_footprint(to_device * to_pixels, look.box));
        add_markers(look, to_device, 0, look.before_box);
    }
    painted_over = drawings.count_left_out();
    drawings.draw(painter, outline_pen(option->palette), line);
}

} // namespace kelvane::gui::graphics

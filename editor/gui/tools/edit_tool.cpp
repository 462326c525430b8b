/*
 * Runs node editing as a state machine kept in mode. A press in Idle picks a pending state from
 * what lies under the mouse, the first move with the left button held can turn that into a rubber
 * band or a node drag, and the release finishes the gesture and returns to Idle. Moves without a
 * button instead find the nearest path among the cached editors. The highlighted path and
 * projection they leave behind are what a later press on a segment or a click in add-point mode
 * works on. Painting only reads this state.
 */
#include "editor/gui/tools/edit_tool.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "editor/core/model/shapes/shape.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/gradient_editor.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/tools/edit_tool_private.hpp"
#include "editor/gui/tools/registry.hpp"

namespace kelvane::gui::tools {

using graphics::BezierItem;
using graphics::MoveHandle;
using graphics::PointItem;

namespace {

AutoRegister<EditTool> auto_register(0, -2147483647);

/// The grab radius of a segment for moulding, in screen pixels.
constexpr double mold_radius = 6;

// Falls back to 1, so that pixels count as scene units, when the view is null or not a Canvas.
double zoom_factor(const QGraphicsView* view)
{
    if ( auto canvas = dynamic_cast<const Canvas*>(view) )
        return canvas->get_zoom_factor();
    return 1;
}

} // namespace

EditTool::EditTool() : d(std::make_unique<Private>(this)) {}

EditTool::~EditTool() = default;

QString EditTool::id() const
{
    return QStringLiteral("edit");
}

QIcon EditTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("edit-node"));
}

QString EditTool::name() const
{
    return QObject::tr("Edit");
}

QKeySequence EditTool::key_sequence() const
{
    return QKeySequence(QObject::tr("F2"), QKeySequence::PortableText);
}

int EditTool::group() const
{
    return 0;
}

QWidget* EditTool::on_create_widget()
{
    return new QWidget();
}

QCursor EditTool::cursor()
{
    return QCursor(d->cursor_shape);
}

void EditTool::set_cursor(Qt::CursorShape shape)
{
    if ( shape == d->cursor_shape )
        return;
    d->cursor_shape = shape;
    emit cursor_changed(QCursor(shape));
}

math::bezier::ProjectResult EditTool::Private::reset_projection()
{
    math::bezier::ProjectResult result;
    // The largest distance loses to whatever path hover() measures and fails the radius in
    // segment_test().
    result.distance = std::numeric_limits<double>::max();
    return result;
}

void EditTool::Private::reset_hover()
{
    hover_shape.clear();
    highlighted_bezier.clear();
    projection = reset_projection();
    mode = Idle;
    tool->set_cursor(Qt::ArrowCursor);
}

void EditTool::enable_event(const Event&)
{
    d->reset_hover();
}

void EditTool::disable_event(const Event&)
{
    d->reset_hover();
    d->path_cache.clear();
}

void EditTool::add_point_mode()
{
    d->mode = Private::AddPoint;
    set_cursor(Qt::DragCopyCursor);
}

void EditTool::exit_add_point_mode()
{
    d->highlighted_bezier.clear();
    d->projection = Private::reset_projection();
    d->mode = Private::Idle;
    set_cursor(Qt::ArrowCursor);
}

void EditTool::key_press(const KeyEvent&) {}

void EditTool::key_release(const KeyEvent& event)
{
    if ( event.event->key() != Qt::Key_Escape && event.event->key() != Qt::Key_Back )
        return;
    event.event->accept();
    if ( d->mode == Private::AddPoint )
    {
        exit_add_point_mode();
        event.view->viewport()->update();
    }
}

void EditTool::mouse_double_click(const MouseEvent& event)
{
    edit_clicked(event);
}

// When destroyed fires, the editor's derived parts are already gone, so the pointer serves here
// only as a key to erase. Erasing a missing key does nothing, so a second connection for one
// editor changes nothing.
void EditTool::Private::follow_destruction(BezierItem* editor)
{
    QObject::connect(editor, &QObject::destroyed, tool, [this, editor] {
        selection.items.erase(editor);
        path_cache.erase(editor);
    });
}

// Connects to the editor's destruction the first time it is asked for, before the entry exists, so
// an entry made here does not outlive its editor.
EditTool::Private::PathCache& EditTool::Private::cache_entry(BezierItem* editor)
{
    auto found = path_cache.find(editor);
    if ( found != path_cache.end() )
        return found->second;
    follow_destruction(editor);
    return path_cache[editor];
}

bool EditTool::Private::segment_test(const MouseEvent& event) const
{
    if ( !highlighted_bezier )
        return false;
    // At zoom 2 the radius is 3 units, so a squared distance of up to 9 counts. The outer tenths
    // of the segment are left out, so that a grab close to a node does not bend the curve.
    const double radius = mold_radius / zoom_factor(event.view);
    // The projection keeps the squared distance.
    return projection.distance <= radius * radius && projection.factor > 0.1 &&
           projection.factor < 0.9;
}

void EditTool::mouse_press(const MouseEvent& event)
{
    d->hover_shape.clear();
    // A press during another gesture is ignored. In add-point mode it does nothing either, as the
    // release inserts the node.
    if ( event.press_button != Qt::LeftButton || d->mode != Private::Idle )
        return;
    d->press(event);
}

void EditTool::Private::press(const MouseEvent& event)
{
    // The default, kept when neither a handle nor a segment is hit. The start is in view
    // coordinates, unlike event.pos, because paint() draws the rubber band there.
    mode = PendingClick;
    rubber_start = event.event->position();
    UnderMouse under = tool->under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Shape);

    if ( under.handle )
    {
        switch ( under.handle->role() )
        {
            case MoveHandle::Vertex:
                // The selection stays untouched until a move or the release shows whether this is
                // a drag or a click.
                mode = PendingNodeClick;
                selection.drag_start = event.pos;
                selection.pressed_point = dynamic_cast<PointItem*>(under.handle->parentItem());
                return;
            case MoveHandle::GradientStop:
                if ( auto editor =
                         dynamic_cast<graphics::GradientEditor*>(under.handle->parentItem()) )
                    emit tool->gradient_stop_changed(editor->styler(),
                                                     under.handle->data(2).toInt());
                // After the announcement the scene handles the stop like the other handles that
                // are not vertices.
                [[fallthrough]];
            default:
                mode = ForwardToScene;
                event.forward_to_scene();
                return;
        }
    }

    if ( segment_test(event) )
    {
        mode = MoldSegment;
        BezierItem* editor = highlighted_bezier.data();
        const QPointF local = cache_entry(editor).inverse.map(event.pos);
        // Projected again for the exact press position. The segment is copied, and the projection
        // stays fixed until the release, since hover() does not run with a button down. Each move
        // thus bends the original segment and not the last result.
        projection = math::bezier::project(editor->bezier(), local);
        mold_segment = editor->bezier().segment(projection.index);
        tool->set_cursor(Qt::ClosedHandCursor);
    }
}

void EditTool::mouse_move(const MouseEvent& event)
{
    if ( event.press_button == Qt::LeftButton )
        d->move_with_left(event);
    else if ( event.event->buttons() == Qt::NoButton )
        d->hover(event);
}

void EditTool::Private::move_with_left(const MouseEvent& event)
{
    switch ( mode )
    {
        case PendingClick:
            mode = RubberBand;
            [[fallthrough]];
        case RubberBand:
            rubber_end = event.event->position();
            break;
        case ForwardToScene:
            event.forward_to_scene();
            break;
        case PendingNodeClick:
        {
            mode = DragNodes;
            PointItem* pressed = selection.pressed_point.data();
            // A drag that starts on an unselected node replaces the selection with that node; one
            // that starts on a selected node takes the whole selection along.
            if ( pressed && !pressed->parent_editor()->selected_indices().count(pressed->index()) )
            {
                selection.clear();
                selection.add_bezier_point_item(pressed);
                selection.pressed_point = pressed;
            }
            for ( auto& [editor, entry] : selection.items )
            {
                model::VisualNode* target = editor->target_object();
                model::VisualNode* parent = target ? target->docnode_fuzzy_parent() : nullptr;
                // Paths can have different parents, so one mouse position may map to a different
                // local one for each. With a parent moved by (100, 0), a press at (130, 20) starts
                // at (30, 20). A path without a parent uses scene coordinates as they are.
                entry.to_local =
                    parent ? parent->transform_matrix(target->time()).inverted() : QTransform();
                entry.last_local = entry.to_local.map(selection.drag_start);
            }
            selection.drag(event, false);
            break;
        }
        case DragNodes:
            selection.drag(event, false);
            break;
        case MoldSegment:
            mold_bezier(event.pos, false);
            break;
        case Idle:
        case AddPoint:
            break;
    }
}

void EditTool::Private::hover(const MouseEvent& event)
{
    projection = reset_projection();
    highlighted_bezier.clear();
    for ( auto& [editor, cache] : path_cache )
    {
        auto result = math::bezier::project(editor->bezier(), cache.inverse.map(event.pos));
        if ( result.distance < projection.distance )
        {
            projection = result;
            highlighted_bezier = editor;
        }
    }

    if ( highlighted_bezier && mode == AddPoint && !highlighted_bezier->bezier().empty() )
    {
        // The split point comes in path coordinates and is turned into scene coordinates, which
        // paint() maps to the view.
        insert_preview =
            highlighted_bezier->bezier().split_segment_point(projection.index, projection.factor);
        insert_preview.transform(cache_entry(highlighted_bezier.data()).transform);
    }

    UnderMouse under = tool->under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Shape);
    if ( mode == Idle )
        tool->set_cursor(!under.handle && segment_test(event) ? Qt::OpenHandCursor
                                                              : Qt::ArrowCursor);
    else if ( mode != AddPoint )
        tool->set_cursor(Qt::ArrowCursor);

    hover_shape.clear();
    for ( auto item : under.nodes )
    {
        if ( auto shape = qobject_cast<model::Shape*>(item->node()) )
        {
            // Only the first shape counts: if it already has editors, nothing is outlined, even
            // with another shape beneath it.
            if ( !event.scene->has_editors(shape) )
                hover_shape = shape;
            break;
        }
    }
}

void EditTool::mouse_release(const MouseEvent& event)
{
    if ( event.event->button() == Qt::LeftButton )
        d->release_left(event);
    else if ( event.event->button() == Qt::RightButton )
        d->context_menu(event);
}

void EditTool::Private::release_left(const MouseEvent& event)
{
    switch ( mode )
    {
        case PendingClick:
        {
            // No move came, so this is a selecting click. Groups are asked for here, whereas
            // hover() looks for shapes. With nothing under the mouse the scene gets an empty list.
            UnderMouse under =
                tool->under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Group);
            std::vector<model::VisualNode*> nodes;
            if ( !under.nodes.empty() )
                nodes.push_back(under.nodes.front()->node());
            const bool toggle =
                event.event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
            event.scene->user_select(nodes, toggle ? graphics::DocumentScene::Toggle
                                                   : graphics::DocumentScene::Replace);
            mode = Idle;
            break;
        }
        case RubberBand:
            release_rubber_band(event);
            break;
        case ForwardToScene:
            event.forward_to_scene();
            mode = Idle;
            break;
        case PendingNodeClick:
            release_node_click(event);
            break;
        case DragNodes:
            selection.drag(event, true);
            selection.pressed_point.clear();
            mode = Idle;
            break;
        case AddPoint:
            if ( highlighted_bezier )
            {
                // The split comes before exit_add_point_mode(), which clears the path and
                // projection it needs. Without a highlighted path the click just ends the mode.
                highlighted_bezier->split_segment(projection.index, projection.factor);
                tool->exit_add_point_mode();
            }
            mode = Idle;
            break;
        case MoldSegment:
            mold_bezier(event.pos, true);
            tool->set_cursor(Qt::OpenHandCursor);
            mode = Idle;
            break;
        case Idle:
            break;
    }
}

void EditTool::Private::release_rubber_band(const MouseEvent& event)
{
    rubber_end = event.event->position();
    mode = Idle;
    if ( !(event.event->modifiers() & Qt::ShiftModifier) )
        selection.clear();

    // A drag up or to the left gives the corners in reverse order, which normalized() puts right.
    // The result becomes a polygon, since a rotated view maps the rectangle to a tilted one.
    const QRect rect = QRect(rubber_start.toPoint(), rubber_end.toPoint()).normalized();
    const QPolygonF polygon = event.view->mapToScene(rect);
    const auto items = event.scene->items(polygon, Qt::IntersectsItemShape, Qt::DescendingOrder,
                                          event.view->viewportTransform());
    for ( QGraphicsItem* item : items )
    {
        if ( item->data(1).toInt() != MoveHandle::Vertex )
            continue;
        if ( auto point = dynamic_cast<PointItem*>(item->parentItem()) )
            selection.add_bezier_point_item(point);
    }
    event.view->viewport()->update();
}

void EditTool::Private::release_node_click(const MouseEvent& event)
{
    // Control changes the node's type and leaves the selection alone: a corner becomes smooth, and
    // every other type becomes a corner.
    if ( event.event->modifiers() & Qt::ControlModifier )
    {
        if ( PointItem* point = selection.pressed_point.data() )
            point->set_point_type(point->point().type == math::bezier::Corner
                                      ? math::bezier::Smooth
                                      : math::bezier::Corner);
    }
    else
    {
        if ( !(event.event->modifiers() & Qt::ShiftModifier) )
            selection.clear();
        MoveHandle* handle = tool->handle_under_mouse(event);
        PointItem* point = handle ? dynamic_cast<PointItem*>(handle->parentItem()) : nullptr;
        if ( point && point->parent_editor() )
        {
            BezierItem* editor = point->parent_editor();
            if ( selection.items.count(editor) )
            {
                editor->toggle_index(point->index());
                // An editor without selected nodes leaves the list, so a later drag does not go
                // over it.
                if ( editor->selected_indices().empty() )
                    selection.items.erase(editor);
            }
            else
            {
                selection.add_bezier_item(editor);
                editor->select_index(point->index());
            }
        }
    }
    selection.pressed_point.clear();
    mode = Idle;
}

// Bends the segment stored at the press so that it follows the mouse, and does nothing once the
// highlighted path is gone.
void EditTool::Private::mold_bezier(const QPointF& scene_pos, bool commit)
{
    BezierItem* editor = highlighted_bezier.data();
    if ( !editor )
        return;
    const QPointF p = cache_entry(editor).inverse.map(scene_pos);

    // Near the grabbed point the projection struts keep the shape steady; farther away the
    // idealised ones make the segment bend naturally through the mouse.
    const auto ideal = math::bezier::cubic_struts_idealized(mold_segment, p);
    const auto projected = math::bezier::cubic_struts_projection(mold_segment, p, projection);
    const double distance = QLineF(projection.point, p).length();
    // A straight segment has no idealised struts (their circle has no centre): the
    // projection alone then shapes it.
    const bool ideal_finite = std::isfinite(ideal.factor) && std::isfinite(ideal.e1.x()) &&
                              std::isfinite(ideal.e1.y()) && std::isfinite(ideal.e2.x()) &&
                              std::isfinite(ideal.e2.y());
    // The weight rises with the distance up to 512: at 128 it is 0.25, which mixes three parts of
    // the projection with one of the ideal.
    const double w = ideal_finite ? std::min(distance, 512.) / 512. : 0;

    math::bezier::BezierStruts struts;
    // With a weight of 0 the ideal struts stay out of the sum, because zero times an infinite or
    // undefined number is not zero and would spoil the result.
    struts.factor = w > 0 ? projected.factor * (1 - w) + ideal.factor * w : projected.factor;
    struts.e1 = w > 0 ? projected.e1 * (1 - w) + ideal.e1 * w : projected.e1;
    struts.e2 = w > 0 ? projected.e2 * (1 - w) + ideal.e2 * w : projected.e2;
    // Moves both struts by one offset so that the point at factor between them lands on the mouse.
    // With a factor of 0.5, e1 (0, 0), e2 (10, 0) and p (5, 4), the offset is (0, 4) and the
    // struts become (0, 4) and (10, 4).
    const QPointF off = p - ((1 - struts.factor) * struts.e1 + struts.factor * struts.e2);
    struts.e1 += off;
    struts.e2 += off;
    struts.point = p;

    math::bezier::Bezier copy = editor->bezier();
    // The index dates from the press, so it is checked against the path as it is now.
    if ( projection.index < 0 || projection.index >= copy.size() )
        return;
    const math::bezier::BezierSegment segment =
        math::bezier::cubic_segment_from_struts(mold_segment, struts);
    // A single infinite or undefined coordinate drops this step, and the path keeps the shape it
    // had.
    for ( const QPointF& point : segment )
        if ( !std::isfinite(point.x()) || !std::isfinite(point.y()) )
            return;
    copy.set_segment(projection.index, segment);
    editor->set_bezier(copy, commit);
}

void EditTool::paint(const PaintEvent& event)
{
    QPainter* painter = event.painter;
    const QColor highlight = event.palette.color(QPalette::Highlight);
    QColor fill = highlight;
    fill.setAlpha(128);
    QPen pen(highlight, 1);
    pen.setCosmetic(true);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if ( d->mode == Private::RubberBand )
    {
        painter->setPen(pen);
        painter->setBrush(fill);
        painter->drawRect(QRectF(d->rubber_start, QSizeF(d->rubber_end.x() - d->rubber_start.x(),
                                                         d->rubber_end.y() - d->rubber_start.y())));
    }
    else if ( d->mode == Private::AddPoint )
    {
        if ( d->highlighted_bezier )
        {
            painter->setPen(pen);
            painter->drawLine(event.view->mapFromScene(d->insert_preview.tan_in),
                              event.view->mapFromScene(d->insert_preview.tan_out));
            painter->setBrush(fill);
            const QPoint center = event.view->mapFromScene(d->insert_preview.pos);
            // QRect includes both corners, so -6 to +5 makes a circle 12 pixels across.
            painter->drawEllipse(QRect(QPoint(center.x() - 6, center.y() - 6),
                                       QPoint(center.x() + 5, center.y() + 5)));
        }
    }
    else if ( model::Shape* shape = d->hover_shape.data() )
    {
        const auto time = shape->time();
        QPainterPath path;
        shape->to_bezier(time).add_to_painter_path(path);
        // Qt applies the left matrix first: shape to scene, then scene to view. The path is mapped
        // and not the painter, so the zoom does not widen the pen.
        const QTransform transform =
            shape->transform_matrix(time) * event.view->viewportTransform();
        painter->setPen(QPen(highlight, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(transform.map(path));
    }
    painter->restore();
}

} // namespace kelvane::gui::tools

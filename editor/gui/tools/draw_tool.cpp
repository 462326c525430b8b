/*
 * Draws Bézier paths point by point. The first press starts a drawing or picks up a copy of an
 * existing path at one of its open ends; from the first release on, the last point of the curve is
 * a trailing one that follows the mouse until a press and release place it. Points are added and
 * removed through a private undo stack, separate from the document's. Joining the first point, a
 * double click, Enter or leaving the tool ends in create, which writes the result to the document
 * and resets the state.
 */
#include "editor/gui/tools/draw_tool.hpp"

#include <cmath>
#include <numbers>

#include <limits>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUndoCommand>
#include <QUndoStack>

#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/tools/path_extension.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<DrawTool> registration(1, std::numeric_limits<int>::min());

using math::bezier::Bezier;
using math::bezier::Point;
using math::bezier::PointType;

/// One placed or removed point, on the pen's private stack.
class BezierUndoCommand : public QUndoCommand
{
public:
    // Keeps whole curves from before and after, so undo and redo are plain assignments. The target
    // is not owned and has to outlive the stack holding the command.
    BezierUndoCommand(const QString& text, Bezier* target, Bezier before, Bezier after)
        : QUndoCommand(text), target(target), before(std::move(before)), after(std::move(after))
    {}

    void redo() override { *target = after; }
    void undo() override { *target = before; }

private:
    Bezier* target;
    Bezier before;
    Bezier after;
};

void repaint(const Event& event)
{
    if ( event.view )
        event.view->viewport()->update();
}

// View pixels, for hit tests; event.pos is used as the scene position throughout.
QPointF view_position(const MouseEvent& event)
{
    return event.event->position();
}

QPen highlight_pen(const QPalette& palette, qreal width)
{
    QPen pen(palette.brush(QPalette::Highlight), width, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    // A cosmetic pen keeps its width in pixels whatever the painter's scale.
    pen.setCosmetic(true);
    return pen;
}

} // namespace

class DrawTool::Private
{
public:
    // The curve being drawn, in scene coordinates; empty means that no drawing is in progress.
    Bezier bezier;
    bool dragging = false;
    PointType point_type = math::bezier::Symmetrical;
    // In view pixels, so the reach on screen is the same at every zoom level.
    double join_radius = 5.0;
    // Set while the trailing point is snapped to the first one; the next release then closes the
    // curve.
    bool joining = false;
    ExtendPathData extend;
    /// The drawing continues extend's path; stays set when that path goes away meanwhile.
    bool extending = false;
    PathExtensions extension_points;
    // Null until the first point is pushed. Declared after bezier, so it is destroyed before the
    // curve its commands point to.
    std::unique_ptr<QUndoStack> undo_stack;

    bool within_join_distance(const QGraphicsView* view, const QPointF& view_pos,
                              const QPointF& scene_point) const
    {
        const QPointF delta = QPointF(view->mapFromScene(scene_point)) - view_pos;
        // The limit is inclusive: an offset of (3, 4) has length 5 and hits, (4, 4) with about
        // 5.66 misses.
        return std::hypot(delta.x(), delta.y()) <= join_radius;
    }

    bool within_join_distance(const MouseEvent& event, const QPointF& scene_point) const
    {
        return within_join_distance(event.view, view_position(event), scene_point);
    }

    /// The first offered end within reach of a view position, or null.
    const ExtendPathData* extension_at(const QGraphicsView* view, const QPointF& view_pos,
                                       const model::Composition* composition)
    {
        // The result points into the list held by extension_points, so it is valid only until that
        // list changes; prepare_draw copies the entry for this reason.
        extension_points.prune(composition);
        for ( const ExtendPathData& entry : extension_points.points() )
            if ( within_join_distance(view, view_pos, entry.scene_point()) )
                return &entry;
        return nullptr;
    }

    void prepare_draw(const MouseEvent& event)
    {
        if ( const ExtendPathData* hit = extension_at(event.view, view_position(event),
                                                      event.window->current_composition()) )
        {
            // The copy is taken into scene coordinates, where new points come in; create
            // maps the result back into the path's own.
            extend = *hit;
            extending = true;
            bezier = extend.scene_bezier();
            // Corner points let drag_tangents move the outgoing handle alone, so the existing
            // segment before the continued end keeps its shape.
            bezier[0].type = math::bezier::Corner;
            bezier.back().type = math::bezier::Corner;
            return;
        }
        bezier.add_point(event.pos);
    }

    // With Control held, picks the nearest point on the horizontal, vertical and two diagonal
    // lines through the point before the last. From (0, 0) with the mouse at (10, 3), the squared
    // distances are 9, 100, 24.5 and 84.5, so the horizontal (10, 0) wins.
    QPointF best_point(const MouseEvent& event) const
    {
        if ( bezier.size() < 2 || !(event.event->modifiers() & Qt::ControlModifier) )
            return event.pos;

        // The last entry is the trailing point itself, so the reference is the one before it.
        const QPointF origin = bezier[bezier.size() - 2].pos;
        QPointF best;
        double best_distance = -1;
        for ( QPointF direction :
              {QPointF(10, 0), QPointF(0, 10), QPointF(10, 10), QPointF(10, -10)} )
        {
            QPointF candidate = math::line_closest_point(origin, origin + direction, event.pos);
            QPointF delta = candidate - event.pos;
            double distance = QPointF::dotProduct(delta, delta);
            if ( best_distance < 0 || distance < best_distance )
            {
                best = candidate;
                best_distance = distance;
            }
        }
        return best;
    }

    void adjust_point_type(Qt::KeyboardModifiers modifiers)
    {
        // Shift is tested first and wins when both keys are down. The type goes to the last point
        // at once and is kept for points added later.
        if ( modifiers & Qt::ShiftModifier )
            point_type = math::bezier::Corner;
        else if ( modifiers & Qt::ControlModifier )
            point_type = math::bezier::Smooth;
        else
            point_type = math::bezier::Symmetrical;

        if ( !bezier.empty() )
            bezier.back().type = point_type;
    }

    // Needs a non-empty curve. The outgoing handle follows the mouse and the point's type decides
    // what the incoming one does.
    void drag_tangents(const QPointF& pos)
    {
        Point& point = bezier.back();
        point.tan_out = pos;
        switch ( point.type )
        {
            case math::bezier::Symmetrical:
                // Mirrors the handle: a point at (10, 10) with tan_out at (14, 12) gets tan_in at
                // (6, 8).
                point.tan_in = 2 * point.pos - point.tan_out;
                break;
            case math::bezier::Smooth:
            {
                QPointF in = point.tan_in - point.pos;
                QPointF out = point.tan_out - point.pos;
                double length = std::hypot(in.x(), in.y());
                // Half a turn from the outgoing direction. The incoming handle keeps its own
                // length: at length 5, with the outgoing handle pointing right, its offset becomes
                // (-5, 0). A zero length stays zero.
                double angle = std::atan2(out.y(), out.x()) + std::numbers::pi;
                point.tan_in = point.pos + length * QPointF(std::cos(angle), std::sin(angle));
                break;
            }
            case math::bezier::Corner:
                break;
        }
    }

    void follow_mouse(const MouseEvent& event)
    {
        joining = false;
        // Three entries mean two placed points plus the trailing one, the least that can be
        // joined. Joining takes precedence over Control snapping.
        if ( bezier.size() >= 3 && within_join_distance(event, bezier[0].pos) )
        {
            joining = true;
            bezier.back().translate_to(bezier[0].pos);
            return;
        }
        bezier.back().translate_to(best_point(event));
    }

    void push_command(const QString& text, Bezier after, SelectionManager* window)
    {
        // The pen's stack becomes the active one of the window's undo group, so undo steps through
        // points while drawing and not through the document.
        if ( !undo_stack )
        {
            undo_stack = std::make_unique<QUndoStack>();
            window->undo_group->addStack(undo_stack.get());
            window->undo_group->setActiveStack(undo_stack.get());
        }
        // Pushing runs redo at once, and that assigns the new curve to bezier. The stored earlier
        // state includes handles dragged since the last step.
        undo_stack->push(new BezierUndoCommand(text, &bezier, bezier, std::move(after)));
    }

    void add_point(const MouseEvent& event)
    {
        Bezier after = bezier;
        const QPointF pos = best_point(event);
        // Places the current trailing point by putting a new one behind it. The new handles lie on
        // the point itself, so it starts without curvature of its own.
        after.points().push_back(Point(pos, pos, pos, point_type));
        push_command(QObject::tr("Add curve point"), std::move(after), event.window);
    }

    void clear(bool clear_extension_points, SelectionManager* window)
    {
        if ( undo_stack )
        {
            // The stack leaves the group before it is destroyed, and the document's stack takes
            // over again. The single-point steps are lost here; only what create wrote remains
            // undoable.
            window->undo_group->removeStack(undo_stack.get());
            if ( model::Document* document = window->document() )
                window->undo_group->setActiveStack(&document->undo_stack());
            undo_stack.reset();
        }
        dragging = false;
        bezier = Bezier();
        point_type = math::bezier::Symmetrical;
        joining = false;
        extend = ExtendPathData();
        extending = false;
        if ( clear_extension_points )
            extension_points.clear();
    }

    /// The placed points, without the trailing one, with symmetrical points made smooth.
    Bezier finished_points() const
    {
        Bezier result = bezier;
        // Needs a non-empty curve. After a join the trailing point lies on the first one, so
        // dropping it also avoids a doubled point.
        result.points().removeLast();
        for ( Point& point : result )
            if ( point.type == math::bezier::Symmetrical )
                point.type = math::bezier::Smooth;
        return result;
    }

    void extend_path(Bezier points, SelectionManager* window)
    {
        model::Path* path = extend.owner;
        // Nothing placed after the continued end: no empty step in the history.
        if ( points.size() <= path->shape.get().size() && !points.closed() )
            return;

        // Groups the shape change and the closing into one undo step.
        command::UndoMacroGuard guard(QObject::tr("Extend Path"), window->document());
        points.transform(extend.transform().inverted());
        // Drawing always appends at the back, so points continued from the path's start are turned
        // round to the path's own order.
        if ( !extend.at_end )
            points.reverse();
        path->shape.extend(points, extend.at_end);
        if ( points.closed() )
        {
            path->closed.set_undoable(true, true);
            // A closed path has no open end left to continue.
            extension_points.remove(path);
        }
    }

    void create(const Event& event, DrawTool* tool)
    {
        if ( !bezier.empty() && event.window && event.window->document() )
        {
            Bezier points = finished_points();
            if ( extending )
            {
                // The path can go away during the drawing. The points are then dropped and do not
                // become a new path.
                if ( extend.usable(event.window->current_composition()) )
                    extend_path(std::move(points), event.window);
            }
            else if ( points.size() >= 2 )
                create_path(std::move(points), event, tool);
        }
        clear(false, event.window);
        repaint(event);
    }

    void create_path(Bezier points, const Event& event, DrawTool* tool)
    {
        auto path = std::make_unique<model::Path>(event.window->document());
        path->closed.set(points.closed());
        path->shape.set(points);
        // Ownership moves into create_shape, so the plain pointer is taken beforehand to register
        // the path for later continuation.
        model::Path* raw = path.get();
        tool->create_shape(QObject::tr("Draw Shape"), event, std::move(path));
        extension_points.add(raw);
    }

    void remove_last(SelectionManager* window)
    {
        if ( bezier.empty() )
            return;
        // Two entries are one placed point and the trailing one; removing the placed point leaves
        // no drawing, so everything is reset.
        if ( bezier.size() < 3 )
        {
            clear(false, window);
            return;
        }
        Bezier after = bezier;
        // Removes the last placed point and keeps the trailing one: of four entries, index 2 goes.
        after.points().removeAt(after.size() - 2);
        push_command(QObject::tr("Delete curve point"), std::move(after), window);
    }

    void paint_extension_points(const PaintEvent& event)
    {
        const QPen pen = highlight_pen(event.palette, 1);
        event.painter->setPen(pen);
        event.painter->setBrush(event.palette.brush(QPalette::Active, QPalette::HighlightedText));
        const QPointF cursor = event.view->mapFromGlobal(QCursor::pos());
        const ExtendPathData* hit =
            extension_at(event.view, cursor, event.window->current_composition());
        for ( const ExtendPathData& entry : extension_points.points() )
        {
            // Comparing addresses works because hit points into this same list. The end under the
            // cursor is drawn with radius 7.5 in place of 5.
            const double radius = &entry == hit ? join_radius * 1.5 : join_radius;
            event.painter->drawEllipse(QPointF(event.view->mapFromScene(entry.scene_point())),
                                       radius, radius);
        }
    }

    void paint_drawing(const PaintEvent& event, DrawTool* tool)
    {
        QPainterPath path;
        bezier.add_to_painter_path(path);
        tool->draw_shape(event, event.view->mapFromScene(path));

        QPainter* painter = event.painter;
        painter->setPen(highlight_pen(event.palette, 1));
        painter->setBrush(Qt::NoBrush);
        auto view_point = [&event](const QPointF& p) {
            return QPointF(event.view->mapFromScene(p));
        };
        if ( bezier.size() >= 2 )
        {
            double radius = join_radius;
            if ( joining )
            {
                radius *= 1.5;
                painter->setBrush(event.palette.brush(QPalette::HighlightedText));
            }
            painter->drawEllipse(view_point(bezier[0].pos), radius, radius);
            painter->setBrush(Qt::NoBrush);
        }

        if ( dragging )
        {
            painter->setPen(highlight_pen(event.palette, 2));
            const Point& point = bezier.back();
            QPolygonF tangents;
            // A lone first point has no segment leading into it, so only its outgoing handle is
            // drawn.
            if ( bezier.size() >= 2 )
                tangents << view_point(point.tan_in);
            tangents << view_point(point.pos) << view_point(point.tan_out);
            painter->drawPolyline(tangents);
            painter->drawEllipse(view_point(point.pos), join_radius, join_radius);
        }
    }
};

DrawTool::DrawTool() : d(std::make_unique<Private>()) {}

DrawTool::~DrawTool() = default;

void DrawTool::remove_last(SelectionManager* window)
{
    d->remove_last(window);
}

void DrawTool::mouse_press(const MouseEvent& event)
{
    if ( event.event->button() != Qt::LeftButton )
        return;
    // Only the first press starts a curve; later ones begin dragging the handles of the trailing
    // point.
    if ( d->bezier.empty() )
        d->prepare_draw(event);
    d->dragging = true;
}

void DrawTool::mouse_move(const MouseEvent& event)
{
    if ( d->bezier.empty() )
        return;
    if ( d->dragging )
        d->drag_tangents(event.pos);
    else
        d->follow_mouse(event);
    repaint(event);
}

void DrawTool::mouse_release(const MouseEvent& event)
{
    // A double click has already reset dragging through create, so the release that follows it
    // adds no point.
    if ( !d->dragging || event.event->button() != Qt::LeftButton )
        return;
    d->dragging = false;
    if ( d->joining )
    {
        // The trailing point is dropped in finished_points, so its incoming handle, possibly just
        // dragged, is handed to the first point before closing.
        d->bezier[0].tan_in = d->bezier.back().tan_in;
        d->bezier.close();
        d->create(event, this);
        return;
    }
    d->add_point(event);
    repaint(event);
}

void DrawTool::mouse_double_click(const MouseEvent& event)
{
    // Qt delivers a press and a release before the double click, so the clicked point is already
    // placed and only the trailing one is dropped.
    d->create(event, this);
    event.event->accept();
}

void DrawTool::paint(const PaintEvent& event)
{
    if ( d->bezier.empty() )
        d->paint_extension_points(event);
    else
        d->paint_drawing(event, this);
}

void DrawTool::key_press(const KeyEvent& event)
{
    if ( d->bezier.empty() )
        return;

    switch ( event.event->key() )
    {
        case Qt::Key_Escape:
            d->clear(false, event.window);
            repaint(event);
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Back:
            d->remove_last(event.window);
            repaint(event);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            d->create(event, this);
            break;
        case Qt::Key_Shift:
        case Qt::Key_Control:
            d->adjust_point_type(event.event->modifiers());
            repaint(event);
            break;
        default:
            // Leaves the event unaccepted, so that other handlers can still use the key.
            return;
    }
    event.event->accept();
}

void DrawTool::enable_event(const Event& event)
{
    // Keeps the extension points, since the selection callbacks fill them independently of a
    // drawing.
    d->clear(false, event.window);
    repaint(event);
}

void DrawTool::disable_event(const Event& event)
{
    // Leaving the tool finishes the drawing instead of discarding it. This has to come before
    // clear, which empties the curve.
    d->create(event, this);
    d->clear(true, event.window);
}

void DrawTool::close_document_event(const Event& event)
{
    // Unlike disable_event, drops the unfinished curve without writing it to the document.
    d->clear(true, event.window);
    repaint(event);
}

void DrawTool::on_selected(graphics::DocumentScene*, model::VisualNode* node)
{
    d->extension_points.add_recursive(node);
}

void DrawTool::on_deselected(graphics::DocumentScene*, model::VisualNode* node)
{
    d->extension_points.remove_recursive(node);
}

void DrawTool::initialize(const Event&)
{
    d->join_radius = 5.0;
}

} // namespace kelvane::gui::tools

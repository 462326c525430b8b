/*
 * Turns mouse, wheel, touch, key and drop input into changes of a QGraphicsView transform, or
 * passes it to the active tool. A press with the middle button picks a view mode, moves apply it,
 * and the release ends it; other buttons go to the tool, packed with state from the last press and
 * move. Transform changes share the zoom factor, the rotation and the flag that refits on resize,
 * which have to be kept in step with the Qt matrix. The scene rect is widened around most changes,
 * since QGraphicsView cannot scroll past it. Painting lays the tool's drawing, the corner mask and
 * the frame over the scene.
 */
#include "canvas.hpp"

#include <cmath>

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "document_scene.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "selection_manager.hpp"
#include "tool.hpp"

namespace kelvane::gui {

namespace {

constexpr double tau = 6.283185307179586;
constexpr double deg_per_rad = 57.29577951308232;

// What a drag with the middle button does to the view, chosen at the press: Ctrl zooms, Shift
// rotates, neither pans. NoDrag holds between such drags.
enum class MouseViewMode
{
    NoDrag,
    Pan,
    Zoom,
    Rotate,
};

/// Event positions to whole pixels, halves away from zero.
QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

} // namespace

class Canvas::Private
{
public:
    explicit Private(Canvas* view) : view(view) {}

    // Null when the view has no scene or one of another type, so callers in this class test it
    // before use.
    graphics::DocumentScene* scene() const
    {
        return qobject_cast<graphics::DocumentScene*>(view->scene());
    }

    tools::Event event() const { return tools::Event{view, scene(), tool_target}; }

    // The last_* values are those of the previous move, because mouseMoveEvent() stores the new
    // position after calling the tool. On a press they equal the current position, as they are
    // stored first there. The QMouseEvent is only borrowed for the length of the call.
    tools::MouseEvent mouse_event(QMouseEvent* event, const QPointF& scene_pos) const
    {
        tools::MouseEvent result;
        static_cast<tools::Event&>(result) = this->event();
        result.event = event;
        result.pos = scene_pos;
        result.press_button = press_button;
        result.press_scene_pos = press_scene;
        result.press_screen_pos = press_screen;
        result.last_pos = move_last_scene;
        result.last_screen_pos = move_last_screen;
        return result;
    }

    tools::KeyEvent key_event(QKeyEvent* event) const
    {
        tools::KeyEvent result;
        static_cast<tools::Event&>(result) = this->event();
        result.event = event;
        return result;
    }

    // The margin is in view pixels and is mapped with the corners, so it covers more of the scene
    // the further the view is zoomed out. A flipped view maps the right-hand corner to the smaller
    // x; normalized() turns the negative width this gives back into a usable rect.
    void expand_scene_rect(double margin)
    {
        QRectF visible = QRectF(view->mapToScene(QPoint(int(-margin), int(-margin))),
                                view->mapToScene(QPoint(int(view->width() + margin),
                                                        int(view->height() + margin))))
                             .normalized();
        expand_scene_rect_to(visible);
    }

    /// Widens the scene so that it holds `needed`.
    void expand_scene_rect_to(const QRectF& needed)
    {
        // The union only lets the rect grow, so a position that could be scrolled to stays
        // reachable.
        QRectF current = view->sceneRect();
        if ( !current.contains(needed) )
        {
            view->setSceneRect(current.united(needed));
            own_scene_rect = true;
        }
        // Only this view shows the scene. Once the view keeps a rect of its own, the scene
        // keeps the same one: left without, it would measure every item again after each
        // change that adds items (an undo bringing back thousands of shapes), for nobody.
        if ( own_scene_rect && view->scene() )
            view->scene()->setSceneRect(view->sceneRect());
    }

    /// Lets the view scroll so that `centre` is in the middle at the current zoom: centring
    /// is held back wherever the scene ends less than half a view away.
    void expand_scene_rect_around(const QPointF& centre)
    {
        // View pixels become scene units by dividing by the zoom: a view 800 wide at zoom 0.5
        // needs (400 + 10) / 0.5 = 820 units on each side of the centre. This relies on
        // zoom_factor already matching the transform.
        const double half_width = (view->width() / 2.0 + 10) / zoom_factor;
        const double half_height = (view->height() / 2.0 + 10) / zoom_factor;
        expand_scene_rect_to(QRectF(centre.x() - half_width, centre.y() - half_height,
                                    2 * half_width, 2 * half_height));
    }

    double large_margin() const { return 3.0 * std::max(view->width(), view->height()); }

    // A zoom or rotation may be started while the cursor is outside the view, from a menu for
    // instance; the middle pixel then serves as the anchor.
    QPointF anchor_under_cursor() const
    {
        QPoint p = view->mapFromGlobal(QCursor::pos());
        if ( !QRect(0, 0, view->width(), view->height()).contains(p) )
            p = QPoint((view->width() - 1) / 2, (view->height() - 1) / 2);
        return view->mapToScene(p);
    }

    bool zoom_allowed(double zoom) const { return zoom >= min_zoom && zoom <= max_zoom; }

    Canvas* view;
    double zoom_factor = 1.0;
    double rotation = 0;
    // Not owned. It is called until another tool replaces it, so it has to stay alive that long.
    tools::Tool* tool = nullptr;
    SelectionManager* tool_target = nullptr;
    MouseViewMode mouse_view_mode = MouseViewMode::NoDrag;
    QPoint move_last;
    QPoint move_last_screen;
    // The scene position as mapped before that move changed the transform.
    QPointF move_last_scene;
    Qt::MouseButton press_button = Qt::NoButton;
    QPoint press_screen;
    QPointF press_scene;
    // Where a zoom or rotate drag began, in view pixels; angles and distances are measured from
    // it. Its scene counterpart below is the point held in place, and serves pans as well.
    QPoint transform_center;
    QPointF transform_center_scene;
    // The zoom at the press of a zoom drag, from which each move computes its zoom afresh.
    double zoom_start = 1.0;
    // While set, a resize fits the composition again. Pans, zooms, rotations and flips clear it so
    // that a resize keeps the user's view; view_fit() sets it.
    bool resize_fit = true;
    /// Whether the view has a scene rect of its own rather than its scene's.
    bool own_scene_rect = false;
    QPainterPath corner_mask;
    QPainterPath frame_path;
    /// The view's pixels the frame's line and rounded corners cover.
    QRegion frame_strips;
    double pinch_zoom = 1.0;
};

Canvas::Canvas(QWidget* parent) : QGraphicsView(parent), d(std::make_unique<Private>(this))
{
    // Moves have to arrive with no button held too, for mouse_moved and for tools that follow the
    // cursor.
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing);
    // The zoom and rotation code holds its own anchor in place. With an anchor mode of Qt's, the
    // view would be shifted a second time after each change of the transform.
    setTransformationAnchor(NoAnchor);
    setResizeAnchor(NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    // Without this the viewport gets no touch events and viewportEvent() sees no pinch.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
}

Canvas::~Canvas() = default;

// Unlike translate_view(), this leaves the scene rect as it is.
void Canvas::translate(const QPointF& delta)
{
    d->resize_fit = false;
    QGraphicsView::translate(delta.x(), delta.y());
}

double Canvas::get_zoom_factor() const
{
    return d->zoom_factor;
}

double Canvas::get_rotation() const
{
    return d->rotation;
}

// The target is not owned. It reaches tools inside their events, and view_fit() takes the
// composition to fit from it; setting it does not refit the view.
void Canvas::set_tool_target(SelectionManager* target)
{
    d->tool_target = target;
}

void Canvas::set_active_tool(tools::Tool* tool)
{
    // Null is ignored, so once a tool is set there is always one to call.
    if ( !tool )
        return;
    if ( d->tool )
    {
        // The old tool is told before it is disconnected, and a cursor it asks for meanwhile still
        // gets through. Left connected, it could go on changing the cursor after its replacement.
        d->tool->disable_event(d->event());
        disconnect(d->tool, nullptr, this, nullptr);
    }
    d->tool = tool;
    tool->enable_event(d->event());
    connect(tool, &tools::Tool::cursor_changed, this,
            [this](const QCursor& cursor) { setCursor(cursor); });
    // During a middle-button drag the drag's cursor stays; the release then sets the tool's.
    if ( d->mouse_view_mode == MouseViewMode::NoDrag )
        setCursor(tool->cursor());
}

void Canvas::update_part(const QRegion& part)
{
    const graphics::DocumentScene* scene = d->scene();
    const model::Composition* comp = scene ? scene->composition() : nullptr;
    // Mapping the rect gives a polygon, so in a rotated view the region follows the composition's
    // real outline. A bounding rect could offer a corner pixel that lies outside it.
    const QRegion covered =
        comp ? QRegion(mapFromScene(comp->rect())) & viewport()->rect() : QRegion();
    if ( covered.isEmpty() )
    {
        viewport()->update();
        return;
    }
    // A pixel of the rectangle along with the part has the composition drawn in all of it.
    const QRect on_composition(covered.begin()->topLeft(), QSize(1, 1));
    viewport()->update(part + on_composition);
}

void Canvas::translate_view(const QPointF& delta)
{
    d->resize_fit = false;
    QGraphicsView::translate(delta.x(), delta.y());
    d->expand_scene_rect(10);
}

void Canvas::zoom_view(double factor)
{
    // A generous margin goes in first: where the whole scene fits in the view, QGraphicsView
    // places it by its alignment, and the anchor would slip from under the cursor.
    d->expand_scene_rect(d->large_margin());
    zoom_view_anchor(factor, d->anchor_under_cursor());
}

void Canvas::zoom_view_anchor(double factor, const QPointF& anchor)
{
    // A step past the range is dropped, not shortened: at zoom 90 a factor of 1.25 would give
    // 112.5, over 100, so nothing changes and no signal is sent.
    if ( !d->zoom_allowed(d->zoom_factor * factor) )
        return;
    d->expand_scene_rect(10);
    d->resize_fit = false;
    // Each call acts on scene coordinates before the existing transform, so moving to the anchor,
    // scaling and moving back leaves the anchor at the same pixel.
    QGraphicsView::translate(anchor.x(), anchor.y());
    scale(factor, factor);
    QGraphicsView::translate(-anchor.x(), -anchor.y());
    d->expand_scene_rect(0);
    d->zoom_factor *= factor;
    emit zoomed(d->zoom_factor);
}

void Canvas::set_zoom(double zoom)
{
    set_zoom_anchor(zoom, d->anchor_under_cursor());
}

void Canvas::set_zoom_anchor(double zoom, const QPointF& anchor)
{
    if ( !d->zoom_allowed(zoom) )
        return;
    // Turns the wanted zoom into a factor on the present one: going from 2 to 0.5 scales by 0.25.
    zoom_view_anchor(zoom / d->zoom_factor, anchor);
}

void Canvas::zoom_in()
{
    // The exact inverse of zoom_out(), as 1.25 * 0.8 = 1, so a step in and a step out cancel.
    zoom_view(1.25);
}

void Canvas::zoom_out()
{
    zoom_view(0.8);
}

void Canvas::reset_zoom()
{
    set_zoom(1);
}

void Canvas::do_rotate(double radians, const QPointF& anchor)
{
    d->resize_fit = false;
    QGraphicsView::translate(anchor.x(), anchor.y());
    rotate(radians * deg_per_rad);
    QGraphicsView::translate(-anchor.x(), -anchor.y());
    d->expand_scene_rect(10);
    // fmod keeps the sign of its first operand, so a negative result needs a full turn added: 0.1
    // turned by -0.3 gives -0.2, stored as about 6.083.
    double wrapped = std::fmod(d->rotation + radians, tau);
    if ( wrapped < 0 )
        wrapped += tau;
    d->rotation = wrapped;
    emit rotated(d->rotation);
}

void Canvas::set_rotation(double radians)
{
    do_rotate(radians - d->rotation, d->anchor_under_cursor());
}

void Canvas::reset_rotation()
{
    set_rotation(0);
}

void Canvas::flip_horizontal()
{
    QPointF centre = mapToScene(QPoint(width() / 2, height() / 2));
    double degrees = d->rotation / 3.141592653589793 * 180;
    d->resize_fit = false;
    QGraphicsView::translate(centre.x(), centre.y());
    // The view's own turn is undone around the mirroring, so the picture flips left to right as
    // seen on screen at any rotation. The stored rotation stays valid, and a second flip restores
    // the view.
    rotate(-degrees);
    scale(-1, 1);
    rotate(degrees);
    QGraphicsView::translate(-centre.x(), -centre.y());
}

void Canvas::view_fit()
{
    // Clears a flip as well. The stored zoom and rotation must be reset with it, because
    // zoom_view_anchor() multiplies onto the stored zoom.
    resetTransform();
    d->zoom_factor = 1;
    d->rotation = 0;
    emit rotated(0);

    model::Composition* comp = d->tool_target ? d->tool_target->current_composition() : nullptr;
    const int w = comp ? comp->width.get() : 0;
    const int h = comp ? comp->height.get() : 0;
    // Leaves 32 units free on each side. With no composition this is still a valid 64 by 64 rect,
    // hence the separate test for null below.
    const QRect fit(-32, -32, w + 64, h + 64);
    if ( !comp || !fit.isValid() || width() < 1 || height() < 1 )
    {
        emit zoomed(1);
        // Stays set although nothing was fitted, so the next resize tries again.
        d->resize_fit = true;
        return;
    }

    d->expand_scene_rect(d->large_margin());
    // The tighter direction decides: 1920 by 1080 becomes 1984 by 1144, and in a view of 992 by
    // 800 the ratios are 0.5 and about 0.7, so the zoom is 0.5.
    double factor = std::min(double(height()) / fit.height(), double(width()) / fit.width());
    zoom_view_anchor(factor, QPointF(0, 0));
    // A composition many views wide is scaled far down: the scene around the view as it was
    // at full size does not reach half a view past its centre.
    const QPointF centre((w - 1) / 2, (h - 1) / 2);
    d->expand_scene_rect_around(centre);
    centerOn(centre);
    // Has to come after zoom_view_anchor(), which clears the flag.
    d->resize_fit = true;
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Recorded before anything else, as both the drag modes and the tool's event read these
    // fields.
    d->move_last = rounded(event->position());
    d->move_last_screen = rounded(event->globalPosition());
    d->move_last_scene = mapToScene(d->move_last);
    d->press_button = event->button();
    d->press_screen = d->move_last_screen;
    d->press_scene = d->move_last_scene;

    if ( event->button() == Qt::MiddleButton )
    {
        // Ctrl is tested first, so Ctrl and Shift together zoom. Middle presses return before the
        // tool is reached.
        if ( event->modifiers() & Qt::ControlModifier )
        {
            d->mouse_view_mode = MouseViewMode::Zoom;
            setCursor(Qt::SizeAllCursor);
            d->transform_center = d->move_last;
            d->transform_center_scene = d->move_last_scene;
            d->zoom_start = d->zoom_factor;
        }
        else if ( event->modifiers() & Qt::ShiftModifier )
        {
            d->mouse_view_mode = MouseViewMode::Rotate;
            setCursor(Qt::SizeAllCursor);
            d->transform_center = d->move_last;
            d->transform_center_scene = d->move_last_scene;
            // Turning swings far parts of the scene into view, so the room is made once at the
            // start; each step then adds only a small margin.
            d->expand_scene_rect(d->large_margin());
        }
        else
        {
            d->mouse_view_mode = MouseViewMode::Pan;
            setCursor(Qt::ClosedHandCursor);
            d->transform_center_scene = d->move_last_scene;
        }
        return;
    }

    // Shapes whose editors are only drawn get their handles now, before the tool looks.
    if ( auto document_scene = qobject_cast<graphics::DocumentScene*>(scene()) )
        document_scene->make_editors_at(d->move_last_scene, viewportTransform());
    if ( d->tool )
        d->tool->mouse_press(d->mouse_event(event, d->move_last_scene));
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = rounded(event->position());
    const QPoint screen = rounded(event->globalPosition());
    QPointF scene_pos = mapToScene(pos);
    emit mouse_moved(scene_pos);

    bool repainted = false;
    if ( event->buttons() & Qt::MiddleButton )
    {
        switch ( d->mouse_view_mode )
        {
            case MouseViewMode::Pan:
            {
                d->resize_fit = false;
                // Brings the grabbed scene point back under the cursor: grabbed at x = 100 with
                // the cursor now over 130, a translation by 30 puts 100 where 130 was.
                QPointF delta = scene_pos - d->transform_center_scene;
                QGraphicsView::translate(delta.x(), delta.y());
                d->expand_scene_rect(10);
                break;
            }
            case MouseViewMode::Zoom:
            {
                // Dragging down 256 pixels multiplies the starting zoom by 5, and up 128 pixels by
                // about 0.45. Coming back to the starting height restores the starting zoom.
                double zoom =
                    d->zoom_start * std::pow(5.0, (pos.y() - d->transform_center.y()) / 256.0);
                if ( zoom >= min_zoom )
                    zoom_view_anchor(zoom / d->zoom_factor, d->transform_center_scene);
                break;
            }
            case MouseViewMode::Rotate:
            {
                QPointF delta = pos - d->transform_center;
                // Close to the centre a single pixel swings the angle widely, so moves within 4
                // pixels do not turn the view.
                if ( std::hypot(delta.x(), delta.y()) > 4 )
                {
                    // move_last still holds the previous position here, which makes this the turn
                    // since the last move. Crossing from 3.1 to -3.1 gives -6.2, the same
                    // direction as +0.083, and do_rotate() wraps the stored value.
                    QPointF last = d->move_last - d->transform_center;
                    do_rotate(std::atan2(delta.y(), delta.x()) - std::atan2(last.y(), last.x()),
                              d->transform_center_scene);
                }
                break;
            }
            case MouseViewMode::NoDrag:
                break;
        }
    }
    else if ( d->tool )
    {
        d->tool->mouse_move(d->mouse_event(event, scene_pos));
        repainted = d->tool->repaints_own_moves();
    }

    d->move_last_scene = scene_pos;
    d->move_last = pos;
    d->move_last_screen = screen;
    // The drag line and whatever the tool paints may depend on the cursor, so all is repainted
    // unless the tool sees to its own moves.
    if ( !repainted )
        viewport()->update();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    if ( event->button() == Qt::MiddleButton )
        d->mouse_view_mode = MouseViewMode::NoDrag;
    else if ( d->tool )
        d->tool->mouse_release(d->mouse_event(event, mapToScene(rounded(event->position()))));

    // Cleared after the tool has had the release, so that its event still names the pressed
    // button.
    d->press_button = Qt::NoButton;
    if ( d->tool )
        setCursor(d->tool->cursor());
    else
        unsetCursor();
}

// The second press of a double click comes here and not to mousePressEvent(), so the press
// position is still that of the first click.
void Canvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if ( d->tool )
        d->tool->mouse_double_click(d->mouse_event(event, mapToScene(rounded(event->position()))));
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    if ( event->angleDelta().y() < 0 )
        zoom_view(0.8);
    else
        zoom_view(1.25);
    event->accept();
}

void Canvas::keyPressEvent(QKeyEvent* event)
{
    if ( d->tool )
        d->tool->key_press(d->key_event(event));
}

void Canvas::keyReleaseEvent(QKeyEvent* event)
{
    if ( d->tool )
        d->tool->key_release(d->key_event(event));
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);

    // Opened after the base class has finished painting, as a widget takes one active painter at a
    // time. It draws in viewport pixels, untouched by the view transform.
    QPainter painter(viewport());
    painter.setRenderHints(renderHints());

    if ( d->mouse_view_mode == MouseViewMode::Zoom || d->mouse_view_mode == MouseViewMode::Rotate )
    {
        // A wide light line under a thin dark one shows up on both light and dark content.
        painter.setPen(QPen(QColor(150, 150, 150), 3));
        painter.drawLine(d->move_last, d->transform_center);
        painter.setPen(QPen(QColor(50, 50, 50), 1));
        painter.drawLine(d->move_last, d->transform_center);
    }
    else if ( d->tool )
    {
        tools::PaintEvent paint;
        static_cast<tools::Event&>(paint) = d->event();
        paint.painter = &painter;
        paint.palette = palette();
        d->tool->paint(paint);
    }

    // Drawn after the scene and the tool, so that the rounded corners cut off both.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().brush(QPalette::Current, QPalette::Window));
    painter.drawPath(d->corner_mask);

    QColor frame;
    graphics::DocumentScene* scene = d->scene();
    const bool recording = scene && scene->document() && scene->document()->record_to_keyframe();
    if ( recording )
    {
        const QColor red(255, 0, 0);
        if ( hasFocus() )
        {
            frame = red;
        }
        else
        {
            QColor mid = palette().color(QPalette::Current, QPalette::Mid);
            // Three parts of the usual colour to one of red: a mid grey of 0.6 becomes 0.7 in red
            // and 0.45 in green and blue.
            frame.setRgbF(mid.redF() * 0.75f + red.redF() * 0.25f,
                          mid.greenF() * 0.75f + red.greenF() * 0.25f,
                          mid.blueF() * 0.75f + red.blueF() * 0.25f,
                          mid.alphaF() * 0.75f + red.alphaF() * 0.25f);
        }
    }
    else
    {
        frame = hasFocus() ? palette().brush(QPalette::Current, QPalette::Highlight).color()
                           : palette().color(QPalette::Current, QPalette::Mid);
    }
    painter.setPen(QPen(frame, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(d->frame_path);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if ( d->resize_fit )
        view_fit();

    const QSize size = viewport()->size();
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 4, 4);
    d->frame_path = frame.toReversed();
    QPainterPath mask;
    // With odd-even filling, the inside of the rounded rect counts twice and stays empty, while
    // the four corners count once and are filled.
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(QRectF(0, 0, size.width(), size.height()));
    mask.addPath(d->frame_path);
    d->corner_mask = mask;

    // The corners' arcs keep within their radius of both sides, and so within a strip narrower
    // than it along each side, antialiasing and all.
    constexpr int strip = 3;
    const int w = size.width(), h = size.height();
    d->frame_strips = QRegion(0, 0, w, strip) + QRegion(0, h - strip, w, strip) +
                      QRegion(0, strip, strip, h - 2 * strip) +
                      QRegion(w - strip, strip, strip, h - 2 * strip);
}

void Canvas::changeEvent(QEvent* event)
{
    QGraphicsView::changeEvent(event);
    if ( event->type() == QEvent::PaletteChange && scene() )
        scene()->setPalette(palette());
}

bool Canvas::event(QEvent* event)
{
    // Focus recolours the frame alone.
    if ( event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut )
        update_part(d->frame_strips);
    return QGraphicsView::event(event);
}

bool Canvas::viewportEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if ( type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd )
        return QGraphicsView::viewportEvent(event);

    auto touch = static_cast<QTouchEvent*>(event);
    const QList<QEventPoint>& points = touch->points();
    // Any other number of fingers is left to the base class.
    if ( points.size() != 2 )
        return QGraphicsView::viewportEvent(event);

    const QEventPoint& a = points[0];
    const QEventPoint& b = points[1];
    // Distance at the press; zero would make the ratio below divide by zero, so such a gesture is
    // accepted without effect.
    const double d0 = QLineF(a.pressPosition(), b.pressPosition()).length();
    if ( d0 > 0 )
    {
        const double d1 = QLineF(a.position(), b.position()).length();
        const QPointF moved =
            ((a.position() - a.pressPosition()) + (b.position() - b.pressPosition())) / 2;
        const double shift = std::hypot(moved.x(), moved.y());
        // The larger change decides between zoom and pan: fingers going from 100 to 150 apart
        // while their middle moves 20 pixels zoom, since 50 > 20.
        if ( std::abs(d1 - d0) > shift )
        {
            const QTransform inverse = transform().inverted();
            const QPointF anchor = (inverse.map(a.position()) + inverse.map(b.position())) / 2;
            const double zoom = d->pinch_zoom * d1 / d0;
            bool released = type == QEvent::TouchEnd;
            for ( const QEventPoint& point : points )
                released = released || point.state() == QEventPoint::Released;
            if ( released )
                d->pinch_zoom = zoom;
            if ( zoom >= min_zoom )
                zoom_view_anchor(zoom / d->zoom_factor, anchor);
        }
        else
        {
            d->resize_fit = false;
            const QPointF delta = ((a.scenePosition() - a.sceneLastPosition()) +
                                   (b.scenePosition() - b.sceneLastPosition())) /
                                  2 / d->zoom_factor;
            QGraphicsView::translate(delta.x(), delta.y());
            d->expand_scene_rect(10);
        }
    }
    event->accept();
    return true;
}

void Canvas::dragEnterEvent(QDragEnterEvent* event)
{
    if ( event->mimeData()->hasFormat(QStringLiteral("application/x.kelvane-asset-uuid")) )
        event->acceptProposedAction();
    else
        event->ignore();
}

void Canvas::dragMoveEvent(QDragMoveEvent* event)
{
    // Needs no format test: moves follow only after dragEnterEvent() has accepted the drag.
    event->acceptProposedAction();
}

void Canvas::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    // The data belongs to the drag, so receivers must read it while the signal is being delivered.
    emit dropped(event->mimeData());
}

} // namespace kelvane::gui

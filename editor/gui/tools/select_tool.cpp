/*
 * Selects and moves shapes on the canvas, and offers a context menu for them. A press chooses a
 * provisional mode, the first move settles whether it becomes a drag or a rubber band, and the
 * release carries out the result and returns to Idle. Moves preview through uncommitted commands
 * computed from values saved at the press; the release commits. The two drag points are shared
 * between modes: view pixels for the band, scene coordinates for moving. Selected shapes without
 * editors of their own are remembered separately and outlined by paint().
 */
#include "select_tool.hpp"

#include <cmath>
#include <limits>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "editor/core/command/animation_commands.hpp"
#include "editor/core/math/math.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/sub_object_property.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/timeline/animated_property_menu.hpp"
#include "editor/gui/timeline/node_menu.hpp"
#include "editor/gui/timeline/node_menu_window.hpp"
#include "registry.hpp"

namespace kelvane::gui::tools {

namespace {

// The smallest possible priority sorts the tool to the front of group 0.
AutoRegister<SelectTool> registration(0, std::numeric_limits<int>::min());

using graphics::DocumentNodeGraphicsItem;
using graphics::DocumentScene;

// Ctrl asks for the Shape mode instead of Group. select_framed() keeps items whose selection mode
// is at least this value, and under_mouse() receives it for clicks.
DocumentNodeGraphicsItem::SelectionMode minimum_mode(Qt::KeyboardModifiers modifiers)
{
    return modifiers & Qt::ControlModifier ? DocumentNodeGraphicsItem::Shape
                                           : DocumentNodeGraphicsItem::Group;
}

// Null when the object is null, has no property of that name, or has one that cannot be animated,
// so callers need a single test.
model::AnimatableBase* animatable(model::Object* object, const char* name)
{
    return object ? dynamic_cast<model::AnimatableBase*>(
                        object->get_property(QString::fromLatin1(name)))
                  : nullptr;
}

// Null for nodes without a "transform" sub-object. Unlike animatable(), it needs a node that is
// not null.
model::Transform* transform_of(model::VisualNode* node)
{
    auto sub = dynamic_cast<model::SubObjectPropertyBase*>(
        node->get_property(QStringLiteral("transform")));
    return sub ? qobject_cast<model::Transform*>(sub->sub_object()) : nullptr;
}

/// The scene area a shape covers, for repainting its outline.
QRectF scene_bounds(model::VisualNode* node)
{
    // One time for both calls, so that the rectangle and the matrix belong to the same frame.
    const model::FrameTime time = node->time();
    return node->transform_matrix(time).mapRect(node->local_bounding_rect(time));
}

/// Runs one of the window's edit slots by name; the window need not offer every one.
bool window_has_slot(SelectionManager* window, const char* slot)
{
    QWidget* widget = window ? window->as_widget() : nullptr;
    // indexOfSlot() compares signatures as text, hence the normalising; a null window simply has
    // no slots.
    return widget && widget->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)) >= 0;
}

void invoke_window_slot(SelectionManager* window, const char* slot)
{
    // invokeMethod() wants the bare name, so the trailing "()" is cut: "cut()" becomes "cut". This
    // works only for slots without parameters, and the window must have passed window_has_slot()
    // first.
    QByteArray name(slot);
    name.chop(2);
    QMetaObject::invokeMethod(window->as_widget(), name.constData());
}

QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::round(p.x())), int(std::round(p.y())));
}

/// How far past its rectangle the band's pen reaches, in view pixels: half the pen and the
/// antialiasing.
constexpr int band_pen_reach = 2;

// The area is in view pixels. Views other than a Canvas are repainted whole, and without a view
// nothing happens.
void update_view(const MouseEvent& event, const QRegion& area)
{
    if ( auto canvas = qobject_cast<Canvas*>(event.view) )
        canvas->update_part(area);
    else if ( event.view )
        event.view->viewport()->update();
}

void update_view(const MouseEvent& event)
{
    if ( event.view )
        event.view->viewport()->update();
}

} // namespace

void SelectTool::DragObjectData::push(model::VisualNode* node, const QPointF& scene_point,
                                      std::vector<DragObjectData>& out)
{
    // Leads from the scene to the coordinates of the node's parent, in which its position is
    // stored; it stays the identity for a node without a parent.
    QTransform transform;
    if ( model::VisualNode* parent = node->docnode_fuzzy_parent() )
        transform = parent->transform_matrix(node->time()).inverted();
    const QPointF start_point = transform.map(scene_point);

    if ( model::AnimatableBase* position = animatable(node, "position") )
        out.push_back({transform, position, position->value().toPointF(), start_point});

    if ( model::Transform* node_transform = transform_of(node) )
    {
        model::AnimatableBase* position = &node_transform->position;
        out.push_back({transform, position, position->value().toPointF(), start_point});
    }
    else if ( auto path = qobject_cast<model::Path*>(node) )
    {
        // A path without a transform is moved by shifting its points, so the whole curve is saved
        // as the start value.
        out.push_back({transform, &path->shape, path->shape.get(), start_point});
    }
}

QString SelectTool::id() const
{
    return QStringLiteral("select");
}

QIcon SelectTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("edit-select"));
}

QString SelectTool::name() const
{
    return QObject::tr("Select");
}

QKeySequence SelectTool::key_sequence() const
{
    return QKeySequence(QObject::tr("F1"), QKeySequence::PortableText);
}

int SelectTool::group() const
{
    return 0;
}

QCursor SelectTool::cursor()
{
    return Qt::ArrowCursor;
}

QWidget* SelectTool::on_create_widget()
{
    return new QWidget();
}

void SelectTool::mouse_press(const MouseEvent& event)
{
    if ( event.press_button != Qt::LeftButton )
        return;
    // mouse_move() reads an empty list as "nothing to drag", so entries of an earlier gesture must
    // not survive into this one.
    drag_data.clear();
    const Qt::KeyboardModifiers modifiers = event.event->modifiers();

    // Alt is tested before looking under the mouse, so a lasso can start on top of a shape or
    // handle.
    if ( modifiers & Qt::AltModifier )
    {
        drag_mode = Lasso;
        lasso_path = QPainterPath();
        lasso_path.moveTo(event.pos);
        return;
    }

    drag_mode = Pressed;
    // View pixels, as the rubber band needs them; p1 is replaced by the scene position below once
    // a node is hit.
    p1 = event.event->position();
    p2 = p1;
    const UnderMouse under = under_mouse(event, true, minimum_mode(modifiers));
    // Handles win over nodes. The mode makes later moves and the release go to the scene too, so
    // the handle sees the entire gesture.
    if ( under.handle )
    {
        drag_mode = ForwardToScene;
        event.forward_to_scene();
        return;
    }
    if ( under.nodes.empty() )
        return;

    replace_selection = nullptr;
    p1 = event.pos;
    // One selected node anywhere under the mouse is enough to drag the whole selection, even when
    // an unselected node lies above it.
    for ( DocumentNodeGraphicsItem* item : under.nodes )
    {
        model::VisualNode* node = item->node();
        if ( node &&
             (event.scene->is_selected(node) || event.scene->is_descendant_of_selection(node)) )
        {
            for ( model::VisualNode* selected : event.scene->cleaned_selection() )
                DragObjectData::push(selected, event.pos, drag_data);
            return;
        }
    }
    // Nothing selected was hit, so the frontmost node is prepared for dragging. The selection
    // itself changes only when the mouse moves; a plain click is settled in mouse_release().
    replace_selection = under.nodes.front()->node();
    if ( replace_selection )
        DragObjectData::push(replace_selection, event.pos, drag_data);
}

void SelectTool::mouse_move(const MouseEvent& event)
{
    if ( event.press_button != Qt::LeftButton )
        return;

    // The first move decides the gesture: with saved drag entries it moves them, without it opens
    // a rubber band. No minimum distance is required.
    if ( drag_mode == Pressed )
    {
        if ( drag_data.empty() )
        {
            drag_mode = RubberBand;
        }
        else
        {
            if ( replace_selection )
                event.scene->user_select({replace_selection.data()}, DocumentScene::Replace);
            replace_selection = nullptr;
            drag_mode = Moving;
        }
    }

    // The band repaints only where it was and is; what the scene does with a forwarded event
    // or a drag may show anywhere (the outlines of selected shapes beside it).
    switch ( drag_mode )
    {
        case RubberBand:
        {
            // Taken before p2 changes, so that the repaint covers the old band as well as the new
            // one.
            const QRect before = band_pixels();
            p2 = event.event->position();
            update_view(event, QRegion(before) + band_pixels());
            break;
        }
        case ForwardToScene:
            event.forward_to_scene();
            update_view(event);
            break;
        case Lasso:
            // Its antialiased outline drawn in pieces would come out a shade apart.
            lasso_path.lineTo(event.pos);
            update_view(event);
            break;
        case Moving:
            // Not committed yet; the release repeats the step with commit set.
            do_drag(event.pos, event.event->modifiers(), false);
            update_view(event);
            break;
        default:
            break;
    }
}

QRect SelectTool::band_pixels() const
{
    // Rounds outwards before adding the pen. Corners (10.4, 20.6) and (5.2, 8) give the rectangle
    // at (5, 8) of 6 by 13, then the one at (3, 6) of 10 by 17.
    return QRectF(p1, p2).normalized().toAlignedRect().adjusted(
        -band_pen_reach, -band_pen_reach, band_pen_reach, band_pen_reach);
}


void SelectTool::do_drag(QPointF point, Qt::KeyboardModifiers modifiers, bool commit)
{
    // Entries whose property went away with its node are dropped rather than written.
    std::erase_if(drag_data, [](const DragObjectData& data) { return !data.property; });
    if ( drag_data.empty() )
        return;
    // Kept as given, before the Ctrl constraint, so that pressing or releasing Ctrl can redo the
    // drag from the true mouse position.
    p2 = point;

    if ( modifiers & Qt::ControlModifier )
    {
        // Projects the point onto the horizontal and vertical lines through p1 and takes the
        // nearer projection. From p1 (0, 0), the point (30, 10) is 10 away from (30, 0) and 30
        // away from (0, 10), so it becomes (30, 0). A tie goes to the horizontal.
        const QPointF horizontal = math::line_closest_point(p1, p1 + QPointF(1, 0), point);
        const QPointF vertical = math::line_closest_point(p1, p1 + QPointF(0, 1), point);
        const QPointF to_h = horizontal - point;
        const QPointF to_v = vertical - point;
        point = QPointF::dotProduct(to_v, to_v) < QPointF::dotProduct(to_h, to_h) ? vertical
                                                                                  : horizontal;
    }

    // One command carries all entries, so that the selection moves as a unit.
    auto command = new command::SetMultipleAnimated(QObject::tr("Drag"), commit);
    for ( const DragObjectData& data : drag_data )
    {
        // Measured in the parent's coordinates. Under a parent scaled by 2, dragging from scene x
        // 100 to 120 maps to 50 and 60, an offset of 10. Adding it to the saved start value rather
        // than the current one keeps repeated previews from accumulating.
        const QPointF offset = data.transform.map(point) - data.start_point;
        if ( auto start = std::get_if<QPointF>(&data.start_value) )
        {
            command->push_property(data.property, *start + offset);
        }
        else
        {
            // A copy, since the next step needs the start curve unchanged.
            math::bezier::Bezier moved = std::get<math::bezier::Bezier>(data.start_value);
            for ( math::bezier::Point& p : moved )
            {
                // Tangents are stored as positions, not relative to the point, so all three must
                // shift together or the curve would change shape.
                p.pos += offset;
                p.tan_in += offset;
                p.tan_out += offset;
            }
            command->push_property(data.property, QVariant::fromValue(moved));
        }
    }
    // The front entry exists and its property is alive, thanks to the pruning and the empty check
    // above.
    model::Document* document = drag_data.front().property->object()->document();
    document->push_command(command);
}

void SelectTool::select_framed(const MouseEvent& event,
                               const std::vector<DocumentNodeGraphicsItem*>& items)
{
    const Qt::KeyboardModifiers modifiers = event.event->modifiers();
    const auto mode = minimum_mode(modifiers);
    std::vector<model::VisualNode*> nodes;
    for ( DocumentNodeGraphicsItem* item : items )
    {
        // Items the scene keeps out of selection (fills and strokes) stay out, as for clicks.
        model::VisualNode* node = item->node();
        if ( node && (item->flags() & QGraphicsItem::ItemIsSelectable) &&
             node->docnode_selectable() && item->selection_mode() >= mode )
            nodes.push_back(node);
    }
    // Shift adds to the selection here, whereas for a single click it toggles.
    event.scene->user_select(nodes, modifiers & Qt::ShiftModifier ? DocumentScene::Append
                                                                  : DocumentScene::Replace);
}

void SelectTool::mouse_release(const MouseEvent& event)
{
    if ( event.event->button() == Qt::LeftButton )
    {
        const Qt::KeyboardModifiers modifiers = event.event->modifiers();
        switch ( drag_mode )
        {
            case Pressed:
            {
                // Still Pressed means that no move arrived, so this is a click. The node is looked
                // up afresh with the modifiers held at the release, and a click on nothing passes
                // an empty list.
                replace_selection = nullptr;
                const UnderMouse under = under_mouse(event, true, minimum_mode(modifiers));
                std::vector<model::VisualNode*> nodes;
                if ( !under.nodes.empty() && under.nodes.front()->node() )
                    nodes.push_back(under.nodes.front()->node());
                event.scene->user_select(nodes, modifiers & Qt::ShiftModifier
                                                    ? DocumentScene::Toggle
                                                    : DocumentScene::Replace);
                break;
            }
            case RubberBand:
            {
                // The band goes where it was last drawn; the selection repaints what it changes.
                update_view(event, band_pixels());
                p2 = event.event->position();
                if ( event.view )
                {
                    // mapToScene() takes whole pixels and returns a polygon, which also fits a
                    // rotated view. The band selects only items it contains entirely, while
                    // touching an item is enough for the lasso.
                    const QRect frame = QRect(rounded(p1), rounded(p2)).normalized();
                    const QPolygonF polygon = event.view->mapToScene(frame);
                    select_framed(event,
                                  event.scene->nodes(polygon, event.view->viewportTransform(),
                                                     Qt::ContainsItemShape));
                }
                break;
            }
            case ForwardToScene:
                event.forward_to_scene();
                break;
            case Lasso:
                lasso_path.lineTo(event.pos);
                lasso_path.closeSubpath();
                if ( event.view )
                {
                    select_framed(event,
                                  event.scene->nodes(lasso_path, event.view->viewportTransform(),
                                                     Qt::IntersectsItemShape));
                    // This only schedules a repaint, so paint() runs after the mode is back to
                    // Idle and leaves the lasso out.
                    update_view(event);
                }
                lasso_path = QPainterPath();
                break;
            case Moving:
                // Uses the release position and modifiers, so the committed values match where the
                // mouse was let go.
                do_drag(event.pos, modifiers, true);
                break;
            case Idle:
                break;
        }
        // Comes last because the cases above still need the mode and the saved drag entries.
        finish_gesture();
    }
    else if ( event.press_button == Qt::RightButton || event.event->button() == Qt::RightButton )
    {
        context_menu(event);
    }
}

void SelectTool::finish_gesture()
{
    drag_data.clear();
    replace_selection = nullptr;
    drag_mode = Idle;
}

void SelectTool::mouse_double_click(const MouseEvent& event)
{
    edit_clicked(event);
}

void SelectTool::context_menu(const MouseEvent& event)
{
    SelectionManager* window = event.window;
    if ( !window )
        return;

    // Lives on the stack: exec() at the end blocks until the menu closes, and submenus created
    // with it as parent are destroyed along with it.
    QMenu menu;
    QUndoGroup* undo = window->undo_group;
    QAction* undo_action =
        menu.addAction(QIcon::fromTheme("edit-undo"), QObject::tr("Undo %1").arg(undo->undoText()),
                       undo, &QUndoGroup::undo);
    undo_action->setEnabled(undo->canUndo());
    QAction* redo_action =
        menu.addAction(QIcon::fromTheme("edit-redo"), QObject::tr("Redo %1").arg(undo->redoText()),
                       undo, &QUndoGroup::redo);
    redo_action->setEnabled(undo->canRedo());
    menu.addSeparator();

    // The window's own slots when it has them; the shared operations otherwise.
    auto edit_action = [&](const char* icon, const QString& text, const char* slot,
                           std::function<void()> fallback) {
        // A slot of the window takes precedence over the fallback. With neither, the entry stays
        // visible but disabled, as "Group Shapes" does in a window without group_shapes().
        QAction* action = menu.addAction(QIcon::fromTheme(icon), text);
        if ( window_has_slot(window, slot) )
            QObject::connect(action, &QAction::triggered, action,
                             [window, slot] { invoke_window_slot(window, slot); });
        else if ( fallback )
            QObject::connect(action, &QAction::triggered, action, fallback);
        else
            action->setEnabled(false);
    };
    edit_action("edit-cut", QObject::tr("Cut"), "cut()", [window] { window->cut(); });
    edit_action("edit-copy", QObject::tr("Copy"), "copy()", [window] { window->copy(); });
    edit_action("edit-paste", QObject::tr("Paste"), "paste()", [window] { window->paste(); });
    menu.addSeparator();
    edit_action("edit-delete-remove", QObject::tr("Delete"), "delete_selected()",
                [window] { window->delete_selected(); });
    menu.addSeparator();
    edit_action("object-group", QObject::tr("Group Shapes"), "group_shapes()", {});
    edit_action("object-ungroup", QObject::tr("Ungroup Shapes"), "ungroup_shapes()", {});
    menu.addSeparator();
    edit_action("selection-move-to-layer-above", QObject::tr("Move to..."), "move_to()", {});
    menu.addSeparator();

    // Asks with mode None rather than minimum_mode(), so Ctrl makes no difference to what the menu
    // lists.
    const UnderMouse under = under_mouse(event, true, DocumentNodeGraphicsItem::None);
    if ( auto node_window = dynamic_cast<NodeMenuWindow*>(window) )
    {
        // Records whether the current shape was met under the mouse; if not, it gets a menu of its
        // own after the loop, without appearing twice.
        bool current_listed = false;
        model::ShapeElement* current = window->current_shape();
        for ( DocumentNodeGraphicsItem* item : under.nodes )
        {
            model::VisualNode* node = item->node();
            if ( !node )
                continue;
            if ( node == current )
                current_listed = true;
            auto node_menu = new NodeMenu(node, node_window, &menu);
            // A node menu with at most one action is not worth a submenu and is deleted at once
            // instead of waiting for its parent.
            if ( node_menu->actions().size() > 1 )
                menu.addMenu(node_menu);
            else
                delete node_menu;
        }
        if ( current && !current_listed )
            menu.addMenu(new NodeMenu(current, node_window, &menu));
    }

    if ( under.handle )
    {
        // The heading is added with the first usable property, so a handle without one leaves no
        // empty section.
        bool section = false;
        for ( const QVariant& entry : under.handle->data(3).toList() )
        {
            auto property = entry.value<model::AnimatableBase*>();
            if ( !property )
                continue;
            if ( !section )
            {
                menu.addSection(QObject::tr("Properties"));
                section = true;
            }
            auto property_menu = new AnimatedPropertyMenu(&menu);
            property_menu->set_controller(window);
            property_menu->set_property(property);
            menu.addMenu(property_menu);
        }
    }

    menu.exec(QCursor::pos());
}

void SelectTool::key_press(const KeyEvent& event)
{
    // Applies or lifts the axis constraint at once, without waiting for a mouse move. The event's
    // modifiers already reflect the key just pressed.
    if ( drag_mode == Moving && event.event->key() == Qt::Key_Control )
        do_drag(p2, event.event->modifiers(), false);
}

void SelectTool::key_release(const KeyEvent& event)
{
    if ( drag_mode == Moving )
    {
        // Likewise, the modifiers no longer contain Ctrl here, so the drag returns to the
        // unconstrained position kept in p2.
        if ( event.event->key() == Qt::Key_Control )
            do_drag(p2, event.event->modifiers(), false);
    }
    else if ( drag_mode == Idle && event.event->key() == Qt::Key_Backspace && event.window )
    {
        // Reached only while Idle, so shapes cannot be deleted by this key in the middle of a
        // gesture.
        event.window->delete_selected();
        event.event->accept();
    }
}

void SelectTool::enable_event(const Event&)
{
    selected_shapes.clear();
}

void SelectTool::disable_event(const Event&)
{
    selected_shapes.clear();
}

void SelectTool::close_document_event(const Event&)
{
    // Drops saved properties of the closing document; do_drag() returns early on an empty list.
    drag_data.clear();
    selected_shapes.clear();
    replace_selection = nullptr;
}

void SelectTool::on_selected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    // Nodes with a transform or position, and compositions, get editors from the scene. Only the
    // remaining shapes are outlined by paint(), so the order of the two tests matters.
    if ( node->has(QStringLiteral("transform")) || node->has(QStringLiteral("position")) ||
         qobject_cast<model::Composition*>(node) )
    {
        scene->show_editors(node);
    }
    else if ( qobject_cast<model::Shape*>(node) )
    {
        selected_shapes.emplace_back(node);
        scene->update(scene_bounds(node));
    }
}

void SelectTool::on_deselected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    Tool::on_deselected(scene, node);
    if ( qobject_cast<model::Shape*>(node) )
    {
        // Does nothing for shapes that were given editors instead, as they were not added to the
        // list.
        std::erase_if(selected_shapes,
                      [node](const QPointer<model::VisualNode>& shape) { return shape == node; });
        scene->update(scene_bounds(node));
    }
}

void SelectTool::paint(const PaintEvent& event)
{
    QPainter* painter = event.painter;
    if ( !painter || !event.view )
        return;
    const QColor highlight = event.palette.color(QPalette::Highlight);
    const QTransform view_transform = event.view->viewportTransform();

    // A shape may be destroyed without being deselected first; its pointer then reads null and is
    // dropped here.
    std::erase_if(selected_shapes, [](const QPointer<model::VisualNode>& shape) { return !shape; });
    if ( !selected_shapes.empty() )
    {
        painter->setPen(QPen(highlight, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        for ( const QPointer<model::VisualNode>& node : selected_shapes )
        {
            auto shape = qobject_cast<model::Shape*>(node.data());
            if ( !shape )
                continue;
            const model::FrameTime time = shape->time();
            QPainterPath path;
            shape->to_bezier(time).add_to_painter_path(path);
            // The left matrix applies first: shape to scene, then scene to view. Mapping the path
            // instead of the painter keeps the pen one pixel wide at any zoom.
            painter->drawPath((shape->transform_matrix(time) * view_transform).map(path));
        }
    }

    if ( drag_mode == Lasso )
    {
        painter->save();
        // The lasso is recorded in scene coordinates, so the painter takes the view transform, and
        // the cosmetic pen keeps its width despite the zoom. The save and restore keep that
        // transform from reaching later drawing.
        painter->setTransform(view_transform);
        painter->setBrush(Qt::transparent);
        QPen pen(highlight, 2.0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawPath(lasso_path);
        painter->restore();
    }
    else if ( drag_mode == RubberBand )
    {
        QPen pen(highlight, 1.0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        QColor fill = highlight;
        fill.setAlpha(128);
        painter->setBrush(fill);
        // The band's corners are already view pixels, so no transform is set for it.
        painter->drawRect(QRectF(p1, p2));
    }
}

} // namespace kelvane::gui::tools

/*
 * Holds what the canvas tools share: passing mouse events on to the scene, building each tool's
 * action, button and panel on demand, and finding what lies under the mouse. Hit testing first
 * collects scene items through the view's transform, then sorts them into document nodes and
 * editor handles; the double-click style editing at the end builds on that to select a node and
 * switch tools. Two function pointers, set from outside, connect this code to the tool registry
 * and to the window's kind of button.
 */
#include "tool.hpp"

#include <cmath>
#include <optional>

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QToolButton>

#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "document_scene.hpp"
#include "move_handle.hpp"
#include "selection_manager.hpp"

namespace kelvane::gui::tools {

namespace {

// Both pointers start from a constant, so they are null before any static constructor runs, and a
// value set during static initialisation is not overwritten later.
Tool* (*tool_lookup)(const QString& id) = nullptr;
QToolButton* (*button_maker)() = nullptr;

std::optional<QEvent::Type> scene_type(QEvent::Type type)
{
    switch ( type )
    {
        case QEvent::MouseButtonPress:
            return QEvent::GraphicsSceneMousePress;
        case QEvent::MouseButtonRelease:
            return QEvent::GraphicsSceneMouseRelease;
        case QEvent::MouseButtonDblClick:
            return QEvent::GraphicsSceneMouseDoubleClick;
        case QEvent::MouseMove:
            return QEvent::GraphicsSceneMouseMove;
        default:
            return std::nullopt;
    }
}

// Rounds to the nearest pixel, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11, where
// a plain cast would give 10 and -10.
QPoint rounded(const QPointF& p)
{
    return QPoint(int(std::round(p.x())), int(std::round(p.y())));
}

/// Items at the event's scene position, topmost first, hit through the canvas's viewport
/// transform so that items ignoring transformations (handles) are hit where they are drawn.
QList<QGraphicsItem*> items_at(const MouseEvent& event)
{
    if ( !event.scene )
        return {};
    // Without a view the identity is used, so items that ignore transformations are hit as if the
    // scene were shown unscaled.
    const QTransform device = event.view ? event.view->viewportTransform() : QTransform();
    return event.scene->items(event.pos, Qt::IntersectsItemShape, Qt::DescendingOrder, device);
}

// Items with neither flag are skipped in hit tests, so purely decorative ones do not hide what
// lies below them.
bool takes_part(const QGraphicsItem* item)
{
    return item->flags() & (QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable);
}

} // namespace

void MouseEvent::forward_to_scene() const
{
    if ( !event || !scene || !view )
        return;
    const std::optional<QEvent::Type> type = scene_type(event->type());
    if ( !type )
        return;

    // The event can live on the stack because sendEvent delivers it before returning.
    QGraphicsSceneMouseEvent mouse(*type);
    mouse.setWidget(view->viewport());
    if ( press_button != Qt::NoButton )
    {
        mouse.setButtonDownPos(press_button, press_scene_pos);
        mouse.setButtonDownScenePos(press_button, press_scene_pos);
        mouse.setButtonDownScreenPos(press_button, press_screen_pos);
    }
    // The receiver is the scene itself, so the local and the scene position are the same here.
    mouse.setPos(pos);
    mouse.setScenePos(pos);
    mouse.setScreenPos(rounded(event->globalPosition()));
    mouse.setLastPos(last_pos);
    mouse.setLastScenePos(last_pos);
    mouse.setLastScreenPos(last_screen_pos);
    mouse.setButtons(event->buttons());
    mouse.setButton(event->button());
    mouse.setModifiers(event->modifiers());
    mouse.setSource(event->source());
    mouse.setFlags(event->flags());
    // Qt events start out accepted. Clearing the flag first means that the value copied back below
    // reports whether something in the scene took the event.
    mouse.setAccepted(false);
    QCoreApplication::sendEvent(scene, &mouse);
    event->setAccepted(mouse.isAccepted());
}

Tool::Tool() = default;

Tool::~Tool() = default;

QString Tool::tooltip() const
{
    return name();
}

void Tool::key_release(const KeyEvent&) {}

void Tool::close_document_event(const Event&) {}

void Tool::shape_style_change_event(const Event&) {}

void Tool::on_selected(graphics::DocumentScene*, model::VisualNode*) {}

void Tool::on_deselected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    if ( scene )
        scene->hide_editors(node, true, true);
}

void Tool::initialize(const Event&) {}

void Tool::on_translate() {}

// The action is held by a guarded pointer, so one deleted elsewhere is made anew on the next call.
// Text, tooltip and shortcut are not set here; they come from retranslate, which must run after
// the action exists.
QAction* Tool::get_action()
{
    if ( !action )
    {
        action = new QAction();
        action->setCheckable(true);
        action->setIcon(icon());
        action->setData(QVariant::fromValue(this));
    }
    return action;
}

QWidget* Tool::get_button()
{
    if ( !button )
    {
        QAction* tool_action = get_action();
        // The maker is consulted only when a button is built, so it has to be set before the first
        // call to take effect.
        button = button_maker ? button_maker() : new QToolButton();
        button->setIcon(icon());
        button->setCheckable(true);
        // The connection below carries only later changes, so the present state has to be copied
        // once.
        button->setChecked(tool_action->isChecked());
        button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        connect(tool_action, &QAction::toggled, button, &QAbstractButton::setChecked);
        // This does not feed back into itself: clicked is emitted for a click and not for
        // setChecked.
        connect(button, &QAbstractButton::clicked, tool_action, &QAction::trigger);
    }
    return button;
}

QWidget* Tool::get_settings_widget()
{
    if ( !settings_widget )
        settings_widget = on_create_widget();
    return settings_widget;
}

void Tool::retranslate()
{
    if ( action )
    {
        action->setText(name());
        action->setToolTip(tooltip());
        action->setShortcut(key_sequence());
    }
    // Only what has already been made is updated, so this does not create an action or button as a
    // side effect.
    if ( button )
    {
        button->setText(name());
        button->setToolTip(QObject::tr("%1 (%2)").arg(
            name(), key_sequence().toString(QKeySequence::PortableText)));
    }
    on_translate();
}

Tool* Tool::find_tool(const QString& id)
{
    // Null means either that no lookup is set or that the lookup found nothing.
    return tool_lookup ? tool_lookup(id) : nullptr;
}

void Tool::set_tool_lookup(Tool* (*lookup)(const QString& id))
{
    tool_lookup = lookup;
}

void Tool::set_button_maker(QToolButton* (*make)())
{
    button_maker = make;
}

UnderMouse Tool::under_mouse(const MouseEvent& event, bool only_selectable,
                             graphics::DocumentNodeGraphicsItem::SelectionMode mode) const
{
    UnderMouse found;
    for ( QGraphicsItem* item : items_at(event) )
    {
        if ( !takes_part(item) )
            continue;
        // An item that belongs to a node never reaches the handle branch, even if the filter below
        // drops it.
        if ( model::VisualNode* node = event.scene->item_to_node(item) )
        {
            auto node_item =
                qobject_cast<graphics::DocumentNodeGraphicsItem*>(item->toGraphicsObject());
            if ( node_item && (!only_selectable || (node->docnode_selectable() &&
                                                    node_item->selection_mode() >= mode)) )
                found.nodes.push_back(node_item);
        }
        else if ( !found.handle && item->data(1).toInt() != 0 )
        {
            found.handle = dynamic_cast<graphics::MoveHandle*>(item);
        }
    }
    return found;
}

// Looks for a handle alone and stops at the topmost marked item, whether or not the cast succeeds;
// unlike under_mouse, it does not ask first whether the item belongs to a node.
graphics::MoveHandle* Tool::handle_under_mouse(const MouseEvent& event) const
{
    for ( QGraphicsItem* item : items_at(event) )
        if ( takes_part(item) && item->data(1).toInt() != 0 )
            return dynamic_cast<graphics::MoveHandle*>(item);
    return nullptr;
}

void Tool::edit_clicked(const MouseEvent& event)
{
    const bool ctrl = event.event && (event.event->modifiers() & Qt::ControlModifier);
    const auto mode = ctrl ? graphics::DocumentNodeGraphicsItem::Shape
                           : graphics::DocumentNodeGraphicsItem::Group;
    const UnderMouse under = under_mouse(event, true, mode);
    // Taking the front of an empty list would be undefined, so a click on nothing leaves the
    // selection and the tool as they are.
    if ( under.nodes.empty() || !event.scene )
        return;

    model::VisualNode* node = under.nodes.front()->node();
    if ( !node )
        return;
    if ( auto layer = qobject_cast<model::PreCompLayer*>(node) )
    {
        // The return lies outside this condition, so a layer without a composition, or an event
        // without a window, ends here too and the layer is not selected.
        if ( layer->composition.get() && event.window )
            event.window->set_current_composition(layer->composition.get());
        return;
    }

    event.scene->user_select({node}, graphics::DocumentScene::Replace);
    // Without a window the node is still selected, but no tool is switched.
    if ( event.window )
    {
        const bool text = qobject_cast<model::TextShape*>(node);
        event.window->switch_tool(
            find_tool(text ? QStringLiteral("text") : QStringLiteral("edit")));
    }
}

} // namespace kelvane::gui::tools

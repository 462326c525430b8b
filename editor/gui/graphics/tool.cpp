#include "tool.hpp"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMouseEvent>

#include "document_scene.hpp"

namespace kelvane::gui::tools {

namespace {

QEvent::Type scene_type(QEvent::Type type)
{
    switch ( type )
    {
        case QEvent::MouseButtonPress: return QEvent::GraphicsSceneMousePress;
        case QEvent::MouseButtonRelease: return QEvent::GraphicsSceneMouseRelease;
        case QEvent::MouseButtonDblClick: return QEvent::GraphicsSceneMouseDoubleClick;
        default: return QEvent::GraphicsSceneMouseMove;
    }
}

} // namespace

void MouseEvent::forward_to_scene() const
{
    if ( !event || !scene || !view )
        return;

    QGraphicsSceneMouseEvent mouse(scene_type(event->type()));
    mouse.setWidget(view->viewport());
    const QPoint press_local = view->mapFromScene(press_scene_pos);
    for ( Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton} )
    {
        if ( event->buttons() & button || event->button() == button )
        {
            mouse.setButtonDownPos(button, press_scene_pos);
            mouse.setButtonDownScenePos(button, press_scene_pos);
            mouse.setButtonDownScreenPos(button, view->viewport()->mapToGlobal(press_local));
        }
    }
    mouse.setPos(pos);
    mouse.setScenePos(pos);
    mouse.setScreenPos(event->globalPosition().toPoint());
    mouse.setLastPos(last_pos);
    mouse.setLastScenePos(last_pos);
    mouse.setLastScreenPos(last_screen_pos);
    mouse.setButtons(event->buttons());
    mouse.setButton(event->button());
    mouse.setModifiers(event->modifiers());
    mouse.setSource(event->source());
    mouse.setFlags(event->flags());
    mouse.setAccepted(false);
    QCoreApplication::sendEvent(scene, &mouse);
    event->setAccepted(mouse.isAccepted());
}

void Tool::key_release(const KeyEvent&)
{
}

void Tool::on_selected(graphics::DocumentScene*, model::VisualNode*)
{
}

void Tool::on_deselected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    if ( scene )
        scene->hide_editors(node, true, true);
}

} // namespace kelvane::gui::tools

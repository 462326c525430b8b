/*
 * Turns the calls made on the active tool into lines of one shared list, so that a test can
 * compare a whole sequence in order. Press, move and release are written down first and then
 * handed to the scene while forward is set, so a line stands ahead of whatever the scene does in
 * answer. Double clicks and keys are only written down. Paints go to a counter instead, so that
 * repaints do not disturb the list.
 */
#include "recording_tool.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/core/model/visual_node.hpp"
#include "editor/gui/graphics/document_scene.hpp"

namespace kelvane::gui::graphics::test {

namespace {

// Each chained arg fills the lowest marker left, so the word passed in must hold no percent marker
// of its own. A left press at (10, 20) gives "press 1 10,20"; coordinates keep the default six
// significant digits of QString::arg.
QString describe(const char* what, const tools::MouseEvent& event)
{
    return QStringLiteral("%1 %2 %3,%4")
        .arg(QLatin1String(what))
        .arg(int(event.event->button()))
        .arg(event.pos.x())
        .arg(event.pos.y());
}

} // namespace

void RecordingTool::mouse_press(const tools::MouseEvent& event)
{
    calls << describe("press", event);
    if ( forward )
        event.forward_to_scene();
}

void RecordingTool::mouse_move(const tools::MouseEvent& event)
{
    if ( record_moves )
        calls << describe("move", event);
    if ( forward )
        event.forward_to_scene();
}

void RecordingTool::mouse_release(const tools::MouseEvent& event)
{
    calls << describe("release", event);
    if ( forward )
        event.forward_to_scene();
}

void RecordingTool::mouse_double_click(const tools::MouseEvent& event)
{
    calls << describe("double", event);
}

void RecordingTool::paint(const tools::PaintEvent&)
{
    paints++;
}

void RecordingTool::key_press(const tools::KeyEvent& event)
{
    calls << QStringLiteral("key %1").arg(event.event->key());
}

void RecordingTool::key_release(const tools::KeyEvent& event)
{
    calls << QStringLiteral("key up %1").arg(event.event->key());
}

QCursor RecordingTool::cursor()
{
    return Qt::CrossCursor;
}

void RecordingTool::enable_event(const tools::Event&)
{
    calls << QStringLiteral("enable");
}

void RecordingTool::disable_event(const tools::Event&)
{
    calls << QStringLiteral("disable");
}

void RecordingTool::on_selected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    calls << QStringLiteral("selected ") + node->name.get();
    if ( show_editors )
        scene->show_editors(node);
}

void RecordingTool::on_deselected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    calls << QStringLiteral("deselected ") + node->name.get();
    tools::Tool::on_deselected(scene, node);
}

} // namespace kelvane::gui::graphics::test

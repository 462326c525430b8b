#pragma once

#include "tool_canvas_fixture.hpp"

namespace kelvane::gui::tools::test {

/**
 * The tool canvas with a tool of class T of its own (not the registry's, so no state is
 * carried from one test to the next) active, and the scene active so its items take focus.
 */
template <class T>
class ToolFixture : public ToolCanvasFixture
{
protected:
    ToolFixture()
    {
        QEvent window_active(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &window_active);
        tool.initialize(event());
        activate(&tool);
    }

    ~ToolFixture() override
    {
        canvas.set_active_tool(nullptr);
        scene.set_active_tool(nullptr);
    }

    Event event() { return {&canvas, &scene, &manager}; }

    void click(const QPointF& scene_point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        graphics::test::mouse_press(&canvas, at(scene_point), Qt::LeftButton, modifiers);
        graphics::test::mouse_release(&canvas, at(scene_point), Qt::LeftButton, modifiers);
    }

    void hover(const QPointF& scene_point)
    {
        graphics::test::mouse_move(&canvas, at(scene_point), Qt::NoButton);
    }

    int steps() const { return doc->undo_stack().count(); }

    T tool;
};

} // namespace kelvane::gui::tools::test

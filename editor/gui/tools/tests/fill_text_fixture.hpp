#pragma once

#include <QApplication>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/graphics/tool.hpp"

namespace kelvane::gui::tools::test {

using graphics::test::view_point;

/// A real canvas at zoom 1 over the scene of a test document, with one tool of class T active.
template <class T>
class ToolFixture : public testing::Test
{
protected:
    ToolFixture()
    {
        doc = manager.document();
        comp = manager.composition;
        comp->width.set(400);
        comp->height.set(400);
        scene.set_document(doc);
        scene.set_composition(comp);
        canvas.setScene(&scene);
        canvas.set_tool_target(&manager);
        canvas.resize(600, 600);
        canvas.show();
        canvas.set_zoom_anchor(1, QPointF(0, 0));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &activate);
        tool.initialize(event());
        scene.set_active_tool(&tool);
        canvas.set_active_tool(&tool);
    }

    ~ToolFixture() override
    {
        canvas.set_active_tool(nullptr);
        scene.set_active_tool(nullptr);
    }

    Event event() { return {&canvas, &scene, &manager}; }

    QPoint at(const QPointF& scene_point) const { return view_point(&canvas, scene_point); }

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

    QString last_undo_text() const
    {
        QUndoStack& stack = doc->undo_stack();
        return stack.index() > 0 ? stack.text(stack.index() - 1) : QString();
    }

    graphics::test::TestSelectionManager manager;
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    graphics::DocumentScene scene;
    Canvas canvas;
    T tool;
};

} // namespace kelvane::gui::tools::test

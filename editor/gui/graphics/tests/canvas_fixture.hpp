#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "support/recording_tool.hpp"
#include "editor/gui/graphics/tests/support/canvas_setup.hpp"
#include "support/test_selection_manager.hpp"
#include "support/view_input.hpp"

namespace kelvane::gui::graphics::test {

/**
 * A real canvas at zoom 1 over a scene of the test document, with a tool that forwards the
 * mouse to the scene's handles and shows the editors of selected nodes.
 */
class CanvasFixture : public testing::Test
{
protected:
    CanvasFixture()
    {
        doc = manager.document();
        comp = manager.composition;
        comp->width.set(400);
        comp->height.set(400);
        show_canvas_over(canvas, scene, manager, tool, QSize(600, 600));
        tool.record_moves = false;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&scene, &activate);
    }

    template <class T>
    T* add(std::unique_ptr<T> element)
    {
        T* raw = element.get();
        comp->shapes.insert(std::move(element), -1);
        return raw;
    }

    /// The editor item of a given class shown for a selected node.
    template <class T>
    T* editor_of(model::VisualNode* node)
    {
        scene.user_select({node}, DocumentScene::Replace);
        QGraphicsItem* root = scene.get_editor(node);
        if ( !root )
            return nullptr;
        for ( QGraphicsItem* child : root->childItems() )
            if ( auto found = dynamic_cast<T*>(child) )
                return found;
        return nullptr;
    }

    /// Drags a handle in two steps so its centre ends at a point of its parent's coordinates.
    void drag(MoveHandle* handle, const QPointF& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF target = handle->parentItem()->mapToScene(to);
        const QPoint from = view_point(&canvas, handle->scenePos());
        const QPoint end = view_point(&canvas, target);
        mouse_drag(&canvas, {from, (from + end) / 2, end}, Qt::LeftButton, modifiers);
    }

    QString last_undo_text() const
    {
        QUndoStack& stack = doc->undo_stack();
        return stack.index() > 0 ? stack.text(stack.index() - 1) : QString();
    }

    TestSelectionManager manager;
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    DocumentScene scene;
    RecordingTool tool;
    Canvas canvas;
};

} // namespace kelvane::gui::graphics::test

#pragma once

#include <QPointF>
#include <QSize>

#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/tool.hpp"
#include "support/test_selection_manager.hpp"

namespace kelvane::gui::graphics::test {

/// Shows a canvas of the given size at zoom 1 over a scene of the manager's composition, with
/// the tool active on both, as the window sets them up.
inline void show_canvas_over(Canvas& canvas, DocumentScene& scene, TestSelectionManager& manager,
                             tools::Tool& tool, const QSize& size)
{
    scene.set_document(manager.document());
    scene.set_composition(manager.composition);
    scene.set_active_tool(&tool);
    canvas.setScene(&scene);
    canvas.set_tool_target(&manager);
    canvas.set_active_tool(&tool);
    canvas.resize(size);
    canvas.show();
    canvas.set_zoom_anchor(1, QPointF(0, 0));
}

} // namespace kelvane::gui::graphics::test

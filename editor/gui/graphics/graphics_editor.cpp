/*
 * Keeps the item's transform equal to the node's matrix, set once at construction for the node's
 * current time and updated by signal from then on.
 */
#include "graphics_editor.hpp"

#include "editor/core/model/visual_node.hpp"

namespace kelvane::gui::graphics {

GraphicsEditor::GraphicsEditor(model::VisualNode* node) : node_(node)
{
    connect(node, &model::VisualNode::transform_matrix_changed, this,
            &GraphicsEditor::set_transform_matrix);
    set_transform_matrix(node->transform_matrix(node->time()));
}

void GraphicsEditor::set_transform_matrix(const QTransform& t)
{
    setTransform(t);
}

} // namespace kelvane::gui::graphics

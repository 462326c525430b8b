#pragma once

#include "editor/core/model/shapes/shape_element.hpp"

class QWidget;

namespace kelvane::gui {
namespace item_models {
class DocumentNodeModel;
} // namespace item_models

/**
 * The dialogs that the timeline's menus open. The menus sit below the dialogs library, so
 * they reach the dialogs through hooks filled here; linking this library installs the
 * animated-property menu's follow-path dialog.
 */
namespace menu_dialogs {

/// Makes "Follow Path..." of every animated-property menu run the follow-path dialog.
void install_follow_path_dialog();

/**
 * Runs the shape-parent dialog over the document-node model, for the node menu's
 * "Move to..." (`NodeMenuWindow::choose_shape_parent`): the chosen shape list, or null
 * when the user cancels or there is no model.
 */
model::ShapeListProperty* choose_shape_parent(item_models::DocumentNodeModel* model,
                                              QWidget* parent);

} // namespace menu_dialogs
} // namespace kelvane::gui

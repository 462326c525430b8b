#include "menu_dialogs.hpp"

#include "animated_property_menu.hpp"
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/gui/dialogs/follow_path_dialog.hpp"
#include "editor/gui/dialogs/shape_parent_dialog.hpp"
#include "editor/gui/graphics/selection_manager.hpp"

namespace kelvane::gui::menu_dialogs {

namespace {

void open_follow_path(model::AnimatableBase* position, model::Composition* composition,
                      SelectionManager* controller, QWidget* parent)
{
    auto property = dynamic_cast<model::AnimatedProperty<QPointF>*>(position);
    item_models::DocumentNodeModel* model = controller ? controller->model() : nullptr;
    // The dialog times its keyframes by the composition and picks the path from the model.
    if ( !property || !composition || !model )
        return;
    FollowPathDialog dialog(property, composition, model, parent);
    dialog.exec();
}

/// Linking the library is enough for the menus to reach the dialog.
[[maybe_unused]] const bool installed = (install_follow_path_dialog(), true);

} // namespace

void install_follow_path_dialog()
{
    AnimatedPropertyMenu::set_follow_path_opener(&open_follow_path);
}

model::ShapeListProperty* choose_shape_parent(item_models::DocumentNodeModel* model,
                                              QWidget* parent)
{
    if ( !model )
        return nullptr;
    ShapeParentDialog dialog(model, parent);
    return dialog.get_shape_parent();
}

} // namespace kelvane::gui::menu_dialogs

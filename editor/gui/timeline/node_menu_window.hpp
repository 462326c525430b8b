#pragma once

class QMenu;

namespace kelvane::model {
class Bitmap;
class Image;
class PreCompLayer;
class ShapeElement;
template <class T>
class ObjectListProperty;
} // namespace kelvane::model

namespace kelvane::gui {

class SelectionManager;

/**
 * The main-window operations that the node menu offers but does not perform itself. The
 * window implements it; the menu needs nothing else of the window.
 */
class NodeMenuWindow
{
public:
    virtual ~NodeMenuWindow() = default;

    /// The editor state: document-node model and current-node setter.
    virtual SelectionManager* selection_manager() = 0;
    /// Asks for the shape list a shape should move to; null when the user cancels.
    virtual model::ObjectListProperty<model::ShapeElement>*
    choose_shape_parent(model::ShapeElement* shape) = 0;
    virtual void shape_to_composition(model::ShapeElement* shape) = 0;
    virtual void convert_to_path(model::ShapeElement* shape) = 0;
    virtual void trace_dialog(model::Image* image) = 0;
    virtual void rename_from_composition(model::PreCompLayer* layer) = 0;
    virtual void decompose(model::PreCompLayer* layer) = 0;
    /// Adds the actions on a bitmap asset (and the image that shows it, when there is one).
    virtual void add_bitmap_actions(QMenu* menu, model::Bitmap* bitmap, model::Image* image) = 0;
    /// The window's menu of new layers, added to a composition's menu.
    virtual QMenu* create_layer_menu() = 0;
};

} // namespace kelvane::gui

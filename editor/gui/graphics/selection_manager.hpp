#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QPen>
#include <QString>
#include <QUndoGroup>

class QWidget;

namespace kelvane::model {
class BrushStyle;
class Composition;
class Document;
class PreCompLayer;
class ShapeElement;
class VisualNode;
template <class T>
class ObjectListProperty;
} // namespace kelvane::model

namespace kelvane::io::mime {
class MimeSerializer;
} // namespace kelvane::io::mime

namespace kelvane::gui {

namespace tools {
class Tool;
} // namespace tools

namespace item_models {
class DocumentNodeModel;
} // namespace item_models

/**
 * What the tools, the canvas, the scene and the docks reach of the editor's current state
 * without knowing the main window: the open document, the current composition and node, the
 * selection, the colours and the pen, the zoom, the active tool and the clipboard formats.
 *
 * The ordinary operations below (current container, delete, new layers, copy, cut, paste) are
 * built on the virtual ones only, so the window's menus and the tools share them.
 */
class SelectionManager
{
public:
    SelectionManager();
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;
    virtual ~SelectionManager();

    virtual model::Document* document() const = 0;
    virtual model::VisualNode* current_document_node() const = 0;
    virtual void set_current_document_node(model::VisualNode* node) = 0;
    virtual model::Composition* current_composition() const = 0;
    virtual void set_current_composition(model::Composition* composition) = 0;
    virtual QColor current_color() const = 0;
    virtual void set_current_color(const QColor& color) = 0;
    virtual QColor secondary_color() const = 0;
    virtual void set_secondary_color(const QColor& color) = 0;
    virtual QWidget* as_widget() = 0;
    virtual QPen current_pen_style() const = 0;
    virtual qreal current_zoom() const = 0;
    virtual model::BrushStyle* linked_brush_style(bool secondary) const = 0;
    virtual void switch_tool(tools::Tool* tool) = 0;
    virtual std::vector<model::VisualNode*> cleaned_selection() const = 0;
    virtual void set_selection(const std::vector<model::VisualNode*>& nodes) = 0;
    virtual void update_selection(const std::vector<model::VisualNode*>& selected,
                                  const std::vector<model::VisualNode*>& deselected) = 0;
    virtual item_models::DocumentNodeModel* model() const = 0;
    virtual std::vector<io::mime::MimeSerializer*> supported_mimes() const = 0;

    model::ShapeElement* current_shape() const;
    model::ObjectListProperty<model::ShapeElement>* current_shape_container() const;

    void delete_selected();
    void delete_shapes_impl(const QString& undo_text, const std::vector<model::VisualNode*>& nodes);
    void layer_new_impl(std::unique_ptr<model::ShapeElement> layer);
    model::PreCompLayer* layer_new_comp(model::Composition* composition);

    std::vector<model::VisualNode*> copy() const;
    void cut();
    void paste();
    void paste_as_composition();
    void paste_impl(bool as_composition);
    void paste_document(model::Document* source, const QString& undo_text, bool as_composition);

    /// Holds the undo stack of every open document; Undo and Redo act on its active stack.
    QUndoGroup* const undo_group;
};

} // namespace kelvane::gui

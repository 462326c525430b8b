/*
 * Answers the editor-state interface from plain public fields, which a test may set or read
 * directly as well as through the setters. A change stays in its field: no signal is sent and no
 * other object is told. Queries with no field behind them return fixed values, such as zoom 1 and
 * a null node model.
 */
#pragma once

#include <QWidget>

#include "editor/core/model/document/document.hpp"
#include "editor/gui/graphics/selection_manager.hpp"

namespace kelvane::gui::test {

/// The editor state over a real document owned by the test: a current composition and node,
/// a selection and the two colours (TestSelectionManager owns a document of its own instead).
class SelectionManagerDouble : public SelectionManager
{
public:
    // The document is borrowed, so it must outlive its use here; without an argument document()
    // returns null.
    explicit SelectionManagerDouble(model::Document* document = nullptr) : doc(document) {}

    model::Document* document() const override { return doc; }
    model::VisualNode* current_document_node() const override { return current; }
    void set_current_document_node(model::VisualNode* node) override { current = node; }
    model::Composition* current_composition() const override { return comp; }
    void set_current_composition(model::Composition* composition) override { comp = composition; }
    QColor current_color() const override { return primary; }
    void set_current_color(const QColor& color) override { primary = color; }
    QColor secondary_color() const override { return secondary; }
    void set_secondary_color(const QColor& color) override { secondary = color; }
    QWidget* as_widget() override { return &widget; }
    QPen current_pen_style() const override { return {}; }
    qreal current_zoom() const override { return 1; }
    model::BrushStyle* linked_brush_style(bool) const override { return nullptr; }
    void switch_tool(tools::Tool*) override {}
    // Gives back the selection as it stands, so a node and its ancestor can both be in the result.
    std::vector<model::VisualNode*> cleaned_selection() const override { return selection; }
    void set_selection(const std::vector<model::VisualNode*>& nodes) override { selection = nodes; }
    void update_selection(const std::vector<model::VisualNode*>& selected,
                          const std::vector<model::VisualNode*>& deselected) override
    {
        // Removal runs first, so a node named in both lists ends up selected, at the end.
        // std::erase takes out every copy of a node, while additions are appended as given.
        for ( auto node : deselected )
            std::erase(selection, node);
        for ( auto node : selected )
            selection.push_back(node);
    }
    item_models::DocumentNodeModel* model() const override { return nullptr; }
    std::vector<io::mime::MimeSerializer*> supported_mimes() const override { return {}; }

    model::Document* doc;
    model::Composition* comp = nullptr;
    model::VisualNode* current = nullptr;
    std::vector<model::VisualNode*> selection;
    QColor primary = Qt::black;
    QColor secondary = Qt::white;
    // A real widget, so as_widget() has something to return without setup; a QApplication must
    // exist before this object is built.
    QWidget widget;
};

} // namespace kelvane::gui::test

#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "editor/core/model/document/document.hpp"
#include "editor/gui/graphics/selection_manager.hpp"

namespace kelvane::gui::graphics::test {

/**
 * A selection manager over a real document, standing in for the main window so that the
 * canvas, the editors and the tools can be driven without one: it owns the document (with
 * one composition), the layer-tree model, the selection and the colours, and offers the
 * native clipboard serializer.
 */
class TestSelectionManager : public SelectionManager
{
public:
    TestSelectionManager();
    ~TestSelectionManager() override;

    model::Document* document() const override;
    model::VisualNode* current_document_node() const override;
    void set_current_document_node(model::VisualNode* node) override;
    model::Composition* current_composition() const override;
    void set_current_composition(model::Composition* composition) override;
    QColor current_color() const override;
    void set_current_color(const QColor& color) override;
    QColor secondary_color() const override;
    void set_secondary_color(const QColor& color) override;
    QWidget* as_widget() override;
    QPen current_pen_style() const override;
    qreal current_zoom() const override;
    model::BrushStyle* linked_brush_style(bool secondary) const override;
    void switch_tool(tools::Tool* tool) override;
    std::vector<model::VisualNode*> cleaned_selection() const override;
    void set_selection(const std::vector<model::VisualNode*>& nodes) override;
    void update_selection(const std::vector<model::VisualNode*>& selected,
                          const std::vector<model::VisualNode*>& deselected) override;
    item_models::DocumentNodeModel* model() const override;
    std::vector<io::mime::MimeSerializer*> supported_mimes() const override;

    /// The raw selection, ancestors and descendants alike, in selection order.
    const std::vector<model::VisualNode*>& selection() const;
    void set_zoom(qreal zoom);
    void set_widget(QWidget* widget);
    tools::Tool* active_tool() const;

    /// The composition made with the document.
    model::Composition* composition = nullptr;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::graphics::test

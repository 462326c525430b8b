/*
 * Stands in for the editor window in tests. The document, composition, node and colour accessors
 * read and write plain public fields, so a test assigns a field and the code under test sees it on
 * its next call. Requests to switch tools or change the selection are ignored, and the remaining
 * queries give fixed neutral answers. The model pointers are borrowed and never deleted here, so
 * the test must keep those objects alive while they are in use.
 */
#pragma once

#include "editor/gui/graphics/selection_manager.hpp"

#include <QPen>
#include <QWidget>

namespace style_test {

// The window as the docks see it: a document, a composition, a current node and two colours.
class FakeSelectionManager : public kelvane::gui::SelectionManager
{
public:
    kelvane::model::Document* doc = nullptr;
    kelvane::model::Composition* composition = nullptr;
    kelvane::model::VisualNode* node = nullptr;
    QColor primary = Qt::white;
    QColor secondary = Qt::black;
    // Held by value, so as_widget() never returns null; a QApplication must exist before this
    // object is built.
    QWidget widget;

    kelvane::model::Document* document() const override { return doc; }
    kelvane::model::VisualNode* current_document_node() const override { return node; }
    void set_current_document_node(kelvane::model::VisualNode* n) override { node = n; }
    kelvane::model::Composition* current_composition() const override { return composition; }
    void set_current_composition(kelvane::model::Composition* c) override { composition = c; }
    QColor current_color() const override { return primary; }
    void set_current_color(const QColor& c) override { primary = c; }
    QColor secondary_color() const override { return secondary; }
    void set_secondary_color(const QColor& c) override { secondary = c; }
    QWidget* as_widget() override { return &widget; }
    QPen current_pen_style() const override { return {}; }
    // One leaves lengths unchanged whether they are multiplied or divided by the zoom.
    qreal current_zoom() const override { return 1; }
    kelvane::model::BrushStyle* linked_brush_style(bool) const override { return nullptr; }
    void switch_tool(kelvane::gui::tools::Tool*) override {}
    std::vector<kelvane::model::VisualNode*> cleaned_selection() const override { return {}; }
    void set_selection(const std::vector<kelvane::model::VisualNode*>&) override {}
    void update_selection(const std::vector<kelvane::model::VisualNode*>&,
                          const std::vector<kelvane::model::VisualNode*>&) override
    {}
    kelvane::gui::item_models::DocumentNodeModel* model() const override { return nullptr; }
    std::vector<kelvane::io::mime::MimeSerializer*> supported_mimes() const override { return {}; }
};

} // namespace style_test

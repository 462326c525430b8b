#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::Private::set_current_object(model::DocumentNode* node)
{
}

void KelvaneWindow::Private::selection_changed(const std::vector<model::VisualNode*>& selected, const std::vector<model::VisualNode*>& deselected)
{
}

void KelvaneWindow::Private::scene_selection_changed(const std::vector<model::VisualNode*>& selected, const std::vector<model::VisualNode*>& deselected)
{
}

void KelvaneWindow::Private::timeline_current_node_changed(model::VisualNode* node)
{
}

void KelvaneWindow::Private::set_current_document_node(model::VisualNode* node)
{
}

model::Composition* KelvaneWindow::Private::current_composition() const
{
    return nullptr;
}

model::VisualNode* KelvaneWindow::Private::current_document_node() const
{
    return nullptr;
}

std::vector<model::VisualNode*> KelvaneWindow::Private::cleaned_selection() const
{
    return {};
}

void KelvaneWindow::Private::set_brush_reference(model::BrushStyle* brush, bool secondary)
{
}

void KelvaneWindow::Private::set_color_def(model::BrushStyle* brush, bool secondary)
{
}

void KelvaneWindow::Private::style_change_event()
{
}

void KelvaneWindow::Private::setup_composition(model::Composition* composition, int index)
{
}

void KelvaneWindow::Private::switch_composition(model::Composition* composition, int index)
{
}

void KelvaneWindow::Private::on_remove_precomp(int index)
{
}

void KelvaneWindow::Private::refresh_title()
{
}

void KelvaneWindow::Private::status_message(const QString& message, int timeout)
{
}

void KelvaneWindow::Private::show_warning(const QString& title, const QString& message, app::log::Severity severity) const
{
}

void KelvaneWindow::Private::view_fit()
{
}

void KelvaneWindow::Private::help_about()
{
}

} // namespace kelvane::gui

#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

KelvaneWindow::KelvaneWindow(bool restore_state, bool debug, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), d(std::make_unique<Private>())
{
    d->setupUi(restore_state, debug, this);
    d->setup_document_new(tr("New Animation"));
    d->autosave_timer_start();
}

KelvaneWindow::~KelvaneWindow() = default;

model::Document* KelvaneWindow::document() const { return d->current_document.get(); }
model::VisualNode* KelvaneWindow::current_document_node() const { return d->current_document_node(); }
void KelvaneWindow::set_current_document_node(model::VisualNode* node) { d->set_current_document_node(node); }
model::Composition* KelvaneWindow::current_composition() const { return d->current_composition(); }
void KelvaneWindow::set_current_composition(model::Composition*) {}
QColor KelvaneWindow::current_color() const { return {}; }
void KelvaneWindow::set_current_color(const QColor&) {}
QColor KelvaneWindow::secondary_color() const { return {}; }
void KelvaneWindow::set_secondary_color(const QColor&) {}
QWidget* KelvaneWindow::as_widget() { return this; }
QPen KelvaneWindow::current_pen_style() const { return {}; }
qreal KelvaneWindow::current_zoom() const { return 1; }
model::BrushStyle* KelvaneWindow::linked_brush_style(bool) const { return nullptr; }
void KelvaneWindow::switch_tool(tools::Tool* tool) { d->switch_tool(tool); }
std::vector<model::VisualNode*> KelvaneWindow::cleaned_selection() const { return d->cleaned_selection(); }
void KelvaneWindow::set_selection(const std::vector<model::VisualNode*>& nodes) { select(nodes); }
void KelvaneWindow::update_selection(const std::vector<model::VisualNode*>& selected,
                                     const std::vector<model::VisualNode*>& deselected)
{
    d->selection_changed(selected, deselected);
}
item_models::DocumentNodeModel* KelvaneWindow::model() const { return &d->document_node_model; }
std::vector<io::mime::MimeSerializer*> KelvaneWindow::supported_mimes() const { return {}; }

PluginUiDialog* KelvaneWindow::create_dialog(const QString&) const { return nullptr; }
model::Object* KelvaneWindow::current_shape_container_script() const { return nullptr; }
void KelvaneWindow::status(const QString& message) const { d->status_message(message, 5000); }
void KelvaneWindow::warning(const QString& message, const QString& title) const
{
    d->show_warning(title, message, app::log::Warning);
}

void KelvaneWindow::select(const std::vector<model::VisualNode*>&) {}
void KelvaneWindow::document_treeview_current_changed(model::VisualNode* node) { d->set_current_object(node); }
void KelvaneWindow::document_treeview_selection_changed(const std::vector<model::VisualNode*>& selected,
                                                        const std::vector<model::VisualNode*>& deselected)
{
    d->selection_changed(selected, deselected);
}
void KelvaneWindow::scene_selection_changed(const std::vector<model::VisualNode*>& selected,
                                            const std::vector<model::VisualNode*>& deselected)
{
    d->scene_selection_changed(selected, deselected);
}
void KelvaneWindow::switch_composition(model::Composition* comp, int index) { d->switch_composition(comp, index); }
void KelvaneWindow::refresh_title() { d->refresh_title(); }
void KelvaneWindow::view_fit() { d->view_fit(); }
void KelvaneWindow::help_about() { d->help_about(); }
void KelvaneWindow::help_manual() {}
void KelvaneWindow::help_issue() {}
void KelvaneWindow::help_donate() {}

void KelvaneWindow::timerEvent(QTimerEvent*) {}
void KelvaneWindow::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }
void KelvaneWindow::showEvent(QShowEvent* event) { QMainWindow::showEvent(event); }
void KelvaneWindow::changeEvent(QEvent* event) { QMainWindow::changeEvent(event); }

} // namespace kelvane::gui

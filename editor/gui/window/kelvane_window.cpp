/*
 * Passes the window's public calls, slots and Qt events on to the private object `d`, which owns
 * the open document, the scene and the models. Construction builds the interface, sets up a new
 * document in it and then starts the autosave timer; a close settles the document first and shuts
 * down only if it may go. Requests to select go to the scene, while selection changes that have
 * already happened come in through separate slots for the layers view and the scene.
 */
#include "editor/gui/window/kelvane_window_private.hpp"

#include <QCloseEvent>
#include <QDesktopServices>

#include "editor/app/info/app_info.hpp"
#include "editor/app/settings_dialog.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/settings/clipboard_settings.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"

namespace kelvane::gui {

KelvaneWindow::KelvaneWindow(bool restore_state, bool debug, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), d(std::make_unique<Private>())
{
    // The widget pointers come from the generated form and are not set until it is built, so the
    // document and the timer have to follow it.
    d->setupUi(restore_state, debug, this);
    d->setup_document_new(tr("New Animation"));
    d->autosave_timer_start();
}

// `d`, and the document in it, is destroyed right after this body, but the child widgets live on
// until the QMainWindow destructor deletes them. Without the release they would spend that time
// pointing at a dead document.
KelvaneWindow::~KelvaneWindow()
{
    // The views hold raw pointers into the document: they let go of it before it goes.
    d->release_document_views();
}

model::Document* KelvaneWindow::document() const
{
    return d->current_document.get();
}
model::VisualNode* KelvaneWindow::current_document_node() const
{
    return d->current_document_node();
}
void KelvaneWindow::set_current_document_node(model::VisualNode* node)
{
    d->set_current_document_node(node);
}
model::Composition* KelvaneWindow::current_composition() const
{
    return d->current_composition();
}

void KelvaneWindow::set_current_composition(model::Composition* composition)
{
    // Asks the tab bar instead of calling switch_composition(), which also wants an index that
    // this caller does not have.
    d->tab_bar->set_current_composition(composition);
}

QColor KelvaneWindow::current_color() const
{
    return d->fill_style_widget->current_color();
}
void KelvaneWindow::set_current_color(const QColor& color)
{
    d->fill_style_widget->set_current_color(color);
}
QColor KelvaneWindow::secondary_color() const
{
    return d->fill_style_widget->secondary_color();
}
void KelvaneWindow::set_secondary_color(const QColor& color)
{
    d->stroke_style_widget->set_color(color);
}
QWidget* KelvaneWindow::as_widget()
{
    return this;
}
QPen KelvaneWindow::current_pen_style() const
{
    return d->stroke_style_widget->pen_style();
}
qreal KelvaneWindow::current_zoom() const
{
    return d->canvas->get_zoom_factor();
}

model::BrushStyle* KelvaneWindow::linked_brush_style(bool secondary) const
{
    // Both links are QPointers: once a linked brush style has been destroyed this returns null,
    // not a dangling pointer, so callers must test the result.
    return secondary ? d->secondary_brush.data() : d->main_brush.data();
}

void KelvaneWindow::switch_tool(tools::Tool* tool)
{
    d->switch_tool(tool);
}
std::vector<model::VisualNode*> KelvaneWindow::cleaned_selection() const
{
    return d->cleaned_selection();
}
void KelvaneWindow::set_selection(const std::vector<model::VisualNode*>& nodes)
{
    select(nodes);
}

void KelvaneWindow::update_selection(const std::vector<model::VisualNode*>& selected,
                                     const std::vector<model::VisualNode*>& deselected)
{
    // Takes a difference, not a whole selection: nodes in neither list are not mentioned to the
    // handler. set_selection() is the call for a complete list.
    d->selection_changed(selected, deselected);
}

item_models::DocumentNodeModel* KelvaneWindow::model() const
{
    return &d->document_node_model;
}

std::vector<io::mime::MimeSerializer*> KelvaneWindow::supported_mimes() const
{
    return settings::ClipboardSettings::enabled_serializers();
}

PluginUiDialog* KelvaneWindow::create_dialog(const QString& ui_file) const
{
    return d->console->create_dialog(ui_file);
}

model::Object* KelvaneWindow::current_shape_container_script() const
{
    if ( auto container = current_shape_container() )
        return container->object();
    return nullptr;
}

void KelvaneWindow::status(const QString& message) const
{
    d->status_message(message, 5000);
}

void KelvaneWindow::warning(const QString& message, const QString& title) const
{
    // A call such as warning("No file") leaves the title empty and gets the translated word
    // "Warning" in its place.
    d->show_warning(title.isEmpty() ? tr("Warning") : title, message, app::log::Warning);
}

void KelvaneWindow::select(const std::vector<model::VisualNode*>& nodes)
{
    d->scene.user_select(nodes, graphics::DocumentScene::Replace);
}

void KelvaneWindow::document_treeview_current_changed(model::VisualNode* node)
{
    d->set_current_object(node);
}

void KelvaneWindow::document_treeview_selection_changed(
    const std::vector<model::VisualNode*>& selected,
    const std::vector<model::VisualNode*>& deselected)
{
    d->selection_changed(selected, deselected);
}

void KelvaneWindow::scene_selection_changed(const std::vector<model::VisualNode*>& selected,
                                            const std::vector<model::VisualNode*>& deselected)
{
    // The scene has a handler of its own; a scene signal connected to the layers view's slot would
    // be treated as a change made in that view.
    d->scene_selection_changed(selected, deselected);
}

void KelvaneWindow::switch_composition(model::Composition* comp, int index)
{
    d->switch_composition(comp, index);
}
void KelvaneWindow::refresh_title()
{
    d->refresh_title();
}
void KelvaneWindow::view_fit()
{
    d->view_fit();
}
void KelvaneWindow::help_about()
{
    d->help_about();
}
void KelvaneWindow::help_manual()
{
    QDesktopServices::openUrl(AppInfo::instance().url_docs());
}
void KelvaneWindow::help_issue()
{
    QDesktopServices::openUrl(AppInfo::instance().url_issues());
}
void KelvaneWindow::help_donate()
{
    QDesktopServices::openUrl(AppInfo::instance().url_donate());
}

void KelvaneWindow::preferences()
{
    app::SettingsDialog dialog(this);
    dialog.exec();
    // exec() returns once the dialog is closed. Its result is not looked at, so the autosave
    // settings are read again even after a cancel.
    d->autosave_timer_load_settings();
}

void KelvaneWindow::timerEvent(QTimerEvent*)
{
    // The timer's id is not compared: any further timer started on this window with startTimer()
    // would run an autosave tick as well.
    d->autosave_timer_tick();
}

void KelvaneWindow::closeEvent(QCloseEvent* event)
{
    // This comes before shutdown() because the document may have to stay. In that case the ignored
    // event keeps the window open, and close() returns false to its caller.
    if ( d->close_document() )
    {
        d->shutdown();
        QMainWindow::closeEvent(event);
    }
    else
    {
        event->ignore();
    }
}

void KelvaneWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever a hidden window is shown; the flag limits the fit to the
    // first one, so later ones leave the user's view alone.
    if ( !d->started )
    {
        d->started = true;
        d->view_fit();
    }
}

void KelvaneWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->retranslateUi(this);
    else if ( event->type() == QEvent::ThemeChange )
        d->refresh_icons();
}

bool KelvaneWindow::event(QEvent* event)
{
    // The base class goes first, so the refit below sees the geometry after the event. The result
    // of fit_layout_size() is dropped: while the frame is unknown it returns false, and the next
    // move, resize or show tries again.
    bool handled = QMainWindow::event(event);
    // The system adds its frame after the window is shown: a layout applied before that is
    // fitted into the screen again once the frame arrives.
    if ( d && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
               event->type() == QEvent::Show) )
        d->fit_layout_size();
    return handled;
}

} // namespace kelvane::gui

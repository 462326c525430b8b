// The menus whose entries exist only at run time: dock and toolbar toggles, document
// templates and plugin actions, and the menus' registration with the shortcut settings.
#include <QDockWidget>
#include <QInputDialog>
#include <QLabel>
#include <QToolBar>

#include "editor/app/shortcut_settings.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/plugin/action_service.hpp"
#include "editor/core/plugin/plugin_registry.hpp"
#include "editor/gui/dialogs/document_templates.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

namespace {

app::settings::ShortcutSettings* shortcut_settings()
{
    auto app = KelvaneApp::instance();
    // Null when there is no application object; callers then skip the shortcut handling and do the
    // rest of their work.
    return app ? app->shortcuts() : nullptr;
}

} // namespace

void KelvaneWindow::Private::refresh_icons()
{
    // Theme icons look themselves up again when next drawn, and the theme change repaints the
    // window. What still holds the old theme: a floating dock's icon, which the system got as
    // pixels, and the pixmap of the recording indicator.
    for ( QDockWidget* dock : parent->findChildren<QDockWidget*>() )
        if ( !dock->windowIcon().name().isEmpty() )
            dock->setWindowIcon(QIcon::fromTheme(dock->windowIcon().name()));
    // label_recording is passed over. The new pixmap takes the size of the one it replaces, so the
    // indicator does not change its size.
    for ( QLabel* label : widget_recording->findChildren<QLabel*>() )
        if ( label != label_recording )
            label->setPixmap(
                QIcon::fromTheme(QStringLiteral("media-record")).pixmap(label->pixmap().size()));
}

void KelvaneWindow::Private::init_menus()
{
    for ( QDockWidget* dock : docks_in_creation_order() )
    {
        QAction* toggle = dock->toggleViewAction();
        // The toggle action does not take the dock's icon by itself, so it is copied as it is now.
        toggle->setIcon(dock->windowIcon());
        menu_views->addAction(toggle);
        // setStyle() does not take ownership: dock_style has to outlive the docks and toolbars
        // that use it.
        dock->setStyle(&dock_style);
    }
    // Direct children only: toolbars nested inside a dock or another widget get no entry.
    for ( QToolBar* toolbar : parent->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly) )
    {
        menu_toolbars->addAction(toolbar->toggleViewAction());
        toolbar->setStyle(&dock_style);
    }

    // Registered after the loops, when menu_views already holds the dock toggles.
    if ( auto shortcuts = shortcut_settings() )
    {
        for ( QMenu* menu : {menu_file, menu_edit, menu_tools, menu_view, menu_views, menu_document,
                             menu_render_single_frame, menu_playback, menu_layers, menu_new_layer,
                             menu_object, menu_path, menu_text, menu_plugins, menu_help} )
            shortcuts->add_menu(menu, {});
    }

    // Filled once now with the templates already there, and again each time they are loaded.
    init_template_menu();
    auto& templates = settings::DocumentTemplates::instance();
    // Passing the window as context ends these connections when it is destroyed. The templates are
    // a shared instance, and the lambdas would otherwise run on a deleted object.
    QObject::connect(&templates, &settings::DocumentTemplates::loaded, parent,
                     [this] { init_template_menu(); });
    QObject::connect(
        &templates, &settings::DocumentTemplates::create_from, parent,
        [this](const settings::DocumentTemplate& source) { create_from_template(source); });
    QObject::connect(action_save_as_template, &QAction::triggered, parent,
                     [this] { save_as_template(); });
}

std::vector<QDockWidget*> KelvaneWindow::Private::docks_in_creation_order() const
{
    // Placing a dock re-parents it, which moves it to the end of the window's children; the
    // toggles follow the form's order instead, then any dock added later.
    std::vector<QDockWidget*> docks = {
        dock_colors,     dock_tools,    dock_tool_options,   dock_layers,
        dock_properties, dock_timeline, dock_script_console, dock_logs,
        dock_stroke,     dock_undo,     dock_swatches,       dock_gradients,
        dock_align,      dock_assets,   dock_snippets,       dock_time_slider,
    };
    for ( QDockWidget* dock : parent->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly) )
        if ( std::find(docks.begin(), docks.end(), dock) == docks.end() )
            docks.push_back(dock);
    return docks;
}

void KelvaneWindow::Private::init_template_menu()
{
    // Emptied first, since this runs again after each load and would otherwise list every template
    // twice.
    menu_new_from_template->clear();
    auto& templates = settings::DocumentTemplates::instance();
    for ( const auto& source : templates.templates() )
        menu_new_from_template->addAction(templates.create_action(source, menu_new_from_template));
}

void KelvaneWindow::Private::create_from_template(const settings::DocumentTemplate& source)
{
    // False stops here, before anything is loaded from the template.
    if ( !close_document() )
        return;
    bool ok = false;
    // The document is set up before ok is looked at, so on failure the warning appears with the
    // new document already in place.
    setup_document_ptr(source.create(&ok));
    if ( !ok )
        show_warning(KelvaneWindow::tr("New from Template"),
                     KelvaneWindow::tr("Could not load template"), app::log::Warning);
}

void KelvaneWindow::Private::save_as_template()
{
    if ( !comp )
        return;
    // Kept to be put back at the end, since the document itself is renamed while it is saved.
    QString old_name = comp->name.get();
    bool ok = false;
    QString name =
        QInputDialog::getText(parent, KelvaneWindow::tr("Save as Template"),
                              KelvaneWindow::tr("Name"), QLineEdit::Normal, old_name, &ok);
    // Only cancelling clears ok; an empty name confirmed by the user goes through.
    if ( !ok )
        return;
    // The template carries the entered name; the document keeps its own, with no undo step.
    comp->name.set(name);
    if ( !settings::DocumentTemplates::instance().save_as_template(current_document.get()) )
        show_warning(KelvaneWindow::tr("Save as Template"),
                     KelvaneWindow::tr("Could not save template"), app::log::Warning);
    // Reached after a failed save as well, because the warning does not return.
    comp->name.set(old_name);
}

void KelvaneWindow::Private::init_plugins()
{
    auto& actions = plugin::PluginActionRegistry::instance();
    // Actions enabled already are added here, and the signal below brings the later ones. A null
    // second argument appends.
    for ( plugin::ActionService* service : actions.enabled() )
        add_plugin_action(service, nullptr);

    QObject::connect(&actions, &plugin::PluginActionRegistry::action_added, parent,
                     [this](plugin::ActionService* service, plugin::ActionService* before) {
                         // The menu entry is made even without shortcut settings. In the shortcut
                         // group the action goes to the end, whatever place it got in the menu.
                         QAction* action = add_plugin_action(service, before);
                         auto shortcuts = shortcut_settings();
                         if ( !shortcuts )
                             return;
                         if ( auto group =
                                  shortcuts->find_group(menu_plugins->menuAction()->iconText()) )
                             group->actions.push_back(shortcuts->add_action(action, {}));
                     });
    QObject::connect(&actions, &plugin::PluginActionRegistry::action_removed, parent,
                     [](plugin::ActionService* service) {
                         auto shortcuts = shortcut_settings();
                         if ( !shortcuts )
                             return;
                         // The signal carries the service, not its QAction, so the shortcut entry
                         // is found by the object name derived from the service.
                         QString name = plugin::PluginActionRegistry::action_object_name(service);
                         // action() would make an entry for an unknown name.
                         if ( shortcuts->get_actions().count(name) )
                             shortcuts->remove_action(shortcuts->action(name));
                     });

    auto& registry = plugin::PluginRegistry::instance();
    QObject::connect(&registry, &plugin::PluginRegistry::loaded, console,
                     &ScriptConsole::clear_contexts);
    // The console runs the plugins' scripts from here on; the handler below takes it out again
    // when it is destroyed.
    registry.set_executor(console);
    // The registry outlives the window: it must not keep a console that is gone.
    QObject::connect(console, &QObject::destroyed, &registry, [&registry, console = console] {
        // Another executor may have been set in the meantime and must stay. By the time destroyed
        // is emitted the console's own part is gone, so the pointer is only compared and never
        // called; it is captured by copy so that no window member is read.
        if ( registry.executor() == static_cast<plugin::Executor*>(console) )
            registry.set_executor(nullptr);
    });
}

QAction* KelvaneWindow::Private::add_plugin_action(plugin::ActionService* service,
                                                   plugin::ActionService* before)
{
    QAction* action = plugin::PluginActionRegistry::instance().make_qaction(service);
    // The menu owns the action from now on and deletes it along with itself.
    action->setParent(menu_plugins);
    // Stays null when before is null or has no entry in the menu, and insertAction() then appends.
    QAction* next = nullptr;
    if ( before )
    {
        for ( QAction* entry : menu_plugins->actions() )
        {
            // Entries are recognised by the service in their data. With services A and C in the
            // menu, adding B before C stops at C's entry and inserts B between them.
            if ( entry->data().value<plugin::ActionService*>() == before )
            {
                next = entry;
                break;
            }
        }
    }
    menu_plugins->insertAction(next, action);
    return action;
}

} // namespace kelvane::gui

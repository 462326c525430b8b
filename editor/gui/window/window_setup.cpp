/*
 * Builds the main window in one ordered pass: the generated form first, then actions, tools, item
 * views, canvas, dialogs, docks and menus. Tool setup is split in two: init_tools_ui fills the
 * panel and returns the first tool, and init_tools activates that tool near the end. Restoring
 * saved state is optional and follows the creation of docks and menus.
 */
#include <QMimeData>
#include <QToolButton>

#include "editor/gui/dialogs/about_dialog.hpp"
#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

void KelvaneWindow::Private::setupUi(bool restore_state, bool debug, KelvaneWindow* window)
{
    parent = window;
    Ui_KelvaneWindow::setupUi(window);

    redo_text = action_redo->text();
    undo_text = action_undo->text();

    init_actions();
    tools::Tool* first_tool = init_tools_ui();
    init_item_views();
    btn_layer_add->setMenu(menu_new_layer);
    init_status_bar();

    canvas->setScene(&scene);
    canvas->set_tool_target(window);
    QObject::connect(&scene, &graphics::DocumentScene::node_user_selected, window,
                     &KelvaneWindow::scene_selection_changed);
    QObject::connect(canvas, &Canvas::dropped, window,
                     [this](const QMimeData* data) { dropped(data); });

    dialog_import_status = new IoStatusDialog(QIcon::fromTheme("document-open"),
                                              KelvaneWindow::tr("Open File"), false, window);
    dialog_export_status = new IoStatusDialog(QIcon::fromTheme("document-save"),
                                              KelvaneWindow::tr("Save File"), false, window);
    about_dialog = new AboutDialog(window);

    read_recent_files();
    init_docks();
    init_menus();
    if ( debug )
        init_debug();
    // Activating first_tool reaches into the canvas, the scene and the option pages, so this has
    // to follow the setup of all three.
    init_tools(first_tool);
    if ( restore_state )
        init_restore_state();
    apply_toolbar_looks();
}

} // namespace kelvane::gui

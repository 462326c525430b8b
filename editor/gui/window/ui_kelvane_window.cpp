/*
 * Builds the editor's main window out of Qt objects: actions, the central canvas column, menus,
 * toolbars and docks, with the pointers kept in members of Ui_KelvaneWindow. Small helpers create
 * and name each kind of object, and setupUi() calls them in order, fills the menus and toolbars,
 * calls retranslateUi() for the visible texts and then connects signals. Ownership follows Qt's
 * parent tree, so the members are plain pointers that become dangling once the window is
 * destroyed. retranslateUi() and set_startup_shortcuts() use those pointers, so setupUi() has to
 * run first. retranslateUi() can be repeated after a language change, while
 * set_startup_shortcuts() puts default keys back each time it runs.
 */
#include "editor/gui/window/ui_kelvane_window.hpp"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>

#include "editor/app/update_batch.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/item_models/frame_controls_widget.hpp"
#include "editor/gui/item_models/layer_view.hpp"
#include "editor/gui/settings/script_console.hpp"
#include "editor/gui/settings/snippet_list_widget.hpp"
#include "editor/gui/timeline/compound_timeline_widget.hpp"
#include "editor/gui/widgets/composition_tab_bar.hpp"
#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "editor/gui/widgets/style/fill_style_widget.hpp"
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "editor/gui/widgets/style/stroke_style_widget.hpp"
#include "editor/gui/window/window_message_widget.hpp"

namespace kelvane::gui {

namespace {

// Looks a text up with the translators installed at the moment of the call, so a later language
// change shows only after retranslateUi() runs again. The context string is part of the lookup
// key: if it differs from the context in the translation files, nothing matches and Qt hands back
// the English source text.
QString tr_window(const char* text)
{
    return QCoreApplication::translate("kelvane::gui::KelvaneWindow", text);
}

/// A theme icon, or an empty one when the theme lacks it (no icon at all for an empty name).
QIcon theme_icon(const char* name)
{
    // The first character is read straight away, so name has to point to a real string and must
    // not be null.
    if ( !*name )
        return {};
    return QIcon::fromTheme(QString::fromLatin1(name));
}

// Creates an action that the window owns and that can be found by its object name. The action
// shows up nowhere yet: it has to be added to a menu or toolbar, and Qt also ignores the shortcut
// of an action that belongs to no widget. The text comes later, from retranslateUi().
QAction* make_action(QMainWindow* window, const char* name, const char* icon)
{
    auto action = new QAction(window);
    // connectSlotsByName() at the end of setupUi() matches slots against this name, so renaming an
    // action here can silently cut off a slot called on_<name>_triggered.
    action->setObjectName(QString::fromLatin1(name));
    if ( *icon )
        action->setIcon(theme_icon(icon));
    return action;
}

// Creates a menu owned by parent, which does not make it appear there. Whoever wants it shown must
// add its menuAction() to the bar or to the parent menu, as setupUi() does after the docks are
// built.
QMenu* make_menu(QWidget* parent, const char* name, const char* icon)
{
    auto menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(name));
    if ( *icon )
        menu->setIcon(theme_icon(icon));
    return menu;
}

// Makes a dock and, through the contents reference, the bare widget that will fill it. The caller
// puts a layout and widgets on contents, passes it to setWidget() and then picks an area with
// addDockWidget(). Those steps stay outside because the layout and the area differ from dock to
// dock.
QDockWidget* make_dock(QMainWindow* window, const char* name, const char* icon, QWidget*& contents, const char* contents_name)
{
    auto dock = new QDockWidget(window);
    // QMainWindow::saveState() and restoreState() identify docks by object name, so the name must
    // be unique in the window, and changing it makes a stored layout lose track of the dock.
    dock->setObjectName(QString::fromLatin1(name));
    dock->setWindowIcon(theme_icon(icon));
    // Created without a parent: nothing owns this widget until the caller hands it to setWidget(),
    // which makes the dock its parent. A caller that leaves out that step leaks it.
    contents = new QWidget();
    contents->setObjectName(QString::fromLatin1(contents_name));
    return dock;
}

// Creates a layout and installs it on parent, which must not have a layout already. With the
// default arguments the style decides both spacing and margins. For example, a spacing of 0 alone
// removes the gaps between items but keeps the outer margins, while -1 with no_margins set to true
// does the opposite.
template<class Layout>
Layout* make_layout(QWidget* parent, const char* name, int spacing = -1, bool no_margins = false)
{
    auto layout = new Layout(parent);
    layout->setObjectName(QString::fromLatin1(name));
    // Zero is a real spacing, so the test is for a negative value, which stands for "leave the
    // style's spacing alone".
    if ( spacing >= 0 )
        layout->setSpacing(spacing);
    if ( no_margins )
        layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Works for a type whose constructor takes a parent widget, and returns the exact type, so that
// the caller can use its own methods without a cast. The parent owns the result. Adding the widget
// to a layout is a separate step, and without it the widget gets no managed position.
template<class Widget>
Widget* make_widget(QWidget* parent, const char* name)
{
    auto widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The undo history list. A click or a key there may undo or redo many steps at once, each
/// adding or removing thousands of rows: the views catch up once, as for Ctrl+Z.
class HistoryView : public QUndoView
{
public:
    using QUndoView::QUndoView;

protected:
    // QUndoView moves the undo stack to a row as soon as that row becomes current, and a press is
    // enough for that. Each handler that can change the current row is therefore wrapped in the
    // same way. The class has no Q_OBJECT, so Qt's meta-object system sees it as a plain
    // QUndoView.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The batch has to be a named local: it lives until the handler returns, so the undo steps
        // run inside the base call fall within it. An unnamed temporary would be destroyed before
        // the base call starts.
        app::UpdateBatch batch;
        QUndoView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Dragging with the button held can carry the current row along, so one move event may
        // also run several undo or redo steps.
        app::UpdateBatch batch;
        QUndoView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        app::UpdateBatch batch;
        QUndoView::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Arrow keys move by one row, but Home, End and the page keys can jump across a large part
        // of the history in a single event.
        app::UpdateBatch batch;
        QUndoView::keyPressEvent(event);
    }
};

// Makes an icon button for the row below the layer tree. retranslateUi() gives it a text and a
// tooltip later. A tool button shows just its icon by default, and Qt falls back to the text when
// the theme has no such icon.
QToolButton* make_layer_button(QWidget* parent, const char* name, const char* icon)
{
    auto button = make_widget<QToolButton>(parent, name);
    button->setIcon(theme_icon(icon));
    return button;
}

/// The settings shared by the two tree views that show document nodes.
void set_node_view_defaults(QTreeView* view)
{
    // Call this before setDragDropMode(), as both callers do: that method sets the drag flag again
    // to suit its mode and has the final say.
    view->setDragEnabled(true);
    // While something is dragged over a closed node, the node opens after half a second, so a drop
    // can reach its children without letting go first.
    view->setAutoExpandDelay(500);
    view->setHeaderHidden(true);
    // A hidden header still controls the column widths. Columns start at 32 pixels and cannot get
    // narrower, and because the last one is not stretched, spare width stays unused until a column
    // is given another resize mode.
    view->header()->setMinimumSectionSize(32);
    view->header()->setDefaultSectionSize(32);
    view->header()->setStretchLastSection(false);
}

} // namespace

// Builds everything in dependency order. Actions come first because menus and toolbars refer to
// them, then the central widget, the bars and the docks, then the menu contents, the texts and the
// connections. Call it once per window, as a second call would create a second set of objects and
// overwrite the pointers to the first.
void Ui_KelvaneWindow::setupUi(QMainWindow* window)
{
    // A name chosen by the caller before setupUi() is kept, and the default is used just for an
    // unnamed window.
    if ( window->objectName().isEmpty() )
        window->setObjectName(QStringLiteral("kelvane__gui__KelvaneWindow"));
    window->resize(1446, 933);
    // The window and the canvas both accept drops. Qt offers a drag to the innermost accepting
    // widget under the pointer, so over the canvas the canvas is asked before the window.
    window->setAcceptDrops(true);
    // This replaces the whole set of options, so the two that Qt turns on by default, animation
    // and tabs, are listed again beside nesting. Nesting lets a dock area be split in both
    // directions. The options do not rearrange docks that are already in place, so they are set
    // before the first addDockWidget().
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

    action_new = make_action(window, "action_new", "document-new");
    action_open = make_action(window, "action_open", "document-open");
    action_save = make_action(window, "action_save", "document-save");
    action_save_as = make_action(window, "action_save_as", "document-save-as");
    action_close = make_action(window, "action_close", "document-close");
    action_quit = make_action(window, "action_quit", "application-exit");
    action_tool_select = make_action(window, "action_tool_select", "edit-select");
    action_tool_select->setCheckable(true);
    // Selecting is the tool shown as active at the start; the other tool actions are checkable but
    // unchecked. No QActionGroup is made here, so within this function nothing makes checking one
    // tool uncheck another.
    action_tool_select->setChecked(true);
    action_tool_edit = make_action(window, "action_tool_edit", "edit-node");
    action_tool_edit->setCheckable(true);
    action_tool_draw = make_action(window, "action_tool_draw", "draw-path");
    action_tool_draw->setCheckable(true);
    action_tool_draw_freehand = make_action(window, "action_tool_draw_freehand", "draw-freehand");
    action_tool_draw_freehand->setCheckable(true);
    action_tool_rectangle = make_action(window, "action_tool_rectangle", "draw-rectangle");
    action_tool_rectangle->setCheckable(true);
    action_tool_ellipse = make_action(window, "action_tool_ellipse", "draw-ellipse");
    action_tool_ellipse->setCheckable(true);
    action_tool_star = make_action(window, "action_tool_star", "draw-star");
    action_tool_star->setCheckable(true);
    action_new_layer_empty = make_action(window, "action_new_layer_empty", "transform-move");
    action_new_group = make_action(window, "action_new_group", "shapes");
    action_new_layer_precomp = make_action(window, "action_new_layer_precomp", "video-x-generic");
    // Actions are enabled when created. Those switched off here and below appear grey and ignore
    // their shortcuts until other code enables them, and nothing in this class does so. An action
    // added to this list needs matching code that turns it on when it becomes usable.
    action_new_layer_precomp->setEnabled(false);
    action_new_precomp_selection = make_action(window, "action_new_precomp_selection", "archive-extract");
    action_new_precomp = make_action(window, "action_new_precomp", "folder-video");
    action_path_add = make_action(window, "action_path_add", "path-union");
    action_path_add->setEnabled(false);
    action_path_subtract = make_action(window, "action_path_subtract", "path-difference");
    action_path_subtract->setEnabled(false);
    action_path_intersect = make_action(window, "action_path_intersect", "path-intersection");
    action_path_intersect->setEnabled(false);
    action_path_xor = make_action(window, "action_path_xor", "path-exclusion");
    action_path_xor->setEnabled(false);
    action_path_reverse = make_action(window, "action_path_reverse", "path-reverse");
    action_path_reverse->setEnabled(false);
    action_object_to_path = make_action(window, "action_object_to_path", "object-to-path");
    action_node_add = make_action(window, "action_node_add", "format-insert-node");
    action_node_add->setEnabled(false);
    action_node_remove = make_action(window, "action_node_remove", "format-remove-node");
    action_node_remove->setEnabled(false);
    action_node_join = make_action(window, "action_node_join", "format-join-node");
    action_node_join->setEnabled(false);
    action_node_split = make_action(window, "action_node_split", "format-break-node");
    action_node_split->setEnabled(false);
    action_node_type_corner = make_action(window, "action_node_type_corner", "node-type-cusp");
    action_node_type_corner->setEnabled(false);
    action_node_type_smooth = make_action(window, "action_node_type_smooth", "node-type-smooth");
    action_node_type_smooth->setEnabled(false);
    action_node_type_symmetric = make_action(window, "action_node_type_symmetric", "node-type-auto-smooth");
    action_node_type_symmetric->setEnabled(false);
    action_copy = make_action(window, "action_copy", "edit-copy");
    action_cut = make_action(window, "action_cut", "edit-cut");
    action_paste = make_action(window, "action_paste", "edit-paste");
    action_select_all = make_action(window, "action_select_all", "edit-select-all");
    action_select_all->setEnabled(false);
    action_raise_to_top = make_action(window, "action_raise_to_top", "layer-top");
    action_raise = make_action(window, "action_raise", "layer-raise");
    action_lower = make_action(window, "action_lower", "layer-lower");
    action_lower_to_bottom = make_action(window, "action_lower_to_bottom", "layer-bottom");
    action_reload = make_action(window, "action_reload", "document-revert");
    action_undo = make_action(window, "action_undo", "edit-undo");
    // Undo and redo start disabled, which matches a history with no steps in it.
    action_undo->setEnabled(false);
    action_redo = make_action(window, "action_redo", "edit-redo");
    action_redo->setEnabled(false);
    action_view_fit = make_action(window, "action_view_fit", "zoom-fit-page");
    action_view_reset = make_action(window, "action_view_reset", "zoom-original");
    action_view_reset_rotation = make_action(window, "action_view_reset_rotation", "rotation-allowed");
    action_view_zoom_in = make_action(window, "action_view_zoom_in", "zoom-in");
    action_view_zoom_out = make_action(window, "action_view_zoom_out", "zoom-out");
    action_view_zoom_reset = make_action(window, "action_view_zoom_reset", "zoom-original");
    action_preferences = make_action(window, "action_preferences", "settings-configure");
    action_about = make_action(window, "action_about", "help-about");
    action_new_layer_color = make_action(window, "action_new_layer_color", "object-fill");
    action_render_frame_raster = make_action(window, "action_render_frame_raster", "image-png");
    action_render_frame_svg = make_action(window, "action_render_frame_svg", "image-svg+xml");
    action_online_manual = make_action(window, "action_online_manual", "help-browser");
    action_report_issue = make_action(window, "action_report_issue", "tools-report-bug");
    action_group = make_action(window, "action_group", "object-group");
    action_ungroup = make_action(window, "action_ungroup", "object-ungroup");
    action_move_to = make_action(window, "action_move_to", "selection-move-to-layer-above");
    action_validate_tgs = make_action(window, "action_validate_tgs", "telegram");
    action_resize = make_action(window, "action_resize", "transform-scale");
    action_donate = make_action(window, "action_donate", "love");
    action_new_fill = make_action(window, "action_new_fill", "format-fill-color");
    action_new_stroke = make_action(window, "action_new_stroke", "format-stroke-color");
    action_new_layer = make_action(window, "action_new_layer", "folder");
    action_open_last = make_action(window, "action_open_last", "document-open-recent");
    action_open_last->setEnabled(false);
    action_import_image = make_action(window, "action_import_image", "insert-image");
    action_delete = make_action(window, "action_delete", "edit-delete");
    action_segment_lines = make_action(window, "action_segment_lines", "node-segment-line");
    action_segment_lines->setEnabled(false);
    action_segment_curve = make_action(window, "action_segment_curve", "node-segment-curve");
    action_segment_curve->setEnabled(false);
    action_export = make_action(window, "action_export", "document-export");
    action_export_as = make_action(window, "action_export_as", "document-export");
    action_node_dissolve = make_action(window, "action_node_dissolve", "format-node-curve");
    action_node_dissolve->setEnabled(false);
    action_document_cleanup = make_action(window, "action_document_cleanup", "document-cleanup");
    action_timing = make_action(window, "action_timing", "player-time");
    action_play = make_action(window, "action_play", "media-playback-start");
    action_play_loop = make_action(window, "action_play_loop", "media-playlist-repeat");
    action_play_loop->setCheckable(true);
    // Looping starts on, while recording, the other checkable playback action, starts off, so
    // keyframe recording has to be switched on by the user or by other code.
    action_play_loop->setChecked(true);
    action_record = make_action(window, "action_record", "media-record");
    action_record->setCheckable(true);
    action_frame_first = make_action(window, "action_frame_first", "go-first");
    action_frame_last = make_action(window, "action_frame_last", "go-last");
    action_frame_next = make_action(window, "action_frame_next", "go-next");
    action_frame_prev = make_action(window, "action_frame_prev", "go-previous");
    action_metadata = make_action(window, "action_metadata", "documentinfo");
    action_trace_bitmap = make_action(window, "action_trace_bitmap", "bitmap-trace");
    action_lottie_preview = make_action(window, "action_lottie_preview", "");
    action_svg_preview = make_action(window, "action_svg_preview", "");
    action_lottie_canvas_preview = make_action(window, "action_lottie_canvas_preview", "");
    action_duplicate = make_action(window, "action_duplicate", "edit-duplicate");
    action_align_to_selection = make_action(window, "action_align_to_selection", "select-rectangular");
    action_align_to_selection->setCheckable(true);
    // The checked entry is the default reference for aligning: the selection, rather than the
    // canvas or the canvas with the selection taken as a group. As with the tools, these three
    // checkable actions are not tied together in this function.
    action_align_to_selection->setChecked(true);
    action_align_to_canvas = make_action(window, "action_align_to_canvas", "snap-page");
    action_align_to_canvas->setCheckable(true);
    action_align_hor_left = make_action(window, "action_align_hor_left", "align-horizontal-left");
    action_align_hor_center = make_action(window, "action_align_hor_center", "align-horizontal-center");
    action_align_hor_right = make_action(window, "action_align_hor_right", "align-horizontal-right");
    action_align_vert_top = make_action(window, "action_align_vert_top", "align-vertical-top");
    action_align_vert_center = make_action(window, "action_align_vert_center", "align-vertical-center");
    action_align_vert_bottom = make_action(window, "action_align_vert_bottom", "align-vertical-bottom");
    action_align_to_canvas_group = make_action(window, "action_align_to_canvas_group", "object-group");
    action_align_to_canvas_group->setCheckable(true);
    // The three separator_ actions are created like normal ones and get heading texts in
    // retranslateUi(). They divide the align menu into its reference, horizontal and vertical
    // parts, and setSeparator() is not called on them here.
    separator_align_relative_to = make_action(window, "separator_align_relative_to", "");
    separator_align_horizontal = make_action(window, "separator_align_horizontal", "");
    separator_align_vertical = make_action(window, "separator_align_vertical", "");
    action_align_hor_left_out = make_action(window, "action_align_hor_left_out", "align-horizontal-right-out");
    action_align_hor_right_out = make_action(window, "action_align_hor_right_out", "align-horizontal-left-out");
    action_align_vert_top_out = make_action(window, "action_align_vert_top_out", "align-vertical-bottom-out");
    action_align_vert_bottom_out = make_action(window, "action_align_vert_bottom_out", "align-vertical-top-out");
    action_import = make_action(window, "action_import", "document-import");
    action_paste_as_composition = make_action(window, "action_paste_as_composition", "special_paste");
    action_flip_view = make_action(window, "action_flip_view", "object-flip-horizontal");
    action_save_as_template = make_action(window, "action_save_as_template", "document-save-as-template");
    action_text_put_on_path = make_action(window, "action_text_put_on_path", "text-put-on-path");
    action_text_remove_from_path = make_action(window, "action_text_remove_from_path", "text-remove-from-path");
    action_validate_discord = make_action(window, "action_validate_discord", "discord");
    action_insert_emoji = make_action(window, "action_insert_emoji", "smiley-shape");
    action_open_lottiefiles = make_action(window, "action_open_lottiefiles", "lottiefiles");
    action_export_sequence = make_action(window, "action_export_sequence", "folder-images");
    action_layout_custom = make_action(window, "action_layout_custom", "");
    // None of the five layout actions is checked in this function, so the menu shows no current
    // layout until other code marks one.
    action_layout_custom->setCheckable(true);
    action_layout_automatic = make_action(window, "action_layout_automatic", "");
    action_layout_automatic->setCheckable(true);
    action_layout_wide = make_action(window, "action_layout_wide", "");
    action_layout_wide->setCheckable(true);
    action_layout_compact = make_action(window, "action_layout_compact", "");
    action_layout_compact->setCheckable(true);
    action_rive_preview = make_action(window, "action_rive_preview", "");
    action_lottiefiles_preview = make_action(window, "action_lottiefiles_preview", "");
    action_layout_medium = make_action(window, "action_layout_medium", "");
    action_layout_medium->setCheckable(true);

    // The centre of the window is one column without gaps: the message strip, then the composition
    // tabs, then the canvas. The order of the addWidget() calls is the order on screen.
    centralwidget = make_widget<QWidget>(window, "centralwidget");
    verticalLayout = make_layout<QVBoxLayout>(centralwidget, "verticalLayout", 0);
    message_widget = make_widget<WindowMessageWidget>(centralwidget, "message_widget");
    verticalLayout->addWidget(message_widget);
    tab_bar = make_widget<CompositionTabBar>(centralwidget, "tab_bar");
    verticalLayout->addWidget(tab_bar);
    canvas = make_widget<Canvas>(centralwidget, "canvas");
    canvas->setAcceptDrops(true);
    verticalLayout->addWidget(canvas);
    // The window takes ownership of the central widget, and with it of the message strip, the tabs
    // and the canvas.
    window->setCentralWidget(centralwidget);

    menuBar = make_widget<QMenuBar>(window, "menuBar");
    // Just a starting size, matching the 1446 pixels given to resize() above. Once setMenuBar()
    // has run, the window's own layout places the bar.
    menuBar->setGeometry(QRect(0, 0, 1446, 30));
    menu_file = make_menu(menuBar, "menu_file", "");
    // A submenu has the menu that shows it as its parent, so the two are destroyed together. The
    // parent chosen here and the menu that later receives menuAction() need to stay the same.
    menu_open_recent = make_menu(menu_file, "menu_open_recent", "document-open-recent");
    menu_new_from_template = make_menu(menu_file, "menu_new_from_template", "document-new-from-template");
    menu_tools = make_menu(menuBar, "menu_tools", "");
    menu_layers = make_menu(menuBar, "menu_layers", "");
    menu_new_layer = make_menu(menu_layers, "menu_new_layer", "list-add");
    menu_new_comp_layer = make_menu(menu_new_layer, "menu_new_comp_layer", "component");
    menu_path = make_menu(menuBar, "menu_path", "");
    menu_edit = make_menu(menuBar, "menu_edit", "");
    menu_view = make_menu(menuBar, "menu_view", "");
    menu_views = make_menu(menu_view, "menu_views", "");
    menu_toolbars = make_menu(menu_view, "menu_toolbars", "");
    menu_layout = make_menu(menu_view, "menu_layout", "");
    menu_help = make_menu(menuBar, "menu_help", "");
    menu_plugins = make_menu(menuBar, "menu_plugins", "");
    menu_document = make_menu(menuBar, "menu_document", "");
    menu_render_single_frame = make_menu(menu_document, "menu_render_single_frame", "image-x-generic");
    menu_web_preview = make_menu(menu_document, "menu_web_preview", "internet-web-browser");
    menu_playback = make_menu(menuBar, "menu_playback", "");
    menu_object = make_menu(menuBar, "menu_object", "");
    menu_align = make_menu(menu_object, "menu_align", "dialog-align-and-distribute");
    menu_text = make_menu(menuBar, "menu_text", "");
    window->setMenuBar(menuBar);

    status_bar = make_widget<QStatusBar>(window, "status_bar");
    window->setStatusBar(status_bar);

    // Toolbars follow the same rule as docks: a layout saved with saveState() finds them by object
    // name, which therefore has to be unique and stable.
    toolbar_main = make_widget<QToolBar>(window, "toolbar_main");
    window->addToolBar(Qt::TopToolBarArea, toolbar_main);

    // Each dock below follows the same steps: make_dock(), a layout on the contents widget, the
    // widgets inside it, setWidget() and addDockWidget(). The contents member is assigned inside
    // make_dock(), so it cannot be used before that call.
    dock_colors = make_dock(window, "dock_colors", "color-management", dockWidgetContents, "dockWidgetContents");
    verticalLayout_2 = make_layout<QVBoxLayout>(dockWidgetContents, "verticalLayout_2", 0, true);
    fill_style_widget = make_widget<FillStyleWidget>(dockWidgetContents, "fill_style_widget");
    verticalLayout_2->addWidget(fill_style_widget);
    // The layout must already be on the contents widget at this point, since Qt may not show a
    // dock's contents if their layout is added after setWidget(). This call also gives the
    // contents widget its owner.
    dock_colors->setWidget(dockWidgetContents);
    // Docks that share an area line up in the order they are added, one above the other at the
    // sides and next to each other at the bottom. The right side therefore gets Fill, Stroke and
    // Undo History from top to bottom.
    window->addDockWidget(Qt::RightDockWidgetArea, dock_colors);

    dock_tools = make_dock(window, "dock_tools", "tools", dock_tools_contents, "dock_tools_contents");
    // The layout is left empty here and kept in a member, so that other code can fill the dock
    // through it.
    dock_tools_layout_parent = make_layout<QVBoxLayout>(dock_tools_contents, "dock_tools_layout_parent");
    dock_tools->setWidget(dock_tools_contents);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock_tools);

    dock_tool_options = make_dock(window, "dock_tool_options", "settings-configure", dockWidgetContents_3, "dockWidgetContents_3");
    verticalLayout_15 = make_layout<QVBoxLayout>(dockWidgetContents_3, "verticalLayout_15", 0, true);
    dock_tool_options_scroll_area = make_widget<QScrollArea>(dockWidgetContents_3, "dock_tool_options_scroll_area");
    dock_tool_options_scroll_area->setFrameShape(QFrame::NoFrame);
    // With the horizontal bar switched off and the contents resized to the viewport, a tool's
    // options have to fit the width of the dock: a wider page is cut off rather than scrolled.
    // Height is different, as a vertical bar appears when it is needed.
    dock_tool_options_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dock_tool_options_scroll_area->setWidgetResizable(true);
    // Created without a parent, like a dock's contents, and owned by the scroll area after the
    // setWidget() call below. Its layout is installed before that call because Qt may leave the
    // widget invisible otherwise.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    verticalLayout_9 = make_layout<QVBoxLayout>(scrollAreaWidgetContents, "verticalLayout_9", 0, true);
    tool_settings_widget = make_widget<QStackedWidget>(scrollAreaWidgetContents, "tool_settings_widget");
    // A blank page that holds index 0 of the stack. Pages appended later get indexes from 1 up, so
    // removing this page would shift each of them by one. addWidget() makes the stack its owner.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    tool_settings_widget->addWidget(page);
    verticalLayout_9->addWidget(tool_settings_widget);
    dock_tool_options_scroll_area->setWidget(scrollAreaWidgetContents);
    verticalLayout_15->addWidget(dock_tool_options_scroll_area);
    dock_tool_options->setWidget(dockWidgetContents_3);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock_tool_options);

    dock_layers = make_dock(window, "dock_layers", "dialog-layers", dockWidgetContents_4, "dockWidgetContents_4");
    // Vertically the dock asks for as much room as it can get, while its width stays near the size
    // hint. The properties dock is set up the same way.
    dock_layers->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout_4 = make_layout<QVBoxLayout>(dockWidgetContents_4, "verticalLayout_4");
    view_document_node = make_widget<LayerView>(dockWidgetContents_4, "view_document_node");
    set_node_view_defaults(view_document_node);
    // InternalMove limits drag and drop to moves inside this tree and rejects drags from other
    // widgets, including the asset tree. It is set after the shared defaults so that its drag and
    // drop flags are the ones that last.
    view_document_node->setDragDropMode(QAbstractItemView::InternalMove);
    // Ctrl and Shift can build a selection of several nodes here, unlike in the asset tree, which
    // holds one at a time.
    view_document_node->setSelectionMode(QAbstractItemView::ExtendedSelection);
    verticalLayout_4->addWidget(view_document_node);
    // Made without make_layout() because this row is nested in verticalLayout_4. Passing
    // dockWidgetContents_4 as its parent would ask Qt to install a second layout on that widget,
    // which Qt refuses with a warning. The buttons get the contents widget as their parent
    // directly.
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    btn_layer_add = make_layer_button(dockWidgetContents_4, "btn_layer_add", "layer-new");
    horizontalLayout_3->addWidget(btn_layer_add);
    btn_layer_duplicate = make_layer_button(dockWidgetContents_4, "btn_layer_duplicate", "layer-duplicate");
    horizontalLayout_3->addWidget(btn_layer_duplicate);
    btn_layer_remove = make_layer_button(dockWidgetContents_4, "btn_layer_remove", "layer-delete");
    horizontalLayout_3->addWidget(btn_layer_remove);
    // The spacer takes up the free width, so add, duplicate and remove stay at the left edge and
    // the four ordering buttons at the right. It is not a QObject and has no parent: the layout
    // owns it from addItem() on.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_3->addItem(horizontalSpacer);
    btn_layer_top = make_layer_button(dockWidgetContents_4, "btn_layer_top", "layer-top");
    horizontalLayout_3->addWidget(btn_layer_top);
    btn_layer_up = make_layer_button(dockWidgetContents_4, "btn_layer_up", "layer-raise");
    horizontalLayout_3->addWidget(btn_layer_up);
    btn_layer_down = make_layer_button(dockWidgetContents_4, "btn_layer_down", "layer-lower");
    horizontalLayout_3->addWidget(btn_layer_down);
    btn_layer_bottom = make_layer_button(dockWidgetContents_4, "btn_layer_bottom", "layer-bottom");
    horizontalLayout_3->addWidget(btn_layer_bottom);
    // This makes the row a child of the column, placed under the tree, and gives the parentless
    // layout its owner.
    verticalLayout_4->addLayout(horizontalLayout_3);
    dock_layers->setWidget(dockWidgetContents_4);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_layers);

    dock_properties = make_dock(window, "dock_properties", "document-properties", dockWidgetContents_5, "dockWidgetContents_5");
    dock_properties->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    dockWidgetContents_5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout_5 = make_layout<QVBoxLayout>(dockWidgetContents_5, "verticalLayout_5");
    view_properties = make_widget<QTreeView>(dockWidgetContents_5, "view_properties");
    // A floor for the width alone; a height of 0 sets no minimum of its own.
    view_properties->setMinimumSize(QSize(333, 0));
    // Editing starts on a double click, on a click on an item that is already selected, or on the
    // platform's edit key. Plain typing does not start it, since AnyKeyPressed is not in the set.
    view_properties->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    view_properties->setDropIndicatorShown(false);
    view_properties->setAlternatingRowColors(true);
    verticalLayout_5->addWidget(view_properties);
    dock_properties->setWidget(dockWidgetContents_5);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_properties);

    dock_timeline = make_dock(window, "dock_timeline", "player-time", dockWidgetContents_6, "dockWidgetContents_6");
    verticalLayout_6 = make_layout<QVBoxLayout>(dockWidgetContents_6, "verticalLayout_6");
    play_controls = make_widget<FrameControlsWidget>(dockWidgetContents_6, "play_controls");
    play_controls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    verticalLayout_6->addWidget(play_controls);
    timeline_widget = make_widget<CompoundTimelineWidget>(dockWidgetContents_6, "timeline_widget");
    // The timeline expands vertically while the controls above it have just a preferred height, so
    // extra height in the dock goes to the timeline.
    timeline_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout_6->addWidget(timeline_widget);
    dock_timeline->setWidget(dockWidgetContents_6);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_timeline);

    dock_script_console = make_dock(window, "dock_script_console", "utilities-terminal", dockWidgetContents_2, "dockWidgetContents_2");
    dock_script_console->setFloating(false);
    verticalLayout_7 = make_layout<QVBoxLayout>(dockWidgetContents_2, "verticalLayout_7");
    console = make_widget<ScriptConsole>(dockWidgetContents_2, "console");
    verticalLayout_7->addWidget(console);
    dock_script_console->setWidget(dockWidgetContents_2);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_script_console);

    dock_logs = make_dock(window, "dock_logs", "utilities-log-viewer", dockWidgetContents_7, "dockWidgetContents_7");
    verticalLayout_8 = make_layout<QVBoxLayout>(dockWidgetContents_7, "verticalLayout_8");
    view_logs = make_widget<QTableView>(dockWidgetContents_7, "view_logs");
    view_logs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click selects a whole log row, and the extended mode above lets several rows be chosen at
    // once.
    view_logs->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps Qt from replacing the end of a long log entry with dots.
    view_logs->setTextElideMode(Qt::ElideNone);
    view_logs->setShowGrid(false);
    verticalLayout_8->addWidget(view_logs);
    dock_logs->setWidget(dockWidgetContents_7);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_logs);

    dock_stroke = make_dock(window, "dock_stroke", "object-stroke-style", dockWidgetContents_8, "dockWidgetContents_8");
    verticalLayout_3 = make_layout<QVBoxLayout>(dockWidgetContents_8, "verticalLayout_3", 0, true);
    stroke_style_widget = make_widget<StrokeStyleWidget>(dockWidgetContents_8, "stroke_style_widget");
    verticalLayout_3->addWidget(stroke_style_widget);
    dock_stroke->setWidget(dockWidgetContents_8);
    window->addDockWidget(Qt::RightDockWidgetArea, dock_stroke);

    dock_undo = make_dock(window, "dock_undo", "edit-undo-history", dockWidgetContents_9, "dockWidgetContents_9");
    verticalLayout_10 = make_layout<QVBoxLayout>(dockWidgetContents_9, "verticalLayout_10");
    // A HistoryView instead of a bare QUndoView, so that jumps through the history are batched. It
    // lists nothing until it is given an undo stack or group, which does not happen in this
    // function.
    view_undo = make_widget<HistoryView>(dockWidgetContents_9, "view_undo");
    // QUndoView puts this icon beside the clean state of the stack, the one marked by setClean().
    // If the theme lacks the icon, the row simply has none.
    view_undo->setCleanIcon(theme_icon("document-save"));
    verticalLayout_10->addWidget(view_undo);
    dock_undo->setWidget(dockWidgetContents_9);
    window->addDockWidget(Qt::RightDockWidgetArea, dock_undo);

    dock_swatches = make_dock(window, "dock_swatches", "paint-swatch", dockWidgetContents_10, "dockWidgetContents_10");
    verticalLayout_11 = make_layout<QVBoxLayout>(dockWidgetContents_10, "verticalLayout_11");
    document_swatch_widget = make_widget<DocumentSwatchWidget>(dockWidgetContents_10, "document_swatch_widget");
    verticalLayout_11->addWidget(document_swatch_widget);
    dock_swatches->setWidget(dockWidgetContents_10);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_swatches);

    toolbar_node = make_widget<QToolBar>(window, "toolbar_node");
    // No toolbar break is added between the two, so this one follows toolbar_main in the same row
    // at the top.
    window->addToolBar(Qt::TopToolBarArea, toolbar_node);

    dock_gradients = make_dock(window, "dock_gradients", "color-gradient", dockWidgetContents_11, "dockWidgetContents_11");
    // A spacing of -1 keeps the style's gaps, and true removes the outer margins, so the gradient
    // list reaches the edges of its dock.
    verticalLayout_12 = make_layout<QVBoxLayout>(dockWidgetContents_11, "verticalLayout_12", -1, true);
    widget_gradients = make_widget<GradientListWidget>(dockWidgetContents_11, "widget_gradients");
    verticalLayout_12->addWidget(widget_gradients);
    dock_gradients->setWidget(dockWidgetContents_11);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_gradients);

    dock_align = make_dock(window, "dock_align", "dialog-align-and-distribute", dockWidgetContents_12, "dockWidgetContents_12");
    // An empty grid kept in a member. This function creates the align actions but puts no buttons
    // for them here.
    dock_align_grid = make_layout<QGridLayout>(dockWidgetContents_12, "dock_align_grid");
    dock_align->setWidget(dockWidgetContents_12);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock_align);

    dock_assets = make_dock(window, "dock_assets", "folder-stash", dockWidgetContents_13, "dockWidgetContents_13");
    verticalLayout_13 = make_layout<QVBoxLayout>(dockWidgetContents_13, "verticalLayout_13");
    view_assets = make_widget<QTreeView>(dockWidgetContents_13, "view_assets");
    set_node_view_defaults(view_assets);
    // Assets can be dragged out of this tree, but it takes no drops, not even its own. As in the
    // layer tree, the mode comes after the shared defaults.
    view_assets->setDragDropMode(QAbstractItemView::DragOnly);
    view_assets->setSelectionMode(QAbstractItemView::SingleSelection);
    verticalLayout_13->addWidget(view_assets);
    dock_assets->setWidget(dockWidgetContents_13);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_assets);

    toolbar_tools = make_widget<QToolBar>(window, "toolbar_tools");
    // Larger icons for this toolbar alone; the other two keep the style's size.
    toolbar_tools->setIconSize(QSize(40, 40));
    window->addToolBar(Qt::LeftToolBarArea, toolbar_tools);

    dock_snippets = make_dock(window, "dock_snippets", "dialog-scripts", dockWidgetContents_14, "dockWidgetContents_14");
    verticalLayout_14 = make_layout<QVBoxLayout>(dockWidgetContents_14, "verticalLayout_14", -1, true);
    widget = make_widget<SnippetListWidget>(dockWidgetContents_14, "widget");
    verticalLayout_14->addWidget(widget);
    dock_snippets->setWidget(dockWidgetContents_14);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_snippets);

    dock_time_slider = make_dock(window, "dock_time_slider", "player-time", dockWidgetContents_15, "dockWidgetContents_15");
    horizontalLayout = make_layout<QHBoxLayout>(dockWidgetContents_15, "horizontalLayout");
    // A second, separate set of frame controls, for the compact dock. This function connects it
    // neither to play_controls in the timeline dock nor to the slider beside it, so code that
    // follows the current frame has to serve all three.
    play_controls_2 = make_widget<FrameControlsWidget>(dockWidgetContents_15, "play_controls_2");
    play_controls_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The stretch factors are 1 here and 1000 for the slider, so the slider gets 1000 parts in
    // 1001 of the width shared out by stretch. The controls stay close to their minimum width
    // however wide the dock becomes.
    horizontalLayout->addWidget(play_controls_2, 1);
    scroll_time = make_widget<QSlider>(dockWidgetContents_15, "scroll_time");
    scroll_time->setOrientation(Qt::Horizontal);
    horizontalLayout->addWidget(scroll_time, 1000);
    dock_time_slider->setWidget(dockWidgetContents_15);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_time_slider);

    // A menu appears in the bar once its menuAction(), the entry that opens it, is added. This
    // list sets the order on screen, whatever the order of creation: Edit comes second here,
    // although four other top-level menus are created before it. A new top-level menu has to be
    // added to the list as well.
    for ( QMenu* menu : {menu_file, menu_edit, menu_tools, menu_view, menu_document, menu_playback,
                         menu_layers, menu_object, menu_path, menu_text, menu_plugins, menu_help} )
        menuBar->addAction(menu->menuAction());
    menu_file->addAction(action_new);
    // Submenus are attached through menuAction() too, and the place of this call among the others
    // fixes their position in the parent menu.
    menu_file->addAction(menu_new_from_template->menuAction());
    menu_file->addAction(action_open);
    menu_file->addAction(action_import_image);
    menu_file->addAction(action_import);
    menu_file->addAction(action_open_lottiefiles);
    menu_file->addAction(action_open_last);
    menu_file->addAction(menu_open_recent->menuAction());
    menu_file->addSeparator();
    menu_file->addAction(action_reload);
    menu_file->addAction(action_save);
    menu_file->addAction(action_save_as);
    menu_file->addAction(action_save_as_template);
    menu_file->addSeparator();
    menu_file->addAction(action_export);
    menu_file->addAction(action_export_as);
    menu_file->addAction(action_export_sequence);
    menu_file->addSeparator();
    menu_file->addAction(action_close);
    menu_file->addSeparator();
    menu_file->addAction(action_quit);
    // Apart from this separator the menu is still empty. QMenu hides separators at the start or
    // end of a menu by default, so the line shows only once there are entries on both sides of it.
    // The same goes for menu_new_comp_layer and menu_views.
    menu_open_recent->addSeparator();
    menu_layers->addAction(menu_new_layer->menuAction());
    menu_layers->addAction(action_new_precomp_selection);
    menu_layers->addAction(action_new_precomp);
    menu_layers->addSeparator();
    menu_new_layer->addAction(menu_new_comp_layer->menuAction());
    menu_new_layer->addAction(action_new_layer);
    menu_new_layer->addAction(action_new_group);
    menu_new_layer->addAction(action_new_fill);
    menu_new_layer->addAction(action_new_stroke);
    menu_new_layer->addAction(action_insert_emoji);
    menu_new_comp_layer->addSeparator();
    // Nothing stands above this separator yet, so QMenu hides it. It becomes visible if entries
    // are inserted before it.
    menu_path->addSeparator();
    menu_path->addAction(action_object_to_path);
    menu_path->addAction(action_trace_bitmap);
    menu_path->addSeparator();
    menu_path->addAction(action_path_add);
    menu_path->addAction(action_path_subtract);
    menu_path->addAction(action_path_intersect);
    menu_path->addAction(action_path_xor);
    menu_path->addSeparator();
    menu_path->addAction(action_path_reverse);
    menu_path->addSeparator();
    menu_path->addAction(action_node_dissolve);
    menu_path->addAction(action_node_remove);
    menu_path->addAction(action_node_add);
    menu_path->addSeparator();
    menu_path->addAction(action_node_join);
    menu_path->addAction(action_node_split);
    menu_path->addSeparator();
    menu_path->addAction(action_node_type_corner);
    menu_path->addAction(action_node_type_smooth);
    menu_path->addAction(action_node_type_symmetric);
    menu_path->addSeparator();
    menu_path->addAction(action_segment_lines);
    menu_path->addAction(action_segment_curve);
    menu_edit->addAction(action_undo);
    menu_edit->addSeparator();
    menu_edit->addAction(action_redo);
    menu_edit->addSeparator();
    menu_edit->addAction(action_cut);
    menu_edit->addAction(action_copy);
    menu_edit->addAction(action_paste);
    menu_edit->addAction(action_paste_as_composition);
    menu_edit->addAction(action_duplicate);
    menu_edit->addAction(action_select_all);
    menu_edit->addAction(action_delete);
    menu_edit->addSeparator();
    menu_edit->addAction(action_preferences);
    menu_view->addSeparator();
    // menu_views holds just a separator and menu_toolbars nothing at all when setupUi() returns.
    // Code that lists docks or toolbars can add their toggle actions through these members.
    menu_view->addAction(menu_views->menuAction());
    menu_view->addAction(menu_layout->menuAction());
    menu_view->addAction(menu_toolbars->menuAction());
    menu_view->addAction(action_view_zoom_in);
    menu_view->addAction(action_view_zoom_out);
    menu_view->addAction(action_view_zoom_reset);
    menu_view->addAction(action_view_fit);
    menu_view->addAction(action_view_reset_rotation);
    menu_view->addAction(action_flip_view);
    menu_views->addSeparator();
    menu_layout->addAction(action_layout_custom);
    menu_layout->addAction(action_layout_automatic);
    menu_layout->addAction(action_layout_wide);
    // Medium is placed between wide and compact, so the sizes run from large to small even though
    // its action is created last.
    menu_layout->addAction(action_layout_medium);
    menu_layout->addAction(action_layout_compact);
    menu_help->addAction(action_online_manual);
    menu_help->addAction(action_donate);
    menu_help->addAction(action_report_issue);
    menu_help->addAction(action_about);
    menu_document->addAction(menu_render_single_frame->menuAction());
    menu_document->addAction(menu_web_preview->menuAction());
    menu_document->addAction(action_validate_tgs);
    menu_document->addAction(action_validate_discord);
    menu_document->addSeparator();
    menu_document->addAction(action_resize);
    menu_document->addAction(action_timing);
    menu_document->addAction(action_metadata);
    menu_document->addSeparator();
    menu_document->addAction(action_document_cleanup);
    menu_render_single_frame->addAction(action_render_frame_raster);
    menu_render_single_frame->addAction(action_render_frame_svg);
    menu_web_preview->addAction(action_lottie_preview);
    menu_web_preview->addAction(action_lottie_canvas_preview);
    menu_web_preview->addAction(action_svg_preview);
    menu_web_preview->addAction(action_rive_preview);
    menu_playback->addAction(action_play);
    menu_playback->addAction(action_play_loop);
    menu_playback->addAction(action_record);
    menu_playback->addSeparator();
    menu_playback->addAction(action_frame_first);
    menu_playback->addAction(action_frame_prev);
    menu_playback->addAction(action_frame_next);
    menu_playback->addAction(action_frame_last);
    menu_object->addAction(action_raise_to_top);
    menu_object->addAction(action_raise);
    menu_object->addAction(action_lower);
    menu_object->addAction(action_lower_to_bottom);
    menu_object->addAction(action_move_to);
    menu_object->addSeparator();
    menu_object->addAction(action_group);
    menu_object->addAction(action_ungroup);
    menu_object->addSeparator();
    menu_object->addAction(menu_align->menuAction());
    menu_align->addAction(separator_align_relative_to);
    menu_align->addAction(action_align_to_selection);
    menu_align->addAction(action_align_to_canvas);
    menu_align->addAction(action_align_to_canvas_group);
    menu_align->addAction(separator_align_horizontal);
    // The entries follow the positions on the canvas, from outside left through the centre to
    // outside right. The vertical part below does the same from top to bottom.
    menu_align->addAction(action_align_hor_left_out);
    menu_align->addAction(action_align_hor_left);
    menu_align->addAction(action_align_hor_center);
    menu_align->addAction(action_align_hor_right);
    menu_align->addAction(action_align_hor_right_out);
    menu_align->addAction(separator_align_vertical);
    menu_align->addAction(action_align_vert_top_out);
    menu_align->addAction(action_align_vert_top);
    menu_align->addAction(action_align_vert_center);
    menu_align->addAction(action_align_vert_bottom);
    menu_align->addAction(action_align_vert_bottom_out);
    menu_text->addAction(action_text_put_on_path);
    menu_text->addAction(action_text_remove_from_path);
    // These are the same action objects as in the menus, not copies. Enabling, checking or
    // renaming one changes the menu entry and the toolbar button together, and both emit the same
    // triggered signal.
    toolbar_main->addAction(action_new);
    toolbar_main->addAction(action_open);
    toolbar_main->addAction(action_save);
    toolbar_main->addAction(action_save_as);
    toolbar_main->addAction(action_export);
    toolbar_main->addSeparator();
    toolbar_main->addAction(action_undo);
    toolbar_main->addAction(action_redo);
    toolbar_main->addSeparator();
    toolbar_main->addAction(action_copy);
    toolbar_main->addAction(action_cut);
    toolbar_main->addAction(action_paste);
    toolbar_main->addSeparator();
    toolbar_main->addAction(action_select_all);
    toolbar_main->addSeparator();
    toolbar_main->addAction(action_raise_to_top);
    toolbar_main->addAction(action_raise);
    toolbar_main->addAction(action_lower);
    toolbar_main->addAction(action_lower_to_bottom);
    toolbar_main->addAction(action_move_to);
    toolbar_main->addSeparator();
    // The node toolbar offers a part of the path menu in the same order. Joining and splitting
    // nodes are reachable from the menu alone.
    toolbar_node->addAction(action_node_type_corner);
    toolbar_node->addAction(action_node_type_smooth);
    toolbar_node->addAction(action_node_type_symmetric);
    toolbar_node->addSeparator();
    toolbar_node->addAction(action_node_dissolve);
    toolbar_node->addAction(action_node_remove);
    toolbar_node->addAction(action_node_add);
    toolbar_node->addSeparator();
    toolbar_node->addAction(action_segment_lines);
    toolbar_node->addAction(action_segment_curve);

    // This has to come after the last object is created, because retranslateUi() uses nearly every
    // action, menu, toolbar and dock pointer without checking it.
    retranslateUi(window);

    // window is typed as a plain QMainWindow, which does not have these slots, so they are looked
    // up by name at run time in its real class. A misspelled or renamed slot still compiles: the
    // connection fails with a warning on the console and the command does nothing.
    QObject::connect(action_save, SIGNAL(triggered()), window, SLOT(document_save()));
    QObject::connect(action_new, SIGNAL(triggered()), window, SLOT(document_new()));
    QObject::connect(action_save_as, SIGNAL(triggered()), window, SLOT(document_save_as()));
    QObject::connect(btn_layer_add, SIGNAL(clicked()), window, SLOT(layer_new_menu()));
    QObject::connect(btn_layer_remove, SIGNAL(clicked()), window, SLOT(layer_delete()));
    // The canvas has a known type here, so its connections use member pointers and the compiler
    // checks them. These zoom commands go straight to the canvas and do not pass through the
    // window.
    QObject::connect(action_view_zoom_in, &QAction::triggered, canvas, &Canvas::zoom_in);
    QObject::connect(action_view_zoom_reset, &QAction::triggered, canvas, &Canvas::reset_zoom);
    QObject::connect(action_view_zoom_out, &QAction::triggered, canvas, &Canvas::zoom_out);
    QObject::connect(action_view_fit, SIGNAL(triggered()), window, SLOT(view_fit()));
    QObject::connect(action_view_reset_rotation, &QAction::triggered, canvas, &Canvas::reset_rotation);
    QObject::connect(action_preferences, SIGNAL(triggered()), window, SLOT(preferences()));
    QObject::connect(action_open, SIGNAL(triggered()), window, SLOT(document_open_dialog()));
    // Close and New run the same slot, so a change to document_new() affects both commands.
    QObject::connect(action_close, SIGNAL(triggered()), window, SLOT(document_new()));
    QObject::connect(action_about, SIGNAL(triggered()), window, SLOT(help_about()));
    QObject::connect(action_render_frame_raster, SIGNAL(triggered()), window, SLOT(save_frame_bmp()));
    QObject::connect(action_render_frame_svg, SIGNAL(triggered()), window, SLOT(save_frame_svg()));
    QObject::connect(action_online_manual, SIGNAL(triggered()), window, SLOT(help_manual()));
    QObject::connect(action_report_issue, SIGNAL(triggered()), window, SLOT(help_issue()));
    // These two connections keep the secondary colour of the fill editor and the colour of the
    // stroke editor equal, whichever one is edited. They form a ring: a setter that signalled even
    // when its colour stayed the same would keep the two calling each other.
    QObject::connect(fill_style_widget, SIGNAL(secondary_color_changed(QColor)), stroke_style_widget, SLOT(set_color(QColor)));
    QObject::connect(stroke_style_widget, SIGNAL(color_changed(QColor)), fill_style_widget, SLOT(set_secondary_color(QColor)));
    QObject::connect(btn_layer_top, SIGNAL(clicked()), window, SLOT(layer_top()));
    QObject::connect(btn_layer_up, SIGNAL(clicked()), window, SLOT(layer_raise()));
    QObject::connect(btn_layer_down, SIGNAL(clicked()), window, SLOT(layer_lower()));
    QObject::connect(btn_layer_bottom, SIGNAL(clicked()), window, SLOT(layer_bottom()));
    QObject::connect(btn_layer_duplicate, SIGNAL(clicked()), window, SLOT(layer_duplicate()));
    // A chosen snippet goes directly from the list to the script console, while warnings from the
    // list go to the window.
    QObject::connect(widget, SIGNAL(run_snippet(QString)), console, SLOT(run_snippet(QString)));
    QObject::connect(widget, SIGNAL(warning(QString,QString)), window, SLOT(warning(QString,QString)));

    // Index 0 is the blank page added above, so no tool's options show at first.
    tool_settings_widget->setCurrentIndex(0);
    // Connects slots of the window named on_<object name>_<signal> to the children with those
    // names. It must come last, as it sees only objects that already exist, are named and sit
    // below the window. A slot with such a name that is also connected by hand above would run
    // twice for each signal.
    QMetaObject::connectSlotsByName(window);
}

// Sets the visible texts and creates nothing, so it can run again after each language change; the
// window argument is not used. A repeat also puts back the tool and stacking-order shortcuts set
// here, replacing other keys given to those actions in the meantime. Icons and the keys from
// set_startup_shortcuts() are left alone.
void Ui_KelvaneWindow::retranslateUi(QMainWindow*)
{
    // The & marks the letter that picks the entry from the keyboard, and translators may move it
    // to suit their language. For example, "&Save" answers to S and "Save &As..." to A. Qt leaves
    // the mark out of the tooltips it derives from these texts.
    action_new->setText(tr_window("&New"));
    action_open->setText(tr_window("&Open..."));
    action_save->setText(tr_window("&Save"));
    action_save_as->setText(tr_window("Save &As..."));
    action_close->setText(tr_window("&Close"));
    action_quit->setText(tr_window("&Quit"));
    action_tool_select->setText(tr_window("&Select"));
    // The key name goes through translation too, and QKeySequence reads the result as native text,
    // so a translation has to be a key name that Qt can parse. The function keys do not follow the
    // order of the tools: freehand drawing has F6, after the rectangle on F4 and the ellipse on
    // F5.
    action_tool_select->setShortcut(QKeySequence(tr_window("F1")));
    action_tool_edit->setText(tr_window("&Edit"));
    action_tool_edit->setShortcut(QKeySequence(tr_window("F2")));
    action_tool_draw->setText(tr_window("&Draw Bezier"));
    action_tool_draw->setShortcut(QKeySequence(tr_window("F3")));
    action_tool_draw_freehand->setText(tr_window("Draw &Freehand"));
    action_tool_draw_freehand->setShortcut(QKeySequence(tr_window("F6")));
    action_tool_rectangle->setText(tr_window("&Rectangle"));
    action_tool_rectangle->setShortcut(QKeySequence(tr_window("F4")));
    action_tool_ellipse->setText(tr_window("&Ellipse"));
    action_tool_ellipse->setShortcut(QKeySequence(tr_window("F5")));
    action_tool_star->setText(tr_window("S&tar"));
    action_tool_star->setShortcut(QKeySequence(tr_window("*")));
    action_new_layer_empty->setText(tr_window("&Empty Layer"));
    action_new_group->setText(tr_window("&Group"));
    action_new_layer_precomp->setText(tr_window("&Precomposition Layer"));
    action_new_precomp_selection->setText(tr_window("&Precompose Selection"));
    action_new_precomp->setText(tr_window("New &Composition"));
    action_path_add->setText(tr_window("&Union"));
    action_path_subtract->setText(tr_window("&Difference"));
    action_path_intersect->setText(tr_window("&Intersect"));
    action_path_xor->setText(tr_window("E&xclusion"));
    action_path_reverse->setText(tr_window("Re&verse"));
    action_object_to_path->setText(tr_window("Object to &Path"));
    action_node_add->setText(tr_window("Add &Node..."));
    action_node_remove->setText(tr_window("&Delete Nodes"));
    action_node_remove->setToolTip(tr_window("Delete Nodes"));
    action_node_join->setText(tr_window("&Join Nodes"));
    action_node_split->setText(tr_window("S&plit Nodes"));
    action_node_type_corner->setText(tr_window("&Cusp"));
    action_node_type_smooth->setText(tr_window("&Smooth"));
    action_node_type_symmetric->setText(tr_window("Sy&mmetric"));
    action_copy->setText(tr_window("&Copy"));
    action_cut->setText(tr_window("Cu&t"));
    action_paste->setText(tr_window("&Paste"));
    action_select_all->setText(tr_window("&Select All"));
    action_raise_to_top->setText(tr_window("Raise to &Top"));
    // Home, PgUp, PgDown and End without a modifier move the selected item in the stacking order.
    // An action's shortcut works throughout its window by default, but a focused text field can
    // claim such keys for moving its cursor.
    action_raise_to_top->setShortcut(QKeySequence(tr_window("Home")));
    action_raise->setText(tr_window("&Raise"));
    action_raise->setShortcut(QKeySequence(tr_window("PgUp")));
    action_lower->setText(tr_window("&Lower"));
    action_lower->setShortcut(QKeySequence(tr_window("PgDown")));
    action_lower_to_bottom->setText(tr_window("Lower to &Bottom"));
    action_lower_to_bottom->setShortcut(QKeySequence(tr_window("End")));
    action_reload->setText(tr_window("Re&load"));
    // The %1 is not filled in here. Calling this function again brings the raw placeholder back,
    // so code that puts the name of a step into the undo and redo texts has to do so again
    // afterwards.
    action_undo->setText(tr_window("&Undo %1"));
    action_redo->setText(tr_window("&Redo %1"));
    action_view_fit->setText(tr_window("&Fit Animation"));
    action_view_reset->setText(tr_window("Re&set View"));
    action_view_reset_rotation->setText(tr_window("&Reset Rotation"));
    action_view_zoom_in->setText(tr_window("Zoom &In"));
    action_view_zoom_out->setText(tr_window("Zoom &Out"));
    action_view_zoom_reset->setText(tr_window("Reset &Zoom"));
    action_preferences->setText(tr_window("Pr&eferences..."));
    action_about->setText(tr_window("About..."));
    action_new_layer_color->setText(tr_window("Solid &Color Layer"));
    action_render_frame_raster->setText(tr_window("&Raster..."));
    action_render_frame_svg->setText(tr_window("S&VG..."));
    action_online_manual->setText(tr_window("Online &Manual..."));
    action_report_issue->setText(tr_window("Report &Issue..."));
    action_group->setText(tr_window("&Group"));
    action_ungroup->setText(tr_window("&Ungroup"));
    action_move_to->setText(tr_window("&Move to..."));
    action_validate_tgs->setText(tr_window("Validate &Telegram Sticker"));
    action_resize->setText(tr_window("Re&size..."));
    action_donate->setText(tr_window("Donate..."));
    action_new_fill->setText(tr_window("&Fill"));
    action_new_stroke->setText(tr_window("&Stroke"));
    action_new_layer->setText(tr_window("&Layer"));
    action_open_last->setText(tr_window("Open Most Recent"));
    action_import_image->setText(tr_window("Add &Image..."));
    action_delete->setText(tr_window("&Delete"));
    action_segment_lines->setText(tr_window("Make segments straight"));
    action_segment_curve->setText(tr_window("Make segments curved"));
    action_export->setText(tr_window("&Export..."));
    action_export_as->setText(tr_window("E&xport As..."));
    action_node_dissolve->setText(tr_window("Dissolve Nodes"));
    action_document_cleanup->setText(tr_window("Cleanup"));
    // Without this line Qt would build the tooltip from the text and merely repeat "Cleanup"; this
    // one says what gets removed.
    action_document_cleanup->setToolTip(tr_window("Remove unused assets"));
    action_timing->setText(tr_window("Timing..."));
    action_play->setText(tr_window("&Play"));
    action_play_loop->setText(tr_window("&Loop"));
    action_record->setText(tr_window("&Record Keyframes"));
    action_frame_first->setText(tr_window("Jump to &Start"));
    action_frame_last->setText(tr_window("Jump to &End"));
    action_frame_next->setText(tr_window("&Next Frame"));
    action_frame_prev->setText(tr_window("Pre&vious Frame"));
    action_metadata->setText(tr_window("Metadata..."));
    action_trace_bitmap->setText(tr_window("Trace Bitmap..."));
    action_lottie_preview->setText(tr_window("&Lottie (SVG)"));
    action_svg_preview->setText(tr_window("&SVG (SMIL)"));
    action_lottie_canvas_preview->setText(tr_window("Lottie (canvas)"));
    action_duplicate->setText(tr_window("Duplicate"));
    action_align_to_selection->setText(tr_window("Selection"));
    action_align_to_canvas->setText(tr_window("Canvas"));
    action_align_hor_left->setText(tr_window("Left"));
    action_align_hor_center->setText(tr_window("Center"));
    action_align_hor_right->setText(tr_window("Right"));
    action_align_vert_top->setText(tr_window("Top"));
    action_align_vert_center->setText(tr_window("Center"));
    action_align_vert_bottom->setText(tr_window("Bottom"));
    action_align_to_canvas_group->setText(tr_window("Canvas (as Group)"));
    separator_align_relative_to->setText(tr_window("Relative To"));
    separator_align_horizontal->setText(tr_window("Horizontal"));
    separator_align_vertical->setText(tr_window("Vertical"));
    action_align_hor_left_out->setText(tr_window("Outside Left"));
    action_align_hor_right_out->setText(tr_window("Outside Right"));
    action_align_vert_top_out->setText(tr_window("Outside Top"));
    action_align_vert_bottom_out->setText(tr_window("Outside Bottom"));
    action_import->setText(tr_window("&Import..."));
    action_paste_as_composition->setText(tr_window("Paste as Composition"));
    action_flip_view->setText(tr_window("F&lip View"));
    action_save_as_template->setText(tr_window("Save as Template"));
    action_text_put_on_path->setText(tr_window("&Put on Path"));
    action_text_remove_from_path->setText(tr_window("&Remove from Path"));
    action_validate_discord->setText(tr_window("Validate Discord Sticker"));
    action_insert_emoji->setText(tr_window("Emo&ji..."));
    action_open_lottiefiles->setText(tr_window("Import from LottieFiles..."));
    action_export_sequence->setText(tr_window("Export as Image Sequence..."));
    action_layout_custom->setText(tr_window("Custom"));
    action_layout_custom->setToolTip(tr_window("Customized Layout"));
    action_layout_automatic->setText(tr_window("Automatic"));
    action_layout_automatic->setToolTip(tr_window("Determines the best layout based on screen size"));
    action_layout_wide->setText(tr_window("Wide"));
    action_layout_wide->setToolTip(tr_window("Layout best suited for larger screens"));
    action_layout_compact->setText(tr_window("Compact"));
    action_layout_compact->setToolTip(tr_window("Layout best suited for smaller screens"));
    action_rive_preview->setText(tr_window("RIVE (canvas)"));
    action_lottiefiles_preview->setText(tr_window("LottieFiles"));
    action_layout_medium->setText(tr_window("Medium"));
    action_layout_medium->setToolTip(tr_window("More compact that Wide but larger than Compact"));
    // A menu's title is also the text of its menuAction(), so this one call labels the entry in
    // the bar or in the parent menu.
    menu_file->setTitle(tr_window("&File"));
    menu_open_recent->setTitle(tr_window("Open &Recent"));
    menu_new_from_template->setTitle(tr_window("New from Template"));
    menu_tools->setTitle(tr_window("&Tools"));
    menu_layers->setTitle(tr_window("&Layers"));
    menu_new_layer->setTitle(tr_window("&New"));
    menu_new_comp_layer->setTitle(tr_window("&Composition"));
    menu_path->setTitle(tr_window("&Path"));
    menu_edit->setTitle(tr_window("&Edit"));
    menu_view->setTitle(tr_window("&View"));
    menu_views->setTitle(tr_window("&Views"));
    menu_toolbars->setTitle(tr_window("Tool&bars"));
    menu_layout->setTitle(tr_window("&Layout"));
    menu_help->setTitle(tr_window("&Help"));
    menu_plugins->setTitle(tr_window("Plu&gins"));
    menu_document->setTitle(tr_window("&Document"));
    menu_render_single_frame->setTitle(tr_window("Render Single &Frame"));
    menu_web_preview->setTitle(tr_window("&Web Preview"));
    menu_playback->setTitle(tr_window("&Playback"));
    menu_object->setTitle(tr_window("&Object"));
    menu_align->setTitle(tr_window("&Align and Distribute"));
    menu_text->setTitle(tr_window("&Text"));
    // The title of a toolbar or dock is also the text of its toggle action, which Qt uses in the
    // window's context menu. It is independent of the object name, so translating it does not
    // affect saved layouts.
    toolbar_main->setWindowTitle(tr_window("Main Toolbar"));
    toolbar_node->setWindowTitle(tr_window("Node Editing"));
    toolbar_tools->setWindowTitle(tr_window("Tools"));
    dock_colors->setWindowTitle(tr_window("Fill"));
    dock_tools->setWindowTitle(tr_window("Tools"));
    dock_tool_options->setWindowTitle(tr_window("Tool Options"));
    dock_layers->setWindowTitle(tr_window("Layers"));
    dock_properties->setWindowTitle(tr_window("Properties"));
    dock_timeline->setWindowTitle(tr_window("Timeline"));
    dock_script_console->setWindowTitle(tr_window("Script Console"));
    dock_logs->setWindowTitle(tr_window("Logs"));
    dock_stroke->setWindowTitle(tr_window("Stroke"));
    dock_undo->setWindowTitle(tr_window("Undo History"));
    dock_swatches->setWindowTitle(tr_window("Swatch"));
    dock_gradients->setWindowTitle(tr_window("Gradients"));
    dock_align->setWindowTitle(tr_window("Align"));
    dock_assets->setWindowTitle(tr_window("Assets"));
    dock_snippets->setWindowTitle(tr_window("Snippets"));
    dock_time_slider->setWindowTitle(tr_window("Compact Timelime"));
    // The table holds the untranslated texts and the loop looks them up, so each run picks up the
    // current language. Each button uses one text for both label and tooltip: the tooltip explains
    // the icon, and the label takes its place when the theme has none.
    const std::pair<QToolButton*, const char*> layer_buttons[] = {
        {btn_layer_add, "Add"}, {btn_layer_duplicate, "Duplicate"}, {btn_layer_remove, "Remove"},
        {btn_layer_top, "Move To Top"}, {btn_layer_up, "Move Up"}, {btn_layer_down, "Move Down"},
        {btn_layer_bottom, "Move To Bottom"},
    };
    for ( const auto& [button, text] : layer_buttons )
    {
        button->setText(tr_window(text));
        button->setToolTip(tr_window(text));
    }
}

// Sets the shortcuts that do not depend on the language. setupUi() does not call it, so the caller
// decides when the defaults apply. It overwrites the keys these actions have at that time, so
// user-defined keys must be loaded after it. The tool and stacking-order keys are handled in
// retranslateUi() instead.
void Ui_KelvaneWindow::set_startup_shortcuts()
{
    auto& form = *this;
    // A standard key stands for the platform's own list of bindings, which can hold several or
    // none. Copy, for example, includes both Ctrl+C and Ctrl+Ins on Windows, while Quit has no
    // standard key there. That is why setShortcuts() is used for these and the single
    // setShortcut() for keys spelled out below.
    form.action_new->setShortcuts(QKeySequence::New);
    form.action_open->setShortcuts(QKeySequence::Open);
    form.action_save->setShortcuts(QKeySequence::Save);
    form.action_save_as->setShortcuts(QKeySequence::SaveAs);
    form.action_close->setShortcuts(QKeySequence::Close);
    form.action_quit->setShortcuts(QKeySequence::Quit);
    // Del is also the key of action_delete below. Qt treats a key shared by two enabled actions of
    // one window as ambiguous and triggers neither. Removing nodes starts disabled in setupUi(),
    // so Del deletes objects at first, and code that enables one of the two has to disable the
    // other.
    form.action_node_remove->setShortcut(QKeySequence("Del", QKeySequence::PortableText));
    form.action_copy->setShortcuts(QKeySequence::Copy);
    form.action_cut->setShortcuts(QKeySequence::Cut);
    form.action_paste->setShortcuts(QKeySequence::Paste);
    form.action_select_all->setShortcuts(QKeySequence::SelectAll);
    // PortableText is read the same way in every language, unlike the translated key names in
    // retranslateUi(). Qt maps Ctrl to the Command key on macOS. F5 without a modifier already
    // belongs to the ellipse tool.
    form.action_reload->setShortcut(QKeySequence("Ctrl+F5", QKeySequence::PortableText));
    form.action_undo->setShortcuts(QKeySequence::Undo);
    form.action_redo->setShortcuts(QKeySequence::Redo);
    form.action_group->setShortcut(QKeySequence("Ctrl+G", QKeySequence::PortableText));
    form.action_ungroup->setShortcut(QKeySequence("Ctrl+Shift+G", QKeySequence::PortableText));
    // Adding Shift gives the related command: Ctrl+O usually opens a chosen file and Ctrl+Shift+O
    // the most recent one. Export and Export As, and adding an image and importing, are paired the
    // same way.
    form.action_open_last->setShortcut(QKeySequence("Ctrl+Shift+O", QKeySequence::PortableText));
    form.action_import_image->setShortcut(QKeySequence("Ctrl+I", QKeySequence::PortableText));
    form.action_delete->setShortcut(QKeySequence("Del", QKeySequence::PortableText));
    form.action_export->setShortcut(QKeySequence("Ctrl+E", QKeySequence::PortableText));
    form.action_export_as->setShortcut(QKeySequence("Ctrl+Shift+E", QKeySequence::PortableText));
    // Space, Left and Right have no modifier, so playback can be controlled from most of the
    // window. A focused text field gets them first, because it claims ordinary typing and cursor
    // keys before Qt looks at shortcuts.
    form.action_play->setShortcut(QKeySequence("Space", QKeySequence::PortableText));
    form.action_frame_next->setShortcut(QKeySequence("Right", QKeySequence::PortableText));
    form.action_frame_prev->setShortcut(QKeySequence("Left", QKeySequence::PortableText));
    form.action_duplicate->setShortcut(QKeySequence("Ctrl+D", QKeySequence::PortableText));
    form.action_import->setShortcut(QKeySequence("Ctrl+Shift+I", QKeySequence::PortableText));
    // Shift added to the usual paste key, so this must not clash with the list that
    // QKeySequence::Paste installs above.
    form.action_paste_as_composition->setShortcut(QKeySequence("Ctrl+Shift+V", QKeySequence::PortableText));
}

} // namespace kelvane::gui

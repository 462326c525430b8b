/*
 * Gathers the main window's widgets, layouts and actions as public raw pointers and declares the
 * methods that build and relabel them. Each pointer starts as null, so setupUi has to run before
 * retranslateUi, before the shortcuts are set and before other code uses a field. The window's
 * private state derives from this class: it reads the fields directly, and its wiring tables pick
 * actions by pointer to member. From there, signals carry control between the actions, the two
 * frame controls, the time slider and the undo view.
 */
#pragma once

// The static widget tree of the main window: every action, menu, toolbar and dock under its
// object name. Shortcut settings, the saved window state and the window code address them by
// these names, so they must not change.

#include <QAction>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSlider>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUndoView>
#include <QVBoxLayout>

// Only pointers to QMainWindow occur below, so a declaration is enough and its header need not be
// included here.
class QMainWindow;

namespace kelvane::gui {

// A pointer field needs no more than a declaration. Code that calls a method of one of these
// classes, connects its signals or converts it to a QWidget needs the full header as well, as
// window_actions.cpp does for Canvas and FrameControlsWidget.
class Canvas;
class CompositionTabBar;
class CompoundTimelineWidget;
class DocumentSwatchWidget;
class FillStyleWidget;
class FrameControlsWidget;
class GradientListWidget;
class LayerView;
class ScriptConsole;
class SnippetListWidget;
class StrokeStyleWidget;
class WindowMessageWidget;

// Public access lets the wiring tables form pointers such as &Ui_KelvaneWindow::action_cut. No
// destructor is declared, so nothing is deleted here: the objects live and die with Qt's
// parent-child tree, and a pointer used after the window is gone dangles. Renaming a field breaks
// its table row at compile time, whereas a changed object name only shows at run time.
class Ui_KelvaneWindow
{
public:
    QAction* action_new = nullptr;
    QAction* action_open = nullptr;
    QAction* action_save = nullptr;
    QAction* action_save_as = nullptr;
    QAction* action_close = nullptr;
    QAction* action_quit = nullptr;
    QAction* action_tool_select = nullptr;
    QAction* action_tool_edit = nullptr;
    QAction* action_tool_draw = nullptr;
    QAction* action_tool_draw_freehand = nullptr;
    QAction* action_tool_rectangle = nullptr;
    QAction* action_tool_ellipse = nullptr;
    QAction* action_tool_star = nullptr;
    QAction* action_new_layer_empty = nullptr;
    QAction* action_new_group = nullptr;
    QAction* action_new_layer_precomp = nullptr;
    QAction* action_new_precomp_selection = nullptr;
    QAction* action_new_precomp = nullptr;
    QAction* action_path_add = nullptr;
    QAction* action_path_subtract = nullptr;
    QAction* action_path_intersect = nullptr;
    QAction* action_path_xor = nullptr;
    QAction* action_path_reverse = nullptr;
    QAction* action_object_to_path = nullptr;
    QAction* action_node_add = nullptr;
    // Starts with the same Del key as action_delete. Qt triggers neither of two enabled actions
    // that share a key in one context, so which of the two is enabled decides what Del does.
    QAction* action_node_remove = nullptr;
    QAction* action_node_join = nullptr;
    QAction* action_node_split = nullptr;
    QAction* action_node_type_corner = nullptr;
    QAction* action_node_type_smooth = nullptr;
    QAction* action_node_type_symmetric = nullptr;
    QAction* action_copy = nullptr;
    QAction* action_cut = nullptr;
    QAction* action_paste = nullptr;
    // Acts on text fields, not on shapes: its handler calls the selectAll slot of the widget that
    // follow_text_focus stored last, and the action is disabled when that method stores null.
    QAction* action_select_all = nullptr;
    QAction* action_raise_to_top = nullptr;
    QAction* action_raise = nullptr;
    QAction* action_lower = nullptr;
    QAction* action_lower_to_bottom = nullptr;
    QAction* action_reload = nullptr;
    // After a translation the text of this action and of action_redo is a pattern. The window code
    // keeps the pattern and fills in the name of the step, so the visible text changes as the undo
    // stack does.
    QAction* action_undo = nullptr;
    QAction* action_redo = nullptr;
    QAction* action_view_fit = nullptr;
    QAction* action_view_reset = nullptr;
    QAction* action_view_reset_rotation = nullptr;
    QAction* action_view_zoom_in = nullptr;
    QAction* action_view_zoom_out = nullptr;
    QAction* action_view_zoom_reset = nullptr;
    QAction* action_preferences = nullptr;
    QAction* action_about = nullptr;
    QAction* action_new_layer_color = nullptr;
    QAction* action_render_frame_raster = nullptr;
    QAction* action_render_frame_svg = nullptr;
    QAction* action_online_manual = nullptr;
    QAction* action_report_issue = nullptr;
    QAction* action_group = nullptr;
    QAction* action_ungroup = nullptr;
    QAction* action_move_to = nullptr;
    QAction* action_validate_tgs = nullptr;
    QAction* action_resize = nullptr;
    QAction* action_donate = nullptr;
    QAction* action_new_fill = nullptr;
    QAction* action_new_stroke = nullptr;
    QAction* action_new_layer = nullptr;
    // Opens the front entry of the recent files, so its enabled state is set again when that list
    // is read and when a file is added.
    QAction* action_open_last = nullptr;
    QAction* action_import_image = nullptr;
    QAction* action_delete = nullptr;
    QAction* action_segment_lines = nullptr;
    QAction* action_segment_curve = nullptr;
    QAction* action_export = nullptr;
    QAction* action_export_as = nullptr;
    QAction* action_node_dissolve = nullptr;
    QAction* action_document_cleanup = nullptr;
    QAction* action_timing = nullptr;
    // Serves for pausing too: text and icon switch between Play and Pause on the signals of
    // play_controls, so they show the playback state and not the last click.
    QAction* action_play = nullptr;
    // Mirrors the loop state of play_controls through setChecked, which has an effect only on a
    // checkable action. The same holds for action_record.
    QAction* action_play_loop = nullptr;
    QAction* action_record = nullptr;
    QAction* action_frame_first = nullptr;
    QAction* action_frame_last = nullptr;
    QAction* action_frame_next = nullptr;
    QAction* action_frame_prev = nullptr;
    QAction* action_metadata = nullptr;
    QAction* action_trace_bitmap = nullptr;
    QAction* action_lottie_preview = nullptr;
    QAction* action_svg_preview = nullptr;
    QAction* action_lottie_canvas_preview = nullptr;
    QAction* action_duplicate = nullptr;
    QAction* action_align_to_selection = nullptr;
    QAction* action_align_to_canvas = nullptr;
    QAction* action_align_hor_left = nullptr;
    QAction* action_align_hor_center = nullptr;
    QAction* action_align_hor_right = nullptr;
    QAction* action_align_vert_top = nullptr;
    QAction* action_align_vert_center = nullptr;
    QAction* action_align_vert_bottom = nullptr;
    QAction* action_align_to_canvas_group = nullptr;
    // In Qt a separator is a QAction too, so it can be placed in a menu or toolbar like the
    // entries it divides.
    QAction* separator_align_relative_to = nullptr;
    QAction* separator_align_horizontal = nullptr;
    QAction* separator_align_vertical = nullptr;
    // The four "_out" actions call align with the direction and position of their plain
    // counterparts but with outside set to true. This one and action_align_hor_left both pass
    // Horizontal and Begin. The two center actions have no such variant.
    QAction* action_align_hor_left_out = nullptr;
    QAction* action_align_hor_right_out = nullptr;
    QAction* action_align_vert_top_out = nullptr;
    QAction* action_align_vert_bottom_out = nullptr;
    QAction* action_import = nullptr;
    QAction* action_paste_as_composition = nullptr;
    QAction* action_flip_view = nullptr;
    QAction* action_save_as_template = nullptr;
    QAction* action_text_put_on_path = nullptr;
    QAction* action_text_remove_from_path = nullptr;
    QAction* action_validate_discord = nullptr;
    QAction* action_insert_emoji = nullptr;
    QAction* action_open_lottiefiles = nullptr;
    QAction* action_export_sequence = nullptr;
    QAction* action_layout_custom = nullptr;
    QAction* action_layout_automatic = nullptr;
    QAction* action_layout_wide = nullptr;
    QAction* action_layout_compact = nullptr;
    QAction* action_rive_preview = nullptr;
    QAction* action_lottiefiles_preview = nullptr;
    QAction* action_layout_medium = nullptr;
    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    WindowMessageWidget* message_widget = nullptr;
    CompositionTabBar* tab_bar = nullptr;
    Canvas* canvas = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menu_file = nullptr;
    // Emptied and refilled by reload_recent_menu, so a fixed entry added here would be lost, and a
    // pointer to one of its actions must not be kept.
    QMenu* menu_open_recent = nullptr;
    QMenu* menu_new_from_template = nullptr;
    QMenu* menu_tools = nullptr;
    QMenu* menu_layers = nullptr;
    QMenu* menu_new_layer = nullptr;
    // Its triggered signal is connected once for the whole menu, so entries can be added or
    // removed without wiring of their own.
    QMenu* menu_new_comp_layer = nullptr;
    QMenu* menu_path = nullptr;
    QMenu* menu_edit = nullptr;
    QMenu* menu_view = nullptr;
    QMenu* menu_views = nullptr;
    QMenu* menu_toolbars = nullptr;
    QMenu* menu_layout = nullptr;
    QMenu* menu_help = nullptr;
    QMenu* menu_plugins = nullptr;
    QMenu* menu_document = nullptr;
    QMenu* menu_render_single_frame = nullptr;
    QMenu* menu_web_preview = nullptr;
    QMenu* menu_playback = nullptr;
    QMenu* menu_object = nullptr;
    QMenu* menu_align = nullptr;
    QMenu* menu_text = nullptr;
    QStatusBar* status_bar = nullptr;
    QToolBar* toolbar_main = nullptr;
    QDockWidget* dock_colors = nullptr;
    QWidget* dockWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    FillStyleWidget* fill_style_widget = nullptr;
    QDockWidget* dock_tools = nullptr;
    QWidget* dock_tools_contents = nullptr;
    QVBoxLayout* dock_tools_layout_parent = nullptr;
    QDockWidget* dock_tool_options = nullptr;
    QWidget* dockWidgetContents_3 = nullptr;
    QVBoxLayout* verticalLayout_15 = nullptr;
    QScrollArea* dock_tool_options_scroll_area = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_9 = nullptr;
    QStackedWidget* tool_settings_widget = nullptr;
    QWidget* page = nullptr;
    QDockWidget* dock_layers = nullptr;
    QWidget* dockWidgetContents_4 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    LayerView* view_document_node = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QToolButton* btn_layer_add = nullptr;
    QToolButton* btn_layer_duplicate = nullptr;
    QToolButton* btn_layer_remove = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QToolButton* btn_layer_top = nullptr;
    QToolButton* btn_layer_up = nullptr;
    QToolButton* btn_layer_down = nullptr;
    QToolButton* btn_layer_bottom = nullptr;
    QDockWidget* dock_properties = nullptr;
    QWidget* dockWidgetContents_5 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QTreeView* view_properties = nullptr;
    QDockWidget* dock_timeline = nullptr;
    QWidget* dockWidgetContents_6 = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    // The leading one of the two frame controls: the playback actions call its slots, and its
    // signals update play_controls_2 and scroll_time.
    FrameControlsWidget* play_controls = nullptr;
    CompoundTimelineWidget* timeline_widget = nullptr;
    QDockWidget* dock_script_console = nullptr;
    QWidget* dockWidgetContents_2 = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    ScriptConsole* console = nullptr;
    QDockWidget* dock_logs = nullptr;
    QWidget* dockWidgetContents_7 = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QTableView* view_logs = nullptr;
    QDockWidget* dock_stroke = nullptr;
    QWidget* dockWidgetContents_8 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    StrokeStyleWidget* stroke_style_widget = nullptr;
    QDockWidget* dock_undo = nullptr;
    QWidget* dockWidgetContents_9 = nullptr;
    QVBoxLayout* verticalLayout_10 = nullptr;
    // Bound to the window's undo group rather than to one stack, so it shows whichever stack is
    // active in the group.
    QUndoView* view_undo = nullptr;
    QDockWidget* dock_swatches = nullptr;
    QWidget* dockWidgetContents_10 = nullptr;
    QVBoxLayout* verticalLayout_11 = nullptr;
    DocumentSwatchWidget* document_swatch_widget = nullptr;
    QToolBar* toolbar_node = nullptr;
    QDockWidget* dock_gradients = nullptr;
    QWidget* dockWidgetContents_11 = nullptr;
    QVBoxLayout* verticalLayout_12 = nullptr;
    GradientListWidget* widget_gradients = nullptr;
    QDockWidget* dock_align = nullptr;
    QWidget* dockWidgetContents_12 = nullptr;
    QGridLayout* dock_align_grid = nullptr;
    QDockWidget* dock_assets = nullptr;
    QWidget* dockWidgetContents_13 = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr;
    QTreeView* view_assets = nullptr;
    QToolBar* toolbar_tools = nullptr;
    QDockWidget* dock_snippets = nullptr;
    QWidget* dockWidgetContents_14 = nullptr;
    QVBoxLayout* verticalLayout_14 = nullptr;
    SnippetListWidget* widget = nullptr;
    QDockWidget* dock_time_slider = nullptr;
    QWidget* dockWidgetContents_15 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    // Follows play_controls and drives it back, so a new piece of playback state needs a
    // connection in both directions.
    FrameControlsWidget* play_controls_2 = nullptr;
    // Its range includes both ends, so its maximum is the last frame itself, unlike the end value
    // that set_max of the frame controls takes.
    QSlider* scroll_time = nullptr;

    /// Builds the tree on `window`, translates it and makes the form's connections.
    void setupUi(QMainWindow* window);
    /// Sets every text, tooltip and form shortcut again (language changes).
    void retranslateUi(QMainWindow* window);
    /// The shortcuts the actions start with, before the user's stored keys apply.
    void set_startup_shortcuts();
};

} // namespace kelvane::gui

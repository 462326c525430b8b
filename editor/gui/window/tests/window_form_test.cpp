// The form of the main window against its tables: every action, menu, toolbar and dock with
// its object name, texts, shortcuts, icon, flags and place. Object names are interface (the
// shortcut settings and the saved window state key on them), so any drift fails here.
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "editor/gui/window/kelvane_window.hpp"
#include "ui_kelvane_window.h"

using namespace kelvane::gui;

// Readable failures: gtest would print the texts as arrays of code units.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Both overloads stand in the global namespace because that is where the Qt types are declared,
// and gtest finds PrintTo by argument-dependent lookup. Moved into the unnamed namespace below,
// they would no longer be picked up. The list prints as one line, so a menu of two entries around
// a separator reads [action_a, |, action_b].
static void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(", ").toStdString() << ']';
}

namespace {

// Bit values, so a row can combine them: Checkable | Checked is 3. Combining gives an int, which
// is why ActionRow::flags is an int and not a Flags.
enum Flags
{
    None = 0,
    Checkable = 1,
    Checked = 2,
    // Stated as the exception: a row without this bit expects an enabled action.
    Disabled = 4,
};

/// A start-up shortcut: a standard key, a portable key text, or none.
struct StartupKey
{
    // UnknownKey doubles as the marker for "no standard key", which lets sequences() go on to the
    // text.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    // Never null; sequences() reads the first character to tell an empty text from a filled one.
    const char* text = "";

    // The standard key takes precedence over the text. An empty result has a meaning for
    // StartupShortcutsAndFlags, which then falls back to the shortcut of the form.
    QList<QKeySequence> sequences() const
    {
        // A standard key stands for whatever the running platform binds to it, which may be
        // several sequences or none, so the table names the key and leaves the list to Qt.
        if ( standard != QKeySequence::UnknownKey )
            return QKeySequence::keyBindings(standard);
        // PortableText makes "Ctrl+Shift+G" parse the same way whatever the language of the system
        // running the test.
        if ( *text )
            return {QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText)};
        return {};
    }
};

// Std, Key and NoKey fill at most one of the two fields, so no table row depends on the precedence
// in sequences().
StartupKey Std(QKeySequence::StandardKey key)
{
    return {key, ""};
}
StartupKey Key(const char* text)
{
    return {QKeySequence::UnknownKey, text};
}
// Keeps both defaults, so sequences() returns an empty list and the form's own shortcut, if there
// is one, is what the start-up test expects.
StartupKey NoKey()
{
    return {};
}

// One row serves two tests: ActionsMatchTheTable reads form_shortcut from the bare form, and
// StartupShortcutsAndFlags reads startup from the real window. No row fills both shortcut columns,
// so a key that moves from one stage to the other has to move between the columns as well.
struct ActionRow
{
    const char* name;
    // The raw text, with the mnemonic ampersand and, for undo and redo, the literal %1. The
    // expected tooltip is derived from it unless tooltip_table has an entry.
    const char* text;
    // What setupUi alone sets; "" compares equal to an action without a shortcut.
    const char* form_shortcut;
    StartupKey startup;
    // Theme icon name; "" demands that the action has no icon at all. The same name is also used
    // to create the icon file in the test theme.
    const char* icon;
    int flags;
};

// In creation order, which is also the order of the form's members.
const ActionRow action_table[] = {
    {"action_new", "&New", "", Std(QKeySequence::New), "document-new", None},
    {"action_open", "&Open...", "", Std(QKeySequence::Open), "document-open", None},
    {"action_save", "&Save", "", Std(QKeySequence::Save), "document-save", None},
    {"action_save_as", "Save &As...", "", Std(QKeySequence::SaveAs), "document-save-as", None},
    {"action_close", "&Close", "", Std(QKeySequence::Close), "document-close", None},
    {"action_quit", "&Quit", "", Std(QKeySequence::Quit), "application-exit", None},
    {"action_tool_select", "&Select", "F1", NoKey(), "edit-select", Checkable | Checked},
    {"action_tool_edit", "&Edit", "F2", NoKey(), "edit-node", Checkable},
    {"action_tool_draw", "&Draw Bezier", "F3", NoKey(), "draw-path", Checkable},
    {"action_tool_draw_freehand", "Draw &Freehand", "F6", NoKey(), "draw-freehand", Checkable},
    {"action_tool_rectangle", "&Rectangle", "F4", NoKey(), "draw-rectangle", Checkable},
    {"action_tool_ellipse", "&Ellipse", "F5", NoKey(), "draw-ellipse", Checkable},
    {"action_tool_star", "S&tar", "*", NoKey(), "draw-star", Checkable},
    {"action_new_layer_empty", "&Empty Layer", "", NoKey(), "transform-move", None},
    {"action_new_group", "&Group", "", NoKey(), "shapes", None},
    {"action_new_layer_precomp", "&Precomposition Layer", "", NoKey(), "video-x-generic", Disabled},
    {"action_new_precomp_selection", "&Precompose Selection", "", NoKey(), "archive-extract", None},
    {"action_new_precomp", "New &Composition", "", NoKey(), "folder-video", None},
    {"action_path_add", "&Union", "", NoKey(), "path-union", Disabled},
    {"action_path_subtract", "&Difference", "", NoKey(), "path-difference", Disabled},
    {"action_path_intersect", "&Intersect", "", NoKey(), "path-intersection", Disabled},
    {"action_path_xor", "E&xclusion", "", NoKey(), "path-exclusion", Disabled},
    {"action_path_reverse", "Re&verse", "", NoKey(), "path-reverse", Disabled},
    {"action_object_to_path", "Object to &Path", "", NoKey(), "object-to-path", None},
    {"action_node_add", "Add &Node...", "", NoKey(), "format-insert-node", Disabled},
    {"action_node_remove", "&Delete Nodes", "", Key("Del"), "format-remove-node", Disabled},
    {"action_node_join", "&Join Nodes", "", NoKey(), "format-join-node", Disabled},
    {"action_node_split", "S&plit Nodes", "", NoKey(), "format-break-node", Disabled},
    {"action_node_type_corner", "&Cusp", "", NoKey(), "node-type-cusp", Disabled},
    {"action_node_type_smooth", "&Smooth", "", NoKey(), "node-type-smooth", Disabled},
    {"action_node_type_symmetric", "Sy&mmetric", "", NoKey(), "node-type-auto-smooth", Disabled},
    {"action_copy", "&Copy", "", Std(QKeySequence::Copy), "edit-copy", None},
    {"action_cut", "Cu&t", "", Std(QKeySequence::Cut), "edit-cut", None},
    {"action_paste", "&Paste", "", Std(QKeySequence::Paste), "edit-paste", None},
    {"action_select_all", "&Select All", "", Std(QKeySequence::SelectAll), "edit-select-all",
     Disabled},
    {"action_raise_to_top", "Raise to &Top", "Home", NoKey(), "layer-top", None},
    {"action_raise", "&Raise", "PgUp", NoKey(), "layer-raise", None},
    {"action_lower", "&Lower", "PgDown", NoKey(), "layer-lower", None},
    {"action_lower_to_bottom", "Lower to &Bottom", "End", NoKey(), "layer-bottom", None},
    {"action_reload", "Re&load", "", Key("Ctrl+F5"), "document-revert", None},
    {"action_undo", "&Undo %1", "", Std(QKeySequence::Undo), "edit-undo", Disabled},
    {"action_redo", "&Redo %1", "", Std(QKeySequence::Redo), "edit-redo", Disabled},
    {"action_view_fit", "&Fit Animation", "", NoKey(), "zoom-fit-page", None},
    {"action_view_reset", "Re&set View", "", NoKey(), "zoom-original", None},
    {"action_view_reset_rotation", "&Reset Rotation", "", NoKey(), "rotation-allowed", None},
    {"action_view_zoom_in", "Zoom &In", "", NoKey(), "zoom-in", None},
    {"action_view_zoom_out", "Zoom &Out", "", NoKey(), "zoom-out", None},
    {"action_view_zoom_reset", "Reset &Zoom", "", NoKey(), "zoom-original", None},
    {"action_preferences", "Pr&eferences...", "", NoKey(), "settings-configure", None},
    {"action_about", "About...", "", NoKey(), "help-about", None},
    {"action_new_layer_color", "Solid &Color Layer", "", NoKey(), "object-fill", None},
    {"action_render_frame_raster", "&Raster...", "", NoKey(), "image-png", None},
    {"action_render_frame_svg", "S&VG...", "", NoKey(), "image-svg+xml", None},
    {"action_online_manual", "Online &Manual...", "", NoKey(), "help-browser", None},
    {"action_report_issue", "Report &Issue...", "", NoKey(), "tools-report-bug", None},
    {"action_group", "&Group", "", Key("Ctrl+G"), "object-group", None},
    {"action_ungroup", "&Ungroup", "", Key("Ctrl+Shift+G"), "object-ungroup", None},
    {"action_move_to", "&Move to...", "", NoKey(), "selection-move-to-layer-above", None},
    {"action_validate_tgs", "Validate &Telegram Sticker", "", NoKey(), "telegram", None},
    {"action_resize", "Re&size...", "", NoKey(), "transform-scale", None},
    {"action_donate", "Donate...", "", NoKey(), "love", None},
    {"action_new_fill", "&Fill", "", NoKey(), "format-fill-color", None},
    {"action_new_stroke", "&Stroke", "", NoKey(), "format-stroke-color", None},
    {"action_new_layer", "&Layer", "", NoKey(), "folder", None},
    {"action_open_last", "Open Most Recent", "", Key("Ctrl+Shift+O"), "document-open-recent",
     Disabled},
    {"action_import_image", "Add &Image...", "", Key("Ctrl+I"), "insert-image", None},
    {"action_delete", "&Delete", "", Key("Del"), "edit-delete", None},
    {"action_segment_lines", "Make segments straight", "", NoKey(), "node-segment-line", Disabled},
    {"action_segment_curve", "Make segments curved", "", NoKey(), "node-segment-curve", Disabled},
    {"action_export", "&Export...", "", Key("Ctrl+E"), "document-export", None},
    {"action_export_as", "E&xport As...", "", Key("Ctrl+Shift+E"), "document-export", None},
    {"action_node_dissolve", "Dissolve Nodes", "", NoKey(), "format-node-curve", Disabled},
    {"action_document_cleanup", "Cleanup", "", NoKey(), "document-cleanup", None},
    {"action_timing", "Timing...", "", NoKey(), "player-time", None},
    {"action_play", "&Play", "", Key("Space"), "media-playback-start", None},
    {"action_play_loop", "&Loop", "", NoKey(), "media-playlist-repeat", Checkable | Checked},
    {"action_record", "&Record Keyframes", "", NoKey(), "media-record", Checkable},
    {"action_frame_first", "Jump to &Start", "", NoKey(), "go-first", None},
    {"action_frame_last", "Jump to &End", "", NoKey(), "go-last", None},
    {"action_frame_next", "&Next Frame", "", Key("Right"), "go-next", None},
    {"action_frame_prev", "Pre&vious Frame", "", Key("Left"), "go-previous", None},
    {"action_metadata", "Metadata...", "", NoKey(), "documentinfo", None},
    {"action_trace_bitmap", "Trace Bitmap...", "", NoKey(), "bitmap-trace", None},
    {"action_lottie_preview", "&Lottie (SVG)", "", NoKey(), "", None},
    {"action_svg_preview", "&SVG (SMIL)", "", NoKey(), "", None},
    {"action_lottie_canvas_preview", "Lottie (canvas)", "", NoKey(), "", None},
    {"action_duplicate", "Duplicate", "", Key("Ctrl+D"), "edit-duplicate", None},
    {"action_align_to_selection", "Selection", "", NoKey(), "select-rectangular",
     Checkable | Checked},
    {"action_align_to_canvas", "Canvas", "", NoKey(), "snap-page", Checkable},
    {"action_align_hor_left", "Left", "", NoKey(), "align-horizontal-left", None},
    {"action_align_hor_center", "Center", "", NoKey(), "align-horizontal-center", None},
    {"action_align_hor_right", "Right", "", NoKey(), "align-horizontal-right", None},
    {"action_align_vert_top", "Top", "", NoKey(), "align-vertical-top", None},
    {"action_align_vert_center", "Center", "", NoKey(), "align-vertical-center", None},
    {"action_align_vert_bottom", "Bottom", "", NoKey(), "align-vertical-bottom", None},
    {"action_align_to_canvas_group", "Canvas (as Group)", "", NoKey(), "object-group", Checkable},
    {"separator_align_relative_to", "Relative To", "", NoKey(), "", None},
    {"separator_align_horizontal", "Horizontal", "", NoKey(), "", None},
    {"separator_align_vertical", "Vertical", "", NoKey(), "", None},
    {"action_align_hor_left_out", "Outside Left", "", NoKey(), "align-horizontal-right-out", None},
    {"action_align_hor_right_out", "Outside Right", "", NoKey(), "align-horizontal-left-out", None},
    {"action_align_vert_top_out", "Outside Top", "", NoKey(), "align-vertical-bottom-out", None},
    {"action_align_vert_bottom_out", "Outside Bottom", "", NoKey(), "align-vertical-top-out", None},
    {"action_import", "&Import...", "", Key("Ctrl+Shift+I"), "document-import", None},
    {"action_paste_as_composition", "Paste as Composition", "", Key("Ctrl+Shift+V"),
     "special_paste", None},
    {"action_flip_view", "F&lip View", "", NoKey(), "object-flip-horizontal", None},
    {"action_save_as_template", "Save as Template", "", NoKey(), "document-save-as-template", None},
    {"action_text_put_on_path", "&Put on Path", "", NoKey(), "text-put-on-path", None},
    {"action_text_remove_from_path", "&Remove from Path", "", NoKey(), "text-remove-from-path",
     None},
    {"action_validate_discord", "Validate Discord Sticker", "", NoKey(), "discord", None},
    {"action_insert_emoji", "Emo&ji...", "", NoKey(), "smiley-shape", None},
    {"action_open_lottiefiles", "Import from LottieFiles...", "", NoKey(), "lottiefiles", None},
    {"action_export_sequence", "Export as Image Sequence...", "", NoKey(), "folder-images", None},
    {"action_layout_custom", "Custom", "", NoKey(), "", Checkable},
    {"action_layout_automatic", "Automatic", "", NoKey(), "", Checkable},
    {"action_layout_wide", "Wide", "", NoKey(), "", Checkable},
    {"action_layout_compact", "Compact", "", NoKey(), "", Checkable},
    {"action_rive_preview", "RIVE (canvas)", "", NoKey(), "", None},
    {"action_lottiefiles_preview", "LottieFiles", "", NoKey(), "", None},
    {"action_layout_medium", "Medium", "", NoKey(), "", Checkable},
};

// Only the tooltips that are spelled out. For an action that is not listed, ActionsMatchTheTable
// expects the tooltip that Qt derives from the text.
const std::pair<const char*, const char*> tooltip_table[] = {
    {"action_node_remove", "Delete Nodes"},
    {"action_document_cleanup", "Remove unused assets"},
    {"action_layout_custom", "Customized Layout"},
    {"action_layout_automatic", "Determines the best layout based on screen size"},
    {"action_layout_wide", "Layout best suited for larger screens"},
    {"action_layout_compact", "Layout best suited for smaller screens"},
    {"action_layout_medium", "More compact that Wide but larger than Compact"},
};

// Describes one menu together with its place in the tree. A submenu appears twice: as a row of its
// own that names its parent, and as "[name]" among the parent's entries. Both are checked, so both
// need the same edit.
struct MenuRow
{
    const char* name;
    const char* parent; // "" for the menu bar
    const char* title;
    const char* icon;
    /// Entries as the form leaves them: object names, "|" for a separator, "[menu]" for a submenu.
    QStringList entries;
};

// Has to be defined above menu_table and toolbar_table. Those tables copy it while they are
// initialized at program start, and within one source file such objects are initialized in the
// order of their definition; placed below, it would still be empty or unconstructed when copied.
const QString sep = QStringLiteral("|");

// The order of rows is free, since menus are looked up by name, but the number of rows is compared
// with the number of menus in the window. The order inside entries does matter. A row with {sep}
// expects a menu holding a lone separator, and a row with {} expects an empty one.
const MenuRow menu_table[] = {
    {"menu_file",
     "",
     "&File",
     "",
     {"action_new",
      "[menu_new_from_template]",
      "action_open",
      "action_import_image",
      "action_import",
      "action_open_lottiefiles",
      "action_open_last",
      "[menu_open_recent]",
      sep,
      "action_reload",
      "action_save",
      "action_save_as",
      "action_save_as_template",
      sep,
      "action_export",
      "action_export_as",
      "action_export_sequence",
      sep,
      "action_close",
      sep,
      "action_quit"}},
    {"menu_open_recent", "menu_file", "Open &Recent", "document-open-recent", {sep}},
    {"menu_new_from_template", "menu_file", "New from Template", "document-new-from-template", {}},
    {"menu_tools", "", "&Tools", "", {}},
    {"menu_layers",
     "",
     "&Layers",
     "",
     {"[menu_new_layer]", "action_new_precomp_selection", "action_new_precomp", sep}},
    {"menu_new_layer",
     "menu_layers",
     "&New",
     "list-add",
     {"[menu_new_comp_layer]", "action_new_layer", "action_new_group", "action_new_fill",
      "action_new_stroke", "action_insert_emoji"}},
    {"menu_new_comp_layer", "menu_new_layer", "&Composition", "component", {sep}},
    {"menu_path",
     "",
     "&Path",
     "",
     {sep,
      "action_object_to_path",
      "action_trace_bitmap",
      sep,
      "action_path_add",
      "action_path_subtract",
      "action_path_intersect",
      "action_path_xor",
      sep,
      "action_path_reverse",
      sep,
      "action_node_dissolve",
      "action_node_remove",
      "action_node_add",
      sep,
      "action_node_join",
      "action_node_split",
      sep,
      "action_node_type_corner",
      "action_node_type_smooth",
      "action_node_type_symmetric",
      sep,
      "action_segment_lines",
      "action_segment_curve"}},
    {"menu_edit",
     "",
     "&Edit",
     "",
     {"action_undo", sep, "action_redo", sep, "action_cut", "action_copy", "action_paste",
      "action_paste_as_composition", "action_duplicate", "action_select_all", "action_delete", sep,
      "action_preferences"}},
    {"menu_view",
     "",
     "&View",
     "",
     {sep, "[menu_views]", "[menu_layout]", "[menu_toolbars]", "action_view_zoom_in",
      "action_view_zoom_out", "action_view_zoom_reset", "action_view_fit",
      "action_view_reset_rotation", "action_flip_view"}},
    {"menu_views", "menu_view", "&Views", "", {sep}},
    {"menu_toolbars", "menu_view", "Tool&bars", "", {}},
    {"menu_layout",
     "menu_view",
     "&Layout",
     "",
     {"action_layout_custom", "action_layout_automatic", "action_layout_wide",
      "action_layout_medium", "action_layout_compact"}},
    {"menu_help",
     "",
     "&Help",
     "",
     {"action_online_manual", "action_donate", "action_report_issue", "action_about"}},
    {"menu_plugins", "", "Plu&gins", "", {}},
    {"menu_document",
     "",
     "&Document",
     "",
     {"[menu_render_single_frame]", "[menu_web_preview]", "action_validate_tgs",
      "action_validate_discord", sep, "action_resize", "action_timing", "action_metadata", sep,
      "action_document_cleanup"}},
    {"menu_render_single_frame",
     "menu_document",
     "Render Single &Frame",
     "image-x-generic",
     {"action_render_frame_raster", "action_render_frame_svg"}},
    {"menu_web_preview",
     "menu_document",
     "&Web Preview",
     "internet-web-browser",
     {"action_lottie_preview", "action_lottie_canvas_preview", "action_svg_preview",
      "action_rive_preview"}},
    {"menu_playback",
     "",
     "&Playback",
     "",
     {"action_play", "action_play_loop", "action_record", sep, "action_frame_first",
      "action_frame_prev", "action_frame_next", "action_frame_last"}},
    {"menu_object",
     "",
     "&Object",
     "",
     {"action_raise_to_top", "action_raise", "action_lower", "action_lower_to_bottom",
      "action_move_to", sep, "action_group", "action_ungroup", sep, "[menu_align]"}},
    {"menu_align",
     "menu_object",
     "&Align and Distribute",
     "dialog-align-and-distribute",
     {"separator_align_relative_to", "action_align_to_selection", "action_align_to_canvas",
      "action_align_to_canvas_group", "separator_align_horizontal", "action_align_hor_left_out",
      "action_align_hor_left", "action_align_hor_center", "action_align_hor_right",
      "action_align_hor_right_out", "separator_align_vertical", "action_align_vert_top_out",
      "action_align_vert_top", "action_align_vert_center", "action_align_vert_bottom",
      "action_align_vert_bottom_out"}},
    {"menu_text", "", "&Text", "", {"action_text_put_on_path", "action_text_remove_from_path"}},
};

// Left to right. Names stand here without brackets; MenusMatchTheTable adds them, because
// entry_name() reports a menu on the bar as "[menu_file]". It must hold the same menus as the rows
// of menu_table whose parent is "".
const QStringList menu_bar_order = {
    "menu_file",   "menu_edit",   "menu_tools", "menu_view", "menu_document", "menu_playback",
    "menu_layers", "menu_object", "menu_path",  "menu_text", "menu_plugins",  "menu_help",
};

// Uses the same entry notation as MenuRow, because both are compared with the output of
// entry_names().
struct ToolbarRow
{
    const char* name;
    const char* title;
    Qt::ToolBarArea area;
    QStringList entries;
};

// The size of this table is not checked. A toolbar without a row is noticed through
// dock_and_toolbar_order, so a new toolbar belongs in both places. The separator that ends
// toolbar_main is part of the expectation.
const ToolbarRow toolbar_table[] = {
    {"toolbar_main",
     "Main Toolbar",
     Qt::TopToolBarArea,
     {"action_new",
      "action_open",
      "action_save",
      "action_save_as",
      "action_export",
      sep,
      "action_undo",
      "action_redo",
      sep,
      "action_copy",
      "action_cut",
      "action_paste",
      sep,
      "action_select_all",
      sep,
      "action_raise_to_top",
      "action_raise",
      "action_lower",
      "action_lower_to_bottom",
      "action_move_to",
      sep}},
    {"toolbar_node",
     "Node Editing",
     Qt::TopToolBarArea,
     {"action_node_type_corner", "action_node_type_smooth", "action_node_type_symmetric", sep,
      "action_node_dissolve", "action_node_remove", "action_node_add", sep, "action_segment_lines",
      "action_segment_curve"}},
    {"toolbar_tools", "Tools", Qt::LeftToolBarArea, {}},
};

// The title and the icon are those of the dock as a window, read through windowTitle() and
// windowIcon().
struct DockRow
{
    const char* name;
    const char* title;
    const char* icon;
    Qt::DockWidgetArea area;
    /// Object names of the contents, the content widget first.
    QStringList contents;
};

// Rows may stand in any order, but there must be one for each dock, as the count is compared.
// contents must never be empty, because the test takes its first entry as the name of the content
// widget. The later names may belong to layouts as well as to widgets.
const DockRow dock_table[] = {
    {"dock_colors",
     "Fill",
     "color-management",
     Qt::RightDockWidgetArea,
     {"dockWidgetContents", "verticalLayout_2", "fill_style_widget"}},
    {"dock_tools",
     "Tools",
     "tools",
     Qt::LeftDockWidgetArea,
     {"dock_tools_contents", "dock_tools_layout_parent"}},
    {"dock_tool_options",
     "Tool Options",
     "settings-configure",
     Qt::LeftDockWidgetArea,
     {"dockWidgetContents_3", "verticalLayout_15", "dock_tool_options_scroll_area",
      "scrollAreaWidgetContents", "verticalLayout_9", "tool_settings_widget", "page"}},
    {"dock_layers",
     "Layers",
     "dialog-layers",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_4", "verticalLayout_4", "view_document_node", "horizontalLayout_3",
      "btn_layer_add", "btn_layer_duplicate", "btn_layer_remove", "btn_layer_top", "btn_layer_up",
      "btn_layer_down", "btn_layer_bottom"}},
    {"dock_properties",
     "Properties",
     "document-properties",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_5", "verticalLayout_5", "view_properties"}},
    {"dock_timeline",
     "Timeline",
     "player-time",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_6", "verticalLayout_6", "play_controls", "timeline_widget"}},
    {"dock_script_console",
     "Script Console",
     "utilities-terminal",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_2", "verticalLayout_7", "console"}},
    {"dock_logs",
     "Logs",
     "utilities-log-viewer",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_7", "verticalLayout_8", "view_logs"}},
    {"dock_stroke",
     "Stroke",
     "object-stroke-style",
     Qt::RightDockWidgetArea,
     {"dockWidgetContents_8", "verticalLayout_3", "stroke_style_widget"}},
    {"dock_undo",
     "Undo History",
     "edit-undo-history",
     Qt::RightDockWidgetArea,
     {"dockWidgetContents_9", "verticalLayout_10", "view_undo"}},
    {"dock_swatches",
     "Swatch",
     "paint-swatch",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_10", "verticalLayout_11", "document_swatch_widget"}},
    {"dock_gradients",
     "Gradients",
     "color-gradient",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_11", "verticalLayout_12", "widget_gradients"}},
    {"dock_align",
     "Align",
     "dialog-align-and-distribute",
     Qt::LeftDockWidgetArea,
     {"dockWidgetContents_12", "dock_align_grid"}},
    {"dock_assets",
     "Assets",
     "folder-stash",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_13", "verticalLayout_13", "view_assets"}},
    {"dock_snippets",
     "Snippets",
     "dialog-scripts",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_14", "verticalLayout_14", "widget"}},
    {"dock_time_slider",
     "Compact Timelime",
     "player-time",
     Qt::BottomDockWidgetArea,
     {"dockWidgetContents_15", "horizontalLayout", "play_controls_2", "scroll_time"}},
};

/// Docks and toolbars in creation order.
const QStringList dock_and_toolbar_order = {
    "toolbar_main",    "dock_colors",   "dock_tools",          "dock_tool_options", "dock_layers",
    "dock_properties", "dock_timeline", "dock_script_console", "dock_logs",         "dock_stroke",
    "dock_undo",       "dock_swatches", "toolbar_node",        "dock_gradients",    "dock_align",
    "dock_assets",     "toolbar_tools", "dock_snippets",       "dock_time_slider",
};

// Turns an action into the notation of the tables, so that a whole menu or toolbar can be compared
// as one list of strings.
QString entry_name(QAction* action)
{
    // Asked first, because an entry that opens a submenu is identified by the menu's object name:
    // the entry for menu_align becomes "[menu_align]".
    if ( QMenu* menu = action->menu() )
        return "[" + menu->objectName() + "]";
    // Separators are reported without their object name. The separator_align_* rows therefore also
    // state that those actions are ordinary named entries: if Qt regarded them as separators, they
    // would come out here as "|" and the comparison with menu_align would fail.
    if ( action->isSeparator() )
        return sep;
    return action->objectName();
}

// Keeps order and duplicates, so comparing the result checks position as well as membership.
QStringList entry_names(const QList<QAction*>& actions)
{
    QStringList names;
    for ( QAction* action : actions )
        names << entry_name(action);
    return names;
}

/// The icon comes from the theme under that name; no icon where the table names none.
void expect_icon(const QIcon& icon, const char* name, const QString& owner)
{
    // Needs a non-null name; the tables write "" where there is no icon.
    if ( !*name )
    {
        EXPECT_TRUE(icon.isNull()) << owner.toStdString();
        return;
    }
    // Compares the theme name, not the pixels, which is why the test theme can use the same
    // picture for each icon.
    EXPECT_EQ(icon.name(), QString::fromLatin1(name)) << owner.toStdString();
}

/// The form on a plain main window, as the form alone leaves it.
class MainWindowForm : public testing::Test
{
protected:
    // Runs once before the first test of the suite. The tests share the resulting window and form,
    // so one that altered them would affect those that run after it.
    static void SetUpTestSuite()
    {
        // Has to come before setupUi, so that the icons the form asks for by name are found in the
        // test theme.
        install_icon_theme();
        window = new QMainWindow();
        form = new Ui_KelvaneWindow();
        // The form connects its actions to the slots of the editor's window, which a plain
        // main window lacks; those connection warnings say nothing about the form.
        auto previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        form->setupUi(window);
        // The handler is global to the process, and while the silent one is installed every Qt
        // message is dropped, not just those about connections. It is put back straight after
        // setupUi so that later tests still report theirs.
        qInstallMessageHandler(previous);
    }

    // Undoes the setup in an order that matters: first the objects that may still use the icons,
    // then the theme settings, and last the directory that holds the files.
    static void TearDownTestSuite()
    {
        delete form;
        delete window;
        // The theme is a setting of the whole process; without restoring it, tests outside this
        // fixture would look for icons in a directory that is about to disappear.
        QIcon::setThemeSearchPaths(old_search_paths);
        QIcon::setThemeName(old_theme);
        // Destroying a QTemporaryDir also deletes the directory on disk, hence last.
        delete theme_dir;
    }

    /// A theme that has every icon the tables name, so that each icon is checked by its name.
    static void install_icon_theme()
    {
        theme_dir = new QTemporaryDir();
        QDir root(theme_dir->path());
        // Creates both levels at once. The outer directory name is the theme's name as given to
        // setThemeName() below, and the inner one must match the Directories entry of the index.
        root.mkpath("kv_form_test/32x32");
        QFile index(root.filePath("kv_form_test/index.theme"));
        index.open(QIODevice::WriteOnly);
        // The index is what makes the directory an icon theme. Its Directories entry and the
        // section of the same name tell Qt that 32x32 holds icons of the fixed size 32.
        index.write(
            "[Icon Theme]\nName=kv_form_test\nDirectories=32x32\n\n[32x32]\nSize=32\nType=Fixed\n");
        // Closing flushes the text to disk before Qt reads the file.
        index.close();

        // Same size as the index declares. A new pixmap has undefined content, so it is filled;
        // the colour itself is never checked.
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::red);
        // Skips the empty name, which would otherwise produce a file called ".png". A name used
        // more than once, such as player-time for both action_timing and dock_timeline, just
        // overwrites the same file with the same picture.
        auto add = [&](const char* name) {
            if ( *name )
                pixmap.save(root.filePath(
                    QStringLiteral("kv_form_test/32x32/%1.png").arg(QString::fromLatin1(name))));
        };
        // The names are taken from the tables themselves, so an icon added to a row gets its file
        // without a further step.
        for ( const ActionRow& row : action_table )
            add(row.icon);
        for ( const MenuRow& row : menu_table )
            add(row.icon);
        for ( const DockRow& row : dock_table )
            add(row.icon);

        // Saved before the two setters below replace them, for TearDownTestSuite to restore.
        old_search_paths = QIcon::themeSearchPaths();
        old_theme = QIcon::themeName();
        // Replaces the search paths instead of extending them, so themes installed under the
        // earlier paths do not take part. The path is the parent of the theme directory, not the
        // theme directory itself.
        QIcon::setThemeSearchPaths({root.path()});
        QIcon::setThemeName("kv_form_test");
    }

    // Looks at direct children alone, because widgets inside the window can own actions too and
    // those are not the form's. Returns null when the name is missing, so callers assert before
    // using it.
    static QAction* action(const char* name)
    {
        return window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    }

    // Static because the suite-level setup fills them once for all tests. The widgets are held by
    // pointer since they can be created only after the application object exists, which is too
    // late for objects built at program start.
    static QMainWindow* window;
    static Ui_KelvaneWindow* form;
    static QTemporaryDir* theme_dir;
    static QStringList old_search_paths;
    static QString old_theme;
};

QMainWindow* MainWindowForm::window = nullptr;
Ui_KelvaneWindow* MainWindowForm::form = nullptr;
QTemporaryDir* MainWindowForm::theme_dir = nullptr;
QStringList MainWindowForm::old_search_paths;
QString MainWindowForm::old_theme;

TEST_F(MainWindowForm, ActionsMatchTheTable)
{
    // children() lists objects in the order they were added, so this comparison catches a missing,
    // extra, renamed or reordered action. The loop over the rows further down could not notice an
    // extra one.
    QStringList created;
    for ( QObject* child : window->children() )
        if ( auto action = qobject_cast<QAction*>(child) )
            created << action->objectName();
    QStringList expected;
    for ( const ActionRow& row : action_table )
        expected << row.name;
    // EXPECT and not ASSERT, so that the checks of each row still run and show which action
    // differs.
    EXPECT_EQ(created, expected);

    // Keyed by QString so that names are compared by content; with const char* keys the map would
    // compare addresses.
    std::map<QString, QString> tooltips;
    for ( const auto& [name, tooltip] : tooltip_table )
        tooltips[name] = tooltip;

    for ( const ActionRow& row : action_table )
    {
        // Adds the row's name to each failure reported in this pass, including those from
        // expect_icon().
        SCOPED_TRACE(row.name);
        QAction* found = action(row.name);
        // Ends the test here when an action is missing, since the lines below dereference the
        // pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(found->shortcut(), QKeySequence(QString::fromLatin1(row.form_shortcut)));
        // Uses count() because operator[] would insert an empty entry for an unlisted name. The
        // other branch repeats what Qt does to build a tooltip from the text: "Save &As..." loses
        // the ampersand and the dots and becomes "Save As".
        if ( tooltips.count(row.name) )
            EXPECT_EQ(found->toolTip(), tooltips[row.name]);
        else
            EXPECT_EQ(found->toolTip(), QString::fromUtf8(row.text).remove('&').remove("..."));
        expect_icon(found->icon(), row.icon, row.name);
        EXPECT_EQ(found->isCheckable(), bool(row.flags & Checkable));
        // The conversion to bool is needed: for Checkable | Checked the mask gives 3 & 2 = 2, and
        // comparing true with the number 2 would fail.
        EXPECT_EQ(found->isChecked(), bool(row.flags & Checked));
        // Inverted, since the table marks the disabled actions: flags 4 gives false, flags 0 gives
        // true.
        EXPECT_EQ(found->isEnabled(), !(row.flags & Disabled));
    }
}

TEST_F(MainWindowForm, MenusMatchTheTable)
{
    // menuBar() creates an empty bar when the window has none, so the pointer proves nothing; the
    // object name shows that this is the bar of the form.
    ASSERT_EQ(window->menuBar()->objectName(), "menuBar");
    EXPECT_EQ(entry_names(window->menuBar()->actions()), [] {
        QStringList names;
        for ( const QString& name : menu_bar_order )
            names << "[" + name + "]";
        return names;
    }());

    // Guards against a menu that has no row. The search covers all levels, and the prefix keeps
    // out menus that embedded widgets may own. startsWith() counts as 0 or 1 in the sum.
    int menus = 0;
    for ( QMenu* menu : window->findChildren<QMenu*>() )
        menus += menu->objectName().startsWith("menu_");
    EXPECT_EQ(menus, int(std::size(menu_table)));
    for ( const MenuRow& row : menu_table )
    {
        SCOPED_TRACE(row.name);
        // Searches all levels, because a submenu is a child of its parent menu and not of the
        // window.
        auto menu = window->findChild<QMenu*>(row.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(row.title));
        expect_icon(menu->icon(), row.icon, row.name);
        // An empty parent stands for the menu bar. If the named parent does not exist, the lookup
        // gives null and the comparison fails, because a menu found inside the window has a
        // parent. The casts give both branches one common type.
        QObject* expected_parent =
            *row.parent ? static_cast<QObject*>(window->findChild<QMenu*>(row.parent))
                        : static_cast<QObject*>(window->menuBar());
        EXPECT_EQ(menu->parent(), expected_parent);
        EXPECT_EQ(entry_names(menu->actions()), row.entries);
    }
}

TEST_F(MainWindowForm, ToolbarsAndDocksMatchTheTable)
{
    // Docks and toolbars are gathered in one pass because the form creates them interleaved:
    // toolbar_node comes between dock_swatches and dock_gradients. The expected list has 19 names,
    // for 16 docks and 3 toolbars.
    QStringList created;
    for ( QObject* child : window->children() )
        if ( qobject_cast<QDockWidget*>(child) || qobject_cast<QToolBar*>(child) )
            created << child->objectName();
    EXPECT_EQ(created, dock_and_toolbar_order);

    for ( const ToolbarRow& row : toolbar_table )
    {
        SCOPED_TRACE(row.name);
        auto toolbar = window->findChild<QToolBar*>(row.name);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->windowTitle(), row.title);
        EXPECT_EQ(window->toolBarArea(toolbar), row.area);
        // For toolbar_tools the row expects an empty list, so the form itself must leave that
        // toolbar without actions.
        EXPECT_EQ(entry_names(toolbar->actions()), row.entries);
    }
    // Stands outside the table because the icon size is checked for this toolbar alone.
    EXPECT_EQ(form->toolbar_tools->iconSize(), QSize(40, 40));

    // Counts docks at all levels, while the list above sees direct children of the window, so a
    // dock nested in another widget would show up here.
    EXPECT_EQ(window->findChildren<QDockWidget*>().size(), int(std::size(dock_table)));
    for ( const DockRow& row : dock_table )
    {
        SCOPED_TRACE(row.name);
        auto dock = window->findChild<QDockWidget*>(row.name);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), row.title);
        expect_icon(dock->windowIcon(), row.icon, row.name);
        EXPECT_EQ(window->dockWidgetArea(dock), row.area);
        // The checks below go through the content widget, so a dock without one has to stop the
        // test.
        ASSERT_NE(dock->widget(), nullptr);
        EXPECT_EQ(dock->widget()->objectName(), row.contents.front());
        // Searches below this dock's content widget, so an object that ended up in another dock
        // fails. The type is QObject because some of the names are layouts, which a search for
        // widgets would miss. Presence is all that is checked here, not order or type.
        for ( const QString& name : row.contents.mid(1) )
            EXPECT_NE(dock->widget()->findChild<QObject*>(name), nullptr) << name.toStdString();
    }
}

TEST_F(MainWindowForm, CentralAreaAndWindowSettings)
{
    // setupUi gives this name to a window that has none; AWindowWithANameKeepsIt covers the other
    // case.
    EXPECT_EQ(window->objectName(), "kelvane__gui__KelvaneWindow");
    EXPECT_EQ(window->size(), QSize(1446, 933));
    EXPECT_TRUE(window->acceptDrops());
    // Compares the full set of options, so an additional one fails just like a missing one.
    EXPECT_EQ(window->dockOptions(), QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                                         QMainWindow::AllowTabbedDocks);
    QWidget* central = window->centralWidget();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->objectName(), "centralwidget");
    // Reads the names by layout index, which pins the order of the widgets. It relies on the
    // layout holding widgets directly, since widget() is null for a spacer or a nested layout.
    QStringList order;
    for ( int i = 0; i < form->verticalLayout->count(); i++ )
        order << form->verticalLayout->itemAt(i)->widget()->objectName();
    EXPECT_EQ(order, QStringList({"message_widget", "tab_bar", "canvas"}));
    // Like menuBar(), statusBar() creates a bar on demand, so the object name is what identifies
    // the one from the form.
    EXPECT_EQ(window->statusBar()->objectName(), "status_bar");

    // One string per button, because the text and the tooltip are expected to be the same. The
    // dock table checks that these buttons exist in dock_layers; their wording is checked here.
    const char* const layer_buttons[][2] = {
        {"btn_layer_add", "Add"},
        {"btn_layer_duplicate", "Duplicate"},
        {"btn_layer_remove", "Remove"},
        {"btn_layer_top", "Move To Top"},
        {"btn_layer_up", "Move Up"},
        {"btn_layer_down", "Move Down"},
        {"btn_layer_bottom", "Move To Bottom"},
    };
    for ( const auto& [name, text] : layer_buttons )
    {
        auto button = window->findChild<QToolButton*>(name);
        // The name is streamed by hand, as this loop has no SCOPED_TRACE.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->toolTip(), text);
    }
}

// Uses a window of its own and not the fixture's, because the name has to be set before setupUi
// runs and the shared window has already been through it.
TEST(MainWindowFormNames, AWindowWithANameKeepsIt)
{
    QMainWindow window;
    window.setObjectName("mine");
    Ui_KelvaneWindow form;
    // Silenced for the same reason as in the fixture: a plain window lacks the slots that the form
    // connects to.
    auto previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    form.setupUi(&window);
    qInstallMessageHandler(previous);
    EXPECT_EQ(window.objectName(), "mine");
}

/// The editor's window: start-up shortcuts on top of the form's.
TEST(MainWindowActions, StartupShortcutsAndFlags)
{
    // Built without the fixture, so the test theme is not installed here, and icons are left out
    // of the checks below.
    KelvaneWindow window(false, false);
    for ( const ActionRow& row : action_table )
    {
        SCOPED_TRACE(row.name);
        auto found = window.findChild<QAction*>(row.name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(found, nullptr);
        QList<QKeySequence> expected = row.startup.sequences();
        // A start-up key replaces the form's shortcut, and without one the form's stays.
        // action_group expects Ctrl+G from its start-up key, action_tool_select has none and
        // expects F1 from the form, and action_view_fit has neither and expects an empty list. A
        // standard key that the platform leaves unbound also ends up expecting none, as those rows
        // have no form shortcut.
        if ( expected.isEmpty() && *row.form_shortcut )
            expected = {QKeySequence(QString::fromLatin1(row.form_shortcut))};
        // Compares the whole list and not just the primary shortcut, because a standard key can
        // bring several sequences.
        EXPECT_EQ(found->shortcuts(), expected);
        // The layout choice is made at start-up; every other flag is the form's until used.
        if ( !QString::fromLatin1(row.name).startsWith("action_layout_") )
        {
            EXPECT_EQ(found->isChecked(), bool(row.flags & Checked));
        }
        // Applies to the layout actions too; the exception above concerns their checked state
        // alone.
        EXPECT_EQ(found->isEnabled(), !(row.flags & Disabled));
    }
}

} // namespace

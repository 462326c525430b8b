#pragma once

// The main window's private state. Every source file of the window reaches the widgets, the
// document and the views through it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDataStream>
#include <QLabel>
#include <QLockFile>
#include <QPointer>
#include <QSharedMemory>
#include <QStringList>

#include "compat/color_widgets/color_palette_model.hpp"
#include "editor/app/log/log_line.hpp"
#include "editor/app/log_model.hpp"
#include "editor/core/command/structure_commands.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/document/io_options.hpp"
#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/local_socket.hpp"
#include "editor/core/network/reply.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/item_models/asset_proxy_model.hpp"
#include "editor/gui/item_models/document_node_model.hpp"
#include "editor/gui/item_models/property_model_single.hpp"
#include "editor/gui/widgets/dock_widget_style.hpp"
#include "editor/gui/widgets/property_delegate.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_layout_choice.hpp"

// The form, generated from kelvane_window.ui.
#include "ui_kelvane_window.h"

class QComboBox;
class QDropEvent;
class QFileInfo;
class QMimeData;

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::plugin {
class ActionService;
} // namespace kelvane::plugin

namespace kelvane::gui::settings {
class DocumentTemplate;
} // namespace kelvane::gui::settings

namespace kelvane::gui::tools {
class EditTool;
} // namespace kelvane::gui::tools

namespace kelvane::model {
class BrushStyle;
class Group;
class Image;
class ShapeElement;
class TextShape;
} // namespace kelvane::model

namespace kelvane::gui {

namespace font {
class FontLoader;
} // namespace font

class AboutDialog;
class FlowLayout;
class IoStatusDialog;
class NodeMenuWindow;
class ScalableButton;
class ShapeStylePreviewWidget;
class ViewTransformWidget;

/// The selection and current node kept for a composition while another one is shown.
struct CompState
{
    std::vector<model::VisualNode*> selection;
    model::VisualNode* current = nullptr;
};

enum class AlignDirection
{
    Horizontal,
    Vertical,
};

enum class AlignPosition
{
    Begin,
    Center,
    End,
};

/// A square button of the align dock that runs `action`.
ScalableButton* action_button(QAction* action, QWidget* parent);
/// Adds `action` to `box` and keeps the two in step.
void action_combo(QComboBox* box, QAction* action);

class KelvaneWindow::Private : public Ui_KelvaneWindow
{
public:
    std::unique_ptr<model::Document> current_document;
    item_models::PropertyModelSingle property_model;
    item_models::DocumentNodeModel document_node_model;
    item_models::AssetProxyModel asset_model;
    graphics::DocumentScene scene;
    model::Composition* comp = nullptr;
    KelvaneWindow* parent = nullptr;
    QStringList recent_files;
    io::Options export_options;
    bool current_document_has_file = false;
    QPointer<model::BrushStyle> main_brush;
    QPointer<model::BrushStyle> secondary_brush;
    tools::Tool* active_tool = nullptr;
    std::map<QString, std::vector<QWidget*>> tool_widgets;
    std::map<QString, std::vector<QAction*>> tool_actions;
    std::vector<CompState> comp_selections;
    QLabel* label_mouse_pos = nullptr;
    QLabel* label_recording = nullptr;
    QWidget* widget_recording = nullptr;
    ShapeStylePreviewWidget* widget_current_style = nullptr;
    bool updating_selection = false;
    model::DocumentNode* current_node = nullptr;
    network::AccessManager net_access;
    int autosave_timer = 0;
    int autosave_timer_mins = 0;
    bool autosave_load = false;
    QString undo_text;
    QString redo_text;
    style::PropertyDelegate property_delegate;
    style::DockWidgetStyle dock_style;
    ViewTransformWidget* view_trans_widget = nullptr;
    bool started = false;
    /// The client size of the last dock layout while the window's frame is still unknown.
    QSize layout_size;
    IoStatusDialog* dialog_import_status = nullptr;
    IoStatusDialog* dialog_export_status = nullptr;
    AboutDialog* about_dialog = nullptr;
    FlowLayout* tool_layout = nullptr;
    app::log::LogModel log_model;
    color_widgets::ColorPaletteModel palette_model;
    network::LocalSocket* ipc_socket = nullptr;
    std::unique_ptr<QDataStream> ipc_stream;
    std::unique_ptr<QSharedMemory> ipc_memory;

    // ---- Main window core and selection hub (kelvane_window.cpp, window_selection.cpp,
    // window_compositions.cpp)
    void set_current_object(model::DocumentNode* node);
    void show_current_object(model::DocumentNode* node, QObject* origin);
    void selection_changed(const std::vector<model::VisualNode*>& selected,
                           const std::vector<model::VisualNode*>& deselected);
    void scene_selection_changed(const std::vector<model::VisualNode*>& selected,
                                 const std::vector<model::VisualNode*>& deselected);
    void timeline_current_node_changed(model::VisualNode* node);
    void set_current_document_node(model::VisualNode* node);
    model::Composition* current_composition() const;
    model::VisualNode* current_document_node() const;
    std::vector<model::VisualNode*> cleaned_selection() const;
    void set_brush_reference(model::BrushStyle* brush, bool secondary);
    void set_color_def(model::BrushStyle* brush, bool secondary);
    void style_change_event();
    void setup_composition(model::Composition* composition, int index);
    void switch_composition(model::Composition* composition, int index);
    void on_remove_precomp(int index);
    void refresh_title();
    void status_message(const QString& message, int timeout);
    void show_warning(const QString& title, const QString& message,
                      app::log::Severity severity) const;
    void view_fit();
    void help_about();
    /// Name, size, frame rate and length of a new composition from the defaults; its last frame.
    int configure_new_composition(model::Composition* composition);
    /// Shows no composition (the current one is going away).
    void let_go_of_composition();
    /// Makes a composition current when none is, adding one to a document that has none.
    void ensure_current_composition();
    /// Opens the node context menu of `node` at `pos` of `view`; nothing without a node.
    void open_node_menu(model::DocumentNode* node, QWidget* view, const QPoint& pos);
    /// Moves the layers view's current row to `node` (none for null), leaving its selection.
    void set_layers_view_current(model::DocumentNode* node);
    /// The composition leaving the list right now: views that still list it may not switch
    /// to it (the tab bar moves its tabs during the removal).
    model::Composition* composition_being_removed = nullptr;
    // ---- end of core

    // ---- Document life cycle, backups and autosave (window_document.cpp, window_backup.cpp)
    /// The save prompt's detail: the file's name, and what the file lacks of the document.
    QString unsaved_changes_detail() const;
    /// Asks whether to save the unsaved changes and does what the user answers; whether the
    /// document may go.
    bool settle_unsaved_changes();
    /// The prompt's Save; whether the document may go.
    bool save_from_prompt();
    bool close_document();
    void setup_document_new(const QString& filename);
    void setup_document_ptr(std::unique_ptr<model::Document> document);
    bool setup_document_open(QIODevice* device, const io::Options& options, bool is_file);
    /// Whether the last setup_document_open read its file but kept the open document: the
    /// user chose to keep its changes, or a save of it was still running.
    bool open_kept_document = false;
    void do_setup_document();
    void document_open_from_filename(const QString& filename, const QVariantMap& settings);
    void document_open();
    void document_reload();
    void load_remote_document(const QUrl& url, io::Options options, bool open);
    /// Loads the fonts the document names from its folder or its own data; what lies on
    /// other hosts waits, with one message naming the hosts, until the user asks for it.
    void load_pending();
    void load_pending_fonts(bool remote);
    void offer_remote_resources(const std::vector<QUrl>& deferred);
    void load_remote_resources(model::Document* document);
    void cleanup_document();
    QString backup_name();
    void load_backup(model::Document* document);
    void autosave_timer_start(int minutes = -1);
    void autosave_timer_load_settings();
    void autosave_timer_tick();
    /// Writes the whole document to its backup; whether it was written.
    bool write_backup();
    /// Writes the backup where the document's file now has it and removes the one at old.
    void move_backup(const QString& old);
    void shutdown();
    void show_startup_dialog();
    /// Every view lets go of the current document (the document itself stays).
    void release_document_views();
    /// The document's options get the folder of "open_save"/"path".
    void apply_open_save_path(model::Document* document);
    /// Queues the notice that the opened file has a backup, when it has one.
    void offer_backup();
    /// Queues one notice for every backup of an animation never saved that is lying in the
    /// backup folder, to load it or to discard it.
    void offer_unsaved_backups();
    /// Queues the notice of one backup of an animation never saved.
    void offer_unsaved_backup(const QFileInfo& backup);
    /// Tells why a backup was not loaded, unless the user kept the open document, in which
    /// case the notice is offered again.
    void backup_not_loaded(const std::function<void()>& offer_again);
    /// Opens the backup of an animation never saved as a new, unsaved document.
    void load_unsaved_backup(const QString& name);
    /// Reads the backup name into a new document marked unsaved; false when it does not read.
    bool open_backup(const QString& name, bool is_file);
    /// The recovered document saves with options and exports beside their file.
    void adopt_recovered_options(const io::Options& options);
    /// Deletes the backup name, the current document's work being in a file or let go.
    void remove_backup(const QString& name);
    /// Deletes the file name, unless it is the document's own file.
    void delete_backup_file(const QString& name);
    /// Reads device into document through the options' format, noting in losses what a
    /// foreign format warns it did not bring in.
    bool read_document(QIODevice& device, const io::Options& options, model::Document* document,
                       QStringList* losses);
    /// A new document read from device with options; null when it does not read.
    std::unique_ptr<model::Document>
    read_new_document(QIODevice* device, const io::Options& options, QStringList* losses);
    /// The backup the document was read back from: its work stays there until saved or
    /// discarded.
    QString recovered_backup;
    /// The backup that was there when the document's file was opened, offered to be loaded:
    /// not this window's to write over or remove unless it is loaded.
    QString found_backup;
    /// Whether the autosave wrote a backup of the current document.
    bool backup_written = false;
    /// Held while this window writes or holds the work of a backup, so that another window
    /// (of this run or another) neither offers it nor writes over it.
    std::unique_ptr<QLockFile> backup_lock;
    /// Takes the lock of `backup`; false when a window still running holds it.
    bool hold_backup_lock(const QString& backup);
    /// Whether a window still running, not this one, holds the lock of `backup`.
    bool backup_held_elsewhere(const QString& backup) const;
    /// What the import of imported_file, the file the document was opened from, left out.
    QStringList import_losses;
    QString imported_file;
    /// Adds the fonts `loader` downloaded for `document` without dirtying a fresh document.
    void add_downloaded_fonts(font::FontLoader* loader, model::Document* document);
    /// Opens or imports a finished download of `load_remote_document`, or warns.
    void remote_document_finished(network::Reply* reply, const io::Options& options, bool open);
    // ---- end of document life cycle

    // ---- Host-application link (window_ipc.cpp)
    void ipc_connect(const QString& name);
    /// Runs one command the host sent.
    void ipc_run_command(const QString& command);
    /// Drops the link when the server runs as another user.
    void ipc_check_peer();
    /// Lets go of the socket, its stream and the shared memory.
    void ipc_drop();
    /// Cuts the socket's connections to the window, so it reports nothing more.
    void ipc_unlink();
    /// Writes the time to the host when the link is open and no command waits.
    void ipc_send_time(model::FrameTime t);
    /// The last time written to the host.
    std::optional<model::FrameTime> ipc_time_sent;
    /// A copy of the host's frame, null when there is none or its header is refused.
    QImage ipc_frame();
    /// Whether the server was found to run as this user; nothing is read before.
    bool ipc_peer_checked = false;
    /// Set while commands are being read, so that nested event loops do not read again.
    bool ipc_reading = false;
    /// The last header refused, so that a bad frame is reported once and not at every paint.
    QByteArray ipc_refused_header;
    // ---- end of host-application link

    // ---- Saving, export and previews (window_save.cpp, window_preview.cpp)
    bool save_document(bool force_dialog, bool export_);
    void validate_discord();
    void preview_lottie(const QString& renderer);
    void preview_svg();
    void preview_rive();
    void preview(io::ImportExport& format, const QVariantMap& setting_values);
    io::Options options_from_filename(const QString& filename, const QVariantMap& settings);
    /// The window's save status dialog, built on first use.
    IoStatusDialog* export_status();
    /// Runs job on the global thread pool; meanwhile stops playback and processes every
    /// event but user input, so nothing edits the document the job reads.
    void run_on_worker(const std::function<void()>& job);
    /// Writes comp to the record's file: plugin formats here, the others on a worker.
    bool write_file(const io::Options& options);
    /// True while a worker writes the document: nothing may change or replace it.
    bool save_in_progress() const;
    /// The importer of highest priority whose extensions hold suffix, or null.
    static io::ImportExport* importer_for_suffix(const QString& suffix);
    void validate_sticker(io::ImportExport& format, const QString& icon, const QString& text,
                          const std::function<void(model::Document*, model::Composition*)>& check);
    /// The frame render's file dialog; the chosen file, or empty when cancelled.
    QString ask_frame_file(const QString& suffix, const QString& filter);
    /// The save file dialog on options; false when cancelled.
    bool ask_save_file(io::Options& options);
    /// Whether saving with options writes over the file imported with losses.
    bool overwrites_lossy_import(const io::Options& options) const;
    /// Whether writing to options' file would take the place of the file the document was
    /// opened from or saved to.
    bool is_document_file(const io::Options& options) const;
    enum class LossyOverwrite
    {
        Cancel,
        SaveAsNative,
        Overwrite,
    };
    /// Asks whether to write over the file imported with losses, naming what was lost.
    LossyOverwrite ask_lossy_overwrite();
    /// The same folder and name in the editor's own format.
    static io::Options native_copy(const io::Options& options);
    /// Records the save of the document to options' file; left_out names what the file
    /// lacks, and backup is where the backup was before.
    void saved_to(const io::Options& options, const QStringList& left_out, const QString& backup);
    /// What the document's own file lacks of it, as the format told when it was saved; empty
    /// when the file holds it whole.
    QStringList file_left_out;
    /// The status-bar report of a save or an export.
    void show_save_result(bool saved, bool exported);
    bool save_running = false;
    /// Why the last save or export failed, as its format or file reported it.
    QString last_save_error;
    /// The file the last save of the document wrote.
    QString last_saved_file;
    // ---- end of saving

    // ---- Import and drop (window_import.cpp)
    QString drop_event_data(QDropEvent* event);
    void drop_file(const QString& path);
    void drop_document(const QString& path, bool as_composition);
    void dropped(const QMimeData* data);
    void import_file();
    void import_file(QIODevice* device, const io::Options& options);
    void import_file(const QString& filename, const QVariantMap& settings);
    QString get_open_image_file(const QString& title, const QString& dir,
                                QString* out_dir = nullptr);
    void import_image();
    void insert_emoji();
    void import_from_lottiefiles();
    void trace_dialog(model::DocumentNode* object);
    /// Reads the device into a document of its own and merges that into the open one as one
    /// undo step; warns and returns false when the format cannot read it.
    bool read_and_paste(QIODevice& device, const io::Options& options, const QVariantMap& settings,
                        bool as_composition);
    /// An image asset for the picture file and an image layer showing it, as one undo step.
    void add_image_layer(const QString& filename);
    /// While a worker writes the document, runs retry a little later and returns true, so
    /// an import arriving from a timer or a network reply never changes it under the writer.
    bool deferred_while_saving(std::function<void()> retry);
    // ---- end of import

    // ---- Actions and menus (window_actions.cpp, window_menus.cpp)
    void init_actions();
    void init_menus();
    void init_template_menu();
    void init_plugins();
    void reload_recent_menu();
    void most_recent_file(const QString& path);
    void retranslateUi(QMainWindow* window);
    /// The playback actions and the compact timeline, mirrored from `play_controls`.
    void init_playback_actions();
    /// Undo and redo through the window's undo group.
    void init_undo_actions();
    /// Select All follows the focus: it selects the text of the window's focused text field.
    void init_select_all();
    /// The text field that Select All acts on, as the focus moves to now.
    void follow_text_focus(QWidget* now);
    QPointer<QWidget> select_all_target;
    /// Ends the watch on the focus with this state, before the window's widgets go.
    QObject focus_watch;
    /// Reads the stored recent files and fills their menu.
    void read_recent_files();
    /// A new document from a template, once the current one may close.
    void create_from_template(const settings::DocumentTemplate& source);
    /// Asks for a name and saves the current document as a template under it.
    void save_as_template();
    /// Places the menu action of a plugin service in front of the one of `before` (at the end
    /// when null or not in the menu).
    QAction* add_plugin_action(plugin::ActionService* service, plugin::ActionService* before);
    /// The form's docks in the order it made them, then any other dock of the window.
    std::vector<QDockWidget*> docks_in_creation_order() const;
    // ---- end of actions and menus

    // ---- Docks, layouts, tool panel and status bar (window_setup.cpp, window_docks.cpp,
    // window_layouts.cpp, window_tools.cpp)
    void setupUi(bool restore_state, bool debug, KelvaneWindow* parent);
    tools::Tool* init_tools_ui();
    void init_item_views();
    void init_status_bar();
    void init_docks();
    void init_tools(tools::Tool* first);
    void init_restore_state();
    void layout_wide();
    void layout_medium();
    void layout_compact();
    void layout_auto();
    void layout_custom();
    void switch_tool(tools::Tool* tool);
    void switch_tool_action(QAction* action);
    static QString mouse_position_text(const QPointF& pos);
    void mouse_moved(const QPointF& pos);
    /// Tool-button style and icon sizes from the toolbar settings.
    void apply_toolbar_looks();
    void connect_edit_tool(tools::EditTool* edit);
    void init_align_dock();
    void init_layout_menu();
    /// Takes again, from the icon theme now in use, the icons that do not follow it themselves.
    void refresh_icons();
    /// Runs the layout of the checked entry of the layout menu.
    void layout_menu_chosen();
    /// Applies the layout recorded in "ui"/"layout" at start-up.
    void apply_stored_layout();
    void layout_wide_or_medium(bool medium);
    /// Gives the window the client size of a dock layout, within the screen.
    void resize_for_layout(const QSize& size);
    /// Fits the size of the last dock layout into the screen, frame included, once the frame
    /// is known; false while it is not.
    bool fit_layout_size();
    /// Runs the layout of that value of "ui"/"layout"; nothing for the unset or unknown ones.
    void apply_layout(WindowLayout layout);
    // ---- end of docks

    // ---- Modifier and node context-menu actions (window_modifier_actions.cpp)
    template <class T>
    void add_modifier_menu_action(QMenu* menu);
    /// What the node context menus of the layers view and the timeline ask of the window.
    NodeMenuWindow* node_menu_window();
    /// The object behind node_menu_window(), made on first use.
    std::shared_ptr<NodeMenuWindow> node_menu_adapter;
    // ---- end of modifier actions

    // ---- Layer and shape editing commands (window_layer_commands.cpp)
    void layer_new_layer();
    void layer_new_group();
    void layer_new_fill();
    void layer_new_stroke();
    void layer_new_comp_action(QAction* action);
    void layer_duplicate();
    void layer_delete();
    void move_current(command::ReorderCommand::SpecialPosition position);
    void group_shapes();
    void ungroup_shapes();
    void move_to();
    void duplicate_selection();
    // ---- end of layer commands

    // ---- Debug menu (window_debug.cpp)
    void init_debug();
    /// The folder of one kind of screenshot ("menus", "toolbars", "docks") with a trailing
    /// "/", inside a folder private to this run; empty when it cannot be made.
    QString debug_screenshot_folder(const QString& kind);
    void debug_screenshots(const QString& kind, const QList<QWidget*>& widgets);
    void debug_screenshot_docks();
    /// The private folder screenshots go into, made at the first screenshot.
    QString debug_screenshot_base;
    // ---- end of debug menu

    // ---- Alignment, path conversion, compositions and text on paths (window_align.cpp,
    // window_paths.cpp)
    void align(AlignDirection direction, AlignPosition position, bool outside);
    QPointF align_point(const QRectF& rect, AlignDirection direction, AlignPosition position);
    void convert_to_path(const std::vector<model::ShapeElement*>& shapes,
                         std::vector<model::ShapeElement*>* out);
    void to_path();
    void add_composition();
    void objects_to_new_composition(model::Composition* comp,
                                    const std::vector<model::VisualNode*>& objects,
                                    model::ObjectListProperty<model::ShapeElement>* layer_parent,
                                    int layer_index);
    void shape_to_composition(model::ShapeElement* shape);
    void text_put_on_path();
    void text_remove_from_path();
    // ---- end of alignment
};

} // namespace kelvane::gui

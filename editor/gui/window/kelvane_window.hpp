/*
 * Gives the rest of the editor one window object to talk to while keeping its widgets, models and
 * document out of sight in a private class. C++ code uses the SelectionManager overrides, scripts
 * use the properties and invokable methods, and menus and views connect to the slots. These routes
 * share the same private state, so a change made through one is what the others then read.
 */
#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>
#include <QVariant>

#include "editor/core/model/frame_time.hpp"
#include "editor/core/network/local_socket.hpp"
#include "editor/gui/graphics/selection_manager.hpp"

class QMenu;

namespace kelvane::model {
// Names are enough here, since the header uses only pointers to these types. The code moc
// generates needs the full types behind its properties and slots, which is what the Q_MOC_INCLUDE
// lines in the class are for.
class DocumentNode;
class Object;
} // namespace kelvane::model

namespace kelvane::gui {

class PluginUiDialog;

/**
 * The editor's main window. It owns the open document and every view of it, and is the one
 * object through which the canvas, the tools, the docks, the menus and the scripts reach the
 * current document, composition, object, selection, colours and pen.
 */
class KelvaneWindow : public QMainWindow, public SelectionManager
{
    Q_OBJECT
    Q_MOC_INCLUDE("editor/core/model/document/document.hpp")
    Q_MOC_INCLUDE("editor/core/model/shapes/composition.hpp")
    Q_MOC_INCLUDE("editor/core/model/shapes/shape_element.hpp")

    Q_PROPERTY(kelvane::model::Document* document READ document)
    Q_PROPERTY(kelvane::model::VisualNode* current_item READ current_document_node WRITE
                   set_current_document_node)
    Q_PROPERTY(kelvane::model::ShapeElement* current_shape READ current_shape)
    Q_PROPERTY(kelvane::model::Object* current_shape_container READ current_shape_container_script)
    Q_PROPERTY(kelvane::model::Composition* current_composition READ current_composition WRITE
                   set_current_composition)
    Q_PROPERTY(QColor fill_color READ current_color WRITE set_current_color)
    Q_PROPERTY(QColor stroke_color READ secondary_color WRITE set_secondary_color)

public:
    // The window holds a new, unsaved animation as soon as this returns, so document() can be used
    // before show(). Both flags go to the building of the interface; the window keeps no copy of
    // its own.
    KelvaneWindow(bool restore_state, bool debug, QWidget* parent = nullptr,
                  Qt::WindowFlags flags = {});
    // Has to be defined in the source file: Private is incomplete here, and the unique_ptr needs
    // its full definition to delete it.
    ~KelvaneWindow() override;

    // Selection manager
    model::Document* document() const override;
    model::VisualNode* current_document_node() const override;
    void set_current_document_node(model::VisualNode* node) override;
    model::Composition* current_composition() const override;
    void set_current_composition(model::Composition* composition) override;
    QColor current_color() const override;
    void set_current_color(const QColor& color) override;
    QColor secondary_color() const override;
    void set_secondary_color(const QColor& color) override;
    QWidget* as_widget() override;
    QPen current_pen_style() const override;
    qreal current_zoom() const override;
    model::BrushStyle* linked_brush_style(bool secondary) const override;
    void switch_tool(tools::Tool* tool) override;
    std::vector<model::VisualNode*> cleaned_selection() const override;
    // Gives the complete new selection: with A and B selected, passing only C leaves C alone
    // selected. update_selection() takes the nodes added and removed instead.
    void set_selection(const std::vector<model::VisualNode*>& nodes) override;
    void update_selection(const std::vector<model::VisualNode*>& selected,
                          const std::vector<model::VisualNode*>& deselected) override;
    // Points at a member of the private object, so it must not be deleted or kept beyond the
    // window's life.
    item_models::DocumentNodeModel* model() const override;
    std::vector<io::mime::MimeSerializer*> supported_mimes() const override;

    /// A plugin dialog built from a Designer form, through the script console.
    PluginUiDialog* create_dialog(const QString& ui_file) const;
    /// The node that holds the list new shapes go into, null when there is none.
    model::Object* current_shape_container_script() const;

    // Host-application link
    void ipc_connect(const QString& name);

    // Editing commands on the selection
    void group_shapes();
    void ungroup_shapes();
    void move_to();
    QMenu* create_layer_menu() const;

    // Path conversion and new compositions
    Q_INVOKABLE kelvane::model::ShapeElement* convert_to_path(kelvane::model::ShapeElement* shape);
    // Without Q_INVOKABLE, this overload cannot be called by name through the meta-object system;
    // only the one for a single shape can.
    std::vector<model::ShapeElement*>
    convert_to_path(const std::vector<model::ShapeElement*>& shapes);
    void shape_to_composition(model::ShapeElement* shape);

    // Import
    void trace_dialog(model::DocumentNode* object);

    Q_INVOKABLE void status(const QString& message) const;
    // For the default argument moc also registers a signature without the title, so a script may
    // pass the message alone.
    Q_INVOKABLE void warning(const QString& message, const QString& title = {}) const;
    // A QVariantMap is sorted by key, so the order in which a caller adds the options is lost: "b"
    // added before "a" is still iterated as "a", "b".
    Q_INVOKABLE QVariant choose_option(const QString& label, const QVariantMap& options,
                                       const QString& title) const;
    Q_INVOKABLE QString get_open_image_file(const QString& title, const QString& dir) const;

public slots:
    // Types in the slots are written with their full namespace because moc stores signatures as
    // text: a connection or call by name that spells the type differently would not match.
    void select(const std::vector<kelvane::model::VisualNode*>& nodes);
    // In Qt's item views the current row is separate from the selection, so either may change
    // without the other; hence the two slots.
    void document_treeview_current_changed(kelvane::model::VisualNode* node);
    void
    document_treeview_selection_changed(const std::vector<kelvane::model::VisualNode*>& selected,
                                        const std::vector<kelvane::model::VisualNode*>& deselected);
    void scene_selection_changed(const std::vector<kelvane::model::VisualNode*>& selected,
                                 const std::vector<kelvane::model::VisualNode*>& deselected);
    void switch_composition(kelvane::model::Composition* comp, int index);
    void refresh_title();
    // Also runs by itself the first time the window is shown.
    void view_fit();

    void help_about();
    void help_manual();
    void help_issue();
    void help_donate();
    void preferences();
    void tool_triggered(bool checked);

    // Document life cycle
    void document_new();
    void document_open_dialog();
    void document_open(const QString& filename);
    void document_open_settings(const QString& filename, const QVariantMap& settings);
    void document_reload();
    void document_save();
    void document_save_as();
    void show_startup_dialog();
    /// Offers the backups that runs ended without saving of animations that had no file.
    void offer_unsaved_backups();

    // Saving, export and previews
    void document_export();
    void document_export_as();
    void document_export_sequence();
    void save_frame_bmp();
    void save_frame_svg();
    void validate_tgs();

    void document_open_recent(QAction* action);

    // Editing commands on the selection
    void layer_new_menu();
    void layer_delete();
    void layer_duplicate();
    void copy() const;
    void cut();
    void paste();
    void delete_selected();
    void duplicate_selection() const;
    void layer_top();
    void layer_raise();
    void layer_lower();
    void layer_bottom();

    // Host-application link
    void ipc_signal_connections(bool enable);
    void ipc_write_time(kelvane::model::FrameTime t);
    void ipc_read();
    void ipc_error(kelvane::network::LocalSocket::Error socketError);
    void ipc_draw_background(QPainter* painter);

protected:
    void timerEvent(QTimerEvent* event) override;
    // May refuse the close, so code that calls close() must check what it returns before taking
    // the window as gone.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Sees events before the specific handlers do, and is overridden so that moves, resizes and
    // shows can all trigger the same refit of the layout.
    bool event(QEvent* event) override;

private:
    // Defined in kelvane_window_private.hpp, which the window's source files include; a change
    // there does not recompile the users of this header.
    class Private;
    // Constness stops at this pointer: const methods such as model() can still hand out, or call
    // through to, state that may be changed.
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui

#pragma once

#include <optional>

#include <QFont>
#include <QPointer>

#include "editor/gui/tools/draw_tool_base.hpp"

class QGraphicsTextItem;

namespace kelvane::model {
class TextShape;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui {
class TextToolWidget;
} // namespace kelvane::gui

namespace kelvane::gui::tools {

/**
 * Writes and edits text shapes on the canvas through a text editor item put into the scene:
 * a click on empty canvas starts a new text, committed as a text shape when editing ends; a
 * click on a text shape opens it, and every change of its text is applied while typing.
 *
 * The editor item is made on first use (tools exist before the application object) and is
 * tracked with a guarded pointer: while it is in a scene the scene owns it and may delete it.
 */
class TextTool : public DrawToolBase
{
    Q_OBJECT

public:
    TextTool();
    ~TextTool() override;

    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;
    int group() const override;

    void initialize(const Event& event) override;
    void enable_event(const Event& event) override;
    void disable_event(const Event& event) override;
    void close_document_event(const Event& event) override;
    void mouse_press(const MouseEvent& event) override;
    void mouse_move(const MouseEvent& event) override;
    void mouse_release(const MouseEvent& event) override;
    void mouse_double_click(const MouseEvent& event) override;
    void key_press(const KeyEvent& event) override;
    void key_release(const KeyEvent& event) override;
    void paint(const PaintEvent& event) override;
    QCursor cursor() override;
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    QWidget* on_create_widget() override;

    /// The in-canvas editor while it is in a scene, else null.
    QGraphicsTextItem* active_editor() const;
    /// The text shape being edited, null while a new text is written or nothing is edited.
    model::TextShape* edited_shape() const;
    /// Opens a text shape in the editor; an unfinished new text is dropped.
    void select(graphics::DocumentScene* scene, model::TextShape* shape);
    /// Ends the writing or editing: a new text becomes a shape, an edit closes its undo step.
    void commit(const Event& event);

private slots:
    void on_font_changed(const QFont& font);
    void custom_font_selected(int database_index);
    void apply_changes();
    void update_format();

private:
    TextToolWidget* panel();
    QGraphicsTextItem* editor_item();
    /// Offset from the baseline origin of the first line to the editor item's origin.
    QPointF baseline_offset() const;
    void remove_editor();
    void reset();
    void place_over_target();
    QFont current_font() const;
    /// The edited shape while it is still shown in the editor's scene; a shape deleted or
    /// removed from the document meanwhile is no longer edited.
    model::TextShape* live_target() const;
    static model::TextShape* impl_extract_selection_recursive_item(graphics::DocumentScene* scene,
                                                                   model::VisualNode* node);

    QPointer<QGraphicsTextItem> editor;
    QPointer<model::TextShape> target;
    bool forward_release = false;
    /// An existing shape was opened; tells editing from writing even once the shape is gone.
    bool editing = false;
    std::optional<QFont> font;
    bool dirty = false;
    SelectionManager* window = nullptr;
};

} // namespace kelvane::gui::tools
